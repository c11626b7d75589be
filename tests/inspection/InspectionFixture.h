#pragma once

// The applications, codes and applicant rows the inspection tests work on, and the statements that
// seed and read the tables (a statement that fails stops the test).

#include "TestSupport.h"
#include "applicant/AppDetailTables.h"
#include "shell/VEKDatEnv.h"

#include <QString>
#include <QVariant>

namespace vek::test::inspection {

using test::number;
using test::sql;

inline qint64 rows(const QString& table, const QString& where = QStringLiteral("1 = 1"),
                   const QVariantList& values = {})
{
    return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
}

// Criteria items: office 501 "OFFICE ROOM" and 502 "STORE" (group 39), equipment 503 "CRANE"
// (group 35, type 1, LOC1), 504 "MIXER" (type 2), 505 "DOZER" (LOC2), 509 "PUMP" (seeded: no type,
// no location), safety gear 506 "HELMET" (group 37), positions 507 "ENGINEER" (group 34, type 1,
// LOC2) and 508 "FOREMAN" (type 2). Qualifications 601 "BSC" and 602 "MSC" at LOC1, 603 "PHD" at LOC2.
inline constexpr qint64 kOfficeRoom = 501, kStore = 502, kCrane = 503, kMixer = 504, kDozer = 505,
                        kHelmet = 506, kEngineer = 507, kForeman = 508, kPump = 509;
inline constexpr qint64 kBsc = 601, kMsc = 602, kPhd = 603;
inline constexpr qint64 kPortTown = 11;
inline constexpr qint64 kBridge = 801, kRoad = 802, kArland = 1;

// The applications at LOC1 (contractor, reference, type): 7 REF/11 first registration, 8 REF/12
// upgrading with the declared projects 801 "BRIDGE" and 802 "ROAD", 9 REF/15 review, each with a
// technical director found qualified; 10 REF/13 temporary; 11 REF/ST stale; 12 REF/NQ whose
// technical director (Ada, no middle name, Cole) is found not qualified; 13 REF/ND without a
// technical director; 15 REF/EL whose contractor's technical director was found qualified under
// REF/EL0 at LOC2. 14 REF/OL belongs to LOC2.
inline void seed()
{
    sql(QStringLiteral(
        "INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'BUILDING'), (2, 'CIVIL')"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (3, 'CLASS THREE', 'Y')"));
    sql(QStringLiteral(
        "INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'ARLAND'), (2, 'BORLAND')"));
    sql(QStringLiteral(
        "INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (11, 'PORT TOWN', 1),"
        " (12, 'HILL TOWN', 1)"));
    const QString item =
        QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, "
                       "nfkTypeID, cpLocCode) VALUES (?, ?, ?, ?, ?)");
    const QString loc1 = QStringLiteral("LOC1");
    const QVariant none(QMetaType(QMetaType::LongLong));
    sql(item, {kOfficeRoom, 39, QStringLiteral("OFFICE ROOM"), 1, loc1});
    sql(item, {kStore, 39, QStringLiteral("STORE"), 1, loc1});
    sql(item, {kCrane, 35, QStringLiteral("CRANE"), 1, loc1});
    sql(item, {kMixer, 35, QStringLiteral("MIXER"), 2, loc1});
    sql(item, {kDozer, 35, QStringLiteral("DOZER"), 1, QStringLiteral("LOC2")});
    sql(item, {kHelmet, 37, QStringLiteral("HELMET"), 1, loc1});
    sql(item, {kEngineer, 34, QStringLiteral("ENGINEER"), 1, QStringLiteral("LOC2")});
    sql(item, {kForeman, 34, QStringLiteral("FOREMAN"), 2, loc1});
    sql(item, {kPump, 35, QStringLiteral("PUMP"), none, QVariant(QMetaType(QMetaType::QString))});
    const QString qual = QStringLiteral("INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, "
                                        "vProf_Qualify_Name, cpLocCode) VALUES (?, ?, ?)");
    sql(qual, {kBsc, QStringLiteral("BSC"), loc1});
    sql(qual, {kMsc, QStringLiteral("MSC"), loc1});
    sql(qual, {kPhd, QStringLiteral("PHD"), QStringLiteral("LOC2")});

    const QString app = QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate,"
        " npApplTypeId, nTypeId, nClassApplied, nCategoryId) VALUES (?, ?, 1, ?, ?, '2026-01-05', ?, 1, 3, "
        "1)");
    sql(app, {loc1, 7, QStringLiteral("REF/11"), QStringLiteral("ACME BUILDERS"), 11});
    sql(app, {loc1, 8, QStringLiteral("REF/12"), QStringLiteral("UPCO"), 12});
    sql(app, {loc1, 9, QStringLiteral("REF/15"), QStringLiteral("REVCO"), 15});
    sql(app, {loc1, 10, QStringLiteral("REF/13"), QStringLiteral("TEMPCO"), 13});
    sql(app, {loc1, 11, QStringLiteral("REF/ST"), QStringLiteral("STALECO"), 11});
    sql(app, {loc1, 12, QStringLiteral("REF/NQ"), QStringLiteral("NOQUALCO"), 11});
    sql(app, {loc1, 13, QStringLiteral("REF/ND"), QStringLiteral("NODIRCO"), 11});
    sql(app, {QStringLiteral("LOC2"), 14, QStringLiteral("REF/OL"), QStringLiteral("FARCO"), 11});
    sql(app, {loc1, 15, QStringLiteral("REF/EL"), QStringLiteral("ELSECO"), 12});
    sql(QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
        "vDocRefNo) VALUES ('LOC1', 11, 11, 1, 45, 'REF/ST')"));

