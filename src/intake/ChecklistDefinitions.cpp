/*
 * Keeps dated checklist versions in two tables, a header row in regCheckList and one mark per item
 * and class in regCheckListDtl, and builds the print request for a version. versionMarks loads a
 * version and remembers its rows in the store; a later save of that same version compares them
 * with the database under a named lock before it writes, then remembers the rows it left.
 * Everything a save writes belongs to one transaction, and its results reach the caller and the
 * store only after the commit. Queries report failure through the DbError pointer, beside an empty
 * list, false or nothing.
 */
#include "ChecklistDefinitions.h"

#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>

namespace vek {

QString toggledMark(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Y");
    if (t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("N");
    // Other texts go back untrimmed, so " X " keeps its blanks, while " y " has already become a
    // plain "N".
    return cell;
}

// Expects the id in the first column and the text in the second. A failed query returns the same
// empty list as a query without rows, so a caller that must tell them apart has to look at
// `error`.
QList<CodeItem> ChecklistDefinitionStore::codes(const QString& sql, const QVariantList& values,
                                                DbError* error)
{
    QList<CodeItem> out;
    QSqlQuery q;
    if (!m_connection.exec(q, sql, values, error))
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    return out;
}

QList<CodeItem> ChecklistDefinitionStore::applTypes(DbError* error)
{
    return codes(QStringLiteral("SELECT npApplTypeId, vApplTypeDesc FROM regApplTypes ORDER BY npApplTypeId"),
                 {}, error);
}

QList<CodeItem> ChecklistDefinitionStore::categories(DbError* error)
{
    return codes(QStringLiteral("SELECT npCategoryId, vCatDesc FROM regContrCat ORDER BY npCategoryId"), {},
                 error);
}

QList<CodeItem> ChecklistDefinitionStore::checklistGroups(DbError* error)
{
    // The id as second sort key keeps groups of equal name in a fixed order.
    return codes(QStringLiteral("SELECT npCritGrpId, vCritGrpName FROM regCritGrpMstr WHERE cChkLstGrp = 'Y' "
                                "ORDER BY vCritGrpName, npCritGrpId"),
                 {}, error);
}

QList<CodeItem> ChecklistDefinitionStore::activeClasses(DbError* error)
{
    return codes(
        QStringLiteral(
            "SELECT npClassId, vClassDesc FROM regContrClass WHERE bActive = 'Y' ORDER BY npClassId"),
        {}, error);
}

QList<CodeItem> ChecklistDefinitionStore::groupItems(qint64 groupId, DbError* error)
{
    return codes(QStringLiteral("SELECT npCritDtlID, vCritDetlDesc FROM regCritGrpDtl WHERE nfkCritGrpId = ? "
                                "ORDER BY vCritDetlDesc, npCritDtlID"),
                 {groupId}, error);
}

std::optional<ChecklistChoice> ChecklistDefinitionStore::firstHeaderAt(const QString& locCode,
                                                                       const QDate& date, DbError* error)
{
    DbError e;
    bool found = false;
    const QVariantList row = m_connection.firstRowKept(
        QStringLiteral("SELECT nfkApplTypeId, nfkCategoryId, nfkCritgrpId FROM regCheckList "
                       "WHERE cpLocCode = ? AND dWef_date = ? ORDER BY npChkListId"),
        {locCode, sqlDate(date)}, &e, &found);
    // A failed query and a date without a header both return nothing; only what `e` holds tells
    // them apart.
    if (e || !found) {
        setError(error, e);
        return std::nullopt;
    }
    // Just the three ids come from the row; date and location are the ones asked for, which the
    // query matched.
    return ChecklistChoice{row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toLongLong(), date,
                           locCode};
}

std::optional<qint64> ChecklistDefinitionStore::headerId(const ChecklistChoice& choice, DbError* error)
{
    DbError e;
    const QVariant id = m_connection.scalar(
        QStringLiteral("SELECT npChkListId FROM regCheckList WHERE cpLocCode = ? AND nfkApplTypeId = ? "
                       "AND nfkCategoryId = ? AND nfkCritgrpId = ? AND dWef_date = ? ORDER BY npChkListId"),
        {choice.location, choice.applTypeId, choice.categoryId, choice.groupId, sqlDate(choice.date)}, &e);
    // The error has to be tested before the id: a failed read taken for "no header" would make
    // save insert a second header for the version.
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    // 0 stands for "no header", and save relies on it to decide between inserting and reusing.
    return id.isNull() ? 0 : id.toLongLong();
}

// Reads by header id and leaves m_read alone, so marks loaded this way do not take part in the
// comparison that save makes; versionMarks is the one that prepares it.
std::optional<ChecklistMarks> ChecklistDefinitionStore::marks(qint64 headerId, DbError* error)
{
    QSqlQuery q;
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT nfkCritDtlId, nfkClassId, bActive FROM regCheckListDtl "
                                          "WHERE nfkChkListId = ?"),
                           {headerId}, error))
        return std::nullopt;
    ChecklistMarks out;
    while (q.next())
        out.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toString().trimmed());
    return out;
}

