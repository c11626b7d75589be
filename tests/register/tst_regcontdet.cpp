// The registered-contractor details window: its modes, the bound application, one changed cell of
// every grid saved in one transaction, a refused save keeping everything, the whole-file delete,
// two clerks at once, and the road from the main window through the applicant window.

#include "AppWindowDriver.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "applicant/ApplicantDetailsStore.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "platform/db/Amounts.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/StorableText.h"
#include "register/frmRegContDet.h"
#include "shell/MDIVekReg.h"
#include "tests/applicant/ApplicantFixture.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace vek;
using namespace vek::test;
using namespace vek::test::applicant;
namespace t = vek::regcontdettext;

namespace vek {
// Both are called from initTestCase before a test opens a window. The declarations here must match
// the definitions exactly, namespace included, or the program will not link.
void registerApplicant();
void registerRegister();
} // namespace vek

namespace {

// With no argument the base driver is handed a null window. theRoadFromTheMainWindow() passes the
// dialog that the main window's menu opened, so the same clicks and checks work on a window the
// test did not create.
struct Window : AppWindowDriver<frmRegContDet>
{
    explicit Window(frmRegContDet* existing = nullptr)
        : AppWindowDriver(QStringLiteral("frmRegContDet"), existing)
    {}
    // True only when every one of the twelve grids is locked, as one open grid is enough to return
    // false. A false result therefore proves that at least one grid is open, not that all of them
    // are.
    bool gridsLocked() const
    {
        const frmRegContDet* w = f();
        // The same twelve grids are listed again in
        // lockedBoxesAreGreyAndEveryGridCaptionReadsWhole(). A grid added to the window has to be
        // added to both lists, or its lock and its captions go unchecked.
        for (DetailGridSection* s :
             {w->bankers, w->shareholders, w->places, w->turnover, w->fixedAssets, w->office, w->staff,
              w->plant, w->safetyGear, w->referees, w->seminars, w->firmExp})
            if (!s->model()->isLocked())
                return false;
        return true;
    }
};

// kA and kA2 share contractor 100 and differ in the reference, while kB belongs to contractor 300.
// Tests use kA2 to catch a step that goes by contractor alone, and kB to catch one that follows
// the typed reference instead of the bound application.
const AppDetailKey kA{QStringLiteral("LOC1"), 100, QStringLiteral("REG/1"), 11, 1};
const AppDetailKey kA2{QStringLiteral("LOC1"), 100, QStringLiteral("REG/2"), 12, 2};
const AppDetailKey kB{QStringLiteral("LOC1"), 300, QStringLiteral("REG/3"), 15, 1};

// Codes, a registered contractor (100) with a first registration and an upgrading, a review of
// another contractor and a temporary registration; the first registration's file in all twelve
// tables (its projects dated, its office rows inspected).
void seed()
{
    sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc) VALUES (1, 'Civil')"));
    // Class 4 is the one the applications and the contractor row below carry, so the window shows
    // "Four" as the class. 'Class C' gives the referees grid another class to change to.
    sql(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (3, 'Class C', 'Y'), "
        "(4, 'Four', 'Y')"));
    // Uganda here, like Coast among the regions below, is there so that a test can type another
    // name the lookup knows into a grid cell.
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Kenya'), (2, 'Uganda')"));
    sql(QStringLiteral(
        "INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name, cpLocCode)"
        " VALUES (1, 'Engineer', 'LOC1')"));
    sql(QStringLiteral("INSERT INTO Region (Region_Code, Region_Name, Country_Code) VALUES (1, 'Lake', 1), "
                       "(2, 'Coast', 1)"));
    seedItems();
    // The four placeholders are, in order, contractor, registration process, reference and
    // application type. Both calls below must pass their values in that order, which is not the
    // order of the fields in the key constants.
    const QString app =
        QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                       "nTypeId, npApplTypeId,"
                       " nClassApproved, nCategoryId) VALUES ('LOC1', ?, ?, ?, 'Acme', 1, ?, 4, 1)");
    for (const AppDetailKey& k : {kA, kA2, kB})
        sql(app, {k.ctrId, k.regProcId, k.refNo, k.applTypeId});
    // An application outside the three keys, with type 13. The window answers a search or an edit
    // of it with kNotFound, which the tests use as their refused reference.
    sql(app, {200, 1, QStringLiteral("TMP/1"), 13});
    // Only contractor 100 gets a register row. Its number R-100 and its date, 6 May 2004, are what
    // the header shows later as "R-100" and "06/05/2004".
    sql(QStringLiteral(
            "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
            "nfkClassId, nfkCategoryId, bActive, dYearOfReg) VALUES ('LOC1', 'R-100', 100, 'Acme', 1,"
            " 4, 1, 1, ?)"),
        {sqlDate(QDate(2004, 5, 6))});
    // Only kA gets a file here. The updates that follow have no WHERE clause and rely on that, and
    // a test that needs rows for kA2 or kB adds them itself after the seed.
    fillFile(kA);
    sql(QStringLiteral("UPDATE regFUFirmexp SET dProjStdate = ?, dProjendate = ?"),
        {sqlDate(QDate(2019, 1, 1)), sqlDate(QDate(2020, 1, 1))});
    // These inspection values have no part in what the tests type.
    // oneChangedCellOfEveryGridIsSavedAndShown() counts them after a save to prove that updating a
    // row leaves its other columns alone.
    sql(QStringLiteral("UPDATE regFUOffNService SET nActualSize = 9"));
    // The row with the lowest npSNo gets 601 and the others get 701, so the plant rows do not all
    // fall under one group detail.
    sql(QStringLiteral("UPDATE regFUEquip SET nActualQty = 8, nCritGrpDtlID = CASE WHEN npSNo = "
                       "(SELECT MIN(npSNo) FROM regFUEquip) THEN 601 ELSE 701 END"));
    // All four amounts start at 1, which is why the refused cases of the amount test expect 1 to
    // be still stored afterwards.
    sql(QStringLiteral(
        "UPDATE regfUDtls SET nRegCap = 1, nPaidUpCap = 1, nCashinBank = 1, nStock_security = 1"));
}

