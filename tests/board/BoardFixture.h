#pragma once

// Applications with status histories for the board tests, and the statements that seed and read
// the tables (a statement that fails stops the test).

#include "TestSupport.h"
#include "board/BoardStatus.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QDate>
#include <QString>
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

inline int statusRows(const AppKey& key, int code)
{
    return int(
        number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ?"
                              " AND npStatusCode = ?"),
               {key.ctrId, key.regProcId, code}));
}

} // namespace vek::test::board
