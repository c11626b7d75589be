/*
 * Shows and edits one qualification per type for the session's location at a chosen effective
 * date. The constructor builds the header and grid, fills the qualification list, creates a row
 * per type and then loads the set of the opening date. Edit places the list editor over the grid,
 * Save collects the cells into a map from type to qualification for the store, and Cancel rebuilds
 * the grid from stored data. m_shownDate remembers which date the cells belong to, so a refused
 * date change can be undone.
 */
#include "frmMinTechQlfDirector.h"

#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "shell/CellEditing.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vek {

frmMinTechQlfDirector::frmMinTechQlfDirector(QWidget* parent)
    : EffDateWindow(QStringLiteral("frmMinTechQlfDirector"), dirqlftext::kCaption, dirqlftext::kCaption, 6900,
                    5400, false, parent),
      m_store(cnVEK())
{
    buildHeader();
    buildGrid();

    DbError e;
    // The blank entry carries no id and stands for no choice.
    cmb1->addItem(QString(), QVariant());
    for (const Qualification& q : m_store.qualifications(&e))
        cmb1->addItem(q.name, q.id);
    if (e)
        ShowDbError(e);
    // The type rows must exist before showSet(), which only fills rows already in the grid.
    BuildTypeGrid();
    dtpEffDate->setPickedDate(
        openingEffDate(cnVEK(), effdate::dirMinTechQlf().where, gstrLocCode, QDate::currentDate(), &e));
    if (e)
        ShowDbError(e);
    showSet();
}

frmMinTechQlfDirector::~frmMinTechQlfDirector() = default;

void frmMinTechQlfDirector::buildHeader()
{
    QHBoxLayout* header = addHeader("Label19", QStringLiteral("&Effective from : "),
                                    QStringLiteral("Choose the Effective Date"));
    Label19 = findChild<QLabel*>(QStringLiteral("Label19"));
    header->addStretch(1);
    connect(dtpEffDate, &EffDatePicker::userChanged, this, &frmMinTechQlfDirector::dtpEffDate_Change);
}

void frmMinTechQlfDirector::buildGrid()
{
    // The editor is created first because addGrid() takes it, and m_editing must be set before
    // BuildTypeGrid() uses it.
    cmb1 = CreateListEditor(this, QStringLiteral("cmb1"));
    cmb1->setToolTip(QStringLiteral("Choose the Qualification"));
    m_editing = addGrid(QStringLiteral("Click Edit to change"), cmb1);
}

void frmMinTechQlfDirector::BuildTypeGrid()
{
    m_editing->hide();
    DbError e;
    const QList<QualificationTypeRow> types = m_store.typeRows(&e);
    if (e)
        ShowDbError(e);
    // Shrinking to the header row drops the old type rows, so a rebuild doesn't append a second
    // copy.
    msfGrid->setRows(1);
    msfGrid->setCols(2);
    msfGrid->setFixedRows(1);
    msfGrid->setFixedCols(1);
    msfGrid->setTextMatrix(0, 0, dirqlftext::kTypeColumn);
    msfGrid->setTextMatrix(0, 1, dirqlftext::kQualificationColumn);
    msfGrid->setColWidth(0, 2500);
    msfGrid->setColWidth(1, 3500);
    QList<QStringList> rows;
    for (const QString& label : numberedTypeLabels(types))
        rows << QStringList{label, QString()};
    msfGrid->appendRows(rows);
    // Row 0 is the header, so type 0 sits on row 1. The labels must come in the same order as
    // `types` for each id to match its text.
    for (int r = 0; r < types.size(); ++r)
        msfGrid->setRowData(r + 1, types.at(r).id);
    if (msfGrid->rows() > 1)
        msfGrid->setCurrentCell(1, 1);
}

void frmMinTechQlfDirector::showSet()
{
    m_shownDate = dtpEffDate->date();
    DbError e;
    const std::optional<QHash<qint64, Qualification>> set = m_store.load(m_shownDate, gstrLocCode, &e);
    if (!set) {
        ShowDbError(e);
        return;
    }
    // Each stored row lands on the row of its own type, whatever their order.
    for (int r = 1; r < msfGrid->rows(); ++r) {
        const auto found = set->constFind(msfGrid->rowData(r).toLongLong());
        // A type without a stored row is blanked explicitly, since a date change reuses the grid
        // and the previous date's text would remain.
        if (found == set->constEnd())
            msfGrid->setTextMatrix(r, 1, QString());
        else
            SetCellChoice(msfGrid, r, 1, found->name, found->id);
    }
}

void frmMinTechQlfDirector::dtpEffDate_Change()
{
    if (isEditing()) {
        // The entries belong to the set of the date shown: dropping them asks first.
        if (!confirmDiscard()) {
            // The picker already shows the new date, so it is put back to match the entries still
            // in the grid.
            dtpEffDate->setPickedDate(m_shownDate);
            return;
        }
        m_editing->hide();
    }
    showSet();
    // Editing carries on with the newly loaded set, so the editor hidden above is placed again.
    if (isEditing())
        m_editing->place();
}

void frmMinTechQlfDirector::startEditing()
{
    setEditing();
    if (msfGrid->rows() > 1)
        m_editing->place();
}

void frmMinTechQlfDirector::cmdEdit_Click()
{
    // showSet is passed along so the check can reload the grid; editing starts only when it
    // returns true.
    if (runLaterDateCheck(effdate::dirMinTechQlf(), dtpEffDate, [this] { showSet(); }))
        startEditing();
}

void frmMinTechQlfDirector::cmdSave_Click()
{
    if (!isEditing())
        return;
    // Moves the open editor's choice into its cell first; the loop below reads only the cells.
    m_editing->commit(true);
    QHash<qint64, qint64> byType;
    // Every type goes into the map, and a cell without an id is passed as 0.
    for (int r = 1; r < msfGrid->rows(); ++r)
        byType.insert(msfGrid->rowData(r).toLongLong(), CellId(msfGrid, r, 1).toLongLong());
    const bool saved = runSave([&] {
        DbError e;
        if (m_store.save(dtpEffDate->date(), gstrLocCode, byType, gstrUserId, QDate::currentDate(), &e))
            return true;
        saveRefused(e, m_editing, dirqlftext::kCannotBeBlank);
        return false;
    });
    // After a refused save the window stays in editing with the entries kept, so the user can
    // correct them and save again.
    if (!saved)
        return;
    setViewing();
    MsgBox(reqtext::kSaved, vb::Information);
}

void frmMinTechQlfDirector::cmdCancel_Click()
{
    if (!isEditing())
        return;
    setViewing();
    // Rebuilding hides the editor and discards unsaved choices before the stored set of the
    // picker's date is loaded.
    BuildTypeGrid();
    showSet();
}

} // namespace vek
