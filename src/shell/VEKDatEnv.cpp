/*
 * Holds the catalogue of named database commands together with the cnVEK connection, and turns a
 * command's name into an open recordset. The constructor builds the catalogue, resolves the data
 * source and registers prepareConnection as the connection's open hook. A call to open then looks
 * the name up, picks the lock from the command's read-only flag and reads either a table or an SQL
 * text on cnVEK. prepareConnection migrates the schema and gives the connection makeWorkTables,
 * which sets up the session's work tables in the way the engine needs.
 */
#include "VEKDatEnv.h"

#include "db/Schema.h"
#include "platform/db/Migrator.h"

namespace vek {

namespace {

using Type = VEKDatEnv::CommandType;

// The named commands, in the data environment's order. Table commands read every row and column
// of their table or view; text commands are written in SQL that both engines accept.
QList<VEKDatEnv::Command> makeCommands()
{
    // Makes a command that reads a whole table or view. Without a source the command's name
    // doubles as the table name, so renaming such an entry also changes what it reads. With a
    // source the two part: MultiAppl reads vMultiApplication, and CountryDet reads Country. The
    // read-only flag is off unless passed, and open then uses the batch lock.
    auto table = [](const char* name, const char* source = nullptr, bool readOnly = false) {
        return VEKDatEnv::Command{QString::fromLatin1(name), Type::Table,
                                  QString::fromLatin1(source ? source : name), readOnly};
    };
    // Makes a command from a complete SQL statement; its name is only a lookup key and need not
    // match any table. open passes no bound values with it, so the statement must not contain
    // placeholders. The read-only flag has to be passed explicitly, even for a join: sqlManBrdApp
    // sets it, while Command1 leaves it off and is opened with the batch lock.
    auto text = [](const char* name, const char* sql, bool readOnly = false) {
        return VEKDatEnv::Command{QString::fromLatin1(name), Type::Text, QString::fromLatin1(sql), readOnly};
    };
    // Names must stay distinct even when letter case is ignored, because the lookup returns the
    // first match and would hide a later one. Several entries read the same table on purpose of
    // order or filter: sqlCntrctType sorts the main types by description, sqlCntrctTypeAsc the
    // same rows by id. Inner joins leave out rows without a partner, so Command2 omits a staff row
    // whose country or qualification is not in its master table. Names joined with || become Null
    // when either part is Null, as EmpName does in ActEmployee for an employee without other_name.
    return {
        table("regContrCat"),
        table("regContrTypes"),
        table("regContrClass"),
        table("regProfessional_Qualif"),
        text("regCritGrpMstr", "select * from regCritGrpMstr where cChkLstGrp='Y' order by vCritGrpName"),
        table("regCritGrpDtl"),
        table("regFinExpReq"),
        table("regDirMinTechQlf"),
        table("regProcessing"),
        table("regApplTypes"),
        table("tblControlId"),
        table("regClassLimit"),
        table("regMinCritWghts"),
        table("regMinCritWghtDtls"),
        table("regCheckList"),
        table("regCheckListDtl"),
        table("regCurrMast"),
        table("regAppChkLstDtls"),
        table("regStatus"),
        text("regCountryMaster", "select * from regCountryMaster order by vCountryName"),
        table("regBankMaster"),
        text("regRegion", "select * from region order by region_name"),
        table("regTempregprofile"),
        table("regTFUregBank"),
        table("regTFURegShareholders"),
        table("regTempregCtrprj"),
        table("regTempregOthPrjcont"),
        table("regTempregStaffreq"),
        table("regTempregEqpdet"),
        text("sqlEqpDet",
             "select "
             "b.vCritDetlDesc,a.vEqpType,a.vEqpModel,a.dEqpm_date,a.vEqpregNo,a.cOwned,a.vRemarks,a.nfkEqpId,"
             "a.npctrid from regTempregEqpdet a,regCritGrpDtl b where b.npCritDtlId=a.nfkEqpId"),
        table("regTempregFirmexp"),
        text(
            "sqlFirmExp",
            "select "
            "a.vProjName,a.nfkLocCode,b.vCountryName,a.cMainctr,a.vClntName,a.vClntAdd,a.vConDtls,a.nOrigSum,"
            "a.nFinSum,a.dProjStDate,a.dProjEnDate,a.nExtDays,a.vRemarks from regTempregFirmexp "
            "a,regCountryMaster b "
            "where b.npCountryId=a.nfkLocCode"),
        table("regfUDtls"),
        table("regFUBankDtls"),
        table("regFUBusLocDtls"),
        text("Command1", "select a.npSno,b.vCountryName,a.vLocAdd1,a.vLocAdd2,a.vLocAdd3,a.vLocAdd4 from "
                         "regFUBusLocDtls a,"
                         "regCountryMaster b where a.cpLocCode=b.cpLocCode and a.nLocId=b.npCountryId"),
        table("regFUFinStatus"),
        table("regFUFAssets"),
        table("regFUOffNService"),
        table("regFUStaff"),
        text("Command2",
             "select "
             "a.vStaffName,b.vCountryName,c.vProf_Qualify_Name,a.vPosition,a.nTotExp,a.nNoYrs,a.vProfRegNo,"
             "a.cPermanent,a.vRemarks from regFuStaff a,regCountryMaster b,regProfessional_Qualif c where "
             "a.nQualifId=c.npProf_Qualify_Code and a.nCountryId= b.npCountryID"),
        table("regFUEquip"),
        text("Command3",
             "SELECT b.vCritDetlDesc, a.vEqpType, a.vEqpModel, a.dEqpm_date, a.vEqpregNo, a.nQty, a.cOwned, "
             "a.vRemarks, "
             "a.npSNo, a.npctrid FROM regFUEquip a, regCritGrpDtl b WHERE b.npCritDtlId = a.nCritGrpDtlID"),
        table("regFUSemDtls"),
        table("regFUFirmexp"),
        table("regFUReferees"),
        text(
            "Command4",
            "SELECT a.npProjSno, a.vProjName, b.vCountryName, a.cMainCtr, a.vClntName, a.vClntAdd, "
            "a.vConName, "
            "a.nOrigSum, a.nFinSum, a.dProjStdate, a.dProjeddate, a.nExtDays, a.vRemarks FROM regFUFirmexp a "
            "INNER JOIN regCountryMaster b ON a.nLocId = b.npCountryID"),
        table("regMBMeet"),
        table("regMBMeetDtls"),
        // Applications not yet approved (nClassApproved IS NULL) with the decisions on them, of their
        // own location's meetings.
        text("Command5",
             "SELECT regProcessing.vAppName, regProcessing.nClassApplied, regProcessing.nClassApproved, "
             "regMBMeetDtls.nDecision, regMBMeetDtls.vRemarks FROM regProcessing INNER JOIN regMBMeetDtls ON "
             "regMBMeetDtls.cpLocCode = regProcessing.cpLocCode AND regMBMeetDtls.nCtrId = "
             "regProcessing.npCtrId AND regMBMeetDtls.nRegProcID = regProcessing.npRegProcId AND "
             "regProcessing.nClassApplied = regMBMeetDtls.nClassApplied AND regProcessing.nClassApproved IS "
             "NULL "),
        table("regPBDtls"),
        table("regPBTrgDtls"),
        table("regPBWorkexp"),
        table("regAppInspection"),
        text("sqlInspStaff",
             "SELECT regFUStaff.npSno, regFUStaff.vStaffName, regFUStaff.vPosition, "
             "regProfessional_Qualif.vProf_Qualify_Name, "
             "regFUStaff.vEmpProof, regFUStaff.vPresDep, regFUStaff.vSP, regFUStaff.vWP, regFUStaff.cWPSO, "
             "regFUStaff.vWPNo, "
             "regFUStaff.vRegProof, regFUStaff.vRemarks FROM regProfessional_Qualif INNER JOIN regFUStaff ON "
             "regProfessional_Qualif.cpLocCode = regFUStaff.cpLocCode AND "
             "regProfessional_Qualif.npProf_Qualify_Code = "
             "regFUStaff.nConfQlfId"),
        text("sqlInspEqp",
             "SELECT regFUEquip.npSNo, regCritGrpDtl.vCritDetlDesc, regFUEquip.vEqpType, "
             "regFUEquip.vEqpModel, "
             "regFUEquip.vEqpRegNo, regFUEquip.nActualQty, regFUEquip.vEqpCond, regFUEquip.cSeen, "
             "regFUEquip.cOrigCard, "
             "regFUEquip.cVerified, regFUEquip.nEqpActage, regFUEquip.nEqpEstage, regFUEquip.cWorkGrd, "
             "regFUEquip.vRemarks "
             "FROM regFUEquip INNER JOIN regCritGrpDtl ON regFUEquip.cpLocCode = regCritGrpDtl.cpLocCode AND "
             "regFUEquip.nCritGrpDtlId = regCritGrpDtl.npCritDtlID"),
        text("sqlInspOffNSer",
             "SELECT regCritGrpDtl.vCritDetlDesc, regFUOffNService.nSize, regFUOffNService.nRooms, "
             "regFUOffNService.nActualSize, regFUOffNService.nActualRooms, regFUOffNService.vEqpcond FROM "
             "regFUOffNService "
             "INNER JOIN regCritGrpDtl ON regFUOffNService.cpLocCode = regCritGrpDtl.cpLocCode AND "
             "regFUOffNService.nCritGrpDtlID = regCritGrpDtl.npCritDtlID"),
        table("regAEIWrkLoc"),
        table("regDocTypes"),
        table("regFileMvmtDtls"),
        table("regEmp"),
        text("sqlFileMvt",
             "SELECT a.dSent_Date, (sender.SurName||' '||sender.other_name) as Sender, a.vSenderRemarks, "
             "(Receiver.SurName||' '||Receiver.other_name) AS Receiver, a.dRecd_Date, a.vRemarks, "
             "a.npFileMvmtId FROM "
             "regFileMvmtDtls a INNER JOIN Employee sender ON a.nfkSenderId = sender.Emp_Code INNER JOIN "
             "Employee "
             "Receiver ON a.nfkSentto = Receiver.Emp_Code"),
        text("sqlManBrdApp",
             "SELECT regMBMeetDtls.nClassApplied, regMBMeetDtls.nClassApproved, regMBMeetDtls.nDecision, "
             "regMBMeetDtls.vRemarks, regProcessing.vAppName FROM regMBMeet INNER JOIN regMBMeetDtls ON "
             "regMBMeet.cpLocCode = regMBMeetDtls.cpLocCode AND regMBMeet.dMeetDate = "
             "regMBMeetDtls.dMeetDate AND "
             "regMBMeet.cpMeetType = regMBMeetDtls.cpMeetType INNER JOIN regProcessing ON "
             "regMBMeet.cpLocCode = "
             "regProcessing.cpLocCode AND regMBMeetDtls.nCtrId = regProcessing.npCtrId AND "
             "regMBMeetDtls.nRegProcID = regProcessing.npRegProcId AND regMBMeetDtls.nClassApplied = "
             "regProcessing.nClassApplied",
             true),
        text("sqlCntrctType", "select * from regContrTypes where nMaintypeId=0 order by vTypeDesc"),
        table("regContractors"),
        text("sqlRegShare",
             "select "
             "a.vFname,a.vMname,a.vSurName,a.nfkQualifId,b.vProf_Qualify_name,a.nfkCountryId,c.vCountryName,"
             "a.nPerShares,a.cTechDir,a.nApplTypeID,a.npSno from regTFURegShareholders a, "
             "regProfessional_Qualif b , "
             "regCountryMaster c where a.nfkQualifId=b.npProf_Qualify_Code and a.nfkCountryId=c.npCountryID"),
        table("regFUProjInsp"),
        text("SqlProjInsp",
             "SELECT regFUFirmexp.vProjName, Country.CountryName, regFUProjInsp.vGenWkDes, "
             "regFUProjInsp.vProjStatus, "
             "regFUProjInsp.vProjQuality, regFUProjInsp.vProjQualityCom, regFUProjInsp.vSafCondition, "
             "regFUProjInsp.vClientOpinion, regFUProjInsp.vIntName, regFUProjInsp.vIntPos, "
             "regFUProjInsp.vIntOpinion, "
             "regFUProjInsp.npSno FROM regFUProjInsp INNER JOIN regFUFirmexp ON regFUProjInsp.vfkRefNo = "
             "regFUFirmexp.vpRefNo AND regFUProjInsp.npCtrId = regFUFirmexp.npCtrId AND "
             "regFUProjInsp.cpLocCode = "
             "regFUFirmexp.cpLocCode AND regFUProjInsp.nfkProjID = regFUFirmexp.npProjSno AND "
             "regFUProjInsp.nLocId = "
             "regFUFirmexp.nLocId INNER JOIN Country ON regFUProjInsp.nLocId = Country.CountryCode",
             true),
        table("regAppStatuses"),
        table("regCtrStatusMaster"),
        table("regCtrStatuses"),
        text("Command7",
             "SELECT regContractors.vCtrName, regContrCat.vCatDesc, regContrTypes.vTypeDesc, "
             "regContrClass.vClassDesc, "
             "regCtrStatuses.VRemarks FROM regCtrStatuses INNER JOIN regContractors ON "
             "regCtrStatuses.cpLocCode = "
             "regContractors.cpLocCode AND regCtrStatuses.vpRegNoId = regContractors.vpRegNoId AND "
             "regCtrStatuses.npCtrId = "
             "regContractors.npCtrId INNER JOIN regContrTypes ON regContractors.cpLocCode = "
             "regContrTypes.cpLoccode AND "
             "regContractors.nfkTypeId = regContrTypes.npTypeId INNER JOIN regContrClass ON "
             "regContractors.cpLocCode = "
             "regContrClass.cpLocCode AND regContractors.nfkClassId = regContrClass.npClassId INNER JOIN "
             "regContrCat ON "
             "regContractors.cpLocCode = regContrCat.cpLoccode AND regContractors.nfkCategoryId = "
             "regContrCat.npCategoryId",
             true),
        text("sqlCntrctTypeAsc", "select * from regContrTypes where nMaintypeid=0 order by npTypeID"),
        text("sqlContrCat", "select * from regcontrcat where cActive='Y' order by npCategoryId"),
        text("sqlContrClass", "select * from regContrClass where bActive='Y' order by npClassID"),
        text("sqlApplTypes", "SELECT * FROM regApplTypes WHERE cActive='Y' ORDER BY npApplTypeID"),
        table("Employee"),
        text("Region", "select * from Region order by Region_Name"),
        text("Country", "SELECT * FROM Country ORDER BY CountryName"),
        text("ActEmployee", "select emp_code, other_name || ' ' || surname as EmpName From employee", true),
        table("regStaffTrgDet"),
        table("regStaffWrkExp"),
        table("regStaffPbDtls"),
        text("Country_Currency", "Select Currency_Code from Country_Currency where Country_Curr_Code = 1 ",
             true),
        text("sqlContRep",
             "SELECT a.vAppName, a.vCtrRefno FROM regProcessing a LEFT OUTER JOIN regContractors b ON "
             "a.npCtrId = "
             "b.npCtrId AND a.nTypeId = b.nfkTypeId ORDER BY a.vAppName",
             true),
        table("MultiAppl", "vMultiApplication", true),
        table("CountryDet", "Country"),
        text("regCompRegStatus", "select * from regMStatus where bACtive='Y'"),
        table("regAfterInspCritGrpDtl"),
    };
}

} // namespace

VEKDatEnv::VEKDatEnv() : m_commands(makeCommands()), m_cnVEK(QStringLiteral("cnVEK"))
{
    // This only sets the source; nothing is opened here, and setDataSource can still replace it
    // before the connection is first used.
    m_cnVEK.setDataSource(DataSource::resolve());
    // The hook is registered before the constructor ends, so no caller can reach the connection
    // without it.
    m_cnVEK.setOpenHook(&VEKDatEnv::prepareConnection);
}

VEKDatEnv& VEKDatEnv::instance()
{
    // Built on the first call and shared by all later ones; the language guarantees a single
    // construction even when two threads arrive together. Command pointers and the connection
    // therefore stay valid until the program's static objects are destroyed.
    static VEKDatEnv env;
    return env;
}

void VEKDatEnv::setDataSource(const DataSource& source)
{
    // Replaces the source resolved by the constructor. The open hook and the command list are left
    // as they are.
    m_cnVEK.setDataSource(source);
}

// Searches the list from the front and ignores letter case, so REGPROCESSING finds regProcessing.
// The result points into m_commands: the caller does not own it, and it would dangle if the list
// were rebuilt or enlarged. An unknown name gives nullptr, which callers must test before use.
const VEKDatEnv::Command* VEKDatEnv::command(const QString& name) const
{
    for (const Command& c : m_commands)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Gives the caller a new recordset on each call, so two windows that open the same command do not
// share a position or edits. A null result means failure, with the reason in error. The caller
// owns the recordset through the unique_ptr; when a parent is passed as well, the recordset must
// be destroyed or released from the pointer before the parent goes, or both would delete it.
std::unique_ptr<Recordset> VEKDatEnv::open(const QString& commandName, DbError* error, QObject* parent)
{
    const Command* cmd = command(commandName);
    // An unknown name is reported as an Invalid error before any recordset is made, so a misspelt
    // command never reaches the database.
    if (!cmd) {
        setError(error, DbError::make(DbErrorKind::Invalid,
                                      QStringLiteral("No command named %1.").arg(commandName)));
        return nullptr;
    }
    auto rs = std::make_unique<Recordset>(m_cnVEK, parent);
    // The catalogue entry alone decides the lock: MultiAppl is opened ReadOnly, regBankMaster
    // BatchOptimistic. A caller that needs to edit a command's rows must therefore use an entry
    // without the read-only flag.
    const Recordset::Lock lock = cmd->readOnly ? Recordset::Lock::ReadOnly : Recordset::Lock::BatchOptimistic;
    // The command type decides how source is understood: a table name for openTable, a finished
    // SQL statement for open, with an empty list of values. Both receive the caller's error, so
    // the failure return below adds no message of its own.
    const bool ok = cmd->type == CommandType::Table ? rs->openTable(cmd->source, lock, error)
                                                    : rs->open(cmd->source, {}, lock, error);
    // Leaving here destroys the recordset, so the caller gets either an opened one or none.
    if (!ok)
        return nullptr;
    return rs;
}

// Uses nothing but the connection it is given and no state of the environment, so it can serve as
// a plain function hook. Its result is that of the migration: false, with the reason in error,
// when the schema could not be brought up to date.
bool VEKDatEnv::prepareConnection(Connection& connection, DbError* error)
{
    // The migration folders are read once, on the first call; the same migrator then serves every
    // later connection.
    static const Migrator migrator(schema::migrationFolders());
    // Registered before the migration runs, so the connection already knows its maker whatever the
    // outcome of migrate.
    connection.setWorkTablesMaker(&VEKDatEnv::makeWorkTables);
    return migrator.migrate(connection, error);
}

// Sets up the work tables of one session. On PostgreSQL a function stored in the database does the
// work, and the SELECT is run for its effect, not for a row; the call fails if that function does
// not exist there. Any other engine runs the session scripts from the program instead. Both ways
// return false with the reason in error.
bool VEKDatEnv::makeWorkTables(Connection& connection, DbError* error)
{
    if (connection.engine() == Engine::PostgreSQL)
        return connection.exec(QStringLiteral("SELECT vek_session_work_tables()"), {}, error);
    // The script texts are loaded once per run of the program, but the batch is executed on each
    // call, since each session needs its own setup.
    static const QStringList sessionScripts = schema::sessionScripts();
    return Migrator::runBatch(connection, sessionScripts, error);
}

} // namespace vek
