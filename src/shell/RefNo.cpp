/*
 * Lays out reference numbers from a definition row in tblControlId and keeps that row's counter. A
 * preview reads the row and changes nothing; a reservation first adds one to the counter, then
 * reads the row back, all within the caller's transaction. Both end in the same layout code, so
 * for the same arguments the number shown and the number stored differ only when the row or the
 * server's date has changed in between. A missing row, an unusable row and a database error stay
 * separate statuses, because each is told to the user differently.
 */
#include "RefNo.h"

#include "ComMod.h"
#include "Session.h"
#include "VEKDatEnv.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/ui/MsgBox.h"

#include <QSqlQuery>
#include <cmath>
#include <limits>
#include <optional>

namespace vek {

namespace {

const QString kWhere = QStringLiteral(
    " WHERE npCtrlId = ? AND cpLocCode = ? AND cpType = 'T' AND vModuleID = ? AND vTblName = ?");

// The values stand in the order of the placeholders in kWhere; change the two together. The update
// in advanceCounter puts its own two values in front of these.
QVariantList keyValues(qint64 contractorTypeId, const QString& locCode, const RefNoModule& module)
{
    return {contractorTypeId, locCode, module.moduleId, module.tableName};
}

// Reads the definition row; false with `found` false when there is none.
bool readDefinition(Connection& connection, const QVariantList& key, RefNoDefinition* definition, bool* found,
                    DbError* error)
{
    DbError e;
    const QVariantList row = connection.firstRowKept(
        QStringLiteral("SELECT nPrePostFix, vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, "
                       "nLastIncreNo FROM tblControlId") +
            kWhere,
        key, &e, found);
    if (e)
        return setError(error, e);
    // A missing row is no database error: the call succeeds with `found` false, and
    // readUsableDefinition turns that into NoDefinition instead of Failed.
    if (!*found)
        return true;
    RefNoDefinition d;
    // A NULL leaves the optional empty instead of becoming 0, so that RefNoDefinitionProblem can
    // name the missing value.
    if (!row.at(0).isNull())
        d.prePostFix = int(row.at(0).toLongLong());
    d.preFix = row.at(1).toString();
    d.postFix = row.at(2).toString();
    d.dateIncluded = !row.at(3).isNull() && row.at(3).toLongLong() != 0;
    // Kept as text because its length, leading zeros included, sets the width of the running
    // number.
    if (!row.at(4).isNull())
        d.sqStartNo = row.at(4).toString();
    if (!row.at(5).isNull())
        d.lastIncreNo = row.at(5).toLongLong();
    *definition = d;
    return true;
}

// The date comes from the database server, so the clock of the user's machine has no part in the
// number. An invalid date means that no value was read, and callers test for that.
QDate serverDateOf(Connection& connection, DbError* error)
{
    bool found = false;
    const QVariant v =
        connection.scalar(QStringLiteral("SELECT ") + dialect::now(connection.engine()), {}, error, &found);
    return found ? toDateTime(v).date() : QDate();
}

RefNoResult failure(RefNoStatus status, const DbError& error)
{
    RefNoResult r;
    r.status = status;
    r.error = error;
    return r;
}

RefNoResult invalid(const QString& problem)
{
    return failure(
        RefNoStatus::InvalidDefinition,
        DbError::make(DbErrorKind::Invalid, QStringLiteral("Invalid Control Number definition: ") + problem));
}

} // namespace

// Temporary registrations count in a row of their own; every other application type shares the
// second key.
RefNoModule RefNoModuleOf(int applicationTypeId)
{
    if (applicationTypeId == kTemporaryRegistrationType)
        return {QStringLiteral("TMP"), QStringLiteral("regTemporary")};
    return {QStringLiteral("REG"), QStringLiteral("regProcessing")};
}

namespace {

// The running number (the start number's base plus the count issued), when the base is a whole
// 64-bit number and the sum, and the counter's next value, do not overflow.
std::optional<qint64> runningNumber(const QString& start, qint64 issued)
{
    const double base = std::trunc(leadingNumber(start));
    constexpr double kLimit = 9.0e18; // below 2^63, so the conversion is exact and defined
    if (!std::isfinite(base) || std::abs(base) >= kLimit)
        return std::nullopt;
    qint64 n = 0;
    // The largest count is refused because the next increment would overflow, and the smallest sum
    // because RefNoFormat takes its absolute value, which 64 bits cannot hold.
    if (issued == std::numeric_limits<qint64>::max() || __builtin_add_overflow(issued, qint64(base), &n) ||
        n == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return n;
}

} // namespace

// An empty text means the definition can be used. RefNoFormat and issued dereference the three
// optionals on the strength of this check.
QString RefNoDefinitionProblem(const RefNoDefinition& definition)
{
    QStringList missing;
    if (!definition.prePostFix)
        missing << QStringLiteral("no prefix/postfix mode");
    if (!definition.sqStartNo)
        missing << QStringLiteral("no start number");
    if (!definition.lastIncreNo)
        missing << QStringLiteral("no last increment number");
    if (definition.sqStartNo && definition.lastIncreNo &&
        !runningNumber(*definition.sqStartNo, *definition.lastIncreNo))
        missing << QStringLiteral("a start number or last increment number too large to count on");
    return missing.join(QStringLiteral(", "));
}

QString RefNoFormat(const RefNoDefinition& definition, const QString& classText, int applicationTypeId,
                    const QDate& serverDate)
{
    if (!RefNoDefinitionProblem(definition).isEmpty())
        return {};
    const QString& start = *definition.sqStartNo;
    // The check above has already computed this sum from the same values, so the optional holds a
    // number.
    const qint64 n = *runningNumber(start, *definition.lastIncreNo);
    // Zeros fill up to the length of the start text: start "0001" with 41 issued gives 1 + 41 =
    // 42, laid out as "0042". A longer number is not cut, so 12345 stays whole. For a negative
    // number one place is kept for the sign, which is put in front after the padding.
    QString running =
        QString::number(std::abs(n)).rightJustified(start.size() - (n < 0 ? 1 : 0), QLatin1Char('0'));
    if (n < 0)
        running.prepend(QLatin1Char('-'));

    QString core = running;
    if (definition.dateIncluded)
        core += QLatin1Char('/') + QString::number(serverDate.year());

    const QString prefix = definition.preFix.trimmed();
    const QString postfix = definition.postFix.trimmed();
    QString refNo;
    // With prefix "A", class text "B", postfix "Z" and core "0042", mode 1 gives "AB/0042", mode 2
    // "0042/Z", mode 3 "AB/0042/Z", and any other mode the core alone.
    switch (*definition.prePostFix) {
    case 1:
        refNo = prefix + classText + QLatin1Char('/') + core;
        break;
    case 2:
        refNo = core + QLatin1Char('/') + postfix;
        break;
    case 3:
        refNo = prefix + classText + QLatin1Char('/') + core + QLatin1Char('/') + postfix;
        break;
    default:
        refNo = core;
        break;
    }
    // Comes after the postfix in every mode. The month is not padded but the year has two digits:
    // March 2024 adds "/3/24".
    if (applicationTypeId == kTemporaryRegistrationType)
        refNo += QLatin1Char('/') + QString::number(serverDate.month()) + QLatin1Char('/') +
                 QString::number(serverDate.year() % 100).rightJustified(2, QLatin1Char('0'));
    return refNo;
}

namespace {

// Reads the definition under `key`; the result to hand back when there is none or it cannot serve.
std::optional<RefNoResult> readUsableDefinition(Connection& connection, const QVariantList& key,
                                                RefNoDefinition* definition)
{
    bool found = false;
    DbError error;
    if (!readDefinition(connection, key, definition, &found, &error))
        return failure(RefNoStatus::Failed, error);
    if (!found)
        return failure(RefNoStatus::NoDefinition, {});
    if (const QString problem = RefNoDefinitionProblem(*definition); !problem.isEmpty())
        return invalid(problem);
    return std::nullopt;
}

// Expects a definition that passed readUsableDefinition and holds the count before this number.
RefNoResult issued(const RefNoDefinition& definition, const QString& classText, int applicationTypeId,
                   const QDate& today)
{
    RefNoResult r;
    r.status = RefNoStatus::Ok;
    r.issuedBefore = *definition.lastIncreNo;
    r.refNo = RefNoFormat(definition, classText, applicationTypeId, today);
    return r;
}

} // namespace

// Takes no number: two previews in a row can show the same one, and another save may use it first.
RefNoResult PreviewRefNo(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                         const QString& classText, int applicationTypeId)
{
    const RefNoModule module = RefNoModuleOf(applicationTypeId);
    RefNoDefinition definition;
    if (auto refused =
            readUsableDefinition(connection, keyValues(contractorTypeId, locCode, module), &definition))
        return *refused;
    DbError error;
    const QDate today = serverDateOf(connection, &error);
    if (!today.isValid())
        return failure(RefNoStatus::Failed, error);
    return issued(definition, classText, applicationTypeId, today);
}

namespace {

RefNoResult outsideTransaction()
{
    return failure(
        RefNoStatus::Failed,
        DbError::make(DbErrorKind::Invalid,
                      QStringLiteral("A reference number is reserved only inside the saving transaction.")));
}

// The counter step of ReserveRefNo and AdvanceRefNoCounter: Ok with the server's date in `today`.
// The update takes the row's lock first: a concurrent save waits here until the other one ends.
RefNoResult advanceCounter(Connection& connection, const QVariantList& key, const QString& userId,
                           QDate* today)
{
    DbError error;
    *today = serverDateOf(connection, &error);
    if (!today->isValid())
        return failure(RefNoStatus::Failed, error);
    int changed = 0;
    // The database adds to its own current value, so no count read earlier can be written back
    // over a newer one.
    if (!connection.execKept(QStringLiteral("UPDATE tblControlId SET nLastIncreNo = nLastIncreNo + 1, "
                                            "vfkUserId = ?, dLast_Update_date = ?") +
                                 kWhere,
                             QVariantList{userId, sqlDate(*today)} + key, &error, &changed))
        return failure(RefNoStatus::Failed, error);
    // No row matched the key, so there is nothing to count on.
    if (changed < 1)
        return failure(RefNoStatus::NoDefinition, {});
    RefNoResult r;
    r.status = RefNoStatus::Ok;
    return r;
}

} // namespace

// Counts one number as used without reading the definition or laying out a text, so an Ok result
// carries no number.
RefNoResult AdvanceRefNoCounter(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                                int applicationTypeId, const QString& userId)
{
    if (connection.transactionDepth() < 1)
        return outsideTransaction();
    QDate today;
    return advanceCounter(connection, keyValues(contractorTypeId, locCode, RefNoModuleOf(applicationTypeId)),
                          userId, &today);
}

RefNoResult ReserveRefNo(Connection& connection, qint64 contractorTypeId, const QString& locCode,
                         const QString& classText, int applicationTypeId, const QString& userId)
{
    if (connection.transactionDepth() < 1)
        return outsideTransaction();
    const QVariantList key = keyValues(contractorTypeId, locCode, RefNoModuleOf(applicationTypeId));

    // A savepoint, so that a definition found unusable leaves the counter as it was.
    Transaction step(connection);
    if (!step)
        return failure(RefNoStatus::Failed, step.error());
    QDate today;
    if (RefNoResult advanced = advanceCounter(connection, key, userId, &today); !advanced.ok())
        return advanced;

    // Read after the update, so the count includes this reservation: 41 became 42, and taking one
    // off gives 41 again, the count a preview would have used.
    DbError error;
    RefNoDefinition definition;
    if (auto refused = readUsableDefinition(connection, key, &definition))
        return *refused;
    *definition.lastIncreNo -= 1; // laid out from the count before this number
    // Ends only the savepoint. The caller's transaction still decides, and rolling it back also
    // takes back the increment.
    if (!step.commit(&error))
        return failure(RefNoStatus::Failed, error);

    return issued(definition, classText, applicationTypeId, today);
}

// Previews for the session's location on the shared connection. A missing definition shows no box
// here and is told only through `status`, which may be null; the caller can word it with
// ShowRefNoProblem.
QString GenerateRefNo(qint64 contractorTypeId, const QString& classText, int applicationTypeId,
                      RefNoStatus* status)
{
    const RefNoResult r = PreviewRefNo(cnVEK(), contractorTypeId, gstrLocCode, classText, applicationTypeId);
    if (status)
        *status = r.status;
    if (r.status == RefNoStatus::InvalidDefinition || r.status == RefNoStatus::Failed)
        ShowDbError(r.error);
    return r.ok() ? r.refNo : QString();
}

void ShowRefNoProblem(const RefNoResult& result, const QString& typeText)
{
    switch (result.status) {
    case RefNoStatus::Ok:
        return;
    case RefNoStatus::NoDefinition:
        MsgBox(refnotext::noDefinition(typeText), vb::Critical | vb::OKOnly, refnotext::kTitle);
        return;
    case RefNoStatus::InvalidDefinition:
    case RefNoStatus::Failed:
        ShowDbError(result.error);
        return;
    }
}

// Adds a note when the stored number is not the one shown before saving, as when "AB/0042" was
// shown and "AB/0043" stored. Outer blanks and letter case do not count as a difference, and an
// empty `shown` means there was no number to correct.
QString savedWithNumber(const QString& saved, const QString& shown, const QString& stored)
{
    if (shown.trimmed().isEmpty() || shown.trimmed().compare(stored.trimmed(), Qt::CaseInsensitive) == 0)
        return saved;
    return saved + QStringLiteral("\n\n") + refnotext::kStoredAsOther.arg(shown.trimmed(), stored.trimmed());
}

} // namespace vek
