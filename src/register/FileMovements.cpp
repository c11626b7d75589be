/*
 * Decides who may type into or remove a movement row, checks a row's values before saving, and
 * reads and writes the movements stored in regFileMvmtDtls. The rights functions work on plain
 * values and touch no database, so a caller first fetches the user with user() and then asks about
 * each row. The store binds an application through search() or applicationOf(), and the key found
 * there is what save() expects. Writing runs in one transaction: the application is locked, then
 * each stored row is compared with the values it was read with before it is deleted or updated.
 */
#include "FileMovements.h"

#include "access/RoleStore.h"
#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

namespace {

// Null equals nobody, not even another null: a user without an employee code must not count as the
// sender of a movement that has none. Codes are compared as numbers, so the text "12" and the
// number 12 are the same employee.
bool sameParty(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

// Only a null value turns into "NA"; text is trimmed and kept.
QVariant remarksOrNA(const QVariant& v)
{
    return v.isNull() ? QVariant(QStringLiteral("NA")) : QVariant(v.toString().trimmed());
}

// Null stays null here, so the column receives NULL and not an empty text.
QVariant trimmedOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toString().trimmed());
}

} // namespace

// The search ignores case because the names are compared with field names of a query result; the
// index found is also the column number that editableColumns() speaks of.
int filecol::indexOf(const QString& field)
{
    for (int i = 0; i < kFields.size(); ++i)
        if (kFields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The supervisor test comes first, so a supervisor without an employee code can still edit
// everything. The rights of sender and receiver add up: employee 7, who is both on a stored row,
// gets columns 0, 2, 3, 4 and 5. Column 1, the sender, stays closed to everybody but a supervisor.
QSet<int> editableColumns(const MovementUser& user, const MovementParties& row)
{
    if (user.supervisor)
        return {0, 1, 2, 3, 4, 5};
    if (user.employee.isNull())
        return {};
    if (!row.stored)
        return {0, 2, 3};
    QSet<int> cells;
    if (sameParty(row.sender, user.employee))
        cells += QSet<int>{0, 2, 3};
    if (sameParty(row.receiver, user.employee))
        cells += QSet<int>{4, 5};
    return cells;
}

// A row not yet stored has nothing in the database to protect, so ownership is asked only of
// stored rows. Being the receiver gives no right to remove.
bool mayRemove(const MovementUser& user, const MovementParties& row)
{
    if (user.supervisor || !row.stored)
        return true;
    return sameParty(row.sender, user.employee);
}

// The first null value decides the message, so the order of the tests is the order in which a
// clerk sees them. The received date and the remarks are not tested, as both may be missing on a
// movement that is still under way.
std::optional<QString> CheckFileMovement(const MovementValues& v)
{
    if (v.sentDate.isNull())
        return filetext::kSentDateBlank;
    if (v.sender.isNull())
        return filetext::kSenderBlank;
    if (v.senderRemarks.isNull())
        return filetext::kSenderRemarksEmpty;
    if (v.receiver.isNull())
        return filetext::kReceiverBlank;
    return std::nullopt;
}

// ---- reading ---------------------------------------------------------------------------------

MovementUser FileMovementStore::user(const QString& userId, DbError* error)
{
    MovementUser u;
    DbError e;
    // The error is caught locally because the caller may pass none, and a false answer alone
    // cannot tell a missing right from a failed read. After a failure the user goes back with no
    // right and no employee.
    u.supervisor = access::holdsRight(m_cn, userId, access::kFileMovementSupervisorModule, &e);
    if (e) {
        setError(error, e);
        return u;
    }
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT u.cEmp_Code, e.SurName FROM security_users u "
                                  "LEFT JOIN Employee e ON e.Emp_Code = u.cEmp_Code WHERE u.name = ?"),
                   {userId.trimmed()}, error))
        return u;
    // The outer join keeps a user whose code has no Employee row: the code is then set and the
    // surname empty. With no code at all the employee stays null, which sameParty() matches with
    // nobody.
    if (q.next() && !q.value(0).isNull()) {
        u.employee = q.value(0).toLongLong();
        u.surname = q.value(1).toString();
    }
    return u;
}

