#pragma once

// Applications, their register rows and a row in every table that holds an application's
// reference, for the tests of the change of basic information (a statement that fails stops the
// test).

#include "TestSupport.h"
#include "register/ReferenceColumns.h"
#include "register/RenameReferenceNo.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace vek::test::reg {

using test::number;
using test::sql;

inline constexpr qint64 kClassFour = 4;
inline constexpr qint64 kClassFive = 5;
inline constexpr qint64 kCategory = 1;      // seeded: local
inline constexpr qint64 kOtherCategory = 2; // seeded: foreign
inline constexpr qint64 kType = 1;

// Classes Four and Five, a contractor type with the prefix "P" at LOC1 and "Q"
// at a location whose code sorts first, and the criteria items detail rows name.
inline void seedCodes()
{
    sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (?, ?, 'Y')"),
        {kClassFour, QStringLiteral("Four")});
    sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (?, ?, 'Y')"),
        {kClassFive, QStringLiteral("Five ")});
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (?, 'Civil')"), {kType});
    const QString control =
        QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, "
                       "vTblName, vPreFixVal) VALUES (?, ?, 'T', 'REG', 'regProcessing', ?)");
    sql(control, {QStringLiteral("AAA"), kType, QStringLiteral("Q")});
    sql(control, {QStringLiteral("LOC1"), kType, QStringLiteral(" P ")});
    sql(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc) VALUES (501, 'Office')"));
    sql(QStringLiteral(
        "INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, vCritGrpDtlDesc) VALUES (801, 'Yard')"));
}

inline AppDetailKey addApplication(const QString& loc, qint64 ctrId, qint64 regProcId, const QString& refNo,
                                   qint64 applType = 11, qint64 classApplied = kClassFour)
{
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, nTypeId,"
            " npApplTypeId, nClassApplied, nCategoryId) VALUES (?, ?, ?, ?, 'Acme Builders', ?, ?, ?, ?)"),
        {loc, ctrId, regProcId, refNo, kType, applType, classApplied, kCategory});
    return AppDetailKey{loc, ctrId, refNo, applType, regProcId};
}

inline void addRegister(const QString& regNo, qint64 ctrId, const QString& loc = QStringLiteral("LOC1"))
{
    sql(QStringLiteral(
            "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId,"
            " nfkCategoryId, bActive) VALUES (?, ?, ?, 'Acme Builders', ?, ?, ?, 1)"),
        {loc, regNo, ctrId, kType, kClassFour, kCategory});
}

// One row holding `refNo` in every declared column a rename carries (ReferenceColumns::carried), tied to
// location `loc`, contractor `ctrId` and serial `regProcId`. `withLocationOnly` false leaves out the tables
// that a location alone ties (their rows cannot tell two contractors of one location apart).
inline void addReferenceRows(const QString& loc, qint64 ctrId, qint64 regProcId, const QString& refNo,
                             bool withLocationOnly = true)
{
    static qint64 next = 1000;
    const qint64 n = ++next;
    // Columns a row needs besides its tie and reference: serials without identity, the type and
    // the parent rows the foreign keys ask for.
    QMap<QString, QVariantMap> extra;
    const QVariantMap typed{{QStringLiteral("nfkApplID"), 11}};
    for (const char* t : {"regFUBankDtls", "regFUBusLocDtls", "regFUStaff", "regFUEquip", "regFUFirmexp",
                          "regfUDtls", "regFUFinStatus", "regFUFAssets", "regFUSemDtls", "regFUReferees"})
        extra[QString::fromLatin1(t).toLower()] = typed;
    extra[QStringLiteral("regtfuregbank")] = {{QStringLiteral("npApplTypeID"), 11}};
    extra[QStringLiteral("regtfuregshareholders")] = {{QStringLiteral("npSno"), n},
                                                      {QStringLiteral("nApplTypeID"), 11}};
    for (const char* t : {"regFUBusLocDtls", "regFUStaff", "regFUProjInsp"})
        extra[QString::fromLatin1(t).toLower()].insert(QStringLiteral("npSno"), n);
    extra[QStringLiteral("regfuequip")].insert(QStringLiteral("npSNo"), n);
    extra[QStringLiteral("regfufirmexp")].insert(QStringLiteral("npProjSno"), n);
    extra[QStringLiteral("regfuoffnservice")] = {{QStringLiteral("nfkApplId"), 11},
                                                 {QStringLiteral("nCritGrpDtlID"), 501}};
    extra[QStringLiteral("regpbdtls")] = {{QStringLiteral("npSno"), n}};
    extra[QStringLiteral("regstaffpbdtls")] = {{QStringLiteral("npSno"), n}};
    extra[QStringLiteral("regappchklstdtlsafterinsp")] = {{QStringLiteral("nfkCritDtlId"), 801}};

    for (const ReferenceColumn& c : ReferenceColumns::carried()) {
        if (!withLocationOnly && c.tie == RowTie::LocationOnly)
            continue;
        QVariantMap values = extra.value(c.table.toLower());
        values.insert(c.locColumn, loc);
        values.insert(c.column, refNo);
        if (c.tie != RowTie::LocationOnly)
            values.insert(c.ctrColumn, ctrId);
        if (c.tie == RowTie::LocationContractorAndSerial)
            values.insert(c.serialColumn, regProcId);
        QStringList marks(values.size(), QStringLiteral("?"));
        sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(c.table, values.keys().join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
            values.values());
    }
}

// How many rows of each column a rename carries hold `refNo`, by "table.column".
inline QMap<QString, qint64> rowsHolding(const QString& refNo)
{
    QMap<QString, qint64> counts;
    for (const ReferenceColumn& c : ReferenceColumns::carried())
        counts.insert(
            c.table + QLatin1Char('.') + c.column,
            number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.column), {refNo}));
    counts.insert(QStringLiteral("regProcessing.vCtrRefNo"),
                  number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo = ?"), {refNo}));
    return counts;
}

} // namespace vek::test::reg