// Biodata pointing at the first shareholder of `key`.
void addShareholderBiodata(const AppDetailKey& key)
{
    const qint64 serial =
        number(QStringLiteral("SELECT MIN(npSno) FROM regTFURegShareholders WHERE npCtrId = ?"), {key.ctrId});
    sql(QStringLiteral("INSERT INTO regPBDtls (cpLocCode, npCtrId, vfkRefNo, npSno) VALUES (?, ?, ?, ?)"),
        {key.locCode, key.ctrId, key.refNo, serial});
}

} // namespace

// Each test method, and each row of a data-driven one, starts from a new database filled by
// seed(), so no case sees what another one saved or deleted. The whole set is repeated for each
// engine that addEngines() lists.
class TestRegContDet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerApplicant();
        registerRegister();
    }
    // Qt Test treats the data of initTestCase as global data: every test below runs once for each
    // row added here, in combination with its own rows.
    void initTestCase_data() { addEngines(); }
    // Qt Test calls this before each test method and again before each data row. The order
    // matters: the seed writes into the database that the first call has just made ready.
    void init()
    {
        useFreshDatabase();
        signIn();
        seed();
    }

    void modes_data();
    void modes();
    void theHeaderLeavesTheFirmNameRoom();
    void lockedBoxesAreGreyAndEveryGridCaptionReadsWhole();
    void everyStepActsOnTheBoundApplication();
    void oneChangedCellOfEveryGridIsSavedAndShown();
    void aRefusedSaveChangesNothingAndKeepsTheEdits();
    void anAmountBoxWithoutAnAmountIsRefusedByName_data();
    void anAmountBoxWithoutAnAmountIsRefusedByName();
    void aTextThatCannotBeStoredIsRefusedByItsBox_data();
    void aTextThatCannotBeStoredIsRefusedByItsBox();
    void deleteRemovesTheWholeFileOrNothing_data();
    void deleteRemovesTheWholeFileOrNothing();
    void twoClerksSavingAtOnceLoseAndDoubleNothing();
    void theRoadFromTheMainWindow();
};

void TestRegContDet::modes_data()
{
    // The number picks the branch of the switch in modes(). The other columns describe the window
    // after that branch has run, not before it.
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("buttons"); // New, Edit, Delete, Save, Cancel
    QTest::addColumn<bool>("gridsLocked");
    QTest::addColumn<bool>("headOffice");
    QTest::addColumn<bool>("upgrading");
    QTest::addColumn<QString>("message");
    // New followed by a search opens the head office frame but not the grids, whereas Edit on the
    // same application opens both. This is the one row where the two columns are both true.
    QTest::newRow("New, then a search: editing, grids locked") << 0 << "00011" << true << true << false << "";
    QTest::newRow("Edit on a temporary registration stays viewing")
        << 1 << "11100" << true << false << false << t::kNotFound;
    // Application kA is a first registration, so the upgrading frame stays closed although the
    // window is editing. Only the last two rows, kA2 and kB, open it.
    QTest::newRow("Edit: the grids open") << 2 << "00011" << false << true << false << "";
    QTest::newRow("Edit, then Cancel: viewing, grids locked") << 3 << "11100" << true << false << false << "";
    QTest::newRow("Edit, then Save: viewing, grids locked")
        << 4 << "11100" << true << false << false << t::kSaved;
    QTest::newRow("Edit an upgrading: its frame opens") << 5 << "00011" << false << true << true << "";
    QTest::newRow("Edit a review: its frame opens") << 6 << "00011" << false << true << true << "";
}

