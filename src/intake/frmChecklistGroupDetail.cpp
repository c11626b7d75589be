/*
 * Lets the clerk mark Y or N for each item of a checklist group against each contractor class, for
 * one application type, category and effective date, and saves or prints that version. A changed
 * choice first asks about unsaved marks, then reloads the stored ones; a changed group also
 * rebuilds the item rows. m_shown keeps the choice whose marks are in the grid, and a save writes
 * under it. Columns find their class through m_classIds and rows their item through the row data,
 * so both must be set before marks are loaded or collected.
 */
#include "frmChecklistGroupDetail.h"

#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "shell/ComMod.h"
#include "shell/EffDatePicker.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vek {

namespace {

QComboBox* choiceBox(QWidget* parent, const char* name, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setToolTip(tip);
    return c;
}

void fill(QComboBox* box, const QList<CodeItem>& items)
{
    // The boxes are already connected when they are filled, so without the blocker clearing and
    // refilling would set off loads of marks. The first entry carries no id and reads as 0,
    // meaning nothing chosen.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QVariant());
    for (const CodeItem& i : items)
        box->addItem(i.text, i.id);
    box->setCurrentIndex(0);
}

// The program's own choice of `id`: not a change the clerk made.
void select(QComboBox* box, qint64 id)
{
    const QSignalBlocker quiet(box);
    const int i = box->findData(id);
    // An id that is not in the list falls back to the empty choice.
    box->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

frmChecklistGroupDetail::frmChecklistGroupDetail(QWidget* parent) : QDialog(parent), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmChecklistGroupDetail"), chkgrptext::kCaption,
                    FormFrame::Style::Dialog);
    frame.setOuterMargins({}, 4);
    frame.addHeading(QStringLiteral("Label1"), chkgrptext::kCaption, QStringLiteral("Picture1"));
    QVBoxLayout* body = frame.addBody({8, 4, 8, 0}, 6);
    body->addLayout(buildChoices());
    buildGrid();
    body->addWidget(msfGrid, 1);
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("pctToolBtn");
    look.minButton = twips(855, 495);
    look.fillWidth = false;
    look.centred = true;
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kNew, QStringLiteral("Click to Add a new Record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the Record")},
         {QStringLiteral("cmdDelete"), formtext::kDelete, QStringLiteral("Click to Delete the Record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to Save the Record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to Cancel the entry")},
         {QStringLiteral("cmdPrint"), formtext::kPrintReport,
          QStringLiteral("Click to print the Checklist")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel, &cmdPrint});
    frame.setClientSizeTwips(9525, 5010);
    frame.centre();
    // The order matters: buildCommands needs the buttons made by addCommandBar, and open needs the
    // guard made by buildCommands, because loading the first group asks it about unsaved marks.
    buildCommands();
    open();
}

frmChecklistGroupDetail::~frmChecklistGroupDetail() = default;

