/*
 * Runs one administration command against the database server and returns its exit code.
 * runOnServer builds a Runner, whose run() opens the connection, lets the open hook migrate or
 * check the schema, and then dispatches. "upgrade" and "setup" require the owner of the schema;
 * the other commands require a connected administrator and go on to administer(). Users and their
 * rights go through RoleStore, locations and receipts through UserStore, both on the one
 * connection the Runner holds. Results go to the output stream and refusals to the error stream.
 */
#include "ServerAdmin.h"

#include "access/AccessTexts.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/Transaction.h"

#include <algorithm>

namespace vek::access {

namespace {

// Carries a single command from sign-in to exit code. Its methods return that code directly, so a
// caller passes on anything other than Ok unchanged.
class Runner
{
public:
    Runner(const ServerRequest& request, QTextStream& out, QTextStream& err)
        : r(request), m_out(out), m_err(err), m_cn(QStringLiteral("vekreg_admin_server"), request.source)
    {}

    int run();

private:
    // Returns the code it was given, so that a refusal is written and ends the command in one
    // return statement. Refused is the default; wrong input passes Usage and a failed sign-in
    // passes SignInFailed.
    int fail(const QString& message, int code = Refused)
    {
        m_err << message << Qt::endl;
        return code;
    }
    int dbFail(const DbError& e) { return fail(e.userText()); }
    // The user the command acts on, checked; empty after a message.
    bool checkNewUser(const QString& userId, QString* problem) const;
    int setUp();
    // The upgrade's: the program's bounds back on every user's role, each user whose own bounds
    // were replaced named (RoleStore::putBoundsBack).
    int putBoundsBack();
    int administer(const QString& command, const QString& subject);