    const QString holder = QStringLiteral(
        "INSERT INTO regTFURegShareholders (npSno, vFname, vMname, vSurName, cTechDir, cpLocCode, npCtrId, "
        "vfkRefNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    const QString bio =
        QStringLiteral("INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo, cQualified) "
                       "VALUES (?, ?, ?, ?, ?)");
    const auto director = [&](qint64 sno, qint64 ctr, const QString& ref, const QString& loc,
                              const QString& qualified, const QVariant& middle) {
        sql(holder,
            {sno, QStringLiteral("ADA"), middle, QStringLiteral("COLE"), QStringLiteral("Y"), loc, ctr, ref});
        sql(bio, {loc, ctr, sno, ref, qualified});
    };
    director(1001, 7, QStringLiteral("REF/11"), loc1, QStringLiteral("Y"), QStringLiteral("B"));
    director(1002, 8, QStringLiteral("REF/12"), loc1, QStringLiteral("Y"), QStringLiteral("B"));
    director(1003, 9, QStringLiteral("REF/15"), loc1, QStringLiteral("Y"), QStringLiteral("B"));
    director(1004, 12, QStringLiteral("REF/NQ"), loc1, QStringLiteral("N"),
             QVariant(QMetaType(QMetaType::QString)));
    director(1005, 15, QStringLiteral("REF/EL0"), QStringLiteral("LOC2"), QStringLiteral("Y"),
             QStringLiteral("B"));
    director(1006, 14, QStringLiteral("REF/OL"), QStringLiteral("LOC2"), QStringLiteral("Y"),
             QStringLiteral("B"));

    const QString project =
        QStringLiteral("INSERT INTO regFUFirmexp (npProjSno, vpRefNo, npCtrId, cpLocCode, "
                       "vProjName, nfkApplId) VALUES (?, 'REF/12', 8, 'LOC1', ?, 12)");
    sql(project, {kBridge, QStringLiteral("BRIDGE")});
    sql(project, {kRoad, QStringLiteral("ROAD")});
}

// The applicant's declared rows of REF/11: office 501 (size 20, rooms 2) and 502 (size 9, rooms 1);
// staff 201 "FAY" (position 507, qualification 601) and 202 "GUS" (qualification 603 of LOC2);
// equipment 301 "CRANE" (type "T", make "M", registration "R1", quantity 2) and safety gear 302
// "HELMET".
inline void declareRows(qint64 ctr = 7, const QString& ref = QStringLiteral("REF/11"), qint64 type = 11)
{
    const QString office =
        QStringLiteral("INSERT INTO regFUOffNService (cpLocCode, npCtrId, vfkRefNo, nfkApplId, "
                       "nCritGrpDtlID, nSize, nRooms) VALUES ('LOC1', ?, ?, ?, ?, ?, ?)");
    sql(office, {ctr, ref, type, kOfficeRoom, 20, 2});
    sql(office, {ctr, ref, type, kStore, 9, 1});
    const QString staff = QStringLiteral(
        "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName, nfkPosition, "
        "nQualifId, nTotExp, cPermanent, vProfRegNo) VALUES (?, 'LOC1', ?, ?, ?, ?, ?, ?, 12, 'N', 'PR-1')");
    sql(staff, {201 + 10 * (ctr - 7), ctr, ref, type, QStringLiteral("FAY"), kEngineer, kBsc});
    sql(staff, {202 + 10 * (ctr - 7), ctr, ref, type, QStringLiteral("GUS"), kEngineer, kPhd});
    const QString equip = QStringLiteral(
        "INSERT INTO regFUEquip (npSNo, cpLocCode, npctrid, vfkRefNo, nfkApplId, nCritGrpDtlID, vEqpType, "
        "vEqpModel, vEqpregNo, nQty, cOwned) VALUES (?, 'LOC1', ?, ?, ?, ?, ?, 'M', 'R1', 2, 'N')");
    sql(equip, {301 + 10 * (ctr - 7), ctr, ref, type, kCrane, QStringLiteral("T")});
    sql(equip, {302 + 10 * (ctr - 7), ctr, ref, type, kHelmet, QStringLiteral("G")});
}

inline AppDetailKey keyOf(qint64 ctr, const QString& ref, qint64 type)
{
    return AppDetailKey{QStringLiteral("LOC1"), ctr, ref, type, 1};
}

} // namespace vek::test::inspection