void TestRegContDet::modes()
{
    QFETCH(int, road);
    QFETCH(QString, buttons);
    QFETCH(bool, gridsLocked);
    QFETCH(bool, headOffice);
    QFETCH(bool, upgrading);
    QFETCH(QString, message);
    Messages boxes;
    Window w;
    frmRegContDet* f = w.f();
    // A window just opened is viewing: New, Edit and Delete are open, Save and Cancel are not.
    // Each road starts from this state.
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
    switch (road) {
    case 0:
        w.click("cmdNew");
        // After New the tabs stay disabled until a search has bound an application, so nothing can
        // be typed that belongs to no reference.
        QVERIFY(!f->SSTabEvalInspAppDetails->isEnabled());
        w.search(kA.refNo);
        QVERIFY(f->SSTabEvalInspAppDetails->isEnabled());
        break;
    case 1:
        w.edit(QStringLiteral("TMP/1"));
        break;
    case 2:
        w.edit(kA.refNo);
        break;
    case 3:
        w.edit(kA.refNo);
        w.click("cmdCancel");
        break;
    case 4:
        w.edit(kA.refNo);
        // Gives the save a changed profile to write.
        f->txtHOTel->setText(QStringLiteral("0700"));
        w.click("cmdSave");
        break;
    case 5:
        w.edit(kA2.refNo);
        break;
    case 6:
        w.edit(kB.refNo);
        break;
    }
    QCOMPARE(w.commandButtons(), buttons);
    QCOMPARE(w.gridsLocked(), gridsLocked);
    QCOMPARE(f->framHOAdd->isEnabled(), headOffice);
    QCOMPARE(f->framUpGradAppDet->isEnabled(), upgrading);
    // The certificate box opens and closes together with the head office frame, hence the
    // negation: editing means the frame is enabled and the box is not read-only.
    QCOMPARE(f->txtCertInc->isReadOnly(), !headOffice);
    // The whole list is compared, so a box that should not have appeared fails the case as surely
    // as a missing one. An empty message stands for no box at all.
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TestRegContDet::theHeaderLeavesTheFirmNameRoom()
{
    // Both windows that share the header row, at their own sizes: a long firm name shows whole, the
    // list button is no wider than a square, and the registration boxes hold what they show.
    const QString name = QStringLiteral("Consolidated Roads and Bridges Ltd");
    // QVERIFY returns from the function it stands in, here the lambda. A failure for the first
    // window marks the test as failed, but the second window is still checked.
    const auto check = [&name](QDialog* d, QLineEdit* firm, QPushButton* list, QList<QLineEdit*> boxes) {
        // The window has to be on screen before anything is measured, because the layout gives the
        // widgets their final sizes only then.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d, kWaitMs));
        firm->setText(name);
        // Pictures are taken only when the variable names a directory. The result of save() is not
        // looked at, so a picture that could not be written does not fail the test.
        if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
            d->grab().save(shots + QLatin1Char('/') + d->objectName() + QStringLiteral("-header.png"));
        // Strictly wider, because the frame and margins of the box take some of its width: a box
        // exactly as wide as the text would cut it.
        QVERIFY2(firm->width() > firm->fontMetrics().horizontalAdvance(name),
                 qPrintable(QString::number(firm->width())));
        // The limit is one and a half times the height, worked out in whole numbers: a button 25
        // high may be 37 wide. The next check sets the lower limit, the width of its own caption.
        QVERIFY2(list->width() <= list->height() * 3 / 2, qPrintable(QString::number(list->width())));
        QVERIFY(list->width() >= list->fontMetrics().horizontalAdvance(list->text()));
        for (QLineEdit* box : boxes) {
            // A date serves as the yardstick for every box passed in, including the two that hold
            // a number or a reference rather than a date.
            QVERIFY2(box->width() > box->fontMetrics().horizontalAdvance(QStringLiteral("06/05/2004")),
                     qPrintable(box->objectName()));
            QVERIFY(box->geometry().right() < d->width());
        }
    };
    Window registered;
    frmRegContDet* f = registered.f();
    check(f, f->txtFirmName, f->cmdList, {f->txtRegNo, f->txtDateOfReg});
    AppWindowDriver<frmFstRegUpgrdApplicantDetails> applicant(
        QStringLiteral("frmFstRegUpgrdApplicantDetails"), nullptr);
    frmFstRegUpgrdApplicantDetails* a = applicant.f();
    check(a, a->txtFirmName, a->cmdList, {a->txtRefNo});
}

void TestRegContDet::lockedBoxesAreGreyAndEveryGridCaptionReadsWhole()
{
    Window w;
    frmRegContDet* f = w.f();
    // Shown for real, since isVisible() on the grids further down is false for every child of a
    // window that is not shown.
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f, kWaitMs));
    w.search(kA.refNo);
    // Viewing: every locked box has the background of a disabled one; editing, the boxes that open
    // are white again and the registration's own stay grey.
    const QColor grey = f->txtRegNo->palette().color(QPalette::Disabled, QPalette::Base);
    const QColor white = QApplication::palette(f->txtRegNo).color(QPalette::Active, QPalette::Base);
    // If a style used one colour for both, all the comparisons below would pass without proving
    // anything.
    QVERIFY(grey != white);
    QStringList locked;
    for (QLineEdit* e : f->findChildren<QLineEdit*>()) {
        // Line edits that other widgets create for themselves also turn up in findChildren(), and
        // the name prefix leaves those out. Disabled boxes are skipped because the subject here is
        // the box that is enabled but read-only.
        if (!e->objectName().startsWith(u"txt") || !e->isEnabled() || !e->isReadOnly())
            continue;
        locked << e->objectName();
        QVERIFY2(boxBackground(e) == std::pair(grey, grey), qPrintable(e->objectName()));
    }
    // Proves that the loop above met these boxes. Without it, a window with no read-only box at
    // all would pass, as the loop would have checked nothing.
    for (const char* name : {"txtRegNo", "txtDateOfReg", "txtFirmName", "txtCntrctType", "txtRegCapital"})
        QVERIFY2(locked.contains(QLatin1String(name)), name);
    w.edit(kA.refNo);
    auto* opened = f->findChild<QLineEdit*>(QStringLiteral("txtRegCapital"));
    QVERIFY(!opened->isReadOnly());
    QCOMPARE(boxBackground(opened), std::pair(white, white));
    QCOMPARE(boxBackground(f->txtRegNo), std::pair(grey, grey));
    QCOMPARE(boxBackground(f->findChild<QLineEdit*>(QStringLiteral("txtCntrctType"))), std::pair(grey, grey));

    // Each grid on its tab at the window's size: every caption reads whole.
    QStringList cut;
    for (int tab = 0; tab < f->SSTabEvalInspAppDetails->count(); ++tab) {
        f->SSTabEvalInspAppDetails->setCurrentIndex(tab);
        // Lets the new tab page lay itself out before its headers are measured. Without it the
        // widths could still be those from before the switch.
        QApplication::processEvents();
        for (DetailGridSection* s :
             {f->bankers, f->shareholders, f->places, f->turnover, f->fixedAssets, f->office, f->staff,
              f->plant, f->safetyGear, f->referees, f->seminars, f->firmExp})
            if (s->view()->isVisible())
                cut << cutHeaderCaptions(s->view());
        if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty())
            f->grab().save(shots + QStringLiteral("/frmRegContDet-tab%1.png").arg(tab));
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void TestRegContDet::everyStepActsOnTheBoundApplication()
{
    // Gives the other application one row in each table. A save or delete that followed the typed
    // reference would then have something to hit, and the counts of 1 at the end would change.
    fillFile(kB, 1, QStringLiteral("other"));
    Messages boxes;
    Window w;
    frmRegContDet* f = w.f();
    w.search(kA.refNo);
    QCOMPARE(f->txtRegNo->text(), QStringLiteral("R-100"));
    QCOMPARE(f->txtDateOfReg->text(), QStringLiteral("06/05/2004"));
    QCOMPARE(f->txtClassApplied->text(), QStringLiteral("Four"));
    // Save after another reference was typed into the box writes the bound application.
    w.edit(kA.refNo);
    f->txtHOTel->setText(QStringLiteral("0700"));
    f->txtRefNo->setText(kB.refNo);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls WHERE npCtrId = 100")).toString(),
             QStringLiteral("0700"));
    // The telephone of kB must still be null, which shows that the value went to kA alone and was
    // not written to both.
    QVERIFY(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls WHERE npCtrId = 300")).isNull());
    QCOMPARE(f->txtRefNo->text(), kA.refNo);
    // A search with unsaved changes asks first; No keeps them and the bound application.
    w.edit(kA.refNo);
    QVERIFY(w.type(f->staff, 0, "nNoYrs", QStringLiteral("7")));
    f->txtRefNo->setText(kB.refNo);
    boxes.clear();
    // The answer is queued before the click because the question is modal: it opens and has to be
    // answered while click() is still running.
    boxes.answer(vb::No);
    w.click("cmdSearch");
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(f->txtRefNo->text(), kA.refNo);
    QCOMPARE(f->staff->recordset()->valueAt(0, QStringLiteral("nNoYrs")).toString(), QStringLiteral("7"));
    // After a refused search the box names the bound application again.
    w.click("cmdCancel");
    boxes.clear();
    w.search(QStringLiteral("TMP/1"));
    QCOMPARE(boxes.texts(), QStringList{t::kNotFound});
    QCOMPARE(f->txtRefNo->text(), kA.refNo);
    // Delete after another reference was typed deletes the bound file only.
    f->txtRefNo->setText(kB.refNo);
    boxes.clear();
    boxes.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(boxes.texts(), (QStringList{detailgridtext::kConfirmDelete, t::kDeleted}));
    QCOMPARE(fileCounts(kA), QList<qint64>(12, 0));
    QCOMPARE(fileCounts(kB), QList<qint64>(12, 1));
}

