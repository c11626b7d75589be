/*
 * Shows and edits the contract limits of one location and one effective date as a grid of classes
 * by main types, with one currency for the whole set. The constructor builds header and grid
 * first, then opening() picks a date and showSet() fills the grid from the store. New and Edit
 * both pass canStartEditing(), m_editing handles the typing, and cmdSave_Click() commits the open
 * cell, checks sizes and turns the grid back into store cells. BuildClassLimitGrid(), showSet()
 * and stampCells() share one layout: type ids in the heading cells, class ids as row data.
 */
#include "frmTypeClassAmountLimitPerContract.h"

#include "platform/db/Amounts.h"
#include "platform/db/SqlValues.h"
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

frmTypeClassAmountLimitPerContract::frmTypeClassAmountLimitPerContract(QWidget* parent)
    : EffDateWindow(QStringLiteral("frmTypeClassAmountLimitPerContract"), classlimittext::kCaption,
                    classlimittext::kHeading, 10785, 4215, true, parent),
      m_store(cnVEK())
{
    buildHeader();
    buildGrid();
    // Comes last because it sets the date picker, fills the currency list and draws the grid that
    // the two build steps created.
    opening();
}

frmTypeClassAmountLimitPerContract::~frmTypeClassAmountLimitPerContract() = default;

