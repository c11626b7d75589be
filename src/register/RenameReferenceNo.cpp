#include "RenameReferenceNo.h"

#include "ReferenceColumns.h"
#include "platform/db/Dialect.h"
#include "platform/db/KeyRule.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/ApplicationLock.h"

#include <QSqlQuery>

namespace vek {

namespace {

QVariant idOrNull(qint64 id)
{
    return id != 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant stampUser(const BasicInfo& info)
{
    return info.userId.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                           : QVariant(info.userId.trimmed());
}

QDateTime stampTime(const BasicInfo& info)
{
    return info.now.isValid() ? info.now : QDateTime::currentDateTime();
}

// Of the values a save writes into a row, those it changes over the row as read (all when it was not
// read).
QVariantMap changedOver(const QVariantMap& written, const RowAsRead& read)
{
    return read.known && read.found ? changedColumns(written, read.values) : written;
}

// Whether the clerk changed the approval date the window showed: the register's date of registration
// as read (a register not read: changed).
bool approvalDateChanged(const BasicInfo& info)
{
    const QVariant shown = info.registerRead.values.value(QStringLiteral("dYearOfReg"));
    return !info.registerRead.found || !sameStoredValue(sqlDate(info.approvalDate), shown);
}

// Whether the clerk changed a value the window shows: `saved` against the column `column` of the row
// it was shown from (a row not read: changed).
bool clerkChanged(const RowAsRead& shown, const QString& column, const QVariant& saved)
{
    return !shown.known || !shown.found || !sameWrittenValue(saved, shown.values.value(column));
}

// The row the window shows the name and the category from: the register's when registered, else the
// application's.
const RowAsRead& shownRow(const BasicInfo& info)
{
    return info.registered ? info.registerRead : info.appRead;
}

bool nameChanged(const BasicInfo& info)
{
    return clerkChanged(shownRow(info),
                        info.registered ? QStringLiteral("vCtrName") : QStringLiteral("vAppName"),
                        info.name.trimmed());
}

// The register entry's columns a full save of a registered contractor changes over the entry as read
// (none when not registered). The approval date is written only when the clerk changed it.
QVariantMap registerChanges(const BasicInfo& info)
{
    if (!info.registered)
        return {};
    QVariantMap entry{{QStringLiteral("vpRegNoId"), storedKey(info.regNo)},
                      {QStringLiteral("nfkCategoryId"), idOrNull(info.categoryId)},
                      {QStringLiteral("nfkClassId"), idOrNull(info.classApprovedId)},
                      {QStringLiteral("vCtrName"), info.name.trimmed()}};
    if (approvalDateChanged(info))
        entry.insert(QStringLiteral("dYearOfReg"), sqlDate(info.approvalDate));
    return changedOver(entry, info.registerRead);
}

// The registration number the register entry carries as the search read it (the text stored, blanks
// and all), else the one the window loaded.
QString numberAsRead(const BasicInfo& info)
{
    const QVariant read = info.registerRead.values.value(QStringLiteral("vpRegNoId"));
    return info.registerRead.found && !read.isNull() ? read.toString() : info.oldRegNo.trimmed();
}

// Whether the clerk saves at another location than the application's.
bool elsewhere(const BasicInfo& info)
{
    return !info.clerkLocation.trimmed().isEmpty() &&
           info.clerkLocation.trimmed().compare(info.app.locCode.trimmed(), Qt::CaseInsensitive) != 0;
}

// "UPDATE table SET a = ?, b = ?" of `columns` followed by `tail`, with the values of `columns` first.
RenameStatement updateOf(const QString& table, const QVariantMap& columns, const QString& tail,
                         const QVariantList& tailValues)
{
    QStringList sets;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    return {QStringLiteral("UPDATE %1 SET %2 %3").arg(table, sets.join(QStringLiteral(", ")), tail),
            values + tailValues};
}

QVariantList tieValues(const ReferenceColumn& column, const AppDetailKey& app)
{
    QVariantList values{app.locCode};
    if (column.tie != RowTie::LocationOnly)
        values << app.ctrId;
    if (column.tie == RowTie::LocationContractorAndSerial)
        values << app.regProcId;
    return values;
}

bool refuse(RenameResult* result, const QString& message)
{
    result->message = message;
    return false;
}

// A refusal because another user changed what the window read: a Conflict, counted, so that the
// window offers to read the application again.
bool refuseAsStale(RenameResult* result, const QString& message)
{
    countStaleRefusal();
    result->error = DbError::make(DbErrorKind::Conflict, message);
    return false;
}

} // namespace

QString RenameReferenceNo::newReference(const QString& prefix, const QString& classPart,
                                        const QString& oldRef)
{
    const QString old = oldRef.trimmed();
    // A prefix that holds a "/" itself ("HQ/") is passed over when the old reference starts with it,
    // so that its class part is the one replaced.
    const QString lead = prefix.trimmed();
    const bool led = !lead.isEmpty() && lead.contains(QLatin1Char('/')) && old.startsWith(lead);
    const int slash = old.indexOf(QLatin1Char('/'), led ? lead.size() : 0);
    if (slash < 0)
        return QString();
    return prefix.trimmed() + classPart.trimmed() + old.mid(slash);
}

QString RenameReferenceNo::classPart(bool registered, const QString& approvedClass,
                                     const QString& appliedClass)
{
    if (registered && !approvedClass.trimmed().isEmpty())
        return approvedClass.trimmed();
    return appliedClass.trimmed();
}

std::optional<RenamePath> RenameReferenceNo::pathOf(const QString& refNo, DbError* error) const
{
    bool found = false;
    DbError e;
    m_connection.scalar(
        QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ? AND npApplTypeId <> ?"),
        {refNo.trimmed(), appltype::kFirstRegistration}, &e, &found);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return found ? RenamePath::ClassOnly : RenamePath::Full;
}

std::optional<QString> RenameReferenceNo::prefixFor(const AppDetailKey& app, DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT c.vPreFixVal FROM regProcessing a"
                                          " JOIN tblControlId c ON c.cpType = 'T' AND c.npCtrlId = a.nTypeId"
                                          " WHERE a.npCtrId = ? AND a.npRegProcId = ?"
                                          " ORDER BY CASE WHEN c.cpLocCode = a.cpLocCode THEN 0 ELSE 1 END,"
                                          " c.cpLocCode, c.npCtrlId, c.cpType, c.vModuleID, c.vTblName"),
                           {app.ctrId, app.regProcId}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

std::optional<QString> RenameReferenceNo::classText(qint64 classId, DbError* error) const
{
    if (classId == 0)
        return QString();
    DbError e;
    const QVariant v = m_connection.scalar(
        QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassID = ?"), {classId}, &e);
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return v.toString().trimmed();
}

std::optional<QString> RenameReferenceNo::proposedReference(const BasicInfo& info, QString* message,
                                                            DbError* error) const
{
    const auto prefix = prefixFor(info.app, error);
    const auto approved = classText(info.registered ? info.classApprovedId : 0, error);
    const auto applied = classText(info.classAppliedId, error);
    if (!prefix || !approved || !applied)
        return std::nullopt;
    const QString ref =
        newReference(*prefix, classPart(info.registered, *approved, *applied), info.app.refNo);
    if (ref.isNull()) {
        if (message)
            *message = renametext::kNoSlash.arg(info.app.refNo.trimmed());
        return std::nullopt;
    }
    return ref;
}

StoredSet RenameReferenceNo::profileSet(const AppDetailKey& app)
{
    StoredSet set;
    set.lockName = QStringLiteral("regfudtls|%1|%2|%3")
                       .arg(app.locCode.trimmed().toLower())
                       .arg(app.ctrId)
                       .arg(app.refNo.trimmed().toLower());
    set.select = QStringLiteral("SELECT nCategoryId, vfkUserId, dLast_Update_date FROM regfUDtls"
                                " WHERE cpLocCode = ? AND npCtrId = ? AND vpRefNo = ? ORDER BY nfkApplID");
    set.values = {app.locCode, app.ctrId, app.refNo.trimmed()};
    set.compared = 1;
    set.stamped = true;
    set.what = QStringLiteral("the firm profile of %1").arg(app.refNo.trimmed());
    return set;
}

bool RenameReferenceNo::categoryChanged(const BasicInfo& info)
{
    return clerkChanged(shownRow(info),
                        info.registered ? QStringLiteral("nfkCategoryId") : QStringLiteral("nCategoryId"),
                        idOrNull(info.categoryId));
}

bool RenameReferenceNo::writesProfileCategory(const BasicInfo& info)
{
    if (!categoryChanged(info))
        return false;
    if (!info.profileRead.known)
        return true;
    const QVariant chosen = idOrNull(info.categoryId);
    for (const QVariantList& row : info.profileRead.rows)
        if (!sameStoredValue(row.value(0), chosen))
            return true;
    return false;
}

RenameResult RenameReferenceNo::save(const BasicInfo& info) const
{
    RenameResult result;
    Transaction tx(m_connection);
    if (!tx) {
        result.error = tx.error();
        return result;
    }
    DbError& e = result.error;
    // The application's row first: a save of its details waits, or has landed, before anything
    // here is read.
    if (!lockLoadedReferences(m_connection, {info.app}, &e)) {
        if (e.kind == DbErrorKind::Conflict)
            refuseAsStale(&result, renametext::kChangedMeanwhile);
        return result;
    }
    // Another application may be given this reference only under the reference's name lock.
    if (!lockName(m_connection, referenceLockName(info.app.refNo), &e))
        return result;
    const auto path = pathOf(info.app.refNo, &e);
    if (!path)
        return result;
    if (*path != info.path) {
        refuseAsStale(&result, renametext::kPathChanged);
        return result;
    }
    // What the search read is still stored: another user's save since refuses this one.
    const QString what = QStringLiteral("the basic information of %1").arg(info.app.refNo.trimmed());
    if (!checkStillAsRead(m_connection,
                          StoredRecord{QStringLiteral("regProcessing"),
                                       QStringLiteral("cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?"),
                                       {info.app.locCode, info.app.ctrId, info.app.regProcId},
                                       what,
                                       QStringLiteral("vfkUserId"),
                                       QStringLiteral("dLast_Update_Date")},
                          info.appRead, &e) ||
        (info.registered &&
         !checkStillAsRead(
             m_connection,
             StoredRecord{QStringLiteral("regContractors"),
                          QStringLiteral("npCtrId = ? AND ") +
                              dialect::referenceEquals(m_connection.engine(), QStringLiteral("vpRegNoId")),
                          {info.app.ctrId, numberAsRead(info)},
                          what,
                          QString(),
                          QString()},
             info.registerRead, &e)))
        return result;
    // The profile's category is written over what was read of it only.
    if (info.path == RenamePath::Full && writesProfileCategory(info) &&
        !checkSetStillAsRead(m_connection, profileSet(info.app), info.profileRead, &e))
        return result;

    if (info.path == RenamePath::ClassOnly) {
        QVariantMap app =
            changedOver({{QStringLiteral("nClassApplied"), idOrNull(info.classAppliedId)}}, info.appRead);
        if (!app.isEmpty()) {
            app.insert(QStringLiteral("vfkUserId"), stampUser(info));
            app.insert(QStringLiteral("dLast_Update_Date"), sqlDateTime(stampTime(info)));
            const RenameStatement write = updateOf(QStringLiteral("regProcessing"), app,
                                                   QStringLiteral("WHERE npCtrId = ? AND npRegProcId = ?"),
                                                   {info.app.ctrId, info.app.regProcId});
            if (!m_connection.exec(write.sql, write.values, &e))
                return result;
        }
        result.newRefNo = info.app.refNo.trimmed();
    } else if (!saveFull(info, &result)) {
        return result;
    }
    result.ok = tx.commit(&e);
    return result;
}

bool RenameReferenceNo::saveFull(const BasicInfo& info, RenameResult* result) const
{
    DbError& e = result->error;
    QString message;
    const auto proposed = proposedReference(info, &message, &e);
    if (!proposed)
        return refuse(result, message);
    const QString oldRef = info.app.refNo.trimmed();
    const QString newRef = *proposed;
    const bool sameRef = referenceKey(newRef) == referenceKey(oldRef);
    if (!sameRef) {
        if (!lockName(m_connection, referenceLockName(newRef), &e))
            return false;
        // Compared as a clerk reads references, the stored one as well as the new.
        bool used = false;
        m_connection.scalar(QStringLiteral("SELECT 1 FROM regProcessing WHERE ") +
                                dialect::referenceEquals(m_connection.engine(), QStringLiteral("vCtrRefNo")),
                            {newRef}, &e, &used);
        if (e)
            return false;
        if (used)
            return refuse(result, renametext::kReferenceUsed.arg(newRef));
        // The application's file would join the one filed under the new reference there.
        bool filed = false;
        m_connection.scalar(
            QStringLiteral("SELECT 1 FROM regFileMvmtDtls WHERE cpLocCode = ? AND vRefNo = ?"),
            {info.app.locCode, newRef}, &e, &filed);
        if (e)
            return false;
        if (filed)
            return refuse(result, renametext::kReferenceFiled.arg(newRef));
    }
    // Registration numbers are keys a clerk reads: stored and compared as references are.
    const QString regNo = storedKey(info.regNo);
    const QString oldRegNo = numberAsRead(info);
    if (info.registered && regNo.isEmpty())
        return refuse(result, renametext::kNumberBlank);
    if (info.registered) {
        if (const QString why = keyRefusal(keytext::kRegistrationNumber, regNo); !why.isEmpty())
            return refuse(result, renametext::kNumberRefused.arg(why));
    }
    const QString numberEquals = dialect::referenceEquals(m_connection.engine(), QStringLiteral("vpRegNoId"));
    const bool numberChanges = info.registered && foldedKey(regNo) != foldedKey(oldRegNo);
    if (info.registered) {
        if (!lockName(m_connection, QStringLiteral("regno:") + foldedKey(oldRegNo), &e))
            return false;
        bool present = false;
        m_connection.scalar(QStringLiteral("SELECT 1 FROM regContractors WHERE npCtrId = ? AND ") +
                                numberEquals,
                            {info.app.ctrId, oldRegNo}, &e, &present);
        if (e)
            return false;
        if (!present)
            return refuseAsStale(result, renametext::kNoRegister.arg(oldRegNo.trimmed()));
    }
    if (numberChanges) {
        if (!lockName(m_connection, QStringLiteral("regno:") + foldedKey(regNo), &e))
            return false;
        bool used = false;
        m_connection.scalar(QStringLiteral("SELECT 1 FROM regContractors WHERE ") + numberEquals, {regNo}, &e,
                            &used);
        if (e)
            return false;
        if (used)
            return refuse(result, renametext::kNumberUsed.arg(regNo));
    }

    // The office server carries the rename into the rows by its own hand, in the statement that renames
    // the application; SQLite, by the program's statements.
    const RenameCarry carry =
        m_connection.engine() == Engine::PostgreSQL ? RenameCarry::ByTheServer : RenameCarry::ByStatements;
    for (const RenameStatement& write : fullWrites(info, newRef, carry))
        if (!m_connection.execKept(write.sql, write.values, &e))
            return false;
    result->newRefNo = newRef;
    return true;
}

QList<RenameStatement> RenameReferenceNo::fullWrites(const BasicInfo& info, const QString& newRef,
                                                     RenameCarry carry)
{
    const bool byStatements = carry == RenameCarry::ByStatements;
    const QString oldRef = info.app.refNo.trimmed();
    const QString regNo = storedKey(info.regNo);
    // The register entry is written where the checks found it: by its number as stored.
    const QString oldRegNo = numberAsRead(info);
    QList<RenameStatement> writes;
    // The application's columns the clerk changed. Of a registered contractor the window shows the
    // register's name, category and date of registration: the application's name, category and
    // approval date take them only when he changed them, and are never copied from there.
    QVariantMap app{{QStringLiteral("vCtrRefNo"), newRef},
                    {QStringLiteral("nClassApplied"), idOrNull(info.classAppliedId)}};
    if (categoryChanged(info))
        app.insert(QStringLiteral("nCategoryId"), idOrNull(info.categoryId));
    if (nameChanged(info))
        app.insert(QStringLiteral("vAppName"), info.name.trimmed());
    const bool dateChanged = info.registered && approvalDateChanged(info);
    if (info.registered)
        app.insert(QStringLiteral("nClassApproved"), idOrNull(info.classApprovedId));
    if (dateChanged)
        app.insert(QStringLiteral("dApprovedDate"), sqlDate(info.approvalDate));
    app = changedOver(app, info.appRead);
    const QVariantMap entry = registerChanges(info);
    if (!app.isEmpty() || (!entry.isEmpty() && elsewhere(info))) {
        app.insert(QStringLiteral("vfkUserId"), stampUser(info));
        app.insert(QStringLiteral("dLast_Update_Date"), sqlDateTime(stampTime(info)));
        writes.append(updateOf(QStringLiteral("regProcessing"), app,
                               QStringLiteral("WHERE npCtrId = ? AND npRegProcId = ?"),
                               {info.app.ctrId, info.app.regProcId}));
    }

    // The reference's other columns follow only a reference that changes; the firm profile's rows
    // then take the category where it changes, stamped.
    const bool renames = newRef != oldRef;
    for (const ReferenceColumn& column : ReferenceColumns::renamed()) {
        const bool profile = column.table.compare(QLatin1String("regfUDtls"), Qt::CaseInsensitive) == 0;
        if (renames && byStatements)
            writes.append({ReferenceColumns::updateSql(column),
                           QVariantList{newRef, oldRef} + tieValues(column, info.app)});
        if (!profile || !writesProfileCategory(info))
            continue;
        QVariantList values{
            idOrNull(info.categoryId), stampUser(info), sqlDate(stampTime(info).date()), newRef,
            info.app.locCode,          info.app.ctrId};
        QString differs = QStringLiteral("nCategoryId IS NOT NULL");
        if (info.categoryId != 0) {
            differs = QStringLiteral("(nCategoryId IS NULL OR nCategoryId <> ?)");
            values << info.categoryId;
        }
        writes.append(
            {QStringLiteral("UPDATE regfUDtls SET nCategoryId = ?, vfkUserId = ?, dLast_Update_date = ?"
                            " WHERE vpRefNo = ? AND cpLocCode = ? AND npCtrId = ? AND ") +
                 differs,
             values});
    }

    if (info.registered) {
        if (!entry.isEmpty())
            writes.append(updateOf(QStringLiteral("regContractors"), entry,
                                   QStringLiteral("WHERE vpRegNoId = ? AND npCtrId = ?"),
                                   {oldRegNo, info.app.ctrId}));
        // The contractor's status events follow the register's number.
        if (byStatements && regNo != oldRegNo)
            writes.append({QStringLiteral(
                               "UPDATE regCtrStatuses SET vpRegNoId = ? WHERE vpRegNoId = ? AND npCtrId = ?"),
                           {regNo, oldRegNo, info.app.ctrId}});
    }
    return writes;
}

} // namespace vek
