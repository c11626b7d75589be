/*
 * Turns the two typed references into application keys, copies the ticked categories from one
 * application to the other, and words the result. A run has two phases: it first reads each
 * destination and asks the user with no transaction open, then locks, checks and writes inside one
 * transaction. A list of plan entries, one per ticked category, carries what was read and the
 * outcome from the first phase to the second. Those outcomes, in step order, are what the closing
 * message is built from. The copying itself is done by CopyDetailCategory.
 */
#include "ContractorTransfer.h"

#include "platform/db/Dialect.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

namespace {

// Switches off the temporary and stale filters, so a lookup is not narrowed by status. The
// location code is still filled in, because a caller can clear anyLocation on a copy and search
// that location alone.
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
    // Both references are compared and looked up trimmed, so " AB/7 " and "ab/7" count as the same
    // application and are refused before any query runs.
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
    // Any application the pick lists offer (every type and status): the source at any location,
    // the destination at the user's.
    const ApplicationMatch match = anyApplication(locCode);
    ApplicationMatch here = match;
    here.anyLocation = false;
    DbError e;
    const auto s = findApplication(connection, from, match, &e);
    if (e.isError()) {
        setError(error, e);
        return std::nullopt;
    }
    // The destination is looked up only when the source lookup returned something; otherwise the
    // refusal below already points at the source box.
    const auto d = s ? findApplication(connection, to, here, &e) : std::nullopt;
    if (e.isError()) {
        setError(error, e);
        return std::nullopt;
    }
    // This second search only picks the better wording: a destination that exists at another
    // location is named with that location instead of being reported as not found. It is skipped
    // when the source is bad, since the source is then reported first.
    if (s && s->isValid() && (!d || !d->isValid())) {
        const auto elsewhere = findApplication(connection, to, match, &e);
        if (e.isError()) {
            setError(error, e);
            return std::nullopt;
        }
        if (elsewhere && elsewhere->isValid()) {
            // Both values go in through one arg call, so a typed reference that itself contains
            // "%2" is not taken for a placeholder.
            verdict.message = kDestinationElsewhere.arg(to, elsewhere->locCode.trimmed());
            verdict.focus = ReferenceVerdict::DestinationBox;
            return verdict;
        }
    }
    if (!s || !d || !s->isValid() || !d->isValid()) {
        verdict.message = kReferenceNotFound;
        verdict.focus =
            (!s || !s->isValid()) ? ReferenceVerdict::SourceBox : ReferenceVerdict::DestinationBox;
        return verdict;
    }
    // A verdict starts out refused, so each early return above refuses without saying so. Only
    // this point, with both keys valid, clears the flag and turns the message into a question.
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
    // A failed query and a query without a row both return false; only the failed one has an error
    // to report. The two output strings are written only on success.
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
    // The statement takes one bound value, the location code. The reference number is the second
    // sort key, so applicants with equal names keep a fixed order.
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
    struct Planned
    {
        TransferCategory category;
        DestinationAsRead read;
        StepOutcome outcome;
        bool writes = false;
    };
    QList<Planned> planned;
    // Each category's question, in the steps' order, about what the destination holds as read now;
    // no transaction is open meanwhile.
    for (const CategorySpec& spec : CopyDetailCategory::all()) {
        // The loop follows the order of the specs, not of the ticks, because later steps can
        // depend on earlier ones: the cash step needs the firm row that the main details step may
        // have just written.
        if (!ticked.contains(spec.id))
            continue;
        Planned p{spec.id, {}, {}, false};
        DbError e;
        const auto read = steps.readDestination(spec.id, destination, &e);
        // A destination that can't be read drops only its own category; the others are still asked
        // about and written.
        if (!read) {
            p.outcome.kind = StepOutcome::NotTransferred;
            p.outcome.error = e;
            p.outcome.reason = e.userText();
        } else {
            p.read = *read;
            // The conditions are ordered so that the user is asked only when there is a question
            // and there are rows to lose. A category with an empty prompt line, such as cash in
            // bank, is written without asking.
            if (!spec.promptLine.isEmpty() && read->hasRows() && !askOverwrite(spec))
                p.outcome.kind = StepOutcome::Declined;
            else
                p.writes = true;
        }
        planned << p;
    }
    // Gives one outcome to the categories due to be written. Declined and unreadable ones keep the
    // outcome they got in the first phase.
    const auto every = [&planned](const StepOutcome& outcome) {
        for (Planned& p : planned)
            if (p.writes)
                p.outcome = outcome;
    };
    const auto notTransferred = [](const DbError& e) {
        StepOutcome out;
        out.kind = StepOutcome::NotTransferred;
        out.error = e;
        out.reason = e.kind == DbErrorKind::Conflict ? e.text : e.userText();
        return out;
    };
    // The writes in one transaction: both applications locked, then what the user was asked about
    // checked as read, every category before any write. Another user's change of one refuses the
    // whole transfer and writes nothing; a step that fails otherwise is rolled back alone.
    if (std::any_of(planned.cbegin(), planned.cend(), [](const Planned& p) { return p.writes; })) {
        DbError e;
        Transaction tx(m_connection);
        if (!tx) {
            every(notTransferred(tx.error()));
        } else if (!lockLoadedReferences(m_connection, {source, destination}, &e)) {
            // A reference renamed or removed meanwhile is named in the closing message.
            StepOutcome out;
            // A conflict goes into the reason only and leaves the error unset, so the loop at the
            // end doesn't also pass it to showDbError.
            out.kind = StepOutcome::NotTransferred;
            out.reason = e.kind == DbErrorKind::Conflict ? e.text : e.userText();
            if (e.kind != DbErrorKind::Conflict)
                out.error = e;
            every(out);
        } else {
            // The check of every category must finish before the first write. Main details and
            // cash in bank read the same profile table, so a check made after the first step could
            // take the run's own write for another user's change.
            bool asRead = true;
            for (const Planned& p : std::as_const(planned))
                if (p.writes && !steps.destinationStillAsRead(p.read, &e)) {
                    asRead = false;
                    break;
                }
            if (!asRead) {
                every(notTransferred(e));
            } else {
                for (Planned& p : planned)
                    if (p.writes)
                        p.outcome = steps.copyChecked(p.category, source, destination, p.read.hasRows(),
                                                      userId, stampDate);
            }
            // When the commit fails, nothing of the transaction lasts, so steps that reported
            // Copied are turned into failures. Steps that had already failed keep their own, more
            // exact reason.
            if (asRead && !tx.commit(&e))
                for (Planned& p : planned)
                    if (p.writes && p.outcome.kind == StepOutcome::Copied)
                        p.outcome = notTransferred(e);
        }
    }
    // The database's reasons once the transaction has ended, each once.
    QStringList shown;
    QList<TransferStepResult> results;
    for (const Planned& p : std::as_const(planned)) {
        // Errors are told apart by their text: when one failed commit marks three categories,
        // showDbError is called once, while all three still appear in the results.
        if (p.outcome.error.isError() && showDbError && !shown.contains(p.outcome.error.text)) {
            shown << p.outcome.error.text;
            showDbError(p.outcome.error);
        }
        results << TransferStepResult{p.category, p.outcome};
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
    // Declined categories add no line, so this holds only when there are results and none was
    // copied or failed. One copied category among declined ones is enough for the success text.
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
