// Codes that other rows use cannot be deleted: one case for every column that names a code.
// Through a window the refusal says "Related Records Exists.Cannot Delete", deletes nothing and
// keeps the user's edits; an unused code is deleted. Codes whose windows come later are refused
// by the database itself. The fixed codes the program names by id are refused the same way.

#include "MasterDriver.h"

#include "masters/ContractorTypes.h"
#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "shell/Session.h"

using namespace vek;
using namespace vek::test;

namespace {

// A main type and a class that rows needing them (besides the code under test) can name.
constexpr qint64 kType = 901;
// The value 901 is also written out in the SQL of the data rows below, so these two constants and
// that text must change together. The two keys may be equal because they belong to different
// tables.
constexpr qint64 kClass = 901;
// The parent group of the after-inspection items: seedCode stores items under it and openAt
// selects it in the window. Both must name the same group, or the seeded rows would not be among
// those the window is asked for.
constexpr qint64 kFinanceGroup = 45;

// Names the table and columns from which the helpers below build their SQL. The table in codeOf
// fills it by position, so the order of the fields matters. An empty flag or number makes seedCode
// leave that column out.
struct Code
{
    QString table;
    QString key;
    QString desc;
    QString flag;   // 'Y'/'N' column, if any
    QString number; // a column that must hold a number, if any
};

// The code table kept by each window, and by the stores of the codes whose windows come later.
Code codeOf(const QString& where)
{
    // Built on the first call and shared by later ones. Entries that start with "frm" are names
    // that openAt can open; the test tells the two kinds apart by that prefix, so a new store
    // entry must not start with it.
    static const QHash<QString, Code> codes = {
        {QStringLiteral("frmCntrctClass"), {"regContrClass", "npClassId", "vClassDesc", "bActive", {}}},
        {QStringLiteral("frmCntrctCategory"),
         {"regContrCat", "npCategoryId", "vCatDesc", "cActive", "nMaxClasses"}},
        {QStringLiteral("frmAppLType"), {"regApplTypes", "npApplTypeId", "vApplTypeDesc", "cActive", {}}},
        {QStringLiteral("frmRegStatus"), {"regStatus", "npRegStausID", "vStatusDesc", {}, {}}},
        {QStringLiteral("frmCntctStatus"), {"regCtrStatusMaster", "npCtrStausID", "vCtrStatusDesc", {}, {}}},
        {QStringLiteral("frmQualificationMaster"),
         {"regProfessional_Qualif", "npProf_Qualify_Code", "vProf_Qualify_Name", {}, {}}},
        {QStringLiteral("frmRegion"), {"region", "Region_Code", "Region_Name", {}, {}}},
        {QStringLiteral("frmCountryMaster"), {"Country", "CountryCode", "CountryName", {}, {}}},
        {QStringLiteral("frmAfterInspMaster"),
         {"regAfterInspCritGrpDtl", "npCritGrpDtlID", "vCritGrpDtlDesc", {}, {}}},
        {QStringLiteral("types"), {"regContrTypes", "npTypeId", "vTypeDesc", {}, {}}},
        {QStringLiteral("criteria groups"), {"regCritGrpMstr", "npCritGrpId", "vCritGrpName", {}, {}}},
        {QStringLiteral("criteria items"), {"regCritGrpDtl", "npCritDtlID", "vCritDetlDesc", {}, {}}},
    };
    // An unknown name yields a Code with empty strings, which would give SQL without a table name,
    // so a new `where` needs its entry above first.
    return codes.value(where);
}

// Looked up by name because init inserts LANDIA without giving its CountryCode. When no such
// country is stored, the null result turns into 0.
qint64 countryId()
{
    return scalarOf(QStringLiteral("SELECT CountryCode FROM Country WHERE CountryName = 'LANDIA'"))
        .toLongLong();
}

// Stores a code named `text` where `where` keeps it; returns its key.
qint64 seedCode(const QString& where, const QString& text)
{
    // Columns and values grow in step, so that value i belongs to column i. For
    // "frmCntrctCategory" the statement becomes INSERT INTO regContrCat
    // (vCatDesc,cActive,nMaxClasses) VALUES (?,?,?) with the text, "Y" and 5.
    const Code c = codeOf(where);
    QStringList cols{c.desc};
    QVariantList values{text};
    if (!c.flag.isEmpty()) {
        cols << c.flag;
        values << QStringLiteral("Y");
    }
    // The test does not look at the number again; 5 just gives the column a value.
    if (!c.number.isEmpty()) {
        cols << c.number;
        values << 5;
    }
    // Some tables need more than a description: a region names its country and an after-inspection
    // item its group. These are the same parents that openAt selects.
    if (where == QLatin1String("frmRegion")) {
        cols << QStringLiteral("Country_Code");
        values << countryId();
    } else if (where == QLatin1String("frmAfterInspMaster")) {
        cols << QStringLiteral("nfkCritGrpID");
        values << kFinanceGroup;
    } else if (where == QLatin1String("types")) {
        // The key of a contractor type is supplied here instead of being left to the table. Since
        // init has already stored type 901, the next key is at least 902 and cannot collide with
        // it. The main type of 0 matches the row from init.
        cols << QStringLiteral("npTypeId") << QStringLiteral("nMainTypeId");
        values << scalarOf(QStringLiteral("SELECT MAX(npTypeId) + 1 FROM regContrTypes")) << 0;
    }
    QStringList marks;
    // One placeholder for each column, so the count stays right whichever branches ran above.
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    execSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, cols.join(u','), marks.join(u',')),
            values);
    // The key is read back by description, so `text` must not already be in the table, or the key
    // of another row could be returned.
    return scalarOf(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.key, c.table, c.desc), {text})
        .toLongLong();
}

