// The two biodata windows driven through their controls by name: the modes of both windows, the
// director's checks, the "NA" texts, the staff figures, nothing of one person carried to the next,
// towns by id, the bound application and person, Delete and the close refusal.

#include "BiodataDriver.h"
#include "BiodataFixture.h"
#include "OtherClerk.h"
#include "TestSupport.h"

#include "biodata/BiodataStore.h"
#include "biodata/BiodataTexts.h"
#include "biodata/frmPerBioDataStaff.h"
#include "biodata/frmPersonalBioData.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/OptionalDateEdit.h"
#include "platform/ui/TextBoxes.h"
#include "shell/ApplicationLock.h"
#include "shell/frmLOV.h"

#include "biodata/BiodataGrids.h"
#include "platform/ui/EditableDetailGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace vek;
using namespace vek::test::biodata;
namespace t = vek::xtext::biodata;

namespace vek {
// Declared by hand in the namespace where it is defined, so the test needs no header for it.
// initTestCase calls it once, before a window is made.
void registerBiodata();
}

namespace {

using Window = BiodataDriver;

// A director's biodata with every field the window requires (a house in town 21 of country 2, a
// post box in town 12 of country 1).
DirectorBiodata requiredDirector()
{
    // The residential and the postal address lie in different countries, so a mix-up of the two
    // halves would show in the stored row. Every other field keeps its default; tests that need a
    // passport, a nationality or the qualified flag set it on the returned copy.
    DirectorBiodata d;
    d.houseNo = QStringLiteral("12");
    d.street = QStringLiteral("Main Street");
    d.raCountryId = 2;
    d.raCityId = 21;
    d.poBoxNo = QStringLiteral("PO 1");
    d.poCountryId = 1;
    d.poCityId = 12;
    return d;
}

// The column name is put into the text with arg() because SQL can bind values but not identifiers;
// the serial is bound. The result is a string, so NULL and an empty text look alike here: tests
// that must tell them apart call sql() and ask isNull(). Serial 101 is the first director of
// REF/1.
QString biodataValue(const QString& column, qint64 sno = 101)
{
    return sql(QStringLiteral("SELECT %1 FROM regPBDtls WHERE npSno = ?").arg(column), {sno}).toString();
}

} // namespace

// Qt Test calls the private slots itself: a slot with a matching _data slot runs once for each row
// of that table, and init() runs again before each of those runs. A new test therefore needs a
// declaration here, and its _data partner must carry exactly the same name plus "_data".
class TestBiodataWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerBiodata(); }
    // Rows added in initTestCase_data are global data: Qt Test repeats every test function, with
    // all its own rows, for each of them. A check in this class must therefore hold on each engine
    // added here.
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        // The order counts: the database comes first, then the signed-in user, then the seeded
        // persons and applications. Tests rely on the biodata tables being empty after this, for
        // example directorChecks, which expects 0 rows after its refused save.
        test::useFreshDatabase();
        test::signIn();
        seed();
    }

    void modesOfBothWindows_data();
    void modesOfBothWindows();
    void directorChecks_data();
    void directorChecks();
    void emptyOptionalTextsAreStoredAndShownAsNA();
    void staffFiguresAreReadAsNumbers_data();
    void staffFiguresAreReadAsNumbers();
    void aFirstStaffSaveStoresOnlyWhatWasTyped_data();
    void aFirstStaffSaveStoresOnlyWhatWasTyped();
    void figuresShowInFullAndSurviveASecondSave();
    void everyCaptionOfTheFirstTabShows();
    void aPersonWithoutBiodataShowsAndSavesNothingOfThePrevious();
    void theTownChosenUnderTheAddressCountryIsStored();
    void theNationalityShownFollowsHowThePersonWasChosen();
    void meetQualificationsIsOpenForTheTechnicalDirectorOnly();
    void aSearchThatBindsNoPersonLeavesEditAndDeleteRefusing();
    void saveAndDeleteUseTheBoundApplicationNotTheBoxText();
    void editOpensTheApplicationTheBoxNames_data();
    void editOpensTheApplicationTheBoxNames();
    void theReferencePickListOffersLocalApplicationsAndSearches();
    void thePersonPickListChoosesAPerson();
    void deleteAsksThenRemovesAndKeepsThePerson();
    void aRefusedDeleteShowsTheReasonAndDeletesNothing();
    void closingIsRefusedWhileEditing();
    void aDeleteOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked_data();
    void aDeleteOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked();
    void aSaveOverAnotherClerksSaveIsRefused_data();
    void aSaveOverAnotherClerksSaveIsRefused();
    void aNewDirectorsDateOfBirthStaysEmptyUntilGiven();
    void passportDatesStayAsStored_data();
    void passportDatesStayAsStored();
    void theDateOfBirthTypedIsTheDateStored_data();
    void theDateOfBirthTypedIsTheDateStored();
    void afterASaveTheApplicationsRenameRefusedThePersonIsShownWhereItIsNow_data();
    void afterASaveTheApplicationsRenameRefusedThePersonIsShownWhereItIsNow();
};

// Two clerks, one person: the window shows the person it saved; clerk 1 then saved the person's
// biodata, added a training row, or deleted the person on his own connection. Delete (after Yes to
// its question) is refused in one box that names the person and asks whether to read again;
// nothing is deleted. No leaves the window as it was; Yes shows what is stored, and a Delete of
// what is now shown lands.
void TestBiodataWindows::aDeleteOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("other");
    // The answer to the second box, the refusal. The first box, the delete question, is answered
    // Yes in every row by the test itself.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    // The %1 takes the subject, which differs by what was changed: "the biodata of ..." or "the
    // training of ...". The date is day first and must match the one the test writes for CLERK1:
    // QDate(2026, 3, 4) reads 04/03/2026.
    const QString saved =
        QStringLiteral("Another user (CLERK1) saved %1 on 04/03/2026 since you opened it. Nothing "
                       "was saved.");
    // A deleted row carries no user and no date any more, so this refusal can name neither.
    const QString deleted = QStringLiteral("Another user deleted %1 since you opened it. Nothing was saved.");
    QTest::newRow("staff: the biodata saved meanwhile, No")
        << kStaff << "biodata" << int(vb::No)
        << saved.arg(QStringLiteral("the biodata of Fay Green (REF/1)"));
    QTest::newRow("staff: the biodata saved meanwhile, Yes")
        << kStaff << "biodata" << int(vb::Yes)
        << saved.arg(QStringLiteral("the biodata of Fay Green (REF/1)"));
    // Only a training row is added and the biodata row stays as the window saved it. The refusal
    // must still come, so the check has to cover the detail rows as well as the main row.
    QTest::newRow("staff: a training row added meanwhile")
        << kStaff << "training" << int(vb::Yes)
        << saved.arg(QStringLiteral("the training of Fay Green (REF/1)"));
    QTest::newRow("staff: deleted meanwhile")
        << kStaff << "deleted" << int(vb::Yes)
        << deleted.arg(QStringLiteral("the biodata of Fay Green (REF/1)"));
    QTest::newRow("director: the biodata saved meanwhile, Yes")
        << kDirector << "biodata" << int(vb::Yes)
        << saved.arg(QStringLiteral("the biodata of Ada B Cole (REF/1)"));
    QTest::newRow("director: a training row added meanwhile, No")
        << kDirector << "training" << int(vb::No)
        << saved.arg(QStringLiteral("the training of Ada B Cole (REF/1)"));
    QTest::newRow("director: deleted meanwhile")
        << kDirector << "deleted" << int(vb::No)
        << deleted.arg(QStringLiteral("the biodata of Ada B Cole (REF/1)"));
}

void TestBiodataWindows::aDeleteOverAnotherClerksSaveIsRefusedAndReadsAgainOnlyWhenAsked()
{
    QFETCH(QString, window);
    QFETCH(QString, other);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    const bool staff = window == kStaff;
    const qint64 sno = staff ? 201 : 101;
    const BiodataTables& tables = biodataTables(staff ? PersonKind::Staff : PersonKind::Director);
    test::Messages messages;
    Window w(window);
    // The staff window is searched without a serial and shows Fay Green, serial 201; the director
    // window is given serial 101. Both match the sno used for the training row below.
    w.search(QStringLiteral("REF/1"), staff ? QString() : QStringLiteral("101"));
    w.click("cmdEdit");
    if (!staff)
        fillRequired(w);
    // This value marks the window's own version. Later checks tell by it whether the window still
    // shows what it saved or has read the row again.
    w.type(QStringLiteral("txtPassportNo"), QStringLiteral("MINE-PP"));
    w.click("cmdSave");
    QCOMPARE(rows(tables.biodata), 1);

    // A connection of its own, so the change reaches the window only through the database, as
    // another clerk's would.
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    const QVariant when = sqlDate(QDate(2026, 3, 4));
    // The UPDATE and the DELETE below have no WHERE clause. That is enough because the check above
    // has just shown that the table holds exactly one row. The user and date set here are what the
    // refusal must quote.
    if (other == QLatin1String("biodata"))
        test::sql(QStringLiteral(
                      "UPDATE %1 SET vPPortNo = 'CLERK1-PP', vfkUserId = 'CLERK1', dLast_Update_date = ?")
                      .arg(tables.biodata),
                  {when}, clerk1.get());
    else if (other == QLatin1String("training"))
        test::sql(
            QStringLiteral("INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName, vfkUserId, "
                           "dLast_Update_date) VALUES ('LOC1', 7, 'REF/1', ?, 'CLERK1 POLY', 'CLERK1', ?)")
                .arg(tables.training),
            {sno, when}, clerk1.get());
    else
        test::sql(QStringLiteral("DELETE FROM %1").arg(tables.biodata), {}, clerk1.get());
    // Biodata rows that remain after clerk 1 is done: none after his delete, one otherwise. The
    // refused Delete must leave exactly this number.
    const int theirs = other == QLatin1String("deleted") ? 0 : 1;

    // The message of the earlier save is dropped first, so the count below covers the Delete
    // alone. The answers are used in order: Yes to the delete question, then the row's answer to
    // the refusal.
    messages.clear();
    messages.answer(vb::Yes);
    messages.answer(answer);
    w.click("cmdDelete");
    QCOMPARE(messages.texts().constFirst(), t::kConfirmDelete);
    QCOMPARE(messages.count(), 2);
    // Refusal and question stand in one box, parted by an empty line. Two separate boxes would
    // make the count 3 and use up an answer too many.
    QCOMPARE(messages.last().text, refusal + QStringLiteral("\n\n") + readchecktext::kReadAgain);
    QCOMPARE(messages.last().buttons, int(vb::YesNo));
    QCOMPARE(rows(tables.biodata), theirs);
    QCOMPARE(rows(tables.training), other == QLatin1String("training") ? 1 : 0);
    // Save is off because the Delete was pressed outside editing, and neither answer may open the
    // record for editing.
    QVERIFY(!w.control<QPushButton>("cmdSave")->isEnabled());
    // After No the boxes keep the window's own passport number, even in the rows where CLERK1-PP
    // is stored by now.
    if (answer == vb::No) {
        QCOMPARE(w.text(QStringLiteral("txtPassportNo")), QStringLiteral("MINE-PP"));
        return;
    }
    // Yes: the person as stored.
    QCOMPARE(w.text(QStringLiteral("txtPassportNo")),
             other == QLatin1String("biodata")    ? QStringLiteral("CLERK1-PP")
             : other == QLatin1String("training") ? QStringLiteral("MINE-PP")
                                                  : QString());
    // After clerk 1's delete there is no biodata left, so a second Delete would have nothing to
    // act on.
    if (!theirs)
        return;
    // What is shown now is what a Delete deletes.
    messages.clear();
    // One answer is enough this time: having read again, the window knows the stored state, so the
    // delete question is followed by the confirmation and no refusal. The training row goes
    // together with the biodata row.
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(messages.texts(), (QStringList{t::kConfirmDelete, t::kDeleted}));
    QCOMPARE(rows(tables.biodata), 0);
    QCOMPARE(rows(tables.training), 0);
}

