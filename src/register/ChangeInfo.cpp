/*
 * Finds one application by its reference number and gathers what a window needs to show and change
 * it, and checks the values entered before they are stored. A typed reference goes through search,
 * which needs exactly one applicant behind it, while reread starts from the key of an application
 * already loaded; both end in load. There the register is tried first and the application alone
 * second, and the rows are also kept as read beside the converted values. Database failures come
 * back through the error argument, so an empty result without an error means that nothing was
 * taken.
 */
#include "ChangeInfo.h"

#include "platform/db/Dialect.h"
#include "platform/db/KeyRule.h"
#include "platform/db/SqlValues.h"

#include <QSet>
#include <QSqlQuery>

namespace vek {

// Lists the applications that have no status row of code 30. NOT EXISTS also keeps an application
// without a single status row, which an inner join to the statuses would lose.
QString ChangeInfoStore::listSql()
{
    return QStringLiteral(
        "SELECT a.vCtrRefNo, a.vAppName FROM regProcessing a WHERE NOT EXISTS (SELECT 1 FROM"
        " regAppStatuses s WHERE s.npStatusCode = 30 AND s.vDocRefNo = a.vCtrRefNo)");
}

// Counts applicants, not applications: one applicant with three applications under the reference
// passes, and load then takes the first of them. An empty result comes with `error` set when a
// query failed, and with `refusal` set when the reference is shared; `refusal` may be null.
std::optional<LoadedBasicInfo> ChangeInfoStore::search(const QString& typed, DbError* error,
                                                       QString* refusal) const
{
    const QString refNo = storedKey(typed);
    const auto applicants = applicantsOf(refNo, error);
    if (!applicants)
        return std::nullopt;
    // A text that no key takes names nothing the windows stored: the clerk is told what and where. One
    // an earlier version stored so (one workstation's own) is still found, to be corrected.
    if (applicants->isEmpty()) {
        if (refusal && !refNo.isEmpty())
            *refusal = keyRefusal(keytext::kReference, refNo);
        return std::nullopt;
    }
    // Which of several applicants' applications is meant the reference does not tell: none is taken.
    if (applicants->size() > 1) {
        if (refusal)
            *refusal = changeinfo::sharedReference(refNo, *applicants);
        return std::nullopt;
    }
    return load(refNo, nullptr, error);
}

// Reads the applicants behind a reference as texts for the refusal message. An empty list means
// that no application has the reference, while nullopt means that the query failed; search relies
// on the difference.
std::optional<QStringList> ChangeInfoStore::applicantsOf(const QString& refNo, DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT cpLocCode, npCtrId, vAppName FROM regProcessing WHERE ") +
                               referenceIs(QStringLiteral("vCtrRefNo")) +
                               QStringLiteral(" ORDER BY cpLocCode, npCtrId, npRegProcId"),
                           {refNo}, error))
        return std::nullopt;
    QStringList applicants;
    QSet<QString> seen;
    while (q.next()) {
        const QString location = q.value(0).toString().trimmed();
        // Location and applicant id together make an applicant, with case and outer blanks of the
        // location ignored: rows ("L1", 7) and ("l1 ", 7) count once, ("L2", 7) counts as a
        // second. The name shown is that of the first row read.
        if (seen.contains(location.toLower() + u'|' + q.value(1).toString()))
            continue;
        seen.insert(location.toLower() + u'|' + q.value(1).toString());
        applicants << QStringLiteral("%1 at %2").arg(q.value(2).toString().trimmed(), location);
    }
    return applicants;
}

