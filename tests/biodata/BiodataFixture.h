#pragma once

// The applications, persons and codes the biodata tests work on, and the statements that seed
// and read the tables (a statement that fails stops the test).

#include "TestSupport.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QString>
#include <QVariant>

namespace vek::test::biodata {

inline QVariant sql(const QString& statement, const QVariantList& values = {})
{
    return test::sql(statement, values);
}

inline qint64 number(const QString& statement, const QVariantList& values = {})
{
    return sql(statement, values).toLongLong();
}

// Countries 1 "Arland" and 2 "Borland"; regions 11 "Port Town" and 12 "Hill Town" of Arland,
// 21 "Port Town" of Borland (one name in two countries).
inline constexpr qint64 kArland = 1;
inline constexpr qint64 kBorland = 2;
inline constexpr qint64 kArlandPort = 11;
inline constexpr qint64 kArlandHill = 12;
inline constexpr qint64 kBorlandPort = 21;

// Applications at LOC1: REF/1 (contractor 7, local first registration, "Acme Builders") with the
// directors 101 (technical director, cTechDir " y ", Arland) and 102 (no middle name, Borland) and
// the staff 201 and 202; REF/2 (contractor 8, temporary registration, "Temp Ltd"); REF/4
// (contractor 9, foreign, "Abroad Ltd"). REF/3 (contractor 10) belongs to LOC2.
inline void seed()
{
    sql(QStringLiteral(
        "INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Arland'), (2, 'Borland')"));
    sql(QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES"
                       " (11, 'Port Town', 1), (12, 'Hill Town', 1), (21, 'Port Town', 2)"));
    const QString app = QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate,"
        " npApplTypeId, nCategoryId) VALUES (?, ?, 1, ?, ?, '2026-01-05', ?, ?)");
    sql(app, {QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), QStringLiteral("Acme Builders"), 11, 1});
    sql(app, {QStringLiteral("LOC1"), 8, QStringLiteral("REF/2"), QStringLiteral("Temp Ltd"), 13, 1});
    sql(app, {QStringLiteral("LOC2"), 10, QStringLiteral("REF/3"), QStringLiteral("Faraway Ltd"), 11, 1});
    sql(app, {QStringLiteral("LOC1"), 9, QStringLiteral("REF/4"), QStringLiteral("Abroad Ltd"), 11, 2});
    const QString holder = QStringLiteral(
        "INSERT INTO regTFURegShareholders (npSno, vFname, vMname, vSurName, nfkCountryId, nPerShares,"
        " nNoOfShares, cTechDir, cpLocCode, npCtrId, vfkRefNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'LOC1', 7, "
        "'REF/1')");
    sql(holder, {101, QStringLiteral("Ada"), QStringLiteral("B"), QStringLiteral("Cole"), kArland, 60, 600,
                 QStringLiteral(" y ")});
    sql(holder, {102, QStringLiteral("Dan"), QVariant(QMetaType(QMetaType::QString)), QStringLiteral("Eve"),
                 kBorland, 40, 400, QStringLiteral("N")});
    const QString staff =
        QStringLiteral("INSERT INTO regFUStaff (npSno, vStaffName, cpLocCode, npCtrId, vfkRefNo,"
                       " nfkApplID) VALUES (?, ?, 'LOC1', 7, 'REF/1', 11)");
    sql(staff, {201, QStringLiteral("Fay Green")});
    sql(staff, {202, QStringLiteral("Gus Hall")});
}

inline qint64 rows(const QString& table, const QString& where = QStringLiteral("1 = 1"),
                   const QVariantList& values = {})
{
    return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
}

// A trigger refusing inserts (or another event) on a table: the shared one of tests/support.
using test::refuseInserts;

} // namespace vek::test::biodata
