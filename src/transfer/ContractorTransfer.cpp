#include "ContractorTransfer.h"

#include "platform/db/Dialect.h"

#include <QSqlQuery>

namespace vek {

namespace {

ApplicationMatch anyApplication(const QString& locCode)
{
    ApplicationMatch match;
    match.locCode = locCode;
    match.anyLocation = true;
    match.excludeTemporary = false;
    match.excludeStale = false;
    return match;
}

} // namespace

std::optional<ReferenceVerdict> checkTransferReferences(Connection& connection, const QString& source,
                                                        const QString& destination, const QString& locCode,
                                                        DbError* error)
{
    using namespace xtext::transfer;
    ReferenceVerdict verdict;
    const QString from = source.trimmed();
    const QString to = destination.trimmed();
    if (from.isEmpty() || to.isEmpty()) {
        verdict.message = kEmptyReferences;
        verdict.focus = from.isEmpty() ? ReferenceVerdict::SourceBox : ReferenceVerdict::DestinationBox;
        return verdict;
    }
    if (from.compare(to, Qt::CaseInsensitive) == 0) {
        verdict.message = kSameReferences;
        verdict.focus = ReferenceVerdict::DestinationBox;
        return verdict;
    }
    // Any application the pick lists offer (every type and status), at any location.
    const ApplicationMatch match = anyApplication(locCode);
    DbError e;
    const auto s = findApplication(connection, from, match, &e);
    if (e.isError()) {
        setError(error, e);
        return std::nullopt;
    }
    const auto d = s ? findApplication(connection, to, match, &e) : std::nullopt;
    if (e.isError()) {
        setError(error, e);
        return std::nullopt;
    }
    if (!s || !d || !s->isValid() || !d->isValid()) {
        verdict.message = kReferenceNotFound;
        verdict.focus =
            (!s || !s->isValid()) ? ReferenceVerdict::SourceBox : ReferenceVerdict::DestinationBox;
        return verdict;
    }
    verdict.refused = false;
    verdict.source = *s;
    verdict.destination = *d;
    verdict.message = s->ctrId == d->ctrId ? kSameContractor : kOtherContractor;
    return verdict;
}

bool applicantNameAndAddress(Connection& connection, const QString& refNo, const QString& locCode,
                             QString* name, QString* address, DbError* error)
{
    const auto key = findApplication(connection, refNo, anyApplication(locCode), error);
    if (!key)
        return false;
    QSqlQuery q(connection.database());
    if (!connection.exec(
            q,
            QStringLiteral("SELECT vAppName, vAppAddress FROM regProcessing WHERE npCtrId = ? AND "
                           "npRegProcId = ?"),
            {key->ctrId, key->regProcId}, error) ||
        !q.next())
        return false;
    *name = q.value(0).toString();
    *address = q.value(1).toString();
    return true;
}

QString transferListSql(Engine engine)
{
    return QStringLiteral("SELECT vCtrRefNo, vAppName FROM regProcessing WHERE cpLocCode = ? ORDER BY ") +
           dialect::caseInsensitiveOrder(engine, QStringLiteral("vAppName")) + QStringLiteral(", ") +
           dialect::caseInsensitiveOrder(engine, QStringLiteral("vCtrRefNo"));
}

QString overwriteQuestion(const CategorySpec& spec)
{
    return spec.promptLine + QLatin1Char('\n') + xtext::transfer::kOverwrite;
}

QList<TransferStepResult>
ContractorTransfer::run(const AppDetailKey& source, const AppDetailKey& destination,
                        const QList<TransferCategory>& ticked, const QString& userId, const QDate& stampDate,
                        const std::function<bool(const CategorySpec&)>& askOverwrite,
                        const std::function<void(const DbError&)>& showDbError) const
{
    const CopyDetailCategory steps(m_connection);
    QList<TransferStepResult> results;
    for (const CategorySpec& spec : CopyDetailCategory::all()) {
        if (!ticked.contains(spec.id))
            continue;
        StepOutcome outcome;
        bool hadRows = false;
        if (!spec.promptLine.isEmpty()) {
            DbError e;
            const auto has = steps.hasRows(spec.id, destination, &e);
            if (!has) {
                outcome.kind = StepOutcome::NotTransferred;
                outcome.error = e;
                outcome.reason = e.userText();
            } else {
                hadRows = *has;
                if (hadRows && !askOverwrite(spec))
                    outcome.kind = StepOutcome::Declined;
            }
        }
        if (outcome.kind == StepOutcome::Copied)
            outcome = steps.copy(spec.id, source, destination, hadRows, userId, stampDate);
        if (outcome.error.isError() && showDbError)
            showDbError(outcome.error);
        results << TransferStepResult{spec.id, outcome};
    }
    return results;
}

QString ContractorTransfer::closingMessage(const QList<TransferStepResult>& results, bool* allTransferred)
{
    QStringList lines;
    bool copied = false;
    for (const TransferStepResult& r : results) {
        if (r.outcome.kind == StepOutcome::NotTransferred)
            lines << QStringLiteral("%1: %2").arg(CopyDetailCategory::spec(r.category).caption,
                                                  r.outcome.reason);
        copied = copied || r.outcome.kind == StepOutcome::Copied;
    }
    const bool allDeclined = lines.isEmpty() && !copied && !results.isEmpty();
    if (allTransferred)
        *allTransferred = lines.isEmpty() && !allDeclined;
    if (allDeclined)
        return xtext::transfer::kNothingTransferred;
    if (lines.isEmpty())
        return xtext::transfer::kSucceeded;
    return xtext::transfer::kNotTransferred + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace vek
