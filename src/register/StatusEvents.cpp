/*
 * Reads and saves dated status events of contractors, with the store's source choosing between
 * register rows and temporary applications. The read side supplies SQL text and the details of a
 * pick; the rows read that way come back to save as the basis for its checks. A save collects the
 * contractors it touches, locks them, checks the picks, writes the rows, deletes, and then derives
 * the active flags from what is left. That order carries the correctness: the checks hold because
 * the locks come first, and the flags are right because the events are written by then.
 */
#include "StatusEvents.h"

#include "platform/db/Keys.h"
#include "platform/db/Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace vek {

namespace {

// Used by the locking statement and by checkSources. The list, pick and details queries spell the
// 13 out in their SQL text, so a change here has to be made there as well.
constexpr int kApplTypeTemporary = 13;

// Placeholders for an IN list: marks(3) gives "?,?,?". For 0 the text is empty and would leave "IN
// ()", which PostgreSQL rejects, so the callers return or skip before they get here with an empty
// list.
QString marks(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// A contractor as events name him: the registration (or reference) number, compared without
// regard to case, and the contractor id.
QString contractorName(const QString& regNo, qint64 ctrId)
{
    // " AB-7 " with id 12 becomes "ab-7/12". Sets and maps below are keyed by this text, so both
    // the filling and the lookup must go through this function; a key built from the raw number
    // would miss on case or blanks.
    return QStringLiteral("%1/%2").arg(regNo.trimmed().toLower()).arg(ctrId);
}

// Locks, for the rest of the transaction, the rows that stand for the contractors (registration or
// reference number, contractor id) on the server: their register rows and their temporary
// registrations at any location, in one statement and one order, so that two saves lock what they
// share in the same order. A save of other contractors locks none of them. SQLite's write
// transaction already excludes other writers.
bool lockContractors(Connection& cn, const QList<QPair<QString, qint64>>& contractors, DbError* error)
{
    if (cn.engine() != Engine::PostgreSQL || contractors.isEmpty())
        return true;
    // The contractors travel as one JSON parameter, for example [["AB-7","12"]], so the statement
    // text stays the same however many there are. The id is sent as a string and cast back to
    // bigint in the SQL.
    QJsonArray list;
    for (const auto& c : contractors)
        list.append(QJsonArray{c.first, QString::number(c.second)});
    // Shared head of both locking statements. The cast to citext makes the join on the number
    // ignore case, in line with contractorName.
    const QString named =
        QStringLiteral("WITH w AS (SELECT CAST(x ->> 0 AS citext) AS reg, CAST(x ->> 1 AS bigint) AS ctr "
                       "FROM json_array_elements(CAST(? AS json)) x) ");
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // Register rows are locked before applications, and the ORDER BY fixes the order within each
    // statement; changing either for one caller would let two saves wait on each other. "OF c" and
    // "OF p" confine the lock to the real table, as w is only the parameter list. NO KEY UPDATE
    // blocks other writers of the row but not foreign key checks that refer to it.
    return cn.execKept(named + QStringLiteral("SELECT 1 FROM regContractors c JOIN w ON c.vpRegNoId = w.reg "
                                              "AND c.npCtrId = w.ctr ORDER BY c.cpLocCode, c.vpRegNoId, "
                                              "c.npCtrId FOR NO KEY UPDATE OF c"),
                       {json}, error) &&
           cn.execKept(named + QStringLiteral("SELECT 1 FROM regProcessing p JOIN w ON p.vCtrRefNo = w.reg "
                                              "AND p.npCtrId = w.ctr WHERE p.npApplTypeId = %1 ORDER BY "
                                              "p.cpLocCode, p.npCtrId, p.npRegProcId FOR NO KEY UPDATE OF p")
                                   .arg(kApplTypeTemporary),
                       {json}, error);
}

DbError refusal(const QString& text)
{
    return DbError::make(DbErrorKind::Invalid, text);
}

// The columns of an event that a row of the list carries, compared before the event is written
// over or deleted.
const QStringList& eventColumns()
{
    // Only columns of regCtrStatuses itself belong here. The joined name and code descriptions of
    // a listed row are left out, since they are not stored with the event.
    static const QStringList columns{QStringLiteral("cpLocCode"),    QStringLiteral("npCtrId"),
                                     QStringLiteral("vpRegNoId"),    QStringLiteral("npCtrStatusID"),
                                     QStringLiteral("dStatus_date"), QStringLiteral("vDocRefNo"),
                                     QStringLiteral("nAmount"),      QStringLiteral("VRemarks")};
    return columns;
}

// A field of a listed row by name, without regard to case (the engines spell them differently).
QVariant listedValue(const QVariantMap& row, const QString& field)
{
    // QVariantMap looks keys up with regard to case, hence the scan. Without a match the result is
    // an invalid QVariant, which also answers isNull() with true, so a missing field and a stored
    // null look the same here.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Tells a field that is absent from one that is null, which listedValue cannot do; stillAsListed
// needs the difference to leave absent columns out of the comparison.
bool hasField(const QVariantMap& row, const QString& field)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A code outside statusKinds() falls back to its digits, so a refusal still has something to show.
QString kindText(int kind)
{
    for (const StatusKind& k : statusKinds())
        if (k.code == kind)
            return k.text;
    return QString::number(kind);
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference handed out stays
// valid.
const QList<StatusKind>& statusKinds()
{
    static const QList<StatusKind> kinds = {{QStringLiteral("SUSPENDED"), 15},
                                            {QStringLiteral("Re-INSTATED"), 20},
                                            {QStringLiteral("DELETION(VOLUNTARY)"), 25},
                                            {QStringLiteral("DELETION"), 30}};
    return kinds;
}

// 0 can mean "no match" because none of the kinds uses it as a code; a new kind must keep it free.
int statusKindCode(const QString& text)
{
    for (const StatusKind& k : statusKinds())
        if (k.text.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return k.code;
    return 0;
}

// One pass in any input order. With 15 and 20 both on 1 March, 20 wins whichever comes first; a 15
// on 2 March then beats both, because the date is compared before the code.
std::optional<int> latestStatusCode(const QList<DatedStatus>& events)
{
    std::optional<DatedStatus> latest;
    for (const DatedStatus& e : events)
        if (!latest || e.date > latest->date || (e.date == latest->date && e.code > latest->code))
            latest = e;
    if (!latest)
        return std::nullopt;
    return latest->code;
}

// No event gives 1, code 20 gives 1, and any other code gives 0, including one not in
// statusKinds(). updateActiveFlags uses the result as an array index, so it must stay 0 or 1.
int activeFlagAfter(std::optional<int> latestCode)
{
    return latestCode && *latestCode != 20 ? 0 : 1;
}

// ---- reading ---------------------------------------------------------------------------------

QString StatusEventStore::listSql(EventSource source)
{
    // The inner join includes the location, so an event shows only where its contractor has a
    // register row at the event's own location. The outer joins keep an event whose category, type
    // or class has no entry. The second query renames vAppName to vCtrName, so that stillAsListed
    // finds the name under one field for both sources.
    if (source == EventSource::Registered)
        return QStringLiteral(
            "SELECT b.vCtrName, c.vCatDesc, d.vTypeDesc, e.vClassDesc, a.VRemarks, a.npCtrStatusID, "
            "a.vpRegNoId, a.npCtrId, a.npCtrStatusSno, a.cpLocCode, a.dStatus_date, a.vDocRefNo, a.nAmount "
            "FROM regCtrStatuses a "
            "INNER JOIN regContractors b ON a.cpLocCode = b.cpLocCode AND a.vpRegNoId = b.vpRegNoId "
            "AND a.npCtrId = b.npCtrId "
            "LEFT JOIN regContrCat c ON c.npCategoryId = b.nfkCategoryId "
            "LEFT JOIN regContrTypes d ON d.npTypeId = b.nfkTypeId "
            "LEFT JOIN regContrClass e ON e.npClassId = b.nfkClassId "
            "WHERE a.dStatus_date = ? AND a.npCtrStatusID = ? ORDER BY a.npCtrStatusSno");
    // Only the events of temporary registrations: an upgrading carries its contractor's
    // registration number as its reference, and his events are not this window's.
    return QStringLiteral(
        "SELECT b.vAppName AS vCtrName, c.vCatDesc, d.vTypeDesc, e.vClassDesc, a.VRemarks, a.npCtrStatusID, "
        "a.vpRegNoId, a.npCtrId, a.npCtrStatusSno, a.cpLocCode, a.dStatus_date, a.vDocRefNo, a.nAmount "
        "FROM regCtrStatuses a "
        "INNER JOIN regProcessing b ON a.cpLocCode = b.cpLocCode AND a.vpRegNoId = b.vCtrRefNo "
        "AND a.npCtrId = b.npCtrId AND b.npApplTypeId = 13 "
        "LEFT JOIN regContrCat c ON c.npCategoryId = b.nCategoryId "
        "LEFT JOIN regContrTypes d ON d.npTypeId = b.nTypeId "
        "LEFT JOIN regContrClass e ON e.npClassId = b.nClassApplied "
        "WHERE a.dStatus_date = ? AND a.npCtrStatusID = ? ORDER BY a.npCtrStatusSno");
}

// The source is tested first, so the kind has no effect for temporary registrations. For a
// reinstatement the subquery does not compare locations: an event anywhere qualifies an inactive
// contractor, while one who is inactive without any event is not offered.
QString StatusEventStore::pickSql(EventSource source, int kind)
{
    if (source == EventSource::Temporary)
        return QStringLiteral("SELECT vCtrRefNo, vAppName FROM regProcessing WHERE cpLocCode = ? "
                              "AND npApplTypeId = 13 ORDER BY vAppName, vCtrRefNo");
    if (kind == 20)
        return QStringLiteral(
            "SELECT c.vpRegNoId, c.vCtrName FROM regContractors c WHERE c.cpLocCode = ? AND c.bActive = 0 "
            "AND EXISTS (SELECT 1 FROM regCtrStatuses s WHERE s.vpRegNoId = c.vpRegNoId "
            "AND s.npCtrId = c.npCtrId) ORDER BY c.vCtrName, c.vpRegNoId");
    return QStringLiteral(
        "SELECT vpRegNoId, vCtrName FROM regContractors WHERE cpLocCode = ? AND bActive = 1 "
        "ORDER BY vCtrName, vpRegNoId");
}

QVariantMap StatusEventStore::pickedDetails(const QString& regNo, const QString& loc, DbError* error) const
{
    const QString sql =
        m_source == EventSource::Registered
            ? QStringLiteral(
                  "SELECT b.vCtrName, c.vCatDesc, d.vTypeDesc, e.vClassDesc, b.vpRegNoId, b.npCtrId "
                  "FROM regContractors b "
                  "LEFT JOIN regContrCat c ON c.npCategoryId = b.nfkCategoryId "
                  "LEFT JOIN regContrTypes d ON d.npTypeId = b.nfkTypeId "
                  "LEFT JOIN regContrClass e ON e.npClassId = b.nfkClassId "
                  "WHERE b.vpRegNoId = ? AND b.cpLocCode = ?")
            : QStringLiteral(
                  "SELECT b.vAppName, c.vCatDesc, d.vTypeDesc, e.vClassDesc, b.vCtrRefNo, b.npCtrId "
                  "FROM regProcessing b "
                  "LEFT JOIN regContrCat c ON c.npCategoryId = b.nCategoryId "
                  "LEFT JOIN regContrTypes d ON d.npTypeId = b.nTypeId "
                  "LEFT JOIN regContrClass e ON e.npClassId = b.nClassApplied "
                  "WHERE b.vCtrRefNo = ? AND b.cpLocCode = ? AND b.npApplTypeId = 13 "
                  "ORDER BY b.npCtrId, b.npRegProcId");
    // A failed query and a number that is not found both return an empty map; only the error tells
    // them apart. Both queries select their six columns in the same order, so one mapping by
    // position serves both. Only the first row is used, and the ORDER BY of the temporary query
    // keeps that choice stable.
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, sql, {regNo.trimmed(), loc}, error) || !q.next())
        return {};
    return {{QStringLiteral("vCtrName"), q.value(0)},  {QStringLiteral("vCatDesc"), q.value(1)},
            {QStringLiteral("vTypeDesc"), q.value(2)}, {QStringLiteral("vClassDesc"), q.value(3)},
            {QStringLiteral("vpRegNoId"), q.value(4)}, {QStringLiteral("npCtrId"), q.value(5)}};
}

// ---- writing ---------------------------------------------------------------------------------

bool StatusEventStore::checkPicked(const QList<StatusEventRow>& rows, DbError* error, int* failedRow)
{
    // Stops at the first offending row. gridRow counts from 0 and the message from 1, so grid row
    // 4 is reported as "Row 5".
    for (const StatusEventRow& r : rows) {
        if (r.ctrId.isNull() || r.regNo.trimmed().isEmpty()) {
            *failedRow = r.gridRow;
            return setError(error, refusal(statustext::kNoContractor.arg(r.gridRow + 1)));
        }
    }
    return true;
}

bool StatusEventStore::checkSources(const QList<StatusEventRow>& rows, const QString& loc, DbError* error,
                                    int* failedRow)
{
    if (rows.isEmpty())
        return true;
    QStringList numbers;
    for (const StatusEventRow& r : rows)
        numbers << r.regNo.trimmed();
    // The register rows (or applications) of every picked contractor, read at once.
    const QString sql =
        m_source == EventSource::Registered
            ? QStringLiteral("SELECT vpRegNoId, npCtrId FROM regContractors WHERE cpLocCode = ? "
                             "AND vpRegNoId IN (%1)")
                  .arg(marks(numbers.size()))
            : QStringLiteral("SELECT vCtrRefNo, npCtrId FROM regProcessing WHERE cpLocCode = ? "
                             "AND npApplTypeId = %1 AND vCtrRefNo IN (%2)")
                  .arg(kApplTypeTemporary)
                  .arg(marks(numbers.size()));
    // The location comes first and the numbers after it, as the placeholders stand in both
    // queries. A number that occurs in several rows is simply repeated, which does not change what
    // IN matches.
    QVariantList values{loc};
    for (const QString& n : std::as_const(numbers))
        values << n;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, sql, values, error))
        return false;
    QSet<QString> found;
    while (q.next())
        found.insert(contractorName(q.value(0).toString(), q.value(1).toLongLong()));
    for (const StatusEventRow& r : rows) {
        // The query matched by number alone, so the id is compared here. If AB-7 was picked with
        // id 12 and now belongs to id 15, the set holds "ab-7/15" and the row is refused.
        if (!found.contains(contractorName(r.regNo, r.ctrId.toLongLong()))) {
            *failedRow = r.gridRow;
            return setError(error,
                            refusal((m_source == EventSource::Registered ? statustext::kNoLongerRegistered
                                                                         : statustext::kNoLongerApplied)
                                        .arg(r.gridRow + 1)
                                        .arg(r.regNo.trimmed())));
        }
    }
    return true;
}

bool StatusEventStore::writeRow(int kind, const QDate& date, const StatusEventRow& r, const QString& loc,
                                const QString& user, DbError* error, int* failedRow)
{
    // A stored row counts as picked anew when the id or the number differs. Stored AB-7/12 with a
    // pick of AB-9/15 becomes an insert; a pick of ab-7/12 remains an update, since case is
    // ignored.
    const bool repicked =
        !r.key.isNull() && (r.storedCtrId.toLongLong() != r.ctrId.toLongLong() ||
                            r.storedRegNo.compare(r.regNo.trimmed(), Qt::CaseInsensitive) != 0);
    // On a new pick this method adds an event for the new contractor and leaves the previously
    // stored event as it is.
    const bool insert = r.key.isNull() || repicked;
    // One event of a contractor, kind and date at a location (a unique index backs it).
    bool taken = false;
    DbError e;
    // An update excludes its own key, or it would find itself and be refused; an insert has none
    // to exclude and passes -1. The query runs inside the save's transaction and sees rows written
    // just before, so two new rows for one contractor in the same save are caught at the second.
    m_cn.scalar(
        QStringLiteral("SELECT 1 FROM regCtrStatuses WHERE cpLocCode = ? AND npCtrId = ? "
                       "AND vpRegNoId = ? AND npCtrStatusID = ? AND dStatus_date = ? "
                       "AND npCtrStatusSno <> ?"),
        {loc, r.ctrId.toLongLong(), r.regNo.trimmed(), kind, date, insert ? qint64(-1) : r.key.toLongLong()},
        &e, &taken);
    // A separate error object keeps a failed query apart from one that found nothing. In that case
    // failedRow stays unset, as the failure is not the row's doing.
    if (e)
        return setError(error, e);
    if (taken) {
        *failedRow = r.gridRow;
        return setError(error, refusal(statustext::kDuplicate.arg(r.gridRow + 1).arg(r.regNo.trimmed())));
    }
    const QDate today = QDate::currentDate();
    if (insert) {
        // npCtrStatusSno is not among the columns, so the database has to supply the key.
        if (!m_cn.exec(
                QStringLiteral("INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, "
                               "dStatus_date, vDocRefNo, nAmount, VRemarks, vfkUserId, dLast_Update_date) "
                               "VALUES (?, ?, ?, ?, ?, 'NA', 0, ?, ?, ?)"),
                {loc, r.ctrId.toLongLong(), r.regNo.trimmed(), kind, date, r.remarks.trimmed(), user, today},
                error)) {
            *failedRow = r.gridRow;
            return false;
        }
        return true;
    }
    // Has to come before the UPDATE, which finds its row by key and location alone and would
    // otherwise overwrite another user's change.
    if (!stillAsListed(kind, date, r.read, loc, error)) {
        *failedRow = r.gridRow;
        return false;
    }
    // The contractor and the kind are not set: a row with another contractor has taken the insert
    // path above.
    if (!m_cn.execKept(
            QStringLiteral("UPDATE regCtrStatuses SET dStatus_date = ?, vDocRefNo = 'NA', nAmount = 0, "
                           "VRemarks = ?, vfkUserId = ?, dLast_Update_date = ? "
                           "WHERE npCtrStatusSno = ? AND cpLocCode = ?"),
            {date, r.remarks.trimmed(), user, today, r.key.toLongLong(), loc}, error)) {
        *failedRow = r.gridRow;
        return false;
    }
    return true;
}

// The kind and date serve only to word the refusal; what is compared comes from the listed row.
bool StatusEventStore::stillAsListed(int kind, const QDate& date, const QVariantMap& listed,
                                     const QString& loc, DbError* error)
{
    const QVariant key = listedValue(listed, QStringLiteral("npCtrStatusSno"));
    if (key.isNull())
        return setError(error, refusal(QStringLiteral("A stored event was not read; nothing was saved.")));
    // Tested before the comparison, so an event of another location is refused as Invalid with its
    // own text, even if it has also changed since.
    if (listedValue(listed, QStringLiteral("cpLocCode"))
            .toString()
            .trimmed()
            .compare(loc.trimmed(), Qt::CaseInsensitive) != 0)
        return setError(error, refusal(statustext::kOtherLocation));
    // Gathers the columns to compare under the spelling of eventColumns(), whatever case the
    // engine returned. A column the list did not deliver is skipped instead of being compared as
    // null.
    QVariantMap read;
    for (const QString& column : eventColumns())
        if (hasField(listed, column))
            read.insert(column, listedValue(listed, column));
    const StoredRecord record{
        QStringLiteral("regCtrStatuses"),
        QStringLiteral("npCtrStatusSno = ?"),
        {key},
        statustext::eventWords(kindText(kind), date,
                               listedValue(listed, QStringLiteral("vCtrName")).toString(),
                               listedValue(listed, QStringLiteral("vpRegNoId")).toString()),
        QStringLiteral("vfkUserId"),
        QStringLiteral("dLast_Update_date")};
    return checkStillAsRead(m_cn, record, RowAsRead::of(read), error);
}

bool StatusEventStore::updateActiveFlags(const QList<QPair<QString, qint64>>& contractors, DbError* error)
{
    if (contractors.isEmpty())
        return true;
    QVariantList numbers;
    for (const auto& c : contractors)
        numbers << c.first;
    // The register rows of the touched contractors, read under the locks the save holds: a contractor
    // without one (his number changed or his entry removed since the list was read) has no flag to set.
    QSqlQuery q(m_cn.database());
    // Neither this query nor the one for the events restricts the location, so the flag follows a
    // contractor's events everywhere: a later suspension recorded at another location outweighs a
    // reinstatement here.
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT vpRegNoId, npCtrId FROM regContractors WHERE vpRegNoId IN (%1)")
                       .arg(marks(numbers.size())),
                   numbers, error))
        return false;
    QSet<QString> registered;
    while (q.next())
        registered.insert(contractorName(q.value(0).toString(), q.value(1).toLongLong()));
    q.finish();
    for (const auto& c : contractors) {
        // Runs through all contractors before the first flag is written. The id counts too: a
        // number that has passed to another contractor is treated as gone.
        if (!registered.contains(contractorName(c.first, c.second))) {
            countStaleRefusal();
            return setError(error, DbError::make(DbErrorKind::Conflict,
                                                 statustext::kGoneFromRegister.arg(c.first.trimmed())));
        }
    }
    // Every remaining event of the touched contractors, read at once.
    if (!m_cn.exec(
            q,
            QStringLiteral("SELECT vpRegNoId, npCtrId, dStatus_date, npCtrStatusID FROM regCtrStatuses "
                           "WHERE vpRegNoId IN (%1)")
                .arg(marks(numbers.size())),
            numbers, error))
        return false;
    // Grouped by contractorName to match the lookup below. A contractor whose last event was just
    // deleted has no entry; value() then gives an empty list, and his flag becomes 1.
    QMap<QString, QList<DatedStatus>> events;
    while (q.next())
        events[contractorName(q.value(0).toString(), q.value(1).toLongLong())]
            << DatedStatus{q.value(2).toDate(), q.value(3).toInt()};
    q.finish();
    // One statement for each flag, over the register rows found above.
    QVariantList byFlag[2];
    for (const auto& c : contractors)
        byFlag[activeFlagAfter(latestStatusCode(events.value(contractorName(c.first, c.second))))] << c.first;
    // The flag is bound first and the numbers follow, as in the statement. A flag no contractor
    // needs is skipped, since its IN list would be empty.
    for (int flag = 0; flag < 2; ++flag) {
        if (byFlag[flag].isEmpty())
            continue;
        if (!m_cn.exec(QStringLiteral("UPDATE regContractors SET bActive = ? WHERE vpRegNoId IN (%1)")
                           .arg(marks(byFlag[flag].size())),
                       QVariantList{flag} + byFlag[flag], error))
            return false;
    }
    return true;
}

