/*
 * Builds the database state that an evaluation test reads, mostly one row per helper, through
 * sql() with bound values. The rule side hangs on ids: weight(), band() and qualValue() name the
 * set given to weightSet(), and band() also names the id given to condition(). The applicant side
 * hangs on the EvaluationInput that application() returns, whose contractor and reference the
 * later helpers copy into their rows. The helpers share no state but the tables, so the caller
 * picks the ids and keeps them consistent. classSevenApplication() runs the whole chain for one
 * worked case.
 */
#pragma once

// Rule tables and inspection findings for the evaluation tests, inserted row by row (a statement
// that fails stops the test). Classes are "Class 1" to "Class 7" with ids 1 to 7; the contractor
// type is 5 "Building"; weight sets are dated 1 January 2026.

#include "TestSupport.h"
#include "inspection/Evaluation.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace vek::test::evaluation {

using test::number;
using test::sql;

inline constexpr qint64 kType = 5;
// Rule rows are stored under this location without a choice, while application(), StaffMember and
// equipment() accept another one, so a test can put applicant rows elsewhere.
inline const QString kLoc = QStringLiteral("LOC1");

// Positions (group 34), equipment (35), safety gear (37) and office items (39) of the tests.
inline constexpr qint64 kEngineer = 101, kForeman = 102, kExcavator = 201, kHelmets = 301, kOfficeSpace = 401;
// Professional qualifications.
inline constexpr qint64 kDegree = 1, kDiploma = 2;
// Comparison symbols of tblFormulaConsts: 1 '<' and 2 '>' are fixed codes; the tests add the rest.
inline constexpr qint64 kLess = 1, kGreater = 2, kEqual = 3, kNotEqual = 4, kLessEq = 5, kGreaterEq = 6,
                        kBang = 7;

// Keeps the integer type while holding no value, so a parameter bound from it is a typed NULL
// rather than 0.
inline QVariant null()
{
    return QVariant(QMetaType(QMetaType::LongLong));
}
// The same for floating-point columns such as sums.
inline QVariant nullNumber()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// The codes every evaluation test needs. `inactive` lists classes stored as inactive.
inline void seedCodes(const QList<int>& inactive = {})
{
    sql(QStringLiteral(
            "INSERT INTO regContrTypes (npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, nMainTypeId)"
            " VALUES (?, 'Building', 0, 8, 'Y', 0)"),
        {kType});
    // arg() fills both placeholders, so class 3 is stored as "3 Class 3"; seedCodes({3}) gives it
    // bActive 'N' and leaves the other six at 'Y'.
    for (int c = 1; c <= 7; ++c)
        sql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (?, ?, ?)"),
            {c, QStringLiteral("%1 Class %1").arg(c),
             inactive.contains(c) ? QStringLiteral("N") : QStringLiteral("Y")});
    for (const auto& [id, group, desc] :
         QList<std::tuple<qint64, qint64, QString>>{{kEngineer, 34, "Civil engineer"},
                                                    {kForeman, 34, "Foreman"},
                                                    {kExcavator, 35, "Excavator"},
                                                    {kHelmets, 37, "Helmets"},
                                                    {kOfficeSpace, 39, "Office space"}})
        sql(QStringLiteral(
                "INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc) VALUES (?, ?, ?)"),
            {id, group, desc});
    // The codes 1 and 2 are written out here and must stay equal to kDegree and kDiploma.
    sql(QStringLiteral(
        "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name) VALUES (1, 'Degree')"));
    sql(QStringLiteral("INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name) VALUES "
                       "(2, 'Diploma')"));
    // kLess and kGreater are left out because this function does not own their codes; only ids 3
    // to 7 are inserted.
    for (const auto& [id, symbol] : QList<std::pair<qint64, QString>>{
             {kEqual, "="}, {kNotEqual, "<>"}, {kLessEq, "<="}, {kGreaterEq, ">="}, {kBang, "!"}})
        sql(QStringLiteral(
                "INSERT INTO tblFormulaConsts (npConstId, vSymbol, vType) VALUES (?, ?, 'SYMBOL')"),
            {id, symbol});
}

// A scored criteria group: its total marks (and its name, when given).
inline void scoredGroup(qint64 group, double marks, const QString& name = QString())
{
    // An UPDATE, so the group's row must already exist: with no such row nothing changes.
    // seedCodes() does not insert groups.
    sql(QStringLiteral("UPDATE regCritGrpMstr SET cDistCrit = 'Y', fMarks = ? WHERE npCritGrpId = ?"),
        {marks, group});
    // Without a name the stored one stays as it is.
    if (!name.isEmpty())
        sql(QStringLiteral("UPDATE regCritGrpMstr SET vCritGrpName = ? WHERE npCritGrpId = ?"),
            {name, group});
}