QGridLayout* frmChecklistGroupDetail::buildChoices()
{
    auto* grid = new QGridLayout;
    dcbApplType = choiceBox(this, "dcbApplType", QStringLiteral("Choose the Application Type"));
    dcbContCat = choiceBox(this, "dcbContCat", QStringLiteral("Choose the Contractor Category"));
    cbGrpName = choiceBox(this, "cbGrpName", QStringLiteral("Choose the CheckList Group"));
    dtpEffDate = new EffDatePicker(this);
    dtpEffDate->setObjectName(QStringLiteral("dtpEffDate"));
    dtpEffDate->setToolTip(QStringLiteral("Choose the Effective Date in dd/MM/yyyy"));
    const QList<std::pair<QString, QWidget*>> cells{{QStringLiteral("&Application Type : "), dcbApplType},
                                                    {QStringLiteral("Contractor Ca&tegory : "), dcbContCat},
                                                    {QStringLiteral("Check&list Group Name: "), cbGrpName},
                                                    {QStringLiteral("&Effective from :"), dtpEffDate}};
    // Two pairs go on each row, the label left of its field. For i = 3 the row is 1, the label
    // column 2 and the field column 3.
    for (int i = 0; i < cells.size(); ++i) {
        auto* label = new QLabel(cells.at(i).first, this);
        label->setBuddy(cells.at(i).second);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(cells.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

void frmChecklistGroupDetail::buildGrid()
{
    msfGrid = new FlexGrid(this);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
}

void frmChecklistGroupDetail::buildCommands()
{
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel, cmdPrint});
    // The digits follow the order of setButtons. Viewing has 1 for Edit and Print, editing for
    // Save, Cancel and Print; New and Delete are 0 in both.
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("010001"));
    m_guard->setButtonStates(EditMode::Editing, QStringLiteral("000111"));
    m_guard->setSaveButton(cmdSave);
    m_guard->setCloseRefusal(chkgrptext::kCloseRefused);
    // A change is reported only while editing and after a mark was set, so entering edit mode or
    // loading stored marks does not count as one.
    m_guard->setCallbacks({[this] { return isEditing() && m_marksClicked; }, {}, {}, {}});
    m_guard->setMode(EditMode::Viewing);
    connect(cmdEdit, &QPushButton::clicked, this, &frmChecklistGroupDetail::cmdEdit_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChecklistGroupDetail::cmdCancel_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmChecklistGroupDetail::SaveChecklistDefinition);
    connect(cmdPrint, &QPushButton::clicked, this, &frmChecklistGroupDetail::PrintChecklistDefinition);
    // activated comes only from the user's own choice, so code that selects a group has to call
    // cbGrpName_Click itself, as open does.
    connect(cbGrpName, &QComboBox::activated, this, &frmChecklistGroupDetail::cbGrpName_Click);
    connect(dtpEffDate, &EffDatePicker::userChanged, this, &frmChecklistGroupDetail::dtpEffDate_Change);
    // Every change of the type or the category, however made: the marks shown are always the
    // stored ones of the choice on screen.
    connect(dcbApplType, &QComboBox::currentIndexChanged, this, &frmChecklistGroupDetail::dcbApplType_Change);
    connect(dcbContCat, &QComboBox::currentIndexChanged, this, &frmChecklistGroupDetail::dcbContCat_Change);
    // A click or Space toggles a class cell; Y and N set it.
    connect(msfGrid, &FlexGrid::click, this, &frmChecklistGroupDetail::ToggleChecklistCell);
    takeYesNoKeys(
        msfGrid, [this] { return markableCell(); }, [this](const QString& mark) { SetChecklistCell(mark); });
}

void frmChecklistGroupDetail::open()
{
    DbError e;
    dtpEffDate->setPickedDate(openingEffDate(cnVEK(), effdate::checklistGroupDetail().where, gstrLocCode,
                                             QDate::currentDate(), &e));
    // The boxes are still empty here, so this records the opening date with all three ids 0.
    m_shown = choice();
    fill(dcbApplType, m_store.applTypes(&e));
    fill(dcbContCat, m_store.categories(&e));
    fill(cbGrpName, m_store.checklistGroups(&e));
    const QList<CodeItem> classes = m_store.activeClasses(&e);
    if (e)
        ShowDbError(e);

    msfGrid->setRows(1);
    // One column for the item text, one for each class and one for the item id. With 5 classes
    // that makes 7 columns, the classes in 1 to 5.
    msfGrid->setCols(int(classes.size()) + 2);
    msfGrid->setFixedRows(1);
    msfGrid->setFixedCols(1);
    msfGrid->setTextMatrix(0, 0, chkgrptext::kItemColumn);
    msfGrid->setColWidth(0, 3500);
    m_classIds.clear();
    for (int i = 0; i < classes.size(); ++i) {
        msfGrid->setTextMatrix(0, i + 1, classes.at(i).text);
        msfGrid->setColAlignment(i + 1, Qt::AlignCenter);
        m_classIds << classes.at(i).id;
    }
    msfGrid->setColWidth(idColumn(), 0);

    // A separate error, so that a failure of the lists, already shown above, is not shown a second
    // time.
    DbError h;
    if (const std::optional<ChecklistChoice> first =
            m_store.firstHeaderAt(gstrLocCode, dtpEffDate->date(), &h)) {
        // select raises no signals, so the marks are read once, by cbGrpName_Click, after all
        // three boxes are set. Where no header is found the boxes stay at the empty choice and no
        // items are listed.
        select(dcbApplType, first->applTypeId);
        select(dcbContCat, first->categoryId);
        select(cbGrpName, first->groupId);
        cbGrpName_Click();
    } else if (h) {
        ShowDbError(h);
    }
}

ChecklistChoice frmChecklistGroupDetail::choice() const
{
    // An empty choice gives the id 0. The location is the session's, never one picked in the
    // window.
    return {dcbApplType->currentData().toLongLong(), dcbContCat->currentData().toLongLong(),
            cbGrpName->currentData().toLongLong(), dtpEffDate->date(), gstrLocCode};
}

bool frmChecklistGroupDetail::isEditing() const
{
    return m_guard->isEntering();
}

bool frmChecklistGroupDetail::confirmDropMarks()
{
    // False means the clerk keeps the unsaved marks. The control has changed by then, so the
    // caller must put it back to the value the grid still shows and must not reload.
    return m_guard->confirmDiscard(editguardtext::kDiscardChanges);
}

