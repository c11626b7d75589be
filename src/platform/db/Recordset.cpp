/*
 * Reads a query's rows into m_rows, keeps edits there and writes them back by key in one
 * transaction. Each row holds two lists: values as edited and original as read, and comparing the
 * two decides what is changed. Callers name rows by their place in m_visible, which maps to
 * indexes in m_rows; a deleted row leaves only m_visible, so those indexes stay valid. A Deleted
 * row with empty values has nothing to write. A save runs stillAsRead, moveUniqueAside and
 * writeRow over a copy of the rows, and replaceRows takes over the copy after the commit.
 */
#include "Recordset.h"

#include "Dialect.h"
#include "Keys.h"
#include "ReadCheck.h"
#include "SqlValues.h"
#include "SqliteColumns.h"
#include "Transaction.h"

#include <QRegularExpression>
#include <QSqlField>

namespace vek {

namespace {

// How asRead turns a stored SQLite cell into a date. It is kept per column as a quint8 in
// m_dateKinds, since the header does not know this type.
enum class SqliteDateKind
{
    None,
    Date,
    DateTime
};

SqliteDateKind dateKindOf(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    // Matched by prefix, so that a type with a suffix such as "timestamp(3)" counts too, while
    // DATE below must match whole.
    if (t.startsWith(QLatin1String("TIMESTAMP")) || t.startsWith(QLatin1String("DATETIME")))
        return SqliteDateKind::DateTime;
    if (t == QLatin1String("DATE"))
        return SqliteDateKind::Date;
    return SqliteDateKind::None;
}

// The table a "SELECT ... FROM table [WHERE|ORDER BY|GROUP BY ...]" reads, when it reads one.
QString singleTableOf(const QString& sql)
{
    // After the table name only WHERE, ORDER BY, GROUP BY or the end may follow. "select a from t
    // where b = 1" gives t; "select a from t, u", a join or an alias gives no name, and then
    // updateBatch refuses to save unless setUpdateTable names the table.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+(?:dbo\\.)?([A-Za-z_][A-Za-z0-9_]*)\\s*(?:(?:where|"
                       "order\\s+by|group\\s+by)\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

Recordset::Recordset(Connection& connection, QObject* parent) : QObject(parent), m_connection(connection) {}

// Starts afresh: the filter goes, and the update table and key columns are derived again from the
// SQL, so setUpdateTable has to be called after open, not before. The new-key, unique and derived
// columns and the record words are kept.
bool Recordset::open(const QString& sql, const QVariantList& values, Lock lock, DbError* error)
{
    m_sql = sql;
    m_values = values;
    m_lock = lock;
    m_filter = nullptr;
    m_updateTable = singleTableOf(sql);
    m_keyColumns.clear();
    return load(error);
}

// Runs no query: it copies rows out of the source's store and keeps the SQL and values only for a
// later requery. With a take that keeps store rows 0 and 2, they become rows 0 and 1 here.
bool Recordset::openFrom(const Recordset& source, const std::function<bool(int storeRow)>& take,
                         const QString& sql, const QVariantList& values, Lock lock)
{
    m_sql = sql;
    m_values = values;
    m_lock = lock;
    m_filter = nullptr;
    m_updateTable = singleTableOf(sql);
    m_keyColumns.clear();
    m_fields = source.m_fields;
    m_dateKinds = source.m_dateKinds;
    m_rows.clear();
    for (size_t i = 0; i < source.m_rows.size(); ++i) {
        // The index passed is a place in the source's m_rows, not a visible row, so the source's
        // filter plays no part in the choice.
        if (!take(int(i)))
            continue;
        Row row;
        // The values as read are taken, so edits still pending in the source do not travel along
        // and the copied rows start out unchanged.
        row.values = source.m_rows[i].original;
        row.original = row.values;
        m_rows.push_back(std::move(row));
    }
    m_open = source.m_open;
    rebuildVisible();
    m_pos = 0;
    emit rowsReset();
    return m_open;
}

bool Recordset::openTable(const QString& table, Lock lock, DbError* error)
{
    // A table name cannot be bound as a parameter and is joined into the SQL text, so anything but
    // a plain identifier is refused first.
    if (!isPlainIdentifier(table))
        return setError(
            error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid table name: %1").arg(table)));
    return open(QStringLiteral("SELECT * FROM ") + table, {}, lock, error);
}

// Runs the stored SQL again with the same values. Unlike open it keeps the filter, the update
// table and the key columns, but pending changes are lost because load replaces the rows.
bool Recordset::requery(DbError* error)
{
    if (m_sql.isEmpty())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("The recordset has no query.")));
    return load(error);
}

// The SQL, its values and the filter stay, so requery can open the same rows again.
void Recordset::close()
{
    m_open = false;
    m_rows.clear();
    m_visible.clear();
    m_fields.clear();
    m_pos = -1;
    emit rowsReset();
}

void Recordset::setUpdateTable(const QString& table, const QStringList& keyColumns)
{
    m_updateTable = table;
    m_keyColumns = keyColumns;
}

// Shared by open and requery. The column facts (names, kinds, limits) are filled before the rows,
// because a filter run by rebuildVisible reads cells through them. When the statement fails, the
// recordset ends up closed and empty, and listeners are still told by rowsReset.
bool Recordset::load(DbError* error)
{
    QSqlQuery q;
    // Set before the statement runs, so that PostgreSQL's NUMERIC arrives as exact text and is not
    // rounded to a double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!m_connection.exec(q, m_sql, m_values, error)) {
        m_open = false;
        m_rows.clear();
        m_visible.clear();
        m_fields.clear();
        m_pos = -1;
        emit rowsReset();
        return false;
    }
    const QSqlRecord rec = q.record();
    m_fields.clear();
    // The per-column vectors are sized to the record, so one column index serves m_fields and all
    // of them.
    m_decimal.assign(size_t(rec.count()), false);
    m_number.assign(size_t(rec.count()), false);
    m_limits.assign(size_t(rec.count()), std::nullopt);
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        const QSqlField field = rec.field(i);
        const int type = field.metaType().id();
        // The field's type decides, not the type of a cell: a NUMERIC column counts as a decimal
        // although its cells arrive as text.
        m_decimal[size_t(i)] = type == QMetaType::Double;
        m_number[size_t(i)] = type == QMetaType::Double || type == QMetaType::Int ||
                              type == QMetaType::UInt || type == QMetaType::LongLong ||
                              type == QMetaType::ULongLong || type == QMetaType::Short ||
                              type == QMetaType::UShort;
        // PostgreSQL names a NUMERIC column's digits and scale (none for a computed value); its
        // integer types hold what numberLimit gives them.
        if (m_connection.engine() != Engine::PostgreSQL || !m_number[size_t(i)])
            continue;
        if (type == QMetaType::Double && field.length() > 0 && field.precision() >= 0)
            m_limits[size_t(i)] = NumberLimit{field.length(), field.precision()};
        else if (type == QMetaType::Short || type == QMetaType::UShort)
            m_limits[size_t(i)] = numberLimitOfType(QStringLiteral("smallint"));
        else if (type == QMetaType::Int || type == QMetaType::UInt)
            m_limits[size_t(i)] = numberLimitOfType(QStringLiteral("integer"));
        else if (type == QMetaType::LongLong || type == QMetaType::ULongLong)
            m_limits[size_t(i)] = numberLimitOfType(QStringLiteral("bigint"));
    }
    // SQLite hands dates over as ISO text: they are kept as read and become dates when a cell is
    // read (storeValue), so opening a large result converts nothing.
    m_dateKinds.assign(size_t(rec.count()), quint8(SqliteDateKind::None));
    if (m_connection.engine() == Engine::SQLite) {
        // In SQLite a type belongs to each value, not to the column, so the declared type is what
        // tells dates and numbers apart.
        const QStringList declared = sqliteDeclaredTypes(q);
        static const QRegularExpression number(
            QStringLiteral("^(bigint|integer|int|smallint|real|double( precision)?|(numeric|decimal)\\b.*)$"),
            QRegularExpression::CaseInsensitiveOption);
        // Bounded by both counts, so a list of declared types of another length than the record
        // cannot index past the vectors.
        for (int i = 0; i < declared.size() && i < rec.count(); ++i) {
            m_dateKinds[size_t(i)] = quint8(dateKindOf(declared.at(i)));
            // Only ever switches the mark on. "NUMERIC(10,2)" and "double precision" match,
            // "VARCHAR(20)" does not.
            if (number.match(declared.at(i).trimmed()).hasMatch())
                m_number[size_t(i)] = true;
            m_limits[size_t(i)] = numberLimitOfType(declared.at(i));
        }
    }
    m_rows.clear();
    const int n = rec.count();
    while (q.next()) {
        Row row;
        row.values.reserve(n);
        for (int i = 0; i < n; ++i)
            row.values.append(q.value(i));
        // The two lists share their data until a cell is edited, so keeping the row as read costs
        // little for rows nobody changes.
        row.original = row.values;
        m_rows.push_back(std::move(row));
    }
    if (q.lastError().isValid()) {
        setError(error, m_connection.takeError(q.lastError()));
        m_rows.clear();
    }
    m_open = true;
    // Comes after the rows and the date kinds are in place, since the filter may call storeValue.
    rebuildVisible();
    m_pos = m_visible.empty() ? 0 : 0;
    emit rowsReset();
    return !q.lastError().isValid();
}

