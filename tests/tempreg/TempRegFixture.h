#pragma once

// Temporary applications, the codes their files name and stored file rows, for the tests of the
// temporary-registration store and window (a statement that fails stops the test); the set-up
// they share.

#include "TestSupport.h"
#include "applicant/AppDetailTables.h"
#include "shell/VEKDatEnv.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace vek {
void registerTempReg();
}

namespace vek::test::tempreg {

using test::number;
using test::sql;

// An application row (regProcessing) of contractor `ctrId`, serial `regProcId`: by default a
// foreign contractor's temporary registration at LOC1.
inline AppDetailKey addApplication(qint64 ctrId, qint64 regProcId, const QString& refNo,
                                   const QString& name = QStringLiteral("Overseas Works"),
                                   qint64 applType = 13, qint64 category = 2,
                                   const QString& loc = QStringLiteral("LOC1"))
{
    sql(QStringLiteral(
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
            " npApplTypeId, nCategoryId, nTypeId, nClassApplied) VALUES (?, ?, ?, ?, ?, ?, ?, 901, 903)"),
        {loc, ctrId, regProcId, refNo, name, applType, category});
    return AppDetailKey{loc, ctrId, refNo, applType, regProcId};
}

// The codes: type 901 "Test Building", class 903, countries 901 "Testland" and 902 "Otherland",
// regions 901 "North" and 902 "South" of Testland and 903 "North" of Otherland, qualification
// 901 "Test Engineer" at LOC1.
inline void seedCodes()
{
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (901, 'Test Building')"));
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (903, 'Test Class C', 'Y')"));
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (901, 'Testland')"));
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (902, 'Otherland')"));
    const QString region =
        QStringLiteral("INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (?, ?, ?)");
    sql(region, {901, QStringLiteral("North"), 901});
    sql(region, {902, QStringLiteral("South"), 901});
    sql(region, {903, QStringLiteral("North"), 902});
    sql(QStringLiteral("INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, "
                       "cpLocCode) VALUES (901, 'Test Engineer', 'LOC1')"));
}

// A stored type-13 shareholder of `key`'s contractor at `loc`.
inline void addShareholder(qint64 sno, const AppDetailKey& key, const QString& first,
                           const QString& loc = QStringLiteral("LOC1"),
                           const QString& techDir = QStringLiteral("N"))
{
    sql(QStringLiteral(
            "INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID, "
            "vFname, vMname, vSurName, nfkQualifId, nfkCountryId, nPerShares, cTechDir, nNoOfShares) "
            "VALUES (?, ?, ?, ?, 13, ?, '', 'Doe', 901, 901, 10, ?, 0)"),
        {sno, loc, key.ctrId, key.refNo, first, techDir});
}

// The applications the gate tells apart.
inline void seedGate()
{
    addApplication(1, 1, QStringLiteral("TMP-1"));
    addApplication(2, 1, QStringLiteral("TMP-OTHER"), QStringLiteral("Elsewhere"), 13, 2,
                   QStringLiteral("LOC2"));
    addApplication(3, 1, QStringLiteral("TMP-LOCAL"), QStringLiteral("Local"), 13, 1);
    addApplication(4, 1, QStringLiteral("FIRST"), QStringLiteral("First"), 11, 2);
    addApplication(5, 1, QStringLiteral("UPGRADE"), QStringLiteral("Upgrade"), 12, 2);
    addApplication(6, 1, QStringLiteral("REVIEW"), QStringLiteral("Review"), 15, 2);
}

// The set-up every test of the temporary registration shares: each test runs on both engines,
// on a fresh database holding the codes of seedCodes() and what seed() adds, with a user signed
// in and the window registered.
class TempRegTest : public QObject
{
    Q_OBJECT

protected:
    virtual void seed() {}
    // Signs the test's user in; a suite whose runs prove the users' rights signs in as a clerk.
    virtual void signInTheUser() { test::signIn(); }

private slots:
    void initTestCase() { registerTempReg(); }
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        signInTheUser();
        seedCodes();
        seed();
    }
};

} // namespace vek::test::tempreg

using namespace vek;
using namespace vek::test::tempreg;