void TestRegContDet::oneChangedCellOfEveryGridIsSavedAndShown()
{
    const QList<qint64> before = fileCounts(kA);
    // The serial of the first place of business, looked for again after the save. If the save
    // deleted the row and inserted it anew, the counts could still match while this number
    // changed.
    const qint64 place = number(QStringLiteral("SELECT MIN(npSno) FROM regFUBusLocDtls"));
    Messages boxes;
    {
        // The inner scope destroys this window after the save. The one opened below it has to read
        // everything from the database, so it cannot show values merely left over in a grid.
        Window w;
        frmRegContDet* f = w.f();
        w.edit(kA.refNo);
        // Three lookup cells are typed loosely on purpose: "uganda" and "class c" in lower case,
        // and " Coast" with a leading space. The second list expects the spelling of the code
        // tables: "Uganda", "Class C" and "Coast".
        const QList<std::tuple<DetailGridSection*, const char*, QString>> typed{
            {f->bankers, "vBankName", QStringLiteral("Equity Bank")},
            {f->shareholders, "CountryName", QStringLiteral("uganda")},
            {f->places, "Region_Name", QStringLiteral(" Coast")},
            {f->turnover, "vRemarks", QStringLiteral("audited")},
            {f->fixedAssets, "vAssetName", QStringLiteral("Lorry")},
            {f->office, "nSize", QStringLiteral("42")},
            {f->staff, "nNoYrs", QStringLiteral("7")},
            {f->plant, "nQty", QStringLiteral("3")},
            {f->safetyGear, "vRemarks", QStringLiteral("new")},
            {f->referees, "vClassDesc", QStringLiteral("class c")},
            {f->seminars, "vSemTheme", QStringLiteral("Roads")},
            {f->firmExp, "vProjName", QStringLiteral("Dam")}};
        for (const auto& [s, field, value] : typed)
            QVERIFY2(w.type(s, 0, field, value), field);
        f->txtHOTel->setText(QStringLiteral("0700"));
        w.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    }
    Window w;
    frmRegContDet* f = w.f();
    w.search(kA.refNo);
    const QList<std::tuple<DetailGridSection*, const char*, QVariant>> shown{
        {f->bankers, "vBankName", QStringLiteral("Equity Bank")},
        {f->shareholders, "CountryName", QStringLiteral("Uganda")},
        {f->places, "Region_Name", QStringLiteral("Coast")},
        {f->places, "npSno", place},
        {f->turnover, "vRemarks", QStringLiteral("audited")},
        {f->fixedAssets, "vAssetName", QStringLiteral("Lorry")},
        {f->office, "nSize", 42},
        {f->staff, "nNoYrs", 7},
        {f->plant, "nQty", 3},
        {f->safetyGear, "vRemarks", QStringLiteral("new")},
        {f->referees, "vClassDesc", QStringLiteral("Class C")},
        {f->seminars, "vSemTheme", QStringLiteral("Roads")},
        {f->firmExp, "vProjName", QStringLiteral("Dam")}};
    for (const auto& [s, field, value] : shown) {
        const QVariant got = s->recordset()->valueAt(0, QLatin1String(field));
        // Plain int expectations are compared as numbers, so 42 matches whether the engine hands
        // back 42 or "42.00". The serial `place` is a qint64, which is a different variant type,
        // so it is compared as text along with the strings.
        if (value.typeId() == QMetaType::Int)
            QCOMPARE(got.toDouble(), value.toDouble());
        else
            QCOMPARE(got.toString(), value.toString());
    }
    QCOMPARE(f->txtHOTel->text(), QStringLiteral("0700"));
    QCOMPARE(fileCounts(kA), before);
    // What the inspection recorded in the same rows stays; the turnover row is stamped.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUOffNService WHERE nActualSize = 9")), 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE nActualQty = 8")), 2);
    QCOMPARE(
        sql(QStringLiteral("SELECT vfkUserId FROM regFUFinStatus WHERE vRemarks = 'audited'")).toString(),
        QStringLiteral("tester"));
}

