#pragma once

#include "Connection.h"
#include "ReadCheck.h"
#include "SchemaInfo.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace vek {

// A client-side snapshot of a query's rows, owned by one window: fields by name, a current row,
// moves and end tests, a filter, and changes kept locally until UpdateBatch writes them in one
// transaction by key. A row that another user changed or deleted since it was read is reported,
// not overwritten.
class Recordset : public QObject
{
    Q_OBJECT
public:
    enum class Lock
    {
        ReadOnly,
        BatchOptimistic
    };
    enum class RowStatus
    {
        Unchanged,
        Modified,
        New,
        Deleted
    };
    using Filter = std::function<bool(const Recordset&, int storeRow)>;

    explicit Recordset(Connection& connection, QObject* parent = nullptr);

    Connection& connection() const { return m_connection; }

    // Opens the rows of `sql` with the values bound in order. Reopening with other SQL replaces
    // the rows; pending changes are dropped.
    bool open(const QString& sql, const QVariantList& values = {}, Lock lock = Lock::BatchOptimistic,
              DbError* error = nullptr);
    // Opens on rows `source` has read, those `take` keeps (by their row in `source`), as if
    // opened with `sql` and `values`: a query over the same columns that reads just those rows,
    // which a requery runs. For one read that serves several recordsets.
    bool openFrom(const Recordset& source, const std::function<bool(int storeRow)>& take, const QString& sql,
                  const QVariantList& values, Lock lock = Lock::BatchOptimistic);
    // Every row and column of a table or view.
    bool openTable(const QString& table, Lock lock = Lock::BatchOptimistic, DbError* error = nullptr);
    bool requery(DbError* error = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    const QString& sql() const { return m_sql; }

    // Where UpdateBatch writes: the table and its key columns (the primary key when not given).
    // A query over a single table finds its table itself.
    void setUpdateTable(const QString& table, const QStringList& keyColumns = {});
    const QString& updateTable() const { return m_updateTable; }
    // A key column that new rows leave empty gets the table-wide maximum plus one at UpdateBatch.
    void setNewKeyColumn(const QString& column) { m_newKeyColumn = column; }
    // Columns with a unique index. UpdateBatch first moves every changed value of them aside (to
    // a text made from the row's key), then writes the final values, so that rows of one batch
    // may swap or pass on their texts.
    void setUniqueColumns(const QStringList& columns) { m_uniqueColumns = columns; }
    // Columns the same save recomputes from other rows before UpdateBatch writes (a total kept on
    // the row): left out of the check that the stored row is still as read.
    void setDerivedColumns(const QStringList& columns) { m_derivedColumns = columns; }
    // How a refusal names a row in words: `words` followed by the row's value of `nameField` as
    // read (when given), e.g. ("the contractor type", "vTypeDesc"). Without it: "one of the rows".
    void setRecordWords(const QString& words, const QString& nameField = QString())
    {
        m_recordWords = words;
        m_nameField = nameField;
    }

    Lock lockType() const { return m_lock; }
    bool isReadOnly() const { return m_lock == Lock::ReadOnly; }

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    QString fieldName(int column) const { return m_fields.value(column); }
    const QStringList& fieldNames() const { return m_fields; }
    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    // A column of numbers with a fraction (REAL, NUMERIC, DOUBLE): PostgreSQL's NUMERIC is read as
    // its exact text ("3.0000"), SQLite's REAL as a number.
    bool isDecimalField(int column) const
    {
        return column >= 0 && column < int(m_decimal.size()) && m_decimal[size_t(column)];
    }
    // A column of numbers, whole or with a fraction, on either engine (SQLite by its declared type).
    bool isNumberField(int column) const
    {
        return column >= 0 && column < int(m_number.size()) && m_number[size_t(column)];
    }

    // The most a number column holds, as its table declares it (NUMERIC(p,s), the integer types);
    // nothing for a column of a computed value or of another type.
    std::optional<NumberLimit> numberLimit(int column) const
    {
        return column >= 0 && column < int(m_limits.size()) ? m_limits[size_t(column)] : std::nullopt;
    }

    // Visible rows: the filter applied, deleted rows left out.
    int recordCount() const { return int(m_visible.size()); }
    bool eof() const { return m_pos >= recordCount(); }
    bool bof() const { return m_pos < 0 || recordCount() == 0; }
    int position() const { return (bof() || eof()) ? -1 : m_pos; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    bool move(int row);
    // Moves to the first visible row whose field equals the value (texts without regard to case).
    bool find(const QString& field, const QVariant& value);

    // The current row's values.
    QVariant value(const QString& field) const;
    QVariant value(int column) const;
    // A visible row's values.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;
    RowStatus status(int row) const;
    // A visible row's value as it was read from the database (null for a new row).
    QVariant originalValueAt(int row, int column) const;
    // The stored values of `field` of the rows deleted since the last read and not yet written
    // (rows that were never stored leave nothing), in the order they were read.
    QVariantList deletedValues(const QString& field) const;
    // A visible row as it was read, every field by name, raw as the database returned it (empty
    // for a new row); and the same of the stored rows deleted and not yet written, in the order
    // of deletedValues.
    QVariantMap originalRow(int row) const;
    QList<QVariantMap> deletedRows() const;
    // The stored rows as they were read, raw, every field in field order and the rows in the order
    // read (those deleted and not yet written included, new rows left out): what a set read by the
    // recordset's query is compared with (checkSetStillAsRead, every field compared).
    SetAsRead rowsAsRead() const;

    // Local changes.
    bool setValue(const QString& field, const QVariant& value, DbError* error = nullptr);
    bool setValueAt(int row, int column, const QVariant& value, DbError* error = nullptr);
    bool addNew(DbError* error = nullptr); // appends an empty row and makes it current
    bool deleteRow(int row, DbError* error = nullptr);
    bool deleteCurrent(DbError* error = nullptr) { return deleteRow(position(), error); }
    // Drops a row from the snapshot without a pending change (its row was deleted in the database
    // already); UpdateBatch and CancelBatch leave it gone.
    bool forgetRow(int row, DbError* error = nullptr);
    bool hasChanges() const;
    int pendingCount() const;

    // Writes every pending change in one transaction; on failure nothing is written and the
    // changes stay pending. A changed or deleted row is written only while the stored row still
    // holds every column of the table as it was read (checkStillAsRead): a row another user saved
    // or deleted since is refused as a Conflict naming the row (setRecordWords). A changed row
    // writes only the columns whose value it changes (sameWrittenValue, a number column's text taken
    // as its number; a value typed over the one read, typedOver, is always a change); one that
    // changes none but who saved it and when is not written.
    bool updateBatch(DbError* error = nullptr);
    // Drops every pending change.
    void cancelBatch();

    void setFilter(Filter filter);
    void setFilter(const QString& field, const QVariant& value);
    void clearFilter();

    // Store-level access for the filter and the model.
    int storeRow(int visibleRow) const { return m_visible.at(size_t(visibleRow)); }
    // A stored row's value, as valueAt() gives it (a date column's text read as a date).
    QVariant storeValue(int storeRow, int column) const;

signals:
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    struct Row
    {
        QVariantList values;
        QVariantList original;
        RowStatus status = RowStatus::Unchanged;
    };

    bool load(DbError* error);
    // A stored cell value as callers read it (SQLite dates turned into dates).
    QVariant asRead(const QVariant& value, int column) const;
    void rebuildVisible();
    // Takes a visible row out of the view of the rows and keeps the position on a row.
    void dropVisible(int row);
    // Takes `rows` as the recordset's rows and keeps the current position within them.
    void replaceRows(std::vector<Row> rows);
    bool refuseChange(DbError* error) const;
    bool resolveTable(TableInfo* info, QStringList* keys, DbError* error);
    bool writeRow(const TableInfo& info, const QStringList& keys, Row& row, DbError* error);
    // Moves the changed unique values of a modified row aside (see setUniqueColumns).
    bool moveUniqueAside(const TableInfo& info, const QStringList& keys, Row& row, DbError* error);
    static bool sameValue(const QVariant& a, const QVariant& b);
    // A value of `column` as a change is judged: in a number column a text that is wholly a number
    // (PostgreSQL's exact decimal "1500.5000", a cell's "1500.5") is that number, and an empty one
    // is no value; any other value as it is.
    QVariant compared(const QVariant& value, int column) const;
    // A value of `column` as it is written: in a number column an empty or blank text is no value
    // (NULL), never a text stored in a number column or refused by the server as no number.
    QVariant written(const QVariant& value, int column) const;
    // The stored row is still as `row` was read (see updateBatch).
    bool stillAsRead(const TableInfo& info, const QStringList& keys, const Row& row, DbError* error) const;

    Connection& m_connection;
    QString m_sql;
    QVariantList m_values;
    Lock m_lock = Lock::BatchOptimistic;
    bool m_open = false;
    QStringList m_fields;
    std::vector<quint8> m_dateKinds; // per column: how a stored text is read (SQLite dates)
    std::vector<bool> m_decimal;     // per column: isDecimalField
    std::vector<bool> m_number;      // per column: isNumberField
    std::vector<std::optional<NumberLimit>> m_limits; // per column: numberLimit
    std::vector<Row> m_rows;
    std::vector<int> m_visible;
    int m_pos = -1;
    Filter m_filter;
    QString m_updateTable;
    QStringList m_keyColumns;
    QString m_newKeyColumn;
    QStringList m_uniqueColumns;
    QStringList m_derivedColumns;
    QString m_recordWords;
    QString m_nameField;
};

} // namespace vek
