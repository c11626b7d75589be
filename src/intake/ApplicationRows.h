#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

namespace vek {

// One table whose rows belong to an application (or to its contractor), and the columns that tie
// a row to the application row of regProcessing, as the table spells them. A column the table
// lacks is empty; a row ties to every application that agrees on the columns the table has.
struct ApplicationRowTable
{
    QString table;
    QString locColumn;    // the application's location (cpLocCode)
    QString ctrColumn;    // its contractor id
    QString refColumn;    // its reference number
    QString typeColumn;   // its application type
    QString serialColumn; // its serial within the contractor
    // Why a user's new row of the table is not held, on an office server, to an application stored
    // at the row's location under these columns; empty: it is.
    QString notHeld = QString();
};

// A table that holds a contractor id, an application serial or a reference number and yet no
// rows of an application, with what it holds instead.
struct NotApplicationTable
{
    QString table;
    QString reason;
};

// The one declared list of the tables that hold an application's rows besides regProcessing and
// its status history: the applicant details, the temporary registration's file, the biodata,
// the inspection, the checklists, the file movements, the board decisions and the register of its
// contractor. A test reads the migrated schema and fails on a table with such a column that is in
// neither list.
class ApplicationRows
{
public:
    static const QList<ApplicationRowTable>& all();
    static const QList<NotApplicationTable>& notApplication();
    // The declared entry of `table` (letter case free), or null.
    static const ApplicationRowTable* find(const QString& table);

    // A statement that returns a row while any declared table holds a row of the application
    // with the key location, contractor id, serial (bound in that order) that no application
    // received before it shares: a row keyed by fewer columns than the application has (its
    // reference, its contractor) stays with an earlier application of the same contractor (a
    // smaller serial: a contractor's serials grow in the order of receipt) that agrees on those
    // columns, and is never left to one received after it, nor to another contractor's, whatever
    // its key (either would take it in the application's place). One query over every table; the
    // values are bound by valuesOf.
    static QString orphanedRowsSql();
    static QVariantList valuesOf(const QString& locCode, qint64 ctrId, qint64 serial);
};

} // namespace vek