void TestRegContDet::aRefusedSaveChangesNothingAndKeepsTheEdits()
{
    // Sets the database up to refuse a project row with 77 in nExtDays. The refusal thus comes
    // while the save is writing, not from a check in the window, and the staff row and telephone
    // of the same save have to be undone.
    refuseRows(QStringLiteral("regFUFirmexp"), QStringLiteral("nExtDays"), 77);
    const QList<qint64> before = fileCounts(kA);
    Messages boxes;
    Window w;
    frmRegContDet* f = w.f();
    w.edit(kA.refNo);
    QVERIFY(w.type(f->staff, 0, "nNoYrs", QStringLiteral("7")));
    QVERIFY(w.type(f->firmExp, 0, "nExtDays", QStringLiteral("77")));
    f->txtHOTel->setText(QStringLiteral("0700"));
    w.click("cmdSave");
    // One box and not the success text is all that is asked, as the wording of the refusal is left
    // open here.
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text != t::kSaved);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
    // There is no WHERE clause because the seed leaves a single profile row, that of kA. The null
    // shows that the telephone was rolled back with the refused project.
    QVERIFY(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls")).isNull());
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 7")), 0);
    QCOMPARE(f->staff->recordset()->valueAt(0, QStringLiteral("nNoYrs")).toString(), QStringLiteral("7"));
    QCOMPARE(f->txtHOTel->text(), QStringLiteral("0700"));
    // Saved again without the refused value: everything lands once, no row added.
    QVERIFY(w.type(f->firmExp, 0, "nExtDays", QStringLiteral("5")));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    // Exactly one row with 7: the second save updated the staff member and did not insert the edit
    // again after the first attempt failed.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 7")), 1);
    QCOMPARE(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls")).toString(), QStringLiteral("0700"));
    QCOMPARE(fileCounts(kA), before);
}

void TestRegContDet::anAmountBoxWithoutAnAmountIsRefusedByName_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("telephone");    // the profile changed elsewhere too
    QTest::addColumn<QString>("refusedAs"); // empty: saved
    QTest::addColumn<int>("tab");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("overLimit"); // refused as above the amount limit
    QTest::newRow("empty") << "txtRegCapital"
                           << "" << true << "Registered Capital" << 0 << qint64(1) << false;
    QTest::newRow("letters") << "txtPaidCapital"
                             << "abc" << true << "Paid up Capital" << 0 << qint64(1) << false;
    // "12abc" begins with a number. A reading that stopped at the first letter would store 12, so
    // the text has to be refused as a whole.
    QTest::newRow("a number run into letters")
        << "txtBankCash"
        << "12abc" << true << "Cash in Bank" << 1 << qint64(1) << false;
    // The stored amount is 1, so a lenient reading of "1abc" would give 1 and the profile would
    // look unchanged. The refusal therefore has to come from the text itself, not from comparing
    // values.
    QTest::newRow("letters after the stored amount, nothing else changed")
        << "txtStockPrice"
        << "1abc" << false << "Stock & Other Securities at Market Price" << 1 << qint64(1) << false;
    QTest::newRow("thousands separators") << "txtRegCapital"
                                          << "1,500" << false << "" << 0 << qint64(1500) << false;
    // The test rounds what it reads back, so 2500.60 is compared as 2501. This checks the
    // separators, the spaces and the size of the amount, not whether the column keeps the
    // fraction.
    QTest::newRow("padded, with a fraction") << "txtBankCash"
                                             << " 2,500.60 " << true << "" << 1 << qint64(2501) << false;
    // 12345678901234567890 does not fit a signed 64-bit integer, whose largest value is
    // 9223372036854775807. It must be reported as too large, not as text without an amount.
    QTest::newRow("20 digits") << "txtRegCapital"
                               << "12345678901234567890" << true << "Registered Capital" << 0 << qint64(1)
                               << true;
    // A number of 300 digits still fits a double, which reaches about 1.8e308, so it does not turn
    // into infinity on the way and has to be caught by the amount limit.
    QTest::newRow("300 digits") << "txtPaidCapital" << QString(300, u'9') << true << "Paid up Capital" << 0
                                << qint64(1) << true;
    QTest::newRow("16 nines") << "txtBankCash"
                              << "9999999999999999" << false << "Cash in Bank" << 1 << qint64(1) << true;
    QTest::newRow("17 digits") << "txtStockPrice"
                               << "12345678901234567" << true << "Stock & Other Securities at Market Price"
                               << 1 << qint64(1) << true;
    // With the separators removed this number still fits a signed 64-bit integer, so it is the
    // amount limit that refuses it, not an overflow.
    QTest::newRow("19 digits with separators")
        << "txtRegCapital"
        << "1,234,567,890,123,456,789" << true << "Registered Capital" << 0 << qint64(1) << true;
    QTest::newRow("the largest amount is kept exactly")
        << "txtPaidCapital"
        << "999,999,999,999,999" << true << "" << 0 << qint64(999999999999999) << false;
}

