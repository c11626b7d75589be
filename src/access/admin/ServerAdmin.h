#pragma once

#include "platform/db/DataSource.h"
#include "platform/db/Migrator.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace vek::access {

// The exit codes of vekreg-admin.
enum AdminExit
{
    Ok = 0,
    Usage = 1,
    SignInFailed = 2,
    Refused = 3
};

// One command of vekreg-admin against a PostgreSQL database, where the server keeps the users:
// each user a login role, each right a group membership.
struct ServerRequest
{
    DataSource source;
    QStringList args; // the command and its positional arguments
    QString adminId;  // --admin: log in as this user with his password; empty: the data source's user
    QString location; // --location
    QString employee; // --employee
    QString amount;   // --amount
    QString date;     // --date
    QString paidBy;   // --paid-by
    bool locationSet = false, employeeSet = false, amountSet = false, dateSet = false;
    // A password from the terminal or standard input; nothing (after a message) when there is none.
    std::function<std::optional<QString>(const QString& prompt)> readSecret;
    // Reads a new password (twice on a terminal); fills `problem` when it is not acceptable.
    std::function<QString(const QString& userId, QString* problem)> readNewPassword;
};

// Runs the command; returns the tool's exit code (0 done, 1 usage, 2 sign-in failed, 3 refused).
int runOnServer(const ServerRequest& request, QTextStream& out, QTextStream& err);

// Says what opening the database did (MigrationRun): the migrations applied, the users whose
// sessions were ended and those whose sessions could not be; nothing when it applied none.
void printMigrationRun(const MigrationRun& run, QTextStream& out);

} // namespace vek::access
