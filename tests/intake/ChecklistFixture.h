#pragma once

// Checklist groups, items, definitions and applications that the checklist tests work on, written
// directly into the tables (on top of IntakeFixture's codes).

#include "IntakeFixture.h"

namespace vek::test::intake {

// Groups: 101 "Documents" and 102 "Accounts" (checklist groups saved last at LOC1), 103 "Elsewhere"
// (LOC2). Items of 101: 1001 "Company registration", 1002 "Tax certificate" (type 5, LOC1), 1004
// "Wiring licence" and 1008 "Tax certificate" (type 9), 1005 "Branch lease" (LOC2), 1007 "Bank reference"
// (unmarked in the definitions below); of 102: 1006 "Audited accounts" and 1003 "Tax certificate"
// (type 5, LOC1): one text in two groups. After-inspection items saved last at LOC1: 2001
// "Site photographs" and 2002 "Site photographs" (101), 2003 "Plant register" (102); 2004
// "Remote item" at LOC2.
inline void seedChecklistItems()
{
    seedCodes();
    const QString group = QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp, "
                                         "cpLocCode) VALUES (?, ?, 'Y', ?)");
    sql(group, {101, QStringLiteral("Documents"), QStringLiteral("LOC1")});
    sql(group, {102, QStringLiteral("Accounts"), QStringLiteral("LOC1")});
    sql(group, {103, QStringLiteral("Elsewhere"), QStringLiteral("LOC2")});
    const QString item =
        QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, "
                       "nfkTypeID, cpLocCode) VALUES (?, ?, ?, ?, ?)");
    for (const auto& [id, grp, text, type, loc] :
         QList<std::tuple<int, int, QString, int, QString>>{{1001, 101, "Company registration", 5, "LOC1"},
                                                            {1002, 101, "Tax certificate", 5, "LOC1"},
                                                            {1003, 102, "Tax certificate", 5, "LOC1"},
                                                            {1004, 101, "Wiring licence", 9, "LOC1"},
                                                            {1005, 101, "Branch lease", 5, "LOC2"},
                                                            {1006, 102, "Audited accounts", 5, "LOC1"},
                                                            {1007, 101, "Bank reference", 5, "LOC1"},
                                                            {1008, 101, "Tax certificate", 9, "LOC1"}})
        sql(item, {id, grp, text, type, loc});
    const QString after = QStringLiteral("INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, nfkCritGrpID, "
                                         "vCritGrpDtlDesc, cpLocCode) VALUES (?, ?, ?, ?)");
    sql(after, {2001, 101, QStringLiteral("Site photographs"), QStringLiteral("LOC1")});
    sql(after, {2002, 101, QStringLiteral("Site photographs"), QStringLiteral("LOC1")});
    sql(after, {2003, 102, QStringLiteral("Plant register"), QStringLiteral("LOC1")});
    sql(after, {2004, 101, QStringLiteral("Remote item"), QStringLiteral("LOC2")});
}

inline void insertHeader(qint64 id, const QString& loc, qint64 applType, qint64 category, qint64 group,
                         const QDate& date)
{
    sql(QStringLiteral("INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                       "nfkCritgrpId, dWef_date) VALUES (?, ?, ?, ?, ?, ?)"),
        {loc, id, applType, category, group, sqlDate(date)});
}

inline void insertMark(qint64 header, qint64 serial, qint64 item, qint64 classId, const QString& mark,
                       const QString& loc = QStringLiteral("LOC1"))
{
    sql(QStringLiteral("INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, "
                       "nfkClassId, bActive) VALUES (?, ?, ?, ?, ?, ?)"),
        {loc, serial, header, item, classId, mark});
}

// The definitions of first registrations of local applicants at LOC1 on 1 March 2026: group 101
// marks 1001 "Y", 1002 "N", 1004 "Y" (another type), 1005 "Y" (another location) for class 2;
// group 102 marks 1006 and 1003 "Y" for class 2. Class 3 has only 1001.
inline void seedDefinitions()
{
    seedChecklistItems();
    insertHeader(1, QStringLiteral("LOC1"), 11, 1, 101, QDate(2026, 3, 1));
    insertHeader(2, QStringLiteral("LOC1"), 11, 1, 102, QDate(2026, 3, 1));
    int serial = 1;
    for (const auto& [item, mark] :
         QList<std::pair<int, QString>>{{1001, "Y"}, {1002, "N"}, {1004, "Y"}, {1005, "Y"}})
        insertMark(1, serial++, item, 2, mark);
    insertMark(1, serial++, 1001, 3, QStringLiteral("Y"));
    insertMark(2, 1, 1006, 2, QStringLiteral("Y"));
    insertMark(2, 2, 1003, 2, QStringLiteral("Y"));
}

inline qint64 count(const QString& table, const QString& where = QStringLiteral("1 = 1"),
                    const QVariantList& values = {})
{
    return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
}

} // namespace vek::test::intake
