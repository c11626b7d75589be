/*
 * Edits the weights of one set, chosen by contractor type, class, criteria group and effective
 * date, in up to three grids whose item columns match one for one. A change of choice runs
 * ReloadGroupWeights, which rebuilds the columns, arranges the window for the group, picks the
 * latest date and fills in the stored set. While m_edit is on, another type, class or group is
 * refused and cell editors open over the current cell. Save commits those editors, checks the
 * cells, stamps them into one input and writes it. Deleting a row from the menu reaches the store
 * at once, without Save.
 */
#include "frmRegCriteriaWeights.h"

#include "platform/db/SqlValues.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/EditableDetailGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FlexGridRows.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "shell/CellEditing.h"
#include "shell/ComMod.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kWidthTwips = 12000;
constexpr int kColumn0Twips = 2000;
// With column 0 at 2000 twips, six items take 2000 + 6 * 1500 = 11000, which fits the window's
// 12000; a seventh brings it to 12500.
constexpr int kItemTwips = 1500; // wide enough for an item's text

// Given to the number editors as their format, so a cell shows the number that stampSet will read
// from it.
QString numberText(const QString& typed)
{
    return plainNumber(leadingNumber(typed));
}

// A null stays an empty cell instead of becoming 0. CheckProrataWeights tells the two apart: empty
// is missing, 0 is a value.
QString cellText(const QVariant& value)
{
    return value.isNull() ? QString() : plainNumber(value.toDouble());
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* choiceBox(const char* name, int widthTwips, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumWidth(twips(widthTwips, 0).width());
    return c;
}

// Signals are blocked because the first item added to an empty combo box becomes current, which
// would run choiceChanged before the window is ready.
void fillChoices(QComboBox* combo, const std::optional<QList<IdText>>& rows, const DbError& error)
{
    if (!rows) {
        ShowDbError(error);
        return;
    }
    const QSignalBlocker block(combo);
    for (const IdText& r : *rows)
        combo->addItem(r.text, r.id);
    combo->setCurrentIndex(-1);
}

// An id of 0 clears the choice, and so does one the list does not hold, as findData then gives -1.
// With signals blocked no reload follows; a caller that wants one has to ask for it.
void chooseId(QComboBox* combo, qint64 id)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(id == 0 ? -1 : combo->findData(id));
}

// Nothing chosen is 0, the same value chooseId takes for an empty choice, so the two are each
// other's reverse.
qint64 chosenId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toLongLong();
}

} // namespace

// The build order is fixed: buildHeader makes the layout that buildGrids adds to, buildEditors
// needs the grids, and opening uses all of them together with the guard from buildCommandBar.
frmRegCriteriaWeights::frmRegCriteriaWeights(QWidget* parent) : QWidget(parent), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmRegCriteriaWeights"), weighttext::kCaption,
                    FormFrame::Style::Child);
    Label1 = frame.addHeading(QStringLiteral("Label1"), weighttext::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({6, 4, 6, 4}, 3);
    auto* content = new QWidget(this);
    body->addWidget(content, 1);
    buildHeader(content);
    buildGrids(content);
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("pctToolBtn");
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kAddRow, QStringLiteral("Click to Add a record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the record")},
         {QStringLiteral("cmdDelete"), formtext::kDelRow, QStringLiteral("Click to Delete the Record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to Save the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to Cancel the entry")},
         {QStringLiteral("cmdPrint"), formtext::kPrintReport, QStringLiteral("Click to Print the Report")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel, &cmdPrint});
    pctToolBtn = frame.commandPanel();
    buildCommandBar();
    buildEditors();
    opening();
}

frmRegCriteriaWeights::~frmRegCriteriaWeights()
{
    // The editors' focus filters call back into this window while the widgets are torn down.
    qDeleteAll(m_editing);
}

