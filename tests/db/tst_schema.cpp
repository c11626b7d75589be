/*
 * Checks what the schema migrations leave in a database, on the engines that test::addEngines()
 * supplies. One group of tests works on the migrated database that init() prepares through
 * cnVEK(): it looks for the expected tables and columns, the fixed codes, the keys, case-blind
 * text and per-connection work tables. The other group builds an OldDatabase that stops before a
 * chosen migration, stores rows of the earlier shape with plain SQL, runs old.all.migrate() on it
 * and compares the rows with what the upgrade should have made of them. The order inside such a
 * test matters: first check old.error, then insert, then migrate, because the later schema would
 * refuse many of the inserted rows. Expected results are written out as literals, so a change to a
 * migration that alters them has to be matched here.
 */
#include "TestSupport.h"

#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/VEKDatEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace vek;

namespace {

// Sorts the entries of kExpected into the three groups of the list. The column check asks
// tableInfo() for a name whatever its kind, so a view or a work table is held to its columns just
// as strictly as a table.
enum class Kind
{
    Table,
    View,
    Temp
};

// An aggregate of literals, so that the long list below can stay a constant array without
// constructors. The columns share one string and columnsOf() takes it apart when the check runs.
struct Expected
{
    const char* name;
    Kind kind;
    const char* columns; // blank-separated, spelt as the program uses them
};

// Every table, view and report work table the program reads or writes, with its columns.
const Expected kExpected[] = {
    // tables
    {"regBankMaster", Kind::Table, "npBankId vBankName vBranch"},
    {"regFUBankDtls", Kind::Table,
     "npBankSno cpLocCode npCtrId vfkRefNo nfkApplID vBankName vBranch vfkUserId "
     "dLast_Update_date"},
    {"regEmp", Kind::Table, "Emp_Code cpLocCode vEmpName"},
    {"regContrCat", Kind::Table,
     "cpLoccode npCategoryId vCatDesc nMaxClasses cActive vfkUserId dLast_update_date"},
    {"regContrTypes", Kind::Table,
     "cpLoccode npTypeId vTypeDesc bSubtype nMaxClasses cActive nMainTypeId vfkUserId "
     "dLast_update_date"},
    {"regContrClass", Kind::Table, "cpLocCode npClassId vClassDesc bActive vfkUserId dLast_Update_date"},
    {"regDocTypes", Kind::Table, "cpLocCode npDocumentId vDocDesc vfkUserId dLast_Update_Date"},
    {"regApplTypes", Kind::Table, "cpLocCode npApplTypeId vApplTypeDesc cActive vfkUserId dLast_Update_date"},
    {"regStatus", Kind::Table, "cpLocCode npRegStausID vStatusDesc vfkUserId dLast_Update_Date"},
    {"regCtrStatusMaster", Kind::Table, "cpLocCode npCtrStausID vCtrStatusDesc vfkUserId dLast_Update_Date"},
    {"regMStatus", Kind::Table, "cpLocCode npRegStatusID vRegStatusDesc bActive vfkUserId dLast_Update_date"},
    {"regProfessional_Qualif", Kind::Table,
     "cpLocCode npProf_Qualify_Code vProf_Qualify_Name vfkUserID dLast_Update_Date"},
    {"Country", Kind::Table, "CountryCode CountryName CurrencyCode Currency ExchangeRate"},
    {"region", Kind::Table, "Region_Code Region_Name Country_Code User_Id Last_Update_Date"},
    {"regAfterInspCritGrpDtl", Kind::Table,
     "cpLocCode npCritGrpDtlID nfkCritGrpID vCritGrpDtlDesc vfkUserId "
     "dLast_Update_date"},
    {"tblControlId", Kind::Table,
     "cpLocCode npCtrlId cpType vModuleID vTblName nPrePostFix vPreFixVal vPostFixVal "
     "bDateIncluded nSqStartNo nLastIncreNo vfkUserId dLast_Update_date"},
    {"regCritGrpMstr", Kind::Table,
     "cpLocCode npCritGrpId vCritGrpName cChkLstGrp vfkUserId dLast_Update_date "
     "cDistCrit fMarks"},
    {"regCritDist", Kind::Table, "npSno nfkCritGrpId vDistDesc fMarks"},
    {"regCritGrpDtl", Kind::Table,
     "cpLocCode npCritDtlID nfkCritGrpId vCritDetlDesc vfkUserId dLast_Update_date "
     "nfkTypeID"},
    {"regIndExp", Kind::Table,
     "npSno cpLocCode nSymbolID1 nSymbolVal1 nSymbolID2 nSymbolVal2 vfkUserID "
     "dLast_Update_Date"},
    {"regMinCritWghts", Kind::Table,
     "npMinCrtrWtID cpLocCode dwef_date nfkTypeId nfkClassId nfkCritGrpId vfkUserId "
     "dLast_Update_date"},
    {"regMinCritWghtDtls", Kind::Table,
     "nfkMinCrtrWtID npfkCrtrGrpDtlID nWeight nValue cpLocCode npMinWghtDtlsId "
     "vfkUserId dLast_Update_date"},
    {"regMinCritWtExp", Kind::Table,
     "nfkMinCrtrWtID npfkCrtrGrpDtlID nfkExpId nValue cpLocCode vfkUserId "
     "dLast_Update_date"},
    {"regMinCritWtQual", Kind::Table,
     "nfkMinCrtrWtID npfkCrtrGrpDtlID nfkQualifID nValue cpLocCode vfkUserId "
     "dLast_Update_date"},
    {"regAppStatuses", Kind::Table,
     "npAppStatusSno cpLocCode npCtrId nfkApplID npRegProcId npStatusCode dStatus_date "
     "vDocRefNo nAmount vRemarks vfkUserId dLast_Update_date"},
    {"regProcessing", Kind::Table,
     "cpLocCode npCtrId npRegProcId vCtrRefNo vAppName dAppRecptDate nTypeId "
     "npApplTypeId nClassApplied nClassApproved nCategoryId bManualRecpt vReceiptNo "
     "vAppAddress vRemarks vfkUserId dLast_Update_Date nSubTypeId dApprovedDate"},
    {"regContractors", Kind::Table,
     "cpLocCode vpRegNoId npCtrId vCtrName nfkTypeId nfkClassId nfkCategoryId bActive "
     "nfkSubTypeId dYearOfReg nfkApplID"},
    {"regCtrStatuses", Kind::Table,
     "npCtrStatusSno cpLocCode vpRegNoId npCtrId VRemarks npCtrStatusID dStatus_date "
     "vDocRefNo nAmount vfkUserId dLast_Update_date"},
    {"tblFormulaConsts", Kind::Table, "npConstId vSymbol vType"},
    {"regCountryMaster", Kind::Table, "npCountryId vCountryName cpLocCode"},
    {"Employee", Kind::Table, "Emp_Code SurName other_name"},
    {"Country_Currency", Kind::Table, "Currency_Code Country_Curr_Code"},
    {"regTempregEqpdet", Kind::Table,
     "npctrid nfkEqpId vEqpType vEqpModel dEqpm_date vEqpregNo cOwned vRemarks "
     "cpLocCode npSno vfkUserId dLast_Update_date"},
    {"regTempregFirmexp", Kind::Table,
     "vProjName nfkLocCode cMainctr vClntName vClntAdd vConDtls nOrigSum nFinSum "
     "dProjStDate dProjEnDate nExtDays vRemarks cpLocCode npCtrId npProjSno vfkUserId "
     "dLast_Update_date"},
    {"regFUBusLocDtls", Kind::Table,
     "npSno cpLocCode nLocId vLocAdd1 vLocAdd2 vLocAdd3 vLocAdd4 npCtrId vRefNo "
     "nfkApplID nfkUserId dLast_Update_date"},
    {"regFUStaff", Kind::Table,
     "npSno cpLocCode vStaffName nQualifId nConfQlfId vPosition nTotExp nNoYrs "
     "vProfRegNo cPermanent vRemarks nCountryId vEmpProof vPresDep vSP vWP cWPSO vWPNo "
     "vRegProof npCtrId vfkRefNo nfkApplID nfkPosition cWkExpStatus vkfUserId "
     "dLast_Update_date"},
    {"regFUEquip", Kind::Table,
     "npSNo npctrid cpLocCode nCritGrpDtlID vEqpType vEqpModel dEqpm_date vEqpregNo "
     "nQty cOwned vRemarks nActualQty vEqpCond cSeen cOrigCard cVerified nEqpActage "
     "nEqpEstage cWorkGrd vfkRefNo nfkApplId vfkUserId dLast_Update_date"},
    {"regFUFirmexp", Kind::Table,
     "npProjSno vpRefNo npCtrId cpLocCode vProjName nLocId cMainCtr vClntName vClntAdd "
     "vConName nOrigSum nFinSum dProjStdate dProjeddate nExtDays vRemarks nfkApplId "
     "nfkClientClassRec vConDtls nfkConsClassRec dProjendate vfkUserId "
     "dLast_Update_date"},
    {"regFUOffNService", Kind::Table,
     "cpLocCode nCritGrpDtlID nSize nRooms nActualSize nActualRooms vEqpcond npCtrId "
     "vfkRefNo nfkApplId vfkUserId dLast_Update_Date"},
    {"regFUProjInsp", Kind::Table,
     "npSno vfkRefNo npCtrId cpLocCode nfkProjID nLocId vGenWkDes vProjStatus "
     "vProjQuality vProjQualityCom vSafCondition vClientOpinion vIntName vIntPos "
     "vIntOpinion vfkUserId dLast_Update_date"},
    {"regFileMvmtDtls", Kind::Table,
     "npFileMvmtId dSent_Date nfkSenderId vSenderRemarks nfkSentto dRecd_Date vRemarks "
     "cpLocCode vRefNo nDocumentID vfkUserId dLast_Update_date"},
    {"regMBMeet", Kind::Table,
     "cpLocCode dMeetDate cpMeetType cBMMeetType vMeetDtls vfkUserId dLast_Update_Date"},
    {"regMBMeetDtls", Kind::Table,
     "cpLocCode dMeetDate cpMeetType nCtrId nClassApplied nClassApproved nDecision "
     "vRemarks npSNo nRegProcID vfkUserID dLast_Update_Date"},
    {"regTFURegShareholders", Kind::Table,
     "npSno vFname vMname vSurName nfkQualifId nfkCountryId nPerShares cTechDir "
     "nApplTypeID cpLocCode npCtrId vfkRefNo nNoOfShares vfkUserId dLast_Update_date"},
    {"regFinExpReq", Kind::Table,
     "cpLocCode nfkCntrClassId dWef_date nReqTag nfkTypeId vfkCurrency nParam1 nParam2 "
     "nParam3 vfkUserId dLast_Update_date"},
    {"regDirMinTechQlf", Kind::Table, "cpLocCode npfkTypeId dpWef_date nfkQlfId vfkUserId dLast_Update_date"},
    {"regClassLimit", Kind::Table,
     "cpLocCode nfkCntrTypeId nfkCntrClassId dWef_date vfkCurrency nLimitAmt vfkUserId "
     "dLast_Update_date"},
    {"regCheckList", Kind::Table,
     "cpLocCode npChkListId nfkApplTypeId nfkCategoryId nfkCritgrpId dWef_date "
     "vfkUserId dLast_Update_date"},
    {"regCheckListDtl", Kind::Table,
     "cpLocCode npChkListDtlId nfkChkListId nfkCritDtlId nfkClassId bActive vfkUserId "
     "dLast_Update_date"},
    {"regCurrMast", Kind::Table, "pvCurrId"},
    {"regAppChkLstDtls", Kind::Table,
     "cpLocCode npCtrId npRegProcId npChkLstNo nfkCritDtlId bSubmitted dSub_Date "
     "vRemarks vDetails vfkUserId dLast_Update_date"},
    {"regTempregprofile", Kind::Table,
     "cpLocCode npCtrId vPostaladd_HO vTownVill_HO nCountryId_HO nRegionId_HO "
     "vTelePhone_HO vTelex vEmail vFax vWebSite vPhysicalAdd_LO vTownVill_LO "
     "vPostalAdd_LO nRegionID_LO vRepName vCertIncNo nCountryId vCertCompNo "
     "dCertCompDate vfkUserId dLast_Update_date"},
    {"regTFUregBank", Kind::Table,
     "npBankID cpLocCode npCtrId npApplTypeID vfkRefNo vBankName vBankAdd1 vBankAdd2 "
     "vBankAdd3 vBankAdd4 vfkUserID dLast_Update_date"},
    {"regTempregCtrprj", Kind::Table,
     "cpLocCode npCtrId vProjName vWorkScope nfkLocCode nContVal vCurrencyType "
     "vAwardAuth dProjStDate dProjExpDate vClient vfkUserID dLast_Update_date"},
    {"regTempregOthPrjcont", Kind::Table,
     "cpLocCode npCtrId npSno nSourceTag vCtrRegNo vSourceName vfkUserId "
     "dLast_Update_date"},
    {"regTempregStaffreq", Kind::Table,
     "cpLocCode npCtrId npSno vStaffName nfkQualifId nfkCountryId vPosition nTotExp "
     "nNoyrs cPermanent vRemarks vfkUserId dLast_Update_date"},
    {"regfUDtls", Kind::Table,
     "cpLocCode npCtrId vpRefNo nfkApplID nCategoryId vPostalAdd vTownVill nRegionID "
     "vTelePhone vTelex vEmail vFax vWebSite vCertIncNo dDateOfIncorp vCompRegStatus "
     "nRegCap nPaidUpCap nUpgrdClass nYearofReg vBusLicNo vPlaceissued dIssue_date "
     "nCashinBank nStock_security vfkUserId dLast_Update_date"},
    {"regFUFinStatus", Kind::Table,
     "npSno cpLocCode npCtrId vfkRefNo nYearDate nTurnOver vRemarks vfkUserId "
     "dLast_Update_date nfkApplId"},
    {"regFUFAssets", Kind::Table,
     "npSno cpLocCode npCtrId vfkRefNo vAssetName nAssetVal vDocDtls vfkUserID "
     "dLast_update_date nfkApplID"},
    {"regFUSemDtls", Kind::Table,
     "npSno cpLocCode npCtrId vfkRefNo vSemTheme nSemYear vSemOrg vfkUserId "
     "dLast_Update_date nfkApplId"},
    {"regFUReferees", Kind::Table,
     "npSno cpLocCode npCtrID vfkRefNo nfkApplId nfkClassID vRefName vRefRegNo vRefAdd "
     "vfkUserId dLast_Update_date"},
    {"regPBDtls", Kind::Table,
     "cpLocCode npCtrId npSno vfkRefNo dBirthDate vBirthPlace nCountryId vHouseNo "
     "vStreet nRACountryID nRACity vTelNo vPoBoxNo nPoCountryId nPoCityId vPPortNo "
     "dPPortIDate dPPortVDate nIssuePlace vPermitNo cQualified vfkUserId "
     "dLast_Update_date"},
    {"regPBTrgDtls", Kind::Table,
     "cpLocCode npCtrId vfkRefNo nfkShareID npSNo dFromDate dToDate vInstName "
     "vCertAward vfkUserId dLast_Update_date"},
    {"regPBWorkexp", Kind::Table,
     "cpLocCode npCtrId vfkRefNo nfkShareID npSNo dFromDate dToDate vEmployer "
     "vPosition vDuties vfkUserId dLast_Update_date"},
    {"regAppInspection", Kind::Table,
     "cpLocCode npCtrId vfkRefNo vInspName1 vInspName2 vAppName1 vAppName2 vAppDesg1 "
     "vAppDesg2 dDateofInsp nLocId vStreet vBldDtls vDescrip vProofofOwn vfkUserId "
     "dLast_Update_date"},
    {"regAEIWrkLoc", Kind::Table,
     "cpLocCode npCtrId vfkRefNo vAdd1 vAdd2 vProof vOthInfo vfkUserId "
     "dLast_Update_date"},
    {"regStaffTrgDet", Kind::Table,
     "cpLocCode npCtrId vfkRefNo nfkShareID npSNo dFromDate dToDate vInstName "
     "vCertAward vfkUserId dLast_Update_date"},
    {"regStaffWrkExp", Kind::Table,
     "cpLocCode npCtrId vfkRefNo nfkShareID npSNo dFromDate dToDate vEmployer "
     "vPosition vDuties vfkUserId dLast_Update_date"},
    {"regStaffPbDtls", Kind::Table,
     "cpLocCode npCtrId npSno vfkRefNo vPPortNo dPPortIDate dPPortVDate nIssuePlace "
     "vPermitNo nYrsExp nAvgSize nMaxSize vfkUserId dLast_Update_date"},
    {"regAppChkLstDtlsAfterInsp", Kind::Table,
     "cpLocCode nfkCritGrpID vfkRefNo npChkLstNo nfkCritDtlId bSubmitted dSub_Date "
     "vRemarks vDetails vfkUserId dLast_Update_date"},
    {"regFinExpCal", Kind::Table, "nfkClassId nCalTag nparam1 nparam2 nparam3"},
    {"regCritDistCls7", Kind::Table, "npSno nfkCritGrpId vDistDesc fMarks"},
    {"tblFeeMaster", Kind::Table, "nFeeHdId nCategoryID nClassID nTypeID nValue"},
    {"rndarfWkopp", Kind::Table, "npCtrId dProjStartDate dProjActDate"},
    // views
    {"vMultiApplication", Kind::View,
     "CtrId RefNo RegNo Name Address ApplTypes Category Type ClsAppl ClassAprove"},
    {"vCritDistTot", Kind::View, "nfkCritGrpID TotCritMrk"},
    {"vStaffSubDet", Kind::View,
     "vfkRefNo Name npSno vCertAward vInstName dToDate cWkExpStatus vPosition "
     "vEmployer ExpFmDt ExpToDate"},
    {"vApplicationSub", Kind::View,
     "cpLocCode npCtrId npRegProcId npApplTypeId vCtrRefNo vAppName vAppAddress "
     "nCategoryId nTypeId nSubTypeId nClassApplied nClassApproved dAppRecptDate "
     "dApprovedDate"},
    {"vApplSub", Kind::View,
     "cpLocCode npCtrId npRegProcId npApplTypeId vCtrRefNo vAppName vAppAddress "
     "nCategoryId nTypeId nSubTypeId nClassApplied nClassApproved dAppRecptDate "
     "dApprovedDate"},
    {"vTempRegCtr", Kind::View,
     "cpLocCode npCtrId npRegProcId npApplTypeId vCtrRefNo vAppName vAppAddress "
     "nCategoryId nTypeId nSubTypeId nClassApplied nClassApproved dAppRecptDate "
     "dApprovedDate"},
    // temps
    {"tmpInspPts", Kind::Temp, "ClassID CritGrpId CritDistId PtsScore RecClsPtsSc"},
    {"tmpCalAvail", Kind::Temp, "ClassId CritDtlID nAvailNo fMrkAwarded"},
    {"tmpCalAvail2", Kind::Temp, "ClassId CritDtlID nAvailNo fMrkAwarded"},
    {"tmpCalAvail1", Kind::Temp, "ClassId CritDtlId nAvailNo fMrkAwarded"},
    {"tmpBrdSubDet", Kind::Temp, "npCtrID vfkRefNo"},
    {"tmpRepPageNum", Kind::Temp, "vKey PageNum"},
    {"tmpStaffDetPRN", Kind::Temp, "nfkCtrID vfkCtrRefNo vfkStaffName vDet nStaffSno"},
    {"tmpBrdGenLetter", Kind::Temp, "vRefNo nRegFees nAnnualFees cpLocCode nCtrId nRegProcId"},
    {"tmpContrTypesRep", Kind::Temp, "TypeDesc SubType"},
    {"tmpAppQueryRep", Kind::Temp, "npCtrId npRegProcId vCtrRefNo"},
    {"tRegSamp", Kind::Temp, "npCtrID nCategoryId nClassApplied nRegionId nExp"},
    {"tmpWkOppQRCar", Kind::Temp, "ClassId CarLocal CarFor TypeID TypeDesc"},
    {"tmpWkOppQRSe", Kind::Temp, "ClassId CarLocal CarFor TypeID TypeDesc"},
};

// Splits the column string at blanks. Long entries are made of several adjacent literals, which
// the compiler joins without adding anything, so the blank at the end of a piece is what separates
// two names: without it "vfkUserId" and "dLast_Update_date" would become one name that no table
// has. SkipEmptyParts makes a doubled or trailing blank harmless instead of yielding an empty
// column name. "npBankId vBankName vBranch" gives three names.
QStringList columnsOf(const Expected& e)
{
    return QString::fromLatin1(e.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads a single value from the test's own database. A failed statement is printed as a warning
// rather than reported with QVERIFY, since that macro expands to a bare return, which a function
// with a result cannot hold. The comparison in the caller then decides whether the test fails, and
// the warning in the log tells why the value was not the expected one.
QVariant one(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    bool found = false;
    const QVariant v = cnVEK().scalar(sql, values, &e, &found);
    if (e.kind != DbErrorKind::None)
        qWarning("%s", qPrintable(e.message()));
    return v;
}

// Turns the outcome of a statement into one value that a test can compare: None when it was
// accepted, otherwise the class of the error. The same helper can therefore assert a refusal and
// its reason, or assert that a row is allowed. An accepted statement has changed the database, and
// later counts in the test must allow for it.
DbErrorKind failureOf(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    if (cnVEK().exec(sql, values, &e))
        return DbErrorKind::None;
    return e.kind;
}

// A database of the current engine beside the test's own, migrated only by the migrations below
// `version`, so that a test can store rows of the shape they had before and then migrate it with
// `all`. Dropped when it goes.
struct OldDatabase
{
    // The version is exclusive: OldDatabase(20) holds migrations up to 19, and 20 is the first one
    // that old.all.migrate() applies afterwards. Trouble is stored in `error` and not raised,
    // because a test macro used here would leave the constructor but not the test. A test must
    // therefore check `error` before it dereferences `cn`, which stays null after the early
    // returns.
    explicit OldDatabase(int version)
    {
        // QTemporaryDir creates its folder on construction and reports failure through isValid()
        // alone, so both are asked before anything is copied into them.
        if (!dir.isValid() || !sqliteDir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        // Copies are taken from the first migration folder. If a migration below `version` were
        // kept in a further folder, the copy would fail and the test would stop with "cannot copy"
        // and the file's name, rather than run on an incomplete schema.
        const QDir source(schema::migrationFolders().first());
        for (const Migrator::Migration& m : all.migrations()) {
            // Rebuilds the file name from the version and name that the migrator read: the version
            // is padded with zeros to four digits, so version 20 called "x" gives "0020_x.sql". A
            // file that is named in another way would not be found by the copy below.
            const QString file =
                QStringLiteral("%1_%2.sql").arg(m.version, 4, 10, QLatin1Char('0')).arg(m.name);
            // The version test comes first, so later migrations are left out without an attempt to
            // copy them. QFile::copy() returns false when the source does not exist and also when
            // the target does, since it does not overwrite.
            if (m.version < version && !QFile::copy(source.filePath(file), dir.filePath(file))) {
                error = QStringLiteral("cannot copy ") + file;
                return;
            }
        }
        // Starts from the settings of the test's own database, so engine and server are the same.
        // The file path or the database name is then replaced, which keeps the upgrade under test
        // away from the database that cnVEK() uses.
        ds = test::currentDataSource();
        if (ds.engine == Engine::SQLite) {
            ds.path = sqliteDir.filePath(QStringLiteral("old.db"));
        } else {
            // The process id keeps test programs that run at the same time on one server apart,
            // for example "vek_old_4711". Within one program the name is the same for each
            // instance, so on PostgreSQL two OldDatabase objects must not be alive together.
            ds.dbName = QStringLiteral("vek_old_%1").arg(QCoreApplication::applicationPid());
            // A program that was killed before its destructor ran may have left a database of this
            // name, and process ids are used again. CREATE DATABASE fails on an existing name, so
            // the leftover goes first. The name is put into the text because an identifier cannot
            // be a bound value; it consists of letters, digits and underscores and needs no
            // quoting.
            test::postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ds.dbName));
            if (!test::postgresAdmin()->exec(QStringLiteral("CREATE DATABASE %1").arg(ds.dbName))) {
                error = QStringLiteral("cannot create ") + ds.dbName;
                return;
            }
        }
        cn = std::make_unique<Connection>(QStringLiteral("old_database"), ds);
        DbError e;
        // This migrator sees the temporary folder with the copied files, not the full set, and
        // that is what stops the schema at the chosen version. The full set is kept in `all` for
        // the test to apply later.
        if (!Migrator(QStringList{dir.path()}).migrate(*cn, &e))
            error = e.message();
    }
    // The connection has to be closed before the drop, because PostgreSQL refuses to drop a
    // database that still has sessions. With SQLite there is nothing to drop: the file goes with
    // `sqliteDir`, whose destructor runs after this body and so after the connection has released
    // the file. IF EXISTS covers the case where the constructor chose a name but could not create
    // the database.
    ~OldDatabase()
    {
        if (cn)
            cn->close();
        cn.reset();
        if (ds.engine == Engine::PostgreSQL && !ds.dbName.isEmpty())
            test::postgresAdmin()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ds.dbName));
    }
    // A copy would drop the same database a second time, possibly while the other object still
    // works with it, so the object stays where it was created.
    OldDatabase(const OldDatabase&) = delete;
    OldDatabase& operator=(const OldDatabase&) = delete;