void frmChecklistGroupDetail::cbGrpName_Click()
{
    if (!confirmDropMarks()) {
        select(cbGrpName, m_shownGroup);
        return;
    }
    // Recorded before the load below, because LoadChecklistCells takes its group from here and not
    // from the box.
    m_shownGroup = cbGrpName->currentData().toLongLong();
    // Only the heading row stays, so a failed read cannot leave the items of the former group
    // under the new name.
    msfGrid->setRows(1);
    DbError e;
    const QList<CodeItem> items = m_store.groupItems(cbGrpName->currentData().toLongLong(), &e);
    if (e) {
        ShowDbError(e);
        return;
    }
    QList<QStringList> rows;
    for (const CodeItem& i : items) {
        QStringList row(msfGrid->cols());
        row[0] = i.text;
        row[idColumn()] = QString::number(i.id);
        rows << row;
    }
    msfGrid->appendRows(rows);
    for (int r = 0; r < items.size(); ++r)
        msfGrid->setRowData(r + 1, items.at(r).id);
    LoadChecklistCells();
}

void frmChecklistGroupDetail::ClearChecklistCells()
{
    // Only class cells are blanked; the item text in column 0 and the hidden id column keep their
    // contents.
    for (int r = 1; r < msfGrid->rows(); ++r)
        for (int c = 1; c <= classColumns(); ++c)
            msfGrid->setTextMatrix(r, c, QString());
}

void frmChecklistGroupDetail::dtpEffDate_Change()
{
    if (!confirmDropMarks()) {
        dtpEffDate->setPickedDate(m_shown.date);
        return;
    }
    LoadChecklistCells();
}

void frmChecklistGroupDetail::dcbApplType_Change()
{
    choiceChanged(dcbApplType, m_shown.applTypeId);
}

void frmChecklistGroupDetail::dcbContCat_Change()
{
    choiceChanged(dcbContCat, m_shown.categoryId);
}

void frmChecklistGroupDetail::choiceChanged(QComboBox* box, qint64 shown)
{
    if (!confirmDropMarks()) {
        // The old choice returns without a signal; otherwise restoring it would call this method
        // again and repeat the question.
        select(box, shown);
        return;
    }
    LoadChecklistCells();
}

void frmChecklistGroupDetail::LoadChecklistCells()
{
    // The marks of the group whose items the grid lists.
    m_shown = choice();
    m_shown.groupId = m_shownGroup;
    // The marks on screen are about to be replaced, so nothing unsaved remains to ask about.
    m_marksClicked = false;
    DbError e;
    ClearChecklistCells();
    const std::optional<ChecklistMarks> marks = m_store.versionMarks(m_shown, &e);
    if (!marks) {
        // No value means that the read failed; the cells, cleared just before, stay blank.
        ShowDbError(e);
        return;
    }
    for (int r = 1; r < msfGrid->rows(); ++r)
        for (int c = 1; c <= classColumns(); ++c)
            msfGrid->setTextMatrix(r, c,
                                   marks->value({msfGrid->rowData(r).toLongLong(), m_classIds.at(c - 1)}));
}

bool frmChecklistGroupDetail::markableCell() const
{
    const int r = msfGrid->row();
    const int c = msfGrid->col();
    // The row limit is exclusive because rows() counts the heading, while the column limit is
    // inclusive because classColumns() counts the classes alone. Column 0 and the id column are
    // thereby refused.
    return isEditing() && r >= 1 && r < msfGrid->rows() && c >= 1 && c <= classColumns();
}

void frmChecklistGroupDetail::ToggleChecklistCell()
{
    // The grid reports clicks in viewing mode and on the item text too, so the cell is tested
    // before its mark is read.
    if (markableCell())
        SetChecklistCell(toggledMark(msfGrid->textMatrix(msfGrid->row(), msfGrid->col())));
}

void frmChecklistGroupDetail::SetChecklistCell(const QString& mark)
{
    if (!markableCell())
        return;
    msfGrid->setTextMatrix(msfGrid->row(), msfGrid->col(), mark);
    // Clicks, Space and the Y and N keys all end here, so this is where an edit becomes an unsaved
    // change. Setting a mark the cell already had counts as well.
    m_marksClicked = true;
}