namespace {

// The application a row of `applicationColumns` names.
FileApplication fileApplication(const QSqlQuery& q)
{
    // Values are taken by position, so this must change together with applicationColumns. In the
    // key the type (column 5) goes in before the serial (column 4).
    const QString ref = q.value(0).toString().trimmed();
    const AppDetailKey key{q.value(2).toString().trimmed(), q.value(3).toLongLong(), ref,
                           q.value(5).toLongLong(), q.value(4).toLongLong()};
    return FileApplication{key, ref, q.value(1).toString().trimmed()};
}

// Ends after the table name with a blank, so that each caller can append its own condition.
const QString applicationColumns = QStringLiteral(
    "SELECT vCtrRefNo, vAppName, cpLocCode, npCtrId, npRegProcId, npApplTypeId FROM regProcessing ");

} // namespace

// Ordering by contractor and serial makes the choice repeatable when several applications share
// the reference: the lowest pair wins and the other rows are not read. A failed query also gives
// nothing, and only the error tells the two cases apart.
std::optional<FileApplication> FileMovementStore::search(const QString& refNo, const QString& loc,
                                                         DbError* error)
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   applicationColumns +
                       QStringLiteral("WHERE vCtrRefNo = ? AND cpLocCode = ? ORDER BY npCtrId, npRegProcId"),
                   {refNo.trimmed(), loc}, error) ||
        !q.next())
        return std::nullopt;
    return fileApplication(q);
}

// The reference is left out of the condition on purpose: an application renamed since the search
// is still found, and the result carries its new number.
std::optional<FileApplication> FileMovementStore::applicationOf(const AppDetailKey& app, DbError* error)
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(
            q, applicationColumns + QStringLiteral("WHERE cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?"),
            {app.locCode.trimmed(), app.ctrId, app.regProcId}, error) ||
        !q.next())
        return std::nullopt;
    return fileApplication(q);
}

// The first six fields must keep the order of filecol::kFields. Values are bound as reference,
// location, document kind; the id breaks ties between movements sent on the same day.
QString FileMovementStore::listSql()
{
    return QStringLiteral(
        "SELECT a.dSent_Date, s.SurName AS Sender, a.vSenderRemarks, r.SurName AS Receiver, a.dRecd_Date, "
        "a.vRemarks, a.npFileMvmtId, a.nfkSenderId, a.nfkSentto FROM regFileMvmtDtls a "
        "LEFT JOIN Employee s ON s.Emp_Code = a.nfkSenderId LEFT JOIN Employee r ON r.Emp_Code = a.nfkSentto "
        "WHERE a.vRefNo = ? AND a.cpLocCode = ? AND a.nDocumentID = ? ORDER BY a.dSent_Date, a.npFileMvmtId");
}

// COALESCE is needed because joining a text with NULL gives NULL, which would leave an employee
// without other names blank in the list.
QString FileMovementStore::employeesSql()
{
    return QStringLiteral("SELECT SurName || ' ' || COALESCE(Other_Name, ''), Emp_Code FROM Employee "
                          "ORDER BY SurName, Other_Name, Emp_Code");
}

QString FileMovementStore::surnameOf(const QVariant& employee, DbError* error)
{
    return m_cn.scalar(QStringLiteral("SELECT SurName FROM Employee WHERE Emp_Code = ?"), {employee}, error)
        .toString()
        .trimmed();
}

// ---- writing ---------------------------------------------------------------------------------

bool FileMovementStore::stillAsRead(const QVariant& id, const QString& refNo, const QString& loc,
                                    const QVariant& documentId, const MovementValues& read, int gridRow,
                                    DbError* error)
{
    // This text names the row in the conflict message. Grid rows count from 0 and people from 1,
    // so gridRow 2 reads "(row 3)"; a negative gridRow adds nothing.
    QString what = QStringLiteral("the movement of %1 sent on %2")
                       .arg(refNo, toDate(read.sentDate).toString(QStringLiteral("dd/MM/yyyy")));
    if (gridRow >= 0)
        what += QStringLiteral(" (row %1)").arg(gridRow + 1);
    // The rows were listed by their document: one another user moved to another document since
    // is no longer the row read.
    const RowAsRead asRead = RowAsRead::of({{QStringLiteral("nDocumentID"), documentId},
                                            {QStringLiteral("dSent_Date"), read.sentDate},
                                            {QStringLiteral("nfkSenderId"), read.sender},
                                            {QStringLiteral("vSenderRemarks"), read.senderRemarks},
                                            {QStringLiteral("nfkSentto"), read.receiver},
                                            {QStringLiteral("dRecd_Date"), read.receivedDate},
                                            {QStringLiteral("vRemarks"), read.remarks}});
    // The reference and location stand in the condition beside the id, so a row that now belongs
    // to another reference does not match.
    return checkStillAsRead(m_cn,
                            StoredRecord{QStringLiteral("regFileMvmtDtls"),
                                         QStringLiteral("npFileMvmtId = ? AND vRefNo = ? AND cpLocCode = ?"),
                                         {id, refNo, loc},
                                         what,
                                         QStringLiteral("vfkUserId"),
                                         QStringLiteral("dLast_Update_date")},
                            asRead, error);
}