// Clerk 2 has a person open for editing; clerk 1 (another connection) saves the same person's
// passport meanwhile, over a stored row ("changed") or as the first row ("added"). Clerk 2's
// save is refused, clerk 1's passport stays, and after reading again clerk 2 sees it.
void TestBiodataWindows::aSaveOverAnotherClerksSaveIsRefused_data()
{
    QTest::addColumn<QString>("window");
    // True: clerk 1 stores a first passport before the window searches, and changes it later.
    // False: the window reads a person without biodata, and clerk 1's save creates the row
    // meanwhile.
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("said");
    // The expected text is only the beginning of the refusal. It stops before the date because
    // clerk 1 saves through BiodataStore here and the test does not set the date itself.
    QTest::newRow("staff, changed") << kStaff << true << "Another user (CLERK1) saved the biodata of Fay Green (REF/1) on ";
    QTest::newRow("staff, added") << kStaff << false << "The biodata of Fay Green (REF/1) already exists: another user (CLERK1)";
    QTest::newRow("director, changed") << kDirector << true << "Another user (CLERK1) saved the biodata of Ada B Cole (REF/1) on ";
    QTest::newRow("director, added") << kDirector << false << "The biodata of Ada B Cole (REF/1) already exists: another user (CLERK1)";
}

void TestBiodataWindows::aSaveOverAnotherClerksSaveIsRefused()
{
    QFETCH(QString, window);
    QFETCH(bool, storedBefore);
    QFETCH(QString, said);
    const bool staff = window == kStaff;
    auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
    // Clerk 1 saves through the same store class as the windows, but on his own connection. This
    // store object lives through the whole test and serves both of his saves.
    BiodataStore theirs(*clerk1, staff ? PersonKind::Staff : PersonKind::Director);
    const BiodataKey key{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), staff ? 201 : 101};
    DirectorBiodata d = requiredDirector();
    d.countryId = 1;
    StaffBiodata sb;
    // Loads the person, puts the passport number in and saves. The load writes into the record and
    // could replace the number, so it is set again between load and save; the comma expression
    // does that and yields true, which keeps the && chain going. A failed load stops the chain
    // before the save. QVERIFY leaves the lambda only, not the test.
    const auto clerk1Saves = [&](const QString& passport) {
        d.passportNo = sb.passportNo = passport;
        bool found = false;
        const bool ok = staff ? theirs.loadStaff(key, &sb, &found) && (sb.passportNo = passport, true) &&
                                    theirs.saveStaff(key, sb, {}, {}, QStringLiteral("CLERK1"))
                              : theirs.loadDirector(key, &d, &found) && (d.passportNo = passport, true) &&
                                    theirs.saveDirector(key, d, {}, {}, QStringLiteral("CLERK1"));
        QVERIFY(ok);
    };
    if (storedBefore)
        clerk1Saves(QStringLiteral("OLD-PP"));
    const QString table = staff ? QStringLiteral("regStaffPbDtls") : QStringLiteral("regPBDtls");
    // Reads the stored number afresh at each call, so the same check can be made before and after
    // each refused save.
    const auto passport = [&] {
        return sql(QStringLiteral("SELECT vPPortNo FROM %1 WHERE npSno = ?").arg(table), {key.sno}).toString();
    };

    // From here the order is the point of the test: the window searches and opens the person
    // first, and clerk 1 saves afterwards. Were he to save before the search, the window would
    // have read his row and its save would be in order.
    test::Messages messages;
    Window w(window);
    w.search(QStringLiteral("REF/1"), staff ? QString() : QStringLiteral("101"));
    w.click("cmdEdit");
    if (!staff)
        fillRequired(w);
    if (staff && !storedBefore)
        sb = StaffBiodata();
    clerk1Saves(QStringLiteral("CLERK1-PP"));
    QCOMPARE(passport(), QStringLiteral("CLERK1-PP"));
    // The permit number is typed and the passport box left alone. The passport box thus still
    // shows what the window read, OLD-PP or nothing, and any CLERK1-PP appearing in it must come
    // from reading again.
    w.type(QStringLiteral("txtWorkPermitNo"), QStringLiteral("CLERK2-PERMIT"));
    messages.clear();
    messages.answer(vb::No);
    w.click("cmdSave");
    // One box: the refusal, then the question to read again.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.records().at(0).text.contains(said), qPrintable(messages.records().at(0).text));
    QVERIFY(messages.records().at(0).text.endsWith(readchecktext::kReadAgain));
    QCOMPARE(passport(), QStringLiteral("CLERK1-PP"));
    // After No the window stays in editing with its own texts, so the clerk can still see what he
    // typed.
    QVERIFY(w.control<QPushButton>("cmdSave")->isEnabled());
    QCOMPARE(w.text(QStringLiteral("txtPassportNo")), storedBefore ? QStringLiteral("OLD-PP") : QString());

    messages.clear();
    // The second Save is refused like the first, since the window still holds what it read at the
    // start. With Yes it reads the person again, shows clerk 1's passport and leaves editing,
    // which is why Save is off at the end.
    messages.answer(vb::Yes);
    w.click("cmdSave");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(passport(), QStringLiteral("CLERK1-PP"));
    QCOMPARE(w.text(QStringLiteral("txtPassportNo")), QStringLiteral("CLERK1-PP"));
    QVERIFY(!w.control<QPushButton>("cmdSave")->isEnabled());
}

// The controls of the state table: the five buttons, the header (txtRefNo, cmdSearch, cmdListRef,
// cmdList, cmbCntrctId) and the record's controls of each window.
void TestBiodataWindows::modesOfBothWindows_data()
{
    // Each expected state is one string of three groups, a digit per control, 1 for enabled.
    // "01100 11100 00" reads: Edit and Delete on; reference box, search and reference list on;
    // person list and serials off; both staff frames off.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("states");

    // Buttons NEDSC, header RSLPC, record (director: framRA framPA framNC framSH txtBirthPlace dtpDOB
    // dcbCountry chkTechDir; staff: framNC frFirmExp).
    for (const QString& w : {kDirector, kStaff}) {
        const bool d = w == kDirector;
        const QString closed = d ? QStringLiteral("00000000") : QStringLiteral("00");
        // The last digit stays 0 while editing: chkTechDir shows a fact of the person and is not
        // opened with the rest of the record.
        const QString open = d ? QStringLiteral("11111110") : QStringLiteral("11");
        QTest::newRow(qPrintable(w + QStringLiteral(" at opening"))) << w << "open"
                                                                     << "01100 11100 " + closed;
        QTest::newRow(qPrintable(w + QStringLiteral(" after a search"))) << w << "search"
                                                                         << "01100 11111 " + closed;
        // Editing turns the buttons round, from Edit and Delete to Save and Cancel, and closes the
        // header except for cmdList, the fourth digit of its group.
        QTest::newRow(qPrintable(w + QStringLiteral(" editing"))) << w << "edit"
                                                                  << "00011 00010 " + open;
        QTest::newRow(qPrintable(w + QStringLiteral(" after Cancel"))) << w << "cancel"
                                                                       << "01100 11111 " + closed;
        // A search that finds nothing returns the window to its opening state, although a person
        // was shown before it: cmdList and cmbCntrctId go off again.
        QTest::newRow(qPrintable(w + QStringLiteral(" after a refused search"))) << w << "notfound"
                                                                                 << "01100 11100 " + closed;
    }
}

