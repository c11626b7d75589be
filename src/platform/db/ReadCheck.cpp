/*
 * Compares what a window read earlier with what the database holds now, and lets a save go on only
 * when the two agree. checkStillAsRead does this for one record and checkSetStillAsRead for an
 * ordered set of rows: both want an open transaction, lock, read again and compare through
 * sameStoredValue. A difference is counted for the thread and worded by savedMeanwhile.
 * updateChanged comes after the record's check in the same transaction, so that the lock still
 * covers the row it writes, and uses the looser sameWrittenValue to leave out columns that would
 * not really change.
 */
#include "ReadCheck.h"

#include "Dialect.h"
#include "Keys.h"
#include "SqlValues.h"

#include <QSqlQuery>

namespace vek {

namespace {

// Kept by thread, so that a save comparing the count before and after itself does not see refusals
// of other threads.
thread_local int tStaleRefusals = 0;
thread_local ReadCheckWatcher tWatcher = nullptr;

// Goes by the type the variant holds, not by its content: the text "12" is no number here.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A stamp as the user reads it: the date, and the time of day when the column keeps one.
QString stampText(const QVariant& value)
{
    const QDateTime when = toDateTime(value);
    if (!when.isValid()) {
        const QDate day = toDate(value);
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    // Midnight is taken as a column without a time of day, so a save stamped exactly 00:00 shows
    // its date alone.
    if (when.time() == QTime(0, 0))
        return when.date().toString(QStringLiteral("dd/MM/yyyy"));
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QVariant valueOf(const QVariantMap& map, const QString& column)
{
    // A QVariantMap finds keys by exact letter case, hence the walk. A name not found gives a null
    // value, which the callers turn into an empty text.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

void setReadCheckWatcher(ReadCheckWatcher watcher)
{
    tWatcher = watcher;
}

int staleRefusals()
{
    return tStaleRefusals;
}

void countStaleRefusal()
{
    ++tStaleRefusals;
}

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    // A null equals only another null, so null against an empty text is a difference here;
    // sameWrittenValue is what lets such blanks pass.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Tested before the date-time case: one plain date on either side is enough to compare by day.
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return toDate(a) == toDate(b);
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return toDateTime(a) == toDateTime(b);
    // One side being a number is enough: 12.5 against the text "12.50" is the same, while the
    // texts "12.5" and "12.50" differ. A text that does not parse as a number falls through to the
    // comparison as text.
    if (isNumber(a) || isNumber(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

namespace {

// The number 0 is a blank but the text "0" is not, and "NA" counts only in capitals, spaces around
// it ignored. Values of other types, such as dates, are not blank unless null.
bool isBlank(const QVariant& v)
{
    if (v.isNull())
        return true;
    if (isNumber(v))
        return v.toDouble() == 0;
    if (v.typeId() != QMetaType::QString)
        return false;
    const QString text = v.toString().trimmed();
    return text.isEmpty() || text == QLatin1String("NA");
}

} // namespace

bool isUserColumn(const QString& column)
{
    return column.contains(QLatin1String("userid"), Qt::CaseInsensitive);
}

bool isTimeColumn(const QString& column)
{
    return column.startsWith(QLatin1String("dlast_upd"), Qt::CaseInsensitive);
}

bool sameWrittenValue(const QVariant& written, const QVariant& read)
{
    return sameStoredValue(written, read) || (isBlank(written) && isBlank(read));
}

// A box that was cleared is not typed over: with "A" loaded, "B" gives true and an empty text
// false. With null loaded, "NA" gives true.
bool typedOver(const QVariant& now, const QVariant& loaded)
{
    return !now.isNull() && !now.toString().trimmed().isEmpty() && !sameStoredValue(now, loaded);
}

QVariantMap changedColumns(const QVariantMap& written, const QVariantMap& read, const QStringList& typed)
{
    QVariantMap out;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        bool found = false;
        QVariant was;
        for (auto r = read.constBegin(); r != read.constEnd() && !found; ++r)
            if (r.key().compare(it.key(), Qt::CaseInsensitive) == 0) {
                found = true;
                was = r.value();
            }
        // With null read and "NA" written, the column is left out, unless it is in `typed`: then
        // the strict comparison finds a difference and keeps it.
        const bool same = typed.contains(it.key(), Qt::CaseInsensitive) ? sameStoredValue(it.value(), was)
                                                                        : sameWrittenValue(it.value(), was);
        // `found` is needed beside `same`: for a column that was not read, `was` stays null, and a
        // blank written to it would otherwise pass as unchanged.
        if (!found || !same)
            out.insert(it.key(), it.value());
    }
    return out;
}

bool updateChanged(Connection& connection, const StoredRecord& record, const RowAsRead& read,
                   const QVariantMap& values, const QVariantMap& stamp, bool* updated, DbError* error)
{
    if (updated)
        *updated = false;
    QVariantMap columns = read.known && read.found ? changedColumns(values, read.values) : values;
    // Must come before the stamp is added: with the stamp in it the map would not be empty, and an
    // unchanged row would be written and stamped.
    if (columns.isEmpty())
        return true;
    columns.insert(stamp);
    QStringList sets;
    QVariantList bound;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        // Names cannot be bound, so they go into the statement's text and must be plain
        // identifiers. `record.where` goes in as it stands and must be code text, not user input.
        if (!isPlainIdentifier(it.key()))
            return setError(error, DbError::make(DbErrorKind::Invalid,
                                                 QStringLiteral("Invalid column name %1.").arg(it.key())));
        sets << it.key() + QStringLiteral(" = ?");
        bound << it.value();
    }
    if (!isPlainIdentifier(record.table))
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("Invalid table name %1.").arg(record.table)));
    QSqlQuery q(connection.database());
    // The placeholders of SET stand before those of WHERE, so the column values are bound first.
    // Two columns and "cpLocCode = ? AND npSno = ?" take four values in that order.
    if (!connection.exec(q,
                         QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(record.table, sets.join(QStringLiteral(", ")), record.where),
                         bound + record.values, error))
        return false;
    if (updated)
        *updated = q.numRowsAffected() > 0;
    return true;
}

// An empty `stored` means the row is gone, so a caller whose row exists must pass at least one
// entry, whatever it holds.
DbError savedMeanwhile(const StoredRecord& record, bool wasFound, const QVariantMap& stored)
{
    QString text;
    if (stored.isEmpty()) {
        text = readchecktext::kDeletedMeanwhile.arg(record.what);
    } else {
        const QString user = record.userColumn.isEmpty()
                                 ? QString()
                                 : valueOf(stored, record.userColumn).toString().trimmed();
        const QString when =
            record.stampColumn.isEmpty() ? QString() : stampText(valueOf(stored, record.stampColumn));
        // User and time are named together or not at all, since the longer texts have a place for
        // both.
        const bool known = !user.isEmpty() && !when.isEmpty();
        if (wasFound)
            text = known ? readchecktext::kSavedMeanwhileBy.arg(record.what, user, when)
                         : readchecktext::kSavedMeanwhile.arg(record.what);
        else
            text = known ? readchecktext::kAddedMeanwhileBy.arg(record.what, user, when)
                         : readchecktext::kAddedMeanwhile.arg(record.what);
        // The texts for an added record begin with the record's words: "the firm profile" becomes
        // "The firm profile".
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
    }
    return DbError::make(DbErrorKind::Conflict, text);
}

bool checkStillAsRead(Connection& connection, const StoredRecord& record, const RowAsRead& read,
                      DbError* error)
{
    // Comes before the transaction test, so a record that was not read passes even outside a
    // transaction, and the watcher is not told of it.
    if (!read.known)
        return true;
    if (connection.transactionDepth() < 1)
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("A record is checked only inside a transaction.")));
    if (tWatcher)
        tWatcher(ReadCheckNotice{&connection, &record, &read, nullptr, nullptr});
    // Only the columns the window read are compared. The user and stamp columns are selected
    // besides, to name the other user in a refusal, and do not cause one unless the window read
    // them too.
    const QStringList compared = read.values.keys();
    QStringList columns = compared;
    for (const QString& c : {record.userColumn, record.stampColumn})
        if (!c.isEmpty() && !columns.contains(c, Qt::CaseInsensitive))
            columns << c;
    // With no column to select, the constant 1 still shows whether a row exists: the row then puts
    // one entry into `stored`.
    if (columns.isEmpty())
        columns << QStringLiteral("1");
    for (const QString& name : columns + QStringList{record.table})
        if (name != QLatin1String("1") && !isPlainIdentifier(name))
            return setError(error, DbError::make(DbErrorKind::Invalid,
                                                 QStringLiteral("Invalid column name %1.").arg(name)));
    // A record not stored when it was read: two clerks adding it take turns.
    if (!read.found) {
        // A row that does not exist cannot be locked by FOR UPDATE, so the lock is on a name made
        // of the table and the key values. Trimming and lower case give "HQ " and "hq" the same
        // name; the separator keeps "ab", "c" apart from "a", "bc".
        QStringList parts{record.table.toLower()};
        for (const QVariant& v : record.values)
            parts << v.toString().trimmed().toLower();
        if (!lockName(connection, parts.join(QLatin1Char('\x1f')), error))
            return false;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                      .arg(columns.join(QStringLiteral(", ")), record.table, record.where);
    if (connection.engine() == Engine::PostgreSQL)
        sql += QStringLiteral(" FOR UPDATE");
    QSqlQuery q(connection.database());
    if (!connection.exec(q, sql, record.values, error))
        return false;
    // Keyed by the names asked for rather than those the driver reports, so the lookups below
    // match exactly. Only the first row is taken: `where` must find a single one.
    QVariantMap stored;
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            stored.insert(columns.at(i), q.value(i));
    // Settles the cases of a row deleted or added since; values are compared only when a row was
    // there both times.
    bool same = read.found == !stored.isEmpty();
    for (int i = 0; same && read.found && i < compared.size(); ++i)
        same = sameStoredValue(read.values.value(compared.at(i)), stored.value(compared.at(i)));
    if (same)
        return true;
    countStaleRefusal();
    return setError(error, savedMeanwhile(record, read.found, stored));
}

bool readSet(Connection& connection, const StoredSet& set, SetAsRead* read, DbError* error)
{
    *read = SetAsRead();
    QSqlQuery q(connection.database());
    if (!connection.exec(q, set.select, set.values, error))
        return false;
    // With `compared` 3 and a stamped set, five columns are kept: 0 to 2 are compared, 3 is the
    // user and 4 the time.
    const int width = set.compared + (set.stamped ? 2 : 0);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < width; ++i)
            row << q.value(i);
        read->rows << row;
    }
    // Set last, so a query that could not run leaves the set as not read, which
    // checkSetStillAsRead does not check. A load must therefore heed the false returned.
    read->known = true;
    return true;
}

