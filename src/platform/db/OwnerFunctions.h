#pragma once

#include <QList>
#include <QString>

// Who may run each function of the schema on a PostgreSQL server: the one list the grants of
// EXECUTE are made from (roles::applyGrants for the owner group's functions, the role keeper's
// set-up for its own), each function with the reason it is run by whom it is. A user runs only the
// functions the program calls as him; a trigger's function is run by nobody (a trigger fires it
// whoever writes, and nobody may attach it to a table of his own); a function that only the
// owner's or the keeper's functions call is their owner's alone. Whatever else a function was
// granted goes when the list is granted. The functions an extension brings (citext's) are the
// extension's, and keep their own rights.
namespace vek::roles {

enum class Runner
{
    Everyone,       // PUBLIC: any login role, before the program knows what rights he holds
    Users,          // <database>_reg
    Administrators, // <database>_admin
    Owner,          // nobody but the function's owner (the owner group, or the role keeper)
};

struct OwnerFunction
{
    QString name; // as the server names it (lower case); every function of that name
    Runner runner;
    QString why;
};

// Every function of the schema, in the order the list gives them.
const QList<OwnerFunction>& ownerFunctions();

// Who may run the function `name`; Owner for a function the list does not name.
Runner runnerOf(const QString& name);

} // namespace vek::roles
