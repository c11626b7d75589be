/*
 * Seeding helpers insert single rows with bound values, and reader helpers turn the rule tables
 * back into one string per row. A test seeds the codes first, then adds the rule rows it needs,
 * runs the code under test and compares the returned lists with literal strings. The seeds go
 * through the shared SQL helper, while the readers query the application's own connection and
 * report a failed query as a failed set-up. The readers sort in SQL, so expected lists must follow
 * key order and not the order of insertion.
 */
#pragma once

// Rows the class-requirement tests start from: contractor types and classes, qualifications,
// requirement factors, and rows of the three rule tables; and reading the rule tables back.

#include "TestSupport.h"
#include "tests/masters/MasterSql.h"

#include "platform/db/SqlValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vek::test::requirements {

using mastersql::countWhere;
using mastersql::exec;
using mastersql::scalar;

// A main type keeps mainId at 0, and a sub-type gives the id of its main type. bSubtype is written
// as 0 in both cases, so nMainTypeId is the column that tells them apart in seeded rows. The
// location is fixed to LOC1.
inline void seedType(qint64 id, const QString& desc, qint64 mainId = 0,
                     const QString& active = QStringLiteral("Y"))
{
    exec(QStringLiteral(
             "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, cActive, "
             "nMainTypeId) VALUES ('LOC1', ?, ?, 0, 5, ?, ?)"),
         {id, desc, active, mainId});
}

inline void seedClass(qint64 id, const QString& desc, const QString& active = QStringLiteral("Y"))
{
    exec(
        QStringLiteral(
            "INSERT INTO regContrClass (cpLocCode, npClassId, vClassDesc, bActive) VALUES ('LOC1', ?, ?, ?)"),
        {id, desc, active});
}

inline void seedQualification(qint64 id, const QString& name, const QString& loc = QStringLiteral("LOC1"))
{
    exec(QStringLiteral(
             "INSERT INTO regProfessional_Qualif (cpLocCode, npProf_Qualify_Code, vProf_Qualify_Name) "
             "VALUES (?, ?, ?)"),
         {loc, id, name});
}

// The codes every class-requirement test starts from: main types 1 and 2 with sub-type 3 of 2,
// classes 1, 2 and 9, and the qualifications 1 and 2 of LOC1.
inline void seedCodes()
{
    seedType(1, QStringLiteral("BUILDING"));
    seedType(2, QStringLiteral("CIVIL"));
    // ROADS names type 2 as its main type, so CIVIL goes in before it.
    seedType(3, QStringLiteral("ROADS"), 2);
    seedClass(1, QStringLiteral("C1"));
    seedClass(2, QStringLiteral("C2"));
    seedClass(9, QStringLiteral("C9"));
    seedQualification(1, QStringLiteral("BSc"));
    seedQualification(2, QStringLiteral("MSc"));
}

// The parameters are QVariant, so a test can store a null factor as well as a number. The tag
// follows the requirement rows: 1 for financial, 2 for experience.
inline void seedFactor(qint64 classId, int tag, const QVariant& p1, const QVariant& p2, const QVariant& p3)
{
    exec(QStringLiteral("INSERT INTO regFinExpCal (nfkClassId, nCalTag, nparam1, nparam2, nparam3) VALUES "
                        "(?, ?, ?, ?, ?)"),
         {classId, tag, p1, p2, p3});
}

// The arguments run location, type, class, tag, date, but the statement binds class, date, tag,
// type; keep the value list in column order when changing either. The fixed user 'seed' and update
// date of 2000-01-01 let a test tell a seeded row from one saved later.
inline void seedRequirement(const QString& loc, qint64 typeId, qint64 classId, int tag, const QDate& date,
                            double p1, double p2, double p3, const QString& currency = QStringLiteral("LKR"))
{
    exec(QStringLiteral(
             "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId, "
             "vfkCurrency, nParam1, nParam2, nParam3, vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?, "
             "?, ?, ?, ?, 'seed', ?)"),
         {loc, classId, sqlDate(date), tag, typeId, currency, p1, p2, p3, sqlDate(QDate(2000, 1, 1))});
}