void TestBiodataWindows::modesOfBothWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, step);
    QFETCH(QString, states);
    test::Messages messages;
    Window w(window);
    QVERIFY(w.w);
    QCOMPARE(w->windowTitle(), window == kDirector ? t::kDirectorCaption : t::kStaffCaption);
    // The steps build on one another. "cancel" runs search, Edit and Cancel, and "notfound"
    // searches REF/1 successfully before it tries REF/3. The reference is typed in small letters,
    // so each of these rows also shows that the search accepts them.
    if (step != QLatin1String("open"))
        w.search(QStringLiteral("ref/1"));
    if (step == QLatin1String("edit") || step == QLatin1String("cancel"))
        w.click("cmdEdit");
    if (step == QLatin1String("cancel"))
        w.click("cmdCancel");
    if (step == QLatin1String("notfound"))
        w.search(QStringLiteral("REF/3"));
    const QStringList record = window == kDirector
                                   ? QStringList{"framRA",        "framPA", "framNC",     "framSH",
                                                 "txtBirthPlace", "dtpDOB", "dcbCountry", "chkTechDir"}
                                   : QStringList{"framNC", "frFirmExp"};
    // All three groups are compared as one string, so a failure prints the whole state and not
    // just the first control that differs.
    const QString got = w.commandButtons() + QLatin1Char(' ') +
                        w.enabled({"txtRefNo", "cmdSearch", "cmdListRef", "cmdList", "cmbCntrctId"}) +
                        QLatin1Char(' ') + w.enabled(record);
    QCOMPARE(got, states);
    QCOMPARE(w.control<QTabWidget>("SSTabBioData")->currentIndex(), 0);
    // Just the refused search speaks; every other step must pass without a box.
    QCOMPARE(messages.texts(),
             step == QLatin1String("notfound") ? QStringList{t::kRefNotFound} : QStringList());
}

void TestBiodataWindows::directorChecks_data()
{
    // Each row spoils one field of an otherwise complete record. A text that is not on a combo's
    // list must bring the same message as an empty combo.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed"); // empty: the field is emptied
    QTest::addColumn<QString>("message");

    QTest::newRow("house number") << "txtRAHno" << QString() << t::kHouseNoEmpty;
    QTest::newRow("street") << "txtRAStreet" << QString() << t::kStreetEmpty;
    QTest::newRow("residential country") << "dcbRACountry" << QString() << t::kRACountry;
    QTest::newRow("residential country off the list") << "dcbRACountry"
                                                      << "Nowhere" << t::kRACountry;
    QTest::newRow("residential town") << "dcbRACity" << QString() << t::kRACity;
    // Hill Town is a real town, but it belongs to Arland. fillRequired puts the residential
    // address in Borland, so the name is off the list that the town combo holds at that moment.
    QTest::newRow("residential town off the list") << "dcbRACity"
                                                   << "Hill Town" << t::kRACity;
    QTest::newRow("post office box") << "txtPAPobox" << QString() << t::kPoBoxEmpty;
    QTest::newRow("postal country") << "dcbPACountry" << QString() << t::kPACountry;
    QTest::newRow("postal town") << "dcbPATown" << QString() << t::kPATown;
    QTest::newRow("postal town off the list") << "dcbPATown"
                                              << "Atlantis" << t::kPATown;
}

void TestBiodataWindows::directorChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    // All required fields are filled first and one is spoiled afterwards. The single expected
    // message can therefore come from that field alone.
    fillRequired(w);
    if (qobject_cast<QComboBox*>(w.control(field)))
        w.typeInCombo(field, typed);
    else
        w.type(field, typed);
    // The third tab is brought to the front so that the later checks mean something: the refusal
    // must return to the first tab by itself and put the focus into the field at fault.
    w.control<QTabWidget>("SSTabBioData")->setCurrentIndex(2);
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().title, t::kTitle);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QCOMPARE(w.control<QTabWidget>("SSTabBioData")->currentIndex(), 0);
    QVERIFY(w.focusIsIn(w.control(field)));
    // Save is still on, so the window remains in editing and the clerk can correct the field.
    QVERIFY(w.button("cmdSave")->isEnabled());
    // The check comes before any write: no row exists after the refusal.
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 0);
}

void TestBiodataWindows::emptyOptionalTextsAreStoredAndShownAsNA()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(messages.last().title, kApplicationTitle);
    QCOMPARE(w.commandButtons(), QStringLiteral("01100"));
    // None of these four is filled by the test or required by the window. In the director's table
    // each must hold the text "NA" and not an empty value; the staff window differs here and
    // stores no value, as staffFiguresAreReadAsNumbers shows.
    for (const char* column : {"vBirthPlace", "vTelNo", "vPPortNo", "vPermitNo"})
        QCOMPARE(biodataValue(column), t::kNA);
    // A second window has nothing but the database to read from, so this proves that the stored
    // "NA" is shown, and not merely that the first window put it into its boxes.
    Window again(kDirector);
    again.search(QStringLiteral("REF/1"));
    for (const char* box : {"txtBirthPlace", "txtRATel", "txtPassportNo", "txtWorkPermitNo"})
        QCOMPARE(again.text(box), t::kNA);
    QCOMPARE(again.comboText(QStringLiteral("dcbRACity")), QStringLiteral("Port Town"));
}

// The three figures take digits, thousands separators and a decimal point, within their column
// (NUMERIC(18,2), carried exactly to 15 digits): each key that would make another text is refused
// with a message that names the box, and what the box shows is what is stored, on both engines.
void TestBiodataWindows::staffFiguresAreReadAsNumbers_data()
{
    QTest::addColumn<QString>("typed");
    // The value expected in the column after the refused keys have been left out. An invalid
    // QVariant stands for NULL.
    QTest::addColumn<QVariant>("stored"); // none: no value stored
    // How many keys of the text are refused in one box, which is also the number of messages that
    // box gives.
    QTest::addColumn<int>("refusedKeys");
    QTest::newRow("a number") << "12" << QVariant(12.0) << 0;
    QTest::newRow("a fraction") << "2.5" << QVariant(2.5) << 0;
    QTest::newRow("nothing") << "" << QVariant() << 0;
    QTest::newRow("thousands separated") << "1,500" << QVariant(1500.0) << 0;
    // The "e" is refused and the digits around it stay, so 1, e, 3 leaves 13 and not 1000.
    QTest::newRow("an exponent") << "1e3" << QVariant(13.0) << 1;
    // The space and the three letters are four refused keys, each with its own message; 12
    // remains.
    QTest::newRow("a word after the number") << "12 yrs" << QVariant(12.0) << 4;
    // Thirteen digits fit before the decimal point. Of twenty nines the first thirteen are taken
    // and the other seven are refused one by one, which leaves 9999999999999.
    QTest::newRow("twenty digits") << "99999999999999999999" << QVariant(9999999999999.0) << 7;
    // The third decimal is refused as a key and nothing is rounded: 2.555 becomes 2.55, not 2.56.
    QTest::newRow("a third decimal") << "2.555" << QVariant(2.55) << 1;
    QTest::newRow("a minus") << "-5" << QVariant(5.0) << 1;
}

void TestBiodataWindows::staffFiguresAreReadAsNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(int, refusedKeys);
    test::Messages messages;
    Window w(kStaff);
    w.search(QStringLiteral("REF/1"));
    // Person 202 is chosen and not the one the search shows first, so the figures must land on the
    // serial chosen in the combo.
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("202"));
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Gus Hall"));
    w.click("cmdEdit");
    QStringList refusals;
    // Each box is paired with the caption its message must name. The captions are compared letter
    // by letter with what the window says.
    for (const auto& [box, caption] :
         {std::pair{"txtYrExp", "Years of practice in the field of Application"},
          std::pair{"txtAvgSize", "Average size of atleast 3 projects supervised"},
          std::pair{"txtMaxSize", "Maximum size of any single project supervised"}}) {
        // Single key presses are needed here. Setting the text in one go would not go through the
        // refusal of each key.
        QTest::keyClicks(w.control<QLineEdit>(box), typed);
        // Messages are collected box by box in typing order. For "12 yrs" that makes 4 for each of
        // the three boxes, 12 in all. The 13 and the 2 are the places before and after the point,
        // together the 15 digits that can be carried exactly.
        for (int i = 0; i < refusedKeys; ++i)
            refusals << numberboxtext::kDecimal.arg(QLatin1String(caption)).arg(13).arg(2);
    }
    QCOMPARE(messages.texts(), refusals);
    // The refusals are cleared so that the next check sees the save's message alone.
    messages.clear();
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    for (const char* column : {"nYrsExp", "nAvgSize", "nMaxSize"}) {
        const QVariant value =
            sql(QStringLiteral("SELECT %1 FROM regStaffPbDtls WHERE npSno = 202").arg(column));
        // Where nothing was typed the column must be NULL; a stored 0 would fail. Otherwise the
        // value is compared as a number, so the way an engine writes its decimals makes no
        // difference.
        QVERIFY2(stored.isValid() ? !value.isNull() && value.toDouble() == stored.toDouble() : value.isNull(),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), value.toString())));
    }
    // The passport number, not typed, has no value.
    const QVariant passport = sql(QStringLiteral("SELECT vPPortNo FROM regStaffPbDtls"));
    QVERIFY2(passport.isNull(), qPrintable(QStringLiteral("vPPortNo=") + passport.toString()));
}

// A staff member without biodata, Edit and Save: what the clerk typed is stored and nothing else
// (a field left empty has no value, never "NA" or 0); with nothing typed no row is written. The
// window then shows what it showed before the save, the typing included.
void TestBiodataWindows::aFirstStaffSaveStoresOnlyWhatWasTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // Names the one column that may hold a value afterwards. All the other columns in the test's
    // list must be NULL.
    QTest::addColumn<QString>("column"); // where it is stored; empty: no row
    QTest::newRow("nothing typed: no row") << ""
                                           << ""
                                           << "";
    QTest::newRow("the years of practice alone") << "txtYrExp"
                                                 << "7"
                                                 << "nYrsExp";
    QTest::newRow("the average size alone") << "txtAvgSize"
                                            << "1,500"
                                            << "nAvgSize";
    QTest::newRow("the passport number alone") << "txtPassportNo"
                                               << "P-77"
                                               << "vPPortNo";
    QTest::newRow("the permit number alone") << "txtWorkPermitNo"
                                             << "WP-9"
                                             << "vPermitNo";
}

