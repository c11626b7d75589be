/*
 * Lists the stored conditions in one grid, lets them be typed in place and writes back the rows
 * that are new or changed. FillConditionGrid keeps two copies of what it read, by serial number:
 * m_loaded tells Save which rows differ, and m_read goes to the store with each save or delete.
 * The guard's mode decides whether the two cell editors may open, so it is set before they are
 * placed. Save commits the editors, stamps and checks each row, writes once and fills the grid
 * again; Cancel fills it again without writing. Delete goes to the store at once and needs no
 * Save.
 */
#include "frmIndExp.h"

#include "masters/GridMaster.h"
#include "masters/MasterShared.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FlexGridRows.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "shell/CellEditing.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// The order here is also that of the headers, the widths and the cells built in FillConditionGrid;
// a column moved in one place has to move in all of them. stampCondition also loops from
// kSymbol1Col to kValue2Col, so the four typed columns must stay next to each other.
enum Column
{
    kBlankCol = 0,
    kSymbol1Col = 1,
    kValue1Col = 2,
    kSymbol2Col = 3,
    kValue2Col = 4,
    kSnoCol = 5
};

// The columns cmb1 may be laid over. No column passes both this test and isValueColumn, which is
// what keeps the two editors from claiming one cell.
bool isSymbolColumn(int col)
{
    return col == kSymbol1Col || col == kSymbol2Col;
}

bool isValueColumn(int col)
{
    return col == kValue1Col || col == kValue2Col;
}

} // namespace

// The order of the last four calls matters: LoadSymbolList fills cmb1, which buildGrid creates,
// and FillConditionGrid needs the header row and the six columns set up there.
frmIndExp::frmIndExp(QWidget* parent) : QWidget(parent), m_store(cnVEK())
{
    FormFrame frame(this, QStringLiteral("frmIndExp"), indexp::kCaption, FormFrame::Style::Child);
    Label1 = frame.addHeading(QStringLiteral("Label1"), indexp::kCaption, QStringLiteral("Picture1"));
    Picture1 = frame.headingPanel();
    QVBoxLayout* body = frame.addBody({3, 3, 3, 3}, 4);
    msfGrid = new FlexGrid(this);
    msfGrid->setObjectName(QStringLiteral("msfGrid"));
    msfGrid->setToolTip(QStringLiteral("Experience Condition Description"));
    body->addWidget(msfGrid, 1);
    FormFrame::BarLook look;
    look.panelName = QStringLiteral("Picture2");
    frame.addCommandBar(
        {{QStringLiteral("cmdNew"), formtext::kAddRow, QStringLiteral("Click to Add a record")},
         {QStringLiteral("cmdEdit"), formtext::kEdit, QStringLiteral("Click to Edit the record")},
         {QStringLiteral("cmdDelete"), formtext::kDelRow, QStringLiteral("Click to Delete the Record")},
         {QStringLiteral("cmdSave"), formtext::kSave, QStringLiteral("Click to Save the record")},
         {QStringLiteral("cmdCancel"), formtext::kCancel, QStringLiteral("Click to Cancel the entry")}},
        look, {&cmdNew, &cmdEdit, &cmdDelete, &cmdSave, &cmdCancel});
    Picture2 = frame.commandPanel();
    frame.setSizeTwips(6135, 3915);
    buildCommandBar();
    buildGrid();
    LoadSymbolList();
    FillConditionGrid();
}

frmIndExp::~frmIndExp()
{
    // The editors' focus filters call back into this window while the widgets are torn down.
    delete m_symbolEditing;
    delete m_valueEditing;
}

// A state string has one digit per button, in the order given to setButtons. In 11100 the ones
// fall on New, Edit and Delete; in 00011 on Save and Cancel.
void frmIndExp::buildCommandBar()
{
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    m_guard = new EditGuard(this);
    m_guard->setButtons({cmdNew, cmdEdit, cmdDelete, cmdSave, cmdCancel});
    m_guard->setButtonStates(EditMode::Viewing, QStringLiteral("11100"));
    // New keeps its 1 while adding, so several rows can be added before one Save writes them
    // together.
    m_guard->setButtonStates(EditMode::Adding, QStringLiteral("10011"));
    m_guard->setButtonStates(EditMode::Editing, QStringLiteral("00011"));
    m_guard->setSaveButton(cmdSave);
    m_guard->setCloseRefusal(gridmaster::kCloseRefused);
    m_guard->setMode(EditMode::Viewing);
    // Reading again after a refusal shows the stored conditions, in the viewing mode.
    m_guard->setReload([this] {
        stopEditing();
        FillConditionGrid();
    });
}