namespace {

// What two saves of one version lock.
QString versionLock(const ChecklistChoice& choice)
{
    // Trimming and lower-casing the location makes " HQ" and "hq" share one lock. Location "HQ"
    // with ids 1, 2, 3 and 1 May 2024 gives "checklist-version:hq:1:2:3:2024-05-01".
    return QStringLiteral("checklist-version:%1:%2:%3:%4:%5")
        .arg(choice.location.trimmed().toLower())
        .arg(choice.applTypeId)
        .arg(choice.categoryId)
        .arg(choice.groupId)
        .arg(choice.date.toString(Qt::ISODate));
}

} // namespace

StoredSet ChecklistDefinitionStore::versionSet(const ChecklistChoice& choice)
{
    // The version is found through its header's columns and not by header id, so a version without
    // a header simply yields no rows. versionMarks takes the first three columns by position, and
    // the values follow the order of the placeholders.
    return StoredSet{
        versionLock(choice),
        QStringLiteral("SELECT d.nfkCritDtlId, d.nfkClassId, d.bActive, d.vfkUserId, d.dLast_Update_date "
                       "FROM regCheckListDtl d JOIN regCheckList h ON h.npChkListId = d.nfkChkListId "
                       "WHERE h.cpLocCode = ? AND h.nfkApplTypeId = ? AND h.nfkCategoryId = ? "
                       "AND h.nfkCritgrpId = ? AND h.dWef_date = ? "
                       "ORDER BY d.nfkCritDtlId, d.nfkClassId, d.npChkListDtlId"),
        {choice.location, choice.applTypeId, choice.categoryId, choice.groupId, sqlDate(choice.date)},
        3,
        true,
        QStringLiteral("the checklist dated %1").arg(choice.date.toString(QStringLiteral("dd/MM/yyyy"))),
        // The marks are locked, not their header, which a save never changes (and which a
        // user may not lock on the server: that needs the right to change it).
        QStringLiteral("d")};
}

std::optional<ChecklistMarks> ChecklistDefinitionStore::versionMarks(const ChecklistChoice& choice, DbError* error)
{
    // Cleared before the read, so that a failed read cannot leave the rows of an earlier version
    // behind for save to compare with.
    m_read = SetAsRead();
    if (!readSet(m_connection, versionSet(choice), &m_read, error))
        return std::nullopt;
    // Set together with the rows it belongs to; save compares it field by field to see whether
    // m_read speaks of the version being saved.
    m_readChoice = choice;
    ChecklistMarks out;
    for (const QVariantList& row : std::as_const(m_read.rows))
        out.insert({row.value(0).toLongLong(), row.value(1).toLongLong()}, row.value(2).toString().trimmed());
    return out;
}