    // The full set of migrations. A test calls all.migrate(*cn) once its rows are stored, and that
    // call is the upgrade under test. The constructor also uses its list to find out which files
    // lie below the wanted version, so it has to be initialised before the body runs.
    const Migrator all{schema::migrationFolders()};
    // Two folders, one for the copied migrations and one for the SQLite file, so that the folder
    // handed to the migrator holds migration files and nothing else.
    QTemporaryDir dir, sqliteDir;
    // Kept after the connection is made because the destructor needs the engine and the database
    // name to decide what to drop.
    DataSource ds;
    // Null until the migration folder and, on PostgreSQL, the new database are ready. A failed
    // migration leaves it set, with the reason in `error`.
    std::unique_ptr<Connection> cn;
    QString error; // empty once the database is ready
};

} // namespace

// Qt Test finds the private slots by name. A slot ending in _data fills the rows for the test of
// the same name, and the test runs once per row and per engine. Renaming one half of such a pair
// separates it from its data, and QFETCH then finds no value to fetch.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data() are global: Qt Test repeats the test functions for them
    // and combines them with a test's own rows. A test with three rows thus runs three times on
    // each engine.
    void initTestCase_data() { test::addEngines(); }
    // Qt Test calls init() before each test function and again before each of its data rows, so
    // rows stored by one run are not there for the next, and tests may count whole tables or reuse
    // the same keys.
    void init() { test::useFreshDatabase(); }

    void everyTableAndViewHasItsColumns();
    void migratingAgainChangesNothing();
    void codeForeignKeysTakeStoredZerosAndLostCodes();
    void temporaryApplicationRowsGoToTheLatestTemporaryApplication();
    void projectInspectionsKeepTheirProjects();
    void temporaryCountriesAndRegionsGetTheirKeysAndKeepStoredValues();
    void dataEnvironmentCommandsOpen();
    void fixedCodes();
    void fixedCodesLeaveRoomForNewRows();
    void violationsAreClassified_data();
    void violationsAreClassified();
    void textComparesWithoutCase();
    void workTablesBelongToTheirConnection();
    void oneStaleChecklistAndEvaluationRowPerApplication();
    void evaluatedTwiceBeforeTheUpgrade_data();
    void evaluatedTwiceBeforeTheUpgrade();
    void aFileFollowsItsApplicationAfterTheUpgrade_data();
    void aFileFollowsItsApplicationAfterTheUpgrade();
    void theFixedCodesGuardDeletedBeforeTheUpgradeComesBack_data();
    void theFixedCodesGuardDeletedBeforeTheUpgradeComesBack();
    void decisionRowsOfAnotherLocationsApplicationGoWithTheUpgrade();
    void referencesStoredWithBlanksAreTrimmedByTheUpgrade_data();
    void referencesStoredWithBlanksAreTrimmedByTheUpgrade();
    void keysStoredUnreadableAreCleanedByTheUpgrade_data();
    void keysStoredUnreadableAreCleanedByTheUpgrade();
};

