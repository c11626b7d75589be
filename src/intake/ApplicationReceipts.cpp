/*
 * Keeps the applications received at one location: looks them up, works out the reference number
 * each gets, and adds, changes and deletes their regProcessing rows. A lookup gives an empty
 * optional on a database error, which callers must tell apart from a plain "no". Adding, changing
 * and deleting each open their own transaction and return before the commit when a check fails,
 * with the reason in the DbError or, for a rule broken while adding, in the IntakeRefusal. An
 * entry carries the row as last read in its read field; updates and deletes hand it to
 * checkStillAsRead before they write.
 */
#include "ApplicationReceipts.h"

#include "ApplicationRows.h"
#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/RefNo.h"

#include <QSqlQuery>

namespace vek {

namespace {

// An id that is 0 goes to the database as Null: "none" is never written as 0.
QVariant idOrNull(qint64 id)
{
    // The null variant still has the qint64 type, so what is bound is an integer Null and not a
    // variant without a type.
    return id == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(id);
}

// Whether the query returns a row; nothing on an error.
std::optional<bool> exists(Connection& connection, const QString& sql, const QVariantList& values,
                           DbError* error)
{
    // Collected locally because the result depends on it: found alone would make a failed query
    // look like one without rows.
    DbError e;
    bool found = false;
    // LIMIT 1 is added at the end of the text, so callers pass a statement without a LIMIT or a
    // closing semicolon of its own.
    connection.firstRowKept(sql + QStringLiteral(" LIMIT 1"), values, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

// Takes the first two columns as id and text, in the order the query gives. The list is empty
// after a failed query as well as for no rows; the error tells which.
QList<CodeItem> codeItems(Connection& connection, const QString& sql, const QVariantList& values,
                          DbError* error)
{
    QList<CodeItem> items;
    QSqlQuery q;
    if (!connection.exec(q, sql, values, error))
        return items;
    while (q.next())
        items.append({q.value(0).toLongLong(), q.value(1).toString()});
    return items;
}

// The result is false whatever the refusal, so a check can end its caller with one return
// statement. A null out is allowed and loses the reason.
bool refuse(IntakeRefusal* out, IntakeRefusal refusal)
{
    if (out)
        *out = refusal;
    return false;
}

} // namespace

// Chooses between the two ways of numbering. The reference step, the save and the search for a
// known contractor all ask here, so they have to agree on the answer: true means the number comes
// from the register, false that it comes from the counter.
bool takesRegistrationNumber(int applicationTypeId)
{
    return applicationTypeId == kUpgradingApplication || applicationTypeId == kReviewApplication;
}

// Trimmed and in upper case, so that spellings of one location share one lock: " ab" and "AB" both
// give "intake:AB".
QString ReceiptStore::lockNameOf(const QString& locCode)
{
    return QStringLiteral("intake:") + locCode.trimmed().toUpper();
}

// Main types are the rows whose own nMainTypeId is 0. Only active ones are offered; the id settles
// the order where two descriptions are equal.
QList<CodeItem> ReceiptStore::mainTypes(DbError* error)
{
    return codeItems(m_connection,
                     QStringLiteral("SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE nMainTypeId = 0 AND "
                                    "cActive = 'Y' ORDER BY vTypeDesc, npTypeId"),
                     {}, error);
}

// Lists by id and does not look at cActive, unlike the main types, so inactive sub-types are
// included. It takes the connection as a parameter, so it can be used without a ReceiptStore.
QList<CodeItem> subTypesOf(Connection& connection, qint64 mainTypeId, DbError* error)
{
    return codeItems(
        connection,
        QStringLiteral(
            "SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE nMainTypeId = ? ORDER BY npTypeId"),
        {mainTypeId}, error);
}

QList<CodeItem> ReceiptStore::subTypes(qint64 mainTypeId, DbError* error)
{
    return subTypesOf(m_connection, mainTypeId, error);
}

// Nothing is returned both when the location has no such receipt and when the query failed; check
// the error to tell them apart.
std::optional<ApplicationReceipt> ReceiptStore::findByReceipt(const QString& receiptNo, DbError* error)
{
    return findWhere(QStringLiteral("p.vReceiptNo = ?"), {receiptNo.trimmed()}, error);
}

// The condition is pasted into the SQL as text, so it must be fixed SQL that names columns through
// the alias p and leaves values to placeholders. The location is bound first, then the given
// values in their order. If several rows match, the one with the lowest contractor id and then the
// lowest serial wins. The left joins keep an application whose category, type or class has no code
// row; its text is then empty.
std::optional<ApplicationReceipt> ReceiptStore::findWhere(const QString& where, const QVariantList& values,
                                                          DbError* error)
{
    QSqlQuery q;
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT p.npCtrId, p.npRegProcId, p.vReceiptNo, p.bManualRecpt, p.npApplTypeId, "
                           "p.nCategoryId, "
                           "p.nTypeId, p.nClassApplied, p.vCtrRefNo, p.vAppName, p.vAppAddress, p.vRemarks, "
                           "p.dAppRecptDate, a.vApplTypeDesc, c.vCatDesc, t.vTypeDesc, k.vClassDesc, "
                           "p.nSubTypeId "
                           "FROM regProcessing p "
                           "LEFT JOIN regApplTypes a ON a.npApplTypeId = p.npApplTypeId "
                           "LEFT JOIN regContrCat c ON c.npCategoryId = p.nCategoryId "
                           "LEFT JOIN regContrTypes t ON t.npTypeId = p.nTypeId "
                           "LEFT JOIN regContrClass k ON k.npClassId = p.nClassApplied "
                           "WHERE p.cpLocCode = ? AND ") +
                where + QStringLiteral(" ORDER BY p.npCtrId, p.npRegProcId"),
            QVariantList{m_locCode} + values, error))
        return std::nullopt;
    if (!q.next()) {
        // next() is false at the end of the rows and also when fetching fails; only lastError
        // tells a missing application from a failed read.
        if (q.lastError().isValid())
            setError(error, m_connection.takeError(q.lastError()));
        return std::nullopt;
    }
    ApplicationReceipt a;
    a.locCode = m_locCode;
    a.ctrId = q.value(0).toLongLong();
    a.serial = q.value(1).toLongLong();
    a.receiptNo = q.value(2).toString();
    // A Null flag leaves manualReceipt unset. The save treats unset as not manual.
    if (!q.value(3).isNull())
        a.manualReceipt = q.value(3).toLongLong() != 0;
    a.applTypeId = q.value(4).toLongLong();
    a.categoryId = q.value(5).toLongLong();
    a.typeId = q.value(6).toLongLong();
    a.classId = q.value(7).toLongLong();
    a.refNo = q.value(8).toString();
    a.name = q.value(9).toString();
    a.address = q.value(10).toString();
    // NA stands in for a Null remark in the entry alone; the map built below takes the column's
    // stored value.
    a.remarks = q.value(11).isNull() ? QStringLiteral("NA") : q.value(11).toString();
    a.receivedOn = toDate(q.value(12));
    a.applTypeText = q.value(13).toString();
    a.categoryText = q.value(14).toString();
    a.typeText = q.value(15).toString();
    a.classText = q.value(16).toString();
    a.subTypeId = q.value(17).toLongLong();
    // The names are matched to the query's columns by position: index 8 is vCtrRefNo in both. A
    // column added to or moved within the first 13 of the SELECT must be changed here too, or
    // values are filed under the wrong name. The joined descriptions are left out, as they belong
    // to other tables.
    static const char* const kRead[] = {"npCtrId",      "npRegProcId", "vReceiptNo",  "bManualRecpt",
                                        "npApplTypeId", "nCategoryId", "nTypeId",     "nClassApplied",
                                        "vCtrRefNo",    "vAppName",    "vAppAddress", "vRemarks",
                                        "dAppRecptDate"};
    QVariantMap read;
    for (int i = 0; i < int(std::size(kRead)); ++i)
        read.insert(QString::fromLatin1(kRead[i]), q.value(i));
    // The sub-type shows beside the main type, so it is read as the window shows it.
    read.insert(QStringLiteral("nSubTypeId"), q.value(17));
    a.read = RowAsRead::of(read);
    return a;
}

