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

// The first column of the first row `sql` reads (a failing statement fails the test).
inline qint64 generatedCount(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        vek::test::failSetUp(e.message());
    return v.toLongLong();
}

inline QString generatedText(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    const QVariant v = cnVEK().scalar(sql, values, &e);
    if (e)
        vek::test::failSetUp(e.message());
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

// A second office beside the generated one, so that what a clerk of the generated office does meets
// another location's rows: at `location`, copies of the generated office's first `applications`
// applications (in key order), each under a contractor id of its own after every generated one and
// a reference of the location's own, with their statuses (a status that carried the reference
// carries the copy's), their key staff and a movement of their file.
inline void addSecondOffice(const QString& location, int applications = 6)
{
    Connection& cn = cnVEK();
    const qint64 offset = generatedCount(QStringLiteral("SELECT MAX(npCtrId) FROM regProcessing"));
    const qint64 staffOffset =
        generatedCount(QStringLiteral("SELECT COALESCE(MAX(npSno), 0) FROM regFUStaff"));
    QSqlQuery q(cn.database());
    DbError e;
    QList<std::tuple<qint64, qint64, QString, qint64>> chosen;
    QVERIFY2(cn.exec(q,
                     QStringLiteral(
                         "SELECT npCtrId, npRegProcId, vCtrRefNo, npApplTypeId FROM regProcessing WHERE "
                         "cpLocCode = ? ORDER BY npCtrId, npRegProcId LIMIT ?"),
                     {kGeneratedOffice, applications}, &e),
             qPrintable(e.message()));
    while (q.next())
        chosen.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString().trimmed(),
                       q.value(3).toLongLong()});
    q.finish();
    for (const auto& [ctr, serial, ref, type] : std::as_const(chosen)) {
        const QString copy = location + QLatin1Char('-') + ref;
        const QVariantList of{kGeneratedOffice, ctr, serial};
        for (const auto& [statement, values] : std::initializer_list<std::pair<const char*, QVariantList>>{
                 {"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                  "dAppRecptDate, "
                  "nTypeId, npApplTypeId, nClassApplied, nClassApproved, nCategoryId, bManualRecpt, "
                  "vReceiptNo, "
                  "vAppAddress, vRemarks, vfkUserId, dLast_Update_Date, nSubTypeId, dApprovedDate) SELECT ?, "
                  "?, "
                  "npRegProcId, ?, vAppName, dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, "
                  "nClassApproved, "
                  "nCategoryId, bManualRecpt, vReceiptNo, vAppAddress, vRemarks, vfkUserId, "
                  "dLast_Update_Date, "
                  "nSubTypeId, dApprovedDate FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? AND "
                  "npRegProcId = ?",
                  QVariantList{location, ctr + offset, copy} + of},
                 {"INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                  "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) SELECT ?, ?, "
                  "nfkApplID, "
                  "npRegProcId, npStatusCode, dStatus_date, CASE WHEN vDocRefNo = ? THEN ? ELSE vDocRefNo "
                  "END, "
                  "nAmount, vRemarks, vfkUserId, dLast_Update_date FROM regAppStatuses WHERE cpLocCode = ? "
                  "AND "
                  "npCtrId = ? AND npRegProcId = ? ORDER BY npAppStatusSno",
                  QVariantList{location, ctr + offset, ref, copy} + of},
                 {"INSERT INTO regFUStaff (npSno, cpLocCode, vStaffName, vPosition, nTotExp, nNoYrs, "
                  "npCtrId, "
                  "vfkRefNo, nfkApplID, vkfUserId, dLast_Update_date) SELECT npSno + ?, ?, vStaffName, "
                  "vPosition, "
                  "nTotExp, nNoYrs, ?, ?, nfkApplID, vkfUserId, dLast_Update_date FROM regFUStaff WHERE "
                  "cpLocCode = ? "
                  "AND npCtrId = ? AND vfkRefNo = ? AND nfkApplID = ?",
                  QVariantList{staffOffset, location, ctr + offset, copy, kGeneratedOffice, ctr, ref, type}},
                 {"INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, dSent_Date, nfkSenderId, vSenderRemarks, "
                  "nfkSentto, vRemarks, vfkUserId) VALUES (?, ?, ?, 7, 'sent', 8, 'NA', 'gen')",
                  QVariantList{location, copy, sqlDate(QDate(2024, 3, 1))}}})
            QVERIFY2(cn.exec(QString::fromLatin1(statement), values, &e), qPrintable(e.message()));
    }
}

} // namespace vek::test
