#pragma once

#include "platform/db/Amounts.h"

#include <QLocale>
#include <QString>

// The texts of the access-control component's dialogs and messages, in one place.
namespace vek::access::texts {

inline const QString kSignInTitle = QStringLiteral("Sign In");
inline const QString kSignInHeading = QStringLiteral("VEK Registration System");
inline const QString kUserIdLabel = QStringLiteral("&User ID:");
inline const QString kPasswordLabel = QStringLiteral("&Password:");
inline const QString kOk = QStringLiteral("OK");
inline const QString kCancel = QStringLiteral("Cancel");
// The one answer to a refused sign-in, whatever the reason.
inline const QString kSignInFailed = QStringLiteral("The sign-in failed.");
// The last refusal, after which the program ends.
inline const QString kSignInFailedThreeTimes =
    QStringLiteral("The sign-in failed three times. The program will close.");
// The admin tool: a user whose password was right but who lacks the administration right.
inline const QString kNoAdminRight =
    QStringLiteral("You have no ADMIN right: only an administrator may use vekreg-admin.");
inline const QString kEmployeeNotNumber = QStringLiteral("The employee code must be a number.");
// An employee code that names no row of Employee.
inline const QString kNoSuchEmployee = QStringLiteral("There is no employee with the code %1.");
// A user signed in whose rights do not include this program.
inline const QString kNoModuleRight = QStringLiteral("You have no right to use this program.");

inline const QString kFirstAdminTitle = QStringLiteral("First Administrator");
inline const QString kFirstAdminIntro =
    QStringLiteral("No user has been set up yet. Create the first administrator here: this user may use "
                   "the program and sets up the other users with the tool vekreg-admin.");
inline const QString kLocationCodeLabel = QStringLiteral("&Location code:");
inline const QString kConfirmLabel = QStringLiteral("&Confirm password:");
inline const QString kUserIdRequired = QStringLiteral("Please enter a user ID of at most 64 characters.");
inline const QString kLocationRequired =
    QStringLiteral("Please enter a location code of at most 10 characters.");
inline const QString kPasswordTooShort = QStringLiteral("The password must have at least 8 characters.");
inline const QString kPasswordsDiffer = QStringLiteral("The two passwords differ.");
inline const QString kPasswordBlank = QStringLiteral("The password cannot consist of blanks only.");
inline const QString kUserIdBlanks =
    QStringLiteral("A user ID cannot hold blanks or control characters (such as a tab or a NUL).");
inline const QString kUserIdTaken = QStringLiteral("The user ID %1 is taken already; choose another.");
inline const QString kUserIdCharacters =
    QStringLiteral("A user ID cannot hold invisible characters (zero-width or writing-direction marks).");
inline const QString kReceiptNoRequired =
    QStringLiteral("Please enter a receipt number of at most 30 characters.");
inline const QString kAmountInvalid =
    QStringLiteral("The amount must be a number from 0 to %1, with at most two decimals.")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(kMaxAmount));
inline const QString kTextTooLong = QStringLiteral("The %1 can have at most %2 characters.");
inline const QString kLastAdministrator = QStringLiteral("At least one active administrator must remain.");
inline const QString kNoTerminal = QStringLiteral(
    "There is no terminal to read the password from: with --password-stdin the passwords are read from "
    "standard input, one per line.");
inline const QString kAdministratorExists =
    QStringLiteral("Another administrator has been set up meanwhile. Please sign in.");
// vekreg-admin add-user: the location named is not recorded yet.
inline const QString kUnknownLocation =
    QStringLiteral("There is no location %1: add it first with \"vekreg-admin add-location %1 NAME\", or "
                   "check the code.");
// vekreg-admin upgrade: a receipt stored, before receipts had a key to their location, at a
// location that is not recorded.
inline const QString kReceiptAtUnknownLocation = QStringLiteral(
    "The receipt %1 is stored at the location %2, which is not recorded; it is kept. Record the "
    "location with \"vekreg-admin add-location %2 NAME\" and run the upgrade again.");
// vekreg-admin add-location of a code recorded already.
inline const QString kLocationExists =
    QStringLiteral("The location %1 is recorded already, as \"%2\"; nothing was changed.");
// vekreg-admin add-receipt by an administrator without an office, without --location.
inline const QString kReceiptLocationRequired =
    QStringLiteral("Name the location of the receipt with --location CODE.");
// The server's login roles: at most max_identifier_length bytes, in the server's lower case.
inline const QString kUserIdTooLongForServer =
    QStringLiteral("The user ID %1 is too long for a login role of the database server: it may have at most "
                   "%2 bytes, and a letter such as \u00E9 takes two. Choose a shorter user ID.");
inline const QString kUserIdCaseDiffers =
    QStringLiteral("The database server writes the user ID %1 in lower case otherwise than this program, so "
                   "that it could not sign him in. Choose another user ID.");