// Gives the body its column layout, which buildGrids later fetches from it, so this has to run
// first.
void frmRegCriteriaWeights::buildHeader(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    Label3 = label("Label3", QStringLiteral("Contractor Type :"), body);
    dcbContractorType = choiceBox("dcbContractorType", 2055, body);
    Label5 = label("Label5", QStringLiteral("Class :"), body);
    dcbContrClass = choiceBox("dcbContrClass", 1185, body);
    Label4 = label("Label4", QStringLiteral("Criteria Group :"), body);
    dcbCriteriaGroup = choiceBox("dcbCriteriaGroup", 2550, body);
    Label2 = label("Label2", QStringLiteral("Effective from :"), body);
    dtpEffDate = new EffDatePicker(body);
    dtpEffDate->setObjectName(QStringLiteral("dtpEffDate"));
    dtpEffDate->setToolTip(QStringLiteral("Choose the Effective Date in dd/MM/yyyy"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, dcbContractorType, Label5, dcbContrClass,
                                                      Label4, dcbCriteriaGroup, Label2, dtpEffDate})
        row->addWidget(w);
    row->addStretch(1);
    column->addLayout(row);
    // One handler serves the three boxes and is told which one changed, so that it can put back
    // that box alone.
    for (QComboBox* combo : {dcbContractorType, dcbContrClass, dcbCriteriaGroup})
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { choiceChanged(combo); });
    // The later-date check runs on the user's changes of the date only.
    connect(dtpEffDate, &EffDatePicker::userChanged, this,
            [this] { runLaterDateCheck(effdate::criteriaWeights(), dtpEffDate, nullptr); });
}

