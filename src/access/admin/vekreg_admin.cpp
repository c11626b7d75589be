// vekreg-admin: sets up the users of the registration program (users, offices, module rights,
// passwords) and records the cashier's receipts. Every command but the very first user needs an
// administrator's sign-in. Passwords are read from the terminal without echo, or line by line
// from standard input with --password-stdin; never from the command line.

#include "access/AccessTexts.h"
#include "access/PasswordHash.h"
#include "access/UserStore.h"
#include "access/admin/ServerAdmin.h"
#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/sys/DatabaseFiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace vek;
using namespace vek::access;

namespace {

// Built on first use and kept for the whole run, so that the progress lines of the migrations and
// the results of a command go through one buffer in the order they were written.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

// Takes prompts and refusals, which keeps them out of the tab-separated lines that list-users
// writes to standard output.
QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Set once in main, before a password is read. It is a file-level flag because readSecret and
// readNewPassword are also handed to runOnServer as callbacks, and their signatures have no room
// for it.
bool g_passwordStdin = false;

// A password typed without echo, or the next line of standard input with --password-stdin.
// Nothing when there is neither a terminal nor that option (the tool says so).
std::optional<QString> readSecret(const QString& prompt)
{
    std::string line;
    // Nothing is returned here only for a missing terminal. An empty line or the end of the input
    // gives an empty string instead, which the callers pass on to be checked like any other
    // password.
    if (!g_passwordStdin && !isatty(STDIN_FILENO)) {
        err() << texts::kNoTerminal << Qt::endl;
        return std::nullopt;
    }
    if (g_passwordStdin) {
        std::getline(std::cin, line);
    } else {
        // The prompt has no line end, so it must be flushed by hand or the user would face a
        // silent terminal.
        err() << prompt << Qt::flush;
        termios old{};
        // The settings found here are kept whole, so that the restore below brings back the user's
        // own terminal mode and not an assumed default.
        tcgetattr(STDIN_FILENO, &old);
        termios silent = old;
        // Only the echo bit is cleared; line editing stays on, so backspace works while the
        // password is typed.
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
        std::getline(std::cin, line);
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The Enter key was not echoed either, so the line is ended here; otherwise the next
        // message would follow the prompt on the same line.
        err() << Qt::endl;
    }
    // getline strips the line feed but not a carriage return before it. Input with Windows line
    // ends would otherwise turn "abc" into "abc\r" and no longer match.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString secret = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    return secret;
}

// The outcome is in `problem`, which is written on both paths: empty means the password may be
// used. Callers must test it and not the returned text, because a password that checkNewPassword
// refuses is returned too.
QString readNewPassword(const QString& userId, QString* problem)
{
    const auto first = readSecret(QStringLiteral("New password for %1: ").arg(userId));
    const auto second =
        !first || g_passwordStdin ? first : readSecret(QStringLiteral("Repeat the password: "));
    if (!first || !second) {
        *problem = texts::kNoTerminal;
        return QString();
    }
    *problem = checkNewPassword(*first, *second);
    return *first;
}

// Returns the code it is given, so that a caller can print and leave in one statement. Without a
// code the exit is Refused (3); wrong arguments pass Usage (1).
int fail(const QString& message, int code = Refused)
{
    err() << message << Qt::endl;
    return code;
}

// A refusal of the tool's own reads as its text; a database error in plain words.
int dbFail(const DbError& e)
{
    return fail(e.userText());
}

// Writes a line for each user with four fields parted by tabs: user, location, active or disabled,
// and the modules joined by commas, as in "active" followed by "REG,ADMIN".
void printUsers(UserStore& store)
{
    DbError e;
    const QList<UserRecord> users = store.users(&e);
    // An empty list may also mean that there are no users, so the error is tested and not the size
    // of the list.
    if (e) {
        dbFail(e);
        return;
    }
    for (const UserRecord& u : users)
        out() << u.userId << '\t' << u.locationCode << '\t' << (u.active ? "active" : "disabled") << '\t'
              << u.modules.join(QLatin1Char(',')) << Qt::endl;
}

} // namespace