void TestBiodataWindows::aFirstStaffSaveStoresOnlyWhatWasTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    // Every box and every column is checked in every row, not just the one typed into, so a value
    // that strays into a neighbouring field is caught.
    const QStringList boxes{QStringLiteral("txtPassportNo"), QStringLiteral("txtWorkPermitNo"),
                            QStringLiteral("txtYrExp"), QStringLiteral("txtAvgSize"),
                            QStringLiteral("txtMaxSize")};
    const QStringList columns{QStringLiteral("vPPortNo"), QStringLiteral("vPermitNo"),
                              QStringLiteral("nYrsExp"), QStringLiteral("nAvgSize"),
                              QStringLiteral("nMaxSize")};
    test::Messages messages;
    Window w(kStaff);
    w.search(QStringLiteral("REF/1"));
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("202"));
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), qint64(0));
    // Builds one "name=value" text for each control, so a difference names the control. Issue
    // place and the two passport dates are included, although no row types into them, because a
    // save could fill them with a default.
    const auto shown = [&] {
        QStringList out;
        for (const QString& b : boxes)
            out << b + QLatin1Char('=') + w.text(b);
        out << QStringLiteral("dcbIssPlace=") + w.comboText(QStringLiteral("dcbIssPlace"));
        for (const char* d : {"dtpPassIss", "dtpValidUpto"})
            out << QLatin1String(d) + QLatin1Char('=') + w.control<QDateEdit>(d)->text().trimmed();
        return out;
    };
    w.click("cmdEdit");
    // The row without a box presses no keys at all and goes straight from Edit to Save.
    if (!box.isEmpty())
        QTest::keyClicks(w.control<QLineEdit>(box), typed);
    // Taken after typing and before Save, so the comparison includes the typed text exactly as it
    // looks, for example "1,500" with its separator.
    const QStringList before = shown();
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(shown(), before);
    // With nothing typed the window still reports a successful save, but the table stays empty.
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), qint64(column.isEmpty() ? 0 : 1));
    for (const QString& c : columns) {
        const QVariant value = sql(QStringLiteral("SELECT %1 FROM regStaffPbDtls WHERE npSno = 202").arg(c));
        // The separators are taken out of the typed text, so "1,500" is looked for as "1500". Only
        // the beginning is compared, because a figure may come back with decimals, such as
        // 1500.00. When no row was written, column is empty, no name matches it, and each value
        // must be null.
        if (c == column)
            QVERIFY2(value.toString().startsWith(QString(typed).remove(u',')),
                     qPrintable(c + QLatin1Char('=') + value.toString()));
        else
            QVERIFY2(value.isNull(), qPrintable(c + QLatin1Char('=') + value.toString()));
    }
    // Read again, the person shows what the save stored.
    Window again(kStaff);
    again.search(QStringLiteral("REF/1"));
    again.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("202"));
    // The typed box shows its text again in the form it was typed, separator included, and the
    // rest are empty: neither "NA" nor 0 may appear.
    for (const QString& b : boxes)
        QCOMPARE(again.text(b), b == box ? typed : QString());
}

void TestBiodataWindows::figuresShowInFullAndSurviveASecondSave()
{
    test::Messages messages;
    {
        // The inner block ends the first window before the second is opened, so the second has to
        // take its figures from the database.
        Window w(kStaff);
        w.search(QStringLiteral("REF/1"));
        w.click("cmdEdit");
        w.type(QStringLiteral("txtYrExp"), QStringLiteral("12.25"));
        w.type(QStringLiteral("txtAvgSize"), QStringLiteral("1234567"));
        w.type(QStringLiteral("txtMaxSize"), QStringLiteral("98,765,432.01"));
        w.click("cmdSave");
    }
    // The three figures are kept as texts and not as numbers. Compared after the second save, they
    // would show even a change in how a value is stored.
    const auto stored = [] {
        return QStringList{
            sql(QStringLiteral("SELECT nYrsExp FROM regStaffPbDtls WHERE npSno = 201")).toString(),
            sql(QStringLiteral("SELECT nAvgSize FROM regStaffPbDtls WHERE npSno = 201")).toString(),
            sql(QStringLiteral("SELECT nMaxSize FROM regStaffPbDtls WHERE npSno = 201")).toString()};
    };
    const QStringList first = stored();
    QCOMPARE(sql(QStringLiteral("SELECT nAvgSize FROM regStaffPbDtls")).toDouble(), 1234567.0);
    QCOMPARE(sql(QStringLiteral("SELECT nMaxSize FROM regStaffPbDtls")).toDouble(), 98765432.01);
    // Searched again, the boxes show every digit with thousands separators; a save that changes
    // only the passport stores the figures unchanged.
    Window w(kStaff);
    w.search(QStringLiteral("REF/1"));
    QCOMPARE(w.text(QStringLiteral("txtYrExp")), QStringLiteral("12.25"));
    QCOMPARE(w.text(QStringLiteral("txtAvgSize")), QStringLiteral("1,234,567"));
    QCOMPARE(w.text(QStringLiteral("txtMaxSize")), QStringLiteral("98,765,432.01"));
    // The second save carries the figures as the boxes show them. "1,234,567" must be read back as
    // 1234567, or this save would spoil a figure the clerk did not touch.
    w.click("cmdEdit");
    w.type(QStringLiteral("txtPassportNo"), QStringLiteral("P-9"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), (QStringList{t::kSaved, t::kSaved}));
    QCOMPARE(sql(QStringLiteral("SELECT vPPortNo FROM regStaffPbDtls")).toString(), QStringLiteral("P-9"));
    QCOMPARE(stored(), first);

    // The director window's share boxes show their numbers in full as well.
    sql(QStringLiteral(
        "UPDATE regTFURegShareholders SET nNoOfShares = 1234567, nPerShares = 12.3456 WHERE npSno = 101"));
    Window d(kDirector);
    d.search(QStringLiteral("REF/1"));
    QCOMPARE(d.text(QStringLiteral("txtNoOfShares")), QStringLiteral("1,234,567"));
    QCOMPARE(d.text(QStringLiteral("txtPerShares")), QStringLiteral("12.3456"));
}

void TestBiodataWindows::everyCaptionOfTheFirstTabShows()
{
    for (const QString& window : {kStaff, kDirector}) {
        test::Messages messages;
        Window w(window);
        w.search(QStringLiteral("REF/1"));
        // Sizes and visibility are settled once the window is on screen. Measuring the labels
        // earlier could judge a layout that is not final.
        QVERIFY(QTest::qWaitForWindowExposed(w.w.get(), test::kWaitMs));
        // The window keeps its fixed size; every caption of the first tab and the header reads whole.
        const QStringList cut = test::cutLabels(w.w.get());
        QVERIFY2(cut.isEmpty(), qPrintable(window + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
        // Each box of the first tab has its caption on screen.
        for (QLineEdit* box : w.control<QWidget>("tabPersonal")->findChildren<QLineEdit*>()) {
            if (!box->isVisibleTo(w.w.get()) || !box->objectName().startsWith(QLatin1String("txt")))
                continue; // the boxes inside combos and date pickers
            bool labelled = false;
            // A caption counts when it is set as the buddy of the box, is visible in the window
            // and has some width. One such label is enough.
            for (QLabel* l : w.w->findChildren<QLabel*>())
                labelled = labelled || (l->buddy() == box && l->isVisibleTo(w.w.get()) && l->width() > 0);
            QVERIFY2(labelled, qPrintable(box->objectName()));
        }
        w.click("cmdEdit");
        test::shootWindow(w.w.get(), window + QStringLiteral("-editing"));
        w.click("cmdCancel");
    }
}

void TestBiodataWindows::aPersonWithoutBiodataShowsAndSavesNothingOfThePrevious()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    // Person A gets a value in every optional field that is checked on person B below: birth date
    // and place, passport number with its dates, and place of issue. A field left empty here could
    // not show that something was carried over.
    w.control<QDateEdit>("dtpDOB")->setDate(QDate(1960, 2, 3));
    w.type(QStringLiteral("txtBirthPlace"), QStringLiteral("Old Town"));
    w.choose(QStringLiteral("dcbCountry"), QStringLiteral("Arland"));
    fillRequired(w);
    w.type(QStringLiteral("txtPassportNo"), QStringLiteral("P-1"));
    w.control<QDateEdit>("dtpPassIss")->setDate(QDate(2010, 5, 6));
    w.control<QDateEdit>("dtpValidUpto")->setDate(QDate(2020, 5, 6));
    w.choose(QStringLiteral("dcbIssPlace"), QStringLiteral("Hill Town"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});

    // Person B has no biodata: everything shows as at opening, the nationality is B's own.
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("102"));
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Dan Eve"));
    for (const char* d : {"dtpDOB", "dtpPassIss", "dtpValidUpto"})
        QVERIFY2(!dateBoxValue(w.control<QDateEdit>(d)).isValid(), d);
    for (const char* box : {"txtBirthPlace", "txtRAHno", "txtRAStreet", "txtRATel", "txtPAPobox",
                            "txtPassportNo", "txtWorkPermitNo"})
        QVERIFY2(w.text(box).isEmpty(), qPrintable(box));
    for (const char* combo : {"dcbRACountry", "dcbRACity", "dcbPACountry", "dcbPATown", "dcbIssPlace"}) {
        QVERIFY2(w.comboText(combo).isEmpty(), qPrintable(combo));
    }
    // The town list depends on the country. With no country chosen it must be empty, and not still
    // hold the towns of A's country.
    QCOMPARE(w.control<QComboBox>("dcbRACity")->count(), 0);
    // B has no biodata, so the nationality can only come from B's shareholder row. A was saved
    // with Arland, so a nationality left over from A would be seen.
    QCOMPARE(w.comboText(QStringLiteral("dcbCountry")), QStringLiteral("Borland"));
    QVERIFY(!w.control<QCheckBox>("chkQlfMeet")->isChecked());

    // Just the required fields are typed for B. What is stored in the optional ones then comes
    // from the window itself.
    w.click("cmdEdit");
    w.type(QStringLiteral("txtRAHno"), QStringLiteral("7"));
    w.type(QStringLiteral("txtRAStreet"), QStringLiteral("Side Road"));
    w.choose(QStringLiteral("dcbRACountry"), QStringLiteral("Arland"));
    w.choose(QStringLiteral("dcbRACity"), QStringLiteral("Port Town"));
    w.type(QStringLiteral("txtPAPobox"), QStringLiteral("PO 1"));
    w.choose(QStringLiteral("dcbPACountry"), QStringLiteral("Arland"));
    w.choose(QStringLiteral("dcbPATown"), QStringLiteral("Port Town"));
    w.click("cmdSave");
    QCOMPARE(messages.texts().last(), t::kSaved);
    // Reading the row back shows what the boxes alone would not: a date kept inside the window but
    // not shown would be written here.
    QVERIFY(sql(QStringLiteral("SELECT dBirthDate FROM regPBDtls WHERE npSno = 102")).isNull());
    for (const char* column : {"dPPortIDate", "dPPortVDate"})
        QVERIFY2(sql(QStringLiteral("SELECT %1 FROM regPBDtls WHERE npSno = 102").arg(QLatin1String(column)))
                     .isNull(),
                 column);
    // Empty texts become "NA" in the director's table, while the dates above and the place of
    // issue below stay NULL.
    QCOMPARE(biodataValue(QStringLiteral("vBirthPlace"), 102), t::kNA);
    QCOMPARE(biodataValue(QStringLiteral("vPPortNo"), 102), t::kNA);
    QVERIFY(sql(QStringLiteral("SELECT nIssuePlace FROM regPBDtls WHERE npSno = 102")).isNull());
    QCOMPARE(number(QStringLiteral("SELECT nCountryId FROM regPBDtls WHERE npSno = 102")), kBorland);
    QCOMPARE(number(QStringLiteral("SELECT nRACity FROM regPBDtls WHERE npSno = 102")), kArlandPort);
    // A's row is as A saved it.
    QCOMPARE(biodataValue(QStringLiteral("vPPortNo")), QStringLiteral("P-1"));
    // Saving B must not touch A's row. Both rows are in the same table and differ in npSno.
    QCOMPARE(number(QStringLiteral("SELECT nIssuePlace FROM regPBDtls WHERE npSno = 101")), kArlandHill);
}