bool checkSetStillAsRead(Connection& connection, const StoredSet& set, const SetAsRead& read, DbError* error)
{
    if (!read.known)
        return true;
    if (connection.transactionDepth() < 1)
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("A set is checked only inside a transaction.")));
    if (tWatcher)
        tWatcher(ReadCheckNotice{&connection, nullptr, nullptr, &set, &read});
    // Taken for each set, since locks on the rows found would not keep another save from adding
    // new ones.
    if (!lockName(connection, set.lockName, error))
        return false;
    StoredSet locked = set;
    if (!set.lockOf.isEmpty() && !isPlainIdentifier(set.lockOf))
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("Invalid table alias %1.").arg(set.lockOf)));
    // Appended to the end of the text, so `select` must end where a locking clause may follow, as
    // after its ORDER BY.
    if (connection.engine() == Engine::PostgreSQL)
        locked.select += set.lockOf.isEmpty() ? QStringLiteral(" FOR UPDATE")
                                              : QStringLiteral(" FOR UPDATE OF ") + set.lockOf;
    SetAsRead stored;
    if (!readSet(connection, locked, &stored, error))
        return false;
    // Rows are compared by position, so the ORDER BY must fix their order fully: the same rows in
    // another order count as a change. A difference only in the user or time columns does not.
    bool same = stored.rows.size() == read.rows.size();
    for (qsizetype r = 0; same && r < stored.rows.size(); ++r)
        for (int c = 0; same && c < set.compared; ++c)
            same = sameStoredValue(stored.rows.at(r).value(c), read.rows.at(r).value(c));
    if (same)
        return true;
    countStaleRefusal();
    // Named by the latest save among the stored rows the window did not read so.
    QVariantMap latest;
    if (set.stamped) {
        QDateTime when;
        for (const QVariantList& row : std::as_const(stored.rows)) {
            // Compares whole rows, user and time included, so a row saved again with the same
            // values is a candidate too.
            if (read.rows.contains(row))
                continue;
            const QDateTime t = toDateTime(row.value(set.compared + 1));
            // The first such row is taken even without a valid time; later ones replace it only
            // with a later time. Of saves at 09:00, 11:00 and 10:00, the one at 11:00 is named.
            if (latest.isEmpty() || (t.isValid() && t > when)) {
                when = t;
                latest = {{QStringLiteral("u"), row.value(set.compared)}, {QStringLiteral("t"), row.value(set.compared + 1)}};
            }
        }
    }
    // Serves only to word the refusal: "u" and "t" are the keys given to `latest` above, and table
    // and condition stay empty because savedMeanwhile does not use them.
    StoredRecord record{QString(), QString(), {}, set.what, set.stamped ? QStringLiteral("u") : QString(),
                        set.stamped ? QStringLiteral("t") : QString()};
    // Left empty, the map would make savedMeanwhile say that the whole set was deleted.
    if (latest.isEmpty())
        latest.insert(QStringLiteral("x"), 1); // rows were removed: still a save, by someone
    return setError(error, savedMeanwhile(record, true, latest));
}

} // namespace vek
