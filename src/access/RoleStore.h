#pragma once

#include "UserStore.h"
#include "platform/db/ServerRoles.h"

#include <optional>

namespace vek::access {

// The users of a PostgreSQL database as the server keeps them: each user a login role (his user
// id in lower case) that the role keeper made or adopted, with the server's own password check;
// his rights memberships of the group roles (roles::Groups); his office, employee code and active
// flag a row of security_users, which only the keeper's functions write, in step with his role.
// Changes run as the administrators' group role through the keeper's functions (which act only on
// the program's users and groups, keep an active administrator, and with every change of a user put
// the program's bounds back on his role: a limit on his sessions at once that leaves room for the
// others, and on how long a statement or an idle transaction of his lasts), one administrator after the
// other under the administrators' lock, in one transaction each; a failure leaves everything as it
// was. Errors come back through `error`, a refusal of the keeper's in the words of its rule.
class RoleStore
{
public:
    explicit RoleStore(Connection& connection) : m_cn(connection) {}

    // What a set-up did with the users of the program's own table.
    struct SetUpReport
    {
        QStringList carriedOver; // each a login role without a password now
        QStringList leftOut;     // the server has a role of that name, or it cannot be a login role
    };

    // Run by the schema's owner (a superuser), once and again after an upgrade: creates the group
    // roles and the role keeper with its functions (a database set up before also takes its
    // administrators' right to create roles), hands the schema's tables to the owner group and
    // grants them, and makes `adminId` an administrator with this password and no expiry (adding
    // him when he is new), and puts the keeper's limit of sessions on every user's role; a superuser's
    // set-up keeps what the server shares from users (roles::keepServerResources). Refused, with
    // nothing changed, when a group's name (the database's name and a suffix) or the administrator's role
    // name would be longer than the server keeps, when a role of a group's name can log in, has a member that
    // neither a superuser nor this database's keeper granted, or was not made by a set-up of this database,
    // and when the administrator's role exists and is no user of this database nor a plain login role. The
    // first set-up carries the users already in security_users over (each gets a login role without a
    // password and the memberships of his rights); the one after an upgrade to the keeper takes over the
    // login roles the administrators made before. No other role is ever taken over.
    bool setUp(const NewUser& admin, const QString& password, SetUpReport* report, DbError* error = nullptr);
    // Run by the owner's upgrade: a superuser replaces the keeper's functions with this version's
    // and grants the keeper what they use and keeps what the server shares from users
    // (roles::keepServerResources) (`renewed`); anyone else leaves them (nothing to do on a database
    // not set up).
    bool renewKeeper(bool* renewed, DbError* error = nullptr);
    // Run by the owner's upgrade after renewKeeper: a superuser puts the program's bounds back on
    // every user's login role (his own defaults, for every database and for each one, removed;
    // the keeper's limits set again), in one transaction; `putBack` holds each user whose bounds
    // were not the program's, with what they were (vek_user_own_bounds). Anyone else changes
    // nothing (nothing to do on a database not set up).
    bool putBoundsBack(QList<std::pair<QString, QString>>* putBack, DbError* error = nullptr);

    // A new user with his login role, his row and the rights `user.modules`, or a login role for a
    // row that names no user. His office must be recorded unless `user.locationMayBeNew`. Refused
    // for a user id whose role name the server would cut or put in lower case otherwise.
    bool addUser(const NewUser& user, const QString& password, DbError* error = nullptr);
    // The row of a user whose login role has none; his password and rights stay as they are.
    bool recordRow(const NewUser& user, DbError* error = nullptr);
    // Removes a row of security_users that names no user of this database.
    bool removeRow(const QString& userId, DbError* error = nullptr);
    bool setPassword(const QString& userId, const QString& password, DbError* error = nullptr);
    // Disabling takes the role's right to log in first (ending only the sessions that hold a change
    // open, which may hold that up), and once no new session of his can begin ends every open one,
    // whatever it holds and whatever bounds it lifted (`sessionsEnded`: how many in all); refused
    // when it would leave no active administrator.
    bool setActive(const QString& userId, bool active, DbError* error = nullptr,
                   int* sessionsEnded = nullptr);
    // The user's employee code (UserStore::setEmployeeCode), and the program's bounds back on his
    // login role when the row names a user.
    bool setEmployeeCode(const QString& userId, const QString& code, const QString& byUser,
                         DbError* error = nullptr);
    bool grant(const QString& userId, const QString& module, DbError* error = nullptr);
    // Refused for ADMIN when it would leave no active administrator.
    bool revoke(const QString& userId, const QString& module, DbError* error = nullptr);

    // True when the user's role may log in (disabling a user takes that away) and is a member of
    // the module's group. Any user may ask, also one without a right to the program.
    bool hasRight(const QString& userId, const QString& module, DbError* error = nullptr);
    // The row of the user the connection logged in as (id as stored, office, employee code, active
    // flag); nothing for a login role that is none of this database's users.
    std::optional<UserRecord> signedInUser(DbError* error = nullptr);
    // True when the connected user administers (a member of the administrators' group).
    std::optional<bool> connectedAsAdministrator(DbError* error = nullptr);
    // Every user's login role and every row of security_users, matched by name: a user active only
    // while his role may log in and his row is active; `loginRole` false for a row that names no
    // user, `recorded` false for a user's role without a row. Asked by an administrator.
    QList<UserRecord> users(DbError* error = nullptr);

private:
    std::optional<QString> verifier(const QString& role, const QString& password, DbError* error);
    std::optional<QString> groupOf(const QString& module, DbError* error);
    // True when the user id names a user of this database (his login role, whatever his row).
    bool requireUser(const QString& userId, DbError* error);
    bool setRight(const QString& userId, const QString& module, bool granted, DbError* error);
    bool checkGroups(const roles::Groups& groups, bool setUpBefore, DbError* error);
    bool carryOver(const roles::Groups& groups, const QString& adminRole, SetUpReport* report,
                   DbError* error);
    bool makeFirstAdministrator(const roles::Groups& groups, const QString& adminRole, const QString& secret,
                                DbError* error);

    Connection& m_cn;
};

// Whether a user holds a module right, as the database keeps rights: membership of the right's
// group role on PostgreSQL, the component's rights table on SQLite. False for an inactive user.
bool holdsRight(Connection& connection, const QString& userId, const QString& module,
                DbError* error = nullptr);

} // namespace vek::access