void TestBiodataWindows::theTownChosenUnderTheAddressCountryIsStored()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w); // residential Borland / Port Town, postal Arland / Hill Town
    // The town list holds the regions of the country only.
    QCOMPARE(w.control<QComboBox>("dcbRACity")->count(), 1);
    // A typed name of the list counts as chosen.
    w.typeInCombo(QStringLiteral("dcbPATown"), QStringLiteral("port town"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    // Both countries have a town called Port Town. The two addresses must store different ids,
    // which a lookup by name alone, without the country, would not give.
    QCOMPARE(number(QStringLiteral("SELECT nRACity FROM regPBDtls")), kBorlandPort);
    QCOMPARE(number(QStringLiteral("SELECT nPoCityId FROM regPBDtls")), kArlandPort);
    QCOMPARE(number(QStringLiteral("SELECT nRACountryID FROM regPBDtls")), kBorland);
    // Changing the country empties the town.
    w.click("cmdEdit");
    // The name Port Town would exist under Arland too, but the town is emptied all the same,
    // because the chosen id belonged to Borland. The list now holds Arland's two towns.
    w.choose(QStringLiteral("dcbRACountry"), QStringLiteral("Arland"));
    QVERIFY(w.comboText(QStringLiteral("dcbRACity")).isEmpty());
    QCOMPARE(w.control<QComboBox>("dcbRACity")->count(), 2);
}

void TestBiodataWindows::theNationalityShownFollowsHowThePersonWasChosen()
{
    // Ada's shareholder row says Arland; her biodata will say Borland.
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    // No biodata is stored yet, so the search has only the shareholder row to take the nationality
    // from.
    QCOMPARE(w.comboText(QStringLiteral("dcbCountry")), QStringLiteral("Arland"));
    w.click("cmdEdit");
    w.choose(QStringLiteral("dcbCountry"), QStringLiteral("Borland"));
    fillRequired(w);
    w.click("cmdSave");
    QCOMPARE(number(QStringLiteral("SELECT nCountryId FROM regPBDtls WHERE npSno = 101")), kBorland);
    // Chosen from the serials: the shareholder row's; after a search or Cancel: the biodata's.
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("102"));
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("101"));
    QCOMPARE(w.comboText(QStringLiteral("dcbCountry")), QStringLiteral("Arland"));
    w.click("cmdEdit");
    w.click("cmdCancel");
    QCOMPARE(w.comboText(QStringLiteral("dcbCountry")), QStringLiteral("Borland"));
    w.search(QStringLiteral("REF/1"));
    QCOMPARE(w.comboText(QStringLiteral("dcbCountry")), QStringLiteral("Borland"));
    // A person row without shares shows empty boxes.
    sql(QStringLiteral(
        "UPDATE regTFURegShareholders SET nPerShares = NULL, nNoOfShares = NULL WHERE npSno = 101"));
    // NULL shares must leave the boxes empty; a 0 would state a holding that nobody recorded. The
    // name check shows that the person was still found and shown.
    w.search(QStringLiteral("REF/1"));
    QVERIFY(w.text(QStringLiteral("txtPerShares")).isEmpty());
    QVERIFY(w.text(QStringLiteral("txtNoOfShares")).isEmpty());
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Ada B Cole"));
}

void TestBiodataWindows::meetQualificationsIsOpenForTheTechnicalDirectorOnly()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    auto* box = w.control<QCheckBox>("chkQlfMeet");
    // The seeded person 101 is a technical director and 102 is not. The two together cover both
    // sides of the rule.
    QVERIFY(w.control<QCheckBox>("chkTechDir")->isChecked());
    // Being technical director is not enough; the box opens in editing only.
    QVERIFY(!box->isEnabled());
    w.click("cmdEdit");
    QVERIFY(box->isEnabled());
    box->setChecked(true);
    fillRequired(w);
    w.click("cmdSave");
    QCOMPARE(biodataValue(QStringLiteral("cQualified")), QStringLiteral("Y"));
    w.choose(QStringLiteral("cmbCntrctId"), QStringLiteral("102"));
    QVERIFY(!w.control<QCheckBox>("chkTechDir")->isChecked());
    w.click("cmdEdit");
    // For 102 the box stays closed even while editing, so the save must write "N" by itself. The
    // tick saved for 101 just before must not follow to this person.
    QVERIFY(!box->isEnabled());
    fillRequired(w);
    w.click("cmdSave");
    QCOMPARE(biodataValue(QStringLiteral("cQualified"), 102), QStringLiteral("N"));
}

void TestBiodataWindows::aSearchThatBindsNoPersonLeavesEditAndDeleteRefusing()
{
    for (const QString& window : {kDirector, kStaff}) {
        for (const QString& ref : {QStringLiteral("REF/3"), QStringLiteral("REF/2")}) {
            test::Messages messages;
            Window w(window);
            // A person is bound first, so the failed search has something to let go of. Starting
            // with the failed search would not show whether the old person is dropped.
            w.search(QStringLiteral("REF/1"));
            QVERIFY(!w.text(QStringLiteral("txtFName")).isEmpty());
            w.search(ref); // another location's; one without persons
            QVERIFY(w.text(QStringLiteral("txtFName")).isEmpty());
            QCOMPARE(w.control<QComboBox>("cmbCntrctId")->count(), 0);
            QVERIFY(!w.button("cmdList")->isEnabled());
            // The box of the failed search is dropped, so the next check sees what Edit alone
            // says.
            messages.clear();
            w.click("cmdEdit");
            // Edit searches the box's reference again: not found, or found without persons.
            const QString nameEmpty = window == kDirector ? t::kDirectorNameEmpty : t::kStaffNameEmpty;
            QCOMPARE(messages.texts(),
                     QStringList{ref == QLatin1String("REF/3") ? t::kRefNotFound : nameEmpty});
            QCOMPARE(w.commandButtons(), QStringLiteral("01100"));
            // No person is bound, so Delete has no record to ask about and answers with kNoRecords
            // at once, without the delete question.
            w.click("cmdDelete");
            QCOMPARE(messages.texts().last(), t::kNoRecords);
        }
    }
    test::Messages messages;
    Window w(kDirector);
    // A fresh window has an empty reference box, which is a third case: Edit asks for a reference
    // and does not search.
    w.click("cmdEdit");
    QCOMPARE(messages.texts(), QStringList{t::kRefEmpty});
}

void TestBiodataWindows::saveAndDeleteUseTheBoundApplicationNotTheBoxText()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    // The reference box cannot change while editing; a text put there in code changes nothing.
    QVERIFY(!w.control<QLineEdit>("txtRefNo")->isEnabled());
    // Writes the text straight into the closed box. REF/4 exists at contractor 9, so a save that
    // took its key from the box would find an application to go wrong with.
    w.type(QStringLiteral("txtRefNo"), QStringLiteral("REF/4"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    // The row must carry both parts of the bound key, the reference and contractor 7. After the
    // save the box shows the bound reference again.
    QCOMPARE(rows(QStringLiteral("regPBDtls"), QStringLiteral("vfkRefNo = 'REF/1' AND npCtrId = 7")), 1);
    QCOMPARE(w.text(QStringLiteral("txtRefNo")), QStringLiteral("REF/1"));
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(rows(QStringLiteral("regPBDtls")), 0);
}

void TestBiodataWindows::editOpensTheApplicationTheBoxNames_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("director") << kDirector;
    QTest::newRow("staff") << kStaff;
}

