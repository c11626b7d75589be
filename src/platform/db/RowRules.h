#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the rows on a PostgreSQL server (the migrations that make them: rows of the
// writer's location, the stamps, and their exceptions), listed with the reason each is there, so
// that the server's rules are compared with the lists as well as tried by routes.
namespace vek::roles {

// A table whose rows the windows show by location: a user adds, changes and removes only his own
// location's rows (a policy for each, and one that lets every row be read).
struct LocationTable
{
    QString table; // lower case, as the server folds it
    QString why;
};
const QList<LocationTable>& tablesKeptByLocation();

// A table of which a user changes another location's rows, and the columns he changes there: what
// Change of Basic Info's rename still writes at another location as the user (the application, its
// register entry and its firm profile's category), each only as its application's rename.
struct RenamedElsewhere
{
    QString table;
    QStringList columns; // lower case
    QString why;
};
const QList<RenamedElsewhere>& renamedElsewhere();

// A table whose rows the server itself carries along when a row they follow is renamed, as Change of
// Basic Info's rename writes them: the column that takes the new value, the table and column it
// follows, the columns that tie a row to the renamed one (location, contractor, serial; empty where
// the table has none), and the type of application the renamed row must be (0: any). A table may
// follow two renamed tables. No user changes these rows at another location.
struct CarriedByTheServer
{
    QString table;
    QString column;
    QString source;       // the renamed table
    QString sourceColumn; // its renamed column
    QString locColumn;
    QString ctrColumn;
    QString serialColumn;
    qint64 applType = 0;
    QString why;
};
const QList<CarriedByTheServer>& carriedByTheServer();

// A table with a location column whose rows are not kept by location: a master the whole office
// shares, made at any location and changed by every location's windows (its location names who saved
// it last), or a table no user writes.
struct SharedMaster
{
    QString table;
    QString why;
};
const QList<SharedMaster>& sharedMasters();

// The one table of which a user adds another location's rows: the start's stale sweep gives an
// application of any location its stale status, a row of the application's location.
inline const QString kStaleSweepTable = QStringLiteral("regappstatuses");

// A table whose rows carry their writer's id, and the column: a user stamps only his own id.
struct StampedTable
{
    QString table;
    QString column;
    QString why;
};
const QList<StampedTable>& stampedTables();

} // namespace vek::roles