void TestRegContDet::anAmountBoxWithoutAnAmountIsRefusedByName()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, telephone);
    QFETCH(QString, refusedAs);
    QFETCH(int, tab);
    QFETCH(qint64, stored);
    QFETCH(bool, overLimit);
    // Leads from the box to its column in regfUDtls. A box named in the data rows needs an entry
    // here, since a missing one would give an empty column name and a broken query.
    const QHash<QString, QString> column{
        {QStringLiteral("txtRegCapital"), QStringLiteral("nRegCap")},
        {QStringLiteral("txtPaidCapital"), QStringLiteral("nPaidUpCap")},
        {QStringLiteral("txtBankCash"), QStringLiteral("nCashinBank")},
        {QStringLiteral("txtStockPrice"), QStringLiteral("nStock_security")}};
    // The amount as stored (a numeric column: PostgreSQL hands it back as "1.00").
    const auto storedAmount = [&box, &column] {
        // The column name is put into the text because SQL cannot bind an identifier; the
        // reference is bound as usual. Rounding makes "1.00" and 1 the same amount.
        return qRound64(
            sql(QStringLiteral("SELECT %1 FROM regfUDtls WHERE vpRefNo = ?").arg(column.value(box)),
                {kA.refNo})
                .toDouble());
    };
    Messages boxes;
    Window w;
    frmRegContDet* f = w.f();
    w.edit(kA.refNo);
    auto* amount = f->findChild<QLineEdit*>(box);
    QVERIFY(amount);
    amount->setText(text);
    if (telephone)
        f->txtHOTel->setText(QStringLiteral("0700"));
    // Every case changes a staff row too. In a refused case this shows whether the grids were
    // written although the profile was not, and in a saved case that both went through.
    QVERIFY(w.type(f->staff, 0, "nNoYrs", QStringLiteral("7")));
    // Starts from a tab that none of the amount boxes is on according to the data rows (0 or 1),
    // so the check of the current tab at the end proves that the refusal moved to the box.
    f->SSTabEvalInspAppDetails->setCurrentIndex(3);
    w.click("cmdSave");
    if (refusedAs.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{t::kSaved});
        QCOMPARE(storedAmount(), stored);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 7")), 1);
        return;
    }
    QCOMPARE(boxes.texts(),
             QStringList{overLimit ? amountTooLargeText(refusedAs) : t::amountRefused(refusedAs)});
    // Nothing written, everything typed still there, the box shown and Save still open.
    QCOMPARE(storedAmount(), stored);
    QVERIFY(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls")).isNull());
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 7")), 0);
    QCOMPARE(amount->text(), text);
    // The seeded profile has no telephone, so the box is empty in the cases that did not type one.
    QCOMPARE(f->txtHOTel->text(), telephone ? QStringLiteral("0700") : QString());
    QCOMPARE(f->staff->recordset()->valueAt(0, QStringLiteral("nNoYrs")).toString(), QStringLiteral("7"));
    QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), tab);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
}

void TestRegContDet::aTextThatCannotBeStoredIsRefusedByItsBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // The NUL is joined on as a separate character because "\0" followed by digits inside a
    // literal would be read as one octal escape. PostgreSQL text cannot hold this character.
    QTest::newRow("a NUL pasted into the telephone")
        << "txtHOTel" << QStringLiteral("07") + QChar(0) + QStringLiteral("00") << "Telephone No";
    // The text is both an amount box's and unstorable. The message expected is the one about
    // unstorable text, so that check has to win over the one for a missing amount.
    QTest::newRow("a NUL after an amount")
        << "txtRegCapital" << QStringLiteral("15") + QChar(0) << "Registered Capital";
    // 0xD800 is the first half of a surrogate pair with no second half after it, which has no
    // valid form in UTF-8.
    QTest::newRow("half of a character pair")
        << "txtCertInc" << QStringLiteral("C-") + QChar(0xD800) << "Cert. of Incorporation/ Registration No.";
}

void TestRegContDet::aTextThatCannotBeStoredIsRefusedByItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    Messages boxes;
    Window w;
    frmRegContDet* f = w.f();
    w.edit(kA.refNo);
    auto* edit = f->findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setText(text);
    QVERIFY(w.type(f->staff, 0, "nNoYrs", QStringLiteral("7")));
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{dbtext::unstorableIn(caption)});
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 7")), 0);
    // QString compares by length and content, so this also proves that the NUL or the lone half is
    // still in the box and was not silently dropped.
    QCOMPARE(edit->text(), text);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
}

