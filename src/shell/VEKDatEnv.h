#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QList>
#include <QString>
#include <memory>

namespace vek {

// The data environment: the one connection cnVEK to the registration database, and the named
// commands over its tables and queries. Each window opens its own recordset from a command, so
// one window's query or filter never changes the rows another window shows.
class VEKDatEnv
{
public:
    enum class CommandType
    {
        Table,
        Text
    };

    struct Command
    {
        QString name;
        CommandType type = CommandType::Table;
        QString source; // table or view name, or the SQL text
        bool readOnly = false;
    };

    static VEKDatEnv& instance();

    // The connection, opened on first use (open-if-closed) on the data source resolved at
    // start-up. Opening applies the schema migrations; the work tables come when first used.
    Connection& cnVEK() { return m_cnVEK; }
    void setDataSource(const DataSource& source);

    const QList<Command>& commands() const { return m_commands; }
    const Command* command(const QString& name) const; // case-insensitive

    // A new recordset of the command for the calling window (rs + command name in the windows'
    // naming): rows as the command defines them, read-only commands refuse changes.
    std::unique_ptr<Recordset> open(const QString& commandName, DbError* error = nullptr,
                                    QObject* parent = nullptr);

    // The open hook of a connection to the registration database: the migrations; the session's
    // work tables are left to makeWorkTables, which the connection runs when the session first
    // needs them (Connection::useWorkTables), so that a sign-in does not make them.
    static bool prepareConnection(Connection& connection, DbError* error);
    // Makes the session's work tables: the session scripts on an embedded database; on a server,
    // where users may make no table, the owner's vek_session_work_tables makes them in the
    // session's temporary schema (a user without the program's right is refused).
    static bool makeWorkTables(Connection& connection, DbError* error);

private:
    VEKDatEnv();
    QList<Command> m_commands;
    Connection m_cnVEK;
};

// Shorthand for the one connection.
inline Connection& cnVEK()
{
    return VEKDatEnv::instance().cnVEK();
}

} // namespace vek
