/*
 * Runs one editable grid of a person's training or work rows, from reading them to handing the
 * edits to the save. The constructor sets up the model with columns, messages, checks and a
 * deleter, and leaves the grid empty; load() then opens the recordset for whichever person the key
 * callback names at that moment. Edits stay in the batch recordset until changes() copies them out
 * as plain rows, while a Delete of a stored row goes straight to the store. The checks themselves
 * live with the store, so cell and row rules share them.
 */
#include "BiodataGrids.h"

#include "BiodataTexts.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DetailGridView.h"
#include "platform/ui/EditableDetailGrid.h"
#include "shell/ComMod.h"
#include "shell/GridEditors.h"
#include "shell/GridPickers.h"
#include "shell/VEKDatEnv.h"

namespace vek {

namespace t = xtext::biodata;

namespace {

const QString kFrom = QStringLiteral("dFromDate");
const QString kTo = QStringLiteral("dToDate");

// Lists the columns in the order in which BiodataStore::gridSql() selects them. The key and audit
// columns are hidden but stay in the model, and npSNo among them serves as the key field. The text
// fields named here must match gridTextFields(), which the checks and the save go by.
QList<EditableDetailGrid::Column> columnsOf(BiodataGrid grid)
{
    using Column = EditableDetailGrid::Column;
    using Button = EditableDetailGrid::ButtonKind;
    auto hidden = [](const char* field) {
        return Column{QString::fromLatin1(field), {}, 0, true, false, {}, {}, {}};
    };
    QList<Column> columns{hidden("cpLocCode"),
                          hidden("npCtrId"),
                          hidden("vfkRefNo"),
                          hidden("nfkShareID"),
                          hidden("npSNo"),
                          {kFrom, t::kDateFrom, 1400, false, false, {}, Button::Calendar, {}},
                          {kTo, t::kDateTo, 1400, false, false, {}, Button::Calendar, {}}};
    if (grid == BiodataGrid::Training) {
        columns
            << Column{QStringLiteral("vInstName"), t::kInstitution, 4300, false, false, {}, Button::None, {}}
            << Column{
                   QStringLiteral("vCertAward"), t::kCertificate, 3300, false, false, {}, Button::None, {}};
    } else {
        columns << Column{QStringLiteral("vEmployer"), t::kEmployer, 2700, false, false, {}, Button::None, {}}
                << Column{QStringLiteral("vPosition"), t::kPosition, 1800, false, false, {}, Button::None, {}}
                << Column{QStringLiteral("vDuties"), t::kDuties, 3300, false, false, {}, Button::None, {}};
    }
    columns << hidden("vfkUserId") << hidden("dLast_Update_date");
    return columns;
}

// Only the problem that lists blank fields comes untitled; it is shown with an empty title, while
// the date and single-text problems carry the window's.
Refusal refusalOf(const GridRowProblem& p)
{
    return Refusal{p.message, p.titled ? t::kTitle : QString(), vb::Critical};
}

} // namespace

// The person and the mode come through callbacks and are not copied, so the pane follows the
// window when another person is chosen. The pane keeps a reference to the store, which therefore
// has to outlive it.
BiodataGridPane::BiodataGridPane(BiodataGrid grid, BiodataStore& store,
                                 std::function<std::optional<BiodataKey>()> key,
                                 std::function<EditMode()> mode, QWidget* parent)
    : QObject(parent), m_grid(grid), m_store(store), m_key(std::move(key)),
      m_rows(std::make_unique<Recordset>(store.connection()))
{
    m_model = new EditableDetailGrid(this);
    m_model->setDetailColumns(columnsOf(grid));
    m_model->setKeyField(QStringLiteral("npSNo"));
    m_model->setModeSource(std::move(mode));
    m_model->setErrorReporter([](const DbError& e) { ShowDbError(e); });
    EditableDetailGrid::Policy policy;
    policy.addOutsideEntry = {t::kAddRefused, t::kTitle, vb::Critical};
    policy.noRows = {t::kNoRecords, {}, vb::Critical};
    policy.confirmDelete = t::kConfirmDelete;
    // A row is named in the Delete question by where the person trained or worked.
    policy.nameFields = grid == BiodataGrid::Training
                            ? QStringList{QStringLiteral("vInstName"), QStringLiteral("vCertAward")}
                            : QStringList{QStringLiteral("vEmployer"), QStringLiteral("vPosition")};
    policy.buttonOutsideEntry = {t::kClickEdit, t::kTitle, vb::Critical};
    m_model->setPolicy(policy);
    m_model->setPicker(kFrom, calendarPicker());
    m_model->setPicker(kTo, calendarPicker());

    // Captured by value in the rule below, because the rule runs long after this constructor has
    // returned.
    const QStringList texts = gridTextFields(grid);
    m_model->setCellRule([this, texts](int row, const QString& field,
                                       QVariant& value) -> std::optional<Refusal> {
        // Field names are compared without regard to case, here and for the texts below.
        if (field.compare(kFrom, Qt::CaseInsensitive) == 0 || field.compare(kTo, Qt::CaseInsensitive) == 0) {
            bool readable = true;
            const std::optional<QDate> date = CellValueDate(value, &readable);
            if (!readable)
                return Refusal{t::kDateOnly, t::kTitle, vb::Critical};
            // The cell's value is replaced by a real date, or by a null of date type when it was
            // emptied, so later readers find a date and not typed text.
            value = date ? QVariant(*date) : QVariant(QMetaType(QMetaType::QDate));
            // The order of the dates is checked here only when the To date is entered. A From date
            // moved past an existing To date is caught by the row rule, which checks the pair
            // again.
            if (field.compare(kTo, Qt::CaseInsensitive) != 0 || !date)
                return std::nullopt;
            // The row may lie beyond the recordset's rows, where there is no From date to read;
            // the invalid date used instead lets the order check pass.
            const bool stored = row >= 0 && row < m_rows->recordCount();
            const QDate from = stored ? toDate(m_rows->valueAt(row, kFrom)) : QDate();
            if (const auto p = checkGridDates(from, *date))
                return refusalOf(*p);
            return std::nullopt;
        }
        // The position in the list doubles as the index that checkGridText() uses to choose its
        // message.
        for (int i = 0; i < texts.size(); ++i)
            if (field.compare(texts.at(i), Qt::CaseInsensitive) == 0)
                if (const auto p = checkGridText(m_grid, i, value.toString()))
                    return refusalOf(*p);
        return std::nullopt;
    });
    m_model->setRowRule([this](int row) -> std::optional<Refusal> {
        if (const auto p = checkGridRow(m_grid, rowAt(row)))
            return refusalOf(*p);
        return std::nullopt;
    });
    m_model->setDeleteKind(GridModel::DeleteKind::AtOnce);
    // Deletes by the stored key and passes the row as it was read, so the store can refuse if
    // someone else has saved it since. The person is asked for again at the time of the delete,
    // and without one the delete fails with an error.
    m_model->setDeleter([this](int row, const QVariant& storedKey, DbError* error) {
        const std::optional<BiodataKey> key = m_key();
        if (!key)
            return setError(error,
                            DbError::make(DbErrorKind::Invalid, QStringLiteral("No person is chosen.")));
        return m_store.deleteGridRow(m_grid, *key, storedKey.toLongLong(), error, m_rows->originalRow(row));
    });

    // The view's parent is the given widget, while the model belongs to the pane.
    m_view = new DetailGridView(parent);
    m_view->setObjectName(grid == BiodataGrid::Training ? QStringLiteral("dgdTrgAssc")
                                                        : QStringLiteral("dgdWorkExp"));
    m_view->setToolTip(grid == BiodataGrid::Training ? t::kTrainingTip : t::kWorkTip);
    m_view->setDetailModel(m_model);
    // Opens the recordset with no person, so the model has its fields before the first load().
    clear();
}

BiodataGridPane::~BiodataGridPane() = default;

bool BiodataGridPane::load()
{
    // Having no person counts as success: the grid is emptied and true is returned. False means
    // that the read failed and was reported.
    const std::optional<BiodataKey> key = m_key();
    if (!key) {
        clear();
        return true;
    }
    DbError e;
    if (!m_rows->open(m_store.gridSql(m_grid), m_store.gridValues(*key), Recordset::Lock::BatchOptimistic,
                      &e)) {
        ShowDbError(e);
        return false;
    }
    m_model->setRecordset(m_rows.get());
    // A reload in the middle of entry opens the cells again over the new rows; otherwise the grid
    // is put back in its closed state.
    if (m_model->isEntering())
        m_model->enterEditing();
    else
        m_model->endEntry();
    return true;
}

void BiodataGridPane::clear()
{
    // No person: the statement of the grid over a key no row has.
    DbError e;
    if (!m_rows->open(m_store.gridSql(m_grid), m_store.gridValues({QString(), -1, QString(), -1}),
                      Recordset::Lock::BatchOptimistic, &e))
        ShowDbError(e);
    m_model->setRecordset(m_rows.get());
    m_model->endEntry();
}

void BiodataGridPane::enterEditing()
{
    m_model->enterEditing();
}

void BiodataGridPane::endEntry()
{
    m_model->endEntry();
}

bool BiodataGridPane::commitEdit()
{
    return m_view->commitEdit();
}

int BiodataGridPane::firstRefusedRow(Refusal* refusal) const
{
    return m_model->firstRefusedRow(refusal);
}

void BiodataGridPane::showRow(int row)
{
    m_view->setFocus();
    // The From date is the first visible column, since those before it are hidden.
    m_view->setCurrentIndex(m_model->index(row, m_model->columnOfField(kFrom)));
}

BiodataGridRow BiodataGridPane::rowAt(int row) const
{
    BiodataGridRow r;
    // A null stored key marks a row not yet in the table. It leaves rowNo unset, which makes the
    // save insert it; a stored row also takes along its original values, which the save compares
    // with the table before it updates.
    const QVariant stored = m_model->storedKey(row);
    if (!stored.isNull()) {
        r.rowNo = stored.toLongLong();
        r.read = m_rows->originalRow(row);
    }
    r.from = toDate(m_rows->valueAt(row, kFrom));
    r.to = toDate(m_rows->valueAt(row, kTo));
    // Filled in the order of gridTextFields(), because the checks and the save address the texts
    // by position.
    for (const QString& field : gridTextFields(m_grid))
        r.texts << m_rows->valueAt(row, field).toString();
    return r;
}

SetAsRead BiodataGridPane::rowsAsRead() const
{
    return m_rows->rowsAsRead();
}

BiodataStore::GridChanges BiodataGridPane::changes() const
{
    BiodataStore::GridChanges c;
    // Unchanged rows are left out, so they are neither compared nor written by the save.
    for (int row : m_model->changedRows())
        c.rows << rowAt(row);
    return c;
}

} // namespace vek