// Reads the options, settles the data source, and then takes one of two ways. PostgreSQL goes to
// runOnServer, which does the whole command. An embedded database is claimed, opened and migrated
// here; then come, in this order, upgrade, the first user, the sign-in, and the remaining
// commands. Every argument check of a command stands before its write to the store.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Set before the data source is resolved, because Qt builds its default settings and data
    // paths from these two names.
    QCoreApplication::setApplicationName(QStringLiteral("VEK"));
    QCoreApplication::setOrganizationName(QStringLiteral("VEK"));

    QCommandLineParser parser;
    // This text is also what a run without a command prints, through helpText.
    parser.setApplicationDescription(QStringLiteral(
        "Sets up the users of the VEK Registration System and records cashier receipts.\n\n"
        "Commands:\n"
        "  list-users\n"
        "  add-user USER --location CODE [--employee CODE]   (may use the program; the first user is an "
        "administrator)\n"
        "  set-password USER\n"
        "  set-employee USER CODE                           (the Employee row the file movement register "
        "names him by)\n"
        "  disable-user USER | enable-user USER\n"
        "  grant USER [MODULE] | revoke USER [MODULE]         (modules: REG the program, ADMIN this tool,\n"
        "                                                     FMSUPERVISOR the file movement supervisor)\n"
        "  add-location CODE [NAME]\n"
        "  add-receipt RECEIPT_NO [--amount N] [--location CODE] [--date yyyy-MM-dd] [--paid-by NAME]\n"
        "  upgrade                                           (the migrations of this version; on PostgreSQL, "
        "the owner's)\n\n"
        "On a PostgreSQL server, also:\n"
        "  remove-row USER                                  (a row of security_users that names no user)\n"
        "and, run by the database's owner:\n"
        "  setup USER --location CODE [--employee CODE]      (group roles, grants, the first "
        "administrator)"));
    parser.addHelpOption();
    const QCommandLineOption dataSourceOpt(
        QStringLiteral("data-source"), QStringLiteral("The database (default: the program's data source)."),
        QStringLiteral("text"));
    const QCommandLineOption adminOpt(
        QStringLiteral("admin"), QStringLiteral("The administrator who signs in."), QStringLiteral("user"));
    const QCommandLineOption stdinOpt(QStringLiteral("password-stdin"),
                                      QStringLiteral("Read passwords from standard input, one per line."));
    const QCommandLineOption locationOpt(QStringLiteral("location"), QStringLiteral("Location code."),
                                         QStringLiteral("code"));
    const QCommandLineOption employeeOpt(QStringLiteral("employee"), QStringLiteral("Employee code."),
                                         QStringLiteral("code"));
    const QCommandLineOption amountOpt(QStringLiteral("amount"), QStringLiteral("Receipt amount."),
                                       QStringLiteral("n"));
    const QCommandLineOption dateOpt(QStringLiteral("date"), QStringLiteral("Receipt date."),
                                     QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption paidByOpt(QStringLiteral("paid-by"), QStringLiteral("Who paid."),
                                       QStringLiteral("name"));
    parser.addOptions(
        {dataSourceOpt, adminOpt, stdinOpt, locationOpt, employeeOpt, amountOpt, dateOpt, paidByOpt});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    // Ends the program itself on --help, an unknown option or an option without its value, so the
    // lines below see only options that parsed.
    parser.process(app);

    // Must come before the first password is read, on either engine.
    g_passwordStdin = parser.isSet(stdinOpt);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return fail(parser.helpText(), Usage);
    const QString command = args.first();
    // A missing argument gives an empty string, so the commands test for empty text and need not
    // count the arguments.
    const QString subject = args.value(1);

    // The program's own source is resolved first, but its problem counts only when --data-source
    // is not given: an explicit source replaces it, even one that could not be used.
    DataSource source = DataSource::resolve();
    if (parser.isSet(dataSourceOpt)) {
        QString why;
        const auto parsed = DataSource::parse(parser.value(dataSourceOpt), &why);
        if (!parsed)
            return fail(QStringLiteral("Invalid data source: %1").arg(why), Usage);
        source = *parsed;
    } else if (!source.isUsable()) {
        return fail(source.problem, Usage);
    }
    if (source.engine == Engine::PostgreSQL) {
        // The values follow the order of the fields in ServerRequest. Neighbours share a type, so
        // two swapped lines would still compile. An option that is not given has an empty value;
        // the four flags tell that apart from one given as empty text.
        ServerRequest request{source,
                              args,
                              parser.value(adminOpt),
                              parser.value(locationOpt),
                              parser.value(employeeOpt),
                              parser.value(amountOpt),
                              parser.value(dateOpt),
                              parser.value(paidByOpt),
                              parser.isSet(locationOpt),
                              parser.isSet(employeeOpt),
                              parser.isSet(amountOpt),
                              parser.isSet(dateOpt),
                              readSecret,
                              readNewPassword};
        return runOnServer(request, out(), err());
    }
    // Declared before the connection and so destroyed after it.
    EmbeddedDatabaseClaim claim;
    QString claimRefused;
    if (source.isUsable() && !claim.take(source.path, EmbeddedDatabaseClaim::Holder::Tool, &claimRefused))
        return fail(claimRefused);
    Connection cn(QStringLiteral("vekreg_admin"), source);
    MigrationRun migrated;
    bool checked = false;
    // The hook has to be set before open, which runs it. It raises `checked` as its first step, so
    // that a failed open can be told apart: still false means that the migrations were never
    // looked at.
    cn.setOpenHook([&migrated, &checked](Connection& c, DbError* e) {
        checked = true;
        Migrator migrator(schema::migrationFolders());
        // Shows the progress lines while the migrations run, not after them.
        migrator.setProgress([](const QString& line) { out() << line << Qt::endl; });
        return migrator.migrate(c, e, &migrated);
    });
    DbError e;
    if (!cn.open(&e)) {
        // The database could not be opened before its migrations were looked at: none was applied.
        if (!checked && command == QLatin1String("upgrade"))
            return fail(texts::kUpgradeNotOpened.arg(e.userText().trimmed()));
        return dbFail(e);
    }
    // Stands before the commands are told apart, since opening the database for any of them may
    // have applied migrations.
    printMigrationRun(migrated, out());
    // The program's start applies the migrations of an embedded database before anyone signs in,
    // and so does the upgrade.
    if (command == QLatin1String("upgrade")) {
        // The number alone cannot say that the reading failed, so the error decides.
        const int version = Migrator::currentVersion(cn, &e);
        if (e)
            return dbFail(e);
        out() << texts::kUpToDate.arg(version) << Qt::endl;
        return Ok;
    }
    UserStore store(cn);

    // A failed count is kept apart from zero. Taken for zero, it would lead into the branch that
    // asks for no sign-in.
    const auto count = store.userCount(&e);
    if (!count)
        return dbFail(e);

    // The very first user is the first administrator and needs nobody's sign-in.
    if (*count == 0) {
        if (command != QLatin1String("add-user"))
            return fail(QStringLiteral("There is no user yet: add the first administrator with add-user."));
        // The user ID and the location are checked before the password is asked for; the first
        // problem found is the one reported.
        QString problem = checkUserId(subject);
        if (problem.isEmpty())
            problem = checkLocationCode(parser.value(locationOpt));
        if (!problem.isEmpty())
            return fail(problem, Usage);
        const QString password = readNewPassword(subject, &problem);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        // A call that succeeds but leaves this false means that an administrator exists after all,
        // although the count above was zero. That run is refused with code 3.
        bool created = false;
        if (!store.createFirstAdministrator(subject, parser.value(locationOpt), password, &created, &e))
            return dbFail(e);
        if (!created)
            return fail(texts::kAdministratorExists);
        // Shows the location code in the form it is stored in, which may differ from what was
        // typed.
        out() << "Added " << subject.trimmed() << " as the first administrator at location "
              << storedLocationCode(parser.value(locationOpt)) << '.' << Qt::endl;
        return Ok;
    }

    const QString admin = parser.value(adminOpt).trimmed();
    if (admin.isEmpty())
        return fail(QStringLiteral("Name the administrator who signs in with --admin."), Usage);
    // On standard input this takes the first line, before a new password that the command may
    // need.
    const auto adminPassword = readSecret(QStringLiteral("Password of %1: ").arg(admin));
    if (!adminPassword)
        return Usage;
    // Two failures with different exits: a database error ends with 3, while no error and no user
    // means a wrong sign-in and ends with 2.
    const auto signedIn = store.authenticate(admin, *adminPassword, &e);
    if (e)
        return dbFail(e);
    if (!signedIn)
        return fail(texts::kSignInFailed, SignInFailed);
    // False stands for both a missing right and a failed query. The error tells them apart, and a
    // missing right leaves with 2 like a failed sign-in.
    if (!store.hasRight(signedIn->userId, kAdministrationModule, &e))
        return e ? dbFail(e) : fail(texts::kNoAdminRight, SignInFailed);
    // The user ID as the store returned it, not as typed after --admin. The writes below hand it
    // on as the one who made the change, except revoke, which takes no such argument.
    const QString by = signedIn->userId;

    // Handled before the check of the subject because it takes none.
    if (command == QLatin1String("list-users")) {
        printUsers(store);
        return Ok;
    }
    if (subject.trimmed().isEmpty())
        return fail(QStringLiteral("%1 needs a subject; see --help.").arg(command), Usage);

    if (command == QLatin1String("add-user")) {
        QString problem = checkUserId(subject);
        if (problem.isEmpty())
            problem = checkLocationCode(parser.value(locationOpt));
        // The employee code is optional, but when given it must be a whole number: "12a" and an
        // empty text are both refused.
        if (problem.isEmpty() && parser.isSet(employeeOpt)) {
            bool isNumber = false;
            parser.value(employeeOpt).trimmed().toLongLong(&isNumber);
            if (!isNumber)
                problem = texts::kEmployeeNotNumber;
        }
        if (!problem.isEmpty())
            return fail(problem, Usage);
        // Asked before the password is typed; the save checks again.
        if (!store.locationKnown(parser.value(locationOpt), &e))
            return dbFail(e);
        const QString password = readNewPassword(subject, &problem);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        // A new user starts with the registration module alone; further modules come through
        // grant.
        const NewUser user{
            subject, parser.value(locationOpt), parser.value(employeeOpt), {kRegistrationModule}, false};
        if (!store.addUser(user, password, by, &e))
            return dbFail(e);
        out() << "Added " << subject.trimmed() << " at location "
              << storedLocationCode(parser.value(locationOpt)) << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("set-password")) {
        QString problem;
        const QString password = readNewPassword(subject, &problem);
        if (!problem.isEmpty())
            return fail(problem, Usage);
        if (!store.setPassword(subject, password, by, &e))
            return dbFail(e);
        out() << "The password of " << subject.trimmed() << " is set." << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("set-employee")) {
        // The conversion only tests the code. The text itself is stored, so "007" is passed on
        // with its zeros. A missing code is empty and fails the same test.
        const QString code = args.value(2).trimmed();
        bool isNumber = false;
        code.toLongLong(&isNumber);
        if (!isNumber)
            return fail(texts::kEmployeeNotNumber, Usage);
        if (!store.setEmployeeCode(subject, code, by, &e))
            return dbFail(e);
        out() << "The employee code of " << subject.trimmed() << " is " << code << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("disable-user") || command == QLatin1String("enable-user")) {
        const bool enable = command == QLatin1String("enable-user");
        // Compared without regard to case and through userKey, so that another spelling of one's
        // own name is caught too. Enabling oneself is let through.
        if (!enable && userKey(subject).compare(by, Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("An administrator cannot disable himself."));
        if (!store.setActive(subject, enable, by, &e))
            return dbFail(e);
        out() << "User " << subject.trimmed() << (enable ? " is enabled." : " is disabled.") << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("grant") || command == QLatin1String("revoke")) {
        // Without a third argument the registration module is meant. Upper-casing lets "admin" be
        // written for ADMIN.
        const QString module = args.value(2, kRegistrationModule).trimmed().toUpper();
        if (!isKnownModule(module))
            return fail(QStringLiteral("Unknown module %1 (REG, ADMIN or FMSUPERVISOR).").arg(module), Usage);
        const bool ok = command == QLatin1String("grant") ? store.grant(subject, module, by, &e)
                                                          : store.revoke(subject, module, &e);
        if (!ok)
            return dbFail(e);
        if (command == QLatin1String("grant"))
            out() << "Granted the right " << module << " to " << subject.trimmed() << '.' << Qt::endl;
        else
            out() << "Revoked the right " << module << " from " << subject.trimmed() << '.' << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("add-location")) {
        // The name may be left out; checkLocationName then gets an empty text.
        QString problem = checkLocationCode(subject);
        if (problem.isEmpty())
            problem = checkLocationName(args.value(2));
        if (!problem.isEmpty())
            return fail(problem, Usage);
        if (!store.addLocation(subject, args.value(2), by, &e))
            return dbFail(e);
        out() << "Location " << storedLocationCode(subject) << " is recorded." << Qt::endl;
        return Ok;
    }
    if (command == QLatin1String("add-receipt")) {
        Receipt r;
        r.receiptNo = subject;
        // Without --location the receipt is booked at the office of the administrator who signed
        // in.
        r.locationCode = parser.isSet(locationOpt) ? parser.value(locationOpt) : signedIn->locationCode;
        // Without --amount the field keeps the default of Receipt, and whether that will do is
        // left to checkReceipt.
        if (parser.isSet(amountOpt)) {
            const auto amount = readAmount(parser.value(amountOpt));
            if (!amount)
                return fail(texts::kAmountInvalid, Usage);
            r.amount = *amount;
        }
        if (parser.isSet(dateOpt)) {
            r.date = QDate::fromString(parser.value(dateOpt), Qt::ISODate);
            if (!r.date.isValid())
                return fail(QStringLiteral("The date must be written yyyy-MM-dd."), Usage);
        }
        r.paidBy = parser.value(paidByOpt);
        // Runs after all the options are filled in, so it judges the receipt as it would be
        // stored.
        if (const QString problem = checkReceipt(r); !problem.isEmpty())
            return fail(problem, Usage);
        if (!store.recordReceipt(r, by, &e))
            return dbFail(e);
        out() << "Receipt " << subject.trimmed() << " is recorded." << Qt::endl;
        return Ok;
    }
    // Reached by a name that matched no command, and only after a sign-in and with a subject
    // given; without one the check above has already answered.
    return fail(QStringLiteral("Unknown command %1; see --help.").arg(command), Usage);
}