void frmChecklistGroupDetail::cmdEdit_Click()
{
    if (isEditing())
        return;
    // The effective date is checked first, and a refusal ends the attempt before the choices are
    // looked at. Edit mode begins only when the date passes, groups exist and all three boxes show
    // a text.
    if (!runLaterDateCheck(effdate::checklistGroupDetail(), dtpEffDate, {}))
        return;
    // The list holds the empty choice only.
    if (cbGrpName->count() <= 1) {
        MsgBox(chkgrptext::kNoGroups, vb::Exclamation, chkgrptext::kChooseTitle);
        cbGrpName->setFocus();
        return;
    }
    if (dcbApplType->currentText().trimmed().isEmpty() || dcbContCat->currentText().trimmed().isEmpty() ||
        cbGrpName->currentText().trimmed().isEmpty()) {
        MsgBox(chkgrptext::kChooseFirst, vb::Critical, chkgrptext::kChooseTitle);
        return;
    }
    m_guard->setMode(EditMode::Editing);
}

void frmChecklistGroupDetail::cmdCancel_Click()
{
    if (!isEditing())
        return;
    // Cancel asks nothing: the reload puts the stored marks over those set since Edit and clears
    // the change flag.
    m_guard->setMode(EditMode::Viewing);
    LoadChecklistCells();
}

void frmChecklistGroupDetail::SaveChecklistDefinition()
{
    if (!isEditing())
        return;
    // A group without items has no cell to mark: a save would store an empty checklist.
    if (msfGrid->rows() <= 1) {
        MsgBox(chkgrptext::kNoItems.arg(cbGrpName->currentText().trimmed()), vb::Exclamation,
               chkgrptext::kChooseTitle);
        return;
    }
    QList<ChecklistMark> marks;
    for (int r = 1; r < msfGrid->rows(); ++r)
        for (int c = 1; c <= classColumns(); ++c) {
            // Blank cells are left out, so the store receives only decided marks. With 2 items and
            // 3 classes, of which 4 cells are marked, the list has 4 entries.
            const QString mark = msfGrid->textMatrix(r, c).trimmed().toUpper();
            if (mark == QLatin1String("Y") || mark == QLatin1String("N"))
                marks.append({msfGrid->rowData(r).toLongLong(), m_classIds.at(c - 1), mark});
        }
    DbError e;
    // An empty grid makes no checklist: a version with no mark would stand, at its date, for the
    // checklist of the choice. (One stored already is saved as it is: nothing is written.)
    if (marks.isEmpty()) {
        // No value is a failed read, 0 means that no version is stored for this choice, and
        // another number is an existing version, for which the save goes on with the empty list.
        const std::optional<qint64> header = m_store.headerId(m_shown, &e);
        if (!header) {
            ShowDbError(e);
            return;
        }
        if (*header == 0) {
            MsgBox(chkgrptext::kNoMarks, vb::Exclamation, chkgrptext::kChooseTitle);
            return;
        }
    }
    // The marks are those loaded for m_shown: every change of the choice reloads them.
    if (!m_store.save(m_shown, marks, gstrUserId, QDate::currentDate(), nullptr, nullptr, &e)) {
        // After a failed save the window stays in edit mode with its marks and change flag, so the
        // clerk can try again without entering them anew.
        ShowDbError(e);
        return;
    }
    // The marks are stored now, so a later change of choice has nothing to ask about.
    m_marksClicked = false;
    m_guard->setMode(EditMode::Viewing);
    MsgBox(chkgrptext::kSaved, vb::Information);
}

void frmChecklistGroupDetail::PrintChecklistDefinition()
{
    DbError e;
    const ChecklistChoice c = choice();
    // Starting at 0 lets an incomplete choice skip the query and pass on as having no version,
    // while an empty optional is kept for a failed query.
    std::optional<qint64> header = 0;
    if (c.complete())
        header = m_store.headerId(c, &e);
    if (!header) {
        ShowDbError(e);
        return;
    }
    // Only the choice and the header id go into the print, not the grid, so marks not yet saved
    // are not handed over.
    const std::optional<DefinitionPrint> print = definitionPrint(c, *header);
    if (!print) {
        MsgBox(chkgrptext::kNoVersion, vb::Critical, chkgrptext::kSystemTitle);
        return;
    }
    crptVekReg& report = mainReportControl();
    // The report control comes by reference from the main window's side, so it is reset before
    // this report's formulas, file and selection are set; a reset after them would undo the work.
    report.ResetReport();
    report.ReportFormula(1) = titleFormula();
    report.ReportFormula(2) = dateTimeFormula(QStringLiteral("datetime"));
    report.ReportFormula(3) = print->effDate;
    report.ReportFile = reportTemplatePath(print->templateFile);
    report.ApplySelection(print->selection);
    report.ReportDestination = crptVekReg::Window;
    report.ReportWindowState = 2;
    if (!report.RunReport(&e))
        ShowDbError(e);
}

} // namespace vek