    // The request and both streams are held by reference and must outlive the Runner.
    const ServerRequest& r;
    QTextStream& m_out;
    QTextStream& m_err;
    Connection m_cn;
    MigrationRun m_migrated;
};

// The first problem found wins: user id, then location code, then employee code. The employee code
// is looked at only when the option was given; " 42 " passes because it is trimmed, while "4x" or
// an empty text is refused.
bool Runner::checkNewUser(const QString& userId, QString* problem) const
{
    *problem = checkUserId(userId);
    if (problem->isEmpty())
        *problem = checkLocationCode(r.location);
    if (problem->isEmpty() && r.employeeSet) {
        bool isNumber = false;
        r.employee.trimmed().toLongLong(&isNumber);
        if (!isNumber)
            *problem = QStringLiteral("The employee code must be a number.");
    }
    return problem->isEmpty();
}

// The order matters: the hook is set and the password read before open(), and the ownership or
// administrator check comes before any command does its work.
int Runner::run()
{
    const QString command = r.args.value(0);
    // Opening checks that the tool fits the database, whatever the command, and applies the
    // migrations when the user owns the schema; otherwise it checks that the schema is up to date.
    m_cn.setOpenHook([this](Connection& c, DbError* e) {
        // Each opening fills a run of its own, which is added to the Runner's total, so a later
        // opening would not erase what an earlier one reported.
        MigrationRun run;
        Migrator migrator(schema::migrationFolders());
        migrator.setProgress([this](const QString& line) { m_out << line << Qt::endl; });
        const bool ok = migrator.migrate(c, e, &run);
        m_migrated.applied += run.applied;
        m_migrated.sessionsEnded += run.sessionsEnded;
        m_migrated.sessionsLeft += run.sessionsLeft;
        return ok;
    });
    // The files the data source names are checked before a password is asked for.
    if (const QString problem = optionFileProblem(r.source); !problem.isEmpty())
        return fail(problem);
    // With an administrator id the connection signs in as that user's role, through a copy of the
    // data source since the request is const. Without one the data source is used as it stands and
    // no password is asked for here.
    if (!r.adminId.trimmed().isEmpty()) {
        DataSource as = r.source;
        as.user = roles::roleName(r.adminId);
        m_cn.setDataSource(as);
        const auto password = r.readSecret(QStringLiteral("Password of %1: ").arg(r.adminId.trimmed()));
        if (!password)
            return Usage;
        m_cn.setPassword(*password);
    }
    DbError e;
    // A refused login gets its own exit code and text, so that a wrong password can be told from a
    // server that can't be reached or a schema that doesn't fit.
    if (!m_cn.open(&e))
        return e.kind == DbErrorKind::LoginRefused ? fail(texts::kSignInFailed, SignInFailed) : dbFail(e);
    printMigrationRun(m_migrated, m_out);

    if (command == QLatin1String("upgrade")) {
        // Two different negatives: an empty result means the question itself failed and e holds
        // the reason, while false means the connected role is not the owner.
        const auto owner = roles::ownsSchema(m_cn, &e);
        if (!owner)
            return dbFail(e);
        if (!*owner)
            return fail(QStringLiteral("Only the owner of the database upgrades it."));
        // What every upgrade does after its migrations runs in one transaction under the migration
        // lock, which a second upgrade started meanwhile waits for rather than doing the same at the
        // same time. Rows written with keys of their own (a restore, an import) leave a table's
        // counter for new keys behind them: every upgrade moves the counters past the largest keys
        // stored.
        Transaction steps(m_cn);
        if (!steps)
            return dbFail(steps.error());
        // Tells whether there is a role to give back afterwards; resetRole is called only when it
        // is set.
        bool asOwner = false;
        if (!roles::actAsOwner(m_cn, &asOwner, &e))
            return dbFail(e);
        Migrator migrator(schema::migrationFolders());
        migrator.setProgress([this](const QString& line) { m_out << line << Qt::endl; });
        // The chain stops at the first failure, leaving its reason in e. The lock must come first,
        // since the two steps after it rely on no second upgrade doing the same work.
        const bool synced = migrator.holdMigrationLock(m_cn, steps, &e) &&
                            Migrator::syncIdentities(m_cn, &e) && migrator.runEveryUpgrade(m_cn, &e);
        // The role is given back before the result is looked at, so it happens on success and
        // failure alike, and the keeper's renewal and the bounds below run as the connected role
        // rather than as the owner.
        if (asOwner)
            roles::resetRole(m_cn);
        if (!synced)
            return dbFail(e);
        // The role keeper's functions of this version (a superuser's upgrade renews them).
        bool renewed = false;
        if (!RoleStore(m_cn).renewKeeper(&renewed, &e))
            return dbFail(e);
        if (renewed)
            m_out << "The role keeper's functions are renewed." << Qt::endl;
        // Works on the same connection, so it is part of the transaction opened above.
        if (const int failed = putBoundsBack(); failed != Ok)
            return failed;
        // Receipts stored before receipts had a key to their location stay; each at a location
        // not recorded is named, with the way to record it.
        if (!roles::actAsOwner(m_cn, &asOwner, &e))
            return dbFail(e);
        const auto strays = UserStore(m_cn).receiptsAtUnknownLocations(&e);
        if (asOwner)
            roles::resetRole(m_cn);
        if (!strays)
            return dbFail(e);
        if (!steps.commit(&e))
            return dbFail(e);
        // The stray receipts were collected inside the transaction but are listed only once the
        // commit has succeeded.
        for (const Receipt& stray : *strays)
            m_out << texts::kReceiptAtUnknownLocation.arg(stray.receiptNo, stray.locationCode) << Qt::endl;
        // The version is a plain number with no value for failure, so e is what tells whether it
        // was read.
        const int version = Migrator::currentVersion(m_cn, &e);
        if (e)
            return dbFail(e);
        m_out << texts::kUpToDate.arg(version) << Qt::endl;
        return Ok;
    }
    // Handled before the administrator check below, because setting up is what names an
    // administrator; setUp() asks for ownership of the schema instead.
    if (command == QLatin1String("setup"))
        return setUp();

    RoleStore store(m_cn);
    const auto admin = store.connectedAsAdministrator(&e);
    if (!admin)
        return dbFail(e);
    if (!*admin)
        return fail(texts::kNoAdminRight, SignInFailed);
    const QString subject = r.args.value(1);
    // Only list-users works without a subject. A mistyped command without one is answered here
    // too; with one it reaches the end of administer().
    if (command != QLatin1String("list-users") && subject.trimmed().isEmpty())
        return fail(QStringLiteral("%1 needs a subject; see --help.").arg(command), Usage);
    return administer(command, subject);
}

// Prints one line for each user whose own bounds were replaced, and nothing when there was none.
int Runner::putBoundsBack()
{
    QList<std::pair<QString, QString>> putBack;
    DbError e;
    if (!RoleStore(m_cn).putBoundsBack(&putBack, &e))
        return dbFail(e);
    for (const auto& [user, bounds] : std::as_const(putBack))
        m_out << texts::kBoundsPutBack.arg(user, bounds) << Qt::endl;
    return Ok;
}

// Ownership, the user's details and the password are all settled before the store is called, so a
// refusal up to there leaves the server as it was.
int Runner::setUp()
{
    DbError e;
    const auto owner = roles::ownsSchema(m_cn, &e);
    if (!owner)
        return dbFail(e);
    if (!*owner)
        return fail(QStringLiteral("Only the owner of the database sets it up."));
    const QString adminId = r.args.value(1);
    QString problem;
    if (!checkNewUser(adminId, &problem))
        return fail(problem, Usage);
    // Failure is reported through the problem text, which is empty at this point because
    // checkNewUser passed.
    const QString password = r.readNewPassword(adminId, &problem);
    if (!problem.isEmpty())
        return fail(problem, Usage);
    RoleStore::SetUpReport report;
    RoleStore store(m_cn);
    // No module rights are listed, and locationMayBeNew keeps its default of true, so the first
    // administrator's location need not be recorded yet.
    if (!store.setUp(NewUser{adminId, r.location, r.employee, {}}, password, &report, &e))
        return dbFail(e);
    m_out << "The server is set up; " << adminId.trimmed() << " administers." << Qt::endl;
    for (const QString& user : std::as_const(report.carriedOver))
        m_out << "Carried over " << user << ": give a new password with set-password." << Qt::endl;
    for (const QString& user : std::as_const(report.leftOut))
        m_out << "Not carried over " << user
              << ": the server has a role of this name, or it cannot be a login role." << Qt::endl;
    return Ok;
}

int Runner::administer(const QString& command, const QString& subject)
{
    RoleStore store(m_cn);
    UserStore rows(m_cn);
    // The server's name for the connected role, handed on as the author of the change to the calls
    // that take one.
    const QString by = m_cn.scalar(QStringLiteral("SELECT current_user")).toString();
    DbError e;
    if (command == QLatin1String("list-users")) {
        // Every user's login role and every row, as the server has them: a role without a row and
        // a row without a role say so, and how to mend them.
        const QList<UserRecord> users = store.users(&e);
        // An empty list is a valid answer, so the error is tested and not the list.
        if (e)
            return dbFail(e);
        for (const UserRecord& u : users) {
            // Fields are separated by tabs: id, location, state, rights, then any remarks. A
            // missing login role is tested before the active flag, so a row without a role is
            // never shown as "active".
            m_out << u.userId << '\t' << u.locationCode << '\t'
                  << (!u.loginRole ? "no login role"
                      : u.active   ? "active"
                                   : "disabled")
                  << '\t' << u.modules.join(QLatin1Char(','));
            // At most one of these three remarks is printed, a role outside the keeper taking
            // precedence. The remark on the user's own bounds is independent and may follow it.
            if (!u.kept)
                m_out << '\t' << texts::kOutsideKeeper.arg(u.mend);
            else if (!u.loginRole)
                m_out << '\t' << texts::kNoLoginRole.arg(u.userId, u.locationCode);
            else if (!u.recorded)
                m_out << '\t' << texts::kNoUserRow.arg(u.userId);
            if (!u.ownBounds.isEmpty())
                m_out << '\t' << texts::kOwnBounds.arg(u.ownBounds);
            m_out << Qt::endl;
        }
        return Ok;
    }
    if (command == QLatin1String("add-user")) {
        QString problem;
        if (!checkNewUser(subject, &problem))
            return fail(problem, Usage);
        // Asked before the password is typed; the save checks again.
        if (!rows.locationKnown(r.location, &e))
            return dbFail(e);
        // A new user starts with the registration right alone. The last value forbids a new
        // location, unlike in setUp().
        const NewUser user{subject, r.location, r.employee, {kRegistrationModule}, false};
        // A user's login role without a row gets his row, and keeps his password and rights.
        const QList<UserRecord> users = store.users(&e);
        if (e)
            return dbFail(e);
        // Both ids are turned into role names before comparing, so two spellings that give the
        // same role count as the same user. A role outside the keeper does not match and takes the
        // path of a new user.
        const bool rowless = std::any_of(users.cbegin(), users.cend(), [&](const UserRecord& u) {
            return u.loginRole && u.kept && !u.recorded &&
                   roles::roleName(u.userId) == roles::roleName(subject);
        });
        if (rowless) {
            if (!store.recordRow(user, &e))
                return dbFail(e);
            m_out << "Recorded the row of " << subject.trimmed() << "; his password and rights are unchanged."
                  << Qt::endl;
            return Ok;
        }
        const QString password = r.readNewPassword(subject, &problem);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        if (!store.addUser(user, password, &e))
            return dbFail(e);
        m_out << "Added " << subject.trimmed() << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("remove-row")) {
        if (!store.removeRow(subject, &e))
            return dbFail(e);
        m_out << "Removed the row of " << subject.trimmed() << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("set-password")) {
        QString problem;
        const QString password = r.readNewPassword(subject, &problem);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        if (!store.setPassword(subject, password, &e))
            return dbFail(e);
        m_out << "Password of " << subject.trimmed() << " set." << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("set-employee")) {
        // A missing third argument reads as an empty text, which is not a number and is refused,
        // so this command does not clear a code.
        const QString code = r.args.value(2).trimmed();
        bool isNumber = false;
        code.toLongLong(&isNumber);
        if (!isNumber)
            return fail(texts::kEmployeeNotNumber, Usage);
        if (!store.setEmployeeCode(subject, code, by, &e))
            return dbFail(e);
        m_out << "Employee code of " << subject.trimmed() << " set to " << code << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("disable-user") || command == QLatin1String("enable-user")) {
        const bool enable = command == QLatin1String("enable-user");
        // Filled by setActive with the number of sessions ended; it selects the wording below,
        // with separate texts for 0, for 1 and for more, such as 3.
        int ended = 0;
        if (!store.setActive(subject, enable, &e, &ended))
            return dbFail(e);
        const QString user = subject.trimmed();
        if (enable)
            m_out << user << " enabled." << Qt::endl;
        else
            m_out << (ended == 0   ? texts::kDisabledWithoutSessions.arg(user)
                      : ended == 1 ? texts::kDisabledAfterOneSession.arg(user)
                                   : texts::kDisabledAfterSessions.arg(user).arg(ended))
                  << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("grant") || command == QLatin1String("revoke")) {
        // Without a third argument the registration right is meant. Trimming and capitals let "
        // admin " pass as ADMIN, but an argument given as empty text is not replaced by the
        // default and is refused as unknown.
        const QString module = r.args.value(2, kRegistrationModule).trimmed().toUpper();
        if (!isKnownModule(module))
            return fail(QStringLiteral("Unknown module %1 (REG, ADMIN or FMSUPERVISOR).").arg(module), Usage);
        const bool ok = command == QLatin1String("grant") ? store.grant(subject, module, &e)
                                                          : store.revoke(subject, module, &e);
        if (!ok)
            return dbFail(e);
        m_out << command << ' ' << module << ' ' << subject.trimmed() << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("add-location")) {
        const QString problem = checkLocationCode(subject);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        // Without a third argument the name is empty, and the location is then named by its code.
        if (!rows.addLocation(subject, r.args.value(2), by, &e))
            return dbFail(e);
        m_out << "Location " << subject.trimmed() << " recorded." << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("add-receipt")) {
        Receipt receipt;
        receipt.receiptNo = subject;
        // A location given as an option wins; otherwise the receipt goes to the location of the
        // signed-in user. If no record of that user is found the code stays empty, and
        // recordReceipt decides.
        if (r.locationSet) {
            receipt.locationCode = r.location;
        } else {
            const auto me = store.signedInUser(&e);
            if (e)
                return dbFail(e);
            receipt.locationCode = me ? me->locationCode : QString();
        }
        // Without the option the amount stays 0, which a receipt may have. Given, "12.50" is read
        // as 12.5, while "12.345" or "-3" ends the command before anything is stored.
        if (r.amountSet) {
            const auto amount = readAmount(r.amount);
            if (!amount)
                return fail(texts::kAmountInvalid, Usage);
            receipt.amount = *amount;
        }
        if (r.dateSet) {
            // A day that doesn't exist, such as 2023-02-30, gives an invalid date and is refused.
            // Without the option the date stays null.
            receipt.date = QDate::fromString(r.date, Qt::ISODate);
            if (!receipt.date.isValid())
                return fail(QStringLiteral("The date must be written yyyy-MM-dd."), Usage);
        }
        receipt.paidBy = r.paidBy;
        if (!rows.recordReceipt(receipt, by, &e))
            return dbFail(e);
        m_out << "Receipt " << subject.trimmed() << " recorded." << Qt::endl;
        return Ok;
    }
    // Reached only when no branch above matched; each of them returns.
    return fail(QStringLiteral("Unknown command %1; see --help.").arg(command), Usage);
}

} // namespace

// Each list has its own line and an empty one prints nothing, so an opening that changed nothing
// stays silent.
void printMigrationRun(const MigrationRun& run, QTextStream& out)
{
    if (!run.applied.isEmpty())
        out << texts::kMigrationsApplied.arg(run.applied.join(QStringLiteral(", "))) << Qt::endl;
    if (!run.sessionsEnded.isEmpty())
        out << texts::kSessionsEnded.arg(run.sessionsEnded.join(QStringLiteral(", "))) << Qt::endl;
    if (!run.sessionsLeft.isEmpty())
        out << texts::kSessionsLeft.arg(run.sessionsLeft.join(QStringLiteral(", "))) << Qt::endl;
}

// The Runner, and the connection it owns, live only for this call.
int runOnServer(const ServerRequest& request, QTextStream& out, QTextStream& err)
{
    Runner runner(request, out, err);
    return runner.run();
}

} // namespace vek::access