// Builds the map from visible place to store index, in store order. With store rows 0 to 3 and row
// 1 deleted it becomes 0, 2, 3, so visible row 1 is store row 2.
void Recordset::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row& r = m_rows[size_t(i)];
        if (r.status == RowStatus::Deleted)
            continue;
        // New rows pass any filter: they start out empty, and one still being filled in would
        // otherwise vanish from view.
        if (m_filter && r.status != RowStatus::New && !m_filter(*this, i))
            continue;
        m_visible.push_back(i);
    }
}

int Recordset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Recordset::moveFirst()
{
    m_pos = 0;
}

// With no rows this gives -1, which bof, eof and position all treat as no current row.
void Recordset::moveLast()
{
    m_pos = recordCount() - 1;
}

void Recordset::moveNext()
{
    // Stops one past the last row, the place where eof is true; movePrevious likewise stops at -1,
    // before the first row.
    if (m_pos < recordCount())
        ++m_pos;
}

void Recordset::movePrevious()
{
    if (m_pos >= 0)
        --m_pos;
}

bool Recordset::move(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    m_pos = row;
    return true;
}

// Searches from the first visible row, not from the current one. A miss moves past the end, so eof
// is true afterwards; an unknown field leaves the position alone.
bool Recordset::find(const QString& field, const QVariant& value)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant v = valueAt(r, col);
        // If either side is text, both are compared as text, so the text "12" finds a stored
        // number 12.
        const bool equal = (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
                               ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                               : sameValue(v, value);
        if (equal) {
            m_pos = r;
            return true;
        }
    }
    m_pos = recordCount();
    return false;
}