// The top grid keeps three rows and gains a column for each item. The two lower grids start with a
// header row; fillSet or the Add menu gives them their rows.
void frmRegCriteriaWeights::buildGrids(QWidget* body)
{
    auto* column = qobject_cast<QVBoxLayout*>(body->layout());
    // The label texts passed in are placeholders; applyLayout replaces them with the descriptions
    // of the group's distribution rows.
    const auto addGrid = [&](const char* labelName, const QString& placeholder, const char* gridName,
                             int heightTwips, QLabel** lbl, FlexGrid** grid) {
        *lbl = label(labelName, placeholder, body);
        (*lbl)->setStyleSheet(QStringLiteral("color: #0000c0;"));
        *grid = new FlexGrid(body);
        (*grid)->setObjectName(QLatin1String(gridName));
        (*grid)->setFixedHeight(twips(heightTwips, (*grid)->font()));
        (*grid)->setFixedRows(1);
        column->addWidget(*lbl);
        column->addWidget(*grid);
    };
    addGrid("lblAdq", QStringLiteral("ade"), "msfGrid", 1230, &lblAdq, &msfGrid);
    addGrid("lblExp", QStringLiteral("exp"), "msfGridExp", 1425, &lblExp, &msfGridExp);
    addGrid("lblQualif", QStringLiteral("qua"), "msfGridQual", 1425, &lblQualif, &msfGridQual);
    column->addStretch(1);
    msfGrid->setToolTip(QStringLiteral("Minimum Criteria Weights"));
    // Row 0 holds the items, row 1 the number required and row 2 the prorata weight. fillSet,
    // CheckProrataWeights and stampSet use these row numbers directly.
    msfGrid->setRows(3);
    msfGrid->setCols(1);
    msfGrid->setFixedCols(1);
    msfGrid->setTextMatrix(0, 0, QStringLiteral("Weight"));
    msfGrid->setTextMatrix(1, 0, QStringLiteral("Number Required"));
    msfGrid->setTextMatrix(2, 0, QStringLiteral("Prorata Weight"));
    for (FlexGrid* g : {msfGridExp, msfGridQual}) {
        g->setRows(1);
        g->setCols(1);
        g->setFixedCols(0);
        // Mouse presses in a scrolling view arrive at its viewport, so the filter for the right
        // button menu has to sit there and not on the grid.
        g->viewport()->installEventFilter(this);
    }
    msfGridExp->setTextMatrix(0, 0, QStringLiteral("Exp./Age/Condition"));
    msfGridQual->setTextMatrix(0, 0, QStringLiteral("Qualification"));
    for (FlexGrid* g : {msfGrid, msfGridExp, msfGridQual})
        g->setColWidth(0, kColumn0Twips);

    mnuGrid = new QMenu(QStringLiteral("Grid"), this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    mnuGridAdd = mnuGrid->addAction(QStringLiteral("Add"));
    mnuGridAdd->setObjectName(QStringLiteral("mnuGridAdd"));
    mnuGridDel = mnuGrid->addAction(QStringLiteral("Delete"));
    mnuGridDel->setObjectName(QStringLiteral("mnuGridDel"));
    connect(mnuGridAdd, &QAction::triggered, this, &frmRegCriteriaWeights::mnuGridAdd_Click);
    connect(mnuGridDel, &QAction::triggered, this, &frmRegCriteriaWeights::mnuGridDel_Click);
}

// Lays a number editor over the item cells of each grid, and a list over column 0 of the lower
// two. Their order in m_editing counts: the top grid's editor is first, which cmdEdit_Click relies
// on, and each lower grid adds its list and then its number editor.
void frmRegCriteriaWeights::buildEditors()
{
    const auto numberEditor = [this](const char* name) {
        QLineEdit* e = CreateTextEditor(this, QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        setNumberLength(e, 5);
        e->setText(QStringLiteral("0.00"));
        return e;
    };
    txtHidden = numberEditor("txtHidden");
    txtHiddenExp = numberEditor("txtHiddenExp");
    txtHiddenQual = numberEditor("txtHiddenQual");
    cmb2 = CreateListEditor(this, QStringLiteral("cmb2"));
    cmb3 = CreateListEditor(this, QStringLiteral("cmb3"));

    // The bound comes from msfGrid because it has no spacer column. With three items it has
    // columns 0 to 3, while a lower grid also has a column 4, the spacer, where no number may be
    // typed.
    const auto itemCell = [this](FlexGrid* g) {
        return m_edit && g->row() >= 1 && g->col() >= 1 && g->col() < msfGrid->cols();
    };
    const auto rowCell = [this](FlexGrid* g) { return m_edit && g->row() >= 1 && g->col() == 0; };
    const auto numbers = [this](FlexGrid* g, QLineEdit* e, const std::function<bool(FlexGrid*)>& where) {
        auto* editing = new CellEditing(g, e, [g, where] { return where(g); });
        // A weight, a condition's value and a qualification's value hold as many digits.
        editing->setNumbers(
            numberLimit(cnVEK(), QStringLiteral("regMinCritWghtDtls"), QStringLiteral("nWeight")));
        editing->setFormat(numberText);
        m_editing << editing;
    };
    numbers(msfGrid, txtHidden, itemCell);
    // The base lists go in as pointers to the members. They are still empty here and filled later
    // by opening, so a copy taken now would stay empty.
    for (auto [grid, list, values, base] :
         {std::tuple{msfGridExp, cmb2, txtHiddenExp, &m_conditions},
          std::tuple{msfGridQual, cmb3, txtHiddenQual, &m_qualifications}}) {
        // Plain variables, because lambdas could not capture structured bindings before C++20.
        FlexGrid* g = grid;
        QComboBox* combo = list;
        const QList<IdText>* rows = base;
        // The row's own entry is listed before the list editor is laid over the cell.
        connect(g, &FlexGrid::enterCell, this, [this, g, combo, rows, rowCell] {
            if (rowCell(g))
                listFor(combo, *rows, g);
        });
        // Qt runs directly connected slots in the order of connection. Creating this object after
        // the connection above keeps the refill of the list ahead of anything the editor itself
        // connects.
        m_editing << new CellEditing(g, combo, [g, rowCell] { return rowCell(g); });
        numbers(g, values, itemCell);
        // One editor at a time in a grid.
        CellEditing* listEditing = m_editing.at(m_editing.size() - 2);
        // The call to numbers has just appended the value editor, so the list editor is last but
        // one. In the first round the size is 3 and index 1 is the list over msfGridExp.
        CellEditing* valueEditing = m_editing.constLast();
        connect(g, &FlexGrid::enterCell, this, [g, listEditing, valueEditing] {
            if (g->col() != 0)
                listEditing->hide();
            if (g->col() == 0)
                valueEditing->hide();
        });
    }
}

// State strings have one digit per button in setButtons order. New and Delete are 0 in both modes,
// since rows come and go through the grid menu; Print is 1 in both.
void frmRegCriteriaWeights::buildCommandBar()
{
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel, cmdPrint});
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("010001"));
    m_guard->setButtonStates(EditMode::Editing, QStringLiteral("000111"));
    m_guard->setSaveButton(cmdSave);
    m_guard->setCloseRefusal(weighttext::kCloseRefused);
    m_guard->setMode(EditMode::Viewing);
}