void TestBiodataWindows::editOpensTheApplicationTheBoxNames()
{
    QFETCH(QString, window);
    const bool director = window == kDirector;
    // The table is chosen by window so that the same steps and checks serve both.
    const QString biodata = director ? QStringLiteral("regPBDtls") : QStringLiteral("regStaffPbDtls");
    // REF/4 (contractor 9) has a person of its own: serial 103 (director) or 203 (staff).
    if (director)
        sql(QStringLiteral("INSERT INTO regTFURegShareholders (npSno, vFname, vSurName, cTechDir, cpLocCode,"
                           " npCtrId, vfkRefNo) VALUES (103, 'Ivy', 'Jones', 'N', 'LOC1', 9, 'REF/4')"));
    else
        sql(QStringLiteral(
            "INSERT INTO regFUStaff (npSno, vStaffName, cpLocCode, npCtrId, vfkRefNo, nfkApplID)"
            " VALUES (203, 'Ivy Jones', 'LOC1', 9, 'REF/4', 11)"));
    // The serial of the one person under REF/4. Neither window could reach it while REF/1 is
    // bound, so its appearance proves the new search.
    const qint64 other = director ? 103 : 203;
    test::Messages messages;
    Window w(window);
    w.search(QStringLiteral("REF/1"));
    QCOMPARE(w.text(QStringLiteral("txtFirmName")), QStringLiteral("Acme Builders"));

    // A reference typed without a search: Edit searches it first and opens its person.
    w.type(QStringLiteral("txtRefNo"), QStringLiteral("ref/4"));
    w.click("cmdEdit");
    QCOMPARE(messages.texts(), QStringList());
    // "00011" means Save and Cancel: one press of Edit has searched the typed reference, bound its
    // person and opened the record.
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
    QCOMPARE(w.text(QStringLiteral("txtFirmName")), QStringLiteral("Abroad Ltd"));
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Ivy Jones"));
    QCOMPARE(w.comboText(QStringLiteral("cmbCntrctId")), QString::number(other));
    // The staff window needs at least one typed value, because a staff save with nothing typed
    // writes no row and the count below would be 0. The director window needs its required fields.
    if (director)
        fillRequired(w);
    else
        w.type(QStringLiteral("txtYrExp"), QStringLiteral("3"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    QCOMPARE(rows(biodata), 1);
    QCOMPARE(rows(biodata, QStringLiteral("vfkRefNo = 'REF/4' AND npCtrId = 9 AND npSno = ?"), {other}), 1);

    // Delete acts on the person shown: the box names that person's application again.
    w.type(QStringLiteral("txtRefNo"), QStringLiteral("REF/1"));
    messages.clear();
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(messages.texts(), (QStringList{t::kConfirmDelete, t::kDeleted}));
    QCOMPARE(w.text(QStringLiteral("txtRefNo")), QStringLiteral("REF/4"));
    QCOMPARE(rows(biodata), 0);

    // A typed reference that is not found: its refusal, and no editing.
    w.type(QStringLiteral("txtRefNo"), QStringLiteral("REF/3"));
    messages.clear();
    w.click("cmdEdit");
    QCOMPARE(messages.texts(), QStringList{t::kRefNotFound});
    QCOMPARE(w.commandButtons(), QStringLiteral("01100"));
}

void TestBiodataWindows::theReferencePickListOffersLocalApplicationsAndSearches()
{
    test::Messages messages;
    test::Dialogs dialogs;
    QStringList listed;
    QString caption;
    // Stands in for the clerk when the list opens: it reads the rows, picks one, presses OK and
    // hands back the dialog's result. The texts are copied into local variables here because they
    // are checked after the click has returned.
    dialogs.then([&](QDialog* d) {
        auto* lov = static_cast<frmLOV*>(d);
        caption = lov->windowTitle();
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        // Row 0 is skipped; the values begin at row 1. Each entry joins reference and firm, so one
        // comparison covers both columns.
        for (int r = 1; r < grid->rows(); ++r)
            listed << grid->textMatrix(r, 0) + QLatin1Char('|') + grid->textMatrix(r, 1);
        grid->setRow(1);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    });
    Window w(kStaff);
    w.click("cmdListRef");
    QCOMPARE(caption, t::kReferenceListCaption);
    // REF/1 is the only entry, although the seed has further references such as REF/2 and REF/4,
    // which other tests use.
    QCOMPARE(listed, QStringList{QStringLiteral("REF/1|Acme Builders")});
    QCOMPARE(w.text(QStringLiteral("txtRefNo")), QStringLiteral("REF/1"));
    // Picking a reference does more than fill the box: the search runs too, and the first person
    // is shown without another click.
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Fay Green"));
    QCOMPARE(w.text(QStringLiteral("txtFirmName")), QStringLiteral("Acme Builders"));
    // Editing: the list is closed.
    w.click("cmdEdit");
    QVERIFY(!w.button("cmdListRef")->isEnabled());
    w.click("cmdCancel");
    // A location without local applications: "No Data found" and no list.
    sql(QStringLiteral("UPDATE regProcessing SET nCategoryId = 2"));
    w.click("cmdListRef");
    QCOMPARE(messages.texts(), QStringList{t::kNoData});
    // Still 1, from the first click: with no data the message takes the place of the list.
    QCOMPARE(dialogs.shown(), 1);
}

void TestBiodataWindows::thePersonPickListChoosesAPerson()
{
    test::Messages messages;
    test::Dialogs dialogs;
    QStringList listed;
    dialogs.then([&](QDialog* d) {
        auto* lov = static_cast<frmLOV*>(d);
        FlexGrid* grid = lov->ListOfValues1->msfLOV;
        for (int r = 1; r < grid->rows(); ++r)
            listed << grid->textMatrix(r, 0);
        // The second person is picked and not the first, because the search already shows the
        // first and picking that one would prove nothing.
        grid->setRow(2);
        lov->ListOfValues1->cmdOK->click();
        return d->result();
    });
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdList");
    QCOMPARE(listed, (QStringList{QStringLiteral("Ada B Cole"), QStringLiteral("Dan Eve")}));
    QCOMPARE(w.comboText(QStringLiteral("cmbCntrctId")), QStringLiteral("102"));
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Dan Eve"));
    // The share figure changes with the name, so the whole person has been loaded and not just the
    // serial set.
    QCOMPARE(w.text(QStringLiteral("txtPerShares")), QStringLiteral("40"));
}

void TestBiodataWindows::deleteAsksThenRemovesAndKeepsThePerson()
{
    test::Messages messages;
    Window w(kStaff);
    w.search(QStringLiteral("REF/1"));
    // A person is shown but has no biodata yet. Delete refuses at once and puts no question.
    w.click("cmdDelete");
    QCOMPARE(messages.texts(), QStringList{t::kNoRecords});
    QCOMPARE(messages.last().title, kApplicationTitle);
    w.click("cmdEdit");
    // One typed figure is needed to get a row at all; an untouched staff record is saved without
    // writing one.
    w.type(QStringLiteral("txtYrExp"), QStringLiteral("5"));
    w.click("cmdSave");
    messages.clear();
    messages.answer(vb::No);
    w.click("cmdDelete");
    QCOMPARE(messages.texts(), QStringList{t::kConfirmDelete});
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), 1);
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    QCOMPARE(messages.texts().last(), t::kDeleted);
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), 0);
    // The figure is gone from the box while serial and name remain: the biodata is deleted, the
    // person's own row in regFUStaff is not.
    QVERIFY(w.text(QStringLiteral("txtYrExp")).isEmpty());
    QCOMPARE(w.comboText(QStringLiteral("cmbCntrctId")), QStringLiteral("201"));
    QCOMPARE(w.text(QStringLiteral("txtFName")), QStringLiteral("Fay Green"));
}

void TestBiodataWindows::aRefusedDeleteShowsTheReasonAndDeletesNothing()
{
    test::Messages messages;
    Window w(kStaff);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    w.type(QStringLiteral("txtYrExp"), QStringLiteral("5"));
    w.click("cmdSave");
    // A training row and a work experience row are added, so the Delete has rows to remove in
    // three tables.
    sql(QStringLiteral("INSERT INTO regStaffTrgDet (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vInstName)"
                       " VALUES ('LOC1', 7, 'REF/1', 201, 'Poly')"));
    // Makes the database refuse to delete from the work experience table. The operation named is
    // DELETE, so the INSERT that follows still goes through.
    refuseInserts(QStringLiteral("regStaffWrkExp"), QStringLiteral("DELETE"));
    sql(QStringLiteral("INSERT INTO regStaffWrkExp (cpLocCode, npCtrId, vfkRefNo, nfkShareID, vEmployer)"
                       " VALUES ('LOC1', 7, 'REF/1', 201, 'Acme')"));
    // The rows are shown, so the Delete is of what is stored.
    w.search(QStringLiteral("REF/1"));
    messages.clear();
    messages.answer(vb::Yes);
    w.click("cmdDelete");
    // Two boxes: the delete question and the refusal, which must carry the database's own reason.
    QCOMPARE(messages.count(), 2);
    QVERIFY(messages.last().text.contains(QStringLiteral("refused by the test")));
    // One table refuses and the rows of the others must still be there. The Delete is all or
    // nothing, whichever table it takes first.
    QCOMPARE(rows(QStringLiteral("regStaffPbDtls")), 1);
    QCOMPARE(rows(QStringLiteral("regStaffTrgDet")), 1);
    QCOMPARE(w.text(QStringLiteral("txtYrExp")), QStringLiteral("5"));
}