int stored(const QString& where, const QVariant& key)
{
    // Counts by primary key, so the result is 1 while the code is stored and 0 once it is gone.
    const Code c = codeOf(where);
    return scalarOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.key), {key})
        .toInt();
}

std::unique_ptr<frmGridMaster> openAt(const QString& window)
{
    // The casts below give null for windows of another class, which therefore come back just as
    // they were opened. The two windows that depend on a parent get it selected here, before the
    // test looks for rows by their text.
    auto w = openMaster(window);
    if (auto* r = qobject_cast<frmRegion*>(w.get()))
        r->dcbCountry->setBoundValue(countryId());
    if (auto* a = qobject_cast<frmAfterInspMaster*>(w.get()))
        a->cmbCrtGroup->setBoundValue(kFinanceGroup);
    return w;
}

// Deletes a code the way a user does where no window keeps it yet.
DbError deleteWithoutWindow(const QString& where, qint64 key)
{
    // Both branches report through the same DbError, which tests as false when the deletion
    // succeeded. Contractor types go through their store, the criteria groups and items through a
    // plain DELETE.
    DbError e;
    if (where == QLatin1String("types")) {
        ContractorMainType type; // not read: deleted as it stands
        type.id = key;
        ContractorTypeStore(cnVEK()).deleteMainTypes({type}, &e);
        return e;
    }
    const Code c = codeOf(where);
    // Runs directly on the connection and not through execSql, which stops the test on a failing
    // statement: here a failure is often the result the test wants to examine.
    cnVEK().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.key), {key}, &e);
    return e;
}

} // namespace

// Qt Test calls init before each data row, so a code or a using row left by one case cannot affect
// the next.
class TestCodesInUse : public QObject
{
    Q_OBJECT

private slots:
    // Rows added in initTestCase_data are global data in Qt Test, so the cases below are repeated
    // for each of them.
    void initTestCase_data() { addEngines(); }
    void init()
    {
        // The fresh database has to come first, as the inserts below must land in it.
        useFreshDatabase();
        signIn(QStringLiteral("LOC1"), QStringLiteral("tester"));
        // Types and classes are themselves checked references in several tables, so both 901 rows
        // must exist before a using row can name them.
        execSql(
            QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, nMainTypeId) VALUES (?, 'T', 0)"),
            {kType});
        execSql(QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc) VALUES (?, 'C')"),
                {kClass});
        execSql(QStringLiteral("INSERT INTO Country (CountryName) VALUES ('LANDIA')"));
    }

    void aCodeInUseIsNotDeleted_data();
    void aCodeInUseIsNotDeleted();
};

