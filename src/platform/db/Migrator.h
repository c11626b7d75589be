#pragma once

#include "Connection.h"
#include "ProgramRelease.h"

#include <QSet>
#include <QStringList>
#include <functional>

namespace vek {

class Transaction;

// The message a user gets when the database lacks migrations that only its owner may apply.
const QString& schemaOutdatedText();

// What one migrate() did to the database: the migrations it applied ("0430_name", in order), and
// on PostgreSQL the users whose sessions it then ended and those whose sessions it could not end
// (each user once, in order).
struct MigrationRun
{
    QStringList applied;
    QStringList sessionsEnded;
    QStringList sessionsLeft;
};

struct SchemaState;

// The schema as an ordered set of migrations, applied at connect and recorded in the table
// vek_migrations with the release that applied them. Each migration is a file NNNN_name.sql in
// one folder (a resource folder of the program); the same text serves both engines through the
// dialect tokens. A statement whose first line is "--@sqlite" or "--@postgresql" runs on that
// engine only.
//
// The programs of the first release, which cannot read the mark, read the table
// vek_schema_version and (as users of a server) the function vek_schema_versions(): both stand in
// a database this runner has kept, and refuse them in words (on SQLite, in the words of an unknown
// function's name), so they stop before they change anything.
class Migrator
{
public:
    struct Migration
    {
        int version = 0;
        QString name;
        QString text;
    };

    // `release` is the program's (a test may stand for another release).
    explicit Migrator(QStringList folders, int release = kProgramRelease);

    // Told, a line at a time as it happens, what an upgrade waits for and what it applies
    // (dbtext::kUpgradeWaitsForUpgrade, kUpgradeWaitsForTable, kUpgradeApplies); nothing by default.
    using Progress = std::function<void(const QString&)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    const QList<Migration>& migrations() const { return m_migrations; }
    int latestVersion() const;

    // Checks first that the program fits the database: the database's mark is not above the
    // program's release and it records no migration the program does not know; otherwise fails
    // with ProgramOutdated, in words that name the latest release it needs, and writes nothing.
    // Then applies every migration the database has not recorded, all in one transaction that
    // lands whole or not at all; every failure says that nothing was applied (a migration's in one
    // sentence that names it and the file the statement was written to, kMigrationFailed).
    // The recorded versions are read once; a database that has recorded every migration is left
    // after a few statements. Two programs starting at once apply each migration once.
    // On PostgreSQL only the schema's owner migrates (as the owner group, granting what the
    // migrations create in the same transaction): the transaction takes the migration lock (an
    // upgrade under way is waited for kLockWaitSeconds, then named) and then every table and view
    // of the schema from its writers, so that the users' reads go on while it applies; a try that
    // meets a user's work meanwhile gives way, and the next tries take the tables from everyone.
    // Each try to take them waits only briefly (so the users' statements never queue long behind
    // it) and, between tries, the upgrade waits outside any transaction for the users' unfinished
    // work on a table, for kUpgradeWaitSeconds in all; then it gives up naming the table and who
    // holds it, having changed nothing. Once the migrations are committed, the sessions of the
    // program's users are ended (a program of an earlier release that is still running stops when
    // it opens its next session); `run` says what was done.
    // For anyone but the owner this checks that the program fits and that every migration is
    // recorded, and otherwise fails with SchemaOutdated.
    bool migrate(Connection& connection, DbError* error = nullptr, MigrationRun* run = nullptr) const;

    // Runs again, in one transaction (under the migration lock on PostgreSQL), every migration
    // the database has recorded that every upgrade runs: one whose text holds the line
    // "--@every upgrade" (a repair an earlier version's users could undo, made whole again whatever
    // version the database comes from). migrate() does so whenever it applied a migration; the
    // owner's upgrade command does so always. The caller acts as the schema's owner.
    bool runEveryUpgrade(Connection& connection, DbError* error = nullptr) const;
    static bool isRunByEveryUpgrade(const Migration& migration);

    // Takes the migration lock for the rest of `tx`, as the acting role (the schema's owner): the
    // owner's upgrade command holds it over its steps after the migrations (renewing functions,
    // rights and bounds), which no second upgrade runs at the same time. An upgrade under way is
    // waited for kLockWaitSeconds (said through the progress), then named in the words of
    // dbtext::kUpgradeLockWait, `tx` ended. PostgreSQL only.
    bool holdMigrationLock(Connection& connection, Transaction& tx, DbError* error = nullptr) const;

    // The version the database has recorded (0 for an empty database); reads only.
    static int currentVersion(Connection& connection, DbError* error = nullptr);

    // Splits a script into statements at semicolons outside quotes and comments, keeping the
    // engine tag of each statement; statements for the other engine are dropped.
    static QStringList statements(const QString& script, Engine engine);

    // Runs a script (dialect tokens replaced) statement by statement on the connection.
    static bool runScript(Connection& connection, const QString& script, DbError* error = nullptr);

    // Runs scripts that every connection runs (plain statements, no constraint added to a table)
    // with one round trip to the server: on PostgreSQL all their statements as one block, which
    // fails whole; on SQLite, which has no round trips to save, as runScript does.
    static bool runBatch(Connection& connection, const QStringList& scripts, DbError* error = nullptr);

    // Moves every identity column's generator past the largest key stored, so rows inserted with
    // fixed keys (the fixed codes) never collide with the keys the database gives later.
    // A generator already past them stays where it is, so a key given to a row not yet committed is
    // never given again. SQLite's keys follow the stored maximum by themselves.
    static bool syncIdentities(Connection& connection, DbError* error = nullptr);
    // The same for the identity columns of the named tables alone (plain identifiers, any case); a
    // name that is none is refused (Invalid) and nothing is moved.
    static bool syncIdentities(Connection& connection, const QStringList& tables, DbError* error = nullptr);

private:
    bool checkRecorded(Connection& connection, DbError* error) const;
    // Says, through the progress, who holds the migration lock where another session does.
    void tellUpgradeUnderWay(Connection& connection) const;
    bool fits(const SchemaState& state, DbError* error) const;
    bool pending(const SchemaState& state) const;
    bool applyPending(Connection& connection, MigrationRun* run, DbError* error) const;
    bool applyOnce(Connection& connection, bool fromEveryone, MigrationRun* run, QString* busyTable,
                   bool* told, DbError* error) const;
    bool runEveryUpgrade(Connection& connection, const QSet<int>& among, bool mayGiveWay,
                         DbError* error) const;

    QList<Migration> m_migrations;
    int m_release = kProgramRelease;
    Progress m_progress;
};

} // namespace vek
