#pragma once

// Applications with status histories for the board tests, and the statements that seed and read
// the tables (a statement that fails stops the test).

#include "TestSupport.h"
#include "board/BoardStatus.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vek::test::board {

using test::number;
using test::sql;

inline QDate day(int d, int m = 3)
{
    return QDate(2026, m, d);
}

// Main types 5 "Building" and 9 "Electrical"; classes 1 to 3 ("Class n"); fees of both heads for
// category 1, class 2, type 5 (registration 5000, annual 1000) and for class 3 (7000, 1500).
inline void seedCodes()
{
    for (const auto& [id, desc] : QList<std::pair<int, QString>>{{5, "Building"}, {9, "Electrical"}})
        sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive,"
                           " nMainTypeId) VALUES (?, ?, 0, 8, 'Y', 0)"),
            {id, desc});
    for (int c = 1; c <= 3; ++c)
        sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (?, ?, 'Y')"),
            {c, QStringLiteral("Class %1").arg(c)});
    const QString fee = QStringLiteral(
        "INSERT INTO tblFeeMaster (nFeeHdId, nCategoryID, nClassID, nTypeID, nValue) VALUES (?, 1, ?, 5, ?)");
    sql(fee, {1, 2, 5000});
    sql(fee, {2, 2, 1000});
    sql(fee, {1, 3, 7000});
    sql(fee, {2, 3, 1500});
}

// An application of type 11 (first registration), category 1, type 5, class applied 2.
inline AppKey addApplication(qint64 ctrId, const QString& name, const QString& loc = QStringLiteral("LOC1"),
                             std::optional<qint64> recommended = std::nullopt, qint64 applType = 11)
{
    sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                       " dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved, nCategoryId,"
                       " vReceiptNo) VALUES (?, ?, 1, ?, ?, ?, 5, ?, 2, ?, 1, ?)"),
        {loc, ctrId, QStringLiteral("REF%1").arg(ctrId), name, sqlDate(day(1, 1)), applType,
         recommended ? QVariant(*recommended) : QVariant(QMetaType(QMetaType::LongLong)),
         QStringLiteral("R%1").arg(ctrId)});
    return {ctrId, 1};
}

// A status row of the application (its own type unless `applType` says otherwise).
inline void addStatus(const AppKey& key, int code, const QDate& date, qint64 applType = 11,
                      const QString& loc = QStringLiteral("LOC1"))
{
    sql(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode,"
            " dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId) VALUES (?, ?, ?, ?, ?, ?, ?, 0,"
            " 'NA', 'tester')"),
        {loc, key.ctrId, applType, key.regProcId, code, sqlDate(date),
         QStringLiteral("REF%1").arg(key.ctrId)});
}

// Signs the program in as the clerk of `location`, each location's clerk with a role of his own on
// the server (on SQLite the user "clerk_<location>").
inline QString clerkOf(const QString& location)
{
    return test::signInAsAClerkOf(location, QStringLiteral("clerk_") + location.toLower());
}

// Every row `select` returns, its columns joined by "|" (null as "-"), read by the test's own
// connection (or by `connection`: the program's, for its session's work tables).
inline QStringList storedRows(const QString& select, const QVariantList& values = {},
                              Connection* connection = nullptr)
{
    Connection& cn = connection ? *connection : test::testStatementsConnection();
    QSqlQuery q(cn.database());
    DbError e;
    if (!cn.exec(q, select, values, &e))
        vek::test::failSetUp(QStringLiteral("%1: %2").arg(select, e.message()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// What the Board's and the Management's days store, stamps included: the meetings, their decisions,
// the applications' approved classes and their status history.
inline QStringList boardDayRows()
{
    return storedRows(QStringLiteral(
               "SELECT cpLocCode, cpMeetType, dMeetDate, cBMMeetType, vMeetDtls, vfkUserId, dLast_Update_Date"
               " FROM regMBMeet ORDER BY cpLocCode, cpMeetType, dMeetDate")) +
           storedRows(QStringLiteral(
               "SELECT npSNo, cpLocCode, cpMeetType, dMeetDate, nCtrId, nRegProcID, nClassApplied,"
               " nClassApproved, nDecision, vRemarks, vfkUserID, dLast_Update_Date FROM regMBMeetDtls"
               " ORDER BY npSNo")) +
           storedRows(QStringLiteral(
               "SELECT cpLocCode, npCtrId, npRegProcId, nClassApproved, dApprovedDate, vfkUserId,"
               " dLast_Update_Date FROM regProcessing ORDER BY npCtrId, npRegProcId")) +
           storedRows(QStringLiteral(
               "SELECT cpLocCode, npCtrId, npRegProcId, npStatusCode, dStatus_date, vRemarks, vfkUserId"
               " FROM regAppStatuses ORDER BY npCtrId, npRegProcId, npStatusCode, dStatus_date"));
}

// What the Board's and the Management's days store now and did not when `before` was read ("+ "
// and the row) and what they stored then and do not now ("- " and the row), one a line: empty when
// nothing changed.
inline QString boardDayChanges(const QStringList& before)
{
    QStringList added = boardDayRows();
    QStringList changes;
    for (const QString& row : before)
        if (!added.removeOne(row))
            changes << QStringLiteral("- ") + row;
    for (const QString& row : std::as_const(added))
        changes << QStringLiteral("+ ") + row;
    return changes.join(u'\n');
}

// Dates the last save of every meeting, decision and application a year back, so that a save that
// writes one of them again, whoever makes it, leaves a new stamp.
inline void ageBoardStamps()
{
    const QVariant then = sqlDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    for (const QString& table :
         {QStringLiteral("regMBMeet"), QStringLiteral("regMBMeetDtls"), QStringLiteral("regProcessing")})
        sql(QStringLiteral("UPDATE %1 SET dLast_Update_Date = ?").arg(table), {then});
}

inline int statusRows(const AppKey& key, int code)
{
    return int(
        number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ?"
                              " AND npStatusCode = ?"),
               {key.ctrId, key.regProcId, code}));
}

} // namespace vek::test::board
