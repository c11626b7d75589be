#pragma once

// The codes, definitions and registered contractors the intake tests receive applications
// against, and the statements that seed and read the tables (a statement that fails stops the test).

#include "TestSupport.h"
#include "intake/ApplicationReceipts.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QString>
#include <QVariant>

namespace vek::test::intake {

using test::number;
using test::sql;

// Main types 5 "Building", 9 "Electrical" (sub-types 91, 92) and 12 "Civil" (sub-types 121, 122;
// from id 10 on the sub-type counts), 7 "Plumbing" inactive; classes 1 to 8 ("Class n", class 8
// inactive); a reference-number definition (number only, from 0001) of types 5, 9 and 12 at LOC1
// and of the temporary registrations of type 5; registered contractors of type 5 at LOC1.
inline void seedCodes()
{
    const QString type = QStringLiteral(
        "INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, nMainTypeId) "
        "VALUES (?, ?, 0, 8, ?, ?)");
    for (const auto& [id, desc, active, main] :
         QList<std::tuple<int, QString, QString, int>>{{5, "Building", "Y", 0},
                                                       {9, "Electrical", "Y", 0},
                                                       {91, "Wiring", "Y", 9},
                                                       {92, "Lighting", "Y", 9},
                                                       {12, "Civil", "Y", 0},
                                                       {121, "Roads", "Y", 12},
                                                       {122, "Bridges", "N", 12},
                                                       {7, "Plumbing", "N", 0}})
        sql(type, {id, desc, active, main});
    for (int c = 1; c <= 8; ++c)
        sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (?, ?, ?)"),
            {c, QStringLiteral("Class %1").arg(c), c == 8 ? QStringLiteral("N") : QStringLiteral("Y")});
    const QString definition = QStringLiteral(
        "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
        "vPreFixVal, "
        "vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo) VALUES ('LOC1', ?, 'T', ?, ?, 0, '', '', 0, "
        "'0001', 0)");
    for (int t : {5, 9, 12})
        sql(definition, {t, QStringLiteral("REG"), QStringLiteral("regProcessing")});
    sql(definition, {5, QStringLiteral("TMP"), QStringLiteral("regTemporary")});
    const QString contractor = QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, vCtrName, "
                                              "nfkTypeId, bActive) VALUES (?, ?, ?, ?, ?)");
    sql(contractor,
        {QStringLiteral("LOC1"), QStringLiteral("REG/77 "), QStringLiteral("Acme Builders"), 5, 1});
    sql(contractor, {QStringLiteral("LOC1"), QStringLiteral("REG/78"), QStringLiteral("Dormant Ltd"), 5, 0});
    sql(contractor, {QStringLiteral("LOC1"), QStringLiteral("REG/79"), QStringLiteral("Wired Ltd"), 9, 1});
    sql(contractor, {QStringLiteral("LOC2"), QStringLiteral("REG/80"), QStringLiteral("Faraway Ltd"), 5, 1});
}

// The counter of a definition at LOC1.
inline qint64 counter(qint64 typeId, const QString& module = QStringLiteral("REG"))
{
    return number(
        QStringLiteral("SELECT nLastIncreNo FROM tblControlId WHERE cpLocCode = 'LOC1' AND npCtrlId = ? "
                       "AND vModuleID = ?"),
        {typeId, module});
}

// A first registration of type 5, local, class 1, received on 5 January 2026.
inline ApplicationReceipt entry(const QString& receipt, const QString& name)
{
    ApplicationReceipt a;
    a.receiptNo = receipt;
    a.manualReceipt = false;
    a.applTypeId = 11;
    a.categoryId = 1;
    a.typeId = 5;
    a.classId = 1;
    a.classText = QStringLiteral("Class 1");
    a.name = name;
    a.address = QStringLiteral("1 Main Street");
    a.remarks = QStringLiteral("NA");
    a.receivedOn = QDate(2026, 1, 5);
    return a;
}

// An application row written directly (no status, no counter step).
inline void insertApplication(const QString& loc, qint64 ctrId, qint64 serial, const QString& name,
                              qint64 classId = 2, const QString& refNo = QString())
{
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vAppName, vReceiptNo, "
            "npApplTypeId, nCategoryId, nTypeId, nClassApplied, vCtrRefNo) VALUES (?, ?, ?, ?, ?, 11, "
            "1, 5, ?, ?)"),
        {loc, ctrId, serial, name, QStringLiteral("OLD-%1-%2").arg(ctrId).arg(serial), classId,
         refNo.isEmpty() ? QStringLiteral("OLD/%1/%2").arg(ctrId).arg(serial) : refNo});
}

// The cashier's receipt `receipt` recorded for the location `loc` (recorded first itself, where it
// is not), as `vekreg-admin add-receipt` records it; nothing where the receipt is recorded already.
inline void recordReceipt(const QString& loc, const QString& receipt)
{
    if (number(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = ?"), {loc}) == 0)
        sql(QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES (?, ?)"), {loc, loc});
    if (number(QStringLiteral("SELECT COUNT(*) FROM acCashierReceipts WHERE vReceiptNo = ?"),
               {receipt.trimmed()}) == 0)
        sql(QStringLiteral(
                "INSERT INTO acCashierReceipts (vReceiptNo, cpLocCode, nAmount) VALUES (?, ?, 1500)"),
            {receipt.trimmed(), loc});
}

inline void insertStatus(const QString& loc, qint64 ctrId, qint64 serial, int code, const QVariant& docRef)
{
    sql(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo) VALUES (?, ?, 11, ?, ?, ?, ?)"),
        {loc, ctrId, serial, code, sqlDate(QDate(2026, 2, 1)), docRef});
}

} // namespace vek::test::intake