// Qt Test pairs this with the test function by the _data suffix. The column names and types
// declared here must match the QFETCH lines there.
void TestCodesInUse::aCodeInUseIsNotDeleted_data()
{
    QTest::addColumn<QString>("where");   // the window, or the code table's store
    QTest::addColumn<QString>("useSql");  // a row that uses the code `?`; empty: a fixed code
    QTest::addColumn<qint64>("fixedKey"); // the fixed code refused (0: a code of the test's own)

    // The SQL must hold exactly one `?`, since the test binds a single value, the key of the code.
    // The zero is written as qint64(0) because Qt Test checks the type of the data against the
    // declared column, and a plain int would not match.
    const auto use = [](const char* name, const char* where, const char* sql) {
        QTest::newRow(name) << QString::fromLatin1(where) << QString::fromLatin1(sql) << qint64(0);
    };
    // The empty SQL means that the test adds no using row, so the code must be refused without
    // one.
    const auto fixed = [](const char* name, const char* where, qint64 key) {
        QTest::newRow(name) << QString::fromLatin1(where) << QString() << key;
    };
    // Classes.
    use("regFinExpReq.nfkCntrClassId", "frmCntrctClass",
        "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId) "
        "VALUES ('L', ?, '2024-01-01', 1, 901)");
    use("regClassLimit.nfkCntrClassId", "frmCntrctClass",
        "INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date) "
        "VALUES ('L', 901, ?, '2024-01-01')");
    // Criteria item 28 is not seeded by init. As nfkCritDtlId is a reference with a case of its
    // own below, the fresh database has to hold that item already.
    use("regCheckListDtl.nfkClassId", "frmCntrctClass",
        "INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, nfkClassId) "
        "VALUES ('L', 1, 1, 28, ?)");
    use("regFinExpCal.nfkClassId", "frmCntrctClass",
        "INSERT INTO regFinExpCal (nfkClassId, nCalTag) VALUES (?, 1)");
    use("tblFeeMaster.nClassID", "frmCntrctClass",
        "INSERT INTO tblFeeMaster (nFeeHdId, nClassID) VALUES (1, ?)");
    use("regMBMeetDtls.nClassApplied", "frmCntrctClass",
        "INSERT INTO regMBMeetDtls (npSNo, nRegProcID, nClassApplied) VALUES (1, 1, ?)");
    // Leaves nClassApplied out, so the refusal can come from nClassApproved alone. Where a table
    // names the same kind of code in several columns, each column gets its own case for this
    // reason.
    use("regMBMeetDtls.nClassApproved", "frmCntrctClass",
        "INSERT INTO regMBMeetDtls (npSNo, nRegProcID, nClassApproved) VALUES (1, 1, ?)");
    use("regfUDtls.nUpgrdClass", "frmCntrctClass",
        "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nUpgrdClass) VALUES ('L', 1, 'R1', "
        "11, ?)");
    use("regFUReferees.nfkClassID", "frmCntrctClass",
        "INSERT INTO regFUReferees (cpLocCode, npCtrID, vfkRefNo, nfkApplId, nfkClassID) VALUES ('L', 1, "
        "'R1', 11, ?)");
    use("regProcessing.nClassApplied", "frmCntrctClass",
        "INSERT INTO regProcessing (npCtrId, npRegProcId, nClassApplied) VALUES (1, 1, ?)");
    // Categories.
    use("regProcessing.nCategoryId", "frmCntrctCategory",
        "INSERT INTO regProcessing (npCtrId, npRegProcId, nCategoryId) VALUES (1, 1, ?)");
    // Application type 11 and criteria group 32 must come with the fresh database, because those
    // columns are references too, with their own cases.
    use("regCheckList.nfkCategoryId", "frmCntrctCategory",
        "INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, nfkCritgrpId, "
        "dWef_date) "
        "VALUES ('L', 1, 11, ?, 32, '2024-01-01')");
    use("tblFeeMaster.nCategoryID", "frmCntrctCategory",
        "INSERT INTO tblFeeMaster (nFeeHdId, nCategoryID) VALUES (1, ?)");
    use("regfUDtls.nCategoryId", "frmCntrctCategory",
        "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nCategoryId) VALUES ('L', 1, 'R1', "
        "11, ?)");
    use("regContractors.nfkCategoryId", "frmCntrctCategory",
        "INSERT INTO regContractors (vpRegNoId, nfkCategoryId) VALUES ('R1', ?)");
    // Application types.
    use("regCheckList.nfkApplTypeId", "frmAppLType",
        "INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, nfkCritgrpId, "
        "dWef_date) "
        "VALUES ('L', 1, ?, 1, 32, '2024-01-01')");
    use("regProcessing.npApplTypeId", "frmAppLType",
        "INSERT INTO regProcessing (npCtrId, npRegProcId, npApplTypeId) VALUES (1, 1, ?)");
    // Qualifications.
    use("regDirMinTechQlf.nfkQlfId", "frmQualificationMaster",
        "INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date, nfkQlfId) VALUES ('L', 901, "
        "'2024-01-01', ?)");
    use("regFUStaff.nQualifId", "frmQualificationMaster",
        "INSERT INTO regFUStaff (npSno, npCtrId, vfkRefNo, nfkApplID, nQualifId) VALUES (1, 1, 'R1', 11, ?)");
    use("regFUStaff.nConfQlfId", "frmQualificationMaster",
        "INSERT INTO regFUStaff (npSno, npCtrId, vfkRefNo, nfkApplID, nConfQlfId) VALUES (1, 1, 'R1', 11, "
        "?)");
    use("regTempregStaffreq.nfkQualifId", "frmQualificationMaster",
        "INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npSno, nfkQualifId) VALUES ('L', 1, 1, ?)");
    use("regTFURegShareholders.nfkQualifId", "frmQualificationMaster",
        "INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nfkQualifId) "
        "VALUES (1, 'L', 1, 'R1', ?)");
    // Regions.
    use("regfUDtls.nRegionID", "frmRegion",
        "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nRegionID) VALUES ('L', 1, 'R1', 11, "
        "?)");
    use("regTempregprofile.nRegionId_HO", "frmRegion",
        "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nRegionId_HO) VALUES ('L', 1, ?)");
    use("regTempregprofile.nRegionID_LO", "frmRegion",
        "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nRegionID_LO) VALUES ('L', 1, ?)");
    use("regTempregCtrprj.nfkLocCode", "frmRegion",
        "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, nfkLocCode) VALUES ('L', 1, 1, ?)");
    // Countries.
    use("regTempregprofile.nCountryId_HO", "frmCountryMaster",
        "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nCountryId_HO) VALUES ('L', 1, ?)");
    use("regTempregprofile.nCountryId", "frmCountryMaster",
        "INSERT INTO regTempregprofile (cpLocCode, npCtrId, nCountryId) VALUES ('L', 1, ?)");
    use("regTempregStaffreq.nfkCountryId", "frmCountryMaster",
        "INSERT INTO regTempregStaffreq (cpLocCode, npCtrId, npSno, nfkCountryId) VALUES ('L', 1, 1, ?)");
    // The column has the same name as in regTempregCtrprj, but there it holds a region and here a
    // country, so the second argument differs.
    use("regTempregFirmexp.nfkLocCode", "frmCountryMaster",
        "INSERT INTO regTempregFirmexp (cpLocCode, npCtrId, npProjSno, nfkLocCode) VALUES ('L', 1, 1, ?)");
    // After-inspection checklist items.
    use("regAppChkLstDtlsAfterInsp.nfkCritDtlId", "frmAfterInspMaster",
        "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId) VALUES ('L', 'R1', ?)");
    // Contractor types (the window's own test drives the window).
    use("regFinExpReq.nfkTypeId", "types",
        "INSERT INTO regFinExpReq (cpLocCode, nfkCntrClassId, dWef_date, nReqTag, nfkTypeId) "
        "VALUES ('L', 901, '2024-01-01', 1, ?)");
    // The counterpart of the regClassLimit case for classes: the placeholder now stands for the
    // type, and the fixed 901 is the class from init.
    use("regClassLimit.nfkCntrTypeId", "types",
        "INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date) "
        "VALUES ('L', ?, 901, '2024-01-01')");
    use("regDirMinTechQlf.npfkTypeId", "types",
        "INSERT INTO regDirMinTechQlf (cpLocCode, npfkTypeId, dpWef_date) VALUES ('L', ?, '2024-01-01')");
    use("regProcessing.nSubTypeId", "types",
        "INSERT INTO regProcessing (npCtrId, npRegProcId, nSubTypeId) VALUES (1, 1, ?)");
    use("tblFeeMaster.nTypeID", "types", "INSERT INTO tblFeeMaster (nFeeHdId, nTypeID) VALUES (1, ?)");
    use("regContractors.nfkSubTypeId", "types",
        "INSERT INTO regContractors (vpRegNoId, nfkSubTypeId) VALUES ('R1', ?)");
    // Although npCtrlId is named like a key of its own table, it holds the key of a contractor
    // type, which is why the row belongs to "types".
    use("tblControlId.npCtrlId", "types",
        "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName) "
        "VALUES ('L', ?, 'T', 'REG', 'regProcessing')");
    // Criteria groups and items.
    use("regCheckList.nfkCritgrpId", "criteria groups",
        "INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, nfkCritgrpId, "
        "dWef_date) "
        "VALUES ('L', 1, 11, 1, ?, '2024-01-01')");
    // The item is filled in by the inner SELECT so that the one placeholder stays free for the
    // group. That needs at least one stored item; the test seeds "ITEM ZERO" first when it finds
    // this table name in the SQL.
    use("regAppChkLstDtlsAfterInsp.nfkCritGrpID", "criteria groups",
        "INSERT INTO regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, nfkCritDtlId, nfkCritGrpID) "
        "VALUES ('L', 'R1', (SELECT MIN(npCritGrpDtlID) FROM regAfterInspCritGrpDtl), ?)");
    use("regCritDistCls7.nfkCritGrpId", "criteria groups",
        "INSERT INTO regCritDistCls7 (npSno, nfkCritGrpId) VALUES (1, ?)");
    use("regCheckListDtl.nfkCritDtlId", "criteria items",
        "INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, nfkClassId) "
        "VALUES ('L', 1, 1, ?, 901)");
    use("regAppChkLstDtls.nfkCritDtlId", "criteria items",
        "INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, nfkCritDtlId) VALUES ('L', 1, 1, ?)");
    use("regFUEquip.nCritGrpDtlID", "criteria items",
        "INSERT INTO regFUEquip (npSNo, vfkRefNo, nfkApplId, nCritGrpDtlID) VALUES (1, 'R1', 11, ?)");
    use("regFUOffNService.nCritGrpDtlID", "criteria items",
        "INSERT INTO regFUOffNService (cpLocCode, nCritGrpDtlID, npCtrId, vfkRefNo, nfkApplId) "
        "VALUES ('L', ?, 1, 'R1', 11)");
    use("regTempregEqpdet.nfkEqpId", "criteria items",
        "INSERT INTO regTempregEqpdet (cpLocCode, npSno, nfkEqpId) VALUES ('L', 1, ?)");
    // The fixed codes.
    fixed("fixed category local", "frmCntrctCategory", 1);
    fixed("fixed application type review", "frmAppLType", 15);
    // The two status tables have no `use` row, so these fixed keys are their whole cover here. A
    // fixed key must be present in the fresh database, since the test reads its description and
    // expects the row to remain.
    fixed("fixed status stale", "frmRegStatus", 45);
    fixed("fixed contractor status suspended", "frmCntctStatus", 15);
    // These two are not window names, so the test deletes them directly and expects a foreign key
    // error from the database.
    fixed("fixed criteria group finance", "criteria groups", 45);
    fixed("fixed criteria item years of experience", "criteria items", 29);
}

