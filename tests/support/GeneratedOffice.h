#pragma once

// An office filled by vekgen, as the suites that meet a clerk's data use it: the office, its
// generation, and the reads that find the generated applications.

#include "TestSupport.h"

#include "Generator.h"
#include "platform/db/SqlValues.h"
#include "shell/VEKDatEnv.h"

#include <QSqlQuery>
#include <functional>
#include <optional>
#include <tuple>

#include <QString>
#include <QVariantList>

namespace vek::test {

inline const QString kGeneratedOffice = QStringLiteral("HQ");
inline constexpr int kGeneratedApplications = 60;

// Fills the current database with the generated office: 12 contractors, 60 applications. A failing
// generator fails the test with its message.
inline void fillGeneratedOffice()
{
    GeneratorOptions options;
    options.contractors = 12;
    options.applications = kGeneratedApplications;
    options.location = kGeneratedOffice;
    DbError e;
    QVERIFY2(Generator(cnVEK(), options).run(nullptr, &e), qPrintable(e.message()));
}

// Gives the current test a fresh database filled with the generated office and signs in there. The
// office is generated once per test program and engine, and each test gets a copy of it
// (usePreparedDatabase).
inline void generateOffice()
{
    signIn(kGeneratedOffice);
    usePreparedDatabase(QStringLiteral("office"), fillGeneratedOffice);
}

// Gives the current test the generated office that the suite's tests share on an engine, and signs
// in there: the office is generated on a fresh database (and `fill` run on it) when `office` names
// another engine or none, then kept, with what each test wrote, for the tests that follow on the
// same engine. `office` is left as it was when the generator fails the test.
inline void useSharedGeneratedOffice(std::optional<Engine>& office, const std::function<void()>& fill = {})
{
    if (office != currentEngine()) {
        useFreshDatabase();
        signIn(kGeneratedOffice);
        fillGeneratedOffice();
        if (QTest::currentTestFailed())
            return;
        if (fill)
            fill();
        office = currentEngine();
    }
    signIn(kGeneratedOffice);
}

// Gives every director the office declared (regPBDtls) and every key staff member (regFUStaff) a
// training row and a work row, as their biodata windows add them, so that a save or delete of a
// person's biodata has stored rows of each of its tables to reach.
inline void addPersonsHistory()
{
    Connection& cn = cnVEK();
    for (const auto& [persons, training, work] :
         {std::tuple{"regPBDtls", "regPBTrgDtls", "regPBWorkexp"},
          std::tuple{"regFUStaff", "regStaffTrgDet", "regStaffWrkExp"}}) {
        QSqlQuery q(cn.database());
        DbError e;
        QList<QVariantList> rows;
        if (cn.exec(
                q,
                QStringLiteral("SELECT cpLocCode, npCtrId, vfkRefNo, npSno FROM %1 ORDER BY npCtrId, npSno")
                    .arg(QLatin1String(persons)),
                {}, &e))
            while (q.next())
                rows.append({q.value(0), q.value(1), q.value(2), q.value(3)});
        QVERIFY2(!e, qPrintable(e.message()));
        for (const QVariantList& r : std::as_const(rows)) {
            QVERIFY2(
                cn.exec(QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, "
                                       "dToDate, vInstName, vCertAward, vfkUserId) VALUES (?, ?, ?, ?, ?, ?, "
                                       "'Polytechnic', 'Certificate', 'gen')")
                            .arg(QLatin1String(training)),
                        r + QVariantList{sqlDate(QDate(2001, 1, 1)), sqlDate(QDate(2002, 1, 1))}, &e),
                qPrintable(e.message()));
            QVERIFY2(
                cn.exec(QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, "
                                       "dToDate, vEmployer, vPosition, vDuties, vfkUserId) VALUES (?, ?, ?, "
                                       "?, ?, ?, 'Builders Ltd', 'Site engineer', 'Supervision', 'gen')")
                            .arg(QLatin1String(work)),
                        r + QVariantList{sqlDate(QDate(2002, 1, 1)), sqlDate(QDate(2005, 1, 1))}, &e),
                qPrintable(e.message()));
        }
    }
}

// The first column of the first row `sql` reads (a failing statement stops the test program).
inline qint64 generatedCount(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        qFatal("%s", qPrintable(e.message()));
    return v.toLongLong();
}

inline QString generatedText(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        qFatal("%s", qPrintable(e.message()));
    return v.toString().trimmed();
}

// The reference of the first generated application (in key order) of `applType` (0: any) whose
// latest status is `status` and that no stale sweep has closed.
inline QString applicationAt(int status, int applType = 0)
{
    return generatedText(
        QStringLiteral("SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? AND (? = 0 OR "
                       "p.npApplTypeId = ?) AND (SELECT MAX(s.npStatusCode) FROM regAppStatuses s WHERE "
                       "s.cpLocCode = p.cpLocCode AND s.npCtrId = p.npCtrId AND s.npRegProcId = "
                       "p.npRegProcId) = ? AND NOT EXISTS (SELECT 1 FROM regProcessing o WHERE o.cpLocCode = "
                       "p.cpLocCode AND o.vCtrRefNo = p.vCtrRefNo AND o.npRegProcId <> p.npRegProcId) "
                       "ORDER BY p.npCtrId, p.npRegProcId LIMIT 1"),
        {kGeneratedOffice, applType, applType, status});
}

} // namespace vek::test