// A distribution row of a group (for class 7 in regCritDistCls7).
inline void distRow(qint64 sno, qint64 group, const QString& desc, double marks, bool seven = false)
{
    // A table name cannot be a bound parameter, so it is put into the text, chosen from two fixed
    // literals; the values are still bound.
    sql(QStringLiteral("INSERT INTO %1 (npSno, nfkCritGrpId, vDistDesc, fMarks) VALUES (?, ?, ?, ?)")
            .arg(seven ? QStringLiteral("regCritDistCls7") : QStringLiteral("regCritDist")),
        {sno, group, desc, marks});
}

// Groups 32 and 45 described as their items: rows 28-30 and 37-39.
inline void experienceAndFinanceRows(double experienceMarks = 10, double financeMarks = 30)
{
    // The defaults agree with the rows below: 3 + 2 + 5 = 10 and 10 + 10 + 10 = 30. Passing other
    // totals changes the groups only, not the marks of the rows.
    scoredGroup(32, experienceMarks);
    scoredGroup(45, financeMarks);
    distRow(28, 32, QStringLiteral("largest project value"), 3);
    distRow(29, 32, QStringLiteral("years of experience"), 2);
    distRow(30, 32, QStringLiteral("average project value"), 5);
    distRow(37, 45, QStringLiteral("annual turnover"), 10);
    distRow(38, 45, QStringLiteral("cash in bank"), 10);
    distRow(39, 45, QStringLiteral("fixed assets"), 10);
}

// The id is what weight(), band() and qualValue() refer to. Giving another date under a new id
// adds a second set for the same class and group.
inline void weightSet(qint64 id, qint64 group, qint64 cls, const QDate& date = QDate(2026, 1, 1),
                      qint64 type = kType)
{
    sql(QStringLiteral(
            "INSERT INTO regMinCritWghts (npMinCrtrWtID, cpLocCode, dwef_date, nfkTypeId, nfkClassId,"
            " nfkCritGrpId) VALUES (?, ?, ?, ?, ?, ?)"),
        {id, kLoc, sqlDate(date), type, cls, group});
}

// The required count goes to nWeight and the factor to nValue: weight(74, kEngineer, 2, 0.6) asks
// for two engineers at 0.6.
inline void weight(qint64 set, qint64 item, double required, double value)
{
    sql(QStringLiteral(
            "INSERT INTO regMinCritWghtDtls (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nWeight, nValue, cpLocCode)"
            " VALUES (?, ?, ?, ?, ?)"),
        {set, item, required, value, kLoc});
}

// An experience condition: one comparison, or two.
inline void condition(qint64 id, qint64 symbol1, double value1, qint64 symbol2 = 0, double value2 = 0)
{
    // With a single comparison the second symbol and value are stored as 0, not NULL; 0 is none of
    // the symbol ids above. condition(72, kGreater, 5) reads as "> 5".
    sql(QStringLiteral(
            "INSERT INTO regIndExp (npSno, cpLocCode, nSymbolID1, nSymbolVal1, nSymbolID2, nSymbolVal2)"
            " VALUES (?, ?, ?, ?, ?, ?)"),
        {id, kLoc, symbol1, value1, symbol2, value2});
}

// Ties an item of a set to a condition() id and the marks it brings; an item can have several
// bands under different conditions.
inline void band(qint64 set, qint64 item, qint64 conditionId, double value)
{
    sql(QStringLiteral(
            "INSERT INTO regMinCritWtExp (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nfkExpId, nValue, cpLocCode)"
            " VALUES (?, ?, ?, ?, ?)"),
        {set, item, conditionId, value, kLoc});
}

inline void qualValue(qint64 set, qint64 item, qint64 qualification, double value)
{
    sql(QStringLiteral(
            "INSERT INTO regMinCritWtQual (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nfkQualifID, nValue, cpLocCode)"
            " VALUES (?, ?, ?, ?, ?)"),
        {set, item, qualification, value, kLoc});
}

