#pragma once

#include "ReportDocument.h"
#include "ReportTemplate.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

namespace vek::report {

// Everything one report run needs; nothing of a run survives it.
struct ReportRequest
{
    QString templateName;                    // "mctrcat", "\Reports\mctrcat.rpt" or a path
    QList<QPair<QString, QString>> formulas; // name and value; a later one of the same name wins
    QString selection;                       // record-selection formula, "" for every row
    QString queryVariant;                    // a named data variant of the template, "" for its data
    int pageNumberOffset = 0;                // added to every printed page number
    QDateTime printTime;                     // PrintDate/PrintTime; invalid for now
};

// Reads a formula text as the callers write it, "Name='value'": blanks may stand around the
// name and the "=" and after the closing quote; the value runs from the first quote to the last
// and keeps its blanks; a doubled quote inside it is one quote.
bool parseFormulaText(const QString& text, QString* name, QString* value, QString* error);

// Runs a report: finds and reads the template, asks the database for the selected rows (the
// selection becomes part of the query, with bound values), lays the rows out in two passes and
// returns the pages. Errors (template, formula, selection, database) come back in `error`.
bool runReport(Connection& connection, const ReportRequest& request, ReportDocument* document,
               DbError* error);

// Lays rows out on a template already read, as a run lays out what the database returns: each row
// holds a value per field of the template (by index, normalised to the field's type), in the order
// of printing. For checks of a layout that need no database.
bool layoutRows(const ReportTemplate& t, const QList<QPair<QString, QString>>& formulas,
                const QList<QVector<QVariant>>& rows, const QDateTime& printTime, ReportDocument* document,
                QString* error);

// How many threads measure the texts of finished pages while the layout goes on (0: the layout
// measures them itself; -1, the default: chosen from the cores the process may use).
void setMeasuringThreads(int threads);
// The threads a report's layout measures with, as set or chosen from the cores the process may use.
int measuringThreadCount();

// How many bytes of rows may wait in memory for the layout before they wait in a temporary file
// (-1: the default).
void setRowBytesInMemory(qint64 bytes);
// How many bytes of rows have waited in temporary files so far in this process.
qint64 rowBytesWaitedInFiles();

// The query a run would send, for a template already read: the SQL, its bound values and, per
// result column, the template field it fills.
struct ReportQuery
{
    QString sql;
    QVariantList values;
    QVector<int> columns;
};
bool buildReportQuery(const ReportTemplate& t, const ReportRequest& request, Engine engine,
                      ReportQuery* query, QString* error);

} // namespace vek::report
