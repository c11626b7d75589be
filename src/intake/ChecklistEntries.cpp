/*
 * Reads and saves the checklist answers of an application, kept in one table for the entry
 * checklist and another for the after-inspection one, and builds the letters about items not
 * submitted. Both stores describe their table with an AnswerLineScope and share the helpers that
 * turn it into SQL, compare stored lines with those read earlier, and write them. A caller finds
 * the application, reads items and answers, and hands the SetAsRead it got from the answers back
 * to save, which refuses lines changed meanwhile. The entry save also updates the application's
 * row and adds the completion status once the stored lines are all submitted.
 */
#include "ChecklistEntries.h"

#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QHash>
#include <QSqlQuery>

namespace vek {

namespace {

// "a = ? AND b = ?" over the scope's columns, with `alias.` before each when given.
QString scopeWhere(const AnswerLineScope& scope, const QString& alias = QString())
{
    // Columns cpLocCode and npCtrId with alias "a" give "a.cpLocCode = ? AND a.npCtrId = ?". The
    // scope's values must be bound in the same order as its columns.
    QStringList parts;
    for (const QString& c : scope.columns)
        parts << (alias.isEmpty() ? c : alias + QLatin1Char('.') + c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// Table and column names go into the SQL text itself, since a placeholder can only stand for a
// value. That is why only plain identifiers pass, with at least one column and exactly one value
// for each.
bool plainScope(const AnswerLineScope& scope, DbError* error)
{
    bool plain = isPlainIdentifier(scope.table) && !scope.columns.isEmpty() &&
                 scope.columns.size() == scope.values.size();
    for (const QString& c : scope.columns)
        plain = plain && isPlainIdentifier(c);
    // Fails before any SQL is built from the scope; the error names the table even when a column
    // or the number of values is the cause.
    if (!plain)
        setError(error, DbError::make(DbErrorKind::Invalid,
                                      QStringLiteral("Not a checklist table: %1").arg(scope.table)));
    return plain;
}

// The rows of an item query: group id, group name, item id, item text.
QList<ChecklistItem> readItems(QSqlQuery& q)
{
    // Reads by position, so the item queries of both stores must select their four columns in this
    // order.
    QList<ChecklistItem> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toLongLong(),
                    q.value(3).toString().trimmed()});
    return out;
}

QString datePrint(const QDate& today)
{
    return QStringLiteral("DatePrint='%1'").arg(today.toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace

// Returns an empty list on failure as well as for no lines; `error` tells the two apart. Nothing
// is kept for a later comparison, which is what readAnswerSet is for.
QList<ChecklistAnswer> readAnswerLines(Connection& connection, const AnswerLineScope& scope, DbError* error)
{
    QList<ChecklistAnswer> out;
    if (!plainScope(scope, error))
        return out;
    QSqlQuery q;
    if (!connection.exec(
            q,
            QStringLiteral("SELECT nfkCritDtlId, bSubmitted, dSub_Date, vDetails, vRemarks FROM %1 "
                           "WHERE %2 ORDER BY npChkLstNo, nfkCritDtlId")
                .arg(scope.table, scopeWhere(scope)),
            scope.values, error))
        return out;
    while (q.next()) {
        ChecklistAnswer a;
        a.itemId = q.value(0).toLongLong();
        // Null leaves `submitted` without a value, which is not the same as false: the grid shows
        // an empty cell for it and not "N".
        if (!q.value(1).isNull())
            a.submitted = q.value(1).toInt() != 0;
        a.subDate = toDate(q.value(2));
        a.details = q.value(3).toString();
        a.remarks = q.value(4).toString();
        out << a;
    }
    return out;
}

// Describes the lines of one scope for the comparison and names the lock that goes with them.
// Table regAppChkLstDtls with values "HQ", 12 and 3 gives the lock "regappchklstdtls:hq:12:3",
// whatever the case of the location.
StoredSet answerSetOf(const AnswerLineScope& scope, const QString& what)
{
    QStringList lock{scope.table.toLower()};
    for (const QVariant& v : scope.values)
        lock << v.toString().trimmed().toLower();
    // The first five columns stand in the order readAnswerSet picks them by position; a new column
    // must not be put among them.
    return StoredSet{lock.join(QLatin1Char(':')),
                     QStringLiteral("SELECT nfkCritDtlId, bSubmitted, dSub_Date, vDetails, vRemarks, vfkUserId, "
                                    "dLast_Update_date FROM %1 WHERE %2 ORDER BY npChkLstNo, nfkCritDtlId")
                         .arg(scope.table, scopeWhere(scope)),
                     scope.values,
                     5,
                     true,
                     what};
}

// Reads the lines once and uses that one result both for the answers returned and for `read`, so
// what the user sees is exactly what a save is compared with.
QList<ChecklistAnswer> readAnswerSet(Connection& connection, const AnswerLineScope& scope, const QString& what,
                                     SetAsRead* read, DbError* error)
{
    QList<ChecklistAnswer> out;
    SetAsRead kept;
    // Cleared first, so that after a failed read the caller does not hold the lines of an earlier
    // application.
    if (read)
        *read = SetAsRead();
    // The scope is tested first; the query text is built only when its names have passed.
    if (!plainScope(scope, error) || !readSet(connection, answerSetOf(scope, what), &kept, error))
        return out;
    for (const QVariantList& row : std::as_const(kept.rows)) {
        ChecklistAnswer a;
        a.itemId = row.value(0).toLongLong();
        if (!row.value(1).isNull())
            a.submitted = row.value(1).toInt() != 0;
        a.subDate = toDate(row.value(2));
        a.details = row.value(3).toString();
        a.remarks = row.value(4).toString();
        out << a;
    }
    if (read)
        *read = kept;
    return out;
}

namespace {

// In the caller's transaction: refuses lines saved by another user since `read`, writes `lines`
// and keeps in `read` the lines as written.
bool writeCheckedLines(Connection& connection, const AnswerLineScope& scope, const QString& what,
                       const QList<ChecklistLine>& lines, const QString& userId, const QDate& today,
                       SetAsRead* read, DbError* error)
{
    // One description serves the comparison before the write and the reading back after it, so
    // both cover the same rows.
    const StoredSet set = answerSetOf(scope, what);
    if (read && !checkSetStillAsRead(connection, set, *read, error))
        return false;
    if (!writeAnswerLines(connection, scope, lines, userId, today, error))
        return false;
    // Reads the lines back only where there was an earlier read to replace. Without one the write
    // alone decides the result.
    return !read || !read->known || readSet(connection, set, read, error);
}

QString entryWords(const QString& refNo)
{
    return QStringLiteral("the checklist of %1").arg(refNo.trimmed());
}

QString afterInspWords(const QString& refNo)
{
    return QStringLiteral("the after-inspection checklist of %1").arg(refNo.trimmed());
}

} // namespace

// Opens no transaction of its own: it reads the numbers in use and then writes in two batches, so
// the caller must hold a transaction and must not commit when this returns false.
bool writeAnswerLines(Connection& connection, const AnswerLineScope& scope, const QList<ChecklistLine>& lines,
                      const QString& userId, const QDate& today, DbError* error)
{
    if (!plainScope(scope, error))
        return false;
    // An empty list succeeds and leaves the stored lines as they are; lines are not removed here.
    if (lines.isEmpty())
        return true;
    QHash<qint64, qint64> numbers; // the stored lines: number by item
    QSqlQuery q;
    if (!connection.exec(q,
                         QStringLiteral("SELECT nfkCritDtlId, npChkLstNo FROM %1 WHERE %2")
                             .arg(scope.table, scopeWhere(scope)),
                         scope.values, error))
        return false;
    // Numbering runs within the scope, not the whole table. Stored numbers 1, 2 and 5 give 6 as
    // the next one; gaps are not filled.
    qint64 next = 1;
    while (q.next()) {
        numbers.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
        next = qMax(next, q.value(1).toLongLong() + 1);
    }

    // One row per item, the last of an item given twice winning; new items numbered in order.
    QList<ChecklistLine> unique;
    // Maps an item to its place in `unique`. A repeated item overwrites its first place, so lines
    // for items 7, 9, 7 become the second line of 7 followed by the line of 9.
    QHash<qint64, qsizetype> at;
    for (const ChecklistLine& l : lines) {
        if (at.contains(l.itemId)) {
            unique[at.value(l.itemId)] = l;
        } else {
            at.insert(l.itemId, unique.size());
            unique << l;
        }
    }
    // These names and the values put into `row` below must stay in the same order. Two lists are
    // built because a line that is not submitted leaves the dSub_Date column out and so keeps its
    // stored date.
    QStringList dated = scope.columns;
    if (scope.withGroup)
        dated << QStringLiteral("nfkCritGrpID");
    dated << QStringLiteral("npChkLstNo") << QStringLiteral("nfkCritDtlId") << QStringLiteral("bSubmitted")
          << QStringLiteral("vRemarks") << QStringLiteral("vDetails") << QStringLiteral("vfkUserId")
          << QStringLiteral("dLast_Update_date");
    // Copied at this point on purpose: the lists differ just in dSub_Date, which is added last, as
    // its value is in the row.
    QStringList undated = dated;
    dated << QStringLiteral("dSub_Date");
    // A stored line is recognised by the scope's columns and the item.
    QStringList keys = scope.columns;
    keys << QStringLiteral("nfkCritDtlId");
    // npChkLstNo is left out of the updated columns, so a line keeps the number it was first
    // stored with.
    QStringList updateUndated = {QStringLiteral("bSubmitted"), QStringLiteral("vRemarks"),
                                 QStringLiteral("vDetails"), QStringLiteral("vfkUserId"),
                                 QStringLiteral("dLast_Update_date")};
    if (scope.withGroup)
        updateUndated << QStringLiteral("nfkCritGrpID");
    const QStringList updateDated = updateUndated + QStringList{QStringLiteral("dSub_Date")};

    QList<QVariantList> withDate, withoutDate;
    for (const ChecklistLine& l : std::as_const(unique)) {
        // 0 means the item has no stored line. With item 7 stored as number 2 and `next` at 3,
        // lines for 7, 9 and 8 get 2, 3 and 4.
        qint64 number = numbers.value(l.itemId, 0);
        if (number == 0)
            number = next++;
        QVariantList row = scope.values;
        // A missing group is written as a Null of integer type and not as group 0.
        if (scope.withGroup)
            row << (l.groupId > 0 ? QVariant(l.groupId) : QVariant(QMetaType(QMetaType::LongLong)));
        row << number << l.itemId << (l.submitted ? 1 : 0) << l.remarks << l.details << userId
            << sqlDate(today);
        if (l.submitted) {
            row << sqlDate(l.subDate);
            withDate << row;
        } else {
            withoutDate << row;
        }
    }
    // The second batch is not tried when the first fails. Both must succeed, or the caller gives
    // up its transaction.
    return upsertRows(connection, scope.table, dated, keys, updateDated, withDate, error) &&
           upsertRows(connection, scope.table, undated, keys, updateUndated, withoutDate, error);
}

// Tells whether there is anything to write a letter about: no stored lines, lines without
// shortfalls, or at least one shortfall.
std::optional<LetterState> letterState(Connection& connection, const AnswerLineScope& scope, DbError* error)
{
    if (!plainScope(scope, error))
        return std::nullopt;
    DbError e;
    // A Null bSubmitted counts as a shortfall, just like 0. Eight lines of which two are 0 and one
    // is Null give 8 and 3, hence Ready.
    const QVariantList row = connection.firstRowKept(
        QStringLiteral(
            "SELECT COUNT(*), SUM(CASE WHEN COALESCE(bSubmitted, 0) = 0 THEN 1 ELSE 0 END) FROM %1 "
            "WHERE %2")
            .arg(scope.table, scopeWhere(scope)),
        scope.values, &e);
    if (e || row.size() < 2) {
        setError(error, e);
        return std::nullopt;
    }
    // Tested before the sum, because SUM over no rows is Null, which would read as 0 and pass for
    // "no shortfalls".
    if (row.at(0).toLongLong() == 0)
        return LetterState::NoLines;
    return row.at(1).toLongLong() == 0 ? LetterState::NoShortfalls : LetterState::Ready;
}

namespace {

// The first application `where` finds (the latest received first), as the checklist windows bind it.
std::optional<ChecklistApplication> findChecklistApplication(Connection& connection, const QString& where,
                                                             const QVariantList& values, DbError* error)
{
    DbError e;
    bool found = false;
    // The five codes are selected twice: with COALESCE for the fields, where 0 means none, and as
    // stored for the later comparison, where Null and 0 must stay distinct. The left joins keep an
    // application whose code is Null or matches no row; its text is then empty. `where` is spliced
    // in as SQL, so its values belong in `values`.
    const QVariantList v = connection.firstRowKept(
        QStringLiteral(
            "SELECT p.cpLocCode, p.npCtrId, p.npRegProcId, p.vCtrRefNo, p.vAppName, "
            "COALESCE(p.npApplTypeId, 0), COALESCE(p.nCategoryId, 0), COALESCE(p.nClassApplied, 0), "
            "COALESCE(p.nTypeId, 0), COALESCE(p.nSubTypeId, 0), a.vApplTypeDesc, c.vCatDesc, "
            "k.vClassDesc, "
            "t.vTypeDesc, p.npApplTypeId, p.nCategoryId, p.nClassApplied, p.nTypeId, p.nSubTypeId "
            "FROM regProcessing p "
            "LEFT JOIN regApplTypes a ON a.npApplTypeId = p.npApplTypeId "
            "LEFT JOIN regContrCat c ON c.npCategoryId = p.nCategoryId "
            "LEFT JOIN regContrClass k ON k.npClassId = p.nClassApplied "
            "LEFT JOIN regContrTypes t ON t.npTypeId = p.nTypeId "
            "WHERE ") +
            where + QStringLiteral(" ORDER BY p.dAppRecptDate DESC, p.npCtrId DESC, p.npRegProcId DESC"),
        values, &e, &found);
    // Not found and failed both return nothing; the size test guards the access by position below,
    // up to index 18.
    if (e || !found || v.size() < 19) {
        setError(error, e);
        return std::nullopt;
    }
    ChecklistApplication a;
    a.locCode = v.at(0).toString();
    a.ctrId = v.at(1).toLongLong();
    a.serial = v.at(2).toLongLong();
    a.refNo = v.at(3).toString().trimmed();
    a.firmName = v.at(4).toString();
    a.applTypeId = v.at(5).toLongLong();
    a.categoryId = v.at(6).toLongLong();
    a.classId = v.at(7).toLongLong();
    a.typeId = v.at(8).toLongLong();
    a.subTypeId = v.at(9).toLongLong();
    a.applTypeText = v.at(10).toString().trimmed();
    a.categoryText = v.at(11).toString().trimmed();
    a.classText = v.at(12).toString().trimmed();
    a.typeText = v.at(13).toString().trimmed();
    // Takes the values as stored, from columns 14 to 18. ChecklistEntryStore::save compares the
    // application's row with them before it writes.
    a.read = RowAsRead::of({{QStringLiteral("npApplTypeId"), v.at(14)},
                            {QStringLiteral("nCategoryId"), v.at(15)},
                            {QStringLiteral("nClassApplied"), v.at(16)},
                            {QStringLiteral("nTypeId"), v.at(17)},
                            {QStringLiteral("nSubTypeId"), v.at(18)}});
    return a;
}

} // namespace

// The reference is trimmed, the location is used as given. If several rows carry the reference,
// the query's order picks the one received last.
std::optional<ChecklistApplication> findApplicationByRef(Connection& connection, const QString& locCode,
                                                         const QString& refNo, DbError* error)
{
    return findChecklistApplication(connection, QStringLiteral("p.vCtrRefNo = ? AND p.cpLocCode = ?"),
                                    {refNo.trimmed(), locCode}, error);
}

std::optional<ChecklistApplication> findApplicationByKey(Connection& connection, const QString& locCode,
                                                         qint64 ctrId, qint64 serial, DbError* error)
{
    return findChecklistApplication(connection,
                                    QStringLiteral("p.cpLocCode = ? AND p.npCtrId = ? AND p.npRegProcId = ?"),
                                    {locCode, ctrId, serial}, error);
}

// The subquery finds the latest date for each group separately, so one list can mix dates: a group
// with versions of January and June uses June, another with March alone uses March. The outer
// WHERE repeats location, type and category because the subquery is joined on group and date only,
// which other locations' headers could match too. Items without a type suit every application.
QString ChecklistEntryStore::itemsQuery()
{
    return QStringLiteral(
        "SELECT g.npCritGrpId, g.vCritGrpName, d.npCritDtlID, d.vCritDetlDesc FROM regCheckList h "
        "JOIN (SELECT nfkCritgrpId AS grp, MAX(dWef_date) AS latest FROM regCheckList "
        "WHERE cpLocCode = ? AND nfkApplTypeId = ? AND nfkCategoryId = ? GROUP BY nfkCritgrpId) l "
        "ON l.grp = h.nfkCritgrpId AND l.latest = h.dWef_date "
        "JOIN regCheckListDtl m ON m.nfkChkListId = h.npChkListId AND m.nfkClassId = ? "
        "JOIN regCritGrpMstr g ON g.npCritGrpId = h.nfkCritgrpId "
        "JOIN regCritGrpDtl d ON d.npCritDtlID = m.nfkCritDtlId AND d.nfkCritGrpId = h.nfkCritgrpId "
        "AND (d.nfkTypeID = ? OR d.nfkTypeID IS NULL) "
        "WHERE h.cpLocCode = ? AND h.nfkApplTypeId = ? AND h.nfkCategoryId = ? "
        "ORDER BY g.vCritGrpName, g.npCritGrpId, d.vCritDetlDesc, d.npCritDtlID");
}

// Must follow the placeholders of itemsQuery: three for the subquery, then class and type, then
// the same three again for the outer WHERE.
QVariantList ChecklistEntryStore::itemsValues(const ChecklistApplication& app)
{
    return {app.locCode, app.applTypeId, app.categoryId, app.classId,
            app.typeId,  app.locCode,    app.applTypeId, app.categoryId};
}

// Meant for an application whose items came back empty: it repeats the header part of itemsQuery
// and counts how far the joins get. A change to the way itemsQuery picks its headers has to be
// made here too.
std::optional<ChecklistGap> ChecklistEntryStore::whyNoItems(const ChecklistApplication& app, DbError* error)
{
    DbError e;
    // The left join keeps headers without a mark for the class, and COUNT over the mark's column
    // skips their Nulls. DISTINCT is needed because a header is repeated for each of its marks.
    const QVariantList row = m_connection.firstRowKept(
        QStringLiteral(
            "SELECT COUNT(DISTINCT h.npChkListId), COUNT(m.nfkCritDtlId) FROM regCheckList h "
            "JOIN (SELECT nfkCritgrpId AS grp, MAX(dWef_date) AS latest FROM regCheckList "
            "WHERE cpLocCode = ? AND nfkApplTypeId = ? AND nfkCategoryId = ? GROUP BY nfkCritgrpId) l "
            "ON l.grp = h.nfkCritgrpId AND l.latest = h.dWef_date "
            "LEFT JOIN regCheckListDtl m ON m.nfkChkListId = h.npChkListId AND m.nfkClassId = ? "
            "WHERE h.cpLocCode = ? AND h.nfkApplTypeId = ? AND h.nfkCategoryId = ?"),
        {app.locCode, app.applTypeId, app.categoryId, app.classId, app.locCode, app.applTypeId,
         app.categoryId},
        &e);
    if (e || row.size() < 2) {
        setError(error, e);
        return std::nullopt;
    }
    // Counts of 0 and 0 mean no checklist; 2 and 0 mean two headers but no mark for the class; 2
    // and 14 mean that marks exist, so the items were lost in the later joins, where the type is
    // tested.
    if (row.at(0).toLongLong() == 0)
        return ChecklistGap::NoChecklist;
    return row.at(1).toLongLong() == 0 ? ChecklistGap::NoItemForClass : ChecklistGap::NoItemOfType;
}

// Nothing means the query failed; an empty list means it found no items, which whyNoItems can then
// explain.
std::optional<QList<ChecklistItem>> ChecklistEntryStore::items(const ChecklistApplication& app,
                                                               DbError* error)
{
    QSqlQuery q;
    if (!m_connection.exec(q, itemsQuery(), itemsValues(app), error))
        return std::nullopt;
    return readItems(q);
}

QList<ChecklistAnswer> ChecklistEntryStore::answers(const ChecklistApplication& app, DbError* error,
                                                    SetAsRead* read)
{
    return readAnswerSet(m_connection, scopeOf(app), entryWords(app.refNo), read, error);
}

// The final false says that this table's lines are written without a group column.
AnswerLineScope ChecklistEntryStore::scopeOf(const ChecklistApplication& app)
{
    return {QStringLiteral("regAppChkLstDtls"),
            {QStringLiteral("cpLocCode"), QStringLiteral("npCtrId"), QStringLiteral("npRegProcId")},
            {app.locCode, app.ctrId, app.serial},
            false};
}

// Checks the application's row, writes the lines, updates category and sub-type, and then judges
// completeness from what is stored. A failure at any step returns before the commit, so neither
// lines nor status are kept.
bool ChecklistEntryStore::save(const ChecklistApplication& app, const QList<ChecklistLine>& lines,
                               qint64 subTypeId, const QString& userId, const QDate& today, bool* completed,
                               DbError* error, SetAsRead* read)
{
    // Cleared at the start, so each early return leaves it false.
    if (completed)
        *completed = false;
    const QVariantList key{app.locCode, app.ctrId, app.serial};
    const QString where = QStringLiteral("cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?");
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The application's row as read (or, not read, only that it is still stored).
    const RowAsRead asRead = app.read.known ? app.read : RowAsRead::of({});
    if (!checkStillAsRead(m_connection,
                          StoredRecord{QStringLiteral("regProcessing"), where, key,
                                       QStringLiteral("the application %1").arg(app.refNo), QString(),
                                       QString()},
                          asRead, error))
        return false;
    DbError e;
    // Works on a copy: writeCheckedLines updates it before the commit, and the caller's `read`
    // must not change if the save still fails.
    SetAsRead saved = read ? *read : SetAsRead();
    if (!writeCheckedLines(m_connection, scopeOf(app), entryWords(app.refNo), lines, userId, today, &saved, error))
        return false;
    // The category and sub-type where they change the application as read.
    QVariantMap chosen{{QStringLiteral("nCategoryId"), app.categoryId > 0
                                                           ? QVariant(app.categoryId)
                                                           : QVariant(QMetaType(QMetaType::LongLong))}};
    // A sub-type of 0 leaves the stored one alone, whereas the category is always passed on, as
    // Null when it is 0.
    if (subTypeId > 0)
        chosen.insert(QStringLiteral("nSubTypeId"), subTypeId);
    if (!updateChanged(
            m_connection,
            StoredRecord{QStringLiteral("regProcessing"), where, key, QString(), QString(), QString()},
            asRead, chosen, {}, nullptr, error))
        return false;

    // Once, under the lock of the application's row; the partial unique index on the status rows
    // backs the test.
    const QVariantList state = m_connection.firstRowKept(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM regAppChkLstDtls WHERE %1), "
                       "(SELECT COUNT(*) FROM regAppChkLstDtls WHERE %1 AND COALESCE(bSubmitted, 0) = 0), "
                       "(SELECT COUNT(*) FROM regAppStatuses WHERE %1 AND npStatusCode >= ?)")
            .arg(where),
        key + key + key + QVariantList{kChecklistCompleteStatus}, &e);
    // All three counts come in one row. The key is bound three times because the same condition
    // stands in three subqueries.
    if (e || state.size() < 3)
        return setError(error, e);
    // Counted after the write, so stored lines that were not among `lines` count as well. With 5
    // lines, none open and no status this far, the checklist becomes complete; with such a status
    // already present, nothing is added a second time.
    const bool complete =
        state.at(0).toLongLong() > 0 && state.at(1).toLongLong() == 0 && state.at(2).toLongLong() == 0;
    if (complete &&
        !m_connection.exec(
            QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) "
                "VALUES (?, ?, ?, ?, ?, ?, 'NA', 0, 'NA', ?, ?)"),
            {app.locCode, app.ctrId,
             app.applTypeId > 0 ? QVariant(app.applTypeId) : QVariant(QMetaType(QMetaType::LongLong)),
             app.serial, kChecklistCompleteStatus, sqlDate(today), userId, sqlDate(today)},
            error))
        return false;
    if (!tx.commit(error))
        return false;
    // Both results are handed over only after the commit, so the caller never holds lines that
    // were rolled back.
    if (read)
        *read = saved;
    if (completed)
        *completed = complete;
    return true;
}

