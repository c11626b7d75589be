#pragma once

#include "UserStore.h"
#include "platform/db/ServerRoles.h"

#include <optional>

namespace vek::access {

// The users of a PostgreSQL database as the server keeps them: each user a login role (his user
// id in lower case) with the server's own password check, his rights memberships of the group
// roles (roles::Groups), his office, employee code and active flag a row of security_users.
// Role changes run as the administrators' group role through the role keeper's functions (which
// act only on the program's login roles and groups), in one transaction with the row they go
// with; a failure leaves both as they were. Errors come back through `error`.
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
    // grants them, and makes `adminId` an administrator with this password (adding him when he is
    // new). Refused, with nothing changed, when a role of a group's name can log in, has a member
    // that neither a superuser nor this database's keeper granted, or was not made by a set-up of
    // this database, and when the administrator's role exists and is no user of this database nor
    // a plain login role. The first set-up carries the users already in security_users over (each
    // gets a login role without a password and the memberships of his rights); the one after an
    // upgrade to the keeper takes over the login roles the administrators made before. No other
    // role is ever taken over.
    bool setUp(const NewUser& admin, const QString& password, SetUpReport* report, DbError* error = nullptr);

    bool addUser(const NewUser& user, const QString& password, const QString& byUser,
                 DbError* error = nullptr);
    bool setPassword(const QString& userId, const QString& password, DbError* error = nullptr);
    // Disabling also takes the role's right to log in and then ends the role's open sessions;
    // refused when it would leave no active administrator.
    bool setActive(const QString& userId, bool active, const QString& byUser, DbError* error = nullptr);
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
    QList<UserRecord> users(DbError* error = nullptr);

private:
    std::optional<QString> verifier(const QString& role, const QString& password, DbError* error);
    std::optional<QString> groupOf(const QString& module, DbError* error);
    bool requireUser(const QString& userId, DbError* error);
    bool keepsAnAdministrator(const QString& userId, DbError* error);
    bool createLoginRole(const QString& role, const QString& verifier, DbError* error);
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
