#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace vek {

// One row of the view vStaffSubDet: a qualification (kind 1) or a work experience (kind 2) of
// one key staff member.
struct StaffDetailRow
{
    qint64 staffSno = 0; // the staff member (regFUStaff.npSno)
    QString name;
    int kind = 0;
    QVariant certAward, instName; // Null when not recorded
    QDate completed;
    QString expStatus; // "N": the short form of the experience
    QVariant position, employer;
    QDate from, to;
};

// The detail text of one staff member.
struct StaffDetail
{
    qint64 staffSno = 0;
    QString name; // trimmed
    QString text;
};

// The line break of the staff detail texts: a line feed, then a carriage return (the report
// prints the pair as one break).
inline const QString kStaffTextBreak = QStringLiteral("\n\r");

// Builds the detail text of each staff member from the view's rows, taken in the view's order
// (name, staff member, kind, dates): qualifications ("certificate, institution, year", each after
// the first indented by 10 blanks), then "Working Experience " with one indented line per
// experience ("from - to : position, employer"), or the two-line short form of status "N". Rows
// are grouped by staff member, so two people of one name keep their own texts. A missing year
// is empty.
QList<StaffDetail> BuildStaffDetailText(const QList<StaffDetailRow>& rows);

// Reads the staff rows of `refNo` from vStaffSubDet and fills the connection's tmpStaffDetPRN
// with one row per staff member (emptied first), his serial in nStaffSno, so that the submission
// details find what the applicant details declare of him. Runs in the caller's transaction, if any; on
// failure the table may be partly filled and `error` says why.
bool writeStaffDetails(Connection& connection, qint64 ctrId, const QString& refNo, DbError* error = nullptr);

} // namespace vek