// Takes no application: the after-inspection items are the same for all of them. Nothing means
// failure, an empty list means there are no items.
std::optional<QList<ChecklistItem>> AfterInspChecklistStore::items(DbError* error)
{
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT g.npCritGrpId, g.vCritGrpName, d.npCritGrpDtlID, d.vCritGrpDtlDesc "
                "FROM regAfterInspCritGrpDtl d JOIN regCritGrpMstr g ON g.npCritGrpId = d.nfkCritGrpID "
                "ORDER BY g.vCritGrpName, g.npCritGrpId, d.vCritGrpDtlDesc, d.npCritGrpDtlID"),
            {}, error))
        return std::nullopt;
    return readItems(q);
}

QList<ChecklistAnswer> AfterInspChecklistStore::answers(const QString& locCode, const QString& refNo,
                                                        DbError* error, SetAsRead* read)
{
    return readAnswerSet(m_connection, scopeOf(locCode, refNo), afterInspWords(refNo), read, error);
}

// These lines are found by location and reference, not by the application's ids. The reference is
// trimmed here so that reading and saving use the same key; the final true makes the writer store
// each line's group.
AnswerLineScope AfterInspChecklistStore::scopeOf(const QString& locCode, const QString& refNo)
{
    return {QStringLiteral("regAppChkLstDtlsAfterInsp"),
            {QStringLiteral("cpLocCode"), QStringLiteral("vfkRefNo")},
            {locCode, refNo.trimmed()},
            true};
}

