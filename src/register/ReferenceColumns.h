#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

// What a column that looks like a reference or registration number holds, to a rename.
enum class ReferenceRole
{
    Renamed,            // holds an application's reference: renamed with it, row by row
    Follows,            // holds an application's reference, which the database itself moves with the
                        // application's (a file's movements): a rename never writes it
    Application,        // the application's own reference (regProcessing.vCtrRefNo)
    RegistrationNumber, // holds a registration number: follows the register's number
    NotReference,       // holds something else; `reason` says what
};

// What ties a row of a renamed column to the application being renamed, besides the reference.
enum class RowTie
{
    LocationAndContractor,       // the application's location and contractor id
    LocationOnly,                // the application's location (rows without a contractor id)
    LocationContractorAndSerial, // location, contractor id and the application's serial
};

// One column of the schema that holds (or only looks as if it held) a reference number.
struct ReferenceColumn
{
    QString table;
    QString column;
    ReferenceRole role;
    RowTie tie = RowTie::LocationAndContractor;
    QString locColumn;    // the tie's columns, as the table spells them
    QString ctrColumn;    // empty for LocationOnly
    QString serialColumn; // LocationContractorAndSerial only
    QString reason;       // NotReference: what the column holds instead
};

// The one declared list of every column of the schema that holds an application reference or a
// registration number, or whose name says so while it holds something else. A rename builds its
// statements from this list; a test reads the migrated schema and fails on a column it does not
// classify.
class ReferenceColumns
{
public:
    static const QList<ReferenceColumn>& all();
    // The Renamed columns, in the order a rename writes them.
    static QList<ReferenceColumn> renamed();
    // The columns whose rows take the application's new reference when it is renamed: the Renamed
    // ones, then those that follow the application by the database's hand.
    static QList<ReferenceColumn> carried();
    // The declared entry of `table`.`column` (letter case free), or null.
    static const ReferenceColumn* find(const QString& table, const QString& column);
    // Tables whose rows a rename never touches as a whole: the connection's own work tables
    // (temporary, filled for one report and emptied again) and the schema's bookkeeping.
    static bool isWorkTable(const QString& table);

    // The UPDATE of one Renamed column: the new reference is bound first, then the old one and
    // the tie's values (location, contractor id, serial, as the tie needs them). `extraSet`
    // (code text, e.g. "nCategoryID = ?") is placed after the reference's assignment; its values
    // are bound right after the new reference.
    static QString updateSql(const ReferenceColumn& column, const QString& extraSet = QString());
};

} // namespace vek
