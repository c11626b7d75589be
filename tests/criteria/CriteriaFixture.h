/*
 * Plain inserts that put one row at a time into the criteria tables, and a helper that opens a
 * criteria window ready for input. The caller picks the ids, except for conditions, whose serial
 * number the database gives and seedCondition hands back for use in seedExpValue. Rows build on
 * one another: a group comes first, then its items, then a set for the group, and last the weights
 * and values that name both set and item. Opening a window registers the criteria windows first,
 * so a test needs no setup call of its own.
 */
#pragma once

// Rows the evaluation-criteria tests start from (criteria groups with their distributions, items,
// experience conditions, weight sets) on top of the codes of the class-requirement tests, and
// opening the criteria windows as the main window does.

#include "WindowDriver.h"
#include "tests/requirements/RequirementsFixture.h"

#include <QDate>
#include <memory>

namespace vek {
void registerCriteria();
}

namespace vek::test::criteria {

using namespace vek::test::requirements;

// Ids of the symbols every database starts with.
constexpr qint64 kLess = 1;
constexpr qint64 kGreater = 2;

template <typename T> std::unique_ptr<T> openCriteriaWindow(const QString& name)
{
    // A static local is initialised once per instantiation, so registration runs once for each
    // window type T, before its first window is looked up by name.
    static const bool registered = [] {
        registerCriteria();
        return true;
    }();
    Q_UNUSED(registered);
    std::unique_ptr<T> w = openRegistered<T>(name);
    // The tests check the visibility of editors, so the window should be active before it is
    // driven. A timeout only warns, and the window is still returned.
    if (w && !QTest::qWaitForWindowActive(w.get(), test::kWaitMs))
        qWarning("the window did not become active");
    return w;
}

// Marks left out go in as NULL, not as 0.
inline void seedGroup(qint64 id, const QString& name, const QString& dist = QStringLiteral("Y"),
                      const QVariant& marks = QVariant())
{
    exec(QStringLiteral(
             "INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp, cDistCrit, fMarks) "
             "VALUES (?, ?, 'N', ?, ?)"),
         {id, name, dist, marks});
}

inline void seedDist(qint64 sno, qint64 groupId, const QString& desc, double points)
{
    exec(QStringLiteral(
             "INSERT INTO regCritDist (npSno, nfkCritGrpId, vDistDesc, fMarks) VALUES (?, ?, ?, ?)"),
         {sno, groupId, desc, points});
}

// An item of a group for a type at a location (type 0: none).
inline void seedItem(qint64 id, qint64 groupId, qint64 typeId, const QString& desc,
                     const QString& loc = QStringLiteral("LOC1"))
{
    // Type 0 is turned into NULL here, so the row holds no type rather than a type numbered 0.
    exec(QStringLiteral("INSERT INTO regCritGrpDtl (cpLocCode, npCritDtlID, nfkCritGrpId, vCritDetlDesc, "
                        "nfkTypeID) VALUES (?, ?, ?, ?, ?)"),
         {loc, id, groupId, desc, typeId == 0 ? QVariant() : QVariant(typeId)});
}

// A condition; returns its serial number.
inline qint64 seedCondition(const QString& loc, qint64 symbol1, double value1, qint64 symbol2 = 0,
                            double value2 = 0)
{
    exec(QStringLiteral("INSERT INTO regIndExp (cpLocCode, nSymbolID1, nSymbolVal1, nSymbolID2, nSymbolVal2) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {loc, symbol1, value1, symbol2, value2});
    // The new row is found as the highest serial number, which holds as long as nothing else
    // inserts conditions between the two statements.
    return scalar(QStringLiteral("SELECT MAX(npSno) FROM regIndExp")).toLongLong();
}

inline void seedSet(qint64 id, const QString& loc, qint64 typeId, qint64 classId, qint64 groupId,
                    const QDate& date)
{
    exec(QStringLiteral("INSERT INTO regMinCritWghts (npMinCrtrWtID, cpLocCode, dwef_date, nfkTypeId, "
                        "nfkClassId, nfkCritGrpId) VALUES (?, ?, ?, ?, ?, ?)"),
         {id, loc, sqlDate(date), typeId, classId, groupId});
}

// The row id comes after the two values in the parameters, and prorata is what lands in nValue.
inline void seedWeight(qint64 setId, qint64 itemId, double weight, double prorata, qint64 rowId,
                       const QString& loc = QStringLiteral("LOC1"))
{
    exec(QStringLiteral("INSERT INTO regMinCritWghtDtls (cpLocCode, npfkCrtrGrpDtlID, npMinWghtDtlsId, "
                        "nfkMinCrtrWtID, nWeight, nValue) VALUES (?, ?, ?, ?, ?, ?)"),
         {loc, itemId, rowId, setId, weight, prorata});
}

inline void seedExpValue(qint64 setId, qint64 itemId, qint64 conditionId, double value,
                         const QString& loc = QStringLiteral("LOC1"))
{
    exec(QStringLiteral("INSERT INTO regMinCritWtExp (cpLocCode, npfkCrtrGrpDtlID, nfkExpId, nfkMinCrtrWtID, "
                        "nValue) VALUES (?, ?, ?, ?, ?)"),
         {loc, itemId, conditionId, setId, value});
}

inline void seedQualValue(qint64 setId, qint64 itemId, qint64 qualificationId, double value,
                          const QString& loc = QStringLiteral("LOC1"))
{
    exec(QStringLiteral("INSERT INTO regMinCritWtQual (cpLocCode, npfkCrtrGrpDtlID, nfkQualifID, "
                        "nfkMinCrtrWtID, nValue) VALUES (?, ?, ?, ?, ?)"),
         {loc, itemId, qualificationId, setId, value});
}

} // namespace vek::test::criteria
