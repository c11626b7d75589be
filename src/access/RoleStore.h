#pragma once

#include "UserStore.h"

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

    // Run once by the schema's owner (a superuser): creates the group roles and the role keeper
    // with its functions (a database set up before also takes its administrators' right to create
    // roles), hands the schema's tables to the
    // owner group and grants them, carries the users already in security_users over (each gets a
    // login role without a password and the memberships of his rights; `carriedOver` names them),
    // and makes `adminId` an administrator with this password (adding him when he is new).
    bool setUp(const NewUser& admin, const QString& password, QStringList* carriedOver,
               DbError* error = nullptr);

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

    Connection& m_cn;
};

// Whether a user holds a module right, as the database keeps rights: membership of the right's
// group role on PostgreSQL, the component's rights table on SQLite. False for an inactive user.
bool holdsRight(Connection& connection, const QString& userId, const QString& module,
                DbError* error = nullptr);

} // namespace vek::access