void frmTypeClassAmountLimitPerContract::buildHeader()
{
    QHBoxLayout* header = addHeader("Label4", QStringLiteral("&Effective from : "),
                                    QStringLiteral("Choose the Effective Date in dd/MM/yyyy"));
    Label4 = findChild<QLabel*>(QStringLiteral("Label4"));
    Label2 = new QLabel(QStringLiteral("Currency : "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    dcbCurrency = new QComboBox(this);
    dcbCurrency->setObjectName(QStringLiteral("dcbCurrency"));
    dcbCurrency->setToolTip(QStringLiteral("Choose the Currency"));
    dcbCurrency->setMinimumWidth(twips(2295, dcbCurrency->font()));
    header->addStretch(1);
    header->addWidget(Label2);
    header->addWidget(dcbCurrency);
    connect(dtpEffDate, &EffDatePicker::userChanged, this, &frmTypeClassAmountLimitPerContract::showSet);
}

void frmTypeClassAmountLimitPerContract::buildGrid()
{
    txtHidden = CreateTextEditor(this, QStringLiteral("txtHidden"));
    txtHidden->setAlignment(Qt::AlignRight);
    setNumberLength(txtHidden, 10);
    m_editing = addGrid(QStringLiteral("Click Edit to Change"), txtHidden);
    // Digits-only cells carry no size limit of their own while typing; amountCellsWithinLimit()
    // checks the size in cmdSave_Click().
    m_editing->setDigitsOnly(effdate::kSystemTitle);
    // An entered cell holds a number; one left empty stays empty and stores nothing.
    m_editing->setFormat([](const QString& typed) {
        if (typed.trimmed().isEmpty())
            return QString();
        // An amount above the limit stays as typed, for Save to refuse.
        return amountTooLarge(typed) ? typed : amountText(leadingNumber(typed));
    });
}

void frmTypeClassAmountLimitPerContract::opening()
{
    fillCurrencies();
    DbError e;
    dtpEffDate->setPickedDate(
        openingEffDate(cnVEK(), effdate::classLimit().where, gstrLocCode, QDate::currentDate(), &e));
    if (e)
        ShowDbError(e);
    showSet();
}

bool frmTypeClassAmountLimitPerContract::fillCurrencies()
{
    // A list that already has entries is kept together with its current choice.
    if (dcbCurrency->count() > 0)
        return true;
    DbError e;
    dcbCurrency->addItems(m_store.currencies(&e));
    // Adding entries to an empty combo box selects the first one. Clearing that makes the user
    // choose, since canStartEditing() refuses a blank currency.
    dcbCurrency->setCurrentIndex(-1);
    if (e)
        ShowDbError(e);
    return !e;
}

void frmTypeClassAmountLimitPerContract::BuildClassLimitGrid()
{
    // Drops the open editor before its cell disappears, so no later commit can write old text into
    // the rebuilt grid.
    m_editing->hide();
    DbError e;
    const QList<TypeRow> types = m_store.mainTypes(&e);
    const QList<ClassRow> classes = RequirementStore(cnVEK()).classes(&e);
    if (e)
        ShowDbError(e);
    msfGrid->setRows(1);
    msfGrid->setCols(1);
    msfGrid->setFixedRows(1);
    msfGrid->setFixedCols(1);
    msfGrid->setTextMatrix(0, 0, QStringLiteral("CLASS"));
    // One column per type plus the class column: three types give four columns, with types.at(0)
    // in column 1.
    msfGrid->setCols(int(types.size()) + 1);
    for (int c = 0; c < types.size(); ++c) {
        msfGrid->setCell(0, c + 1, types.at(c).desc, types.at(c).id);
        msfGrid->setColWidth(c + 1, 2000);
        msfGrid->setColAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    QList<QStringList> rows;
    for (const ClassRow& c : classes)
        rows << QStringList{c.desc};
    msfGrid->appendRows(rows);
    // The row data is the only link from a row back to its class. Row 0 is the heading, so class r
    // sits in row r + 1.
    for (int r = 0; r < classes.size(); ++r)
        msfGrid->setRowData(r + 1, classes.at(r).id);
    if (msfGrid->rows() > 1 && msfGrid->cols() > 1)
        msfGrid->setCurrentCell(1, 1);
}

void frmTypeClassAmountLimitPerContract::showSet()
{
    // Rebuilding first empties every cell, so a date without a stored set, or a failed load,
    // leaves no amounts of the date shown before.
    BuildClassLimitGrid();
    DbError e;
    const std::optional<ClassLimitSet> set = m_store.load(dtpEffDate->date(), gstrLocCode, &e);
    // No value means the load failed. A date with nothing stored gives a set without cells
    // instead.
    if (!set) {
        ShowDbError(e);
        return;
    }
    // A set without cells leaves the currency as it was chosen, ready for a new set.
    if (!set->cells.isEmpty()) {
        // The match ignores case. A stored currency missing from the list is added to it, so that
        // it can be shown and saved again.
        int i = dcbCurrency->findText(set->currency, Qt::MatchFixedString);
        if (i < 0) {
            dcbCurrency->addItem(set->currency);
            i = dcbCurrency->count() - 1;
        }
        dcbCurrency->setCurrentIndex(i);
    }
    // Maps ids back to grid positions, so the stored cells may come in any order. If type 7 heads
    // column 2, every cell of type 7 lands there.
    QHash<qint64, int> colOfType;
    for (int c = 1; c < msfGrid->cols(); ++c)
        colOfType.insert(msfGrid->cellData(0, c).toLongLong(), c);
    QHash<qint64, int> rowOfClass;
    for (int r = 1; r < msfGrid->rows(); ++r)
        rowOfClass.insert(msfGrid->rowData(r).toLongLong(), r);
    for (const ClassLimitCell& cell : set->cells) {
        const int r = rowOfClass.value(cell.classId, -1);
        const int c = colOfType.value(cell.typeId, -1);
        // An id the grid does not have gives -1, and that cell is skipped.
        if (r > 0 && c > 0)
            msfGrid->setTextMatrix(r, c, amountText(cell.amount));
    }
}

bool frmTypeClassAmountLimitPerContract::canStartEditing()
{
    if (!runLaterDateCheck(effdate::classLimit(), dtpEffDate, nullptr))
        return false;
    // Currencies added since the window opened are offered at once.
    if (!fillCurrencies())
        return false;
    // A list filled just above has nothing chosen yet, so the user is asked to select a currency
    // and click again.
    if (dcbCurrency->currentText().trimmed().isEmpty()) {
        MsgBox(dcbCurrency->count() == 0 ? classlimittext::kNoCurrency : classlimittext::kSelectCurrency,
               vb::Critical, effdate::kSystemTitle);
        return false;
    }
    return true;
}

void frmTypeClassAmountLimitPerContract::startEditing()
{
    // The state has to change first: CellEditing::place() does nothing while its window is not
    // editing.
    setEditing();
    if (msfGrid->rows() > 1 && msfGrid->cols() > 1)
        m_editing->place();
}

void frmTypeClassAmountLimitPerContract::cmdNew_Click()
{
    if (!canStartEditing())
        return;
    DbError e;
    const std::optional<bool> exists = m_store.existsAt(dtpEffDate->date(), gstrLocCode, &e);
    if (!exists) {
        ShowDbError(e);
        return;
    }
    // New insists on a free date. Edit makes no such check and starts on an empty grid when
    // nothing is stored there.
    if (*exists) {
        MsgBox(effdate::kAlreadyExists, vb::Critical, effdate::kSystemTitle);
        return;
    }
    startEditing();
}

void frmTypeClassAmountLimitPerContract::cmdEdit_Click()
{
    if (canStartEditing())
        startEditing();
}

void frmTypeClassAmountLimitPerContract::cmdCancel_Click()
{
    if (isEditing())
        readStoredAgain();
}

void frmTypeClassAmountLimitPerContract::readStoredAgain()
{
    // Hiding without a commit discards the text still in the editor; showSet() then replaces the
    // cells already changed.
    m_editing->hide();
    setViewing();
    showSet();
}

QList<ClassLimitCell> frmTypeClassAmountLimitPerContract::stampCells() const
{
    QList<ClassLimitCell> cells;
    for (int r = 1; r < msfGrid->rows(); ++r)
        for (int c = 1; c < msfGrid->cols(); ++c) {
            const QString text = msfGrid->textMatrix(r, c);
            // Only an empty cell is left out. A cell showing zero has text and is stored as an
            // amount of zero.
            if (!text.isEmpty())
                cells.append({msfGrid->cellData(0, c).toLongLong(), msfGrid->rowData(r).toLongLong(),
                              double(wholeAmount(text))});
        }
    return cells;
}

void frmTypeClassAmountLimitPerContract::cmdSave_Click()
{
    // The text still in the editor must reach the grid before the checks and stampCells() read it.
    // A refused text ends the save with the window still editing.
    if (!isEditing() || !m_editing->commit(true))
        return;
    QList<int> amountCols;
    for (int c = 1; c < msfGrid->cols(); ++c)
        amountCols << c;
    const auto caption = [this](int row, int col) {
        return QStringLiteral("The limit of %1 for class %2")
            .arg(msfGrid->textMatrix(0, col), msfGrid->textMatrix(row, 0));
    };
    if (!amountCellsWithinLimit(msfGrid, 1, amountCols, caption, effdate::kSystemTitle))
        return;
    // The lambda reports its own failure through saveRefused(), so a false result needs no further
    // message here.
    const bool saved = runSave([&] {
        DbError e;
        if (m_store.save(dtpEffDate->date(), gstrLocCode, dcbCurrency->currentText(), stampCells(),
                         gstrUserId, QDate::currentDate(), &e))
            return true;
        saveRefused(e, m_editing);
        return false;
    });
    if (!saved)
        return;
    setViewing();
    MsgBox(reqtext::kSaved, vb::Information);
}

void frmTypeClassAmountLimitPerContract::cmdDelete_Click()
{
    // The date is taken once, so the existence check and the delete name the same set. After a
    // delete, opening() picks a date afresh.
    const QDate date = dtpEffDate->date();
    if (deleteSet([&](DbError* e) { return m_store.existsAt(date, gstrLocCode, e); },
                  [&](DbError* e) { return m_store.deleteSet(date, gstrLocCode, e).has_value(); }))
        opening();
}

} // namespace vek