// The order matters: lock, compare with the rows as read, find or insert the header, number and
// write the marks, read them back, commit. Each early return happens before the commit, so no part
// of the save is kept.
bool ChecklistDefinitionStore::save(const ChecklistChoice& choice, const QList<ChecklistMark>& marks,
                                    const QString& userId, const QDate& today, qint64* header, bool* created,
                                    DbError* error)
{
    const QString& locCode = choice.location;
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // Taken before the header is looked up. Without it two saves of a new version could both find
    // no header and both insert one.
    if (!lockName(m_connection, versionLock(choice), error))
        return false;
    // A version that was not the last one read has nothing to be compared with, so its save goes
    // ahead without the conflict check.
    const bool wasRead = m_read.known && m_readChoice.location == choice.location &&
                         m_readChoice.applTypeId == choice.applTypeId &&
                         m_readChoice.categoryId == choice.categoryId &&
                         m_readChoice.groupId == choice.groupId && m_readChoice.date == choice.date;
    if (wasRead && !checkSetStillAsRead(m_connection, versionSet(choice), m_read, error))
        return false;
    // Looked up again under the lock, because a header may have been inserted since the window
    // last asked for it.
    const std::optional<qint64> found = headerId(choice, error);
    if (!found)
        return false;
    qint64 id = *found;
    const bool isNew = id == 0;
    if (isNew) {
        // The lambda inserts the row under the key `k` it is given; the key returned is the one
        // the marks below refer to.
        const std::optional<qint64> key = insertWithNextKey(
            m_connection, QStringLiteral("regCheckList"), QStringLiteral("npChkListId"),
            [&](qint64 k, DbError* e) {
                return m_connection.exec(
                    QStringLiteral(
                        "INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                        "nfkCritgrpId, dWef_date, vfkUserId, dLast_Update_date) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {locCode, k, choice.applTypeId, choice.categoryId, choice.groupId, sqlDate(choice.date),
                     userId, sqlDate(today)},
                    e);
            },
            error);
        if (!key)
            return false;
        id = *key;
    }

    // Serials: the stored ones kept; new ones 1, 2, ... under a new header, else after the
    // table's largest.
    QHash<QPair<qint64, qint64>, qint64> serials;
    // Right for a new header, which has no stored marks; an existing header replaces it below.
    qint64 next = 1;
    if (!isNew) {
        QSqlQuery q;
        if (!m_connection.exec(
                q,
                QStringLiteral("SELECT nfkCritDtlId, nfkClassId, npChkListDtlId FROM regCheckListDtl "
                               "WHERE nfkChkListId = ?"),
                {id}, error))
            return false;
        while (q.next())
            serials.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, q.value(2).toLongLong());
        // Despite its name, `max` is used as the first free number: it goes straight into `next`
        // and to the first new mark.
        const std::optional<qint64> max =
            nextKey(m_connection, QStringLiteral("regCheckListDtl"), QStringLiteral("npChkListDtlId"), error);
        if (!max)
            return false;
        next = *max;
    }
    QList<QVariantList> rows;
    QSet<QPair<qint64, qint64>> seen;
    for (const ChecklistMark& m : marks) {
        const QPair<qint64, qint64> k{m.itemId, m.classId};
        // The first mark given for an item and class wins; later ones are dropped and use up no
        // serial.
        if (seen.contains(k))
            continue;
        seen.insert(k);
        // A serial of 0 means the pair is not stored yet. If (10, 1) is stored as 57 and `next` is
        // 90, the marks (10, 1), (10, 2), (11, 1) get 57, 90 and 91; under a new header they get
        // 1, 2 and 3.
        qint64 serial = serials.value(k, 0);
        if (serial == 0)
            serial = next++;
        rows.append(
            {locCode, serial, id, m.itemId, m.classId, m.mark.trimmed().toUpper(), userId, sqlDate(today)});
    }
    // Rows are matched on header, item and class. Only the mark, the user and the date are
    // updated, so a stored row keeps its location and serial. The values in each row must follow
    // the order of this column list.
    if (!upsertRows(
            m_connection, QStringLiteral("regCheckListDtl"),
            {QStringLiteral("cpLocCode"), QStringLiteral("npChkListDtlId"), QStringLiteral("nfkChkListId"),
             QStringLiteral("nfkCritDtlId"), QStringLiteral("nfkClassId"), QStringLiteral("bActive"),
             QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            {QStringLiteral("nfkChkListId"), QStringLiteral("nfkCritDtlId"), QStringLiteral("nfkClassId")},
            {QStringLiteral("bActive"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            rows, error))
        return false;
    // What the next save is checked against: the version as this save leaves it.
    SetAsRead saved;
    // Read back inside the transaction, before the lines just written can be changed by others.
    // Without it the user's own save would look like a conflict at the next one.
    if (wasRead && !readSet(m_connection, versionSet(choice), &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    // Replaced only after the commit; when that fails, the store still holds the rows it had
    // compared.
    if (wasRead)
        m_read = saved;
    if (header)
        *header = id;
    if (created)
        *created = isNew;
    return true;
}

std::optional<DefinitionPrint> definitionPrint(const ChecklistChoice& choice, qint64 headerId)
{
    // A header id of 0, which is what headerId returns for a missing version, gives no print.
    if (!choice.complete() || headerId <= 0)
        return std::nullopt;
    // For 5 March 2024 and header 12 the formula is "EffDate='05/03/2024 '", with the blank before
    // the closing quote, and the selection reads "{regchecklist.dWef_date}=Date (2024, 03, 05) and
    // {regCheckListDtl.nfkChkListId}=12".
    return DefinitionPrint{
        QStringLiteral("\\Reports\\MChkGrpDet.rpt"),
        QStringLiteral("EffDate='%1 ' ").arg(choice.date.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral("{regchecklist.dWef_date}=Date (%1) and {regCheckListDtl.nfkChkListId}=%2")
            .arg(choice.date.toString(QStringLiteral("yyyy, MM, dd")))
            .arg(headerId)};
}

} // namespace vek
