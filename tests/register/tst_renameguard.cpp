#include "Generator.h"
#include "TestSupport.h"
#include "applicant/ApplicantDetailsStore.h"
#include "biodata/BiodataStore.h"
#include "intake/ChecklistEntries.h"
#include "platform/db/SchemaInfo.h"
#include "shell/VEKDatEnv.h"
#include "tests/register/RegisterFixture.h"

#include <QSqlQuery>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

const QString kGuardOldRef = QStringLiteral("PFour/0042/2004");
const QString kNewRef = QStringLiteral("PFive/0042/2004");

// The not-registered first registration of `app` renamed to class Five.
BasicInfo renaming(const AppDetailKey& app)
{
    BasicInfo info;
    info.app = app;
    info.name = QStringLiteral("Acme Builders");
    info.categoryId = kCategory;
    info.classAppliedId = kClassFive;
    return info;
}

FirmProfile profile(const QString& town)
{
    FirmProfile p;
    p.postalAdd = QStringLiteral("PO Box 7");
    p.town = town;
    p.certIncNo = QStringLiteral("C-7");
    p.regStatus = QStringLiteral("Limited");
    return p;
}

// A place of business: a row of a grid the details save writes under the bound reference.
QList<DetailChanges> onePlace(const QString& address)
{
    DetailRow r;
    r.state = DetailRowState::New;
    r.values = {{QStringLiteral("nLocId"), 901}, {QStringLiteral("vLocAdd1"), address}};
    return {{DetailTable::Places, {r}}};
}

qint64 rowsUnder(const QString& refNo)
{
    return number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE vpRefNo = ?"), {refNo}) +
           number(QStringLiteral("SELECT COUNT(*) FROM regFUBusLocDtls WHERE vRefNo = ?"), {refNo});
}

// A row of an application's of `kind` saved under `ref` by the program's store of its window, for
// application 7 of LOC1 (the after-inspection answer of item 801, the biodata of director or key staff
// member 71): "" when it landed, else the refusal's text. How many of its rows hold `ref`, by
// `rowsUnder`.
QString saveRowOf(const QString& kind, const QString& ref)
{
    DbError e;
    bool saved = false;
    if (kind == QLatin1String("answers")) {
        ChecklistApplication app;
        app.locCode = QStringLiteral("LOC1");
        app.ctrId = 7;
        app.serial = 1;
        app.refNo = ref;
        saved = AfterInspChecklistStore(cnVEK()).save(
            app, {ChecklistLine{801, 0, false, QDate(), QStringLiteral("seen"), QStringLiteral("NA")}},
            QStringLiteral("tester"), QDate(2026, 5, 2), &e);
    } else if (kind == QLatin1String("director")) {
        DirectorBiodata d;
        d.birthPlace = QStringLiteral("Moshi");
        saved =
            BiodataStore(cnVEK(), PersonKind::Director)
                .saveDirector({QStringLiteral("LOC1"), 7, ref, 71}, d, {}, {}, QStringLiteral("tester"), &e);
    } else {
        StaffBiodata b;
        b.passportNo = QStringLiteral("P-71");
        saved = BiodataStore(cnVEK(), PersonKind::Staff)
                    .saveStaff({QStringLiteral("LOC1"), 7, ref, 71}, b, {}, {}, QStringLiteral("tester"), &e);
    }
    return saved ? QString() : e.text;
}

qint64 rowsOfUnder(const QString& kind, const QString& ref)
{
    const QString table = kind == QLatin1String("answers")    ? QStringLiteral("regAppChkLstDtlsAfterInsp")
                          : kind == QLatin1String("director") ? QStringLiteral("regPBDtls")
                                                              : QStringLiteral("regStaffPbDtls");
    return number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE vfkRefNo = ?").arg(table), {ref});
}

} // namespace