bool AfterInspChecklistStore::save(const ChecklistApplication& app, const QList<ChecklistLine>& lines,
                                   const QString& userId, const QDate& today, DbError* error, SetAsRead* read)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The answers name the application by its reference: written only while it carries it, under the
    // lock a rename of it waits for.
    if (!lockApplicationReference(m_connection, {app.locCode, app.ctrId, app.serial, app.refNo}, error))
        return false;
    const QString refNo = app.refNo.trimmed();
    // Upper-casing the reference lets saves that differ only in its case wait for each other.
    // Location "HQ" and reference "ab/7" give "checklist-after-inspection:HQ:AB/7".
    if (!lockName(m_connection,
                  QStringLiteral("checklist-after-inspection:%1:%2").arg(app.locCode, refNo.toUpper()),
                  error))
        return false;
    // A copy again, handed to the caller only once the commit has succeeded.
    SetAsRead saved = read ? *read : SetAsRead();
    if (!writeCheckedLines(m_connection, scopeOf(app.locCode, refNo), afterInspWords(refNo), lines, userId,
                           today, &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    if (read)
        *read = saved;
    return true;
}

// The selection limits the letter to this application's lines that are not submitted. The location
// is a text inside the formula and therefore goes through selectionText; the two numbers are put
// in directly.
LetterRequest checklistLetter(const ChecklistApplication& app, const QDate& today)
{
    return {QStringLiteral("\\Reports\\CheckLis.rpt"), datePrint(today),
            QStringLiteral("{regAppChkLstDtls.bSubmitted} = False AND {regAppChkLstDtls.cpLocCode} = %1 AND "
                           "{regAppChkLstDtls.npCtrId} = %2 AND {regAppChkLstDtls.npRegProcId} = %3")
                .arg(selectionText(app.locCode))
                .arg(app.ctrId)
                .arg(app.serial)};
}

// Unlike in checklistLetter, the two numbers are tested on regProcessing, because the
// after-inspection lines are keyed by reference and not by these ids.
LetterRequest afterInspLetter(const ChecklistApplication& app, const QDate& today)
{
    return {QStringLiteral("\\Reports\\CheckLisAfterInsp.rpt"), datePrint(today),
            QStringLiteral("{regAppChkLstDtlsAfterInsp.bSubmitted} = False AND "
                           "{regAppChkLstDtlsAfterInsp.cpLocCode} = %1 AND {regProcessing.npCtrId} = %2 AND "
                           "{regProcessing.npRegProcId} = %3")
                .arg(selectionText(app.locCode))
                .arg(app.ctrId)
                .arg(app.serial)};
}

} // namespace vek
