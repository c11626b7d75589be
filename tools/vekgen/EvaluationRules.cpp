/*
 * Writes the scoring rules of a generated database and then fits the generated findings to them.
 * writeEvaluationItems adds the named criteria items and can be repeated, because rows already
 * there are kept. writeEvaluationRules goes from the general to the particular: group marks,
 * distribution rows, experience conditions and qualifications, then the weight sets whose rows
 * point back to those ids. Its two closing updates give the staff and equipment rows their items,
 * so the applications have to be written before it runs. Both functions read kItems.
 */
#include "EvaluationRules.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QList>
#include <tuple>

namespace vek {

namespace {

// The same ids as the main types that the generator writes to regContrTypes. A main type added
// there gets weight sets and requirements only if it is added here too.
constexpr qint64 kMainTypes[] = {1, 4, 7, 10};

// One item of a weight set. `required` is the number asked in classes 5 to 7, and `value` is the
// item's share within its group: 0.6 and 0.4 for the two positions, 0.5 and 0.5 for the two
// machines, so that each group adds up to 1.
struct Item
{
    qint64 id;
    qint64 group;
    const char* desc;
    double required;
    double value;
};

// The items of the weight sets, by group: positions, plant, safety gear, office; the fixed items of
// experience (28-30) and finance (37-39). The numbers required double in classes 1 to 4.
const Item kItems[] = {
    {1001, 34, "Site Engineer", 1, 0.6},
    {1003, 34, "Foreman", 1, 0.4},
    {1011, 35, "Excavator", 2, 0.5},
    {1012, 35, "Concrete Mixer", 1, 0.5},
    {kHelmetsItem, 37, "Helmets", 5, 1},
    {kOfficeSpaceItem, 39, "Office space", 50, 1},
    {28, 32, nullptr, 1, 1},
    {29, 32, nullptr, 1, 1},
    {30, 32, nullptr, 1, 1},
    {37, 45, nullptr, 1, 1},
    {38, 45, nullptr, 1, 1},
    {39, 45, nullptr, 1, 1},
};

} // namespace

bool writeEvaluationItems(Connection& cn, const QString& locCode, DbError* error)
{
    // Items with a null description are passed over here. They take part in the weight sets of
    // writeEvaluationRules but get no row in regCritGrpDtl from this function.
    for (const Item& it : kItems)
        if (it.desc &&
            !cn.execKept(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, cpLocCode, nfkCritGrpId,"
                                        " vCritDetlDesc) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                         {it.id, locCode, it.group, QString::fromLatin1(it.desc)}, error))
            return false;
    return true;
}

bool writeEvaluationRules(Connection& cn, const QString& locCode, DbError* error)
{
    // A count always yields a row, so an invalid value means that the query itself failed. A count
    // above zero ends the call with success and leaves everything as it is, the staff and
    // equipment rows included.
    const QVariant existing = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regCritDist"), {}, error);
    if (!existing.isValid())
        return false;
    if (existing.toLongLong() > 0)
        return true;
    Transaction tx(cn);
    auto run = [&](const QString& sql, const QVariantList& values = {}) {
        return cn.execKept(sql, values, error);
    };
    const QVariant loc = locCode;
    const QVariant date = sqlDate(QDate(2020, 1, 1));

    // The marks of the six groups add up to 100, and each equals the sum of the group's
    // distribution rows below: group 34 has 30, from 15, 10 and 5. A change to one side needs the
    // same change to the other.
    for (const auto& [group, marks] :
         QList<std::pair<qint64, double>>{{32, 10}, {34, 30}, {35, 20}, {37, 5}, {39, 5}, {45, 30}})
        if (!run(
                QStringLiteral("UPDATE regCritGrpMstr SET cDistCrit = 'Y', fMarks = ? WHERE npCritGrpId = ?"),
                {marks, group}))
            return false;
    if (!writeEvaluationItems(cn, locCode, error))
        return false;
    const QList<std::tuple<qint64, qint64, QString, double>> dist = {{28, 32, "largest project value", 3},
                                                                     {29, 32, "years of experience", 2},
                                                                     {30, 32, "average project value", 5},
                                                                     {37, 45, "annual turnover", 10},
                                                                     {38, 45, "cash in bank", 10},
                                                                     {39, 45, "fixed assets", 10},
                                                                     {341, 34, "key staff available", 15},
                                                                     {342, 34, "key staff experience", 10},
                                                                     {343, 34, "key staff qualifications", 5},
                                                                     {351, 35, "plant available", 12},
                                                                     {352, 35, "age of the plant", 8},
                                                                     {371, 37, "safety gear", 5},
                                                                     {391, 39, "office and services", 5}};
    for (const auto& [sno, group, desc, marks] : dist) {
        if (!run(QStringLiteral(
                     "INSERT INTO regCritDist (npSno, nfkCritGrpId, vDistDesc, fMarks) VALUES (?, ?, ?, ?)"),
                 {sno, group, desc, marks}))
            return false;
        // The class 7 table leaves out group 45 and raises the marks of the other groups. Row 28
        // with 3 marks becomes row 7028 with 6, and row 341 with 15 marks becomes row 7341 with
        // 22.5.
        if (group != 45 &&
            !run(QStringLiteral("INSERT INTO regCritDistCls7 (npSno, nfkCritGrpId, vDistDesc, fMarks)"
                                " VALUES (?, ?, ?, ?)"),
                 {7000 + sno, group, desc, group == 32 ? marks * 2 : marks * 1.5}))
            return false;
    }
    // Experience conditions: more than 10 years, between 5 and 10, under 5.
    const QList<std::tuple<qint64, qint64, double, qint64, double>> conditions = {
        {1, 2, 10, 0, 0}, {2, 2, 5, 1, 10}, {3, 1, 5, 0, 0}};
    // Symbol 2 means above and symbol 1 means below, and a pair of zeros means no second bound, so
    // {2, 2, 5, 1, 10} reads as above 5 and below 10. The ids 1 to 3 come back as nfkExpId in the
    // bands of the weight sets.
    for (const auto& [id, s1, v1, s2, v2] : conditions)
        if (!run(
                QStringLiteral("INSERT INTO regIndExp (npSno, cpLocCode, nSymbolID1, nSymbolVal1, nSymbolID2,"
                               " nSymbolVal2) VALUES (?, ?, ?, ?, ?, ?)"),
                {id, loc, s1, v1, s2, v2}))
            return false;
    // The codes 9001 and 9002 are named again by the qualification values of the weight sets and
    // by the staff update at the end, so all three places have to agree.
    for (const auto& [id, name] :
         QList<std::pair<qint64, QString>>{{9001, "Degree in Engineering"}, {9002, "Diploma in Engineering"}})
        if (!run(QStringLiteral("INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, cpLocCode,"
                                " vProf_Qualify_Name) VALUES (?, ?, ?)"),
                 {id, loc, name}))
            return false;

    // Numbers the weight sets from 1 across types, classes and groups: 4 types, 7 classes and 6
    // groups give 168 sets. Each type takes 42 of them, so type 4, class 1, group 32 is set 43.
    qint64 set = 0;
    for (qint64 type : kMainTypes)
        for (int cls = 1; cls <= kContractorClasses; ++cls) {
            for (qint64 group : {32, 34, 35, 37, 39, 45}) {
                ++set;
                if (!run(QStringLiteral(
                             "INSERT INTO regMinCritWghts (npMinCrtrWtID, cpLocCode, dwef_date, nfkTypeId,"
                             " nfkClassId, nfkCritGrpId) VALUES (?, ?, ?, ?, ?, ?)"),
                         {set, loc, date, type, cls, group}))
                    return false;
                for (const Item& it : kItems) {
                    if (it.group != group)
                        continue;
                    // The detail key joins the set number with the last two digits of the item id:
                    // item 1003 in set 2 gives 203. Items of one group must therefore differ in
                    // those two digits. The number required of item 1011 is 4 in classes 1 to 4
                    // and 2 from class 5 on.
                    if (!run(QStringLiteral(
                                 "INSERT INTO regMinCritWghtDtls (nfkMinCrtrWtID, npfkCrtrGrpDtlID,"
                                 " nWeight, nValue, cpLocCode, npMinWghtDtlsId) VALUES (?, ?, ?, ?, ?, ?)"),
                             {set, it.id, it.required * (cls > 4 ? 1 : 2), it.value, loc,
                              set * 100 + it.id % 100}))
                        return false;
                    if (group != 34 && group != 35)
                        continue;
                    // The bands and qualification values are worth the marks of their
                    // distribution rows (key staff: experience 10, qualifications 5; plant: age 8)
                    // when every required item is there at its best.
                    const double bandMarks = group == 34 ? 10 : 8;
                    // For a position the three conditions are worth 10, 7 and 3, and for a machine
                    // 8, 5.6 and 2.4.
                    for (const auto& [condition, value] : QList<std::pair<qint64, double>>{
                             {1, bandMarks}, {2, bandMarks * 0.7}, {3, bandMarks * 0.3}})
                        if (!run(QStringLiteral(
                                     "INSERT INTO regMinCritWtExp (nfkMinCrtrWtID, npfkCrtrGrpDtlID,"
                                     " nfkExpId, nValue, cpLocCode) VALUES (?, ?, ?, ?, ?)"),
                                 {set, it.id, condition, value, loc}))
                            return false;
                    if (group == 34)
                        for (const auto& [qual, value] :
                             QList<std::pair<qint64, double>>{{9001, 5}, {9002, 2.5}})
                            if (!run(QStringLiteral(
                                         "INSERT INTO regMinCritWtQual (nfkMinCrtrWtID, npfkCrtrGrpDtlID,"
                                         " nfkQualifID, nValue, cpLocCode) VALUES (?, ?, ?, ?, ?)"),
                                     {set, it.id, qual, value, loc}))
                                return false;
                }
            }
            // Requirements: finance (turnover, cash, fixed assets) and experience (years, average
            // and largest project), larger for the lower (bigger) classes.
            const double scale = double(kContractorClasses + 1 - cls);
            // The scale runs from 7 in class 1 down to 1 in class 7. Class 1 thus asks a turnover
            // of 7,000,000 and 14 years, class 7 asks 1,000,000 and 2 years. nReqTag 1 marks the
            // finance row and 2 the experience row.
            if (!run(QStringLiteral("INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag,"
                                    " nfkTypeId, nParam1, nParam2, nParam3) VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
                     {loc, cls, date, type, scale * 1000000, scale * 200000, scale * 100000}) ||
                !run(QStringLiteral("INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag,"
                                    " nfkTypeId, nParam1, nParam2, nParam3) VALUES (?, ?, ?, 2, ?, ?, ?, ?)"),
                     {loc, cls, date, type, scale * 2, scale * 500000, scale * 1000000}))
                return false;
        }

    // The generated findings, set-based, under the items of their own sections: the two staff of
    // an application a site engineer and a foreman, with their registrations and qualifications;
    // the plant excavators and mixers with their ages (the safety gear and the office space are
    // written under their items).
    return run(QStringLiteral(
               "UPDATE regFUStaff SET nfkPosition = CASE WHEN npSno % 2 = 1 THEN 1001 ELSE 1003 END,"
               " nQualifId = CASE WHEN npSno % 2 = 0 THEN 9001 ELSE 9002 END, vProfRegNo = CASE WHEN"
               " npSno % 4 = 0 THEN 'PR' || npSno ELSE '-' END")) &&
           run(QStringLiteral(
               "UPDATE regFUEquip SET nCritGrpDtlID = 1011 + npSNo % 2, nEqpActage = npSNo % 12"
               " WHERE nCritGrpDtlID IS NULL")) &&
           tx.commit(error);
}

} // namespace vek