QVariant Recordset::value(const QString& field) const
{
    return value(fieldIndex(field));
}

QVariant Recordset::value(int column) const
{
    const int row = position();
    if (row < 0)
        return {};
    return valueAt(row, column);
}

// Goes from the visible place through m_visible to storeValue. A row or column out of range gives
// an invalid value, not an error, and so does an unknown field name, whose index is -1.
QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return storeValue(m_visible[size_t(row)], column);
}

QVariant Recordset::storeValue(int storeRow, int column) const
{
    const QVariantList& values = m_rows.at(size_t(storeRow)).values;
    // Also covers rows whose values were emptied by deleteRow or forgetRow. The store row itself
    // must exist, as at() throws otherwise.
    if (column < 0 || column >= values.size())
        return {};
    return asRead(values.at(column), column);
}

QVariant Recordset::asRead(const QVariant& v, int column) const
{
    const auto kind =
        column < int(m_dateKinds.size()) ? SqliteDateKind(m_dateKinds[size_t(column)]) : SqliteDateKind::None;
    switch (kind) {
    case SqliteDateKind::Date:
        // A null cell stays null but carries the date type, so callers see the same type in every
        // row of the column.
        return v.isNull() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(toDate(v));
    case SqliteDateKind::DateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(toDateTime(v));
    case SqliteDateKind::None:
        break;
    }
    return v;
}