// Looks the reference up again by the application's key, so an application whose reference has
// changed since it was loaded is still found under its present one.
std::optional<LoadedBasicInfo> ChangeInfoStore::reread(const AppDetailKey& app, DbError* error) const
{
    // A local error is tested because the caller's pointer may be null. A missing row is no error:
    // it gives nullopt with `error` untouched.
    DbError e;
    bool found = false;
    const QVariant ref = m_connection.scalar(
        QStringLiteral(
            "SELECT vCtrRefNo FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?"),
        {app.locCode.trimmed(), app.ctrId, app.regProcId}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    return load(ref.toString(), &app, error);
}

// With `only` null the first application in key order is taken; otherwise the query is narrowed to
// the given one. Nullopt covers both a failed query and no matching row.
std::optional<LoadedBasicInfo> ChangeInfoStore::load(const QString& refNo, const AppDetailKey* only,
                                                     DbError* error) const
{
    const QString ref = storedKey(refNo);
    if (ref.isEmpty())
        return std::nullopt;
    // The one application asked for, else the first of the reference by the application's key.
    const QString onlyThat = only ? QStringLiteral(" AND b.npCtrId = ? AND b.npRegProcId = ?") : QString();
    // The values are bound by position: the reference first, then the two ids in the order
    // onlyThat names them. Both queries below share this list, so their conditions must keep that
    // order.
    QVariantList values{ref};
    if (only)
        values << only->ctrId << only->regProcId;
    LoadedBasicInfo info;
    QSqlQuery q(m_connection.database());
    // The join yields a row only where the register has an entry for the applicant with the
    // application's approved class and its type. No row therefore means not registered, not that
    // the reference is unknown.
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT b.cpLocCode, b.npCtrId, b.npRegProcId, b.vCtrRefNo, b.npApplTypeId,"
                           " a.vpRegNoId, a.vCtrName, a.dYearOfReg, a.nfkClassId, a.nfkCategoryId,"
                           " b.nClassApplied, b.vAppName, b.nCategoryId, b.dApprovedDate, b.nClassApproved"
                           " FROM regContractors a JOIN regProcessing b"
                           " ON a.npCtrId = b.npCtrId AND a.nfkClassId = b.nClassApproved"
                           " AND a.nfkTypeId = b.nTypeId WHERE ") +
                referenceIs(QStringLiteral("b.vCtrRefNo")) + onlyThat +
                QStringLiteral(" ORDER BY b.npCtrId, b.npRegProcId, a.vpRegNoId"),
            values, error))
        return std::nullopt;
    // Copies columns of the row `q` stands on, keyed by column name. It holds `q` by reference, so
    // it serves both queries but must be called after next() succeeded and before `q` is run
    // again.
    const auto keep = [&q](std::initializer_list<std::pair<int, const char*>> columns) {
        QVariantMap read;
        for (const auto& [i, name] : columns)
            read.insert(QString::fromLatin1(name), q.value(i));
        return RowAsRead::of(read);
    };
    if (q.next()) {
        info.registered = true;
        info.appRead = keep({{3, "vCtrRefNo"},
                             {4, "npApplTypeId"},
                             {10, "nClassApplied"},
                             {11, "vAppName"},
                             {12, "nCategoryId"},
                             {13, "dApprovedDate"},
                             {14, "nClassApproved"}});
        info.registerRead = keep(
            {{5, "vpRegNoId"}, {6, "vCtrName"}, {7, "dYearOfReg"}, {8, "nfkClassId"}, {9, "nfkCategoryId"}});
        info.regNo = q.value(5).toString().trimmed();
        info.name = q.value(6).toString();
        // The date comes from the register's dYearOfReg; the application's own dApprovedDate is
        // kept only in appRead.
        info.approvalDate = toDate(q.value(7));
        info.classApproved = q.value(8).toLongLong();
        info.category = q.value(9).toLongLong();
        info.classApplied = q.value(10).toLongLong();
    } else {
        // Without a register entry the application is read alone. The alias b stays because the
        // shared condition names its columns by it. The first five columns stand in the same order
        // as in the query above, which the common reads after this branch depend on.
        if (!m_connection.exec(
                q,
                QStringLiteral("SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId,"
                               " vAppName, nClassApplied, nCategoryId FROM regProcessing b WHERE ") +
                    referenceIs(QStringLiteral("b.vCtrRefNo")) + onlyThat +
                    QStringLiteral(" ORDER BY npCtrId, npRegProcId"),
                values, error))
            return std::nullopt;
        if (!q.next())
            return std::nullopt;
        info.appRead = keep({{3, "vCtrRefNo"},
                             {4, "npApplTypeId"},
                             {5, "vAppName"},
                             {6, "nClassApplied"},
                             {7, "nCategoryId"}});
        // The register's fields have no source here: registerRead, approvalDate and classApproved
        // keep their initial values, and checkBasicInfo tests the latter two only for a registered
        // applicant.
        info.regNo = changeinfo::kNotRegisteredNo;
        info.name = q.value(5).toString();
        info.classApplied = q.value(6).toLongLong();
        info.category = q.value(7).toLongLong();
    }
    info.app.locCode = q.value(0).toString().trimmed();
    info.app.ctrId = q.value(1).toLongLong();
    info.app.regProcId = q.value(2).toLongLong();
    info.app.refNo = q.value(3).toString().trimmed();
    info.app.applTypeId = q.value(4).toLongLong();
    const auto path = RenameReferenceNo(m_connection).pathOf(ref, error);
    if (!path)
        return std::nullopt;
    info.path = *path;
    // The profile set is chosen by info.app, so this read has to follow the filling of its fields.
    // A failure here drops the whole result rather than returning it half read.
    if (!readSet(m_connection, RenameReferenceNo::profileSet(info.app), &info.profileRead, error))
        return std::nullopt;
    return info;
}

// The comparison depends on the database engine, so the queries here take it from one place; the
// callers bind one value for it.
QString ChangeInfoStore::referenceIs(const QString& column) const
{
    return dialect::referenceEquals(m_connection.engine(), column);
}

// Gives the first rule broken, in the order tested, as the message and the object name of the box
// concerned; nullopt means that no rule was broken. A class or category of 0 counts as none
// chosen.
std::optional<BasicInfoCheck> checkBasicInfo(const BasicInfoInput& input)
{
    // A name or number of blanks is none: it would be stored empty.
    if (input.name.trimmed().isEmpty())
        return BasicInfoCheck{changeinfo::kNameBlank, QStringLiteral("txtChgName")};
    if (input.regNo.trimmed().isEmpty())
        return BasicInfoCheck{changeinfo::kRegNoBlank, QStringLiteral("txtChgRegNo")};
    // Today itself is accepted: with today the 10th, an approval date of the 10th passes and the
    // 11th is refused.
    if (input.registered && input.approvalDate > input.today)
        return BasicInfoCheck{changeinfo::kFutureDate, QStringLiteral("dtpAppDate")};
    if (input.category == 0)
        return BasicInfoCheck{changeinfo::kNoCategory, QStringLiteral("dcbCntrctCat")};
    if (input.classApplied == 0)
        return BasicInfoCheck{changeinfo::kNoClassApplied, QStringLiteral("dcbCntrctClassApp")};
    if (input.registered && input.classApproved == 0)
        return BasicInfoCheck{changeinfo::kNoClassApproved, QStringLiteral("dcbClassApprove")};
    return std::nullopt;
}

} // namespace vek