void TestRegContDet::deleteRemovesTheWholeFileOrNothing_data()
{
    QTest::addColumn<bool>("profile");
    QTest::addColumn<bool>("biodata");
    // Empty, "profile" or "staff": it chooses which table the second connection updates after the
    // window has read the file. For the last two, the second entry of `shown` is only the
    // beginning of the message, with %1 standing for the reference.
    QTest::addColumn<QString>("meanwhile"); // what another clerk saved after the window read the file
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a whole file, the contractor's other application untouched")
        << true << false << QString() << QStringList{detailgridtext::kConfirmDelete, t::kDeleted};
    QTest::newRow("biodata on a shareholder: nothing deleted")
        << true << true << QString() << QStringList{detailgridtext::kConfirmDelete, t::kRelatedRecords};
    // Without a profile row the window does not even ask for confirmation, although the grids
    // still have rows, and those rows stay.
    QTest::newRow("no profile row: nothing to delete")
        << false << false << QString() << QStringList{detailgridtext::kNoRecordsToDelete};
    QTest::newRow("the profile another clerk saved meanwhile: refused, nothing deleted")
        << true << false << "profile"
        << QStringList{detailgridtext::kConfirmDelete,
                       QStringLiteral("Another user (CLERK1) saved the firm profile of %1 on 04/03/2026")};
    QTest::newRow("a staff row another clerk saved meanwhile: refused, nothing deleted")
        << true << false << "staff"
        << QStringList{detailgridtext::kConfirmDelete,
                       QStringLiteral("Another user (CLERK1) saved the key staff of %1 on 04/03/2026 09:30")};
}

void TestRegContDet::deleteRemovesTheWholeFileOrNothing()
{
    QFETCH(bool, profile);
    QFETCH(bool, biodata);
    QFETCH(QString, meanwhile);
    QFETCH(QStringList, shown);
    // The second application belongs to the same contractor. A delete that went by contractor
    // number alone would take its rows too, and the comparison with `other` would show it.
    fillFile(kA2, 1, QStringLiteral("upgrading"));
    if (!profile)
        sql(QStringLiteral("DELETE FROM regfUDtls WHERE vpRefNo = ?"), {kA.refNo});
    if (biodata)
        addShareholderBiodata(kA);
    // Counted after the setup above, so the case without a profile row compares with the file as
    // the window finds it, not as the seed left it.
    const QList<qint64> before = fileCounts(kA);
    const QList<qint64> other = fileCounts(kA2);
    Messages boxes;
    Window w;
    // The window must read the file before the other clerk writes. The refusal rests on the
    // difference between what was read and what is stored at the moment of the delete.
    w.search(kA.refNo);
    auto clerk1 = extraConnection(QStringLiteral("clerk1"));
    // 4 March 2026, 09:30: the expected messages show it day first, as 04/03/2026.
    const QVariant when = sqlDateTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    if (meanwhile == QLatin1String("profile"))
        sql(QStringLiteral(
                "UPDATE regfUDtls SET vTelex = 'CLERK1', vfkUserId = 'CLERK1', dLast_Update_date = ? "
                "WHERE vpRefNo = ?"),
            {when, kA.refNo}, clerk1.get());
    else if (meanwhile == QLatin1String("staff"))
        sql(QStringLiteral("UPDATE regFUStaff SET nNoYrs = 9, vkfUserId = 'CLERK1', dLast_Update_date = ? "
                           "WHERE vfkRefNo = ?"),
            {when, kA.refNo}, clerk1.get());
    // Yes confirms the delete; No declines to read the file again, which in the refused cases
    // leaves the window with the rows it had loaded.
    boxes.answer(vb::Yes);
    boxes.answer(vb::No);
    w.click("cmdDelete");
    if (meanwhile.isEmpty()) {
        QCOMPARE(boxes.texts(), shown);
    } else {
        // One box naming what he saved and asking whether to read again.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.records().at(0).text, shown.at(0));
        const QString refusal = boxes.last().text;
        QVERIFY2(refusal.startsWith(shown.at(1).arg(kA.refNo)), qPrintable(refusal));
        QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain), qPrintable(refusal));
        QCOMPARE(boxes.last().buttons, int(vb::YesNo));
    }
    // Taken from the expected messages, not from what happened, so the counts below are an
    // independent check that the message told the truth.
    const bool deleted = shown.contains(t::kDeleted);
    QCOMPARE(fileCounts(kA), deleted ? QList<qint64>(12, 0) : before);
    QCOMPARE(fileCounts(kA2), other);
    // The seed gives kA two staff members. They leave the grid only after a delete that went
    // through; a refused one must not empty the window.
    QCOMPARE(w.f()->staff->recordset()->recordCount(), deleted ? 0 : 2);
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
}