// Collects what is absent over the whole list and reports it in one message, so a renamed column
// and a lost view show up in the same run. A migration that renames or drops something the list
// names has to be accompanied by a change to kExpected.
void TestSchema::everyTableAndViewHasItsColumns()
{
    // The session's work tables as its first report makes them.
    DbError made;
    // Work tables belong to a connection and do not come with the migrated database, so they have
    // to be made here first. Otherwise the Temp entries, from tmpInspPts on, would be reported as
    // absent.
    QVERIFY2(cnVEK().useWorkTables(&made), qPrintable(made.message()));
    QStringList missing;
    for (const Expected& e : kExpected) {
        DbError error;
        const auto info = tableInfo(cnVEK(), QString::fromLatin1(e.name), &error);
        if (!info) {
            missing << QString::fromLatin1(e.name);
            // With the table itself absent, listing its columns as well would bury the real cause,
            // so the bare name is reported and the loop goes on.
            continue;
        }
        for (const QString& column : columnsOf(e))
            if (!info->hasColumn(column))
                missing << QStringLiteral("%1.%2").arg(QString::fromLatin1(e.name), column);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    // The loop checks what the list contains, so an entry deleted from the list by accident would
    // make the test weaker without failing it. The fixed number catches that. Adding or removing
    // an entry means changing this number in the same step.
    QCOMPARE(int(std::size(kExpected)), 93);
}

// Running the migrator over an up-to-date database must succeed and do nothing. The version
// comparison shows that the database starts at the latest migration, and the row count of
// regStatus, a table filled with fixed codes, shows that the code rows are not inserted a second
// time.
void TestSchema::migratingAgainChangesNothing()
{
    const Migrator migrator(schema::migrationFolders());
    const int before = Migrator::currentVersion(cnVEK());
    QCOMPARE(before, migrator.latestVersion());
    const QVariant codes = one(QStringLiteral("SELECT COUNT(*) FROM regStatus"));
    DbError e;
    QVERIFY2(migrator.migrate(cnVEK(), &e), qPrintable(e.message()));
    QCOMPARE(Migrator::currentVersion(cnVEK()), before);
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM regStatus")), codes);
}

void TestSchema::codeForeignKeysTakeStoredZerosAndLostCodes()
{
    // A database made before the codes had their foreign keys, holding 0 for "none" and ids of
    // codes that were deleted meanwhile.
    OldDatabase old(20);
    // Must come before the dereference of old.cn below: when the setup ended early the pointer is
    // null, and the text in `error` is the explanation of the failure.
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    {
        Connection& cn = *old.cn;
        DbError e;
        // Class 5 is stored, so the application's nClassApplied is a sound reference that must
        // survive untouched. Classes 77 and 88 have no row of their own, and the zeros stand in
        // different columns to show which become NULL. These inserts work because the schema stops
        // before migration 20; the finished one would refuse 77 and 88 as unknown classes.
        for (const char* sql :
             {"INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (5, 'FIVE', 'Y')",
              "INSERT INTO regProcessing (npCtrId, npRegProcId, nCategoryId, nSubTypeId, nClassApplied) "
              "VALUES (1, 1, 0, 0, 5)",
              "INSERT INTO regContractors (vpRegNoId, nfkSubTypeId) VALUES ('R1', 0)",
              "INSERT INTO regMBMeetDtls (npSNo, nRegProcID, nClassApplied, nClassApproved) VALUES (1, 1, 0, "
              "77)",
              "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId) "
              "VALUES ('L', 88, '2024-01-01', 1, 0)"})
            QVERIFY2(cn.exec(QString::fromLatin1(sql), {}, &e), qPrintable(e.message()));

        // Carries the filled database from version 19 to the latest one. Everything after this
        // line looks at rows that went through the migrations and not at rows inserted into the
        // new schema.
        QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
        auto value = [&](const char* sql) { return cn.scalar(QString::fromLatin1(sql), {}, &e); };
        // 0 for "none" is NULL now...
        QVERIFY(value("SELECT nCategoryId FROM regProcessing").isNull());
        QVERIFY(value("SELECT nSubTypeId FROM regProcessing").isNull());
        QVERIFY(value("SELECT nfkSubTypeId FROM regContractors").isNull());
        QVERIFY(value("SELECT nClassApplied FROM regMBMeetDtls").isNull());
        // ...other values are kept, and codes that were gone are back, inactive.
        QCOMPARE(value("SELECT nClassApproved FROM regMBMeetDtls").toInt(), 77);
        // A code that is referenced but has no row is put back so that the reference can stay, and
        // its description is made from the number. The alternative, clearing the 77, would lose
        // what the user had recorded.
        QCOMPARE(value("SELECT vClassDesc FROM regContrClass WHERE npClassId = 77").toString(),
                 QStringLiteral("missing class 77"));
        // Restored codes are marked inactive with 'N', which sets them apart from class 5, stored
        // with 'Y'.
        QCOMPARE(value("SELECT bActive FROM regContrClass WHERE npClassId = 88").toString(),
                 QStringLiteral("N"));
        // The 0 in nfkTypeId of regFinExpReq is not treated as "none". There it is kept as a code
        // like 77 or 88, so the test expects a row for type 0 to be made in regContrTypes. Compare
        // nSubTypeId of the application above, where the same value becomes NULL.
        QCOMPARE(value("SELECT vTypeDesc FROM regContrTypes WHERE npTypeId = 0").toString(),
                 QStringLiteral("missing type 0"));
        QCOMPARE(value("SELECT COUNT(*) FROM regFinExpReq").toInt(), 1);
        // The indexes and views of rebuilt tables are still there.
        QCOMPARE(value("SELECT COUNT(*) FROM vMultiApplication").toInt(), 1);
        // And the keys hold.
        QVERIFY(!cn.exec(QStringLiteral("DELETE FROM regContrClass WHERE npClassId = 5"), {}, &e));
        // Class 5 is still named by the application's nClassApplied, so the delete must fail for
        // that reason. The kind is compared as well, because a statement that fails for another
        // cause, such as a misspelt name, would satisfy the bare refusal.
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
        // The row's nfkSubTypeId is NULL since the upgrade and 999 is no stored type, so this
        // checks the key from the referencing side.
        QVERIFY(!cn.exec(QStringLiteral("UPDATE regContractors SET nfkSubTypeId = 999"), {}, &e));
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    }
}

void TestSchema::temporaryApplicationRowsGoToTheLatestTemporaryApplication()
{
    // Rows of the temporary registration's project, parties, staff and equipment stored while
    // they belonged to the contractor, before they named their application.
    OldDatabase old(200);
    // The database stops before migration 200. The inserts below leave npRegProcId out of the four
    // tables, and the upgrade has to find the application for each row.
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    auto run = [&](const QString& sql, const QVariantList& values = {}) { return cn.exec(sql, values, &e); };
    // Contractor 1: temporary applications 1 and 3 at L1, 5 at L2, and a first registration 7 at
    // L1. Contractor 2: a temporary application (2) at L2 only. Contractor 3: none.
    for (const auto& [loc, ctr, proc, type] : QList<std::tuple<QString, int, int, int>>{{"L1", 1, 1, 13},
                                                                                        {"L1", 1, 3, 13},
                                                                                        {"L2", 1, 5, 13},
                                                                                        {"L1", 1, 7, 11},
                                                                                        {"L2", 2, 2, 13},
                                                                                        {"L1", 3, 4, 11}})
        QVERIFY2(
            run(QStringLiteral(
                    "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, npApplTypeId, vCtrRefNo)"
                    " VALUES (?, ?, ?, ?, ?)"),
                {loc, ctr, proc, type, QStringLiteral("T/%1/%2").arg(ctr).arg(proc)}),
            qPrintable(e.message()));
    // A row at each (location, contractor); the serial tables number them 1 to 4.
    const QList<std::tuple<QString, int, QVariant>> cases = {
        {"L1", 1, 3},          // the highest temporary serial at the row's location (not 7: type 11)
        {"L2", 1, 5},          // at another location, that location's
        {"L1", 2, 2},          // none at the row's location: the contractor's latest anywhere
        {"L1", 3, QVariant()}, // no temporary application: none
    };
    // Numbers the cases from 1 to 4. The number serves as npSno where the table has one and ends
    // the stored text, as in "party 2", so that after the upgrade a row can be recognised as the
    // one stored for its case.
    int sno = 0;
    for (const auto& [loc, ctr, expected] : cases) {
        ++sno;
        // The insert into regTempregCtrprj passes no serial, so the project's name is the one
        // place where the number of the case is kept.
        QVERIFY2(run(QStringLiteral(
                         "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, vProjName) VALUES (?, ?, ?)"),
                     {loc, ctr, QStringLiteral("project %1").arg(sno)}),
                 qPrintable(e.message()));
        QVERIFY2(
            run(QStringLiteral(
                    "INSERT INTO regTempregOthPrjcont (cpLocCode, npCtrId, npSno, nSourceTag, vSourceName)"
                    " VALUES (?, ?, ?, 1, ?)"),
                {loc, ctr, sno, QStringLiteral("party %1").arg(sno)}),
            qPrintable(e.message()));
        QVERIFY2(run(QStringLiteral("INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npSno, vStaffName) "
                                    "VALUES (?, ?, ?, ?)"),
                     {loc, ctr, sno, QStringLiteral("staff %1").arg(sno)}),
                 qPrintable(e.message()));
        QVERIFY2(
            run(QStringLiteral(
                    "INSERT INTO regTempregEqpdet (cpLocCode, npctrid, npSno, vEqpType) VALUES (?, ?, ?, ?)"),
                {loc, ctr, sno, QStringLiteral("equipment %1").arg(sno)}),
            qPrintable(e.message()));
    }

    // Contractor 1 at L1 shows the rule at work: applications 1 and 3 are of type 13 and 7 is of
    // type 11, so the row must end at 3, the highest serial of the right type, and not at 7.
    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));

    // Pairs each table with the column that took the numbered text, so one loop can check the four
    // tables.
    const QList<std::pair<QString, QString>> tables = {{"regTempregCtrprj", "vProjName"},
                                                       {"regTempregOthPrjcont", "vSourceName"},
                                                       {"regTempregStaffreq", "vStaffName"},
                                                       {"regTempregEqpdet", "vEqpType"}};
    for (const auto& [table, text] : tables) {
        // Four cases were stored in each table and four must remain. A contractor with several
        // temporary applications, like contractor 1 at L1 with 1 and 3, must not have his row
        // doubled, and the row of contractor 3, for whom no application is found, must not be
        // dropped.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, &e).toInt(),
                 int(cases.size()));
        // Starts the count again for the next table so that the number matches the case in the
        // same order as when the rows were stored.
        sno = 0;
        for (const auto& [loc, ctr, expected] : cases) {
            ++sno;
            // Two columns are wanted, the application's serial and the text, so the statement runs
            // on a query object instead of scalar(). The location and contractor pair is different
            // in each case and therefore finds a single row.
            QSqlQuery q(cn.database());
            QVERIFY2(cn.exec(q,
                             QStringLiteral("SELECT npRegProcId, %1 FROM %2 WHERE cpLocCode = ? AND %3 = ?")
                                 .arg(text, table,
                                      table == QLatin1String("regTempregEqpdet") ? QStringLiteral("npctrid")
                                                                                 : QStringLiteral("npCtrId")),
                             {loc, ctr}, &e),
                     qPrintable(e.message()));
            QVERIFY2(q.next(), qPrintable(table));
            const QString where = QStringLiteral("%1 %2/%3").arg(table, loc).arg(ctr);
            // NULL is compared before the number, because toInt() gives 0 for a NULL value and the
            // two would look alike. For contractor 3 both sides have to be NULL, and the number
            // comparison is then skipped.
            QVERIFY2(q.value(0).isNull() == expected.isNull(), qPrintable(where));
            if (!expected.isNull())
                QVERIFY2(q.value(0).toInt() == expected.toInt(),
                         qPrintable(where + QStringLiteral(": ") + q.value(0).toString()));
            // The text ends with the number of its case, so this shows that the serial was given
            // to the right row. A table whose serials were all correct but whose texts had been
            // exchanged between rows would fail here.
            QVERIFY2(q.value(1).toString().endsWith(QString::number(sno)), qPrintable(where));
        }
    }
    // The project is now one per application: a second temporary application of contractor 1 at
    // L1 gets its own, the same application a second one is refused.
    QVERIFY2(
        run(QStringLiteral("INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName) VALUES "
                           "('L1', 1, 1, 'older')")),
        qPrintable(e.message()));
    // Application 3 already holds "project 1", moved there by the upgrade, so a second project
    // under L1, contractor 1, serial 3 repeats the key. The insert just before was accepted
    // because nothing had been assigned to application 1.
    QVERIFY(
        !cn.exec(QStringLiteral("INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName)"
                                " VALUES ('L1', 1, 3, 'again')"),
                 {}, &e));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
}