void TestCodesInUse::aCodeInUseIsNotDeleted()
{
    // Each case has a code that must be refused and a spare that must go, so a rule that refused
    // every deletion would fail as well. Names starting with "frm" are driven through their
    // window, the others through deleteWithoutWindow.
    QFETCH(QString, where);
    QFETCH(QString, useSql);
    QFETCH(qint64, fixedKey);
    const Code c = codeOf(where);
    if (where == QLatin1String("frmAfterInspMaster") ||
        useSql.contains(QLatin1String("regAfterInspCritGrpDtl")))
        seedCode(QStringLiteral("frmAfterInspMaster"), QStringLiteral("ITEM ZERO"));
    // A fixed code is already stored, so it is taken by its key; otherwise a code named USED is
    // made. The using row can be inserted only after this, as it needs the key.
    const qint64 used = fixedKey ? fixedKey : seedCode(where, QStringLiteral("USED"));
    const qint64 spare = seedCode(where, QStringLiteral("SPARE"));
    if (!useSql.isEmpty())
        execSql(useSql, {used});

    if (!where.startsWith(QLatin1String("frm"))) {
        // The kind of the error is compared, not just its presence, so a misspelt column or
        // another failure does not pass for a refusal.
        const DbError e = deleteWithoutWindow(where, used);
        QCOMPARE(e.kind, DbErrorKind::ForeignKey);
        QCOMPARE(stored(where, used), 1);
        QVERIFY(!deleteWithoutWindow(where, spare));
        QCOMPARE(stored(where, spare), 0);
        return;
    }

    // All codes are seeded before the window opens, so that they are there when it loads its rows.
    // OTHER serves as the innocent row in the batch below.
    seedCode(where, QStringLiteral("OTHER"));
    // Gives "USED" for a seeded code and the stored description for a fixed one. The grid row is
    // found by this text, not by the key.
    const QString usedText =
        scalarOf(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.desc, c.table, c.key), {used})
            .toString();
    // Set up before the window opens and cleared afterwards, so that messages shown while opening
    // do not count in the comparisons below.
    Messages messages;
    auto w = openAt(where);
    MasterDriver d(w.get());
    messages.clear();
    if (where == QLatin1String("frmRegion")) {
        // The region window deletes a stored region at once.
        d.makeCurrent(d.rowOf(usedText));
        // The answer has to be waiting before the click, because the question is asked while the
        // click is being handled.
        messages.answer(vb::Yes);
        d.click("cmdDelete");
        // The order counts: first the question, then the refusal. Nothing is cleared in between,
        // unlike in the batch below.
        QCOMPARE(messages.texts(), (QStringList{gridmaster::kConfirmDelete, gridmaster::kRelatedRecords}));
        QCOMPARE(messages.last().icon, int(vb::Critical));
        QCOMPARE(stored(where, used), 1);
        QVERIFY(d.rowOf(usedText) >= 0);
        d.makeCurrent(d.rowOf(QStringLiteral("SPARE")));
        messages.answer(vb::Yes);
        d.click("cmdDelete");
        QCOMPARE(stored(where, spare), 0);
        return;
    }
    // One batch: the deletion of the code in use and a change of another row.
    d.makeCurrent(d.rowOf(usedText));
    // Here the button only marks the row as deleted in the grid, and the database is asked at
    // Save.
    messages.answer(vb::Yes);
    d.click("cmdDelete");
    // The row is looked up again by its text, since the deletion above has taken a row out of the
    // grid and may have shifted the others.
    QVERIFY(d.typeDesc(d.rowOf(QStringLiteral("OTHER")), QStringLiteral("OTHER EDITED")));
    messages.clear();
    d.click("cmdSave");

    // Exactly one message may appear. A saved message beside the refusal would mean that part of
    // the batch was reported as done.
    QCOMPARE(messages.texts(), QStringList{gridmaster::kRelatedRecords});
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(stored(where, used), 1);
    // The batch is all or nothing: the change to OTHER was valid by itself, yet it must not reach
    // the table when the deletion in the same Save is refused.
    QCOMPARE(
        scalarOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'OTHER EDITED'").arg(c.table, c.desc))
            .toInt(),
        0);
    // The edits stay on the screen, to be saved again or cancelled.
    QVERIFY(d.button("cmdSave")->isEnabled());
    // The deleted row stays out of the grid although it is still stored, which shows that the
    // deletion is still pending.
    QCOMPARE(d.rowOf(usedText), -1);
    QVERIFY(d.rowOf(QStringLiteral("OTHER EDITED")) >= 0);

    // An unused code is deleted.
    d.click("cmdCancel");
    // Cancel must come before this. With the refused deletion still pending, the next Save would
    // be refused again and SPARE would stay.
    d.makeCurrent(d.rowOf(QStringLiteral("SPARE")));
    messages.answer(vb::Yes);
    d.click("cmdDelete");
    messages.clear();
    d.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{gridmaster::kSaved});
    QCOMPARE(stored(where, spare), 0);
    // Also shows that Cancel really dropped the pending deletion, as this Save would otherwise
    // have tried it again.
    QCOMPARE(stored(where, used), 1);
}

VEK_TEST_MAIN(TestCodesInUse)
#include "tst_codesinuse.moc"