void TestRegContDet::twoClerksSavingAtOnceLoseAndDoubleNothing()
{
    if (currentEngine() != Engine::PostgreSQL)
        QSKIP("several users at once need the server");
    const QList<qint64> before = fileCounts(kA);
    // Being constexpr, it can be used inside the lambda without a capture. The values saved in the
    // last round, 5 and "075", follow from it and are written out in the checks below.
    constexpr int kRounds = 5;
    // Clerk 0 changes the telephone and a staff member's years, clerk 1 a plant quantity; each saves
    // as the window does (the profile only when changed), five times over.
    const QStringList failures = atOnce(2, [](Connection& cn, int clerk) {
        ApplicantDetailsStore store(cn);
        store.setUntouchedProfileColumns({QStringLiteral("dDateOfIncorp")});
        AppDetailTables tables(cn);
        QStringList out;
        for (int round = 1; round <= kRounds; ++round) {
            DbError e;
            QList<DetailRow> rows;
            const DetailTable table = clerk == 0 ? DetailTable::Staff : DetailTable::Equipment;
            // Read again in every round, so each save starts from the row as the previous round
            // left it.
            if (!tables.load(table, kA, &rows, &e)) {
                out << e.message();
                continue;
            }
            // Relies on the seed, which puts rows in the staff and plant tables of kA; first()
            // must not be called on an empty list.
            DetailRow row = rows.first();
            row.state = DetailRowState::Changed;
            row.values.insert(clerk == 0 ? QStringLiteral("nNoYrs") : QStringLiteral("nQty"), round);
            // Left empty for clerk 1, whose save then carries no profile. A stale copy of the
            // profile from him could otherwise put back an older telephone.
            std::optional<FirmProfile> profile;
            if (clerk == 0) {
                profile = store.loadProfile(kA, &e);
                profile->telephone = QStringLiteral("07%1").arg(round);
            }
            if (!store.save(kA, profile, {{table, {row}}}, {QStringLiteral("clerk%1").arg(clerk), {}}, &e))
                out << e.message();
        }
        return out.join(u'\n');
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QCOMPARE(sql(QStringLiteral("SELECT vTelePhone FROM regfUDtls")).toString(), QStringLiteral("075"));
    // One row with the last value: no round was lost, and no save added a copy of the row. The
    // counts after it confirm the same for the rest of the file.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUStaff WHERE nNoYrs = 5")), 1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUEquip WHERE nQty = 5")), 1);
    QCOMPARE(fileCounts(kA), before);
}

void TestRegContDet::theRoadFromTheMainWindow()
{
    MDIVekReg main;
    main.show();
    Messages boxes;
    Dialogs dialogs;
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    // Handlers are queued before the menu item is triggered, since the window is modal and
    // trigger() returns only after it has closed. This one serves the details window, and the next
    // one the pick list that its cmdList click opens, so their order must be kept.
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmRegContDet*>(d));
        frmRegContDet* f = w.f();
        w.click("cmdList"); // the pick list's one line: the first registration
        w.click("cmdEdit");
        f->txtHOTel->setText(QStringLiteral("0722 000"));
        w.type(f->staff, 0, "nNoYrs", QStringLiteral("12"));
        w.type(f->plant, 0, "nQty", QStringLiteral("4"));
        // The screenshot test is part of the loop condition, so without a directory the tabs are
        // not switched at all.
        for (int tab = 0; !shots.isEmpty() && tab < f->SSTabEvalInspAppDetails->count(); ++tab) {
            f->SSTabEvalInspAppDetails->setCurrentIndex(tab);
            const QString name = shots + QStringLiteral("/frmRegContDet-tab%1").arg(tab);
            d->grab().save(name + QStringLiteral(".png"));
            // On a display with a window manager, the window as the screen shows it, frame included.
            if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
                QTest::qWaitForWindowExposed(d, kWaitMs)) {
                const QRect frame = d->frameGeometry();
                d->screen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(name + QStringLiteral("-screen.png"));
            }
        }
        w.click("cmdSave");
        d->close();
        return d->result();
    });
    dialogs.then([](QDialog* d) -> int {
        static_cast<frmLOV*>(d)->ListOfValues1->msfLOV->setRow(1);
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 20)->trigger();
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QStringList seen;
    // Opens the applicant window on kA and notes the telephone, the first staff member's years and
    // the first plant quantity. It is queued twice, after the save and after the delete, and
    // replaces `seen` as a whole each time.
    const auto look = [&seen](QDialog* d) -> int {
        AppWindowDriver<frmFstRegUpgrdApplicantDetails> w(QString(),
                                                          static_cast<frmFstRegUpgrdApplicantDetails*>(d));
        w.search(kA.refNo);
        const frmFstRegUpgrdApplicantDetails* f = w.f();
        // A grid without rows gives an empty string, which is what the check after the delete
        // expects. Going through a double makes 12 and "12.00" read alike as "12".
        const auto first = [](const DetailGridSection* s, const QString& field) {
            return s->recordset()->recordCount()
                       ? QString::number(s->recordset()->valueAt(0, field).toDouble())
                       : QString();
        };
        seen = QStringList{f->txtHOTel->text(), first(f->staff, QStringLiteral("nNoYrs")),
                           first(f->plant, QStringLiteral("nQty"))};
        d->close();
        return d->result();
    };
    dialogs.then(look);
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QCOMPARE(seen, (QStringList{QStringLiteral("0722 000"), QStringLiteral("12"), QStringLiteral("4")}));
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmRegContDet*>(d));
        w.search(kA.refNo);
        boxes.answer(vb::Yes);
        w.click("cmdDelete");
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 20)->trigger();
    // The list still holds the messages from the first visit, as it was not cleared, so the check
    // looks for kDeleted among them instead of comparing the whole list.
    QVERIFY(boxes.texts().contains(t::kDeleted));
    dialogs.then(look);
    main.menuItem(QStringLiteral("mnuTrans"), 11)->trigger();
    QCOMPARE(seen, (QStringList{QString(), QString(), QString()}));
}

// The windows at their designed size need a screen they fit on: a common one of 1920 x 1080 at
// the standard 96 dpi (a smaller one makes them fit it, their content scrolling).
VEK_SCREEN_TEST_MAIN(TestRegContDet, 1920, 1080, 96)

#include "tst_regcontdet.moc"
