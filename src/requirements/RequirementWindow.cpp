/*
 * Shows and edits the registration requirements of a contractor type, one grid row per class with
 * three values, for experience or finance as the RequirementKind says. opening() fills the lists
 * and class rows, then reload() shows the type's latest stored set and notes its classes in
 * m_storedClasses. New and Edit end in startEditing(), where the store takes note of the set to be
 * written over. Save checks the cells, turns them into rows with stampRows() and writes them
 * through runSave(). Cancel goes back to the stored values by readStoredAgain().
 */
#include "RequirementWindow.h"

#include "platform/db/Amounts.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBoxes.h"
#include "shell/CellEditing.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vek {

namespace {

// Rows 0 and 1 hold the two header lines, so class i of the list sits in row i + 2.
constexpr int kFirstClassRow = 2;

// The first value of this kind is a number of years and the other two are amounts, which is why
// reload(), stampRows() and cmdSave_Click() treat column 1 apart.
RequirementKind experienceKind()
{
    RequirementKind k;
    k.tag = ReqTag::Experience;
    k.name = QStringLiteral("frmExpReq");
    k.caption = QStringLiteral("Experience Requirement for Registration");
    k.widthTwips = 9360;
    k.heightTwips = 4395;
    k.dateLabel = QStringLiteral("&Effective from : ");
    k.typeLabel = QStringLiteral("&Contractor Type : ");
    k.headerRow0 = {QStringLiteral("Class"), QStringLiteral("Years of Practice in the"),
                    QStringLiteral("Average Size of atleast3 Projects executed in the"),
                    QStringLiteral("Max.size of any single project executed in the   ")};
    // Row 1 of the amount columns names the local currency; it is completed when the grid is built.
    k.headerRow1 = {QString(), QStringLiteral("  field of Application"),
                    QStringLiteral("years of practice or since last upgrading"),
                    QStringLiteral("years of practice or since last upgrading")};
    k.widths = {500, 1750, 3500, 3500};
    k.editSetsToday = true;
    k.cancelDisablesGrid = true;
    k.keyFilterTitle = effdate::kSystemTitle;
    k.editorToolTip = QStringLiteral("Enter The value");
    k.laterDate = effdate::expReq();
    return k;
}

// All three values of this kind are amounts, so cells can be formatted alike on writing back, and
// the set carries a currency the user chooses.
RequirementKind financialKind()
{
    RequirementKind k;
    k.tag = ReqTag::Financial;
    k.name = QStringLiteral("frmFinReq");
    k.caption = QStringLiteral("Financial requirement for Registration");
    k.widthTwips = 9735;
    k.heightTwips = 4365;
    k.dateLabel = QStringLiteral("&Effective from:");
    k.typeLabel = QStringLiteral("&Contractor Type:");
    k.headerRow0 = {QStringLiteral("Class"), QStringLiteral("Average Annual Turnover"),
                    QStringLiteral("Liquidity(Cash in Bank,Redeemable"), QStringLiteral("Fixed Asset")};
    k.headerRow1 = {QString(), QString(), QStringLiteral("Financial Securities)"), QString()};
    k.widths = {1750, 2000, 2600, 2000};
    k.hasCurrency = true;
    k.formatsOnWriteBack = true;
    k.keyFilterTitle = reqtext::kDataError;
    k.editorToolTip = QStringLiteral("Enter the Percentage value ");
    k.laterDate = effdate::finReq();
    return k;
}

bool isExperience(const RequirementKind& k)
{
    return k.tag == ReqTag::Experience;
}

} // namespace

// The order matters: opening() fills the lists made by buildHeader() and shapes the grid made by
// buildGrid().
RequirementWindow::RequirementWindow(const RequirementKind& kind, QWidget* parent)
    : EffDateWindow(kind.name, kind.caption, kind.caption, kind.widthTwips, kind.heightTwips, true, parent),
      m_kind(kind), m_store(cnVEK())
{
    buildHeader();
    buildGrid();
    opening();
}

RequirementWindow::~RequirementWindow() = default;

