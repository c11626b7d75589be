#pragma once

#include "Connection.h"

#include <QSet>
#include <QStringList>

namespace vek {

// The message a user gets when the database lacks migrations that only its owner may apply.
const QString& schemaOutdatedText();

// The schema as an ordered set of migrations, applied at connect and recorded in the table
// vek_schema_version. Each migration is a file NNNN_name.sql in one folder (a resource folder
// of the program); the same text serves both engines through the dialect tokens. A statement
// whose first line is "--@sqlite" or "--@postgresql" runs on that engine only.
class Migrator
{
public:
    struct Migration
    {
        int version = 0;
        QString name;
        QString text;
    };

    explicit Migrator(QStringList folders);

    const QList<Migration>& migrations() const { return m_migrations; }
    int latestVersion() const;

    // Applies every migration the database has not recorded, each in its own transaction.
    // The recorded versions are read once; a database that has recorded every migration is left
    // after a few statements. Two programs starting at once apply each migration once. On PostgreSQL only the
    // schema's owner migrates (as the owner group, granting what each migration creates in the same
    // transaction); for anyone else this checks that every migration is recorded and otherwise
    // fails with SchemaOutdated.
    bool migrate(Connection& connection, DbError* error = nullptr) const;

    // Runs again, each in a transaction of its own (under the migration lock on PostgreSQL), every
    // migration the database has recorded that every upgrade runs: one whose text holds the line
    // "--@every upgrade" (a repair an earlier version's users could undo, made whole again whatever
    // version the database comes from). migrate() does so whenever it applied a migration; the
    // owner's upgrade command does so always. The caller acts as the schema's owner.
    bool runEveryUpgrade(Connection& connection, DbError* error = nullptr) const;
    static bool isRunByEveryUpgrade(const Migration& migration);

    // The version the database has recorded (0 for an empty database).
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
    bool runEveryUpgrade(Connection& connection, const QSet<int>& among, DbError* error) const;

    QList<Migration> m_migrations;
};

} // namespace vek