// Fills the lists before any id is chosen, as chooseId can only find what is listed.
void frmRegCriteriaWeights::opening()
{
    FillConditionList();
    FillQualificationList();
    DbError e;
    // The error is passed by reference and read inside fillChoices, by which time the store call
    // in the same line has run.
    fillChoices(dcbContractorType, m_store.mainTypes(&e), e);
    fillChoices(dcbContrClass, m_store.activeClasses(&e), e);
    fillChoices(dcbCriteriaGroup, m_store.distributionGroups(&e), e);
    // Until a group says otherwise: the weights and the experience values.
    lblQualif->hide();
    msfGridQual->hide();
    setOuterSizeTwips(this, kWidthTwips, 4965 + 420);

    // Two levels of optional: an empty outer one is a failed read, an empty inner one means there
    // is no set to open with. Both go on with today's date and no choice.
    const std::optional<std::optional<WeightHeader>> header = m_store.openingHeader(gstrLocCode, &e);
    if (!header)
        ShowDbError(e);
    if (header && *header) {
        const WeightHeader& h = **header;
        dtpEffDate->setPickedDate(h.date);
        chooseId(dcbContractorType, h.typeId);
        chooseId(dcbContrClass, h.classId);
        chooseId(dcbCriteriaGroup, h.groupId);
    } else {
        dtpEffDate->setPickedDate(QDate::currentDate());
    }
    // Needed explicitly, since chooseId sent no signal. It also sets the date again, to the latest
    // one found for the choice.
    ReloadGroupWeights();
    setViewing();
}

// The rows are kept in m_conditions as well as in the combo box, because listFor rebuilds the box
// from them for each row entered. A failed read leaves both as they were.
void frmRegCriteriaWeights::FillConditionList()
{
    DbError e;
    const std::optional<QList<IdText>> rows = m_store.conditionList(&e);
    if (!rows) {
        ShowDbError(e);
        return;
    }
    m_conditions = *rows;
    listFor(cmb2, m_conditions, nullptr);
}

void frmRegCriteriaWeights::FillQualificationList()
{
    DbError e;
    const std::optional<QList<IdText>> rows = m_store.qualificationList(&e);
    if (!rows) {
        ShowDbError(e);
        return;
    }
    m_qualifications = *rows;
    listFor(cmb3, m_qualifications, nullptr);
}

// Rebuilds the list and, given a grid, makes sure the current row's own entry is in it. If the
// base holds ids 1 and 2 and the row has 7, then 7 is appended with the cell's text, so a stored
// entry no longer offered can still be shown. The rebuild drops the 7 again for other rows.
void frmRegCriteriaWeights::listFor(QComboBox* combo, const QList<IdText>& base, FlexGrid* grid)
{
    const QSignalBlocker block(combo);
    combo->clear();
    for (const IdText& r : base)
        combo->addItem(r.text, r.id);
    if (grid) {
        const QVariant own = CellId(grid, grid->row(), 0);
        if (!own.isNull() && combo->findData(own) < 0)
            combo->addItem(grid->textMatrix(grid->row(), 0), own);
    }
    combo->setCurrentIndex(-1);
}

WeightChoice frmRegCriteriaWeights::choice() const
{
    return {chosenId(dcbContractorType), chosenId(dcbContrClass), chosenId(dcbCriteriaGroup),
            dtpEffDate->date()};
}

// m_chosen holds the ids the grids were last loaded for. Picking the same entry again therefore
// reloads nothing, and a change refused during editing has a value to go back to. Putting it back
// sends no signal, so the message appears once.
void frmRegCriteriaWeights::choiceChanged(QComboBox* combo)
{
    if (chosenId(combo) == m_chosen.value(combo))
        return;
    if (m_edit) {
        // The grids hold the set being edited: the choice stays until Cancel or Save.
        MsgBox(weighttext::kClickCancel, vb::Critical, weighttext::kSystemTitle);
        chooseId(combo, m_chosen.value(combo));
        return;
    }
    ReloadGroupWeights();
}