// The applicant details save against a rename of the same application's reference, and a rename
// over a generated database.
class TestRenameGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
    }

    // A details save bound before a rename is refused, and nothing lands under the old reference;
    // bound again (the new reference), it saves.
    void aSaveBoundBeforeARenameIsRefused()
    {
        seedCodes();
        sql(QStringLiteral("INSERT INTO region (Region_Code, Region_Name) VALUES (901, 'Coast')"));
        const AppDetailKey old = addApplication(QStringLiteral("LOC1"), 7, 1, kGuardOldRef);
        const RenameResult r = RenameReferenceNo(cnVEK()).save(renaming(old));
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        QCOMPARE(r.newRefNo, kNewRef);
        ApplicantDetailsStore store(cnVEK());
        DbError e;
        QVERIFY(
            !store.save(old, profile(QStringLiteral("Tanga")), onePlace(QStringLiteral("Old St")), {}, &e));
        QVERIFY2(e.message().contains(referencetext::kNoLongerNamed.arg(kGuardOldRef)),
                 qPrintable(e.message()));
        QCOMPARE(rowsUnder(kGuardOldRef), 0);
        QCOMPARE(rowsUnder(kNewRef), 0);
        AppDetailKey current = old;
        current.refNo = kNewRef;
        QVERIFY2(
            store.save(current, profile(QStringLiteral("Tanga")), onePlace(QStringLiteral("New St")), {}, &e),
            qPrintable(e.message()));
        QCOMPARE(rowsUnder(kNewRef), 2);
        // Another location's application of the same contractor and serial is not this one.
        AppDetailKey elsewhere = current;
        elsewhere.locCode = QStringLiteral("LOC2");
        QVERIFY(!store.save(elsewhere, profile(QStringLiteral("Moshi")), {}, {}, &e));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE cpLocCode = 'LOC2'")), 0);
    }

    // The stores of the other windows that write an application's rows by its reference check it under
    // the application's lock as the details save does: a save bound before a rename writes nothing and
    // is refused in the same words; bound again, it saves under the new reference.
    void aRowSaveBoundBeforeARenameIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("after-inspection answers") << "answers";
        QTest::newRow("a director's biodata") << "director";
        QTest::newRow("a key staff member's biodata") << "staff";
    }
    void aRowSaveBoundBeforeARenameIsRefused()
    {
        QFETCH(QString, kind);
        seedCodes();
        const AppDetailKey old = addApplication(QStringLiteral("LOC1"), 7, 1, kGuardOldRef);
        sql(QStringLiteral(
                "INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, nApplTypeID, "
                "vFname) VALUES (71, 'LOC1', 7, ?, 11, 'Eve')"),
            {kGuardOldRef});
        sql(QStringLiteral(
                "INSERT INTO regFUStaff (npSno, cpLocCode, npCtrId, vfkRefNo, nfkApplID, vStaffName) "
                "VALUES (71, 'LOC1', 7, ?, 11, 'Site Agent')"),
            {kGuardOldRef});
        const RenameResult r = RenameReferenceNo(cnVEK()).save(renaming(old));
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        QCOMPARE(saveRowOf(kind, kGuardOldRef), referencetext::kNoLongerNamed.arg(kGuardOldRef));
        QCOMPARE(rowsOfUnder(kind, kGuardOldRef), 0);
        QCOMPARE(rowsOfUnder(kind, kNewRef), 0);
        QCOMPARE(saveRowOf(kind, kNewRef), QString());
        QCOMPARE(rowsOfUnder(kind, kNewRef), 1);
    }

    // Two clerks at once: one renames the application, the other saves its details under the
    // reference it searched. Either the save landed first and its rows were renamed with the
    // rest, or it was refused: never a row left under the old reference.
    void aRenameRacingADetailsSave()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("several users at once: the shared server");
        seedCodes();
        sql(QStringLiteral("INSERT INTO region (Region_Code, Region_Name) VALUES (901, 'Coast')"));
        const AppDetailKey old = addApplication(QStringLiteral("LOC1"), 7, 1, kGuardOldRef);
        int refused = 0, landed = 0;
        for (int round = 0; round < 8; ++round) {
            sql(QStringLiteral("DELETE FROM regFUBusLocDtls"));
            sql(QStringLiteral("DELETE FROM regfUDtls"));
            sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ?, nClassApplied = ?"),
                {kGuardOldRef, kClassFour});
            bool saveRefused = false;
            const QStringList failures = atOnce(2, [&](Connection& cn, int clerk) {
                if (clerk == 0) {
                    const RenameResult r = RenameReferenceNo(cn).save(renaming(old));
                    return r.ok ? QString() : r.message + r.error.message();
                }
                DbError e;
                if (ApplicantDetailsStore(cn).save(old, profile(QStringLiteral("Tanga")),
                                                   onePlace(QStringLiteral("Race St")), {}, &e))
                    return QString();
                if (e.message().contains(referencetext::kNoLongerNamed.arg(kGuardOldRef))) {
                    saveRefused = true;
                    return QString();
                }
                return e.message();
            });
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
            QCOMPARE(rowsUnder(kGuardOldRef), 0);
            QCOMPARE(rowsUnder(kNewRef), saveRefused ? 0 : 2);
            if (saveRefused)
                ++refused;
            else
                ++landed;
        }
        qInfo("saves refused: %d, landed before the rename: %d", refused, landed);
    }

    // A generated database with every renamed column filled as well: after one application's
    // rename its old reference stands only in the declared exclusions (and in a registration
    // number equal to it, which follows the register's number, not the reference).
    void aGeneratedDatabaseKeepsTheOldReferenceOnlyWhereDeclared()
    {
        GeneratorOptions options;
        options.contractors = 30;
        options.applications = 200;
        options.batchSize = 100;
        options.location = QStringLiteral("LOC1");
        GeneratorCounts counts;
        DbError e;
        QVERIFY2(Generator(cnVEK(), options).run(&counts, &e), qPrintable(e.message()));
        // A registered first registration whose reference no other application carries.
        const QString pick = QStringLiteral(
            "SELECT p.npCtrId, p.npRegProcId, p.vCtrRefNo, p.nClassApplied FROM regProcessing p"
            " WHERE p.npApplTypeId = 11 AND EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = "
            "p.npCtrId)"
            " AND NOT EXISTS (SELECT 1 FROM regProcessing q WHERE q.vCtrRefNo = p.vCtrRefNo"
            " AND NOT (q.npCtrId = p.npCtrId AND q.npRegProcId = p.npRegProcId))"
            " ORDER BY p.npCtrId, p.npRegProcId LIMIT 1");
        QSqlQuery q(cnVEK().database());
        QVERIFY(cnVEK().exec(q, pick) && q.next());
        const AppDetailKey app{QStringLiteral("LOC1"), q.value(0).toLongLong(),
                               q.value(2).toString().trimmed(), 11, q.value(1).toLongLong()};
        const qint64 otherClass = number(
            QStringLiteral("SELECT MIN(npClassId) FROM regContrClass WHERE bActive = 'Y' AND npClassId <> ?"),
            {q.value(3)});
        QVERIFY(otherClass > 0);
        // The criteria items the fixture's rows name, unless the generator made them.
        sql(QStringLiteral(
            "INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc) SELECT 501, 'Office' WHERE NOT"
            " EXISTS (SELECT 1 FROM regCritGrpDtl WHERE npCritDtlID = 501)"));
        sql(QStringLiteral(
            "INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, vCritGrpDtlDesc) SELECT 801, 'Yard'"
            " WHERE NOT EXISTS (SELECT 1 FROM regAfterInspCritGrpDtl WHERE npCritGrpDtlID = 801)"));
        // In every declared renamed column the fixture's rows stand for the generated ones (their
        // keys would collide); the generated rows of every other table stay and are searched.
        // The technical director's biodata first: it names his shareholder row.
        sql(QStringLiteral("DELETE FROM regPBDtls WHERE vfkRefNo = ?"), {app.refNo});
        for (const ReferenceColumn& c : ReferenceColumns::carried())
            sql(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.column), {app.refNo});
        addReferenceRows(app.locCode, app.ctrId, app.regProcId, app.refNo);
        const QString regNo =
            sql(QStringLiteral("SELECT MIN(vpRegNoId) FROM regContractors WHERE npCtrId = ?"), {app.ctrId})
                .toString()
                .trimmed();

        BasicInfo info;
        info.app = app;
        info.name = QStringLiteral("Renamed Builders");
        info.categoryId = kCategory;
        info.classAppliedId = otherClass;
        info.registered = true;
        info.classApprovedId = otherClass;
        info.approvalDate = QDate(2026, 4, 30);
        info.regNo = regNo;
        info.oldRegNo = regNo;
        const RenameResult r = RenameReferenceNo(cnVEK()).save(info);
        QVERIFY2(r.ok, qPrintable(r.message + r.error.message()));
        QVERIFY(r.newRefNo.compare(app.refNo, Qt::CaseInsensitive) != 0);

        QStringList undeclared;
        int searched = 0;
        for (const QString& table : tableNames(cnVEK(), &e)) {
            if (ReferenceColumns::isWorkTable(table))
                continue;
            const auto described = tableInfo(cnVEK(), table, &e);
            QVERIFY2(described, qPrintable(table));
            for (const QString& column : described->columns) {
                ++searched;
                if (number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LOWER(CAST(%2 AS TEXT)) = LOWER(?)")
                               .arg(table, column),
                           {app.refNo}) == 0)
                    continue;
                const ReferenceColumn* declared = ReferenceColumns::find(table, column);
                const bool excluded = declared && declared->role == ReferenceRole::NotReference;
                const bool sameNumber = declared && declared->role == ReferenceRole::RegistrationNumber &&
                                        regNo.compare(app.refNo, Qt::CaseInsensitive) == 0;
                if (!excluded && !sameNumber)
                    undeclared << table + QLatin1Char('.') + column;
            }
        }
        QVERIFY(searched > 300);
        QVERIFY2(undeclared.isEmpty(), qPrintable(undeclared.join(QStringLiteral(", "))));
        // The generated rows of the application follow it.
        QVERIFY(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE vpRefNo = ?"), {r.newRefNo}) >=
                1);
        QVERIFY(number(QStringLiteral(
                           "SELECT COUNT(*) FROM regAppStatuses WHERE npCtrId = ? AND npRegProcId = ?"),
                       {app.ctrId, app.regProcId}) >= 1);
    }
};

VEK_TEST_MAIN(TestRenameGuard)
#include "tst_renameguard.moc"