void TestSchema::projectInspectionsKeepTheirProjects()
{
    // A database from before project inspections named their projects with a foreign key: one
    // inspection of a stored project, two of a project deleted meanwhile, one of a project of an
    // application that is gone too, and one holding 0 for "no project".
    OldDatabase old(266);
    // The schema stops before migration 266, so an inspection can still be stored with a project
    // number that no row of regFUFirmexp has.
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // The application U/5 and its project 1 are stored properly. Inspection 1 names that project,
    // 2 and 3 both name project 9, 4 names project 7 for reference X/6, which has no application,
    // and 5 holds 0. The two rows for project 9 are there to show whether a lost project is
    // restored once or once per inspection.
    for (const char* sql :
         {"INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, npApplTypeId, vCtrRefNo) "
          "VALUES ('L1', 5, 2, 15, 'U/5')",
          "INSERT INTO regFUFirmexp (npProjSno, vpRefNo, npCtrId, cpLocCode, vProjName, nfkApplId) "
          "VALUES (1, 'U/5', 5, 'L1', 'Bridge', 15)",
          "INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, nfkProjID) VALUES "
          "(1, 'L1', 5, 'U/5', 1), (2, 'L1', 5, 'U/5', 9), (3, 'L1', 5, 'U/5', 9), (4, 'L1', 6, 'X/6', 7), "
          "(5, 'L1', 5, 'U/5', 0)"})
        QVERIFY2(cn.exec(QString::fromLatin1(sql), {}, &e), qPrintable(e.message()));

    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
    auto value = [&](const char* sql) { return cn.scalar(QString::fromLatin1(sql), {}, &e); };
    // 0 for "no project" is NULL now; the projects that were gone are back, once each, under the
    // inspection's application, named by their serial.
    QVERIFY(value("SELECT nfkProjID FROM regFUProjInsp WHERE npSno = 5").isNull());
    // One stored project plus the restored 9 and 7 make three. A restore that worked per
    // inspection would give four, since two inspections name project 9.
    QCOMPARE(value("SELECT COUNT(*) FROM regFUFirmexp").toInt(), 3);
    QCOMPARE(value("SELECT vProjName FROM regFUFirmexp WHERE npProjSno = 9").toString(),
             QStringLiteral("missing project 9"));
    QCOMPARE(value("SELECT vpRefNo FROM regFUFirmexp WHERE npProjSno = 9").toString(), QStringLiteral("U/5"));
    // The restored project takes its type of application from the stored application U/5, which
    // has type 15.
    QCOMPARE(value("SELECT nfkApplId FROM regFUFirmexp WHERE npProjSno = 9").toInt(), 15);
    QCOMPARE(value("SELECT npCtrId FROM regFUFirmexp WHERE npProjSno = 7").toInt(), 6);
    // No application is stored under X/6, so there is no type to take over. The upgrade is
    // expected to fill in 12 here, while contractor 6 comes from the inspection itself.
    QCOMPARE(value("SELECT nfkApplId FROM regFUFirmexp WHERE npProjSno = 7").toInt(), 12);
    QCOMPARE(value("SELECT vProjName FROM regFUFirmexp WHERE npProjSno = 1").toString(),
             QStringLiteral("Bridge"));
    // Every inspection that names a project finds it, as the inspection window joins them.
    QCOMPARE(value("SELECT COUNT(*) FROM regFUProjInsp i JOIN regFUFirmexp f ON f.npProjSno = i.nfkProjID")
                 .toInt(),
             4);
    // And the key holds: an inspected project cannot be deleted, nor an unknown one named.
    QVERIFY(!cn.exec(QStringLiteral("DELETE FROM regFUFirmexp WHERE npProjSno = 1"), {}, &e));
    // Compares the reason as well as the refusal: the delete must fail because inspection 1 names
    // the project.
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    QVERIFY(!cn.exec(QStringLiteral("UPDATE regFUProjInsp SET nfkProjID = 99 WHERE npSno = 1"), {}, &e));
    QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    // The inspection has to go first. That the project can be deleted right after it shows that
    // the refusal above came from this reference and from nothing else in the row.
    QVERIFY2(cn.exec(QStringLiteral("DELETE FROM regFUProjInsp WHERE nfkProjID = 1"), {}, &e),
             qPrintable(e.message()));
    QVERIFY2(cn.exec(QStringLiteral("DELETE FROM regFUFirmexp WHERE npProjSno = 1"), {}, &e),
             qPrintable(e.message()));
}