// Sets up the header row and ties one editor to each kind of column. The function given to each
// CellEditing tells whether the current cell is one of its own: entering must be on, the row below
// the header and the column of the right kind.
void frmIndExp::buildGrid()
{
    msfGrid->setRows(1);
    msfGrid->setCols(6);
    msfGrid->setFixedRows(1);
    msfGrid->setFixedCols(1);
    const QStringList headers = {QStringLiteral(" "),      indexp::kSymbol1,
                                 QStringLiteral("Value1"), QStringLiteral("Symbol2"),
                                 QStringLiteral("Value2"), QStringLiteral("SNO")};
    // The width of 0 keeps the serial number column out of sight.
    const QList<int> widths = {500, 1250, 1250, 1250, 1250, 0};
    for (int c = 0; c < headers.size(); ++c) {
        msfGrid->setTextMatrix(0, c, headers.at(c));
        msfGrid->setColWidth(c, widths.at(c));
    }
    cmb1 = CreateListEditor(this, QStringLiteral("cmb1"));
    cmb1->setToolTip(QStringLiteral("Choose the Symbol"));
    txtHidden = CreateTextEditor(this, QStringLiteral("txtHidden"));
    txtHidden->setToolTip(QStringLiteral("Enter the Value"));
    m_symbolEditing = new CellEditing(msfGrid, cmb1, [this] {
        return isEditing() && msfGrid->row() > 0 && isSymbolColumn(msfGrid->col());
    });
    m_valueEditing = new CellEditing(msfGrid, txtHidden, [this] {
        return isEditing() && msfGrid->row() > 0 && isValueColumn(msfGrid->col());
    });
    // One limit serves both value columns, because a single editor is laid over either of them.
    m_valueEditing->setNumbers(
        numberLimit(cnVEK(), QStringLiteral("regIndExp"), QStringLiteral("nSymbolVal1")));
    // One editor at a time: the other one goes when a cell of its kind is left.
    connect(msfGrid, &FlexGrid::enterCell, this, [this] {
        if (!isSymbolColumn(msfGrid->col()))
            m_symbolEditing->hide();
        if (!isValueColumn(msfGrid->col()))
            m_valueEditing->hide();
    });
}

// Before buildCommandBar has made the guard this answers false, so an early question from an
// editor is harmless.
bool frmIndExp::isEditing() const
{
    return m_guard && m_guard->isEntering();
}

// Each symbol's id is stored with its text as item data. A failed read leaves the list as it was.
void frmIndExp::LoadSymbolList()
{
    DbError e;
    const std::optional<QList<IdText>> symbols = m_store.symbols(&e);
    if (!symbols) {
        ShowDbError(e);
        return;
    }
    cmb1->clear();
    for (const IdText& s : *symbols)
        cmb1->addItem(s.text, s.id);
    // Adding to an empty combo box makes its first item current; no symbol should look chosen.
    cmb1->setCurrentIndex(-1);
}

// The grid and both copies are emptied before the read, so after a failure they agree: a header
// row alone and nothing remembered.
void frmIndExp::FillConditionGrid()
{
    msfGrid->setRows(1);
    m_loaded.clear();
    m_read.clear();
    DbError e;
    const std::optional<QList<ConditionRow>> rows = m_store.conditions(QString(), &e);
    if (!rows) {
        ShowDbError(e);
        return;
    }
    QList<QStringList> cells;
    for (const ConditionRow& r : *rows) {
        const Condition& c = r.condition;
        // A second symbol or value of 0 means there is none and shows as a blank cell, whereas
        // Value1 is written even when it is 0.
        cells << QStringList{QString(),
                             r.symbol1Text,
                             plainNumber(c.value1),
                             c.symbol2 != 0 ? r.symbol2Text : QString(),
                             c.value2 != 0 ? plainNumber(c.value2) : QString(),
                             QString::number(c.sno)};
        m_loaded.insert(c.sno, c);
        m_read.insert(c.sno, r.read);
    }
    msfGrid->appendRows(cells);
    // A second pass, since ids can be attached only to rows that exist. The header takes row 0, so
    // the condition at index 0 belongs to row 1.
    for (int i = 0; i < rows->size(); ++i) {
        const Condition& c = rows->at(i).condition;
        const int row = i + 1;
        // stampCondition and cmdDelete_Click identify the condition by this number, not by the
        // hidden column. A row added by New has none and reads as 0.
        msfGrid->setRowData(row, c.sno);
        if (c.symbol1 != 0)
            msfGrid->setCellData(row, kSymbol1Col, c.symbol1);
        if (c.symbol2 != 0)
            msfGrid->setCellData(row, kSymbol2Col, c.symbol2);
    }
}

void frmIndExp::ToggleButtons()
{
    m_guard->toggleButtons();
}

// Takes no care of text still in an editor: Save commits it beforehand, while Cancel fills the
// grid again afterwards.
void frmIndExp::stopEditing()
{
    m_symbolEditing->hide();
    m_valueEditing->hide();
    m_guard->setMode(EditMode::Viewing);
}