void RequirementWindow::buildHeader()
{
    QHBoxLayout* header =
        addHeader("Label2", m_kind.dateLabel, QStringLiteral("Choose the Effective Date in dd/MM/yyyy"));
    Label2 = findChild<QLabel*>(QStringLiteral("Label2"));
    Label4 = new QLabel(m_kind.typeLabel, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmbContType = new QComboBox(this);
    cmbContType->setObjectName(QStringLiteral("cmbContType"));
    cmbContType->setMinimumWidth(twips(2500, cmbContType->font()));
    Label4->setBuddy(cmbContType);
    header->addStretch(1);
    header->addWidget(Label4);
    header->addWidget(cmbContType);
    // Without a currency dcbCurrency is not created, so its other uses test the pointer or run
    // only behind such a test.
    if (m_kind.hasCurrency) {
        Label3 = new QLabel(QStringLiteral("Currency:"), this);
        Label3->setObjectName(QStringLiteral("Label3"));
        dcbCurrency = new QComboBox(this);
        dcbCurrency->setObjectName(QStringLiteral("dcbCurrency"));
        dcbCurrency->setToolTip(QStringLiteral("Choose the Currency"));
        Label3->setBuddy(dcbCurrency);
        header->addStretch(1);
        header->addWidget(Label3);
        header->addWidget(dcbCurrency);
    }
    // activated is emitted for the user's choices and not for setCurrentIndex(), so the code can
    // move the list without starting a reload.
    connect(cmbContType, &QComboBox::activated, this, &RequirementWindow::cmbContType_Click);
    connect(dtpEffDate, &EffDatePicker::userChanged, this, &RequirementWindow::reload);
}

void RequirementWindow::buildGrid()
{
    txtHidden = CreateTextEditor(this, QStringLiteral("txtHidden"));
    txtHidden->setAlignment(Qt::AlignRight);
    txtHidden->setToolTip(m_kind.editorToolTip);
    m_editing = addGrid(QStringLiteral("Click Edit to Change"), txtHidden);
    m_editing->setDigitsOnly(m_kind.keyFilterTitle);
    // The cell is turned into a whole number and back into text, so it shows the amount
    // stampRows() will take from it.
    if (m_kind.formatsOnWriteBack)
        m_editing->setFormat([](const QString& typed) {
            // An amount above the limit stays as typed, for Save to refuse.
            return amountTooLarge(typed) ? typed : amountText(double(wholeAmount(typed)));
        });
}

// Runs at construction and again after a delete, so it must be repeatable. A failed read is
// reported and the window still opens with what could be read.
void RequirementWindow::opening()
{
    DbError e;
    cmbContType->clear();
    for (const TypeRow& t : m_store.activeMainTypes(&e))
        cmbContType->addItem(t.desc, t.id);
    if (e)
        ShowDbError(e);
    // Filled once: a second run would append the same currencies again. The index -1 leaves no
    // currency chosen until a set or the user gives one.
    if (dcbCurrency && dcbCurrency->count() == 0) {
        dcbCurrency->addItems(m_store.currencies(&e));
        dcbCurrency->setCurrentIndex(-1);
    }
    m_editing->hide();
    setUpGrid();
    // A starting date; reload() replaces it when the chosen type has a stored set.
    dtpEffDate->setPickedDate(
        openingEffDate(cnVEK(), m_kind.laterDate.where, gstrLocCode, QDate::currentDate(), &e));
    if (e)
        ShowDbError(e);
    // Must come before reload(), which reads the set of the type chosen here.
    cmbContType->setCurrentIndex(cmbContType->count() > 0 ? 0 : -1);
    reload();
}

void RequirementWindow::setUpGrid()
{
    DbError e;
    const QList<ClassRow> classes = m_store.classes(&e);
    if (e)
        ShowDbError(e);
    // A copy, so that a second run does not add the currency to the header twice.
    QStringList row1 = m_kind.headerRow1;
    if (isExperience(m_kind)) {
        // The amounts are in the local currency: the first listed for the board's country.
        const QString local = m_store.currencies(&e).value(0);
        for (int c : {2, 3})
            row1[c] += QStringLiteral("(in %1)").arg(local);
    }
    // Cutting back to the header rows drops the classes of an earlier run before they are appended
    // anew.
    msfGrid->setRows(kFirstClassRow);
    msfGrid->setCols(4);
    msfGrid->setFixedRows(kFirstClassRow);
    msfGrid->setFixedCols(1);
    for (int c = 0; c < 4; ++c) {
        msfGrid->setTextMatrix(0, c, m_kind.headerRow0.at(c));
        msfGrid->setTextMatrix(1, c, row1.at(c));
        msfGrid->setColWidth(c, m_kind.widths.at(c));
        if (c > 0)
            msfGrid->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    QList<QStringList> rows;
    for (const ClassRow& c : classes)
        rows << QStringList{c.desc, QString(), QString(), QString()};
    msfGrid->appendRows(rows);
    // reload() and stampRows() match values to rows by this id, so the description serves for
    // display alone.
    for (int i = 0; i < classes.size(); ++i)
        msfGrid->setRowData(kFirstClassRow + i, classes.at(i).id);
    if (msfGrid->rows() > kFirstClassRow)
        msfGrid->setCurrentCell(kFirstClassRow, 1);
}

// Asks for the latest set by kind and type, not by the picker's date; the picker is then moved to
// the date of the set found. A failed read returns before the grid or m_storedClasses is touched.
void RequirementWindow::reload()
{
    m_shownType = cmbContType->currentIndex();
    DbError e;
    const std::optional<RequirementSet> set = m_store.latestSet(m_kind.tag, chosenTypeId(), &e);
    if (!set) {
        ShowDbError(e);
        return;
    }
    // A set without a valid date leaves the picker and the currency as they were.
    if (set->date.isValid()) {
        if (dcbCurrency)
            setCurrencyText(set->currency);
        dtpEffDate->setPickedDate(set->date);
    }
    // stampRows() needs these to tell a stored class set to zero from one that was never stored.
    m_storedClasses.clear();
    for (auto it = set->byClass.constBegin(); it != set->byClass.constEnd(); ++it)
        m_storedClasses.insert(it.key());
    for (int r = kFirstClassRow; r < msfGrid->rows(); ++r) {
        // A class the set lacks gets default values, shown as amounts in all three columns; years
        // text is used for stored classes alone.
        const auto found = set->byClass.constFind(msfGrid->rowData(r).toLongLong());
        const RequirementValues v = found == set->byClass.constEnd() ? RequirementValues{} : *found;
        const bool shownAsYears = isExperience(m_kind) && found != set->byClass.constEnd();
        msfGrid->setTextMatrix(r, 1, shownAsYears ? yearsText(v.param1) : amountText(v.param1));
        msfGrid->setTextMatrix(r, 2, amountText(v.param2));
        msfGrid->setTextMatrix(r, 3, amountText(v.param3));
    }
}

void RequirementWindow::cmbContType_Click(int index)
{
    if (isEditing() && index != m_shownType) {
        // The values being entered belong to the type shown: dropping them asks first.
        if (!confirmDiscard()) {
            // Puts the list back on the type whose values are still in the grid. This does not
            // emit activated, so the slot is not entered again.
            cmbContType->setCurrentIndex(m_shownType);
            return;
        }
        // The list already stands on the new type, so the reload inside Cancel reads that type's
        // set and no second one is needed.
        cmdCancel_Click();
        return;
    }
    reload();
}

// MatchFixedString compares the whole text without regard to case. A stored code missing from the
// list is appended, so it can be shown and saved back; an empty code that is not listed clears the
// choice.
void RequirementWindow::setCurrencyText(const QString& code)
{
    int i = dcbCurrency->findText(code, Qt::MatchFixedString);
    if (i < 0 && !code.isEmpty()) {
        dcbCurrency->addItem(code);
        i = dcbCurrency->count() - 1;
    }
    dcbCurrency->setCurrentIndex(i);
}

// With nothing chosen the data is an invalid QVariant, which converts to 0, an id that
// cmdSave_Click() refuses.
qint64 RequirementWindow::chosenTypeId() const
{
    return cmbContType->currentData().toLongLong();
}

// The date must be in the picker before this call. If the store cannot begin, the window stays
// viewing and the grid is left as it is.
void RequirementWindow::startEditing()
{
    // The set of the date now picked is the one Save writes over: it is checked as read then.
    DbError e;
    if (!m_store.beginEditing(m_kind.tag, chosenTypeId(), dtpEffDate->date(), &e)) {
        ShowDbError(e);
        return;
    }
    setEditing();
    msfGrid->setEnabled(true);
    // Column 0 holds the class name and is not for entry. A current cell of row 0, column 0 moves
    // to row 2, column 1, the first value of the first class.
    if (msfGrid->col() < 1 && msfGrid->rows() > kFirstClassRow)
        msfGrid->setCurrentCell(qMax(msfGrid->row(), kFirstClassRow), 1);
    if (msfGrid->rows() > kFirstClassRow)
        m_editing->place();
}

void RequirementWindow::cmdNew_Click()
{
    if (!runLaterDateCheck(m_kind.laterDate, dtpEffDate, [this] { reload(); }))
        return;
    // A new version is dated today: the reload keeps the picker at the type's latest set.
    dtpEffDate->setPickedDate(QDate::currentDate());
    DbError e;
    // Asked by kind and date without the type, unlike the check in cmdDelete_Click(). No value
    // means the query failed, which is not the same as finding no set.
    const std::optional<bool> exists = m_store.anyAtDate(m_kind.tag, dtpEffDate->date(), &e);
    if (!exists) {
        ShowDbError(e);
        return;
    }
    if (*exists) {
        MsgBox(effdate::kAlreadyExists, vb::Critical, effdate::kSystemTitle);
        return;
    }
    if (dcbCurrency && dcbCurrency->currentText().trimmed().isEmpty()) {
        // The set is stored with a currency: the clerk is told to choose one, in the list opened
        // for it, and New then starts the set.
        MsgBox(reqtext::kSelectCurrency, vb::Critical, reqtext::kInsufficientData);
        dcbCurrency->setEnabled(true);
        dcbCurrency->setFocus();
        return;
    }
    startEditing();
}

void RequirementWindow::cmdEdit_Click()
{
    if (!runLaterDateCheck(m_kind.laterDate, dtpEffDate, [this] { reload(); }))
        return;
    // The values of the latest set stay in the grid while the date moves, so a set from last year
    // edited now is saved under today's date. This must precede startEditing(), which hands the
    // picker's date to the store.
    if (m_kind.editSetsToday)
        dtpEffDate->setPickedDate(QDate::currentDate());
    if (dcbCurrency && dcbCurrency->currentText().trimmed().isEmpty()) {
        MsgBox(reqtext::kSelectCurrency, vb::Critical, reqtext::kInsufficientData);
        return;
    }
    startEditing();
}

void RequirementWindow::cmdCancel_Click()
{
    if (isEditing())
        readStoredAgain();
}

// Overrides the base method, which would call Cancel and come straight back here. The editor is
// hidden first, so that no cell is refilled beneath it. A grid disabled at the end is enabled
// again by startEditing().
void RequirementWindow::readStoredAgain()
{
    m_editing->hide();
    reload();
    setViewing();
    if (m_kind.cancelDisablesGrid)
        msfGrid->setEnabled(false);
}

// An unstored class with 0, 0, 0 is skipped, while one with 0, 500, 0 is written. A stored class
// set to 0, 0, 0 is written as well, so that its old values are replaced.
QList<RequirementRow> RequirementWindow::stampRows() const
{
    QList<RequirementRow> rows;
    for (int r = kFirstClassRow; r < msfGrid->rows(); ++r) {
        RequirementRow row;
        row.classId = msfGrid->rowData(r).toLongLong();
        const QString first = msfGrid->textMatrix(r, 1);
        row.values.param1 = isExperience(m_kind) ? yearsValue(first) : double(wholeAmount(first));
        row.values.param2 = double(wholeAmount(msfGrid->textMatrix(r, 2)));
        row.values.param3 = double(wholeAmount(msfGrid->textMatrix(r, 3)));
        // A class the set does not store shows zeros: it is written only when given a value.
        const bool given = row.values.param1 != 0 || row.values.param2 != 0 || row.values.param3 != 0;
        if (m_storedClasses.contains(row.classId) || given)
            rows << row;
    }
    return rows;
}

void RequirementWindow::cmdSave_Click()
{
    // commit() comes first because the checks below and stampRows() read the grid's cells, not the
    // open editor. If it fails, nothing is saved.
    if (!isEditing() || !m_editing->commit(true))
        return;
    if (chosenTypeId() <= 0) {
        MsgBox(reqtext::kSelectType, vb::Critical, effdate::kSystemTitle);
        return;
    }
    const QList<int> amountCols = isExperience(m_kind) ? QList<int>{2, 3} : QList<int>{1, 2, 3};
    // Joins both header lines, as in "Years of Practice in the field of Application of class A".
    // simplified() removes the padding in the header texts and the blank left by an empty second
    // line.
    const auto caption = [this](int row, int col) {
        return QStringLiteral("%1 of class %2")
            .arg((msfGrid->textMatrix(0, col) + QLatin1Char(' ') + msfGrid->textMatrix(1, col)).simplified(),
                 msfGrid->textMatrix(row, 0));
    };
    if (!amountCellsWithinLimit(msfGrid, kFirstClassRow, amountCols, caption, effdate::kSystemTitle))
        return;
    // The other cells (the years of experience) hold what their column holds, by the number rule of
    // every cell; a longer number would be stored as another one, or refused by the database.
    const std::optional<NumberLimit> limit =
        numberLimit(cnVEK(), QStringLiteral("regFinExpReq"), QStringLiteral("nParam1"));
    // Only the experience kind has a column outside amountCols, column 1; for the financial kind
    // the loop finds nothing to check.
    for (int r = kFirstClassRow; r < msfGrid->rows(); ++r)
        for (int c = 1; c <= 3; ++c) {
            if (amountCols.contains(c))
                continue;
            const QString refusal = numberStoredOtherwise(caption(r, c), msfGrid->textMatrix(r, c), limit);
            if (refusal.isEmpty())
                continue;
            // Selects the refused cell before the box opens, so the user sees which one is meant.
            msfGrid->setCurrentCell(r, c);
            MsgBox(refusal, vb::OKOnly | vb::Critical, effdate::kSystemTitle);
            return;
        }
    const QString currency = dcbCurrency ? dcbCurrency->currentText() : QString();
    // Built before the write, so that the rows sent to the store are the same ones noted in
    // m_storedClasses afterwards.
    const QList<RequirementRow> rows = stampRows();
    const bool saved = runSave([&] {
        DbError e;
        if (m_store.save(m_kind.tag, chosenTypeId(), dtpEffDate->date(), currency, rows, gstrLocCode,
                         gstrUserId, QDate::currentDate(), &e))
            return true;
        saveRefused(e, m_editing);
        return false;
    });
    if (!saved)
        return;
    // The grid is not reloaded after a save, so the classes just written are noted here. One set
    // to zeros in the next edit is then still written.
    for (const RequirementRow& r : rows)
        m_storedClasses.insert(r.classId);
    setViewing();
    MsgBox(reqtext::kSaved, vb::Information);
}

void RequirementWindow::cmdDelete_Click()
{
    // Taken once, so the check and the delete work on the same date. After a delete, opening()
    // rebuilds the window and shows the latest set that remains.
    const QDate date = dtpEffDate->date();
    if (deleteSet(
            [&](DbError* e) { return m_store.typeHasSetAt(m_kind.tag, chosenTypeId(), date, e); },
            [&](DbError* e) { return m_store.deleteSet(m_kind.tag, chosenTypeId(), date, e).has_value(); }))
        opening();
}

// The shared constructor has built and filled the window by the time this empty body runs; the
// kind passed is what sets the two windows apart here.
frmExpReq::frmExpReq(QWidget* parent) : RequirementWindow(experienceKind(), parent) {}

frmFinReq::frmFinReq(QWidget* parent) : RequirementWindow(financialKind(), parent) {}

} // namespace vek