void TestSchema::temporaryCountriesAndRegionsGetTheirKeysAndKeepStoredValues()
{
    // Temporary registrations stored before their countries and regions had foreign keys: 0 for
    // "none", a country that exists (1) and codes that were deleted meanwhile (77, 88).
    OldDatabase old(270);
    // The schema stops before migration 270, where the country and region columns still accept any
    // number.
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // Country 1 is a stored country in normal use, and 77 is named by two tables, the profile and
    // a firm's project. The column nfkLocCode occurs twice with different meanings: in
    // regTempregFirmexp its codes are looked for in Country, in regTempregCtrprj in region. The
    // checks below depend on that, since 77 must return as a country and 55 as a region.
    for (const char* sql :
         {"INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Homeland')",
          "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nCountryId_HO, nCountryId) VALUES ('L', 1, 77, "
          "0)",
          "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nCountryId_HO, nCountryId) VALUES ('L', 2, 1, "
          "1)",
          "INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npSno, nfkCountryId) VALUES ('L', 1, 1, 88)",
          "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, nfkLocCode) VALUES ('L', 1, 1, 0)",
          "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, nfkLocCode) VALUES ('L', 1, 2, 77)",
          "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, nfkLocCode) VALUES ('L', 1, 1, 55)",
          "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, nfkLocCode) VALUES ('L', 1, 2, 0)"})
        QVERIFY2(cn.exec(QString::fromLatin1(sql), {}, &e), qPrintable(e.message()));

    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
    auto value = [&](const char* sql) { return cn.scalar(QString::fromLatin1(sql), {}, &e); };
    // 0 for "none" is NULL now; other values are kept, and the codes that were gone are back.
    QVERIFY(value("SELECT nCountryId FROM regTempregprofile WHERE npCtrId = 1").isNull());
    QVERIFY(value("SELECT nfkLocCode FROM regTempregFirmexp WHERE npProjSno = 1").isNull());
    QVERIFY(value("SELECT nfkLocCode FROM regTempregCtrprj WHERE npRegProcId = 2").isNull());
    // The references keep their numbers. Restoring a code under a new key and pointing the rows to
    // it would make the joins work too, but the stored values would have changed.
    QCOMPARE(value("SELECT nCountryId_HO FROM regTempregprofile WHERE npCtrId = 1").toInt(), 77);
    QCOMPARE(value("SELECT nfkCountryId FROM regTempregStaffreq").toInt(), 88);
    QCOMPARE(value("SELECT nfkLocCode FROM regTempregCtrprj WHERE npRegProcId = 1").toInt(), 55);
    QCOMPARE(value("SELECT CountryName FROM Country WHERE CountryCode = 77").toString(),
             QStringLiteral("missing country 77"));
    QCOMPARE(value("SELECT CountryName FROM Country WHERE CountryCode = 88").toString(),
             QStringLiteral("missing country 88"));
    QCOMPARE(value("SELECT Region_Name FROM region WHERE Region_Code = 55").toString(),
             QStringLiteral("missing region 55"));
    // Country 1 plus the restored 77 and 88 make three. Code 77 is named by regTempregprofile and
    // by regTempregFirmexp and must still be restored a single time.
    QCOMPARE(value("SELECT COUNT(*) FROM Country").toInt(), 3);
    // The keys hold: a code in use cannot go, an unknown code cannot come; a new country still gets
    // a key of its own.
    for (const char* refused :
         {"DELETE FROM Country WHERE CountryCode = 1", "DELETE FROM Country WHERE CountryCode = 88",
          "DELETE FROM region WHERE Region_Code = 55",
          "UPDATE regTempregprofile SET nCountryId = 999 WHERE npCtrId = 2",
          "UPDATE regTempregStaffreq SET nfkCountryId = 999",
          "UPDATE regTempregFirmexp SET nfkLocCode = 999 WHERE npProjSno = 1",
          "UPDATE regTempregCtrprj SET nfkLocCode = 999 WHERE npRegProcId = 2"}) {
        // Deletes test the key from the side of the code, updates to 999 from the side of the row
        // that names it. The last two updates are aimed at rows whose 0 became NULL, so a NULL
        // column is shown to be bound by the key as soon as it gets a value.
        QVERIFY2(!cn.exec(QString::fromLatin1(refused), {}, &e), refused);
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    }
    // The statement leaves the code to the database. Keys 1, 77 and 88 were stored with explicit
    // values, and on PostgreSQL such values do not move a sequence forward by themselves, so a new
    // row could otherwise be given a number that is already taken.
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO Country (CountryName) VALUES ('Newland')"), {}, &e),
             qPrintable(e.message()));
}

// Opens the commands of the data environment one after another on the freshly migrated database. A
// table or column name that a migration changed makes the command's SQL fail, which this test
// shows without a window being opened. Failures are collected with the command's name, so one run
// lists them together.
void TestSchema::dataEnvironmentCommandsOpen()
{
    QStringList failed;
    for (const auto& command : VEKDatEnv::instance().commands()) {
        DbError e;
        if (!VEKDatEnv::instance().open(command.name, &e))
            failed << QStringLiteral("%1: %2").arg(command.name, e.message());
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
}

// Compares the codes that the migrations insert with the numbers and texts written here. Other
// tests in this class rely on the same numbers, for example type 13 for a temporary registration
// and status 20 for an evaluated application.
void TestSchema::fixedCodes()
{
    // Describes one code table: its name, its key column, its text column and the rows it must
    // hold. The column names differ from table to table, so they travel with the data and the
    // check can be a single loop.
    struct Code
    {
        const char* table;
        const char* key;
        const char* text;
        QList<QPair<int, const char*>> rows;
    };
    // The numbers are keys and not positions, so gaps such as the one between types 13 and 15 are
    // intended and must not be closed.
    const QList<Code> codes = {
        {"regApplTypes",
         "npApplTypeId",
         "vApplTypeDesc",
         {{11, "first registration"}, {12, "upgrading"}, {13, "temporary registration"}, {15, "review"}}},
        {"regStatus",
         "npRegStausID",
         "vStatusDesc",
         {{11, "received"},
          {15, "checklist complete"},
          {20, "evaluated"},
          {25, "submitted to the management"},
          {30, "management decision recorded"},
          {35, "submitted to the board"},
          {40, "board decision recorded"},
          {45, "stale"}}},
        {"regCtrStatusMaster",
         "npCtrStausID",
         "vCtrStatusDesc",
         {{15, "suspended"}, {20, "reinstated"}, {25, "voluntary deletion"}, {30, "deletion"}}},
        {"regContrCat", "npCategoryId", "vCatDesc", {{1, "local"}, {2, "foreign"}}},
        {"regCritGrpMstr",
         "npCritGrpId",
         "vCritGrpName",
         {{32, "experience"},
          {34, "key staff"},
          {35, "plant and equipment"},
          {37, "safety gear"},
          {39, "office and service facilities"},
          {45, "finance"}}},
    };
    for (const Code& c : codes) {
        const QString table = QString::fromLatin1(c.table);
        // The count is compared before the rows. Looking up the expected ids alone would not
        // notice an extra code, which would appear in the program's lists as well.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), int(c.rows.size()));
        for (const auto& [id, text] : c.rows)
            QCOMPARE(one(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(QString::fromLatin1(c.text), table, QString::fromLatin1(c.key)),
                         {id})
                         .toString(),
                     QString::fromLatin1(text));
    }
    // The fixed items of the experience and finance groups.
    QCOMPARE(
        one(QStringLiteral(
                "SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkCritGrpId = 32 AND npCritDtlID IN (28, 29, 30)"))
            .toInt(),
        3);
    // Details 37, 38 and 39 are keys of regCritGrpDtl and have nothing to do with groups 37 and 39
    // of regCritGrpMstr listed above. The group is part of the condition, so an item that was
    // attached to another group is not counted and the result falls below 3.
    QCOMPARE(
        one(QStringLiteral(
                "SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkCritGrpId = 45 AND npCritDtlID IN (37, 38, 39)"))
            .toInt(),
        3);
}

// The fixed codes are inserted with explicit keys, while later rows get theirs from the database.
// The two must not meet, otherwise the first code a user adds would be refused as a duplicate.
void TestSchema::fixedCodesLeaveRoomForNewRows()
{
    // Identity columns continue above the fixed codes on both engines.
    QSqlQuery q(cnVEK().database());
    DbError e;
    // The key npRegStausID is left out, as it would be for a row added by a user, so the database
    // has to choose it.
    QVERIFY2(cnVEK().exec(
                 q,
                 QStringLiteral("INSERT INTO regStatus (cpLocCode, vStatusDesc) VALUES ('LOC1', 'on hold')"),
                 {}, &e),
             qPrintable(e.message()));
    // The highest fixed status is 45, so a new one has to lie above it. The exact number is left
    // open here.
    QVERIFY(one(QStringLiteral("SELECT npRegStausID FROM regStatus WHERE vStatusDesc = 'on hold'")).toInt() >
            45);
    // The fixed categories are 1 and 2, and for this table the next key is expected to be exactly
    // 3.
    QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO regContrCat (cpLoccode, vCatDesc, cActive) VALUES "
                                         "('LOC1', 'joint venture', 'Y')"),
                          {}, &e),
             qPrintable(e.message()));
    QCOMPARE(
        one(QStringLiteral("SELECT npCategoryId FROM regContrCat WHERE vCatDesc = 'joint venture'")).toInt(),
        3);
}

// Each row is a statement that breaks a single rule, with the kind of error it must be reported
// as. The kind travels as an int, which needs no registration of the enum with Qt's meta-type
// system.
void TestSchema::violationsAreClassified_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("kind");
    // Type 11 is one of the fixed codes, so the key is taken in a freshly migrated database
    // without any preparation.
    QTest::newRow("duplicate fixed code")
        << QStringLiteral("INSERT INTO regApplTypes (npApplTypeId, vApplTypeDesc) VALUES (?, ?)")
        << QVariantList{11, QStringLiteral("another")} << int(DbErrorKind::DuplicateKey);
    // The stored category is "local". The refusal of "LOCAL" shows that the unique rule on the
    // description ignores case, which a plain text column on PostgreSQL would not do.
    QTest::newRow("duplicate description, other case")
        << QStringLiteral("INSERT INTO regContrCat (cpLoccode, vCatDesc) VALUES (?, ?)")
        << QVariantList{QStringLiteral("L"), QStringLiteral("LOCAL")} << int(DbErrorKind::DuplicateKey);
    // The key L, 1, 1 is free, since the test stores contractor 7 beforehand, so the unknown type
    // 99 is the one thing wrong with this row.
    QTest::newRow("unknown application type")
        << QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, npApplTypeId) VALUES "
                          "(?, ?, ?, ?)")
        << QVariantList{QStringLiteral("L"), 1, 1, 99} << int(DbErrorKind::ForeignKey);
    // Type 11 is named by the application that the test stores first, so the delete has to be
    // reported as a foreign key violation and not as success.
    QTest::newRow("code in use") << QStringLiteral("DELETE FROM regApplTypes WHERE npApplTypeId = ?")
                                 << QVariantList{11} << int(DbErrorKind::ForeignKey);
    // A default QVariant is bound as NULL, which is what makes this a NotNull violation. An empty
    // string would be a different value.
    QTest::newRow("missing description")
        << QStringLiteral("INSERT INTO regDocTypes (cpLocCode, vDocDesc) VALUES (?, ?)")
        << QVariantList{QStringLiteral("L"), QVariant()} << int(DbErrorKind::NotNull);
}

// Stores an application of type 11 and then runs the statement of the data row. The preparation is
// the same for the five rows, and its key (contractor 7, serial 1) was chosen so that it does not
// collide with the keys they use.
void TestSchema::violationsAreClassified()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, kind);
    // An application of type 11 makes the type "in use".
    DbError e;
    QVERIFY2(cnVEK().exec(
                 QStringLiteral(
                     "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, npApplTypeId, vCtrRefNo) "
                     "VALUES ('L', 7, 1, 11, 'REF/1')"),
                 {}, &e),
             qPrintable(e.message()));
    // Compares the numbers behind the enum, matching the int column of the data. A result of None
    // here means that the database accepted a statement it should have refused.
    QCOMPARE(int(failureOf(sql, values)), kind);
}

// Stores one application in mixed case and looks for it in other spellings. On PostgreSQL plain
// text is compared with regard to case, so this holds only as long as the migrations give the
// columns a type or collation that ignores it. A new text column that users search needs the same
// treatment.
void TestSchema::textComparesWithoutCase()
{
    DbError e;
    QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                         "npApplTypeId, vCtrRefNo, vAppName) "
                                         "VALUES (?, 1, 1, 11, ?, ?)"),
                          {QStringLiteral("Loc1"), QStringLiteral("VEK/REG/2026/0001"),
                           QStringLiteral("Acme Builders")},
                          &e),
             qPrintable(e.message()));
    // Three columns are compared at once and each is written in another case than it was stored,
    // so one column that still minded case would bring the count to 0.
    QCOMPARE(
        one(QStringLiteral(
                "SELECT COUNT(*) FROM regProcessing WHERE cpLocCode = ? AND vCtrRefNo = ? AND vAppName = ?"),
            {QStringLiteral("LOC1"), QStringLiteral("vek/reg/2026/0001"), QStringLiteral("ACME BUILDERS")})
            .toInt(),
        1);
    // LIKE is checked separately, because equality and pattern matching are different operators
    // and on PostgreSQL a column can ignore case in one and not in the other.
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vAppName LIKE ?"),
                 {QStringLiteral("acme%")})
                 .toInt(),
             1);
    // IN is the third form of comparison. Both texts differ in case from the fixed codes "review"
    // and "upgrading", and both must be found, hence 2.
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM regApplTypes WHERE vApplTypeDesc IN (?, ?)"),
                 {QStringLiteral("REVIEW"), QStringLiteral("Upgrading")})
                 .toInt(),
             2);
}

