#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What each group of a PostgreSQL database's users may do with the tables and views of the schema:
// the one list the grants are made from (roles::applyGrants), each right with the reason it is
// there. A group holds what the program's own statements need when a member of it runs them, and
// nothing more: it reads the tables the program reads, adds rows and changes columns only where
// the program writes them, naming the columns, and removes rows only where a window removes them.
// No group writes through a view: views are read. A group that adds rows to a table may also read
// the counter of its keys (the program reads its last value when a new key is refused, to tell a
// counter left behind from a duplicate): the grants derive that from the INSERT rights. Whatever a
// database was granted before is taken away when the list is granted.
//
// Report work tables are temporary tables of the session: they need the right to make temporary
// tables, which every role has on a database unless its owner took it away, and no table rights.
// The owner group owns the tables; the file movement supervisors hold no table right of their own
// (the movement rules ask for their membership); the keeper's rights serve only its functions.
namespace vek::roles {

// Whom a right is granted to (the group roles of ServerRoles.h).
enum class Grantee
{
    Users,          // <database>_reg
    Administrators, // <database>_admin
    RoleKeeper,     // <database>_rolekeeper
};

enum class Privilege
{
    Select,
    Insert,
    Update,
    Delete,
};

// What proves that the program's statements use a right, by recording what they write (reads
// need no such proof: a read changes nothing).
namespace proof {
// The write-path walk, driving every window as a clerk signed in on the server
// (tests/app/tst_writepaths.cpp).
inline constexpr const char* kWalk = "walk";
// The administrators' tool, every command of it run by an administrator
// (tests/access/tst_userrights.cpp).
inline constexpr const char* kTool = "tool";
// The statements of the role keeper's functions as the server holds them.
inline constexpr const char* kKeeper = "keeper";
// A window's own suite, for a path the walk does not drive: what its tests make the program write.
inline QString suite(const QString& name)
{
    return QStringLiteral("suite:") + name;
}
// The window `window` as the property over every control drives it as a clerk: each control and grid
// cell changed alone and saved, each row of its grids added and removed
// (tests/app/tst_everycontrolsaves.cpp).
inline QString controls(const QString& window)
{
    return QStringLiteral("controls:") + window;
}
} // namespace proof

struct TableRight
{
    Grantee grantee;
    Privilege privilege;
    QString table;       // lower case, as the server folds it
    QStringList columns; // Insert and Update: the columns, lower case; empty for Select and Delete
    QString why;         // the window, path or command whose statements need it
    QString proof;       // proof::…; empty for a read
};

// Every right of every group, in the order the list gives them.
const QList<TableRight>& tableRights();

// The tables and views of the schema on which no group holds a right, each with the reason; every
// other one of the schema has at least one right in tableRights().
struct UnlistedTable
{
    QString table;
    QString why;
};
const QList<UnlistedTable>& tablesWithoutRights();

// "SELECT", "INSERT", "UPDATE", "DELETE".
QString privilegeName(Privilege privilege);

} // namespace vek::roles