// Unlike a requirement row, whose currency defaults to LKR, a limit defaults to USD; a test
// comparing limitRows() must expect that.
inline void seedLimit(const QString& loc, qint64 typeId, qint64 classId, const QDate& date, double amount,
                      const QString& currency = QStringLiteral("USD"))
{
    exec(QStringLiteral(
             "INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date, vfkCurrency, "
             "nLimitAmt, vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, 'seed', ?)"),
         {loc, typeId, classId, sqlDate(date), currency, amount, sqlDate(QDate(2000, 1, 1))});
}

// The date comes before the qualification id here. The id should be one that seedCodes() stores, 1
// for BSc or 2 for MSc, when a window has to show its name.
inline void seedDirQualification(const QString& loc, qint64 typeId, const QDate& date, qint64 qualificationId)
{
    exec(QStringLiteral(
             "INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date, nfkQlfId, vfkUserId, "
             "dLast_Update_date) VALUES (?, ?, ?, ?, 'seed', ?)"),
         {loc, typeId, sqlDate(date), qualificationId, sqlDate(QDate(2000, 1, 1))});
}

// A stored number as plain decimal text ("50000000", "2.5").
inline QString num(const QVariant& v)
{
    // Fifteen significant digits keep large amounts out of exponent form: the default six would
    // give "5e+07" for 50000000. A null converts to 0 and reads "0", so these strings don't tell
    // null from zero.
    return QString::number(v.toDouble(), 'g', 15);
}

// Every requirement row as "loc type/class/tag/date cur p1 p2 p3", in key order.
inline QStringList requirementRows(const QString& where = QStringLiteral("1 = 1"),
                                   const QVariantList& values = {})
{
    // The condition is pasted into the statement as text, so a caller writes ? in it and passes
    // the matching values in order. Location is printed first but sorted last: rows of LOC1 and
    // LOC2 for the same type, class, tag and date stand next to each other.
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral("SELECT cpLocCode, nfkTypeId, nfkCntrClassId, nReqTag, dWef_date, vfkCurrency, "
                           "nParam1, nParam2, nParam3 FROM regFinExpReq WHERE ") +
                where + QStringLiteral(" ORDER BY nfkTypeId, nfkCntrClassId, nReqTag, dWef_date, cpLocCode"),
            values, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    // A row seeded for type 1, class 1, tag 2 reads "LOC1 1/1/2/2024-01-01 LKR 1 2 3". Type comes
    // before class here, the reverse of the column order in the table.
    while (q.next())
        out << QStringLiteral("%1 %2/%3/%4/%5 %6 %7 %8 %9")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toLongLong())
                   .arg(q.value(2).toLongLong())
                   .arg(q.value(3).toInt())
                   .arg(toDate(q.value(4)).toString(Qt::ISODate), q.value(5).toString())
                   .arg(num(q.value(6)), num(q.value(7)), num(q.value(8)));
    return out;
}

// Every class limit as "loc type/class/date cur amount", in key order.
inline QStringList limitRows()
{
    // Here location is the first sort key, unlike in requirementRows(), so all limits of LOC1 come
    // before those of LOC2.
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(
            q,
            QStringLiteral(
                "SELECT cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date, vfkCurrency, nLimitAmt "
                "FROM regClassLimit ORDER BY cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date"),
            {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2/%3/%4 %5 %6")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toLongLong())
                   .arg(q.value(2).toLongLong())
                   .arg(toDate(q.value(3)).toString(Qt::ISODate), q.value(4).toString())
                   .arg(num(q.value(5)));
    return out;
}

// Every directors' qualification as "loc type/date qualification", in key order.
inline QStringList dirQualificationRows()
{
    // The qualification is shown by its id, not its name, and isn't a sort key.
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q,
                      QStringLiteral(
                          "SELECT cpLocCode, npfkTypeId, dpWef_date, nfkQlfId FROM regDirMinTechQlf ORDER BY "
                          "cpLocCode, npfkTypeId, dpWef_date"),
                      {}, &e))
        vek::test::failSetUp(e.message());
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2/%3 %4")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toLongLong())
                   .arg(toDate(q.value(2)).toString(Qt::ISODate))
                   .arg(q.value(3).toLongLong());
    return out;
}

} // namespace vek::test::requirements

namespace vek::test::requirements {

using test::refuseRows;

} // namespace vek::test::requirements