// Two users may run the same report at the same moment, so the rows one connection puts into a
// work table must not be seen by another. The test fills a table on the first connection and
// counts it on a second one.
void TestSchema::workTablesBelongToTheirConnection()
{
    DbError e;
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    // DEFAULT VALUES inserts one row without naming columns. Its content does not matter here, the
    // count does.
    QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO tmpInspPts DEFAULT VALUES"), {}, &e),
             qPrintable(e.message()));
    QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts")).toInt(), 1);
    auto other = test::extraConnection(QStringLiteral("second-user"));
    QVERIFY(other->open(&e));
    // The second connection has to make its own work tables before it can read them; those made by
    // the first belong to that connection.
    QVERIFY2(other->useWorkTables(&e), qPrintable(e.message()));
    QCOMPARE(other->scalar(QStringLiteral("SELECT COUNT(*) FROM tmpInspPts"), {}, &e).toInt(), 0);
    // toInt() also gives 0 when the query failed, for instance because the table does not exist on
    // this connection. Comparing the error kind makes sure that the 0 above was really counted.
    QCOMPARE(e.kind, DbErrorKind::None);
}

// Codes 15, 20 and 45 may occur once per application, while code 11 may be repeated. An
// application means location, contractor and serial here, not the type that the row happens to
// name.
void TestSchema::oneStaleChecklistAndEvaluationRowPerApplication()
{
    // The open places are the serial, the type and the status, in this order. Location L and
    // contractor 3 are fixed, so {1, 11, 45} reads as application 1, type 11, status 45.
    const QString insert = QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, nfkApplID, npStatusCode, vDocRefNo) "
        "VALUES ('L', 3, ?, ?, ?, 'NA')");
    DbError e;
    // Stores the three once-only codes and one repeatable code for application 1. These four rows
    // are the ones the following inserts run into.
    for (int status : {11, 15, 20, 45})
        QVERIFY2(cnVEK().exec(insert, {1, 11, status}, &e), qPrintable(e.message()));
    QCOMPARE(int(failureOf(insert, {1, 11, 45})), int(DbErrorKind::DuplicateKey));
    QCOMPARE(int(failureOf(insert, {1, 11, 15})), int(DbErrorKind::DuplicateKey));
    QCOMPARE(int(failureOf(insert, {1, 11, 20})), int(DbErrorKind::DuplicateKey));
    QCOMPARE(int(failureOf(insert, {1, 12, 20})), int(DbErrorKind::DuplicateKey)); // whatever type it names
    // Other statuses may repeat: a history, each row with its own key. Another application of the
    // contractor has its own once-only rows.
    QCOMPARE(int(failureOf(insert, {1, 11, 11})), int(DbErrorKind::None));
    // Serial 2 is another application of the same contractor, so its status 20 is accepted
    // although application 1 already has one.
    QCOMPARE(int(failureOf(insert, {2, 11, 20})), int(DbErrorKind::None));
    // Four rows at the start and two accepted later make six. Counting distinct keys shows at the
    // same time that the refused inserts left nothing behind and that repeated rows did not share
    // a key.
    QCOMPARE(one(QStringLiteral("SELECT COUNT(DISTINCT npAppStatusSno) FROM regAppStatuses")).toInt(), 6);
}

void TestSchema::evaluatedTwiceBeforeTheUpgrade_data()
{
    // Status 20 rows of application L/3/1 stored before the database kept one per application:
    // "date type user" each. Rows of other applications, other codes and without a location are
    // stored beside them in every case.
    QTest::addColumn<QStringList>("rows");
    // True when the upgrade may go through. It may when the rows are the same in date, type and
    // user, because dropping a copy then loses nothing. When they differ, a choice between them
    // would be a guess and the upgrade must refuse.
    QTest::addColumn<bool>("upgrades");
    QTest::newRow("one row") << QStringList{"1 11 ann"} << true;
    QTest::newRow("the same row three times: one stays")
        << QStringList{"1 11 ann", "1 11 ann", "1 11 ann"} << true;
    QTest::newRow("another date: refused") << QStringList{"1 11 ann", "2 11 ann"} << false;
    QTest::newRow("another type: refused") << QStringList{"1 11 ann", "1 12 ann"} << false;
    // Two of the three rows are equal and the second differs in its user. One differing row is
    // enough to refuse the application, also when it stands between two copies.
    QTest::newRow("another user: refused") << QStringList{"1 11 ann", "1 11 bob", "1 11 ann"} << false;
}

void TestSchema::evaluatedTwiceBeforeTheUpgrade()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, upgrades);
    // The schema stops before migration 250, which brings in the rule, so several status 20 rows
    // of one application can still be stored.
    OldDatabase old(250);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    const QString insert = QStringLiteral(
        "INSERT INTO regAppStatuses (cpLocCode, npCtrId, npRegProcId, nfkApplID, npStatusCode, dStatus_date, "
        "vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, 'NA', 0, "
        "'NA', "
        "?, '2026-03-09 10:00:00')");
    // Stores one row with the given day in March 2026. Remark, amount and time of the last update
    // are constants, so two calls with equal arguments give rows that differ in nothing but their
    // generated key.
    auto add = [&](const QVariant& loc, int ctr, int proc, int type, int code, int day, const QString& user) {
        return cn.exec(insert, {loc, ctr, proc, type, code, sqlDate(QDate(2026, 3, day)), user}, &e);
    };
    // "2 11 ann" is read as day 2, type 11 and user ann. These rows are stored before the
    // neighbours below, and the check on the first key relies on that order.
    for (const QString& row : std::as_const(rows)) {
        const QStringList f = row.split(u' ');
        QVERIFY2(add(QStringLiteral("L"), 3, 1, f[1].toInt(), 20, f[0].toInt(), f[2]),
                 qPrintable(e.message()));
    }
    // Six neighbours follow that the upgrade must leave alone: two equal rows of status 11, which
    // may repeat, one of serial 2, one of location M and two without a location. They resemble the
    // rows under test as closely as possible, so a condition that is too wide would remove one of
    // them.
    QVERIFY2(add(QStringLiteral("L"), 3, 1, 11, 11, 1, QStringLiteral("ann")), qPrintable(e.message()));
    QVERIFY2(add(QStringLiteral("L"), 3, 1, 11, 11, 1, QStringLiteral("ann")), qPrintable(e.message()));
    QVERIFY2(add(QStringLiteral("L"), 3, 2, 11, 20, 1, QStringLiteral("ann")), qPrintable(e.message()));
    QVERIFY2(add(QStringLiteral("M"), 3, 1, 11, 20, 1, QStringLiteral("ann")), qPrintable(e.message()));
    // A QVariant of type string without a value is bound as NULL. The two rows are equal and must
    // both survive, because without a location they belong to no application.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(add(QVariant(QMetaType(QMetaType::QString)), 3, 1, 11, 20, 1, QStringLiteral("ann")),
                 qPrintable(e.message()));
    auto count = [&](const QString& where) {
        return cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE ") + where, {}, &e)
            .toInt();
    };
    // The number before the upgrade, made of the rows of the case and the six neighbours. With
    // three equal rows it is 9.
    const int stored = count(QStringLiteral("1 = 1"));
    // The lowest key of the table belongs to the first row of the case, since that was the first
    // insert into it. It names the row that has to remain.
    const int firstKey =
        cn.scalar(QStringLiteral("SELECT MIN(npAppStatusSno) FROM regAppStatuses"), {}, &e).toInt();

    // The result is kept and not verified at once, because a refusal is the right outcome in three
    // of the five cases.
    const bool migrated = old.all.migrate(cn, &e);
    QCOMPARE(migrated, upgrades);
    if (!upgrades) {
        // Refused with a message that names the migration, and its statement, which names the rows,
        // in the file the message names; nothing is changed.
        QVERIFY2(e.message().contains(QLatin1String("0250_")), qPrintable(e.message()));
        // The message for the user refers to a file, and the helper reads the failed migration
        // from there. The text looked for must stand in that file, so a change of its wording in
        // the migration has to be repeated here.
        QVERIFY2(test::failedMigrationFile(e.userText())
                     .contains(QLatin1String("Status 20 rows of one application")),
                 qPrintable(e.message()));
        // The refused migration must not be recorded as applied, otherwise the next attempt would
        // pass over it after the rows had been put right.
        QVERIFY(Migrator::currentVersion(cn) < 250);
        QCOMPARE(count(QStringLiteral("1 = 1")), stored);
        return;
    }
    // One row of the application stays, the first stored; everything else is as it was.
    QCOMPARE(count(QStringLiteral("cpLocCode = 'L' AND npRegProcId = 1 AND npStatusCode = 20")), 1);
    // Which of the equal rows stays is fixed as well: the one stored first. Its key is compared
    // because the other columns could not tell the copies apart.
    QCOMPARE(cn.scalar(QStringLiteral("SELECT npAppStatusSno FROM regAppStatuses WHERE cpLocCode = 'L' AND "
                                      "npRegProcId = 1 AND npStatusCode = 20"),
                       {}, &e)
                 .toInt(),
             firstKey);
    // The rows of the case shrink to one and the rest stays. With three equal rows, 9 - 3 + 1
    // leaves 7.
    QCOMPARE(count(QStringLiteral("1 = 1")), stored - int(rows.size()) + 1);
    QCOMPARE(count(QStringLiteral("npStatusCode = 11")), 2);
    QCOMPARE(count(QStringLiteral("cpLocCode IS NULL")), 2);
    // Day 5 differs from the stored row and the insert is refused all the same. Before the upgrade
    // the date decided whether rows were equal; afterwards a second status 20 row of the
    // application is a duplicate whatever its date.
    QVERIFY(!add(QStringLiteral("L"), 3, 1, 11, 20, 5, QStringLiteral("ann")));
    QCOMPARE(e.kind, DbErrorKind::DuplicateKey);
}

void TestSchema::aFileFollowsItsApplicationAfterTheUpgrade_data()
{
    // Applications stored before the upgrade at location L besides application 1 (L, REF-1, a first
    // registration, with two movements; one more movement of REF-1 is location M's): "contractor
    // serial reference type" each.
    QTest::addColumn<QStringList>("others");
    // Stays at 2 in both rows, since the two movements of location L follow and the third belongs
    // to location M.
    QTest::addColumn<int>("followed"); // the movements that follow application 1's rename
    QTest::newRow("each application under a reference of its own") << QStringList{"2 1 REF-2 11"} << 2;
    // "ref-1" is the same reference as REF-1 when case is ignored, so two applications of one
    // location share it. The upgrade must accept such data, and the file must still follow when
    // application 1 is renamed.
    QTest::newRow("two applications the intake gave one reference") << QStringList{"2 1 ref-1 11"} << 2;
}