// Any row of this location counts, whether its receipt was manual or not.
std::optional<bool> ReceiptStore::receiptUsed(const QString& receiptNo, DbError* error)
{
    return exists(m_connection,
                  QStringLiteral("SELECT 1 FROM regProcessing WHERE cpLocCode = ? AND vReceiptNo = ?"),
                  {m_locCode, receiptNo.trimmed()}, error);
}

// Gives the lowest code of another location that holds the receipt. MIN over no rows is Null,
// which becomes an empty string, so empty means free and nothing means an error. Manual receipts
// elsewhere do not count; a Null flag is taken as not manual.
std::optional<QString> ReceiptStore::receiptUsedElsewhere(const QString& receiptNo, DbError* error)
{
    DbError e;
    const QVariant v = m_connection.scalar(
        QStringLiteral("SELECT MIN(cpLocCode) FROM regProcessing WHERE vReceiptNo = ? AND cpLocCode <> ? "
                       "AND COALESCE(bManualRecpt, 0) = 0"),
        {receiptNo.trimmed(), m_locCode}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.toString().trimmed();
}

std::optional<QString> ReceiptStore::registrationNumber(qint64 typeId, const QString& name, DbError* error)
{
    QVariant ctrId;
    return registerEntry(typeId, name, &ctrId, error);
}

// Finds the active register entry of this location with the given type and name, the lowest
// registration number if there are several. value() gives a null variant past the end of a row, so
// an empty row ends as an empty number and a null ctrId. On an error ctrId is left as it was.
std::optional<QString> ReceiptStore::registerEntry(qint64 typeId, const QString& name, QVariant* ctrId,
                                                   DbError* error)
{
    DbError e;
    const QVariantList row = m_connection.firstRowKept(
        QStringLiteral("SELECT vpRegNoId, npCtrId FROM regContractors WHERE cpLocCode = ? AND "
                       "nfkTypeId = ? AND vCtrName = ? AND bActive = 1 ORDER BY vpRegNoId LIMIT 1"),
        {m_locCode, typeId, name.trimmed()}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    *ctrId = row.value(1);
    return row.value(0).toString().trimmed();
}

// Works out the number to show before anything is saved. The first check that fails sets the
// status, so the order decides what the clerk is told: receipt, contractor type, receipt already
// used, then the other details. No lock is taken and no number reserved, so the save has to decide
// again.
ReferenceStep ReceiptStore::referenceNumber(const ApplicationReceipt& entry)
{
    ReferenceStep step;
    // Returns a copy of step as it stands at the call, so refNo and error must be filled in before
    // it is used.
    auto ended = [&step](ReferenceStep::Status status) {
        step.status = status;
        return step;
    };
    if (entry.receiptNo.trimmed().isEmpty())
        return ended(ReferenceStep::ReceiptBlank);
    if (entry.typeId == 0)
        return ended(ReferenceStep::NoContractorType);
    const std::optional<bool> used = receiptUsed(entry.receiptNo, &step.error);
    if (!used)
        return ended(ReferenceStep::Failed);
    if (*used)
        return ended(ReferenceStep::ReceiptUsed);
    // An id of 0 means nothing was chosen. The class has to be there because its text goes into a
    // counter-based number.
    if (entry.categoryId == 0 || entry.classId == 0 || entry.name.trimmed().isEmpty() ||
        entry.applTypeId == 0)
        return ended(ReferenceStep::DetailsMissing);

    // An upgrading or review application reuses the number the firm already has in the register.
    // An empty answer is therefore an applicant not found there, not a database failure.
    if (takesRegistrationNumber(int(entry.applTypeId))) {
        const std::optional<QString> number = registrationNumber(entry.typeId, entry.name, &step.error);
        if (!number)
            return ended(ReferenceStep::Failed);
        if (number->isEmpty())
            return ended(ReferenceStep::ApplicantNotFound);
        step.refNo = *number;
        return ended(ReferenceStep::Ok);
    }
    // Only a preview: the save calls ReserveRefNo and overwrites it, so the stored number can
    // differ if another application was saved in between.
    const RefNoResult preview =
        PreviewRefNo(m_connection, entry.typeId, m_locCode, entry.classText.trimmed(), int(entry.applTypeId));
    if (preview.status == RefNoStatus::NoDefinition)
        return ended(ReferenceStep::NoDefinition);
    if (!preview.ok()) {
        step.error = preview.error;
        return ended(ReferenceStep::Failed);
    }
    step.refNo = preview.refNo;
    return ended(ReferenceStep::Ok);
}

// A duplicate has the same location, application type, category, contractor type, class and
// applicant name. An earlier application that has been given kStaleStatus does not count, so the
// applicant can apply again.
std::optional<bool> ReceiptStore::isDuplicate(const ApplicationReceipt& entry, DbError* error)
{
    QString sql = QStringLiteral(
        "SELECT 1 FROM regProcessing p WHERE p.cpLocCode = ? AND p.npApplTypeId = ? AND p.nCategoryId = ? "
        "AND p.nTypeId = ? AND p.nClassApplied = ?");
    QVariantList values{m_locCode, entry.applTypeId, entry.categoryId, entry.typeId, entry.classId};
    // From this type id on, the sub-type must match as well. SQL text and values grow together:
    // the sub-type goes in before the name and the status, because placeholders are filled in
    // order.
    if (entry.typeId >= kSubTypeTestedFromType) {
        sql += QStringLiteral(" AND p.nSubTypeId = ?");
        values << entry.subTypeId;
    }
    sql += QStringLiteral(
        " AND p.vAppName = ? AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.cpLocCode = p.cpLocCode "
        "AND s.npCtrId = p.npCtrId AND s.npRegProcId = p.npRegProcId AND s.npStatusCode = ?)");
    values << entry.name.trimmed() << kStaleStatus;
    return exists(m_connection, sql, values, error);
}

bool ReceiptStore::addApplication(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                                  IntakeRefusal* refusal, DbError* error)
{
    // Cleared first, so that a false result with None left in refusal points to the database error
    // and not to a rule.
    refuse(refusal, IntakeRefusal::None);
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The work is done on a copy, since the steps fill in the number, contractor id and serial as
    // they go. The caller's entry changes only after the commit; after a refusal it is still what
    // the clerk typed.
    ApplicationReceipt saved = entry;
    if (!addUnderLock(saved, userId, today, refusal, error) || !readBack(saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    entry = saved;
    return true;
}

// Must run inside the caller's transaction, as it neither opens nor commits one. The order
// matters: lock, receipt checks, number, checks that need the number, and only then the two
// inserts.
bool ReceiptStore::addUnderLock(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                                IntakeRefusal* refusal, DbError* error)
{
    // Every read below decides on rows of this location: one clerk at a time from here on.
    if (!lockName(m_connection, lockNameOf(m_locCode), error))
        return false;
    // Asked again although referenceNumber asks it too: that answer was given without the lock,
    // and another clerk may have stored the receipt since.
    const std::optional<bool> used = receiptUsed(entry.receiptNo, error);
    if (!used)
        return false;
    if (*used)
        return refuse(refusal, IntakeRefusal::ReceiptUsed);
    // A manual receipt may repeat a number used at another location, so this test is skipped for
    // it. An unset flag counts as not manual.
    if (!entry.manualReceipt.value_or(false)) {
        const std::optional<QString> elsewhere = receiptUsedElsewhere(entry.receiptNo, error);
        if (!elsewhere)
            return false;
        if (!elsewhere->isEmpty())
            return refuse(refusal, IntakeRefusal::ReceiptUsedElsewhere);
    }

    const int applType = int(entry.applTypeId);
    if (takesRegistrationNumber(applType)) {
        // The number is the registration number; the type's counter still advances when it exists.
        const RefNoResult step = AdvanceRefNoCounter(m_connection, entry.typeId, m_locCode, applType, userId);
        // A missing counter definition is let through here, since the number does not come from
        // the counter; only a real failure ends the save. The entry must already carry its
        // registration number.
        if (step.status == RefNoStatus::Failed)
            return setError(error, step.error);
        entry.refNo = entry.refNo.trimmed();
    } else {
        const RefNoResult reserved =
            ReserveRefNo(m_connection, entry.typeId, m_locCode, entry.classText.trimmed(), applType, userId);
        if (reserved.status == RefNoStatus::NoDefinition)
            return refuse(refusal, IntakeRefusal::NoDefinition);
        if (!reserved.ok())
            return setError(error, reserved.error);
        // Replaces whatever preview the entry came with; this is the number that is stored.
        entry.refNo = reserved.refNo;
    }

    // Stricter than the test further down: with a manual receipt, any row of the location with
    // this reference refuses the save, even one of the same applicant.
    if (entry.manualReceipt.value_or(false)) {
        const std::optional<bool> taken = exists(
            m_connection, QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ? AND cpLocCode = ?"),
            {entry.refNo, m_locCode}, error);
        if (!taken)
            return false;
        if (*taken)
            return refuse(refusal, IntakeRefusal::ReferenceUsed);
    }
    // Looked up before the reference test because both that test and the insert depend on whose
    // application this is.
    bool known = false;
    qint64 knownCtrId = 0;
    if (!knownContractor(entry, &known, &knownCtrId, error))
        return false;
    // The reference is no other applicant's at the location: what is tied to an application by its
    // reference alone (its after-inspection answers, its file) would be this one's too, and would
    // pass to it when the other is removed as received.
    QString carried = QStringLiteral("SELECT 1 FROM regProcessing WHERE cpLocCode = ? AND vCtrRefNo = ?");
    QVariantList carriedValues{m_locCode, entry.refNo};
    // The applicant's own rows are left out, as a later application may carry the same
    // registration number. With knownCtrId 12, a row of contractor 12 with this reference passes,
    // while one of contractor 15 refuses the save.
    if (known) {
        carried += QStringLiteral(" AND npCtrId <> ?");
        carriedValues << knownCtrId;
    }
    const std::optional<bool> another = exists(m_connection, carried, carriedValues, error);
    if (!another)
        return false;
    if (*another)
        return refuse(refusal, IntakeRefusal::ReferenceOfAnotherApplicant);
    const std::optional<bool> duplicate = isDuplicate(entry, error);
    if (!duplicate)
        return false;
    if (*duplicate)
        return refuse(refusal, IntakeRefusal::Duplicate);

    // Comes before the status row because it sets the contractor id and serial that the status row
    // is stored under.
    if (!insertApplication(entry, known, knownCtrId, userId, today, error))
        return false;
    // The application's first status, with the receipt number as its document reference.
    // deleteApplication accepts an application with this status and no other, and removes the
    // status row along with it.
    return m_connection.execKept(
        QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)"),
        {m_locCode, entry.ctrId, idOrNull(entry.applTypeId), entry.serial, kReceivedStatus,
         sqlDate(entry.receivedOn), entry.receiptNo.trimmed(), entry.remarks.trimmed(), userId,
         sqlDateTime(today.startOfDay())},
        error);
}

// Decides whether the applicant already has a contractor id. An earlier application of the same
// name at this location comes first, the lowest id if there are several: rows under 12 and 15 give
// 12. Failing that, upgrading and review applications look in the register.
bool ReceiptStore::knownContractor(const ApplicationReceipt& entry, bool* known, qint64* ctrId,
                                   DbError* error)
{
    DbError e;
    const QVariantList row = m_connection.firstRowKept(
        QStringLiteral("SELECT npCtrId FROM regProcessing WHERE cpLocCode = ? AND vAppName = ? "
                       "ORDER BY npCtrId, npRegProcId LIMIT 1"),
        {m_locCode, entry.name.trimmed()}, &e, known);
    if (e)
        return setError(error, e);
    *ctrId = *known ? row.value(0).toLongLong() : 0;
    if (*known || !takesRegistrationNumber(int(entry.applTypeId)))
        return true;
    // The register entry the reference step took the number of, when it names its contractor.
    QVariant registered;
    // Only the contractor id is wanted, so the number is dropped. No entry, or an entry without a
    // contractor id, leaves known false, and the insert then creates a new id.
    if (!registerEntry(entry.typeId, entry.name, &registered, error))
        return false;
    *known = !registered.isNull();
    *ctrId = registered.toLongLong();
    return true;
}

bool ReceiptStore::insertApplication(ApplicationReceipt& entry, bool known, qint64 knownCtrId,
                                     const QString& userId, const QDate& today, DbError* error)
{
    // Tries one insert with the key insertWithNextKey proposes. The entry takes over the ids only
    // when the row went in, so a failed try leaves none behind.
    auto insert = [&](qint64 ctrId, qint64 serial, DbError* err) {
        const bool ok = m_connection.execKept(
            QStringLiteral(
                "INSERT INTO regProcessing (cpLocCode, npCtrId, npApplTypeId, nCategoryId, npRegProcId, "
                "dAppRecptDate, vCtrRefNo, bManualRecpt, vReceiptNo, nTypeId, nSubTypeId, nClassApplied, "
                "vAppName, vAppAddress, vRemarks, vfkUserId, dLast_Update_Date) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_locCode, ctrId, idOrNull(entry.applTypeId), idOrNull(entry.categoryId), serial,
             sqlDate(entry.receivedOn), entry.refNo, entry.manualReceipt.value_or(false) ? 1 : 0,
             entry.receiptNo.trimmed(), idOrNull(entry.typeId), idOrNull(entry.subTypeId),
             idOrNull(entry.classId), entry.name.trimmed(), entry.address.trimmed(), entry.remarks.trimmed(),
             userId, sqlDateTime(today.startOfDay())},
            err);
        if (ok) {
            entry.ctrId = ctrId;
            entry.serial = serial;
        }
        return ok;
    };
    // Which half of the key is counted depends on the applicant. A known one keeps its contractor
    // id and gets a new serial: with serials 1 and 2 here and 3 at another location, the next is
    // 4. A new one gets a new contractor id and starts at serial 1.
    std::optional<qint64> key;
    if (known) {
        // The applicant's next serial over all locations, under its contractor id.
        const qint64 ctrId = knownCtrId;
        key = insertWithNextKey(m_connection, QStringLiteral("regProcessing"), QStringLiteral("npRegProcId"),
                                [&](qint64 serial, DbError* err) { return insert(ctrId, serial, err); },
                                error, QStringLiteral("npCtrId = ?"), {ctrId});
    } else {
        // A new applicant here: a new contractor id over all locations, guarded by the primary key,
        // that no register entry holds either (another firm's).
        key = insertWithNextKey(m_connection, QStringLiteral("regProcessing"), QStringLiteral("npCtrId"),
                                [&](qint64 ctrId, DbError* err) { return insert(ctrId, 1, err); }, error,
                                QString(), {}, {QStringLiteral("regContractors")});
    }
    entry.locCode = m_locCode;
    return key.has_value();
}

// Writes the name, address, date received and remarks and nothing else of the application;
// receipt, reference, type and class stay as they were stored, even if the entry holds other
// values.
bool ReceiptStore::updateApplication(ApplicationReceipt& entry, const QString& userId, const QDate& today,
                                     DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The key uses the store's own location and not entry.locCode, so a save reaches only rows of
    // this location.
    const StoredRecord record{QStringLiteral("regProcessing"),
                              QStringLiteral("cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?"),
                              {m_locCode, entry.ctrId, entry.serial},
                              QStringLiteral("the application %1").arg(entry.refNo.trimmed()),
                              QStringLiteral("vfkUserId"),
                              QStringLiteral("dLast_Update_Date")};
    // Done before the write and in the same transaction: a row that another user changed since it
    // was read must end the save, not be overwritten.
    if (!checkStillAsRead(m_connection, record, entry.read, error))
        return false;
    // The columns the clerk changed, stamped; none: the row stays as stored, with its stamp.
    bool updated = false;
    if (!updateChanged(m_connection, record, entry.read,
                       {{QStringLiteral("vAppName"), entry.name.trimmed()},
                        {QStringLiteral("vAppAddress"), entry.address.trimmed()},
                        {QStringLiteral("dAppRecptDate"), sqlDate(entry.receivedOn)},
                        {QStringLiteral("vRemarks"), entry.remarks.trimmed()}},
                       {{QStringLiteral("vfkUserId"), userId},
                        {QStringLiteral("dLast_Update_Date"), sqlDateTime(today.startOfDay())}},
                       &updated, error))
        return false;
    // Nothing updated has two meanings. If the row was read and found, the clerk changed nothing
    // and the save succeeds. Without such a read, it means there was no row to update, which is
    // reported as a conflict.
    if (!updated && !(entry.read.known && entry.read.found))
        return setError(
            error, DbError::make(DbErrorKind::Conflict,
                                 QStringLiteral("The application was deleted by another user meanwhile.")));
    // The values held as read are replaced only after this, so a failed commit leaves them
    // matching the stored row.
    if (!tx.commit(error))
        return false;
    // What the window holds from here on is what was stored: the columns written over those read
    // (the check above read the rest under the lock), so the next save costs no more reads.
    if (entry.read.found) {
        // Trimmed just as they were written; otherwise the next save would compare against text
        // that is not in the row.
        entry.read.values.insert(QStringLiteral("vAppName"), entry.name.trimmed());
        entry.read.values.insert(QStringLiteral("vAppAddress"), entry.address.trimmed());
        entry.read.values.insert(QStringLiteral("vRemarks"), entry.remarks.trimmed());
        entry.read.values.insert(QStringLiteral("dAppRecptDate"), entry.receivedOn);
    }
    return true;
}

bool ReceiptStore::readBack(ApplicationReceipt& entry, DbError* error)
{
    // A new application as stored, in the save's transaction (nothing was read before it): what the
    // window holds from here on is what the next save or delete is checked against.
    DbError e;
    // findWhere gives nothing for an error and for a missing row alike, so the error is tested
    // first and only then the row.
    const std::optional<ApplicationReceipt> stored =
        findWhere(QStringLiteral("p.npCtrId = ? AND p.npRegProcId = ?"), {entry.ctrId, entry.serial}, &e);
    if (e)
        return setError(error, e);
    if (!stored)
        return setError(
            error, DbError::make(DbErrorKind::Conflict,
                                 QStringLiteral("The application was deleted by another user meanwhile.")));
    // Only the row as read is taken over; the other fields, descriptions included, stay as the
    // caller filled them.
    entry.read = stored->read;
    return true;
}

// For a caller that holds just the key. The entry passed on has no values read and no reference
// number, so the text naming the application lacks its number.
bool ReceiptStore::deleteApplication(qint64 ctrId, qint64 serial, DbError* error)
{
    ApplicationReceipt shown;
    shown.ctrId = ctrId;
    shown.serial = serial;
    return deleteApplication(shown, error);
}

// Removes an application that has got no further than being received. The row is locked first, so
// that the checks after it are made on a row other users cannot change before the delete.
bool ReceiptStore::deleteApplication(const ApplicationReceipt& shown, DbError* error)
{
    const qint64 ctrId = shown.ctrId;
    const qint64 serial = shown.serial;
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The same condition serves regProcessing and regAppStatuses, which share these three column
    // names. Any further placeholder must come after it, with its value after keyValues.
    const QString key = QStringLiteral("cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?");
    const QVariantList keyValues{m_locCode, ctrId, serial};
    if (!lockRow(m_connection, QStringLiteral("regProcessing"), key, keyValues, error))
        return false;
    // Still as the window read it: another user's save or delete since refuses the delete.
    if (!checkStillAsRead(m_connection,
                          StoredRecord{QStringLiteral("regProcessing"), key, keyValues,
                                       QStringLiteral("the application %1").arg(shown.refNo.trimmed()),
                                       QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_Date")},
                          shown.read, error))
        return false;
    // A DELETE that matches no row is no error in SQL, so a missing application has to be noticed
    // here to be reported.
    const std::optional<bool> present =
        exists(m_connection, QStringLiteral("SELECT 1 FROM regProcessing WHERE ") + key, keyValues, error);
    if (!present)
        return false;
    if (!*present)
        return setError(
            error, DbError::make(DbErrorKind::Conflict,
                                 QStringLiteral("The application was deleted by another user meanwhile.")));
    // A Null status is compared as 0. Without COALESCE the comparison with Null would not be true,
    // and such a row would be overlooked.
    const std::optional<bool> laterStatus =
        exists(m_connection,
               QStringLiteral("SELECT 1 FROM regAppStatuses WHERE ") + key +
                   QStringLiteral(" AND COALESCE(npStatusCode, 0) <> ?"),
               keyValues + QVariantList{kReceivedStatus}, error);
    if (!laterStatus)
        return false;
    // A later status already settles the matter, so the second query runs only without one. Both
    // cases end in the same message.
    const std::optional<bool> related =
        *laterStatus ? laterStatus
                     : exists(m_connection, ApplicationRows::orphanedRowsSql(),
                              ApplicationRows::valuesOf(m_locCode, ctrId, serial), error);
    if (!related)
        return false;
    if (*related)
        return setError(
            error, DbError::make(DbErrorKind::ForeignKey,
                                 QStringLiteral("The application has later statuses or rows of its own.")));
    // The status row goes first, so no status is left without its application between the two
    // statements.
    if (!m_connection.exec(QStringLiteral("DELETE FROM regAppStatuses WHERE ") + key +
                               QStringLiteral(" AND npStatusCode = ?"),
                           keyValues + QVariantList{kReceivedStatus}, error) ||
        !m_connection.exec(QStringLiteral("DELETE FROM regProcessing WHERE ") + key, keyValues, error))
        return false;
    return tx.commit(error);
}

// Looks at every location, unlike the other checks that go through exists, which are tied to
// m_locCode.
std::optional<bool> ReceiptStore::anyApplication(DbError* error)
{
    return exists(m_connection, QStringLiteral("SELECT 1 FROM regProcessing"), {}, error);
}

} // namespace vek