void TestBiodataWindows::closingIsRefusedWhileEditing()
{
    test::Messages messages;
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    // close() returns false when the window declines the close event. The arrow reaches the window
    // itself, the dot the driver around it.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(messages.texts(), QStringList{t::kCloseRefused});
    QCOMPARE(messages.last().title, t::kTitle);
    // Cancel ends editing, and the same close() then succeeds.
    w.click("cmdCancel");
    QVERIFY(w->close());
}

void TestBiodataWindows::afterASaveTheApplicationsRenameRefusedThePersonIsShownWhereItIsNow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("theirs"); // "rename" or "remove", on another clerk's connection
    QTest::addColumn<QString>("sno");    // the person shown
    // A test::Beside value kept as int, because the rows also need a "none", given as -1.
    QTest::addColumn<int>("beside");     // another application of the contractor (-1: none)
    // For the staff window the second person, 202, is taken. Showing the first person again after
    // Cancel, as a plain search does, would therefore fail.
    for (const auto& [window, sno] :
         {std::pair{kDirector, QStringLiteral("101")}, std::pair{kStaff, QStringLiteral("202")}}) {
        const auto row = [&](const char* what) {
            return qPrintable(window + QStringLiteral(": ") + QLatin1String(what));
        };
        QTest::newRow(row("renamed")) << window << "rename" << sno << -1;
        QTest::newRow(row("removed")) << window << "remove" << sno << -1;
        // With a second application of the same contractor in place, following the rename by
        // reference or by contractor alone could lead to the wrong one. The three rows place it
        // where it is easiest to confuse.
        QTest::newRow(row("renamed, another of its type at its location under its reference"))
            << window << "rename" << sno << int(test::Beside::SameTypeHere);
        QTest::newRow(row("renamed, a later application at its location"))
            << window << "rename" << sno << int(test::Beside::LaterHere);
        QTest::newRow(row("renamed, another of its type at another location under its reference"))
            << window << "rename" << sno << int(test::Beside::SameTypeElsewhere);
    }
}

// Another clerk renames or removes the application between the window's Edit and its Save: the save
// is refused in words and writes nothing; after OK, Cancel shows the person again where the
// application is now, found by its location, contractor and serial whatever else the contractor
// has: under the new reference, the same person with his biodata and training as stored, and says
// so; or, where it is gone, nothing of it, and says so. Edit and Save then act on it again.
void TestBiodataWindows::afterASaveTheApplicationsRenameRefusedThePersonIsShownWhereItIsNow()
{
    QFETCH(QString, window);
    QFETCH(QString, theirs);
    QFETCH(QString, sno);
    QFETCH(int, beside);
    const bool staff = window == kStaff;
    const BiodataKey key{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), sno.toLongLong()};
    // Receives the reason of a failed save, so a failure while preparing the data is reported in
    // words.
    DbError e;
    if (staff) {
        StaffBiodata b;
        b.passportNo = QStringLiteral("PP-STORED");
        QVERIFY2(
            BiodataStore(cnVEK(), PersonKind::Staff).saveStaff(key, b, {}, {}, QStringLiteral("tester"), &e),
            qPrintable(e.message()));
    } else {
        DirectorBiodata d = requiredDirector();
        d.passportNo = QStringLiteral("PP-STORED");
        // Set so that the check box can be compared after Cancel; an unticked box would look the
        // same as one that was not filled.
        d.qualified = true;
        QVERIFY2(BiodataStore(cnVEK(), PersonKind::Director)
                     .saveDirector(key, d, {}, {}, QStringLiteral("tester"), &e),
                 qPrintable(e.message()));
    }
    // Both training tables have the same columns, so one INSERT serves both kinds of person with
    // the table name put in.
    sql(QStringLiteral(
            "INSERT INTO %1 (cpLocCode, npCtrId, vfkRefNo, nfkShareID, dFromDate, dToDate, vInstName, "
            "vCertAward, vfkUserId) VALUES ('LOC1', 7, 'REF/1', ?, '2001-01-01', '2002-01-01', "
            "'Polytechnic', 'Certificate', 'tester')")
            .arg(staff ? QStringLiteral("regStaffTrgDet") : QStringLiteral("regPBTrgDtls")),
        {key.sno});
    // Added before the window searches, so it is there from the start and is not part of what
    // changes meanwhile.
    if (beside >= 0)
        test::addApplicationBeside(test::Beside(beside), QStringLiteral("LOC1"), 7, 1);

    test::Messages messages;
    Window w(window);
    w.search(QStringLiteral("REF/1"), sno);
    QCOMPARE(w.comboText(QStringLiteral("cmbCntrctId")), sno);
    w.click("cmdEdit");
    // This text must not reach the table, nor stay in the box after Cancel.
    w.type(QStringLiteral("txtPassportNo"), QStringLiteral("TYPED"));
    auto clerk = test::extraConnection(QStringLiteral("clerk1"));
    if (theirs == QLatin1String("rename")) {
        test::renameApplication(*clerk, QStringLiteral("LOC1"), 7, 1, QStringLiteral("REF/1B"));
    } else {
        // Removes everything of contractor 7 step by step: training rows, then biodata, then the
        // persons, and last the application itself. Tables of the other kind of person are emptied
        // as well, which does no harm to the checks.
        for (const char* table : {"regPBTrgDtls", "regStaffTrgDet", "regPBDtls", "regStaffPbDtls",
                                  "regTFURegShareholders", "regFUStaff"})
            test::sql(QStringLiteral("DELETE FROM %1 WHERE npCtrId = 7").arg(QLatin1String(table)), {},
                      clerk.get());
        test::sql(QStringLiteral("DELETE FROM regProcessing WHERE npCtrId = 7 AND npRegProcId = 1"), {},
                  clerk.get());
    }
    // A failed check inside a helper ends that helper only. Without this stop the test would go on
    // with an application that was not changed and report misleading errors.
    if (QTest::currentTestFailed())
        return;
    const QString table = staff ? QStringLiteral("regStaffPbDtls") : QStringLiteral("regPBDtls");
    messages.clear();
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{referencetext::kNoLongerNamed.arg(QStringLiteral("REF/1"))});
    // Looks for the typed passport under any reference, so a row written under the old or the new
    // one would both be found.
    QCOMPARE(rows(table, QStringLiteral("vPPortNo = 'TYPED'")), 0);
    messages.clear();
    w.click("cmdCancel");
    QVERIFY(!w.control<QPushButton>("cmdSave")->isEnabled());
    // A picture is saved only when VEK_SCREENSHOT_DIR is set, and just for the rows without a
    // second application.
    if (const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR"); !shots.isEmpty() && beside < 0)
        w->grab().save(shots + QStringLiteral("/%1-after-the-refusal-%2.png").arg(window, theirs));
    if (theirs == QLatin1String("remove")) {
        QCOMPARE(messages.texts(), QStringList{referencetext::kGoneMeanwhile.arg(QStringLiteral("REF/1"))});
        for (const char* box : {"txtRefNo", "txtFirmName", "txtFName", "txtPassportNo"})
            QCOMPARE(w.text(QLatin1String(box)), QString());
        QCOMPARE(w.control<QComboBox>("cmbCntrctId")->count(), 0);
        messages.clear();
        // The reference box was emptied together with the person, so Edit finds no reference to
        // search and asks for one.
        w.click("cmdEdit");
        QCOMPARE(messages.texts(), QStringList{t::kRefEmpty});
        return;
    }
    QCOMPARE(messages.texts(),
             QStringList{referencetext::kNowUnder.arg(QStringLiteral("REF/1"), QStringLiteral("REF/1B"))});
    QCOMPARE(w.text(QStringLiteral("txtRefNo")), QStringLiteral("REF/1B"));
    QCOMPARE(w.text(QStringLiteral("txtFirmName")), QStringLiteral("Acme Builders"));
    QCOMPARE(w.comboText(QStringLiteral("cmbCntrctId")), sno);
    QCOMPARE(w.text(QStringLiteral("txtFName")),
             staff ? QStringLiteral("Gus Hall") : QStringLiteral("Ada B Cole"));
    // The stored number is back in place of TYPED, so the person was read again from the database.
    QCOMPARE(w.text(QStringLiteral("txtPassportNo")), QStringLiteral("PP-STORED"));
    if (!staff)
        QVERIFY(w.control<QCheckBox>("chkQlfMeet")->isChecked());
    // The training grid is read through its model, with the column found by field name, so the
    // order of the columns does not matter here.
    EditableDetailGrid* training = w->trainingGrid()->model();
    QCOMPARE(training->index(0, training->columnOfField(QStringLiteral("vInstName"))).data().toString(),
             QStringLiteral("Polytechnic"));

    // Edit and Save act again, on the person under the new reference.
    messages.clear();
    w.click("cmdEdit");
    w.type(QStringLiteral("txtPassportNo"), QStringLiteral("PP-AGAIN"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    // The whole key is in the condition: location, contractor, new reference and serial. The save
    // must hit the renamed row and not add one under REF/1.
    QCOMPARE(
        rows(table,
             QStringLiteral("cpLocCode = 'LOC1' AND npCtrId = 7 AND vfkRefNo = 'REF/1B' AND npSno = ? AND "
                            "vPPortNo = 'PP-AGAIN'"),
             {key.sno}),
        1);
}

VEK_TEST_MAIN(TestBiodataWindows)
#include "tst_biodatawindows.moc"

namespace {

// Saves director 101 of REF/1 with the required fields and the date of birth typed into the
// empty box.
void saveDirectorBornOn(const QString& typed)
{
    // Opens a window of its own and closes it on return, so callers read the result from the
    // database or from another window. The save's message goes to the caller's test::Messages,
    // which must exist before the call.
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    fillRequired(w);
    auto* dob = w.control<QDateEdit>("dtpDOB");
    dob->setFocus();
    QTest::keyClicks(dob, typed);
    w.click("cmdSave");
}

} // namespace

// A director without biodata shows no date of birth and is saved without one, without a
// question; a date typed later is the one stored.
void TestBiodataWindows::aNewDirectorsDateOfBirthStaysEmptyUntilGiven()
{
    test::Messages messages;
    {
        Window w(kDirector);
        w.search(QStringLiteral("REF/1"));
        w.click("cmdEdit");
        // The text of the date box is checked and not its date, because a QDateEdit holds some
        // date even when it shows none.
        QCOMPARE(w.control<QDateEdit>("dtpDOB")->text().trimmed(), QString());
        fillRequired(w);
        w.click("cmdSave");
        QCOMPARE(messages.texts(), QStringList{t::kSaved});
        QVERIFY(sql(QStringLiteral("SELECT dBirthDate FROM regPBDtls WHERE npSno = 101")).isNull());
    }
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    QCOMPARE(dateBoxValue(w.control<QDateEdit>("dtpDOB")), QDate());
    messages.clear();
    saveDirectorBornOn(QStringLiteral("05/06/1975"));
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    // The first ten characters are the date in year-month-day form; a time part that an engine
    // adds is cut off. 05/06/1975 is day first, so June and not May is expected.
    QCOMPARE(biodataValue(QStringLiteral("dBirthDate")).left(10), QStringLiteral("1975-06-05"));
}

// A person's stored passport dates are shown and saved again as stored when something else is
// corrected: none (a citizen, passport "NA") stay none, never the day of the save; given ones stay.
void TestBiodataWindows::passportDatesStayAsStored_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QDate>("issued");
    QTest::addColumn<QDate>("valid");
    for (const QString& window : {kDirector, kStaff}) {
        const QString who = window == kStaff ? QStringLiteral("staff") : QStringLiteral("director");
        QTest::addRow("%s, no passport dates", qPrintable(who)) << window << QDate() << QDate();
        QTest::addRow("%s, both dates", qPrintable(who)) << window << QDate(2010, 5, 6) << QDate(2020, 5, 6);
        // One date with the other missing shows that the two are handled apart: the missing one
        // must not be filled from its neighbour.
        QTest::addRow("%s, the date of issue alone", qPrintable(who))
            << window << QDate(2011, 7, 8) << QDate();
    }
}

void TestBiodataWindows::passportDatesStayAsStored()
{
    QFETCH(QString, window);
    QFETCH(QDate, issued);
    QFETCH(QDate, valid);
    const bool staff = window == kStaff;
    const BiodataKey key{QStringLiteral("LOC1"), 7, QStringLiteral("REF/1"), staff ? 201 : 101};
    const QString table = staff ? QStringLiteral("regStaffPbDtls") : QStringLiteral("regPBDtls");
    // The dates are stored through BiodataStore and not typed in the window, so the first thing
    // the window does with them is to read them.
    BiodataStore store(cnVEK(), staff ? PersonKind::Staff : PersonKind::Director);
    if (staff) {
        StaffBiodata s;
        s.passIssue = issued;
        s.passValid = valid;
        QVERIFY(store.saveStaff(key, s, {}, {}, QStringLiteral("CLERK1")));
    } else {
        // The required fields are stored too. The window's save then passes its checks without
        // fillRequired, and the correction below stays the only change.
        DirectorBiodata d = requiredDirector();
        d.passIssue = issued;
        d.passValid = valid;
        QVERIFY(store.saveDirector(key, d, {}, {}, QStringLiteral("CLERK1")));
    }

    test::Messages messages;
    Window w(window);
    w.search(QStringLiteral("REF/1"), staff ? QString() : QStringLiteral("101"));
    const QList<std::pair<const char*, QDate>> dates{{"dtpPassIss", issued}, {"dtpValidUpto", valid}};
    for (const auto& [box, date] : dates) {
        QCOMPARE(dateBoxValue(w.control<QDateEdit>(box)), date);
        // An invalid date must show as an empty box, without a placeholder such as today's date.
        if (!date.isValid())
            QCOMPARE(w.control<QDateEdit>(box)->text().trimmed(), QString());
    }
    w.click("cmdEdit");
    // Corrects one field that has nothing to do with the passport, so any change in the dates
    // would be the window's own doing.
    if (staff)
        w.control<QLineEdit>("txtYrExp")->setText(QStringLiteral("4"));
    else
        w.control<QLineEdit>("txtBirthPlace")->setText(QStringLiteral("Hill Town"));
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{t::kSaved});
    // Shows that the save really wrote the row; otherwise unchanged dates would prove nothing. One
    // character is enough and avoids differences in decimals: "4" or "4.00" gives 4, "Hill Town"
    // gives H.
    QCOMPARE(sql(QStringLiteral("SELECT %1 FROM %2 WHERE npSno = ?")
                     .arg(staff ? QStringLiteral("nYrsExp") : QStringLiteral("vBirthPlace"), table),
                 {key.sno})
                 .toString()
                 .left(1),
             staff ? QStringLiteral("4") : QStringLiteral("H"));
    for (const auto& [column, date] : {std::pair{"dPPortIDate", issued}, std::pair{"dPPortVDate", valid}}) {
        const QVariant stored = sql(
            QStringLiteral("SELECT %1 FROM %2 WHERE npSno = ?").arg(QLatin1String(column), table), {key.sno});
        // Without a date the column must be NULL. With one, it must be the same day that was
        // stored before.
        QVERIFY2(date.isValid() ? toDate(stored) == date : stored.isNull(),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), stored.toString())));
    }
}