// A database of the version before the file followed its application by the database's hand
// upgrades as it stands, and a rename then takes the application's file along, that of another
// location staying; the record of renames is gone from the server.
void TestSchema::aFileFollowsItsApplicationAfterTheUpgrade()
{
    QFETCH(QStringList, others);
    QFETCH(int, followed);
    // The schema stops before migration 310, so the applications and movements are stored by a
    // database that does not yet tie them together.
    OldDatabase old(310);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // The open places are contractor, serial, reference and type, the same order as in the strings
    // of the data rows.
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES ('L', ?, ?, ?, ?)");
    QVERIFY2(cn.exec(application, {1, 1, QStringLiteral("REF-1"), 11}, &e), qPrintable(e.message()));
    for (const QString& other : std::as_const(others)) {
        const QStringList f = other.split(u' ');
        QVERIFY2(cn.exec(application, {f[0].toInt(), f[1].toInt(), f[2], f[3].toInt()}, &e),
                 qPrintable(e.message()));
    }
    // Three movements under one reference, two at L and one at M. The one at M has the same text
    // in vRefNo, so the location alone tells it apart.
    for (const char* loc : {"L", "L", "M"})
        QVERIFY2(
            cn.exec(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo) VALUES (?, 'REF-1')"),
                    {QString::fromLatin1(loc)}, &e),
            qPrintable(e.message()));

    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
    // This statement touches regProcessing and nothing else. If the movements change, the database
    // has done it, and that is what the test is after. The writer is set in the same statement so
    // that the stamp on the movements can be checked too.
    QVERIFY2(
        cn.exec(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF-7', vfkUserId = 'CLERK1' WHERE "
                               "npCtrId = 1"),
                {}, &e),
        qPrintable(e.message()));
    // Stamped with the application's writer (on the server, the user signed in to it).
    const QVariant writer = cn.engine() == Engine::SQLite ? QVariant(QStringLiteral("CLERK1"))
                                                          : cn.scalar(QStringLiteral("SELECT session_user"));
    // Reference, location and writer are asked for together, so a movement that was renamed
    // without the right stamp is not counted.
    QCOMPARE(
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE cpLocCode = 'L' AND vRefNo = "
                                 "'REF-7' AND vfkUserId = ?"),
                  {writer})
            .toInt(),
        followed);
    QCOMPARE(
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE cpLocCode = 'M' AND vRefNo = "
                                 "'REF-1'"))
            .toInt(),
        1);
    // to_regclass() gives NULL for a name that no relation has, where a query on the table itself
    // would raise an error. The function belongs to PostgreSQL, hence the test of the engine.
    if (cn.engine() == Engine::PostgreSQL)
        QVERIFY(cn.scalar(QStringLiteral("SELECT to_regclass('vek_reference_renames') IS NULL")).toBool());
}

// An office server whose users stored references with blanks at their ends (psql): the upgrade
// trims each application's reference once, and its rows, its file's movements and a temporary
// registration's status events follow it, so every row keeps its application. Where a trimmed reference
// would be another application's at its location, or a file's there, the upgrade is refused in words
// that name them and changes nothing; another location's application under it stands beside it.
void TestSchema::referencesStoredWithBlanksAreTrimmedByTheUpgrade_data()
{
    QTest::addColumn<QString>("stored"); // the application's reference at L (contractor 1)
    QTest::addColumn<int>("type");       // its type of application
    QTest::addColumn<QString>("other");  // another application's: "loc ctr ref", or "file ref"
    QTest::addColumn<QString>("after");  // what the office then holds ("": the upgrade refused)
    // A status event follows a temporary registration's reference alone: a registered contractor's
    // follow his registration number.
    const QString rows = QStringLiteral("|staff REF-1|status REF-1|file L REF-1|event ");
    // A registered contractor's event keeps the blank, as the end of the expected text shows: type
    // 11 is no temporary registration, so vpRegNoId is not taken for a reference there. The staff,
    // status and file entries lose theirs.
    QTest::newRow("a trailing blank: its rows follow")
        << "REF-1 " << 11 << "" << QStringLiteral("L 1 REF-1") + rows + QStringLiteral("REF-1 ");
    // Trimming has to cover a tab and a no-break space and not just the ordinary blank. With type
    // 13 the event follows, so the expected text ends without a blank.
    QTest::newRow("a tab and a no-break space, a temporary registration: its events follow")
        << "\tREF-1\u00a0" << 13 << "" << QStringLiteral("L 1 REF-1") + rows + QStringLiteral("REF-1");
    // The same reference at location M is no obstacle, because references have to differ within a
    // location.
    QTest::newRow("another location's application under the trimmed reference: both stand")
        << "REF-1 " << 11 << "M 2 REF-1"
        << QStringLiteral("L 1 REF-1,M 2 REF-1") + rows + QStringLiteral("REF-1 ");
    // The other application's reference is written in lower case. Trimmed, "REF-1" would equal it
    // with case ignored, so this must count as a clash.
    QTest::newRow("another application at its location under it: refused") << "REF-1 " << 11 << "L 2 ref-1"
                                                                           << "";
    // Here the clash is with a movement and no second application exists. Trimming would join the
    // application to a file that was kept under the other reference, so the upgrade refuses this
    // as well.
    QTest::newRow("a file of movements at its location under it: refused") << " REF-1" << 11 << "file REF-1"
                                                                           << "";
}

void TestSchema::referencesStoredWithBlanksAreTrimmedByTheUpgrade()
{
    // Comes before QFETCH and the building of the old database, so the skipped engine does no work
    // for it.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("only the office server's users could store a reference with blanks at its ends");
    QFETCH(QString, stored);
    QFETCH(int, type);
    QFETCH(QString, other);
    QFETCH(QString, after);
    OldDatabase old(420);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // Puts the statement in front of the database's message, because a dozen similar inserts would
    // be hard to tell apart from the message alone. QFAIL records the failure and returns from the
    // lambda; the test function itself runs on.
    const auto run = [&](const QString& statement, const QVariantList& values) {
        if (!cn.exec(statement, values, &e))
            QFAIL(qPrintable(statement + u'\n' + e.message()));
    };
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES (?, ?, 1, ?, ?)");
    run(application, {QStringLiteral("L"), 1, stored, type});
    // This row and the next three hold the untrimmed reference in the column that their table uses
    // for it: vfkRefNo, vDocRefNo, vRefNo and vpRegNoId. The snapshot below reads the same four
    // columns.
    run(QStringLiteral(
            "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName) VALUES "
            "(1, 'L', 1, ?, ?, 'Site Agent')"),
        {stored, type});
    run(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo) VALUES ('L', 1, ?, 1, 15, '2024-03-01', ?)"),
        {type, stored});
    run(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo) VALUES ('L', ?)"), {stored});
    run(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date) "
            "VALUES ('L', 1, ?, 15, '2024-03-02')"),
        {stored});
    // The number of parts decides what is stored: "M 2 REF-1" has three and is an application,
    // "file REF-1" has two and is a movement. An empty string splits into one empty part, fits
    // neither and stores nothing.
    const QStringList o = other.split(u' ');
    if (o.size() == 3)
        run(application, {o[0], o[1].toInt(), o[2], 11});
    else if (o.size() == 2)
        run(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo) VALUES ('L', ?)"), {o[1]});
    // Puts the references of the five tables into one line, such as "L 1 REF-1|staff REF-1|status
    // REF-1|file L REF-1|event REF-1", so that one comparison covers them and a failure shows the
    // whole state. The single-row subqueries work because the test stores one staff row, one
    // status and one event.
    const auto office = [&cn] {
        return cn
            .scalar(QStringLiteral(
                "SELECT concat_ws('|', (SELECT string_agg(cpLocCode || ' ' || npCtrId || ' ' || vCtrRefNo, "
                "',' "
                "ORDER BY cpLocCode) FROM regProcessing), (SELECT 'staff ' || vfkRefNo FROM regFUStaff), "
                "(SELECT 'status ' || vDocRefNo FROM regAppStatuses), (SELECT string_agg('file ' || "
                "cpLocCode "
                "|| ' ' || vRefNo, ',' ORDER BY npFileMvmtId) FROM regFileMvmtDtls), (SELECT 'event ' || "
                "vpRegNoId FROM regCtrStatuses))"))
            .toString();
    };
    // Taken before the upgrade so that a refusal can be shown to have changed nothing, trailing
    // blanks included.
    const QString before = office();
    const bool upgraded = old.all.migrate(cn, &e);
    if (after.isEmpty()) {
        QVERIFY2(!upgraded, "the upgrade trimmed a reference onto another's");
        // The reference is looked for in the message as it was stored, with its blank inside the
        // quotes, so that the reader can see what is wrong with it.
        QVERIFY2(e.message().contains(
                     QStringLiteral("References stored with blanks at their ends would, trimmed, "
                                    "name what another reference names at their location: '%1' at L")
                         .arg(stored)),
                 qPrintable(e.message()));
        QCOMPARE(office(), before);
        return;
    }
    QVERIFY2(upgraded, qPrintable(e.message()));
    QCOMPARE(office(), after);
}

// An office server whose users stored references and registration numbers that a clerk reads as
// others (an invisible character, a blank at the end of a number, fullwidth letters): the upgrade
// stores each as the windows read it, carrying the rows tied to it (an application's rows and file,
// a registered firm's status events), or, where two would become one, where a key would still be
// refused, is refused naming them and changes nothing.
void TestSchema::keysStoredUnreadableAreCleanedByTheUpgrade_data()
{
    // The data covers two keys, the application's reference and the contractor's registration
    // number, because both are cleaned by the upgrade and each can clash on its own.
    QTest::addColumn<QString>("reference"); // of the application at L (contractor 1, serial 1)
    QTest::addColumn<QString>("number");    // of contractor 1's register entry
    QTest::addColumn<QString>("other");     // "loc ctr ref" (another application) or "number ctr no"
    QTest::addColumn<QString>("after");     // the office afterwards, or the upgrade's words
    // A zero-width space takes up no room on screen, so this reference looks exactly like REF-1
    // while the database sees another text.
    const QString zwsp = QStringLiteral("REF-1\u200b");
    QTest::newRow("a reference with a zero-width space, a number with a blank at its end: rows follow")
        << zwsp << QStringLiteral("VEK/2013/00002 ") << QString()
        << QStringLiteral(
               "L 1 REF-1|staff REF-1|status REF-1|file L REF-1|VEK/2013/00002 1|event VEK/2013/00002");
    // The first letter is a fullwidth R, which becomes the ordinary one. The soft hyphen after the
    // visible hyphen vanishes, and the no-break space at the end of the number is removed like a
    // blank. Without these steps the results would differ from the row above, although they look
    // the same.
    QTest::newRow("fullwidth letters, a soft hyphen, a no-break space: as a clerk reads them")
        << QStringLiteral("\uff32EF-\u00ad1") << QStringLiteral("VEK/2013/00002\u00a0") << QString()
        << QStringLiteral(
               "L 1 REF-1|staff REF-1|status REF-1|file L REF-1|VEK/2013/00002 1|event VEK/2013/00002");
    QTest::newRow("another location's application under the cleaned reference: both stand")
        << zwsp << QStringLiteral("R-1") << QStringLiteral("M 2 REF-1")
        << QStringLiteral("L 1 REF-1,M 2 REF-1|staff REF-1|status REF-1|file L REF-1|R-1 1|event R-1");
    // The expected words quote the reference with its invisible character and give contractor and
    // serial for both applications, since the two texts alone would look the same to the reader.
    QTest::newRow("another application at its location under it: refused, naming both")
        << zwsp << QStringLiteral("R-1") << QStringLiteral("L 2 ref-1")
        << QStringLiteral("name what another reference names at their location: at L, the application '%1' "
                          "(contractor 1, serial 1) and the application 'ref-1' (contractor 2, serial 1)")
               .arg(zwsp);
    // Cleaned of its zero-width space, "VEK/1" equals "vek/1" with case ignored. Two firms would
    // then have one number, so the upgrade names both contractors.
    QTest::newRow("another firm's number in other letters: refused, naming both")
        << QStringLiteral("REF-1") << QStringLiteral("VEK/1\u200b") << QStringLiteral("number 2 vek/1")
        << QStringLiteral("be one: 'VEK/1\u200b' (contractor 1) and 'vek/1' (contractor 2)");
    // The second letter is a Cyrillic one that looks like a Latin E. Replacing it would be a guess
    // at what was meant, so the upgrade refuses and names the application.
    QTest::newRow("a reference mixing alphabets: refused, naming it")
        << QStringLiteral("R\u0415F-1") << QStringLiteral("R-1") << QString()
        << QStringLiteral(
               "hold what no window takes: the application 'R\u0415F-1' at L (contractor 1, serial 1): "
               "its reference number \"R\u0415F-1\" mixes Latin letters with Cyrillic ones");
    // Taking the invisible character away leaves an empty number. There is nothing sensible to
    // store in its place, so this is refused too and not turned into a blank key.
    QTest::newRow("a number of an invisible character alone: refused, naming it")
        << QStringLiteral("REF-1") << QStringLiteral("\u200b") << QString()
        << QStringLiteral("the registration number '\u200b' of contractor 1: it is blank: it names nothing.");
}