// The parameters are variants so that a test can leave one empty with null() or nullNumber(). The
// tag comes first here but is bound after class and date, so keep the list in column order.
inline void requirement(int tag, qint64 cls, const QDate& date, QVariant p1, QVariant p2, QVariant p3,
                        qint64 type = kType)
{
    sql(QStringLiteral(
            "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId, nParam1,"
            " nParam2, nParam3) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {kLoc, cls, sqlDate(date), tag, type, p1, p2, p3});
}

// An application; returns the evaluation's input (server year 2026).
inline EvaluationInput application(qint64 ctr, const QString& ref, qint64 applType = 11,
                                   qint64 classApplied = 5, qint64 category = 1, const QString& loc = kLoc)
{
    // The processing id is the literal 1 and must match in.regProcId below. The receipt date, 5
    // January 2026, falls after the default date of weightSet().
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate,"
            " nTypeId, npApplTypeId, nClassApplied, nCategoryId, vReceiptNo) VALUES (?, ?, 1, ?, ?, ?, ?, ?,"
            " ?, ?, ?)"),
        {loc, ctr, ref, QStringLiteral("Builder %1 Ltd").arg(ctr), sqlDate(QDate(2026, 1, 5)), kType,
         applType, classApplied, category, QStringLiteral("R%1").arg(ctr)});
    EvaluationInput in;
    in.locCode = loc;
    in.ctrId = ctr;
    in.regProcId = 1;
    in.refNo = ref;
    in.applTypeId = applType;
    in.categoryId = category;
    in.classApplied = classApplied;
    in.typeId = kType;
    // Fixed, so that results do not depend on the clock of the machine running the tests.
    in.serverYear = 2026;
    return in;
}

// Callers fill this with designated initializers, which must follow the declaration order;
// reordering the fields breaks them.
struct StaffMember
{
    qint64 sno = 0;
    qint64 position = kEngineer;
    QVariant years = 10;             // nTotExp
    QVariant qualification = null(); // nQualifId
    // The dash stands for no registration; registeredEngineer() replaces it.
    QString profRegNo = QStringLiteral("-");
    QString permanent = QStringLiteral("Y");
    QString name;
    // Location and application type are the member's own and do not follow the application, so set
    // both when the application differs from the defaults.
    QString loc = kLoc;
    qint64 applType = 11;
};

// Contractor and reference come from the application, location and application type from the
// member. An empty name becomes "Staff" and the serial.
inline void staff(const EvaluationInput& app, const StaffMember& m)
{
    sql(QStringLiteral(
            "INSERT INTO regFUStaff (npSno, cpLocCode, vStaffName, nQualifId, nTotExp, vProfRegNo, "
            "cPermanent,"
            " npCtrId, vfkRefNo, nfkApplID, nfkPosition, cWkExpStatus) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, ?, 'Y')"),
        {m.sno, m.loc, m.name.isEmpty() ? QStringLiteral("Staff %1").arg(m.sno) : m.name, m.qualification,
         m.years, m.profRegNo, m.permanent, app.ctrId, app.refNo, m.applType, m.position});
}

// A permanent staff member with a professional registration, so that classes below 5 may pass.
inline void registeredEngineer(const EvaluationInput& app, qint64 sno, qint64 position = kEngineer)
{
    StaffMember m;
    m.sno = sno;
    m.position = position;
    m.profRegNo = QStringLiteral("PR-%1").arg(sno);
    staff(app, m);
}

// The quantity goes to nActualQty while nQty is held at 0, so the two columns can be told apart.
// The location is a parameter and does not follow app.locCode.
inline void equipment(const EvaluationInput& app, qint64 sno, qint64 item, QVariant qty, QVariant age = 5,
                      const QString& loc = kLoc)
{
    sql(QStringLiteral(
            "INSERT INTO regFUEquip (npSNo, npctrid, cpLocCode, nCritGrpDtlID, nQty, nActualQty, nEqpActage,"
            " vfkRefNo, nfkApplId) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)"),
        {sno, app.ctrId, loc, item, qty, age, app.refNo, app.applTypeId});
}

// As with equipment(), the given figure goes to the actual column and nSize stays 0.
inline void office(const EvaluationInput& app, qint64 item, double size)
{
    sql(QStringLiteral(
            "INSERT INTO regFUOffNService (cpLocCode, nCritGrpDtlID, nSize, nActualSize, npCtrId, vfkRefNo,"
            " nfkApplId) VALUES (?, ?, 0, ?, ?, ?, ?)"),
        {app.locCode, item, size, app.ctrId, app.refNo, app.applTypeId});
}

// The year is fixed at 2025, one before the server year set by application(). The default
// application id 12 differs from application()'s default 11 and does not follow app.applTypeId.
inline void turnover(const EvaluationInput& app, double value, qint64 applId = 12)
{
    sql(QStringLiteral(
            "INSERT INTO regFUFinStatus (cpLocCode, npCtrId, vfkRefNo, nYearDate, nTurnOver, nfkApplId)"
            " VALUES (?, ?, ?, 2025, ?, ?)"),
        {app.locCode, app.ctrId, app.refNo, value, applId});
}