// Edit, the date of birth typed over the stored one by any keys, Save: the date typed is stored,
// or Save refuses a text that is no date by naming the box and stores nothing.
void TestBiodataWindows::theDateOfBirthTypedIsTheDateStored_data()
{
    // The date that is in the record before each row types over it. The refusals quote it as the
    // date that stays.
    const QString kept = QStringLiteral("14/12/1980");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("select all and type") << "select all"
                                         << "02/02/1971"
                                         << "1971-02-02" << t::kSaved;
    QTest::newRow("home and type") << "home"
                                   << "02/02/1971"
                                   << "1971-02-02" << t::kSaved;
    QTest::newRow("home and type the first of January") << "home"
                                                        << "01/01/1970"
                                                        << "1970-01-01" << t::kSaved;
    // Day and month without a leading zero must be accepted and read as 02/02/1971.
    QTest::newRow("select all and type without zeros") << "select all"
                                                       << "2/2/1971"
                                                       << "1971-02-02" << t::kSaved;
    // Only the two month digits are replaced: 14/12/1980 becomes 14/06/1980, stored as 1980-06-14.
    QTest::newRow("the month alone") << "month"
                                     << "06"
                                     << "1980-06-14" << t::kSaved;
    // Erasing is a valid entry: the save succeeds and no date of birth is stored any more.
    QTest::newRow("select all and erase") << "erase"
                                          << ""
                                          << "" << t::kSaved;
    // The text has the form of a date but names a day that does not exist. It must be refused as
    // typed and not moved to a day nearby, and the stored date stays.
    QTest::newRow("the 31st of February")
        << "select all"
        << "31/02/2026"
        << "1980-12-14"
        << dateboxtext::kNotADate.arg(QStringLiteral("Date of Birth"), QStringLiteral("31/02/2026"), kept);
    QTest::newRow("noughts") << "home"
                             << "00/00/0000"
                             << "1980-12-14"
                             << dateboxtext::kNotADate.arg(QStringLiteral("Date of Birth"),
                                                           QStringLiteral("00/00/0000"), kept);
}

void TestBiodataWindows::theDateOfBirthTypedIsTheDateStored()
{
    const QString kept = QStringLiteral("14/12/1980");
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    test::Messages messages;
    // Stores the date through a window of its own first, so the window below starts from a saved
    // record and shows the date on opening.
    saveDirectorBornOn(QStringLiteral("14/12/1980"));
    QCOMPARE(biodataValue(QStringLiteral("dBirthDate")).left(10), QStringLiteral("1980-12-14"));
    messages.clear();
    Window w(kDirector);
    w.search(QStringLiteral("REF/1"));
    w.click("cmdEdit");
    auto* dob = w.control<QDateEdit>("dtpDOB");
    QCOMPARE(dob->text(), QStringLiteral("14/12/1980"));
    dob->setFocus();
    if (way == QLatin1String("home")) {
        QTest::keyClick(dob, Qt::Key_Home);
    } else if (way == QLatin1String("month")) {
        // In 14/12/1980 three steps to the right from the start pass "14/" and land before the
        // month; two more with Shift held select "12". What is typed then replaces the month
        // alone.
        QTest::keyClick(dob, Qt::Key_Home);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(dob, Qt::Key_Right);
        QTest::keyClick(dob, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(dob, Qt::Key_Right, Qt::ShiftModifier);
    } else {
        // Everything is selected, so the first key typed replaces the old text. For "erase" Delete
        // does the work, and the empty typed text below adds no keys.
        QTest::keyClick(dob, Qt::Key_A, Qt::ControlModifier);
        if (way == QLatin1String("erase"))
            QTest::keyClick(dob, Qt::Key_Delete);
    }
    QTest::keyClicks(dob, typed);
    w.click("cmdSave");
    QCOMPARE(messages.texts(), QStringList{message});
    // An erased date reads back as NULL, which becomes an empty string and matches the row's empty
    // value.
    QCOMPARE(biodataValue(QStringLiteral("dBirthDate")).left(10), stored);
    const bool saved = message == t::kSaved;
    // Save is still on exactly when it was refused, which means that the window is still editing.
    QCOMPARE(w.button("cmdSave")->isEnabled(), !saved);
    if (!saved) {
        // After a refusal the box shows the kept date again and has the focus, so the clerk can
        // type at once.
        QCOMPARE(dob->text(), kept);
        QVERIFY(w.focusIsIn(dob));
    }
}