void TestSchema::keysStoredUnreadableAreCleanedByTheUpgrade()
{
    // The check stands ahead of the fetches and the old database, so on the other engine the test
    // ends at once with the reason.
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("only the office server's users could store what the windows would not");
    QFETCH(QString, reference);
    QFETCH(QString, number);
    QFETCH(QString, other);
    QFETCH(QString, after);
    // The schema stops before migration 450, so the trimming by the earlier ones has already been
    // applied to the empty database and does not touch the rows stored below.
    OldDatabase old(450);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    const auto run = [&](const QString& statement, const QVariantList& values) {
        if (!cn.exec(statement, values, &e))
            QFAIL(qPrintable(statement + u'\n' + e.message()));
    };
    const QString application = QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                               "vCtrRefNo, npApplTypeId) VALUES (?, ?, 1, ?, 11)");
    // The register entry has its number as the first open place and the contractor as the second.
    // The same text serves for contractor 1 and for the other firm.
    const QString entry =
        QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId) VALUES ('L', ?, ?)");
    run(application, {QStringLiteral("L"), 1, reference});
    run(QStringLiteral(
            "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName) VALUES "
            "(1, 'L', 1, ?, 11, 'Site Agent')"),
        {reference});
    run(QStringLiteral(
            "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
            "dStatus_date, vDocRefNo) VALUES ('L', 1, 11, 1, 15, '2024-03-01', ?)"),
        {reference});
    run(QStringLiteral("INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo) VALUES ('L', ?)"), {reference});
    run(entry, {number, 1});
    // The event carries the registration number here and not the reference, so it has to follow
    // the cleaning of the register entry.
    run(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date) "
            "VALUES ('L', 1, ?, 15, '2024-03-02')"),
        {number});
    // "number 2 vek/1" also has three parts, so the first word must be looked at before the size.
    // value(0) gives an empty string where there is no such element. An empty `other` has one part
    // and stores nothing.
    const QStringList o = other.split(u' ');
    if (o.value(0) == QLatin1String("number"))
        run(entry, {o[2], o[1].toInt()});
    else if (o.size() == 3)
        run(application, {o[0], o[1].toInt(), o[2]});
    // Gathers the references and, in addition, the register entries with their contractors, so
    // that a number and the event tied to it can be seen to change together.
    const auto office = [&cn] {
        return cn
            .scalar(QStringLiteral(
                "SELECT concat_ws('|', (SELECT string_agg(cpLocCode || ' ' || npCtrId || ' ' || vCtrRefNo, "
                "',' "
                "ORDER BY cpLocCode) FROM regProcessing), (SELECT 'staff ' || vfkRefNo FROM regFUStaff), "
                "(SELECT 'status ' || vDocRefNo FROM regAppStatuses), (SELECT string_agg('file ' || "
                "cpLocCode "
                "|| ' ' || vRefNo, ',') FROM regFileMvmtDtls), (SELECT string_agg(vpRegNoId || ' ' || "
                "npCtrId, ',' "
                "ORDER BY npCtrId) FROM regContractors), (SELECT 'event ' || vpRegNoId FROM "
                "regCtrStatuses))"))
            .toString();
    };
    const QString before = office();
    const bool upgraded = old.all.migrate(cn, &e);
    // The snapshot separates its sections with '|' and the expected words of a refusal contain
    // none, so this character tells which kind of expectation the row holds. A new refusal text
    // with '|' in it would be taken for a snapshot.
    if (!after.contains(u'|')) {
        QVERIFY2(!upgraded, "the upgrade stored what no window takes, or made two keys one");
        QVERIFY2(e.message().contains(after), qPrintable(e.message()));
        // The user has to be told that the database is as it was. The comparison that follows
        // checks that the statement is true.
        QVERIFY2(e.message().contains(QStringLiteral("Nothing was changed")), qPrintable(e.message()));
        QCOMPARE(office(), before);
        return;
    }
    QVERIFY2(upgraded, qPrintable(e.message()));
    QCOMPARE(office(), after);
}

// A database of the release before, whose Management and Board Entry wrote a decision row in the
// clerk's location's meeting for each application it listed, of any location: the upgrade removes
// the rows of a location that hold no application of their contractor and serial there while one is
// stored elsewhere, and keeps every other (each location's own decisions, a row of no stored
// application at all) and the meetings.
void TestSchema::decisionRowsOfAnotherLocationsApplicationGoWithTheUpgrade()
{
    // The schema stops before migration 397, so the decision rows below can still be carried
    // through the migration that removes them.
    OldDatabase old(397);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // HQ holds two applications of contractor 11, and BR2 holds one of contractor 12. The decision
    // rows below are judged against these three.
    for (const char* application : {"('HQ', 11, 1, 'K-1')", "('HQ', 11, 2, 'K-2')", "('BR2', 12, 1, 'L-1')"})
        QVERIFY2(
            cn.exec(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo) "
                                   "VALUES ") +
                        QLatin1String(application),
                    {}, &e),
            qPrintable(e.message()));
    // Both locations hold a meeting of the same type on the same date, so location is the one
    // thing that separates their decision rows.
    QVERIFY2(cn.exec(QStringLiteral("INSERT INTO regMBMeet (cpLocCode, cpMeetType, dMeetDate) VALUES "
                                    "('HQ', 'B', '2024-01-20'), ('BR2', 'B', '2024-01-20')"),
                     {}, &e),
             qPrintable(e.message()));
    // Rows 1 and 4 are decisions on the location's own applications. Rows 2 and 3 stand at BR2 for
    // applications of HQ, row 3 with the location in lower case, and row 5 stands at HQ for the
    // application of BR2. Row 6 names contractor 99, who has no application anywhere, so nothing
    // shows that it belongs to another location.
    QVERIFY2(
        cn.exec(QStringLiteral("INSERT INTO regMBMeetDtls (npSNo, cpLocCode, cpMeetType, dMeetDate, nCtrId, "
                               "nRegProcID, nClassApproved, nDecision) VALUES "
                               "(1, 'HQ', 'B', '2024-01-20', 11, 1, NULL, 1), "
                               "(2, 'BR2', 'B', '2024-01-20', 11, 1, NULL, 1), "
                               "(3, 'br2', 'B', '2024-01-20', 11, 2, NULL, 2), "
                               "(4, 'BR2', 'B', '2024-01-20', 12, 1, NULL, 1), "
                               "(5, 'HQ', 'B', '2024-01-20', 12, 1, NULL, 1), "
                               "(6, 'BR2', 'B', '2024-01-20', 99, 1, NULL, 1)"),
                {}, &e),
        qPrintable(e.message()));
    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
    QSqlQuery q(cn.database());
    QVERIFY(cn.exec(q, QStringLiteral("SELECT npSNo FROM regMBMeetDtls ORDER BY npSNo")));
    QStringList kept;
    while (q.next())
        kept << q.value(0).toString();
    // Rows 2, 3 and 5 are gone. Row 6 stays although its own location has no such application
    // either, which is the difference between "stored elsewhere" and "stored nowhere".
    QCOMPARE(kept, (QStringList{"1", "4", "6"}));
    // The meetings remain, even though each of them lost at least one decision row.
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")).toInt(), 2);
}

void TestSchema::theFixedCodesGuardDeletedBeforeTheUpgradeComesBack_data()
{
    // Several starting points are needed because a guard could be lost under each of these
    // releases, and a migration that an older database has already applied does not run on it
    // again.
    QTest::addColumn<int>("version"); // the first migration the earlier release lacks
    QTest::newRow("from the release under which users could delete them") << 310;
    QTest::newRow("from a release that restored them once") << 340;
    QTest::newRow("from the release before this one") << 378;
}

// A database of an earlier release, every guard row of the fixed codes deleted (and one fixed code
// with its guard), as users could under the release that first kept them: the upgrade, whichever
// release it starts from, gives every fixed code still stored its guard row back, as a new database
// has them, so that such a code is refused a delete again.
void TestSchema::theFixedCodesGuardDeletedBeforeTheUpgradeComesBack()
{
    QFETCH(int, version);
    // Gives one line per guard column, such as "nCategoryId 1,2", in a fixed order, so that two
    // databases can be compared as lists. It takes the connection as a parameter because it is
    // used on the new database and on the upgraded one.
    const auto guarded = [](Connection& cn) {
        QStringList out;
        for (const char* column :
             {"nCategoryId", "nApplTypeId", "nStatusId", "nCtrStatusId", "nCritGrpId", "nCritDtlId"}) {
            QSqlQuery q(cn.database());
            // The column's name cannot be a bound value and is put into the text; it comes from
            // the constants above. A row of vekFixedCodes can leave the column NULL, so these are
            // filtered out. A failed read returns a single word, which no expected list equals, so
            // the comparison fails and shows it.
            if (!cn.exec(q, QStringLiteral("SELECT %1 FROM vekFixedCodes WHERE %1 IS NOT NULL ORDER BY %1")
                                .arg(QString::fromLatin1(column))))
                return QStringList{QStringLiteral("unreadable")};
            QStringList ids;
            while (q.next())
                ids << q.value(0).toString();
            out << QString::fromLatin1(column) + QLatin1Char(' ') + ids.join(QLatin1Char(','));
        }
        return out;
    };
    // A new database's guards, but the fixed code deleted below.
    QStringList fresh = guarded(cnVEK());
    // Index 3 is the fourth column in the order above. The check makes sure of that position, and
    // of the complete list, before the entry is replaced.
    QCOMPARE(fresh.at(3), QStringLiteral("nCtrStatusId 15,20,25,30"));
    // Code 25 is deleted from regCtrStatusMaster in the old database below. A guard for a code
    // that is no longer stored must not return, so 25 is left out of the expectation.
    fresh[3] = QStringLiteral("nCtrStatusId 15,20,30");

    OldDatabase old(version);
    QVERIFY2(old.error.isEmpty(), qPrintable(old.error));
    Connection& cn = *old.cn;
    DbError e;
    // The order is needed: while its guard row exists a fixed code is refused a delete, so the
    // guards have to go before code 25 can be taken away.
    for (const char* sql :
         {"DELETE FROM vekFixedCodes", "DELETE FROM regCtrStatusMaster WHERE npCtrStausID = 25"})
        QVERIFY2(cn.exec(QString::fromLatin1(sql), {}, &e), qPrintable(e.message()));
    // Confirms that the old database really starts without guards. Otherwise rows that survived
    // the delete could pass for rows that the upgrade brought back.
    QCOMPARE(cn.scalar(QStringLiteral("SELECT COUNT(*) FROM vekFixedCodes")).toInt(), 0);

    QVERIFY2(old.all.migrate(cn, &e), qPrintable(e.message()));
    QCOMPARE(guarded(cn), fresh);
    // The comparison before this one uses values read from a new database, so a guard that both
    // databases lacked would pass it. The written list closes that gap and has to be extended when
    // a fixed code is added.
    QCOMPARE(guarded(cn), (QStringList{"nCategoryId 1,2", "nApplTypeId 11,12,13,15",
                                       "nStatusId 11,15,20,25,30,35,40,45", "nCtrStatusId 15,20,30",
                                       "nCritGrpId 32,34,35,37,39,45", "nCritDtlId 28,29,30,37,38,39"}));
    // The test has stored no application or other row that uses these codes, so a refusal points
    // to the restored guard rows. One code is tried from each of three tables.
    for (const char* sql : {"DELETE FROM regApplTypes WHERE npApplTypeId = 15",
                            "DELETE FROM regContrCat WHERE npCategoryId = 2",
                            "DELETE FROM regCritGrpDtl WHERE npCritDtlID = 39"}) {
        QVERIFY2(!cn.exec(QString::fromLatin1(sql), {}, &e), sql);
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
    }
}

// Expands to the program's entry point for the class. Because a Q_OBJECT class is declared in this
// source and not in a header, the generated moc code has to be included at the end, where the
// class is already known.
VEK_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
