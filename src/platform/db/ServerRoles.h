#pragma once

#include "Connection.h"

#include <QStringList>
#include <optional>

// The rights of a PostgreSQL database's users, kept by the server: three group roles named after
// the database, and the grants every table gets.
//   <database>_owner   owns the schema: only its members apply migrations
//   <database>_reg     may use the program: the rights its statements need on the registration
//                      tables (UserRights.h)
//   <database>_admin   administers: records locations and receipts and sets employee codes, and
//                      manages the users' login roles only through the role keeper's functions
//   <database>_fmsupervisor  supervises the file movement register: the movement rules let its
//                      members change any movement's sending and receipt (made by setup and the
//                      superuser's upgrade, or when first granted); it holds no table right
//   <database>_rolekeeper  may create roles; nobody logs in as it or is a member of it: it owns the
//                      functions through which administrators create, alter and grant the users'
//                      login roles, and is itself a member of each such role (the mark of a user)
// Each user is a login role of his own whose name is his user id in lower case.
namespace vek::roles {

// What a user whose session an administrator ended by disabling him is told: the words of any
// withdrawn sign-in.
inline const QString kSignedOut = dbtext::kLoginWithdrawn;

struct Groups
{
    QString owner;
    QString users;
    QString admins;
    QString fileSupervisors;
    QString roleKeeper;
};

// The group roles of the database the connection is on.
std::optional<Groups> groups(Connection& connection, DbError* error = nullptr);
Groups groupsOf(const QString& databaseName);

// The login role of a user id: trimmed and in lower case, as user ids compare without case.
QString roleName(const QString& userId);

// Creates the group role `name` (without login) unless it exists.
bool ensureGroup(Connection& connection, const QString& name, DbError* error = nullptr);

// Whether the group roles of the connection's database have been set up: they exist, and the owner
// group owns the migration table.
std::optional<bool> groupsExist(Connection& connection, DbError* error = nullptr);

// Whether the connected user may change the schema: a member of the role that owns the
// migration table, or, on a database without one, a user who may create tables in the schema.
std::optional<bool> ownsSchema(Connection& connection, DbError* error = nullptr);

// Runs `format` (a format() pattern with %I and %L) on the server with `arguments` bound, then runs
// the statement it yields: the way role names and password verifiers reach DDL, which takes no
// parameters.
bool execFormatted(Connection& connection, const QString& format, const QStringList& arguments,
                   DbError* error = nullptr);

// Runs every statement that the query yields in its first column, in order (nulls skipped).
bool execGenerated(Connection& connection, const QString& sql, const QVariantList& values,
                   DbError* error = nullptr);

// Grants the schema's tables, views and sequences to the group roles exactly as tableRights()
// (UserRights.h) lists them: every right PUBLIC and the program's groups held on them before goes
// first, the column rights with the table's, so that a database set up or upgraded from any earlier
// version ends with the list's rights and no others. A group that does not exist yet (the keeper
// before set-up) is passed over, and so are the tables and columns that no migration has made yet.
// A group that adds rows to a table may read its key counter (an identity's sequence: the program
// reads its last value to tell a counter left behind from a duplicate key); each group gets the
// use of the schema. The functions of the schema likewise: each may be run by whom
// ownerFunctions() (OwnerFunctions.h) names and by nobody else but its owner; the role keeper's
// own are left to its set-up (RoleStore), and an extension's keep their rights. Does nothing
// while the groups have not been set up. Runs in the caller's transaction.
bool applyGrants(Connection& connection, DbError* error = nullptr);

// Makes the owner group the current role, so that what a migration creates belongs to it; false
// in `switched` when the groups are not set up (the connected user then owns what he creates).
bool actAsOwner(Connection& connection, bool* switched, DbError* error = nullptr);
void resetRole(Connection& connection);

// Keeps what the server shares, and what would outlive a user's disabling, from the users of this
// database:
//   - the advisory lock functions (pg_advisory_*, session and transaction level) go from PUBLIC,
//     and the owner group gets the transaction-level ones, through which the owner's vek_lock_name
//     and vek_migration_lock take the program's named locks: no user takes or holds a lock of the
//     server's lock table himself;
//   - the functions that create large objects (lo_create, lo_creat, lo_from_bytea, lo_import) go
//     from PUBLIC: no user stores one, which would outlive him; and those users stored under an
//     earlier version (every large object no superuser, the database's owner or a member of the
//     owner group owns) are removed;
//   - no role but the owner group and the database's owner may make temporary tables in the
//     database (TEMP, which every role holds through PUBLIC unless taken) or schemas, extensions
//     and publications in it (CREATE); the owner group makes the sessions' work tables
//     (vek_session_work_tables);
//   - no role but a schema's owner and the owner group may create objects in any schema of the
//     database.
// Only a superuser may change them; for anyone else it does nothing. Runs in the caller's
// transaction.
bool keepServerResources(Connection& connection, const Groups& groups, DbError* error = nullptr);

} // namespace vek::roles