QVariant Recordset::valueAt(int row, const QString& field) const
{
    return valueAt(row, fieldIndex(field));
}

Recordset::RowStatus Recordset::status(int row) const
{
    // A row out of range counts as Unchanged, so check the row first where that difference
    // matters.
    if (row < 0 || row >= recordCount())
        return RowStatus::Unchanged;
    return m_rows[size_t(m_visible[size_t(row)])].status;
}

// Returns true when a change is allowed and false, with the error set, when it is refused. Every
// method that changes or saves rows calls it first.
bool Recordset::refuseChange(DbError* error) const
{
    if (!m_open)
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("The recordset is closed.")));
    if (m_lock == Lock::ReadOnly)
        return setError(error,
                        DbError::make(DbErrorKind::ReadOnly, QStringLiteral("The rows are read-only.")));
    return true;
}

bool Recordset::setValue(const QString& field, const QVariant& value, DbError* error)
{
    const int col = fieldIndex(field);
    if (col < 0)
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("No field named %1.").arg(field)));
    return setValueAt(position(), col, value, error);
}

// Keeps the value as given; blanks and number texts are only interpreted when compared or written.
// The filter is not run again, so an edited row stays in view until the next rebuild even if it no
// longer matches.
bool Recordset::setValueAt(int row, int column, const QVariant& value, DbError* error)
{
    if (!refuseChange(error))
        return false;
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no current row.")));
    Row& r = m_rows[size_t(m_visible[size_t(row)])];
    r.values[column] = value;
    if (r.status == RowStatus::Unchanged || r.status == RowStatus::Modified) {
        bool changed = false;
        // The whole row is compared, not just this cell, because another cell may still differ. In
        // a number column, "1500.5" typed over "1500.5000" leaves the row Unchanged, and typing
        // the old value back undoes a Modified status.
        for (int i = 0; i < r.values.size() && !changed; ++i)
            changed = !sameValue(compared(r.values.at(i), i), compared(r.original.at(i), i));
        r.status = changed ? RowStatus::Modified : RowStatus::Unchanged;
    }
    emit rowChanged(row);
    return true;
}

bool Recordset::addNew(DbError* error)
{
    if (!refuseChange(error))
        return false;
    Row r;
    for (int i = 0; i < fieldCount(); ++i)
        r.values.append(QVariant());
    r.original = r.values;
    r.status = RowStatus::New;
    m_rows.push_back(std::move(r));
    // The store index and the visible place differ once rows are hidden: with 5 stored rows of
    // which 2 are hidden, the new row is store row 5 but visible row 3.
    m_visible.push_back(int(m_rows.size()) - 1);
    m_pos = recordCount() - 1;
    emit rowInserted(m_pos);
    return true;
}

// The row stays in m_rows with status Deleted, since erasing it would shift the indexes held in
// m_visible.
bool Recordset::deleteRow(int row, DbError* error)
{
    if (!refuseChange(error))
        return false;
    if (row < 0 || row >= recordCount())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no current row.")));
    const int store = m_visible[size_t(row)];
    Row& r = m_rows[size_t(store)];
    if (r.status == RowStatus::New) {
        r.status = RowStatus::Deleted;
        r.values.clear(); // never written
    } else {
        // Edits made before the delete are dropped. The values must not be empty here, because
        // that would mark the row as having nothing to write.
        r.values = r.original;
        r.status = RowStatus::Deleted;
    }
    dropVisible(row);
    return true;
}

void Recordset::dropVisible(int row)
{
    m_visible.erase(m_visible.begin() + row);
    // Keeps the current row current: at position 2 of 3, removing row 0 gives 1, the same row.
    // Removing the current last row steps back to the one before it, and removing the only row
    // gives -1.
    if (m_pos > row || m_pos >= recordCount())
        --m_pos;
    if (m_pos < 0 && recordCount() > 0)
        m_pos = 0;
    emit rowRemoved(row);
}