// The mode comes first, because the editors refuse every cell until isEditing is true.
void frmIndExp::cmdNew_Click()
{
    m_guard->setMode(EditMode::Adding);
    addRowAndEnter(msfGrid, kSymbol1Col);
    m_symbolEditing->place();
    m_valueEditing->place();
}

void frmIndExp::cmdEdit_Click()
{
    m_guard->setMode(EditMode::Editing);
    m_symbolEditing->place();
    m_valueEditing->place();
}

// Three outcomes: true with blank set for a row to skip, true with the condition filled in, or
// false after a message. Only a row that was never stored can be blank. A stored row whose four
// cells were emptied still has its serial number, so it goes on to the Symbol1 test and is refused
// instead of being passed over.
bool frmIndExp::stampCondition(int row, Condition* condition, bool* blank)
{
    const qint64 sno = msfGrid->rowData(row).toLongLong();
    bool empty = true;
    for (int c = kSymbol1Col; c <= kValue2Col; ++c)
        empty = empty && msfGrid->textMatrix(row, c).trimmed().isEmpty();
    *blank = empty && sno == 0;
    if (*blank)
        return true;
    // Both the id and the text are asked for, so an id left behind in an emptied cell does not
    // count as a choice.
    const qint64 symbol1 = CellId(msfGrid, row, kSymbol1Col).toLongLong();
    if (symbol1 == 0 || msfGrid->textMatrix(row, kSymbol1Col).trimmed().isEmpty()) {
        MsgBox(gridmaster::blankMessage(indexp::kSymbol1), vb::Critical);
        return false;
    }
    condition->sno = sno;
    condition->symbol1 = symbol1;
    condition->value1 = leadingNumber(msfGrid->textMatrix(row, kValue1Col));
    // Blank turns back into 0, the reverse of what FillConditionGrid does; otherwise an untouched
    // row would differ from m_loaded and be written.
    condition->symbol2 = msfGrid->textMatrix(row, kSymbol2Col).trimmed().isEmpty()
                             ? 0
                             : CellId(msfGrid, row, kSymbol2Col).toLongLong();
    condition->value2 = leadingNumber(msfGrid->textMatrix(row, kValue2Col));
    return true;
}

// Rows are collected first and written afterwards, so a row refused halfway leaves the store
// untouched.
void frmIndExp::cmdSave_Click()
{
    if (!isEditing())
        return;
    // Text still in an editor must reach its cell before the rows are read. A value that is not
    // accepted ends the Save with editing still on.
    m_symbolEditing->commit(true);
    if (!m_valueEditing->commit(true))
        return;
    QList<Condition> changed;
    for (int row = 1; row < msfGrid->rows(); ++row) {
        Condition c;
        bool blank = false;
        if (!stampCondition(row, &c, &blank)) {
            msfGrid->setCurrentCell(row, kSymbol1Col);
            return;
        }
        // With stored conditions 1 and 2, only 2 altered and one new row typed, two conditions are
        // sent: number 2 and one with serial number 0.
        if (!blank && (c.sno == 0 || m_loaded.value(c.sno) != c))
            changed << c;
    }
    DbError e;
    if (!m_store.save(changed, gstrLocCode, gstrUserId, QDate::currentDate(), &e, m_read)) {
        // Nothing was stored; the rows stay as typed.
        ShowDbError(e);
        return;
    }
    stopEditing();
    // Read again: the new rows get their serial numbers, so a later Save updates them.
    FillConditionGrid();
    MsgBox(gridmaster::kSaved, vb::Information);
}

void frmIndExp::cmdCancel_Click()
{
    if (!isEditing())
        return;
    stopEditing();
    FillConditionGrid();
}

// The Delete digit is 0 while adding or editing, so filling the whole grid again at the end loses
// no typed rows.
void frmIndExp::cmdDelete_Click()
{
    const int row = msfGrid->row();
    // Fewer than two rows means that only the header is there.
    if (msfGrid->rows() < 2 || row < 1) {
        MsgBox(gridmaster::kNoRecordsToDelete, vb::Critical);
        return;
    }
    if (MsgBox(indexp::kConfirmDelete, vb::YesNo | vb::Question) != vb::Yes)
        return;
    const qint64 sno = msfGrid->rowData(row).toLongLong();
    // Through the guard: a delete refused because another user saved or deleted the condition
    // since it was read is one box offering to read the conditions again.
    const bool deleted = m_guard->runWrite([&] {
        DbError e;
        if (m_store.remove(sno, m_read.value(sno), &e))
            return true;
        // A condition a weight set still uses stays.
        showSaveError(e, SaveErrorTexts{gridmaster::kRelatedRecords, {}, {}, {}});
        return false;
    });
    if (!deleted)
        return;
    MsgBox(indexp::kDeleted, vb::Information, gridmaster::kSystemTitle);
    FillConditionGrid();
}

} // namespace vek