bool StatusEventStore::save(int kind, const QDate& date, const QList<StatusEventRow>& rows,
                            const QList<QVariantMap>& deleted, const QString& loc, const QString& user,
                            DbError* error, int* failedRow)
{
    // Stands in when the caller passes no pointer, so the helpers can write through failedRow
    // without testing it. -1 means that no grid row is to blame.
    int failedDummy = -1;
    if (!failedRow)
        failedRow = &failedDummy;
    *failedRow = -1;
    // Opened before the first read, because PostgreSQL holds row locks only until the transaction
    // ends. The early returns below leave without reaching the commit.
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());

    // The contractors of the pending deletions.
    QMap<QString, QPair<QString, qint64>> touched; // by lock name
    // The map keeps one entry per contractor, however many rows or deletions name him, so he is
    // locked and flagged once.
    QVariantList deletedKeys;
    for (const QVariantMap& row : deleted)
        deletedKeys << listedValue(row, QStringLiteral("npCtrStatusSno"));
    // The contractor is taken from the stored event, not from the listed row. A key that is no
    // longer stored yields nothing here and is left to stillAsListed further down.
    if (!deletedKeys.isEmpty()) {
        QSqlQuery q(m_cn.database());
        if (!m_cn.exec(q,
                       QStringLiteral("SELECT vpRegNoId, npCtrId FROM regCtrStatuses WHERE cpLocCode = ? "
                                      "AND npCtrStatusSno IN (%1)")
                           .arg(marks(deletedKeys.size())),
                       QVariantList{loc} + deletedKeys, error))
            return false;
        while (q.next())
            touched.insert(contractorName(q.value(0).toString(), q.value(1).toLongLong()),
                           {q.value(0).toString(), q.value(1).toLongLong()});
    }
    // Must precede the loop below: a row without a number or id would enter the map as a
    // contractor that does not exist.
    if (!checkPicked(rows, error, failedRow))
        return false;
    for (const StatusEventRow& r : rows) {
        touched.insert(contractorName(r.regNo, r.ctrId.toLongLong()),
                       {r.regNo.trimmed(), r.ctrId.toLongLong()});
        // The contractor the row was read with is touched too. After a new pick he differs from
        // the one above, and both are locked and have their flags worked out again.
        if (!r.key.isNull() && !r.storedRegNo.isEmpty())
            touched.insert(contractorName(r.storedRegNo, r.storedCtrId.toLongLong()),
                           {r.storedRegNo, r.storedCtrId.toLongLong()});
    }
    // Every contractor the save touches, locked at once: two saves that touch one contractor go in
    // turn, and none holds up a save of other contractors. A rename of a number the save names has
    // landed once the locks are held, or waits for this save: what the rows name is checked only now.
    if (!lockContractors(m_cn, touched.values(), error) || !checkSources(rows, loc, error, failedRow))
        return false;

    // Rows are written before the deletions, so an event waiting to be deleted still counts in
    // writeRow's duplicate check.
    for (const StatusEventRow& r : rows)
        if (!writeRow(kind, date, r, loc, user, error, failedRow))
            return false;
    // Deletions come from no row of the save, so a refusal here leaves failedRow at -1 and the
    // event is named in the text instead.
    for (const QVariantMap& row : deleted) {
        if (!stillAsListed(kind, date, row, loc, error))
            return false;
        if (!m_cn.execKept(
                QStringLiteral("DELETE FROM regCtrStatuses WHERE npCtrStatusSno = ? AND cpLocCode = ?"),
                {listedValue(row, QStringLiteral("npCtrStatusSno")), loc}, error))
            return false;
    }
    // Temporary registrations are left out because bActive is a column of the register. It has to
    // follow the writes and deletions, as it reads the events that remain.
    if (m_source == EventSource::Registered && !updateActiveFlags(touched.values(), error))
        return false;
    return tx.commit(error);
}

} // namespace vek
