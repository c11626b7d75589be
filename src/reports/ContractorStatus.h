#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vek {

// What the application and contractor status viewer reads: the applications and registrations
// recorded under one name, and the status history of one application. Each list is one
// statement with the name bound; descriptions come from the code tables by outer joins, so a Null
// or unknown id leaves its cell empty. Rows are the grids' cells as text.
namespace ctrstatus {

// The distinct applicant names, in name order, twice (shown and returned) for the pick list.
QString namesSql();

// msfAppSub: serial, application type, reference, received, sub type, category, application
// serial, contractor id; earliest receipt first, then by contractor id and serial.
bool applicationsOf(Connection& connection, const QString& name, QList<QStringList>* rows, DbError* error);

// msfRegCtr: serial, application type, registration number, registered, sub type, category,
// active ("N" when the flag is 0, else "Y"), an empty contractor-id cell; earliest first, then by
// contractor id and registration number.
bool registrationsOf(Connection& connection, const QString& name, QList<QStringList>* rows, DbError* error);

// msfAppStatus: code, description, date, application serial; oldest first, then by code.
bool statusHistory(Connection& connection, qint64 ctrId, qint64 regProcId, QList<QStringList>* rows,
                   DbError* error);

// A date cell: dd/MM/yyyy, with the time of day when it is not midnight; empty for Null.
QString dateCell(const QVariant& value);

} // namespace ctrstatus

} // namespace vek