// Removals are written before additions and changes, each in the order given. Each return before
// the commit leaves the transaction uncommitted, so rows already written in this call are not
// kept.
bool FileMovementStore::save(const AppDetailKey& app, const QVariant& documentId,
                             const QList<MovementChange>& changes, const QList<MovementRemoval>& removals,
                             const QString& user, DbError* error, int* failedRow)
{
    // Gives the code below a valid target when the caller does not ask for the failing row.
    int failedDummy = -1;
    if (!failedRow)
        failedRow = &failedDummy;
    *failedRow = -1;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // The application is locked before its movements are touched, so the reference used in the
    // conditions below cannot be renamed halfway through the save.
    if (!lockLoadedReferences(m_cn, {app}, error))
        return false;
    const QString refNo = app.refNo.trimmed();
    const QString loc = app.locCode.trimmed();
    // Read once, so all rows of one save carry the same day even when it runs past midnight.
    const QDate today = QDate::currentDate();
    for (const MovementRemoval& r : removals) {
        // A removed row has no place in the grid any more, hence -1; failedRow also stays -1 when
        // a removal fails.
        if (!stillAsRead(r.id, refNo, loc, documentId, r.stored, -1, error))
            return false;
        if (!m_cn.execKept(QStringLiteral("DELETE FROM regFileMvmtDtls WHERE npFileMvmtId = ? AND vRefNo = ? "
                                          "AND cpLocCode = ?"),
                           {r.id, refNo, loc}, error))
            return false;
    }
    for (const MovementChange& c : changes) {
        const MovementValues& v = c.values;
        if (c.id.isNull()) {
            // A new row has no stored values to compare, so it goes in without the check. A
            // missing received date is bound as a null of date type, so the driver still knows the
            // type of the value.
            if (!m_cn.execKept(
                    QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, nDocumentID, dSent_Date, "
                                   "nfkSenderId, vSenderRemarks, nfkSentto, dRecd_Date, vRemarks, vfkUserId, "
                                   "dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {loc, refNo, documentId, v.sentDate, v.sender, trimmedOrNull(v.senderRemarks), v.receiver,
                     v.receivedDate.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : v.receivedDate,
                     remarksOrNA(v.remarks), user, today},
                    error)) {
                *failedRow = c.gridRow;
                return false;
            }
            continue;
        }
        // The comparison comes right before the update, within the same transaction; made later,
        // it would see this save's own values.
        if (!stillAsRead(c.id, refNo, loc, documentId, c.stored, c.gridRow, error)) {
            *failedRow = c.gridRow;
            return false;
        }
        // Reference and location are conditions here and are not set: a save changes the contents
        // of a movement and does not move it to another application.
        if (!m_cn.execKept(
                QStringLiteral(
                    "UPDATE regFileMvmtDtls SET nDocumentID = ?, dSent_Date = ?, nfkSenderId = ?, "
                    "vSenderRemarks = ?, nfkSentto = ?, dRecd_Date = ?, vRemarks = ?, vfkUserId = ?, "
                    "dLast_Update_date = ? WHERE npFileMvmtId = ? AND vRefNo = ? AND cpLocCode = ?"),
                {documentId, v.sentDate, v.sender, trimmedOrNull(v.senderRemarks), v.receiver,
                 v.receivedDate.isNull() ? QVariant(QMetaType(QMetaType::QDate)) : v.receivedDate,
                 remarksOrNA(v.remarks), user, today, c.id, refNo, loc},
                error)) {
            *failedRow = c.gridRow;
            return false;
        }
    }
    return tx.commit(error);
}

} // namespace vek