// Each call adds another row under the same asset name. The application id is again a parameter,
// not taken from the input.
inline void asset(const EvaluationInput& app, double value, qint64 applId = 11)
{
    sql(QStringLiteral(
            "INSERT INTO regFUFAssets (cpLocCode, npCtrId, vfkRefNo, vAssetName, nAssetVal, nfkApplID)"
            " VALUES (?, ?, ?, 'asset', ?, ?)"),
        {app.locCode, app.ctrId, app.refNo, value, applId});
}

inline void profile(const EvaluationInput& app, QVariant cash)
{
    sql(QStringLiteral("INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nCashinBank) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {app.locCode, app.ctrId, app.refNo, app.applTypeId, cash});
}

inline void project(const EvaluationInput& app, qint64 sno, QVariant finalSum)
{
    sql(QStringLiteral(
            "INSERT INTO regFUFirmexp (npProjSno, vpRefNo, npCtrId, cpLocCode, vProjName, nFinSum, nfkApplId)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {sno, app.refNo, app.ctrId, app.locCode, QStringLiteral("Project %1").arg(sno), finalSum,
         app.applTypeId});
}

// The personal experience figures of a staff member (the staff biodata).
inline void staffFigures(const EvaluationInput& app, qint64 sno, double years, double average, double largest)
{
    sql(QStringLiteral(
            "INSERT INTO regStaffPbDtls (cpLocCode, npCtrId, npSno, vfkRefNo, nYrsExp, nAvgSize, nMaxSize)"
            " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {app.locCode, app.ctrId, sno, app.refNo, years, average, largest});
}

// A first registration in class 7 whose experience is scored by the key staff's bands, for each of
// the three experience items: engineers 2 of 2 (12 years, a degree), the foreman 1 of 1 (8 years).
// The band sum is 2 × 15 × 0.6 / 2 + 1 × 6.25 × 0.4 / 1 = 11.5, so the experience group earns
// 3 × 11.5 = 34.5 of its class-7 marks 36; the key staff 30 + 11.5 + 3 = 44.5 of 50. Class 7 passes
// with 79 points. The ordinary distribution (key staff 40, experience 10, finance 30) has rows of
// the same names under other serials.
inline EvaluationInput classSevenApplication(qint64 ctr = 700070,
                                             const QString& ref = QStringLiteral("VEK/B/0070/26"))
{
    // The rule rows below have fixed ids, so a second call on the same database would insert them
    // again, even for another contractor.
    const EvaluationInput app = application(ctr, ref, 11, 7);
    experienceAndFinanceRows(10, 30);
    scoredGroup(34, 40, QStringLiteral("key staff"));
    distRow(341, 34, QStringLiteral("key staff availability"), 25);
    distRow(342, 34, QStringLiteral("key staff experience"), 10);
    distRow(343, 34, QStringLiteral("key staff qualifications"), 5);
    distRow(7028, 32, QStringLiteral("largest project value"), 12, true);
    distRow(7029, 32, QStringLiteral("years of experience"), 12, true);
    distRow(7030, 32, QStringLiteral("average project value"), 12, true);
    distRow(7341, 34, QStringLiteral("key staff availability"), 30, true);
    distRow(7342, 34, QStringLiteral("key staff experience"), 15, true);
    distRow(7343, 34, QStringLiteral("key staff qualifications"), 5, true);
    weightSet(71, 32, 7);
    // The items are the serials of the ordinary rows 28 to 30, not the class-7 serials 7028 to
    // 7030.
    for (qint64 item : {28, 29, 30})
        weight(71, item, 1, 1);
    weightSet(74, 34, 7);
    weight(74, kEngineer, 2, 0.6);
    weight(74, kForeman, 1, 0.4);
    // Conditions and weight sets are separate tables, so both may use 71. Twelve years meets ">
    // 10" and eight meets "> 5", giving 9 from the engineers and 2.5 from the foreman.
    condition(71, kGreater, 10);
    condition(72, kGreater, 5);
    band(74, kEngineer, 71, 15);
    band(74, kForeman, 72, 6.25);
    // Two degrees give 2 × 5 × 0.6 / 2 = 3, the qualification part of the 44.5; the foreman has no
    // qualification and adds nothing.
    qualValue(74, kEngineer, kDegree, 5);
    // Serials derive from the contractor, 7000701 to 7000703 by default, so different contractors
    // do not collide.
    for (qint64 k : {1, 2})
        staff(app, {.sno = ctr * 10 + k,
                    .years = 12,
                    .qualification = kDegree,
                    .name = QStringLiteral("Engineer %1").arg(k)});
    staff(app, {.sno = ctr * 10 + 3, .position = kForeman, .years = 8, .name = QStringLiteral("Foreman")});
    return app;
}

} // namespace vek::test::evaluation