bool Recordset::forgetRow(int row, DbError* error)
{
    if (!refuseChange(error))
        return false;
    if (row < 0 || row >= recordCount())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no current row.")));
    Row& r = m_rows[size_t(m_visible[size_t(row)])];
    r.status = RowStatus::Deleted;
    // The same mark that deleteRow leaves on a row never stored, used here for a stored row too,
    // so that saving, cancelling and counting all pass it over.
    r.values.clear(); // nothing left to write
    dropVisible(row);
    return true;
}

QVariant Recordset::originalValueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= fieldCount())
        return {};
    return asRead(m_rows[size_t(m_visible[size_t(row)])].original.value(column), column);
}

QVariantList Recordset::deletedValues(const QString& field) const
{
    QVariantList out;
    const int column = fieldIndex(field);
    if (column < 0)
        return out;
    for (const Row& r : m_rows) {
        // The check on values leaves out rows that were never stored and rows dropped by
        // forgetRow.
        if (r.status == RowStatus::Deleted && !r.values.isEmpty())
            out << asRead(r.original.value(column), column);
    }
    return out;
}

QVariantMap Recordset::originalRow(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= recordCount())
        return out;
    const Row& r = m_rows[size_t(m_visible[size_t(row)])];
    if (r.status == RowStatus::New)
        return out;
    for (int c = 0; c < fieldCount(); ++c)
        out.insert(m_fields.at(c), r.original.value(c));
    return out;
}

SetAsRead Recordset::rowsAsRead() const
{
    SetAsRead read;
    // An empty list of rows alone would not tell a closed recordset from an open one whose query
    // found nothing.
    read.known = m_open;
    for (const Row& r : m_rows) {
        if (r.status == RowStatus::New || (r.status == RowStatus::Deleted && r.values.isEmpty()))
            continue;
        QVariantList row;
        for (int c = 0; c < fieldCount(); ++c)
            row << r.original.value(c);
        read.rows << row;
    }
    return read;
}

QList<QVariantMap> Recordset::deletedRows() const
{
    QList<QVariantMap> out;
    for (const Row& r : m_rows) {
        if (r.status != RowStatus::Deleted || r.values.isEmpty())
            continue;
        QVariantMap row;
        for (int c = 0; c < fieldCount(); ++c)
            row.insert(m_fields.at(c), r.original.value(c));
        out << row;
    }
    return out;
}

bool Recordset::hasChanges() const
{
    return pendingCount() > 0;
}

// Counts rows, not cells: two cells edited in one row, one new row and another new row deleted
// again make 2.
int Recordset::pendingCount() const
{
    int n = 0;
    for (const Row& r : m_rows) {
        if (r.status == RowStatus::Modified || r.status == RowStatus::New)
            ++n;
        else if (r.status == RowStatus::Deleted && !r.values.isEmpty())
            ++n;
    }
    return n;
}

// Ends both a save and a cancel. The filter runs again, so a row that was New and exempt from it
// can drop out of view once saved.
void Recordset::replaceRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    rebuildVisible();
    // A position past the end becomes the last row: position 3 with 2 rows left becomes 1.
    if (m_pos >= recordCount())
        m_pos = recordCount() > 0 ? recordCount() - 1 : 0;
    emit rowsReset();
}

void Recordset::cancelBatch()
{
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    for (Row& r : m_rows) {
        // New rows and rows with nothing to write go. Stored rows that were deleted come back in
        // their old places, as they never left m_rows.
        if (r.status == RowStatus::New || (r.status == RowStatus::Deleted && r.values.isEmpty()))
            continue;
        r.values = r.original;
        r.status = RowStatus::Unchanged;
        kept.push_back(std::move(r));
    }
    replaceRows(std::move(kept));
}

// Changes only what is visible. Pending changes on rows that become hidden are kept, and
// updateBatch still writes them.
void Recordset::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    rebuildVisible();
    m_pos = 0;
    emit rowsReset();
}

void Recordset::setFilter(const QString& field, const QVariant& value)
{
    // The column is looked up once, here, and the filter keeps its index. For an unknown field the
    // cell read is invalid, so a text value matches no stored row.
    const int col = fieldIndex(field);
    setFilter([col, value](const Recordset& rs, int store) {
        const QVariant v = rs.storeValue(store, col);
        if (v.typeId() == QMetaType::QString || value.typeId() == QMetaType::QString)
            return !v.isNull() && v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
        return sameValue(v, value);
    });
}