inline const QString kDatabaseNameTooLong = QStringLiteral(
    "The database name %1 is too long for the server's role names: its group %2 would have %3 bytes, and "
    "the server keeps at most %4, cutting the rest. Use a database name of at most %5 bytes. Nothing was "
    "set up.");
// The administrators' lock is held by another administrator's change for longer than the program
// waits for a lock.
inline const QString kAdministratorsBusy =
    QStringLiteral("Another administrator is changing the users at this moment: vekreg-admin waited %1 "
                   "seconds for him to finish. Nothing was changed. Please try again.");
// An administrator's change waited for a lock another session holds for longer than the program
// waits: what it waited for, whose open work holds it (where the server tells), and how to end it.
// No word of when the server would end it: a session may have lifted its bounds.
inline const QString kAdministratorLockWait = QStringLiteral(
    "vekreg-admin waited %1 seconds for %2, which %3 keeps locked in an open transaction, and gave up. "
    "Nothing was changed. Try again once that work is finished; \"vekreg-admin disable-user USER\" ends "
    "a user's sessions at once, whatever they hold.");
// disable-user: the user is barred from new sessions, and his open ones are ended.
inline const QString kDisabledWithoutSessions = QStringLiteral("%1 disabled; he had no session open.");
inline const QString kDisabledAfterOneSession = QStringLiteral("%1 disabled; his open session was ended.");
inline const QString kDisabledAfterSessions = QStringLiteral("%1 disabled; his %2 open sessions were ended.");
// list-users: a user whose role carries bounds other than the program's (statement_timeout and the
// like, which a role may set for itself), as the server words them.
inline const QString kOwnBounds = QStringLiteral(
    "bounds of his own, not the program's: %1; vekreg-admin's next change of him or an upgrade puts "
    "the program's back, and disable-user ends his sessions at once");
// upgrade: a user whose own bounds it replaced with the program's.
// What opening the database for vekreg-admin did: the migrations it applied (all in one
// transaction), the users whose sessions it then ended and those whose sessions it could not end.
inline const QString kUpToDate = QStringLiteral("The database is up to date (version %1).");
// An embedded database that could not be opened for its upgrade (the database's words).
inline const QString kUpgradeNotOpened =
    QStringLiteral("The database could not be opened for the upgrade, so no migration was applied: %1");
inline const QString kMigrationsApplied = QStringLiteral("Applied in one transaction: %1.");
inline const QString kSessionsEnded =
    QStringLiteral("Ended the sessions of %1: a program of an earlier release still running stops at its "
                   "next step and says which release to install.");
inline const QString kSessionsLeft =
    QStringLiteral("Could not end the sessions of %1 (only a superuser may): ask them to close the program.");
inline const QString kBoundsPutBack =
    QStringLiteral("The bounds of %1 are the program's again; his own were: %2.");
inline const QString kLockedLoginRoles = QStringLiteral("the server's record of the users' login roles");
inline const QString kLockedMemberships = QStringLiteral("the server's record of the users' rights");
inline const QString kLockedServerRecords = QStringLiteral("the server's records this change needs");
inline const QString kKeeperOutdated = QStringLiteral(
    "The server's functions for managing users are older than this tool: the database's owner (a superuser) "
    "must first run \"vekreg-admin upgrade\". Nothing was changed.");
// list-users: a user's login role without a row of security_users, and a row that names no user.
inline const QString kNoUserRow =
    QStringLiteral("no user row, so the program refuses his sign-in: \"vekreg-admin add-user %1 --location "
                   "CODE\" writes it, keeping his password and rights");
inline const QString kNoLoginRole =
    QStringLiteral("no login role of this database, so nobody signs in as %1: \"vekreg-admin add-user %1 "
                   "--location %2\" gives him one with a new password, \"vekreg-admin remove-row %1\" "
                   "removes the row");
// list-users: a login role that holds a right of the program outside the keeper.
inline const QString kOutsideKeeper = QStringLiteral(
    "holds rights of this database that its keeper did not give, so vekreg-admin cannot manage "
    "him: the database's owner ends that in psql with \"%1\"");
inline const QString kNotALoginRole = QStringLiteral("The user id %1 cannot be a login role.");
inline const QString kRoleOfAnother =
    QStringLiteral("The server's login role %1 is not a user of this database: it has a power, a member or a "
                   "membership of its own. Choose another user ID. Nothing was set up.");
inline const QString kGroupRefused =
    QStringLiteral("The server's role %1 cannot be a group of this database: %2. Nothing was set up.");
inline const QString kGroupLogsIn = QStringLiteral("it can log in");
inline const QString kGroupNotMade = QStringLiteral("no set-up of this database made it");
inline const QString kGroupForeignMember =
    QStringLiteral("it has a member that neither a superuser nor this database's role keeper granted");

} // namespace vek::access::texts
