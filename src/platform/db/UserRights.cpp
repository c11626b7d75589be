/*
 * Holds, as data, the rights on tables and views that three grantees need: the users, the
 * administrators and the role keeper. The users' reads come from one long string of names, every
 * other right from a hand-written list with its reason and recorded proof. tableRights() joins the
 * two into one list on its first call and hands out that same list afterwards.
 * tablesWithoutRights() names the tables and views that get no right at all and says how they are
 * reached instead. Nothing here speaks to a server: the functions only return what is written
 * down.
 */
#include "UserRights.h"

namespace vek::roles {

namespace {

using enum Grantee;
using enum Privilege;

// One hand-written line of the list, kept as pointers to string literals, which live as long as
// the program, so an entry owns nothing and copies cheaply. The fields are filled by position, and
// the last four have the same type: two of them swapped would still compile. An entry need not be
// the whole of a right, since several may share grantee, privilege and table.
struct Entry
{
    // Each grantee needs its own line, as nothing here carries a right from one to another:
    // reading aclocations is listed for the users, the administrators and the role keeper
    // separately. The extent differs as well. On security_users the administrators may update
    // cemp_code and the two stamp columns, while the role keeper may also update cploccode and
    // bactive, and insert and delete rows.
    Grantee grantee;
    // A privilege that has no entry is not in the list, and the gaps matter as much as the
    // entries. For the users regappstatuses has Insert and Delete but no Update, regchecklist has
    // Insert only, and regcontractors has Update only, so a window that starts to do more with
    // such a table needs a new entry first.
    Privilege privilege;
    // The same table may stand in several entries with the same privilege, each for other columns.
    // Update of regprocessing is spread over six entries, which together name twelve columns: the
    // approved class and date, the applicant's name, address and reference, the stamp, the
    // sub-type, the date received with the remarks, and the category with the class applied for.
    // Whoever asks whether a column is covered has to look through all of them.
    const char* table;
    // Filled for each Insert and Update, empty for each Select and Delete; SQL has no column list
    // for a DELETE right. A long list is written as adjacent literals, which the compiler joins
    // with nothing between, so each piece but the last must end in a blank: "vfkuserid " and
    // "dlast_update_date" are two columns, but without the blank they become the single name
    // vfkuseriddlast_update_date. The stamp columns must be listed too, in the spelling of that
    // table's entries: regfustaff has vkfuserid, regfureferees has vfkuserid, region has user_id.
    const char* columns; // blank between
    // Free text for people; this code copies it and never reads it. It tells which window or
    // command stops working when the entry goes. Update of ncategoryid in regfudtls, for instance,
    // stands apart from the long entry of the applicant window because Change of Basic Info needs
    // it, so a change to the applicant window alone is no ground to drop it.
    const char* why;
    // One of the three constants named below, or a text that starts with "suite:" or "controls:"
    // and goes on with a name; empty for each Select. Since an entry has room for one proof,
    // columns proved by different runs are split over entries even when the same window writes
    // them. Update of regmstatus has three: vregstatusdesc under kWalk, the location and stamp
    // columns under suite:tst_gridmaster, and bactive under suite:tst_ownrules. A new column
    // belongs in the entry whose run really writes it.
    const char* proof;
};

using proof::kKeeper;
using proof::kTool;
using proof::kWalk;

// Turns a blank-separated literal into a list, in the order written. It serves both the users'
// table names and the columns of an entry. Only the blank separates: a tab or line break inside a
// literal would become part of a name. Nothing is checked or removed, so a name written twice
// comes out twice.
QStringList words(const char* text)
{
    // Skipping empty parts makes "" an empty list rather than a list with one empty name, which is
    // what the entries without columns rely on. It also lets a doubled blank where two literals
    // meet do no harm: "a  b" still gives two names.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The tables and views the users read: the windows, their lists and pick lists, the reports and the
// query windows read them, and a write reads the rows it checks.
const char* const kUsersRead =
    "accashierreceipts aclocations country country_currency employee regaeiwrkloc regafterinspcritgrpdtl "
    "regappchklstdtls regappchklstdtlsafterinsp regappinspection regappltypes regappstatuses regbankmaster "
    "regchecklist regchecklistdtl regclasslimit regcontractors regcontrcat regcontrclass regcontrtypes "
    "regcountrymaster regcritdist regcritdistcls7 regcritgrpdtl regcritgrpmstr regctrstatuses "
    "regctrstatusmaster regcurrmast regdirmintechqlf regdoctypes regemp regfilemvmtdtls regfinexpcal "
    "regfinexpreq regfubankdtls regfubuslocdtls regfudtls regfuequip regfufassets regfufinstatus "
    "regfufirmexp regfuoffnservice regfuprojinsp regfureferees regfusemdtls regfustaff regindexp region "
    "regmbmeet regmbmeetdtls regmincritwghtdtls regmincritwghts regmincritwtexp regmincritwtqual regmstatus "
    "regpbdtls regpbtrgdtls regpbworkexp regprocessing regprofessional_qualif regstaffpbdtls regstafftrgdet "
    "regstaffwrkexp regstatus regtempregctrprj regtempregeqpdet regtempregfirmexp regtempregothprjcont "
    "regtempregprofile regtempregstaffreq regtfuregbank regtfuregshareholders rndarfwkopp security_users "
    "tblcontrolid tblfeemaster tblformulaconsts vekfixedcodes vmultiapplication vcritdisttot vstaffsubdet "
    "vapplicationsub vapplsub vtempregctr";

// Each right: who holds it, the privilege, the table, the columns an INSERT or UPDATE names (blank
// between), the window, path or command that needs it, and the recorded run that proves the program
// uses it (proof::…; a read has none).
const QList<Entry>& entries()
{
    // Built on the first call and then kept. The entries stand in three groups, users,
    // administrators and role keeper, and within the users' group those of one table stand
    // together. The users' reads are not here, except for vek_application_ties: every table the
    // users write is also named in kUsersRead, and its Select comes from there. A new table that
    // the users both write and read therefore needs its name in that string as well as its entries
    // here.
    static const QList<Entry> list{
        // The users: what the rules of the server read as the user whose statement they judge.
        {Users, Select, "vek_application_ties", "",
         "the rules of an application's rows (vek_rows_of_a_stored_application, vek_applications_removed) "
         "read the columns that tie each table's rows to their application as the user who writes",
         ""},

        // The users: what the windows write as a clerk.
        {Users, Insert, "country", "countryname exchangerate", "Countries (frmCountryMaster): a new row",
         kWalk},
        {Users, Insert, "country", "currency currencycode",
         "Countries (frmCountryMaster): a new country's currency", "suite:tst_ownrules"},
        {Users, Update, "country", "countryname currencycode currency",
         "Countries (frmCountryMaster): a changed row: the name and the currency",
         "controls:frmCountryMaster"},
        {Users, Delete, "country", "", "Countries (frmCountryMaster): a row removed", kWalk},
        {Users, Insert, "regaeiwrkloc",
         "cploccode npctrid vfkrefno vadd1 vadd2 vproof vothinfo vfkuserid dlast_update_date",
         "Inspection Details (frmInspectionDetails): the office inspected: a new row", kWalk},
        {Users, Update, "regaeiwrkloc", "vadd1 vadd2 vproof vothinfo vfkuserid dlast_update_date",
         "Inspection Details (frmInspectionDetails): the office inspected: a changed row",
         "controls:frmInspectionDetails"},
        {Users, Delete, "regaeiwrkloc", "",
         "Inspection Details (frmInspectionDetails): the office inspected: a row removed", kWalk},
        {Users, Insert, "regafterinspcritgrpdtl",
         "cploccode nfkcritgrpid vcritgrpdtldesc vfkuserid dlast_update_date",
         "After-inspection items (frmAfterInspMaster): a new row", kWalk},
        {Users, Update, "regafterinspcritgrpdtl", "vcritgrpdtldesc vfkuserid cploccode dlast_update_date",
         "After-inspection items (frmAfterInspMaster): a changed row, stamped with the clerk, his location "
         "and the day over what another user saved on another day, at another location",
         "controls:frmAfterInspMaster"},
        {Users, Delete, "regafterinspcritgrpdtl", "",
         "After-inspection items (frmAfterInspMaster): a row removed", kWalk},
        {Users, Insert, "regappchklstdtls",
         "cploccode npctrid npregprocid npchklstno nfkcritdtlid bsubmitted vremarks vdetails vfkuserid "
         "dlast_update_date dsub_date",
         "Checklist Entry (frmCheckListEntry): the answers: a new row", kWalk},
        {Users, Update, "regappchklstdtls",
         "bsubmitted vremarks vdetails vfkuserid dlast_update_date dsub_date",
         "Checklist Entry (frmCheckListEntry): the answers: a changed row", "controls:frmCheckListEntry"},
        {Users, Insert, "regappchklstdtlsafterinsp",
         "cploccode vfkrefno nfkcritgrpid npchklstno nfkcritdtlid bsubmitted vremarks vdetails vfkuserid "
         "dlast_update_date dsub_date",
         "Checklist after inspection (frmCheckListAfterInsp): the answers: a new row", kWalk},
        {Users, Update, "regappchklstdtlsafterinsp",
         "bsubmitted vremarks vdetails vfkuserid dlast_update_date nfkcritgrpid dsub_date",
         "Checklist after inspection (frmCheckListAfterInsp): the answers: a changed row",
         "controls:frmCheckListAfterInsp"},
        {Users, Insert, "regappinspection",
         "cploccode npctrid vfkrefno vinspname1 vinspname2 vappname1 vappname2 vappdesg1 vappdesg2 "
         "ddateofinsp nlocid vstreet vblddtls vdescrip vproofofown vfkuserid dlast_update_date",
         "Inspection Details (frmInspectionDetails): a new row", kWalk},
        {Users, Update, "regappinspection",
         "vinspname1 vinspname2 vappname1 vappname2 vappdesg1 vappdesg2 ddateofinsp nlocid vstreet vblddtls "
         "vdescrip vproofofown vfkuserid dlast_update_date",
         "Inspection Details (frmInspectionDetails): a changed row", "controls:frmInspectionDetails"},
        {Users, Delete, "regappinspection", "", "Inspection Details (frmInspectionDetails): a row removed",
         kWalk},
        {Users, Insert, "regappltypes", "cploccode vappltypedesc cactive vfkuserid dlast_update_date",
         "Application types (frmAppLType): a new row", kWalk},
        {Users, Update, "regappltypes", "vappltypedesc cactive cploccode dlast_update_date vfkuserid",
         "Application types (frmAppLType): a changed row, which carries the clerk, his location and the day",
         "controls:frmAppLType"},
        {Users, Delete, "regappltypes", "", "Application types (frmAppLType): a row removed", kWalk},
        {Users, Insert, "regappstatuses",
         "cploccode npctrid nfkapplid npregprocid npstatuscode dstatus_date vdocrefno namount vremarks "
         "vfkuserid dlast_update_date",
         "Receive Application Form, Board approval and the windows that record a stage: an application's "
         "status history",
         kWalk},
        {Users, Delete, "regappstatuses", "",
         "Receive Application Form (frmReceiveApplForm): Delete of an application removes its received "
         "status",
         kWalk},
        {Users, Insert, "regchecklist",
         "cploccode dlast_update_date dwef_date nfkappltypeid nfkcategoryid nfkcritgrpid npchklistid "
         "vfkuserid",
         "Checklist definition (frmChecklistGroupDetail): the header of a new dated version: a new row",
         "suite:tst_checklistdefinitions"},
        {Users, Insert, "regchecklistdtl",
         "cploccode npchklistdtlid nfkchklistid nfkcritdtlid nfkclassid bactive vfkuserid dlast_update_date",
         "Checklist definition (frmChecklistGroupDetail): the marks: a new row", kWalk},
        {Users, Update, "regchecklistdtl", "bactive vfkuserid dlast_update_date",
         "Checklist definition (frmChecklistGroupDetail): the marks: a changed row",
         "controls:frmChecklistGroupDetail"},
        {Users, Insert, "regclasslimit",
         "cploccode nfkcntrtypeid nfkcntrclassid dwef_date vfkcurrency nlimitamt vfkuserid dlast_update_date",
         "Class limits (frmTypeClassAmountLimitPerContract): a new row", kWalk},
        {Users, Update, "regclasslimit", "vfkcurrency nlimitamt vfkuserid dlast_update_date",
         "Class limits (frmTypeClassAmountLimitPerContract): a changed row",
         "controls:frmTypeClassAmountLimitPerContract"},
        {Users, Delete, "regclasslimit", "",
         "Class limits (frmTypeClassAmountLimitPerContract): a row removed", kWalk},
        {Users, Update, "regcontractors", "bactive",
         "Contractor status events (frmCntrctDRS): a contractor's active flag follows his latest event",
         kWalk},
        {Users, Update, "regcontractors", "vctrname",
         "Change of Basic Info (frmChangeInfo): a registered contractor's name", kWalk},
        {Users, Update, "regcontractors", "dyearofreg nfkcategoryid nfkclassid vpregnoid",
         "Change of Basic Info (frmChangeInfo): a registered contractor's registration number, category, "
         "class and year",
         "controls:frmChangeInfo"},
        {Users, Insert, "regcontrcat", "cploccode vcatdesc nmaxclasses cactive vfkuserid dlast_update_date",
         "Contractor categories (frmCntrctCategory): a new row", kWalk},
        {Users, Update, "regcontrcat", "vcatdesc nmaxclasses cactive cploccode dlast_update_date vfkuserid",
         "Contractor categories (frmCntrctCategory): a changed row, which carries the clerk, his location "
         "and "
         "the day",
         "controls:frmCntrctCategory"},
        {Users, Delete, "regcontrcat", "", "Contractor categories (frmCntrctCategory): a row removed", kWalk},
        {Users, Insert, "regcontrclass", "cploccode vclassdesc bactive vfkuserid dlast_update_date",
         "Contractor classes (frmCntrctClass): a new row", kWalk},
        {Users, Update, "regcontrclass", "vclassdesc bactive vfkuserid",
         "Contractor classes (frmCntrctClass): a changed row, active or not, which carries the clerk",
         "controls:frmCntrctClass"},
        {Users, Update, "regcontrclass", "cploccode dlast_update_date",
         "Contractor classes (frmCntrctClass): a changed row carries the clerk's location and the day",
         "suite:tst_gridmaster"},
        {Users, Delete, "regcontrclass", "", "Contractor classes (frmCntrctClass): a row removed", kWalk},
        {Users, Insert, "regcontrtypes",
         "cploccode nptypeid vtypedesc bsubtype nmaxclasses cactive nmaintypeid vfkuserid dlast_update_date",
         "Contractor types (frmContractorType): a new row", kWalk},
        {Users, Update, "regcontrtypes", "vtypedesc nmaxclasses cactive bsubtype dlast_update_date vfkuserid",
         "Contractor types (frmContractorType): a changed type or sub-type", "controls:frmContractorType"},
        {Users, Update, "regcontrtypes", "cploccode",
         "Contractor types (frmContractorType): a changed type carries the clerk's location",
         "suite:tst_everywindow"},
        {Users, Delete, "regcontrtypes", "", "Contractor types (frmContractorType): a row removed", kWalk},
        {Users, Update, "regcritdist", "fmarks",
         "Criteria groups (frmCriteriaMaster): Save of edited distribution points",
         "controls:frmCriteriaMaster"},
        {Users, Insert, "regcritgrpdtl",
         "cploccode nfkcritgrpid vcritdetldesc vfkuserid dlast_update_date nfktypeid",
         "Criteria details (frmCriteriaDetails): a new row", kWalk},
        {Users, Update, "regcritgrpdtl", "vcritdetldesc dlast_update_date vfkuserid",
         "Criteria details (frmCriteriaDetails): a changed item, which carries the clerk and the day",
         "controls:frmCriteriaDetails"},
        {Users, Update, "regcritgrpdtl", "cploccode",
         "Criteria details (frmCriteriaDetails): a changed item of a contractor type, saved last at another "
         "location, carries the clerk's location",
         "suite:tst_criteriagroups"},
        {Users, Delete, "regcritgrpdtl", "", "Criteria details (frmCriteriaDetails): a row removed", kWalk},
        {Users, Insert, "regcritgrpmstr",
         "cploccode vcritgrpname cchklstgrp vfkuserid dlast_update_date cdistcrit",
         "Criteria groups (frmCriteriaMaster): a new row", kWalk},
        {Users, Update, "regcritgrpmstr", "vcritgrpname fmarks cchklstgrp cdistcrit vfkuserid",
         "Criteria groups (frmCriteriaMaster): a group's name, its flags, and its marks, the sum of its "
         "distribution points, recomputed by their save, stamped with the clerk",
         "controls:frmCriteriaMaster"},
        {Users, Update, "regcritgrpmstr", "cploccode dlast_update_date",
         "Criteria groups (frmCriteriaMaster): a group's flags, stamped with the clerk's location and the "
         "day",
         "suite:tst_criteriaroad"},
        {Users, Delete, "regcritgrpmstr", "", "Criteria groups (frmCriteriaMaster): a row removed", kWalk},
        {Users, Insert, "regctrstatuses",
         "cploccode npctrid vpregnoid npctrstatusid dstatus_date vdocrefno namount vremarks vfkuserid "
         "dlast_update_date",
         "Contractor status events (frmCntrctDRS, frmTempRegCtrDel): a new row", kWalk},
        {Users, Update, "regctrstatuses",
         "dstatus_date vdocrefno namount vremarks vfkuserid dlast_update_date",
         "Contractor status events (frmCntrctDRS, frmTempRegCtrDel): a changed row", "controls:frmCntrctDRS"},
        {Users, Delete, "regctrstatuses", "",
         "Contractor status events (frmCntrctDRS, frmTempRegCtrDel): a row removed", kWalk},
        {Users, Insert, "regctrstatusmaster", "cploccode vctrstatusdesc vfkuserid dlast_update_date",
         "Contractor statuses (frmCntctStatus): a new row", kWalk},
        {Users, Update, "regctrstatusmaster", "vctrstatusdesc cploccode dlast_update_date vfkuserid",
         "Contractor statuses (frmCntctStatus): a changed row, which carries the clerk, his location and the "
         "day",
         "controls:frmCntctStatus"},
        {Users, Delete, "regctrstatusmaster", "", "Contractor statuses (frmCntctStatus): a row removed",
         kWalk},
        {Users, Insert, "regdirmintechqlf",
         "cploccode npfktypeid dpwef_date nfkqlfid vfkuserid dlast_update_date",
         "Directors' minimum qualification (frmMinTechQlfDirector): a new row", kWalk},
        {Users, Update, "regdirmintechqlf", "nfkqlfid vfkuserid dlast_update_date",
         "Directors' minimum qualification (frmMinTechQlfDirector): a changed row",
         "controls:frmMinTechQlfDirector"},
        {Users, Delete, "regdirmintechqlf", "",
         "Directors' minimum qualification (frmMinTechQlfDirector): a row removed",
         "suite:tst_requirementstores"},
        {Users, Insert, "regdoctypes", "cploccode vdocdesc vfkuserid dlast_update_date",
         "Document kinds (frmDocumentMaster): a new row", kWalk},
        {Users, Update, "regdoctypes", "vdocdesc dlast_update_date vfkuserid",
         "Document kinds (frmDocumentMaster): a changed row, which carries the clerk and the day",
         "controls:frmDocumentMaster"},
        {Users, Update, "regdoctypes", "cploccode",
         "Document kinds (frmDocumentMaster): a changed row carries the clerk's location",
         "suite:tst_gridmaster"},
        {Users, Delete, "regdoctypes", "", "Document kinds (frmDocumentMaster): a row removed", kWalk},
        {Users, Insert, "regfilemvmtdtls",
         "cploccode vrefno ndocumentid dsent_date nfksenderid vsenderremarks nfksentto drecd_date vremarks "
         "vfkuserid dlast_update_date",
         "File movement register (frmFileMovementReg): a new row", kWalk},
        {Users, Update, "regfilemvmtdtls",
         "ndocumentid dsent_date nfksenderid vsenderremarks nfksentto drecd_date vremarks vfkuserid "
         "dlast_update_date",
         "File movement register (frmFileMovementReg): a changed row", "controls:frmFileMovementReg"},
        {Users, Delete, "regfilemvmtdtls", "", "File movement register (frmFileMovementReg): a row removed",
         kWalk},
        {Users, Insert, "regfinexpreq",
         "cploccode nfkcntrclassid dwef_date nreqtag nfktypeid vfkcurrency nparam1 nparam2 nparam3 vfkuserid "
         "dlast_update_date",
         "Requirements (frmFinReq, frmExpReq); the class limits derive the financial ones: a new row", kWalk},
        {Users, Update, "regfinexpreq", "nparam1 nparam2 nparam3 vfkuserid dlast_update_date vfkcurrency",
         "Requirements (frmFinReq, frmExpReq); the class limits derive the financial ones: a changed row",
         "controls:frmFinReq"},
        {Users, Delete, "regfinexpreq", "",
         "Requirements (frmFinReq, frmExpReq); the class limits derive the financial ones: a row removed",
         kWalk},
        {Users, Insert, "regfubuslocdtls",
         "npsno cploccode npctrid vrefno nfkapplid nlocid vlocadd1 vlocadd2 vlocadd3 vlocadd4 nfkuserid "
         "dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the places of business: a new row", kWalk},
        {Users, Update, "regfubuslocdtls",
         "dlast_update_date nfkuserid nlocid vlocadd1 vlocadd2 vlocadd3 vlocadd4",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the places of business: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfubuslocdtls", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the places of business: a row removed", kWalk},
        {Users, Insert, "regfudtls",
         "cploccode npctrid vprefno nfkapplid ddateofincorp dissue_date ncashinbank ncategoryid npaidupcap "
         "nregcap nregionid nstock_security ntotshare nupgrdclass nyearofreg vbuslicno vcertincno "
         "vcompregstatus vemail vfax vplaceissued vpostaladd vtelephone vtelex vtownvill vwebsite vfkuserid "
         "dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm profile: a new row", kWalk},
        {Users, Update, "regfudtls",
         "ddateofincorp dissue_date ncashinbank npaidupcap nregcap nregionid nstock_security ntotshare "
         "nupgrdclass nyearofreg vbuslicno vcertincno vcompregstatus vemail vfax vplaceissued vpostaladd "
         "vtelephone vtelex vtownvill vwebsite vfkuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm profile: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Update, "regfudtls", "ncategoryid",
         "Change of Basic Info (frmChangeInfo): the category changed is carried into the firm profile",
         "controls:frmChangeInfo"},
        {Users, Delete, "regfudtls", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm profile: a row removed", kWalk},
        {Users, Insert, "regfuequip",
         "npsno cploccode npctrid vfkrefno nfkapplid cowned deqpm_date ncritgrpdtlid nqty veqpmodel veqptype "
         "veqpregno vremarks vfkuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the equipment: a new row", kWalk},
        {Users, Insert, "regfuequip",
         "corigcard cseen cverified cworkgrd nactualqty neqpactage neqpestage veqpcond",
         "Transfer of details (frmTransCtrDet): the equipment copied whole, with what an inspection found",
         "suite:tst_inspectionstore"},
        {Users, Update, "regfuequip",
         "corigcard cseen cverified cworkgrd neqpactage neqpestage veqpcond vfkuserid dlast_update_date "
         "nactualqty",
         "Inspection Details (frmInspectionDetails): what the inspector found of the equipment declared",
         "controls:frmInspectionDetails"},
        {Users, Update, "regfuequip",
         "cowned deqpm_date ncritgrpdtlid nqty veqpmodel veqpregno veqptype vremarks",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the equipment: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfuequip", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the equipment: a row removed", kWalk},
        {Users, Insert, "regfufassets",
         "cploccode npctrid vfkrefno nfkapplid nassetval vassetname vdocdtls vfkuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the fixed assets: a new row", kWalk},
        {Users, Update, "regfufassets", "dlast_update_date nassetval vassetname vdocdtls vfkuserid",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the fixed assets: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfufassets", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the fixed assets: a row removed", kWalk},
        {Users, Insert, "regfufinstatus",
         "cploccode npctrid vfkrefno nfkapplid nturnover nyeardate vremarks vfkuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the turnover: a new row", kWalk},
        {Users, Update, "regfufinstatus", "dlast_update_date nturnover nyeardate vfkuserid vremarks",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the turnover: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfufinstatus", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the turnover: a row removed", kWalk},
        {Users, Insert, "regfufirmexp",
         "npprojsno cploccode npctrid vprefno nfkapplid cmainctr dprojendate dprojstdate nextdays nfinsum "
         "nlocid norigsum nfkclientclassrec nfkconsclassrec vclntadd vclntname vcondtls vprojname vremarks "
         "vfkuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm's experience: a new row", kWalk},
        {Users, Insert, "regfufirmexp", "dprojeddate vconname",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm's experience: a new row",
         "suite:tst_applicantwindow"},
        {Users, Update, "regfufirmexp",
         "cmainctr dlast_update_date dprojendate dprojstdate nextdays nfinsum nfkclientclassrec "
         "nfkconsclassrec nlocid norigsum vclntadd vclntname vcondtls vfkuserid vprojname vremarks",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm's experience: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Update, "regfufirmexp", "dprojeddate vconname",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm's experience: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regfufirmexp", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the firm's experience: a row removed", kWalk},
        {Users, Insert, "regfuoffnservice",
         "cploccode npctrid vfkrefno nfkapplid nactualrooms nactualsize ncritgrpdtlid nrooms nsize vfkuserid "
         "dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the office and service facilities: a new row",
         kWalk},
        {Users, Insert, "regfuoffnservice", "veqpcond",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the office and service facilities: a new row",
         "suite:tst_appdetailtables"},
        {Users, Update, "regfuoffnservice", "veqpcond vfkuserid dlast_update_date nactualsize nactualrooms",
         "Inspection Details (frmInspectionDetails): what the inspector found of the office and services",
         "controls:frmInspectionDetails"},
        {Users, Update, "regfuoffnservice", "ncritgrpdtlid nrooms nsize",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the office and service facilities: a changed "
         "row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfuoffnservice", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the office and service facilities: a row "
         "removed",
         kWalk},
        {Users, Insert, "regfuprojinsp",
         "cploccode dlast_update_date nfkprojid nlocid npctrid npsno vclientopinion vfkrefno vfkuserid "
         "vgenwkdes vintname vintopinion vintpos vprojquality vprojqualitycom vprojstatus vsafcondition",
         "Inspection Details (frmInspectionDetails): the projects inspected: a new row",
         "suite:tst_inspectionstore"},
        {Users, Update, "regfuprojinsp",
         "dlast_update_date nfkprojid nlocid vclientopinion vfkuserid vgenwkdes vintname vintopinion vintpos "
         "vprojquality vprojqualitycom vprojstatus vsafcondition",
         "Inspection Details (frmInspectionDetails): the projects inspected: a changed row",
         "suite:tst_inspectionstore"},
        {Users, Delete, "regfuprojinsp", "",
         "Inspection Details (frmInspectionDetails): the projects inspected: a row removed", kWalk},
        {Users, Insert, "regfureferees",
         "cploccode npctrid vfkrefno nfkapplid nfkclassid vrefadd vrefname vrefregno vfkuserid "
         "dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the referees: a new row", kWalk},
        {Users, Update, "regfureferees", "dlast_update_date nfkclassid vfkuserid vrefadd vrefname vrefregno",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the referees: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfureferees", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the referees: a row removed", kWalk},
        {Users, Insert, "regfusemdtls",
         "cploccode dlast_update_date nfkapplid npctrid vfkrefno vfkuserid vsemtheme",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the seminars: a new row",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regfusemdtls", "nsemyear vsemorg",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the seminars: a new row",
         "suite:tst_applicantwindow"},
        {Users, Update, "regfusemdtls", "dlast_update_date nsemyear vfkuserid vsemorg vsemtheme",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the seminars: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regfusemdtls", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the seminars: a row removed",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regfustaff",
         "npsno cploccode npctrid vfkrefno nfkapplid cpermanent cwpso cwkexpstatus nconfqlfid ncountryid "
         "nnoyrs nqualifid ntotexp nfkposition vempproof vpresdep vprofregno vregproof vremarks vsp "
         "vstaffname vwp vwpno vkfuserid dlast_update_date",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the key staff: a new row", kWalk},
        {Users, Update, "regfustaff",
         "cwpso nconfqlfid vempproof vpresdep vregproof vsp vwp vwpno vkfuserid dlast_update_date",
         "Inspection Details (frmInspectionDetails): what the inspector confirmed of the key staff",
         "controls:frmInspectionDetails"},
        {Users, Update, "regfustaff",
         "cpermanent cwkexpstatus ncountryid nfkposition nnoyrs nqualifid ntotexp vprofregno vremarks "
         "vstaffname",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the key staff: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Update, "regfustaff", "vposition",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the key staff: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regfustaff", "",
         "Applicant details (frmFstRegUpgrdApplicantDetails): the key staff: a row removed", kWalk},
        {Users, Insert, "regindexp",
         "cploccode nsymbolid1 nsymbolval1 nsymbolid2 nsymbolval2 vfkuserid dlast_update_date",
         "Conditions (frmIndExp): a new row", kWalk},
        {Users, Update, "regindexp",
         "nsymbolid1 nsymbolval1 nsymbolid2 nsymbolval2 vfkuserid dlast_update_date",
         "Conditions (frmIndExp): a changed row", "controls:frmIndExp"},
        {Users, Delete, "regindexp", "", "Conditions (frmIndExp): a row removed", kWalk},
        {Users, Insert, "region", "region_name country_code user_id last_update_date",
         "Regions (frmRegion): a new row", kWalk},
        {Users, Update, "region", "region_name user_id last_update_date",
         "Regions (frmRegion): a changed row", "controls:frmRegion"},
        {Users, Delete, "region", "", "Regions (frmRegion): a row removed", kWalk},
        {Users, Insert, "regmbmeet",
         "cploccode cpmeettype dmeetdate cbmmeettype vmeetdtls vfkuserid dlast_update_date",
         "Board approval (frmMgmtBoardApproval): the meeting: a new row", kWalk},
        {Users, Update, "regmbmeet", "cbmmeettype vmeetdtls vfkuserid dlast_update_date",
         "Board approval (frmMgmtBoardApproval): the meeting: a changed row",
         "controls:frmMgmtBoardApproval"},
        {Users, Insert, "regmbmeetdtls",
         "cploccode cpmeettype dmeetdate npsno nctrid nregprocid nclassapplied nclassapproved ndecision "
         "vremarks vfkuserid dlast_update_date",
         "Board approval (frmMgmtBoardApproval): the meeting's decisions: a new row", kWalk},
        {Users, Update, "regmbmeetdtls", "dlast_update_date nclassapproved ndecision vfkuserid vremarks",
         "Board approval (frmMgmtBoardApproval): Save after Edit of a meeting's decisions",
         "controls:frmMgmtBoardApproval"},
        {Users, Insert, "regmincritwghtdtls",
         "cploccode npfkcrtrgrpdtlid npminwghtdtlsid nfkmincrtrwtid nweight nvalue vfkuserid "
         "dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the weights: a new row", kWalk},
        {Users, Update, "regmincritwghtdtls", "nweight nvalue vfkuserid dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the weights: a changed row",
         "controls:frmRegCriteriaWeights"},
        {Users, Insert, "regmincritwghts",
         "cploccode dlast_update_date dwef_date nfkclassid nfkcritgrpid nfktypeid npmincrtrwtid vfkuserid",
         "Criteria weights (frmRegCriteriaWeights): the header of a new dated set: a new row",
         "suite:tst_criteriaroad"},
        {Users, Insert, "regmincritwtexp",
         "nfkmincrtrwtid npfkcrtrgrpdtlid nfkexpid nvalue cploccode vfkuserid dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the experience conditions: a new row", kWalk},
        {Users, Update, "regmincritwtexp", "nvalue vfkuserid dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the experience conditions: a changed row",
         "controls:frmRegCriteriaWeights"},
        {Users, Delete, "regmincritwtexp", "",
         "Criteria weights (frmRegCriteriaWeights): the experience conditions: a row removed", kWalk},
        {Users, Insert, "regmincritwtqual",
         "nfkmincrtrwtid npfkcrtrgrpdtlid nfkqualifid nvalue cploccode vfkuserid dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the qualification conditions: a new row", kWalk},
        {Users, Update, "regmincritwtqual", "nvalue vfkuserid dlast_update_date",
         "Criteria weights (frmRegCriteriaWeights): the qualification conditions: a changed row",
         "controls:frmRegCriteriaWeights"},
        {Users, Delete, "regmincritwtqual", "",
         "Criteria weights (frmRegCriteriaWeights): the qualification conditions: a row removed by the row "
         "menu",
         "controls:frmRegCriteriaWeights"},
        {Users, Insert, "regmstatus", "cploccode vregstatusdesc bactive vfkuserid dlast_update_date",
         "Registration statuses (frmMRegStatus): a new row", kWalk},
        {Users, Update, "regmstatus", "vregstatusdesc",
         "Registration statuses (frmMRegStatus): a changed row", kWalk},
        {Users, Update, "regmstatus", "cploccode dlast_update_date vfkuserid",
         "Registration statuses (frmMRegStatus): a changed row carries the clerk, his location and the day",
         "suite:tst_gridmaster"},
        {Users, Update, "regmstatus", "bactive",
         "Registration statuses (frmMRegStatus): a status made active or not", "suite:tst_ownrules"},
        {Users, Delete, "regmstatus", "", "Registration statuses (frmMRegStatus): a row removed", kWalk},
        {Users, Insert, "regpbdtls",
         "cploccode npctrid vfkrefno npsno dbirthdate vbirthplace ncountryid vhouseno vstreet nracountryid "
         "nracity vtelno vpoboxno npocountryid npocityid vpportno dpportidate dpportvdate nissueplace "
         "vpermitno cqualified vfkuserid dlast_update_date",
         "Directors' biodata (frmPersonalBioData): a new row", kWalk},
        {Users, Update, "regpbdtls",
         "cqualified dbirthdate dlast_update_date dpportidate dpportvdate ncountryid nissueplace npocityid "
         "npocountryid nracity nracountryid vbirthplace vfkuserid vhouseno vpermitno vpoboxno vpportno "
         "vstreet vtelno",
         "Directors' biodata (frmPersonalBioData): a changed row", "controls:frmPersonalBioData"},
        {Users, Delete, "regpbdtls", "", "Directors' biodata (frmPersonalBioData): a row removed", kWalk},
        {Users, Insert, "regpbtrgdtls",
         "cploccode npctrid vfkrefno nfkshareid dfromdate dtodate vinstname vcertaward vfkuserid "
         "dlast_update_date",
         "Directors' biodata (frmPersonalBioData): the training: a new row", kWalk},
        {Users, Update, "regpbtrgdtls", "dfromdate dtodate vinstname vcertaward vfkuserid dlast_update_date",
         "Directors' biodata (frmPersonalBioData): the training: a changed row",
         "controls:frmPersonalBioData"},
        {Users, Delete, "regpbtrgdtls", "",
         "Directors' biodata (frmPersonalBioData): the training: a row removed", kWalk},
        {Users, Insert, "regpbworkexp",
         "cploccode npctrid vfkrefno nfkshareid dfromdate dtodate vemployer vposition vduties vfkuserid "
         "dlast_update_date",
         "Directors' biodata (frmPersonalBioData): the work experience: a new row", kWalk},
        {Users, Update, "regpbworkexp",
         "dfromdate dtodate vemployer vposition vduties vfkuserid dlast_update_date",
         "Directors' biodata (frmPersonalBioData): the work experience: a changed row",
         "controls:frmPersonalBioData"},
        {Users, Delete, "regpbworkexp", "",
         "Directors' biodata (frmPersonalBioData): the work experience: a row removed", kWalk},
        {Users, Insert, "regprocessing",
         "cploccode npctrid npappltypeid ncategoryid npregprocid dapprecptdate vctrrefno bmanualrecpt "
         "vreceiptno ntypeid nsubtypeid nclassapplied vappname vappaddress vremarks vfkuserid "
         "dlast_update_date",
         "Receive Application Form (frmReceiveApplForm): Save of a new application", kWalk},
        {Users, Update, "regprocessing", "nclassapproved dapproveddate",
         "Board approval (frmMgmtBoardApproval): a decision copies the approved class and its date to the "
         "application",
         kWalk},
        {Users, Update, "regprocessing", "vappname vappaddress vctrrefno",
         "Change of Basic Info (frmChangeInfo): the applicant's name and address, and a rename of the "
         "reference",
         kWalk},
        {Users, Update, "regprocessing", "vfkuserid dlast_update_date",
         "Change of Basic Info and Board approval: every change of it carries the clerk and the day", kWalk},
        {Users, Update, "regprocessing", "nsubtypeid",
         "Checklist Entry (frmCheckListEntry): the sub-type the clerk picks for the application",
         "controls:frmCheckListEntry"},
        {Users, Update, "regprocessing", "dapprecptdate vremarks",
         "Receive Application Form (frmReceiveApplForm): Save after Edit of the date received and the "
         "remarks",
         "controls:frmReceiveApplForm"},
        {Users, Update, "regprocessing", "ncategoryid nclassapplied",
         "Change of Basic Info (frmChangeInfo): the category and the class applied for",
         "controls:frmChangeInfo"},
        {Users, Delete, "regprocessing", "",
         "Receive Application Form (frmReceiveApplForm): Delete of an application received by mistake",
         kWalk},
        {Users, Insert, "regprofessional_qualif", "cploccode vprof_qualify_name vfkuserid dlast_update_date",
         "Qualifications (frmQualificationMaster): a new row", kWalk},
        {Users, Update, "regprofessional_qualif", "vprof_qualify_name dlast_update_date vfkuserid",
         "Qualifications (frmQualificationMaster): a changed row, which carries the clerk and the day",
         "controls:frmQualificationMaster"},
        {Users, Update, "regprofessional_qualif", "cploccode",
         "Qualifications (frmQualificationMaster): a changed row carries the clerk's location",
         "suite:tst_gridmaster"},
        {Users, Delete, "regprofessional_qualif", "",
         "Qualifications (frmQualificationMaster): a row removed", kWalk},
        {Users, Insert, "regstaffpbdtls",
         "cploccode npctrid npsno vfkrefno vpportno dpportidate dpportvdate nissueplace vpermitno nyrsexp "
         "navgsize nmaxsize vfkuserid dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): a new row", kWalk},
        {Users, Update, "regstaffpbdtls",
         "vpportno dpportidate dpportvdate nissueplace vpermitno nyrsexp navgsize nmaxsize vfkuserid "
         "dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): a changed row", "controls:frmPerBioDataStaff"},
        {Users, Delete, "regstaffpbdtls", "", "Staff biodata (frmPerBioDataStaff): a row removed", kWalk},
        {Users, Insert, "regstafftrgdet",
         "cploccode npctrid vfkrefno nfkshareid dfromdate dtodate vinstname vcertaward vfkuserid "
         "dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): the training: a new row", kWalk},
        {Users, Update, "regstafftrgdet",
         "dfromdate dtodate vinstname vcertaward vfkuserid dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): the training: a changed row", "controls:frmPerBioDataStaff"},
        {Users, Delete, "regstafftrgdet", "",
         "Staff biodata (frmPerBioDataStaff): the training: a row removed", kWalk},
        {Users, Insert, "regstaffwrkexp",
         "cploccode npctrid vfkrefno nfkshareid dfromdate dtodate vemployer vposition vduties vfkuserid "
         "dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): the work experience: a new row", kWalk},
        {Users, Update, "regstaffwrkexp",
         "dfromdate dtodate vemployer vposition vduties vfkuserid dlast_update_date",
         "Staff biodata (frmPerBioDataStaff): the work experience: a changed row",
         "controls:frmPerBioDataStaff"},
        {Users, Delete, "regstaffwrkexp", "",
         "Staff biodata (frmPerBioDataStaff): the work experience: a row removed", kWalk},
        {Users, Insert, "regstatus", "cploccode vstatusdesc vfkuserid dlast_update_date",
         "Application statuses (frmRegStatus): a new row", kWalk},
        {Users, Update, "regstatus", "vstatusdesc cploccode dlast_update_date vfkuserid",
         "Application statuses (frmRegStatus): a changed row, which carries the clerk, his location and the "
         "day",
         "controls:frmRegStatus"},
        {Users, Delete, "regstatus", "", "Application statuses (frmRegStatus): a row removed", kWalk},
        {Users, Insert, "regtempregctrprj",
         "cploccode dlast_update_date dprojexpdate dprojstdate ncontval nfkloccode npctrid npregprocid "
         "vawardauth vclient vcurrencytype vfkuserid vprojname vworkscope",
         "Temporary registration (frmTempRegApplicantDetails): the project: a new row",
         "suite:tst_appdetailtables"},
        {Users, Update, "regtempregctrprj",
         "dlast_update_date dprojexpdate dprojstdate ncontval nfkloccode vawardauth vclient vcurrencytype "
         "vfkuserid vprojname vworkscope",
         "Temporary registration (frmTempRegApplicantDetails): the project: a changed row",
         "controls:frmTempRegApplicantDetails"},
        {Users, Delete, "regtempregctrprj", "",
         "Temporary registration (frmTempRegApplicantDetails): the project: a row removed",
         "suite:tst_tempregfile"},
        {Users, Insert, "regtempregeqpdet",
         "cploccode dlast_update_date npctrid npregprocid npsno veqptype vfkuserid",
         "Temporary registration (frmTempRegApplicantDetails): the equipment: a new row",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregeqpdet", "cowned deqpm_date nfkeqpid veqpmodel veqpregno vremarks",
         "Temporary registration (frmTempRegApplicantDetails): the equipment: a new row",
         "suite:tst_tempregfile"},
        {Users, Update, "regtempregeqpdet",
         "cowned deqpm_date dlast_update_date nfkeqpid veqpmodel veqpregno veqptype vfkuserid vremarks",
         "Temporary registration (frmTempRegApplicantDetails): the equipment: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regtempregeqpdet", "",
         "Temporary registration (frmTempRegApplicantDetails): the equipment: a row removed",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregfirmexp",
         "cploccode dlast_update_date npctrid npprojsno vfkuserid vprojname",
         "Temporary registration (frmTempRegApplicantDetails): the firm's experience: a new row",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregfirmexp",
         "cmainctr dprojendate dprojstdate nextdays nfinsum nfkloccode norigsum vclntadd vclntname vcondtls "
         "vremarks",
         "Temporary registration (frmTempRegApplicantDetails): the firm's experience: a new row",
         "suite:tst_tempregfile"},
        {Users, Update, "regtempregfirmexp",
         "cmainctr dlast_update_date dprojendate dprojstdate nextdays nfinsum nfkloccode norigsum vclntadd "
         "vclntname vcondtls vfkuserid vprojname vremarks",
         "Temporary registration (frmTempRegApplicantDetails): the firm's experience: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regtempregfirmexp", "",
         "Temporary registration (frmTempRegApplicantDetails): the firm's experience: a row removed",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregothprjcont",
         "cploccode dlast_update_date npctrid npregprocid npsno nsourcetag vctrregno vfkuserid",
         "Temporary registration (frmTempRegApplicantDetails): the project's other parties: a new row",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregothprjcont", "vsourcename",
         "Temporary registration (frmTempRegApplicantDetails): the project's other parties: a new row",
         "suite:tst_tempregfile"},
        {Users, Update, "regtempregothprjcont",
         "dlast_update_date nsourcetag vctrregno vfkuserid vsourcename",
         "Temporary registration (frmTempRegApplicantDetails): the project's other parties: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regtempregothprjcont", "",
         "Temporary registration (frmTempRegApplicantDetails): the project's other parties: a row removed",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregprofile", "cploccode npctrid vrepname vfkuserid dlast_update_date",
         "Temporary registration (frmTempRegApplicantDetails): the profile: a new row", kWalk},
        {Users, Insert, "regtempregprofile",
         "dcertcompdate ncountryid ncountryid_ho nregionid_ho nregionid_lo vcertcompno vcertincno vemail "
         "vfax vphysicaladd_lo vpostaladd_ho vpostaladd_lo vtelephone_ho vtelex vtownvill_ho vtownvill_lo "
         "vwebsite",
         "Temporary registration (frmTempRegApplicantDetails): the profile: a new row",
         "suite:tst_appdetailtables"},
        {Users, Update, "regtempregprofile",
         "vrepname dcertcompdate ncountryid ncountryid_ho nregionid_ho nregionid_lo vcertcompno vcertincno "
         "vemail vfax vphysicaladd_lo vpostaladd_ho vpostaladd_lo vtelephone_ho vtelex vtownvill_ho "
         "vtownvill_lo vwebsite vfkuserid dlast_update_date",
         "Temporary registration (frmTempRegApplicantDetails): the profile: a changed row",
         "controls:frmTempRegApplicantDetails"},
        {Users, Delete, "regtempregprofile", "",
         "Temporary registration (frmTempRegApplicantDetails): the profile: a row removed", kWalk},
        {Users, Insert, "regtempregstaffreq",
         "cploccode dlast_update_date npctrid npregprocid npsno vfkuserid vstaffname",
         "Temporary registration (frmTempRegApplicantDetails): the staff required: a new row",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtempregstaffreq",
         "cpermanent nfkcountryid nfkqualifid nnoyrs ntotexp vposition vremarks",
         "Temporary registration (frmTempRegApplicantDetails): the staff required: a new row",
         "suite:tst_tempregfile"},
        {Users, Update, "regtempregstaffreq",
         "cpermanent dlast_update_date nfkcountryid nfkqualifid nnoyrs ntotexp vfkuserid vposition vremarks "
         "vstaffname",
         "Temporary registration (frmTempRegApplicantDetails): the staff required: a changed row",
         "suite:tst_appdetailtables"},
        {Users, Delete, "regtempregstaffreq", "",
         "Temporary registration (frmTempRegApplicantDetails): the staff required: a row removed",
         "suite:tst_appdetailtables"},
        {Users, Insert, "regtfuregbank",
         "cploccode npctrid vfkrefno npappltypeid vbankadd1 vbankadd2 vbankadd3 vbankadd4 vbankname "
         "vfkuserid dlast_update_date",
         "Applicant details and temporary registration: the bankers: a new row", kWalk},
        {Users, Update, "regtfuregbank", "vfkrefno",
         "Temporary registration (frmTempRegApplicantDetails): a file deleted hands the bankers stamped with "
         "its reference to the contractor's other application there",
         "suite:tst_tempregfile"},
        {Users, Update, "regtfuregbank",
         "vbankname vbankadd1 vbankadd2 vbankadd3 vbankadd4 vfkuserid dlast_update_date",
         "Applicant details and temporary registration: the bankers: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regtfuregbank", "",
         "Applicant details and temporary registration: the bankers: a row removed", kWalk},
        {Users, Insert, "regtfuregshareholders",
         "npsno cploccode npctrid vfkrefno nappltypeid ctechdir nnoofshares npershares nfkcountryid "
         "nfkqualifid vfname vmname vsurname vfkuserid dlast_update_date",
         "Applicant details and temporary registration: the shareholders: a new row", kWalk},
        {Users, Update, "regtfuregshareholders", "vfkrefno",
         "Temporary registration (frmTempRegApplicantDetails): a file deleted hands the shareholders stamped "
         "with its reference to the contractor's other application there",
         "suite:tst_tempregfile"},
        {Users, Update, "regtfuregshareholders",
         "ctechdir dlast_update_date nfkcountryid nfkqualifid nnoofshares npershares vfkuserid vfname vmname "
         "vsurname",
         "Applicant details and temporary registration: the shareholders: a changed row",
         "controls:frmFstRegUpgrdApplicantDetails"},
        {Users, Delete, "regtfuregshareholders", "",
         "Applicant details and temporary registration: the shareholders: a row removed", kWalk},
        {Users, Insert, "tblcontrolid",
         "cploccode npctrlid cptype vmoduleid vtblname nprepostfix vprefixval vpostfixval bdateincluded "
         "nsqstartno nlastincreno vfkuserid dlast_update_date",
         "Reference-number definitions (frmControl): a new row", kWalk},
        {Users, Update, "tblcontrolid", "nlastincreno vfkuserid dlast_update_date",
         "Receive Application Form (frmReceiveApplForm): a new application takes the next number of its "
         "definition's counter",
         kWalk},
        {Users, Delete, "tblcontrolid", "", "Reference-number definitions (frmControl): a row removed",
         kWalk},

        // The administrators, with the tool: what its commands write themselves (a user's role,
        // row and rights go through the keeper's functions).
        {Administrators, Select, "security_users", "",
         "vekreg-admin finds the user a command names (set-employee) and lists the users", ""},
        {Administrators, Select, "aclocations", "",
         "vekreg-admin checks that a location is recorded (add-location, add-user, add-receipt)", ""},
        {Administrators, Select, "employee", "", "vekreg-admin set-employee checks the employee code", ""},
        {Administrators, Insert, "aclocations", "cploccode vlocname dlast_update_date",
         "vekreg-admin add-location", kTool},
        {Administrators, Insert, "accashierreceipts",
         "vreceiptno cploccode namount dreceiptdate vpaidby vfkuserid dlast_update_date",
         "vekreg-admin add-receipt", kTool},
        {Administrators, Update, "security_users", "cemp_code vfkuserid dlast_update_date",
         "vekreg-admin set-employee", kTool},

        // The role keeper: what its functions write, which only they run as it.
        {RoleKeeper, Select, "security_users", "", "its functions find and list the users' rows", ""},
        {RoleKeeper, Insert, "security_users", "name cemp_code cploccode bactive vfkuserid dlast_update_date",
         "vek_user_create and vek_user_row write a new user's row", kKeeper},
        {RoleKeeper, Update, "security_users", "cploccode cemp_code bactive vfkuserid dlast_update_date",
         "vek_user_create gives a row without a role its role, vek_user_login marks a user active or not",
         kKeeper},
        {RoleKeeper, Delete, "security_users", "", "vek_user_row_remove removes a row that names no user",
         kKeeper},
        {RoleKeeper, Select, "acmodulerights", "", "vek_user_row_remove finds the rights of a row it removes",
         ""},
        {RoleKeeper, Delete, "acmodulerights", "",
         "vek_user_row_remove removes the rights of a row it removes", kKeeper},
        {RoleKeeper, Select, "aclocations", "",
         "vek_user_location checks a user's location, vek_user_list names it", ""},
        {RoleKeeper, Select, "vek_administrators_lock", "", "vek_administrators_lock finds the lock's row",
         ""},
        {RoleKeeper, Insert, "vek_administrators_lock", "id dlast_update_date",
         "vek_administrators_lock takes the administrators' lock", kKeeper},
        {RoleKeeper, Update, "vek_administrators_lock", "dlast_update_date",
         "vek_administrators_lock takes the administrators' lock", kKeeper},
    };
    // A reference to the one list, not a copy. The function is local to this source file, and
    // tableRights() is what reads it, turning the literals into strings of their own.
    return list;
}

} // namespace

// Gives the SQL keyword for a privilege, in capitals and without blanks around it, so a caller
// that builds a statement from it adds its own spacing. The column list of an INSERT or UPDATE
// right is not part of the result.
QString privilegeName(Privilege privilege)
{
    // There is no default case on purpose of the check it would hide: compilers that warn about
    // unhandled enumerators can then point here when Privilege gains a value. The bare names
    // Select, Insert, Update and Delete are usable because of the using enum declaration above.
    switch (privilege) {
    case Select:
        return QStringLiteral("SELECT");
    case Insert:
        return QStringLiteral("INSERT");
    case Update:
        return QStringLiteral("UPDATE");
    case Delete:
        return QStringLiteral("DELETE");
    }
    // Reached only for a value outside the four cases, such as one cast from a number. The null
    // string is no SQL keyword, so a caller that might pass such a value must test for it before
    // using the result in a statement.
    return QString();
}

// Returns every right as owning strings: first the users' reads from kUsersRead, then the entries
// in the order they are written. Rights are neither merged nor sorted, nor are duplicates removed.
// For country the users get five items: one Select, two Inserts with two columns each, one Update
// with three columns and one Delete. A caller that wants the full column set of a privilege must
// therefore collect all the items with the same grantee, privilege and table.
const QList<TableRight>& tableRights()
{
    // The lambda runs once, when the function is first called, and its result initialises the
    // constant list. C++ makes other threads that arrive during that first call wait until it is
    // complete, so no caller sees a half-filled list and no lock is needed here.
    static const QList<TableRight> rights = [] {
        QList<TableRight> out;
        // Each name becomes a Select for the users with no columns, one shared reason and an empty
        // proof. The string is joined from adjacent literals just like the column lists, so a
        // piece that loses its closing blank costs two tables their read: "regafterinspcritgrpdtl
        // " followed by "regappchklstdtls" would merge into one name that neither table has. Names
        // that occur twice would give two equal rights, as nothing filters them.
        for (const QString& table : words(kUsersRead))
            out.append({Users,
                        Select,
                        table,
                        {},
                        QStringLiteral("read by the windows, lists and reports"),
                        QString()});
        // One item for each entry, in the same order. words() turns the blank-separated columns
        // into a list, so "countryname exchangerate" becomes two names and the empty text of a
        // Select or Delete becomes an empty list. The values are passed by position, and the
        // table, the reason and the proof are all strings: a change in the order of the fields of
        // TableRight has to be followed here by hand, for the compiler would accept a mix-up.
        for (const Entry& e : entries())
            out.append({e.grantee, e.privilege, QString::fromLatin1(e.table), words(e.columns),
                        QString::fromLatin1(e.why), QString::fromLatin1(e.proof)});
        return out;
    }();
    // The same list for each caller. It is constant and stays valid until the program's static
    // objects are destroyed, so a caller may hold the reference instead of copying the list.
    return rights;
}

// The counterpart of tableRights(): tables and views for which no grantee has a right, each with
// the reason. None of the five names occurs in kUsersRead or in entries(). Keep it that way when
// editing: a table that gains a right no longer fits here, since its reason would then contradict
// the list of rights.
const QList<UnlistedTable>& tablesWithoutRights()
{
    // Each item is a name and a reason. The reasons show three ways to do without a right:
    // vek_migrations and vek_oldest_release are asked for through vek_schema_state(),
    // vek_rename_carries and vek_changed_elsewhere are used by the owner's triggers, and
    // vek_schema_version is a view that exists to refuse. A right given to the users on one of the
    // first four would open a direct way around that function or those triggers.
    static const QList<UnlistedTable> tables{
        {QStringLiteral("vek_migrations"),
         QStringLiteral("the migrations applied: users ask for them through vek_schema_state()")},
        {QStringLiteral("vek_oldest_release"),
         QStringLiteral("the oldest release of the program that may use the database: users ask for it "
                        "through vek_schema_state()")},
        {QStringLiteral("vek_schema_version"),
         QStringLiteral(
             "where the first release's programs look for the migrations: a view that refuses them "
             "in words")},
        {QStringLiteral("vek_rename_carries"),
         QStringLiteral("the rows a rename carries: read by the owner's trigger that carries them")},
        {QStringLiteral("vek_changed_elsewhere"),
         QStringLiteral(
             "what a user's transaction changed at another location: written and read by the owner's "
             "triggers that judge it")},
    };
    // Like the list of rights, this is one constant list built on the first call and handed out by
    // reference.
    return tables;
}

} // namespace vek::roles