void Recordset::clearFilter()
{
    setFilter(Filter());
}

bool Recordset::sameValue(const QVariant& a, const QVariant& b)
{
    return sameStoredValue(a, b);
}

QVariant Recordset::compared(const QVariant& value, int column) const
{
    if (!isNumberField(column) || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QVariant(number) : value;
}

// Unlike compared() it leaves a number text as it is, so the digits typed are bound unchanged and
// do not pass through a double.
QVariant Recordset::written(const QVariant& value, int column) const
{
    if (isNumberField(column) && value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant();
    return value;
}

bool Recordset::stillAsRead(const TableInfo& info, const QStringList& keys, const Row& row,
                            DbError* error) const
{
    StoredRecord record;
    record.table = info.name;
    QStringList where;
    for (const QString& k : keys) {
        where << k + QStringLiteral(" = ?");
        // The key as read finds the stored row even when the key itself was edited.
        record.values << row.original.value(fieldIndex(k));
    }
    record.where = where.join(QStringLiteral(" AND "));
    QVariantMap read;
    // Only columns of the table itself are compared: a computed column has no stored value, and a
    // derived one may already have been rewritten by the same save.
    for (int c = 0; c < fieldCount(); ++c)
        if (info.hasColumn(m_fields.at(c)) && !m_derivedColumns.contains(m_fields.at(c), Qt::CaseInsensitive))
            read.insert(m_fields.at(c), row.original.value(c));
    for (const QString& column : info.columns) {
        if (isUserColumn(column) && record.userColumn.isEmpty())
            record.userColumn = column;
        else if (isTimeColumn(column) && record.stampColumn.isEmpty())
            record.stampColumn = column;
    }
    // The name comes from the row as read, so the message shows the text the user knows even after
    // an edit; if that text is blank, the words stand alone.
    const int name = m_nameField.isEmpty() ? -1 : fieldIndex(m_nameField);
    if (m_recordWords.isEmpty())
        record.what = QStringLiteral("one of the rows");
    else if (name >= 0 && !row.original.value(name).toString().trimmed().isEmpty())
        record.what = m_recordWords + QLatin1Char(' ') + row.original.value(name).toString().trimmed();
    else
        record.what = m_recordWords;
    return checkStillAsRead(m_connection, record, RowAsRead::of(read), error);
}

// Finds the table and its key before anything is written. Callers rely on every key being among
// the fields: with an index of -1 the later original.value() calls would silently bind null.
bool Recordset::resolveTable(TableInfo* info, QStringList* keys, DbError* error)
{
    if (m_updateTable.isEmpty())
        return setError(
            error,
            DbError::make(DbErrorKind::ReadOnly,
                          QStringLiteral("These rows come from more than one table and cannot be saved.")));
    auto ti = tableInfo(m_connection, m_updateTable, error);
    if (!ti) {
        // No table info comes back both on a database error and when the table does not exist; the
        // message is added only when no error was reported.
        if (error && !error->isError())
            *error =
                DbError::make(DbErrorKind::Other, QStringLiteral("No table named %1.").arg(m_updateTable));
        return false;
    }
    *info = *ti;
    *keys = m_keyColumns.isEmpty() ? ti->primaryKey : m_keyColumns;
    if (keys->isEmpty())
        return setError(
            error,
            DbError::make(
                DbErrorKind::ReadOnly,
                QStringLiteral("The table %1 has no key; its rows cannot be saved.").arg(m_updateTable)));
    for (const QString& k : *keys)
        if (fieldIndex(k) < 0)
            return setError(error,
                            DbError::make(DbErrorKind::ReadOnly,
                                          QStringLiteral("The rows do not hold the key column %1.").arg(k)));
    return true;
}

// Takes two rows swapping X and Y in a unique column: writing Y to the first would collide with
// the second, which still holds it. With both on placeholders first, the final values land in any
// order.
bool Recordset::moveUniqueAside(const TableInfo& info, const QStringList& keys, Row& row, DbError* error)
{
    QVariantList keyValues;
    for (const QString& k : keys)
        keyValues << row.original.value(fieldIndex(k));
    for (const QString& column : m_uniqueColumns) {
        const int c = fieldIndex(column);
        // Values that stay the same need no move, and an old NULL is skipped since it does not
        // block another row in a unique index.
        if (c < 0 || !info.hasColumn(column) || sameValue(row.values.at(c), row.original.at(c)) ||
            row.original.at(c).isNull())
            continue;
        // The stored row with only this value changed, written (and checked) as any change is.
        Row aside{row.original, row.original, RowStatus::Modified};
        // Made from the key, so that each row gets a text of its own and the rows moved aside do
        // not collide with one another.
        aside.values[c] = uniquePlaceholder(info.name, keyValues);
        if (!writeRow(info, keys, aside, error))
            return false;
        // The row is now compared by what it holds after this step.
        row.original[c] = aside.values.at(c);
    }
    return true;
}

// Writes one row by its status. An identity or a new key given at the insert is put into
// row.values, so the caller must keep the row passed in to know the stored key.
bool Recordset::writeRow(const TableInfo& info, const QStringList& keys, Row& row, DbError* error)
{
    const Engine engine = m_connection.engine();
    if (row.status == RowStatus::Deleted) {
        QStringList where;
        QVariantList values;
        for (const QString& k : keys) {
            where << k + QStringLiteral(" = ?");
            values << row.original.value(fieldIndex(k));
        }
        QSqlQuery q;
        if (!m_connection.exec(
                q,
                QStringLiteral("DELETE FROM %1 WHERE %2").arg(info.name, where.join(QStringLiteral(" AND "))),
                values, error))
            return false;
        // No row affected means that the key no longer exists, so the delete came too late.
        if (q.numRowsAffected() == 0)
            return setError(
                error,
                DbError::make(DbErrorKind::Conflict,
                              QStringLiteral("A row to be deleted was already deleted by another user.")));
        return true;
    }
    if (row.status == RowStatus::Modified) {
        QStringList sets, where;
        QVariantList setValues, whereValues;
        bool changes = false; // a column other than who saved and when
        for (int c = 0; c < fieldCount(); ++c) {
            const QVariant now = compared(row.values.at(c), c);
            const QVariant was = compared(row.original.at(c), c);
            // A value the clerk typed ("NA" and 0 included) is written; a blank over a blank is not.
            if (!info.hasColumn(m_fields.at(c)) || (!typedOver(now, was) && sameWrittenValue(now, was)))
                continue;
            // Stamp columns still go into the SET list, but on their own they do not cause a
            // write.
            changes = changes || !isStampColumn(m_fields.at(c));
            sets << m_fields.at(c) + QStringLiteral(" = ?");
            setValues << written(row.values.at(c), c);
            where << dialect::nullSafeEquals(engine, m_fields.at(c));
            whereValues << row.original.at(c);
        }
        // A row whose values are written back as read is neither written nor restamped.
        if (!changes)
            return true;
        QStringList keyWhere;
        QVariantList keyValues;
        for (const QString& k : keys) {
            keyWhere << k + QStringLiteral(" = ?");
            keyValues << row.original.value(fieldIndex(k));
        }
        QSqlQuery q;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(info.name, sets.join(QStringLiteral(", ")),
                                     (keyWhere + where).join(QStringLiteral(" AND ")));
        // The values follow the order of the question marks: SET, key, old values. For key 7 and a
        // quantity changed from 3 to 5 they are 5, 7, 3.
        if (!m_connection.exec(q, sql, setValues + keyValues + whereValues, error))
            return false;
        if (q.numRowsAffected() == 0)
            return setError(
                error,
                DbError::make(DbErrorKind::Conflict,
                              QStringLiteral("Another user changed or deleted a row since it was read; "
                                             "nothing was saved. Cancel and open the rows again.")));
        return true;
    }
    // A new row: every column the table has and the row fills; the database fills an empty identity.
    auto insertWith = [&](const QString& extraColumn, const QVariant& extraValue, DbError* e) -> bool {
        QStringList cols, marks;
        QVariantList values;
        for (int c = 0; c < fieldCount(); ++c) {
            const QString& f = m_fields.at(c);
            const QVariant value = written(row.values.at(c), c);
            // Columns left null are not named in the INSERT, so the database applies its own
            // defaults.
            if (!info.hasColumn(f) || value.isNull())
                continue;
            // The extra column is added after the loop with its own value; naming it here too
            // would list it twice.
            if (!extraColumn.isEmpty() && f.compare(extraColumn, Qt::CaseInsensitive) == 0)
                continue;
            cols << f;
            marks << QStringLiteral("?");
            values << value;
        }
        if (!extraColumn.isEmpty()) {
            cols << extraColumn;
            marks << QStringLiteral("?");
            values << extraValue;
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(info.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        // An INSERT with an empty column list is not valid SQL in either engine, so a wholly empty
        // row needs this form.
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(info.name);
        const int identity = info.identityColumn.isEmpty() ? -1 : fieldIndex(info.identityColumn);
        const bool fetchIdentity = identity >= 0 && row.values.at(identity).isNull();
        if (fetchIdentity)
            sql += QStringLiteral(" RETURNING ") + info.identityColumn;
        QSqlQuery q;
        if (!m_connection.exec(q, sql, values, e))
            return false;
        // Without the number read back, the saved row would keep a null key and a later change to
        // it would match no stored row.
        if (fetchIdentity && q.next())
            row.values[identity] = q.value(0);
        return true;
    };
    const int newKey = m_newKeyColumn.isEmpty() ? -1 : fieldIndex(m_newKeyColumn);
    if (newKey >= 0 && row.values.at(newKey).isNull()) {
        // The statement is built anew on each call of insertWith, so it can be run with whichever
        // key it is handed.
        const auto key = insertWithNextKey(
            m_connection, info.name, m_newKeyColumn,
            [&](qint64 k, DbError* e) { return insertWith(m_newKeyColumn, k, e); }, error);
        if (!key)
            return false;
        row.values[newKey] = *key;
        return true;
    }
    return insertWith(QString(), QVariant(), error);
}

// Works in fixed steps: check the stored rows, move unique values aside, write, commit, and only
// then replace m_rows. Each early return leaves m_rows as it was.
bool Recordset::updateBatch(DbError* error)
{
    if (!refuseChange(error))
        return false;
    if (!hasChanges())
        return true;
    TableInfo info;
    QStringList keys;
    if (!resolveTable(&info, &keys, error))
        return false;
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // Deletes first, so that a row deleted and added again with the same key lands.
    std::vector<Row> work = m_rows; // written copies: a failure leaves the pending changes untouched
    // All rows are checked before the first write, because after moveUniqueAside the stored rows
    // no longer hold what was read.
    for (const Row& r : work) {
        const bool stored =
            r.status == RowStatus::Modified || (r.status == RowStatus::Deleted && !r.values.isEmpty());
        if (stored && !stillAsRead(info, keys, r, error))
            return false;
    }
    // Every modified row is moved aside before any final value is written; doing it row by row
    // would still collide on a swap.
    for (Row& r : work)
        if (r.status == RowStatus::Modified && !moveUniqueAside(info, keys, r, error))
            return false;
    // New rows come last, so that they can take a unique text which a deleted or modified row has
    // just given up.
    for (RowStatus pass : {RowStatus::Deleted, RowStatus::Modified, RowStatus::New}) {
        for (Row& r : work) {
            if (r.status != pass || (pass == RowStatus::Deleted && r.values.isEmpty()))
                continue;
            if (!writeRow(info, keys, r, error))
                return false;
        }
    }
    if (!tx.commit(error))
        return false;
    std::vector<Row> kept;
    kept.reserve(work.size());
    for (Row& r : work) {
        if (r.status == RowStatus::Deleted)
            continue;
        // What was written is now what is stored, so it becomes the base against which the next
        // edits are compared. This also replaces the placeholders left in original by
        // moveUniqueAside.
        r.original = r.values;
        r.status = RowStatus::Unchanged;
        kept.push_back(std::move(r));
    }
    replaceRows(std::move(kept));
    return true;
}

} // namespace vek