// Clears the grids, then builds them up in steps that each need the one before: item columns,
// group layout, date, stored set, spacer. A failed read shows its error and ends the work early,
// leaving the cells still to be filled empty.
void frmRegCriteriaWeights::ReloadGroupWeights()
{
    hideEditors();
    // Recorded before any read, so that m_chosen agrees with the boxes even when loading fails.
    for (QComboBox* combo : {dcbContractorType, dcbContrClass, dcbCriteriaGroup})
        m_chosen.insert(combo, chosenId(combo));
    const WeightChoice ch = choice();
    msfGrid->setRows(3);
    // Cutting the grids down to column 0 drops the old items along with their values; otherwise
    // they would show through wherever the new set has none.
    for (FlexGrid* g : {msfGrid, msfGridExp, msfGridQual})
        g->setCols(1);
    msfGridExp->setRows(1);
    msfGridQual->setRows(1);
    // The spacer column of the lower grids is added whatever happens below.
    const auto addSpacers = [this] {
        for (FlexGrid* g : {msfGridExp, msfGridQual}) {
            g->setCols(g->cols() + 1);
            g->setColWidth(g->cols() - 1, 0);
        }
    };
    DbError e;
    const std::optional<QList<IdText>> items = m_store.items(ch.groupId, ch.typeId, &e);
    if (!items) {
        ShowDbError(e);
        addSpacers();
        return;
    }
    for (FlexGrid* g : {msfGrid, msfGridExp, msfGridQual}) {
        // Every grid gets the same items in the same columns, with the item id kept in the header
        // cell. fillSet and stampSet find the item of a column from that id.
        g->setCols(int(items->size()) + 1);
        for (int c = 0; c < items->size(); ++c) {
            g->setCell(0, c + 1, items->at(c).text, items->at(c).id);
            g->setColWidth(c + 1, kItemTwips);
            g->setColAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    const std::optional<QList<DistributionRow>> dist =
        CriteriaGroupStore(cnVEK()).distribution(ch.groupId, &e);
    // Skipped when the distribution could not be read, so the one test below covers both reads and
    // shows the error of whichever failed.
    const std::optional<QDate> latest =
        dist ? m_store.latestDate(ch.typeId, ch.classId, ch.groupId, &e) : std::nullopt;
    if (!latest) {
        ShowDbError(e);
        addSpacers();
        return;
    }
    applyLayout(*dist);
    // An invalid date means that no set is stored for this choice, and today is offered. The
    // picker must be set before the next line, where choice() reads the date from it.
    dtpEffDate->setPickedDate(latest->isValid() ? *latest : QDate::currentDate());
    const std::optional<WeightSet> set = m_store.loadChoice(choice(), &e);
    if (!set)
        ShowDbError(e);
    else
        fillSet(*set);
    // Comes last because the lower grids have to match the top one while they are filled.
    addSpacers();
}

// Shows one grid per distribution row and sizes the window to suit. A count outside 1 to 3 changes
// nothing, so the previous arrangement stays.
void frmRegCriteriaWeights::applyLayout(const QList<DistributionRow>& rows)
{
    const int n = int(rows.size());
    if (n < 1 || n > 3)
        return;
    lblAdq->setText(rows.at(0).desc);
    lblExp->setText(n >= 2 ? rows.at(1).desc : lblExp->text());
    lblQualif->setText(n >= 3 ? rows.at(2).desc : lblQualif->text());
    lblExp->setVisible(n >= 2);
    msfGridExp->setVisible(n >= 2);
    lblQualif->setVisible(n >= 3);
    msfGridQual->setVisible(n >= 3);
    static const int kHeights[] = {4185, 5445, 6900};
    // Two rows give kHeights[1], 5445 twips, with the experience grid shown and the qualification
    // grid hidden.
    m_layoutHeight = kHeights[n - 1];
    // Inside an MDI area the frame belongs to the subwindow around this widget, so that is what
    // has to be resized.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        setOuterSizeTwips(sub, kWidthTwips, m_layoutHeight);
    else
        setOuterSizeTwips(this, kWidthTwips, m_layoutHeight);
}

// Expects the columns just built by ReloadGroupWeights and the lower grids down to their header
// row, since rows are appended. Values are placed by item id, not by position: an item without a
// stored value keeps an empty cell, and a stored value whose item has no column is not shown.
void frmRegCriteriaWeights::fillSet(const WeightSet& set)
{
    const int items = msfGrid->cols() - 1;
    for (int c = 1; c <= items; ++c) {
        const qint64 item = msfGrid->cellData(0, c).toLongLong();
        if (!set.weights.contains(item))
            continue;
        msfGrid->setTextMatrix(1, c, cellText(set.weights.value(item).first));
        msfGrid->setTextMatrix(2, c, cellText(set.weights.value(item).second));
    }
    for (auto [grid, rows] :
         {std::pair{msfGridExp, &set.conditions}, std::pair{msfGridQual, &set.qualifications}}) {
        for (const WeightRow& r : *rows) {
            // The row count is also the index of the next row: with the header alone it is 1, and
            // the first entry goes to row 1.
            const int row = grid->rows();
            grid->setRows(row + 1);
            SetCellChoice(grid, row, 0, r.label, r.id);
            for (int c = 1; c <= items; ++c) {
                const qint64 item = grid->cellData(0, c).toLongLong();
                if (r.values.contains(item))
                    grid->setTextMatrix(row, c, plainNumber(r.values.value(item)));
            }
        }
    }
}

void frmRegCriteriaWeights::hideEditors()
{
    for (CellEditing* e : std::as_const(m_editing))
        e->hide();
}

// The commit stands on the left of && so that it runs for every editor, even after one has
// refused. The answer is true only if all of them were accepted.
bool frmRegCriteriaWeights::commitEditors()
{
    bool taken = true;
    for (CellEditing* e : std::as_const(m_editing))
        taken = e->commit(true) && taken;
    return taken;
}

// m_edit governs the cell editors and the guard's mode governs the buttons. They are changed
// together here and in cmdEdit_Click and must not drift apart.
void frmRegCriteriaWeights::setViewing()
{
    hideEditors();
    m_edit = false;
    m_guard->setMode(EditMode::Viewing);
}

// All three boxes must be chosen, because an id of 0 would not name a set.
void frmRegCriteriaWeights::cmdEdit_Click()
{
    if (dcbContractorType->currentIndex() < 0 || dcbContrClass->currentIndex() < 0 ||
        dcbCriteriaGroup->currentIndex() < 0) {
        MsgBox(weighttext::kSelectAll, vb::Critical, weighttext::kSystemTitle);
        return;
    }
    m_edit = true;
    msfGrid->setEnabled(true);
    m_guard->setMode(EditMode::Editing);
    // Entering the first item cell places the editor. If an item cell is already current, moving
    // would enter nothing, so the editor is placed directly; with no items at all, itemCell turns
    // it away.
    if (msfGrid->cols() > 1 && (msfGrid->row() < 1 || msfGrid->col() < 1))
        msfGrid->setCurrentCell(1, 1);
    else
        m_editing.first()->place();
}

// Loading again also moves the picker back to the latest stored date, or to today, whatever date
// was picked while editing.
void frmRegCriteriaWeights::cmdCancel_Click()
{
    if (!m_edit)
        return;
    setViewing();
    ReloadGroupWeights();
}

// A number required needs a prorata weight below it. A 5 above an empty cell is refused, a 5 above
// 0 passes, and an empty cell above a weight is not questioned.
bool frmRegCriteriaWeights::CheckProrataWeights()
{
    for (int c = 1; c < msfGrid->cols(); ++c)
        if (!msfGrid->textMatrix(1, c).isEmpty() && msfGrid->textMatrix(2, c).isEmpty()) {
            MsgBox(weighttext::kProrataEmpty, vb::Critical, weighttext::kSystemTitle);
            return false;
        }
    return true;
}

// Reads the grids back into the form the store saves, the reverse of fillSet. The item count comes
// from msfGrid, so the spacer column of the lower grids is left out: with 4 columns in the top
// grid, items 1 to 3 are read everywhere.
WeightSetInput frmRegCriteriaWeights::stampSet() const
{
    WeightSetInput input;
    const int items = msfGrid->cols() - 1;
    for (int c = 1; c <= items; ++c)
        input.items.append({msfGrid->cellData(0, c).toLongLong(), leadingNumber(msfGrid->textMatrix(1, c)),
                            leadingNumber(msfGrid->textMatrix(2, c))});
    for (auto [grid, rows] :
         {std::pair{msfGridExp, &input.conditions}, std::pair{msfGridQual, &input.qualifications}}) {
        for (int r = 1; r < grid->rows(); ++r) {
            WeightRow row;
            row.id = CellId(grid, r, 0).toLongLong();
            // A row added from the menu has no id until an entry is chosen in column 0; there is
            // nothing to store it under.
            if (row.id == 0)
                continue;
            for (int c = 1; c <= items; ++c)
                row.values.insert(grid->cellData(0, c).toLongLong(), leadingNumber(grid->textMatrix(r, c)));
            rows->append(row);
        }
    }
    return input;
}

// The editors are committed first, because the check and the stamp both read the cells. A refusal
// at any step leaves the window in editing.
void frmRegCriteriaWeights::cmdSave_Click()
{
    if (!m_edit || !commitEditors())
        return;
    if (!CheckProrataWeights())
        return;
    // A refusal keeps the values as typed, or reads the stored set again when the user asks to.
    const bool saved = m_guard->runWrite([&] {
        DbError e;
        if (m_store.save(choice(), stampSet(), gstrLocCode, gstrUserId, QDate::currentDate(), nullptr, &e))
            return true;
        ShowDbError(e);
        return false;
    });
    if (!saved)
        return;
    // The grids are not loaded again after a save; they go on showing the values just written.
    setViewing();
    MsgBox(weighttext::kSaved, vb::Information);
}

// Opens the grid menu on a right press over either lower grid and consumes the press, so the grid
// does not handle it as well. All other events go on to the base class.
bool frmRegCriteriaWeights::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        for (FlexGrid* g : {msfGridExp, msfGridQual})
            if (watched == g->viewport()) {
                // The menu acts on the row it was opened over: as in any list, the row under the
                // pointer becomes current first (its cell is entered, as a left press enters it).
                const auto* press = static_cast<QMouseEvent*>(event);
                const QModelIndex at = g->indexAt(press->position().toPoint());
                // A press below the last row has no valid index and leaves the current row alone.
                // A press on the current row is passed over too, so its cell is not entered a
                // second time.
                if (at.isValid() && g->rowOfIndex(at) != g->row())
                    g->setCurrentCell(g->rowOfIndex(at), at.column());
                // Noted before the menu opens, because its actions carry no grid and ask
                // activeGrid instead.
                m_activeGrid = g->objectName();
                mnuGrid->popup(press->globalPosition().toPoint());
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// Null when the noted name is neither of the lower grids; the menu handlers then answer as they do
// outside editing.
FlexGrid* frmRegCriteriaWeights::activeGrid() const
{
    if (m_activeGrid.compare(QLatin1String("msfGridExp"), Qt::CaseInsensitive) == 0)
        return msfGridExp;
    if (m_activeGrid.compare(QLatin1String("msfGridQual"), Qt::CaseInsensitive) == 0)
        return msfGridQual;
    return nullptr;
}

void frmRegCriteriaWeights::mnuGridAdd_Click()
{
    FlexGrid* grid = activeGrid();
    if (!m_edit || !grid) {
        MsgBox(weighttext::kClickEdit, vb::Critical, weighttext::kSystemTitle);
        return;
    }
    // Entering the new row's cell places the editor over it.
    addRowAndEnter(grid);
}

// Asks first, then hands over to the delete method of the grid concerned. The row was made current
// when the menu opened.
void frmRegCriteriaWeights::mnuGridDel_Click()
{
    FlexGrid* grid = activeGrid();
    if (!m_edit || !grid) {
        MsgBox(weighttext::kClickEdit, vb::Critical, weighttext::kSystemTitle);
        return;
    }
    if (grid->rows() < 2) {
        MsgBox(weighttext::kNoRecords, vb::Critical);
        return;
    }
    const bool conditions = grid == msfGridExp;
    // The question names the row: its condition or qualification, under the grid's caption.
    const QString name = grid->row() >= 1 ? grid->textMatrix(grid->row(), 0).trimmed() : QString();
    if (MsgBox(detailgridtext::confirmDeleteOf(
                   conditions ? weighttext::kDeleteCondition : weighttext::kDeleteQualification,
                   name.isEmpty() ? QString() : grid->textMatrix(0, 0) + QStringLiteral(": ") + name),
               vb::YesNo | vb::Question) != vb::Yes)
        return;
    if (conditions)
        DeleteConditionRow();
    else
        DeleteQualificationRow();
}

// Deletes the row from the stored set first and takes it out of the grid only when that worked, so
// the grid never hides a row that is still stored.
void frmRegCriteriaWeights::DeleteConditionRow()
{
    const int row = msfGridExp->row();
    if (row < 1)
        return;
    commitEditors();
    // Read after the commit, so that an entry just picked in the list counts as the row's id.
    const qint64 id = CellId(msfGridExp, row, 0).toLongLong();
    // A row without an id has nothing stored; the || then skips the store and the row simply
    // leaves the grid.
    const bool deleted = id == 0 || m_guard->runWrite([&] {
        DbError e;
        if (m_store.deleteConditionRow(choice(), id, &e))
            return true;
        ShowDbError(e);
        return false;
    });
    if (!deleted)
        return;
    // Only this row leaves the grid; the other cells keep what was typed.
    msfGridExp->removeItem(row);
    MsgBox(weighttext::kDeleted, vb::Information, weighttext::kSystemTitle);
}

// Takes the same steps as DeleteConditionRow, on the qualification grid and its own store call. A
// change to the order of commit, store and grid in one belongs in the other too.
void frmRegCriteriaWeights::DeleteQualificationRow()
{
    const int row = msfGridQual->row();
    if (row < 1)
        return;
    commitEditors();
    const qint64 id = CellId(msfGridQual, row, 0).toLongLong();
    const bool deleted = id == 0 || m_guard->runWrite([&] {
        DbError e;
        if (m_store.deleteQualificationRow(choice(), id, &e))
            return true;
        ShowDbError(e);
        return false;
    });
    if (!deleted)
        return;
    msfGridQual->removeItem(row);
    MsgBox(weighttext::kDeleted, vb::Information, weighttext::kSystemTitle);
}

// Prints the stored set for the choice and date shown; values typed but not yet saved are not in
// it.
void frmRegCriteriaWeights::cmdPrint_Click()
{
    const WeightChoice ch = choice();
    DbError e;
    // Without a type or a group the store is not asked and the id is 0, which leads to the message
    // that there is no data. An empty optional is left to mean a failed read.
    const std::optional<qint64> setId =
        ch.typeId != 0 && ch.groupId != 0 ? m_store.setAt(ch, &e) : std::optional<qint64>(0);
    if (!setId) {
        ShowDbError(e);
        return;
    }
    if (*setId == 0) {
        MsgBox(weighttext::kNoData, vb::Critical, weighttext::kSystemTitle);
        return;
    }
    crptVekReg& report = mainReportControl();
    report.ResetReport();
    // One set can give several reports. They run one after another, and the first that fails ends
    // the loop.
    for (const WeightReport& r : weightprint::reports(ch.date, *setId)) {
        report.ReportFile = reportTemplatePath(r.file);
        report.ReportFormula(1) = titleFormula();
        report.ReportFormula(2) = dateTimeFormula(QStringLiteral("datetime"));
        report.ReportFormula(3) = QStringLiteral("EffDate='") +
                                  ch.date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" ' ");
        report.ApplySelection(r.selection);
        report.ReportDestination = crptVekReg::Window;
        report.ReportWindowState = 2;
        if (!report.RunReport(&e)) {
            ShowDbError(e);
            return;
        }
        // The same report object serves every round, so the selection is cleared before the next
        // report is set up.
        report.ApplySelection(QString());
        report.ReportRefreshFlag = true;
    }
}

} // namespace vek
