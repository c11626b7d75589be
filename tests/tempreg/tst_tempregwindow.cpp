// The temporary-registration window driven through its controls: the gate, the control states
// of each event, the bound application, the profile's checks and its "NA" round trip, regions of
// one name in two countries, the grids' rules, a refused save, the row menu, and a user's road
// from the main window.

#include "TempRegFixture.h"
#include "TempRegWindowDriver.h"
#include "TestSupport.h"
#include "WindowDriver.h"

#include "platform/db/NumberText.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/EditGuard.h"
#include "platform/ui/FormFrame.h"
#include "shell/MDIVekReg.h"
#include "shell/frmLOV.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

// Each test builds its own Window and works it through the driver, then looks in up to three
// places: the controls, the message texts kept by test::Messages, and the tables read back with
// sql() or number(). Many tests count whole tables without a filter, so a test must start with no
// profile, banker or shareholder rows left by an earlier one.
class TestTempRegWindow : public TempRegTest
{
    Q_OBJECT

protected:
    // The tests use TMP-1, FIRST and the other gate references without inserting them, so those
    // rows have to be in place before a test body runs. Files beyond them, such as TMP-2 and
    // TMP-B, are added inside the test that needs them.
    void seed() override { seedGate(); }

private slots:
    void gate_data();
    void gate();
    void statesOfEachEvent_data();
    void statesOfEachEvent();
    void theBoundApplicationStaysAfterARefusedSearch();
    void profileChecks_data();
    void profileChecks();
    void optionalBoxesAreStoredAsNAAndShownAgain();
    void aFileWithoutProfileShowsNothingOfTheLastOne();
    void theHeadOfficeRegionComesFromItsCountry();
    void bankerRules();
    void aBankerAddedAloneLeavesTheProfileAndTheProjectAsStored();
    void shareholderRules_data();
    void shareholderRules();
    void aRefusedSaveKeepsEverythingAndASecondSaveInsertsNothing();
    void rowMenu_data();
    void rowMenu();
    void rowMenuDeletes();
    void theIncorporationNumberIsCheckedOnLeavingOnlyWhileEditing();
    void theDateOrderIsNoticedOnLeavingADateNotWhileItIsTyped_data();
    void theDateOrderIsNoticedOnLeavingADateNotWhileItIsTyped();
    void aUsersRoadFromTheMainWindow();
    void everyTabFitsTheSetSize();
    void theProfileGridsShowRowsAcrossTheirWidth();
    void lockedBoxesAreGreyLikeTheLockedFrames();
    void everyAccessKeyCaptionHasItsControl();
};

// The expected firm name doubles as the verdict: an empty firm means the gate must refuse the
// reference, and gate() branches on that alone.
void TestTempRegWindow::gate_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("firm");
    QTest::newRow("a foreign temporary application") << "TMP-1"
                                                     << "Overseas Works";
    // gate() expects the reference box to read "TMP-1" here too, so a passing search has to
    // replace what was typed with the stored spelling.
    QTest::newRow("the same in small letters") << "tmp-1"
                                               << "Overseas Works";
    QTest::newRow("unknown") << "NOPE"
                             << "";
    QTest::newRow("another location") << "TMP-OTHER"
                                      << "";
    QTest::newRow("a local contractor") << "TMP-LOCAL"
                                        << "";
    QTest::newRow("first registration") << "FIRST"
                                        << "";
    QTest::newRow("upgrading") << "UPGRADE"
                               << "";
    QTest::newRow("review") << "REVIEW"
                            << "";
}

// Every reference goes through the same window twice, first by search and then by Edit. A passing
// one ends after Edit has switched blnEdit on; a refused one goes on to prove that the failed Edit
// left no trace.
void TestTempRegWindow::gate()
{
    QFETCH(QString, ref);
    QFETCH(QString, firm);
    Window w;
    test::Messages boxes;
    w.search(ref);
    QCOMPARE(w.f()->txtFirmName->text(), firm);
    QCOMPARE(w.f()->blnSearched(), !firm.isEmpty());
    if (firm.isEmpty()) {
        QCOMPARE(boxes.texts(), QStringList{t::kNotForeign});
        QCOMPARE(boxes.last().title, t::kTitle);
        // Masking with vb::Critical picks out the icon bits alone, so other flags carried in the
        // same value do not disturb the comparison.
        QCOMPARE(boxes.last().icon & vb::Critical, int(vb::Critical));
        // No file was bound before this search, so a refusal empties the box. With a file already
        // bound the box goes back to that file's reference instead, as
        // theBoundApplicationStaysAfterARefusedSearch() shows.
        QCOMPARE(w.f()->txtRefNo->text(), QString());
    } else {
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("TMP-1"));
        QCOMPARE(w.f()->txtCntrctType->text(), QStringLiteral("Test Building"));
        QCOMPARE(w.f()->txtClassApplied->text(), QStringLiteral("Test Class C"));
        QCOMPARE(w.f()->txtSubGrp->text(), QString());
    }

    // Edit on the same reference: a reference of another location is not found; the others
    // that exist pass Edit's check and meet the gate, and a refused Edit leaves the window
    // viewing, so the next passing search opens a file for viewing.
    boxes.clear();
    w.edit(ref);
    // A passing reference is now open for editing and has nothing more to prove; the lines below
    // apply to refusals only.
    if (!firm.isEmpty()) {
        QCOMPARE(w.f()->blnEdit(), true);
        return;
    }
    QCOMPARE(boxes.texts(),
             QStringList{ref == QLatin1String("NOPE") || ref == QLatin1String("TMP-OTHER") ? t::kEditNotFound
                                                                                           : t::kNotForeign});
    QCOMPARE(w.f()->blnEdit(), false);
    w.search(QStringLiteral("TMP-1"));
    QCOMPARE(w.f()->blnEdit(), false);
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
}

// Each row is a little script: the events are words replayed in order, and state is what the
// window must show after the last one. An empty message means that no box may have appeared at
// all.
void TestTempRegWindow::statesOfEachEvent_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("events");
    // The state reads as three groups. In "00011 111111 11" only Save and Cancel of the five
    // buttons are on, the six tab, frame, box and reference flags are all on, and the grid is
    // unlocked with its new line open. After New alone the middle group is "000001": just the
    // reference can be used until a search binds a file.
    QTest::addColumn<QString>("state"); // NEDSC tabs,frames(2),rep,country,ref grid(unlocked,new line)
    QTest::addColumn<QString>("message");

    QTest::newRow("at opening") << "TMP-1"
                                << ""
                                << "11100 100001 00"
                                << "";
    QTest::newRow("viewing search") << "TMP-1"
                                    << "search"
                                    << "11100 100001 00"
                                    << "";
    QTest::newRow("new: tabs off until a search") << "TMP-1"
                                                  << "new"
                                                  << "00011 000001 00"
                                                  << "";
    // New already enables Save although no file is bound yet, so Save itself has to refuse. The
    // state stays exactly as New left it, and the user can still search.
    QTest::newRow("new, save before a search") << "TMP-1"
                                               << "new save"
                                               << "00011 000001 00"
                                               << "Click search before proceeding";
    QTest::newRow("editing search after new") << "TMP-1"
                                              << "new search"
                                              << "00011 111111 00"
                                              << "";
    // Opening a file for editing unlocks the boxes but not the grids, so the last group is still
    // "00". Only the row menu's Add turns it to "11", as the next row shows.
    QTest::newRow("edit: grids locked until Add") << "TMP-1"
                                                  << "edit"
                                                  << "00011 111111 00"
                                                  << "";
    QTest::newRow("edit, Add on the bankers") << "TMP-1"
                                              << "edit add"
                                              << "00011 111111 11"
                                              << "";
    // FIRST exists, so it passes Edit's own lookup and is stopped by the gate after that. The
    // buttons must stay those of viewing, since a half-entered edit state would enable Save with
    // no file behind it.
    QTest::newRow("edit refused by the gate")
        << "FIRST"
        << "edit"
        << "11100 100001 00"
        << "Temporary Registration allowed only for Foreign contractors";
    QTest::newRow("cancel with a filled box") << "TMP-1"
                                              << "edit add cancel"
                                              << "11100 100001 00"
                                              << "";
    QTest::newRow("cancel with a blank box") << "TMP-1"
                                             << "new cancel"
                                             << "11100 100001 00"
                                             << "";
    // The line opened by Add is left untouched, and the save must still complete and put the
    // window back to viewing with its grids locked.
    QTest::newRow("completed save") << "TMP-1"
                                    << "edit add fill save"
                                    << "11100 100001 00"
                                    << "Transaction completed successfuly";
    // Without "fill" the representative's name is blank. A save stopped by a check must leave the
    // editing state as it was, including the grid that Add unlocked, so that the user can mend the
    // box and save again.
    QTest::newRow("save stopped by a check") << "TMP-1"
                                             << "edit add save"
                                             << "00011 111111 11"
                                             << "Representative Name cannot be blank";
}

// The words of a row are turned into clicks one after another. A word that matches no branch is
// passed over without a failure, so a new event name in the data needs its own branch here.
void TestTempRegWindow::statesOfEachEvent()
{
    QFETCH(QString, ref);
    QFETCH(QString, events);
    QFETCH(QString, state);
    QFETCH(QString, message);
    Window w;
    test::Messages boxes;
    // An empty event list gives no pass through the loop, so the row "at opening" checks the
    // window just as it was built.
    for (const QString& e : events.split(u' ', Qt::SkipEmptyParts)) {
        if (e == QLatin1String("search"))
            w.search(ref);
        else if (e == QLatin1String("new"))
            w.click("cmdNew");
        else if (e == QLatin1String("edit"))
            w.edit(ref);
        else if (e == QLatin1String("add"))
            w.add(w.f()->bankers);
        else if (e == QLatin1String("cancel"))
            w.click("cmdCancel");
        else if (e == QLatin1String("fill"))
            w.fillProfile();
        else if (e == QLatin1String("save"))
            w.click("cmdSave");
    }
    QCOMPARE(w.state(), state);
    // Only the last message is compared; a row whose earlier events also raise a box does not show
    // that here.
    QCOMPARE(boxes.texts().isEmpty() ? QString() : boxes.last().text, message);
    // The firm name and the contract type come from the application and are not entered in this
    // window, so they must be read-only in every state, editing included.
    QCOMPARE(w.f()->txtFirmName->isReadOnly(), true);
    QCOMPARE(w.f()->txtCntrctType->isReadOnly(), true);
}

// What the window saves is decided by the key bound at the last successful search or Edit, not by
// the text in the reference box. The test tries to part the two by a refused search, by a search
// answered No and by text set straight into the box.
void TestTempRegWindow::theBoundApplicationStaysAfterARefusedSearch()
{
    // A second application that passes the gate gives the later search somewhere real to go. With
    // an unknown reference the window would stay on TMP-1 anyway, and the answer No would prove
    // nothing.
    addApplication(1, 2, QStringLiteral("TMP-2"), QStringLiteral("Overseas Works II"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.search(QStringLiteral("FIRST"));
    QCOMPARE(boxes.texts(), QStringList{t::kNotForeign});
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("TMP-1"));
    // The key is checked beside the box text, because a window could restore the text and still
    // have moved its binding.
    QCOMPARE(w.f()->boundKey().regProcId, 1);

    // With unsaved changes a search asks first; No keeps what was typed and the bound file.
    w.search(QStringLiteral("TMP-1"));
    // This unsaved change is what makes the next search ask before it leaves the file.
    w.f()->txtReprnName->setText(QStringLiteral("typed"));
    boxes.clear();
    // The answer is queued before the search, because the question is raised and must be answered
    // while that call is still running.
    boxes.answer(vb::No);
    w.search(QStringLiteral("TMP-2"));
    QCOMPARE(boxes.texts(), QStringList{t::kDiscard});
    QCOMPARE(w.f()->txtReprnName->text(), QStringLiteral("typed"));
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("TMP-1"));
    QCOMPARE(w.f()->boundKey().regProcId, 1);

    // The save writes the bound file, whatever the box holds then.
    w.fillProfile();
    // The text is set without a search, so the box names TMP-2 while the window is still bound to
    // TMP-1. After the save the box must read TMP-1 again.
    w.f()->txtRefNo->setText(QStringLiteral("TMP-2"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(w.f()->txtRefNo->text(), QStringLiteral("TMP-1"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile WHERE npCtrId = 1")), 1);

    // While Save is enabled neither the close box nor Esc drops what was typed; after Cancel
    // the window closes.
    w.edit(QStringLiteral("TMP-1"));
    w.f()->txtReprnName->setText(QStringLiteral("kept"));
    boxes.clear();
    // close() returns false when the window refuses its close event. Esc reaches a dialog by
    // another route, so it is tried separately; the list of two equal texts below stands for one
    // refusal from each.
    QVERIFY(!w.f()->close());
    QTest::keyClick(w.f()->txtReprnName, Qt::Key_Escape);
    QCOMPARE(boxes.texts(), QStringList(2, editguardtext::kCloseRefused));
    QVERIFY(w.f()->isVisible());
    QCOMPARE(w.f()->txtReprnName->text(), QStringLiteral("kept"));
    // Cancel gives up the typed text on the user's own order, so the close that follows must
    // succeed without a question.
    w.click("cmdCancel");
    boxes.clear();
    QVERIFY(w.f()->close());
    QCOMPARE(boxes.count(), 0);
}

// Each row spoils one thing in an otherwise complete profile, so the message it expects can come
// from that check alone. The focus column names the control that Save must lead the user to.
void TestTempRegWindow::profileChecks_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("1 representative") << "rep" << t::kRepName << "txtReprnName";
    QTest::newRow("2 physical address") << "physical" << t::kPhysicalAddr << "txtPhysicalAddr";
    QTest::newRow("3 postal address") << "postal" << t::kPostalAddr << "txthoAddrL1";
    QTest::newRow("4 head-office country") << "countryHO" << t::kCountryHO << "dcbCountryHO";
    QTest::newRow("5 head-office region") << "regionHO" << t::kRegionHO << "dcbRegionHO";
    QTest::newRow("6 contact region") << "regionLO" << t::kRegionLO << "dcbRegionLO";
    QTest::newRow("7 incorporation number") << "certInc" << t::kCertInc << "txtCertNo_BusnsReg";
    QTest::newRow("8 country of incorporation") << "countryInc" << t::kCountryInc << "dcbCntryInc";
    // Here no box is at fault, so the focus is empty and the runner skips the checks of the tab
    // and the focused control.
    QTest::newRow("9 application gone") << "application" << t::kRefNotFound << "";
}

void TestTempRegWindow::profileChecks()
{
    QFETCH(QString, blank);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Window w;
    w.f()->show();
    // Qt gives keyboard focus only within the active window, so the window has to be shown and
    // active before the test can ask where Save put the focus.
    QApplication::setActiveWindow(w.f());
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* f = w.f();
    // Each branch undoes one part of what fillProfile() entered. The first two put in spaces
    // instead of clearing the box, so the check has to trim before it judges. The last deletes the
    // application behind the open window, so Save has to look for it again and cannot rely on what
    // Edit found.
    if (blank == QLatin1String("rep"))
        f->txtReprnName->setText(QStringLiteral("  "));
    else if (blank == QLatin1String("physical"))
        f->txtPhysicalAddr->setPlainText(QStringLiteral(" "));
    else if (blank == QLatin1String("postal"))
        f->txthoAddrL1->clear();
    else if (blank == QLatin1String("countryHO"))
        f->dcbCountryHO->clearChoice();
    else if (blank == QLatin1String("regionHO"))
        f->dcbRegionHO->clearChoice();
    else if (blank == QLatin1String("regionLO"))
        f->dcbRegionLO->clearChoice();
    else if (blank == QLatin1String("certInc"))
        f->txtCertNo_BusnsReg->clear();
    else if (blank == QLatin1String("countryInc"))
        f->dcbCntryInc->clearChoice();
    else if (blank == QLatin1String("application"))
        sql(QStringLiteral("DELETE FROM regProcessing WHERE vCtrRefNo = 'TMP-1'"));
    // Another tab is brought forward first. Otherwise the first tab would still be current from
    // before, and finding it current after Save would not show that Save had switched to it.
    f->SSTabEvalInspAppDetails->setCurrentIndex(2);
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{message});
    QCOMPARE(boxes.last().title, t::kTitle);
    QCOMPARE(boxes.last().icon & vb::Critical, int(vb::Critical));
    if (!focus.isEmpty()) {
        QCOMPARE(f->SSTabEvalInspAppDetails->currentIndex(), 0);
        QVERIFY2(w.focusIsIn(w.control(focus)), qPrintable(focus));
        QCOMPARE(f->txtTownHO->text(), QString()); // no "NA" before every check passed
    }
    // A refused save writes no profile row, and Save and Cancel stay enabled so that the user can
    // mend the entry and try again.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTempregprofile")), 0);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
}

// Optional boxes left blank are stored as the text "NA" and come back as "NA" when the file is
// opened again. Filled boxes are stored trimmed, and a blank date is stored as NULL, since a date
// column has no place for the text.
void TestTempRegWindow::optionalBoxesAreStoredAsNAAndShownAgain()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    // The spaces around the number show the trimming: " 555 " must be stored as "555". The filled
    // box must also escape the "NA" that its empty neighbours get.
    w.f()->txtHOTel->setText(QStringLiteral(" 555 "));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(sql(QStringLiteral("SELECT vTelePhone_HO FROM regTempregprofile")).toString(),
             QStringLiteral("555"));
    for (const char* column : {"vTownVill_HO", "vFax", "vTelex", "vEmail", "vWebSite", "vTownVill_LO",
                               "vPostalAdd_LO", "vCertCompNo"})
        QCOMPARE(
            sql(QStringLiteral("SELECT %1 FROM regTempregprofile").arg(QLatin1String(column))).toString(),
            QStringLiteral("NA"));
    QVERIFY(sql(QStringLiteral("SELECT dCertCompDate FROM regTempregprofile")).isNull());
    // The apostrophe in the name would end a quoted SQL text early if the save pasted values into
    // its statement, so this also shows that the name reaches the database whole.
    QCOMPARE(sql(QStringLiteral("SELECT vRepName FROM regTempregprofile")).toString(),
             QStringLiteral("Ann O'Neil"));

    // A second window starts with nothing typed, so whatever it shows must have been read from the
    // database and not left over in the first window's controls.
    Window again;
    again.search(QStringLiteral("TMP-1"));
    for (QLineEdit* e : {again.f()->txtTownHO, again.f()->txtHOFax, again.f()->txtHOTelex,
                         again.f()->txtHOEmail, again.f()->txtHOWebsite, again.f()->txtTownLO,
                         again.f()->txtPostalAddrLO, again.f()->txtCertComplNo})
        QCOMPARE(e->text(), QStringLiteral("NA"));
    QCOMPARE(again.f()->txtReprnName->text(), QStringLiteral("Ann O'Neil"));
    // The combos are compared by the id they are bound to. A name would not be enough, because two
    // countries may each have a region of the same name.
    QCOMPARE(again.f()->dcbCountryHO->boundValue().toLongLong(), 901);
    QCOMPARE(again.f()->dcbRegionHO->boundValue().toLongLong(), 902);
    QCOMPARE(again.f()->dcbCntryInc->boundValue().toLongLong(), 902);
    // A QDateEdit holds some valid date even when it looks empty, so a missing date can be told
    // only by its text, which is blank after trimming.
    QCOMPARE(again.f()->dtpDateOfIncorp->text().trimmed(), QString());
}

// One window first shows a complete file and then one with no profile row. When the load finds no
// row it must clear every box itself, or the next firm would appear with the last one's details.
void TestTempRegWindow::aFileWithoutProfileShowsNothingOfTheLastOne()
{
    addApplication(20, 1, QStringLiteral("TMP-B"), QStringLiteral("Bare Firm"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    // fillProfile() leaves this date blank, as the "NA" test shows, so it is set here to give the
    // window a date that could wrongly stay behind.
    w.f()->dtpDateOfIncorp->setDate(QDate(2020, 5, 1));
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(w.f()->dtpDateOfIncorp->date(), QDate(2020, 5, 1));
    w.search(QStringLiteral("TMP-B"));
    QCOMPARE(w.f()->txtFirmName->text(), QStringLiteral("Bare Firm"));
    for (QLineEdit* e :
         {w.f()->txtReprnName, w.f()->txthoAddrL1, w.f()->txtTownHO, w.f()->txtCertNo_BusnsReg})
        QCOMPARE(e->text(), QString());
    QCOMPARE(w.f()->txtPhysicalAddr->toPlainText(), QString());
    // A null bound value means that nothing is chosen. Checking it is stricter than checking the
    // text, because an id kept behind an empty text could still be saved.
    for (DataCombo* c : {w.f()->dcbCountryHO, w.f()->dcbRegionHO, w.f()->dcbRegionLO, w.f()->dcbCntryInc})
        QVERIFY2(c->boundValue().isNull(), qPrintable(c->objectName()));
    QCOMPARE(w.f()->dtpDateOfIncorp->text().trimmed(), QString());
}

// The head-office region list is filled from the chosen head-office country, while the contact
// region list holds the regions of all countries. Two countries here each have a "North", so a
// region found again by name could belong to the wrong one.
void TestTempRegWindow::theHeadOfficeRegionComesFromItsCountry()
{
    // A country with no region rows is needed for the last step, where the list has to explain why
    // it is empty.
    sql(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (904, 'Emptyland')"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* f = w.f();
    // Testland lists its own two regions; Otherland only its "North".
    QCOMPARE(f->dcbRegionHO->count(), 2);
    // Changing the country refills the region list and drops the old choice. The count goes from 2
    // to 1 and the bound value becomes null: the single region left is not chosen for the user,
    // and the old region may not be saved under the new country.
    f->dcbCountryHO->setBoundValue(902);
    QCOMPARE(f->dcbRegionHO->count(), 1);
    QVERIFY(f->dcbRegionHO->boundValue().isNull());
    // The typed text is matched without regard to case, and only within the regions now listed. So
    // "north" gives 903, the one in Otherland, and not Testland's region of the same name.
    QVERIFY(f->dcbRegionHO->setListText(QStringLiteral("north")));
    QCOMPARE(f->dcbRegionHO->boundValue().toLongLong(), 903);
    // The contact region list has both "North"s; the one chosen is stored by its id.
    f->dcbRegionLO->setBoundValue(903);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // All three ids belong together: both regions are 903, which lies in country 902. Had the save
    // looked the contact region up by its name, it could have stored the other "North".
    QCOMPARE(number(QStringLiteral("SELECT nRegionId_HO FROM regTempregprofile")), 903);
    QCOMPARE(number(QStringLiteral("SELECT nRegionID_LO FROM regTempregprofile")), 903);
    QCOMPARE(number(QStringLiteral("SELECT nCountryId_HO FROM regTempregprofile")), 902);

    // A country without regions: the empty list says where one is added.
    QVERIFY(f->dcbRegionHO->placeholderText().isEmpty());
    // Choosing Emptyland leaves the region list with no entries, and only then does the hint
    // appear; the check above shows that the placeholder is empty while there are regions to
    // choose from.
    QVERIFY(f->dcbCountryHO->setBoundValue(904));
    QCOMPARE(f->dcbRegionHO->count(), 0);
    QCOMPARE(f->dcbRegionHO->placeholderText(), tempregtext::kNoRegions);
}

// Bankers are checked at two moments. Clearing a required cell is refused as it is typed, while a
// required cell that was never filled can be noticed only at Save. The driver's type() returns
// whether the cell took the text.
void TestTempRegWindow::bankerRules()
{
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* b = w.f()->bankers;
    w.add(b);
    // Clearing the name or Address1 is refused in the cell, naming the grid; the cell keeps its
    // text.
    QVERIFY(w.type(b, 0, "vBankName", QStringLiteral(" First Bank ")));
    // Two spaces count as blank. The refusal must leave the earlier bank name in the cell, because
    // an emptied cell would lose it and then stop the save.
    QVERIFY(!w.type(b, 0, "vBankName", QStringLiteral("  ")));
    QCOMPARE(boxes.last().text,
             QStringLiteral("Bank Name cannot be blank in 'Company Profile(Bankers Detail)'"));
    QCOMPARE(boxes.last().title, t::kTitle);
    // The cell is compared trimmed, since it may still hold the spaces as typed. They must be gone
    // by the time of storing, and the last queries of this test look for plain "First Bank".
    QCOMPARE(w.cell(b, 0, "vBankName").trimmed(), QStringLiteral("First Bank"));
    QVERIFY(w.type(b, 0, "vBankAdd1", QStringLiteral("Main St")));
    QVERIFY(!w.type(b, 0, "vBankAdd1", QStringLiteral(" ")));
    QCOMPARE(boxes.last().text,
             QStringLiteral("Bank Address1 cannot be blank in 'Company Profile(Bankers Detail)'"));
    QCOMPARE(w.cell(b, 0, "vBankAdd1"), QStringLiteral("Main St"));
    // A row with Address1 typed first and no name is refused at Save, with its row brought forward.
    // The clerk's next step comes after the window has ended what the refused cell left it to do.
    w.add(b);
    QCoreApplication::processEvents();
    QVERIFY(w.type(b, 1, "vBankAdd1", QStringLiteral("Side St")));
    // Save is pressed from another tab, so landing on tab 0 with row 1 current shows that the
    // refusal itself brought the faulty row into view.
    w.f()->SSTabEvalInspAppDetails->setCurrentIndex(3);
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Bank Name cannot be blank in 'Company Profile(Bankers Detail)'")});
    QCOMPARE(w.f()->SSTabEvalInspAppDetails->currentIndex(), 0);
    QCOMPARE(b->view()->currentIndex().row(), 1);
    // Row 0 is complete, yet it is not stored either: one bad row stops the whole save before
    // anything is written.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 0);

    // Named, both rows are saved trimmed, without "NA", each stamped with the file's key.
    QVERIFY(w.type(b, 1, "vBankName", QStringLiteral("Second Bank")));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank WHERE cpLocCode = 'LOC1' AND npCtrId = 1 "
                              "AND npApplTypeID = 13 AND vfkRefNo = 'TMP-1' AND vfkUserID = 'tester' "
                              "AND dLast_Update_date IS NOT NULL")),
        2);
    QCOMPARE(
        sql(QStringLiteral("SELECT vBankName FROM regTFUregBank WHERE vBankAdd1 = 'Main St'")).toString(),
        QStringLiteral("First Bank"));
    // A blank optional address of a banker stays NULL. The rule that turns blanks into "NA" holds
    // for the profile's boxes only.
    QVERIFY(sql(QStringLiteral("SELECT vBankAdd2 FROM regTFUregBank WHERE vBankAdd1 = 'Main St'")).isNull());
}

namespace {

// Every column of the rows of `table` (of contractor 1), as stored, in one text.
QString storedRows(const QString& table)
{
    // A failed query returns its error message in place of the rows, so a comparison with real
    // rows then fails with the reason in view.
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, QStringLiteral("SELECT * FROM %1 WHERE npCtrId = 1").arg(table), {}, &e))
        return e.message();
    QStringList rows;
    while (q.next()) {
        // Each column becomes name=value. A NULL and an empty text look alike in this form, but
        // the change that matters here does show: "vFax=" before against "vFax=NA" after a profile
        // write.
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.record().fieldName(i) + u'=' + q.value(i).toString();
        rows << columns.join(u' ');
    }
    return rows.join(u'\n');
}

} // namespace

// A file stored by another road than this window, with a blank fax, telex, web site and local
// postal address (which a save of the window stores as "NA"). Two clerks each open it, add a
// banker and save, one after the other: both bankers land, and neither the profile nor the project
// is written, so both keep every column and their stamps.
void TestTempRegWindow::aBankerAddedAloneLeavesTheProfileAndTheProjectAsStored()
{
    // The columns left out, such as fax and telex, stay NULL, which a profile save of this window
    // would turn into "NA". The stamp of CREATOR on 2 January 2026 is just as telling: a write
    // would replace it with the present user and date.
    sql(QStringLiteral(
            "INSERT INTO regTempregprofile (cpLocCode, npCtrId, vPostaladd_HO, nCountryId_HO, nRegionId_HO, "
            "vPhysicalAdd_LO, nRegionID_LO, vRepName, vCertIncNo, nCountryId, vfkUserId, dLast_Update_date) "
            "VALUES ('LOC1', 1, 'PO Box 7', 901, 902, 'Plot 4', 901, 'Ann', 'INC-1', 902, 'CREATOR', ?)"),
        {sqlDate(QDate(2026, 1, 2))});
    sql(QStringLiteral(
            "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName, vWorkScope, "
            "nfkLocCode, nContVal, vCurrencyType, vAwardAuth, dProjStDate, dProjExpDate, vClient, "
            "vfkUserID, dLast_Update_date) VALUES ('LOC1', 1, 1, 'Harbour Road', 'Paving', 901, "
            "1500, 'USD', 'Roads Board', ?, ?, 'City', 'CREATOR', ?)"),
        {sqlDate(QDate(2026, 1, 5)), sqlDate(QDate(2026, 6, 30)), sqlDate(QDate(2026, 1, 2))});
    // Both snapshots are taken before any window opens, so they hold the rows just as the other
    // road stored them.
    const QString profile = storedRows(QStringLiteral("regTempregprofile"));
    const QString project = storedRows(QStringLiteral("regTempregCtrprj"));
    test::Messages boxes;
    // Both windows load the file before either one saves, so each works from a picture that does
    // not contain the other's banker.
    Window first, second;
    first.edit(QStringLiteral("TMP-1"));
    second.edit(QStringLiteral("TMP-1"));
    // The window opened last saves first. The other then saves over a state it has never read,
    // which must neither be refused nor remove the banker just stored.
    for (Window* w : {&second, &first}) {
        auto* b = w->f()->bankers;
        w->add(b);
        QVERIFY(w->type(b, 0, "vBankName",
                        w == &first ? QStringLiteral("First Bank") : QStringLiteral("Second")));
        QVERIFY(w->type(b, 0, "vBankAdd1", QStringLiteral("Main St")));
        w->click("cmdSave");
    }
    QCOMPARE(boxes.texts(), (QStringList{t::kSaved, t::kSaved}));
    QCOMPARE(storedRows(QStringLiteral("regTempregprofile")), profile);
    QCOMPARE(storedRows(QStringLiteral("regTempregCtrprj")), project);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank WHERE vfkRefNo = 'TMP-1'")), 2);
}

// A row with an empty refusal is accepted and must be stored as the last column says. A refused
// row leaves that column empty, and shareholderRules() then expects the value the cell held
// before.
void TestTempRegWindow::shareholderRules_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("stored");
    const QString shares =
        QStringLiteral("% of Shares should be in numbers in 'Company Profile(ShareHolder/Partner)'");
    const QString techDir =
        QStringLiteral("Technical Director should be Y/N in 'Company Profile(ShareHolder/Partner)'");
    QTest::newRow("% 0") << "nPerShares"
                         << "0" << shares << "";
    QTest::newRow("% -1") << "nPerShares"
                          << "-1" << shares << "";
    QTest::newRow("% abc") << "nPerShares"
                           << "abc" << shares << "";
    // Digits at the start are enough: "12abc" is read as 12, while "abc" above has none and is
    // refused.
    QTest::newRow("% 12abc is 12") << "nPerShares"
                                   << "12abc"
                                   << ""
                                   << "12";
    const QString aboveAll = vek::sectiontext::kSharesAboveAll + t::kShareholdersPlace;
    QTest::newRow("% 150 is more than all the shares") << "nPerShares"
                                                       << "150" << aboveAll << "";
    // A comma before a group of three digits is read as a thousands separator, so "1,000" is 1000
    // and fails for being too large. "1,5" in the next row has no such group, so it is refused as
    // no number at all and gets a different message.
    QTest::newRow("% 1,000 reads as a thousand, more than all the shares") << "nPerShares"
                                                                           << "1,000" << aboveAll << "";
    QTest::newRow("% 1,5 is no number")
        << "nPerShares"
        << "1,5" << vek::notANumberText(QStringLiteral("% Shares"), QStringLiteral("1,5")) << "";

    QTest::newRow("TechDir y") << "cTechDir"
                               << "y"
                               << ""
                               << "Y";
    // The answer is trimmed and put into capitals before it is judged, so " n " is accepted and
    // stored as "N". "Yes" does not come down to a single Y or N and is refused.
    QTest::newRow("TechDir ' n '") << "cTechDir"
                                   << " n "
                                   << ""
                                   << "N";
    QTest::newRow("TechDir Yes") << "cTechDir"
                                 << "Yes" << techDir << "";
}

// The test starts from a valid shareholder, types one value over one cell and then saves. The save
// must succeed after a refusal as well, because the refused cell still holds its earlier valid
// value.
void TestTempRegWindow::shareholderRules()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    // This helper gives Ann 40 percent and "N" as technical director. Those are the values
    // expected in the database when the typed text was refused.
    w.addShareholderRow(QStringLiteral("Ann"));
    auto* s = w.f()->shareholders;
    boxes.clear();
    QCOMPARE(w.type(s, 0, qPrintable(field), typed), refusal.isEmpty());
    QCOMPARE(boxes.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    // The cast makes the stored percentage read back as a plain whole number such as "12",
    // whatever numeric form the column returns.
    const QString column = field == QLatin1String("nPerShares")
                               ? QStringLiteral("CAST(nPerShares AS INTEGER)")
                               : QStringLiteral("cTechDir");
    QCOMPARE(sql(QStringLiteral("SELECT %1 FROM regTFURegShareholders").arg(column)).toString(),
             stored.isEmpty()
                 ? (field == QLatin1String("nPerShares") ? QStringLiteral("40") : QStringLiteral("N"))
                 : stored);
}

// The same entries go through three kinds of save: one stopped by the window's own check, one
// refused by the database, and one that succeeds. A further save without changes must then add no
// rows.
void TestTempRegWindow::aRefusedSaveKeepsEverythingAndASecondSaveInsertsNothing()
{
    // The database is set up to refuse a shareholder row with 50 in nPerShares. This gives a
    // failure that the window cannot foresee, since 50 passes its own rule for the cell.
    test::refuseRows(QStringLiteral("regTFURegShareholders"), QStringLiteral("nPerShares"), 50);
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    w.fillProfile();
    auto* f = w.f();
    w.add(f->bankers);
    w.type(f->bankers, 0, "vBankName", QStringLiteral("First Bank"));
    w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("Main St"));
    w.addShareholderRow(QStringLiteral("Ann"));
    w.addShareholderRow(QStringLiteral("Bob"));
    // A new person without a qualification is refused at Save, before anything is written.
    w.add(f->shareholders);
    // Cy gets a name, a share and Y/N but no qualification. Everything else in the row is valid,
    // so the message can only be about the missing choice.
    w.type(f->shareholders, 2, "vFname", QStringLiteral("Cy"));
    w.type(f->shareholders, 2, "nPerShares", QStringLiteral("5"));
    w.type(f->shareholders, 2, "cTechDir", QStringLiteral("N"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral(
                                "Select proper qualification in 'Company Profile(ShareHolder/Partner)'")});
    QCOMPARE(f->shareholders->view()->currentIndex().row(), 2);
    // Row 2 is completed before the next save; otherwise the window's own check would stop it
    // again and the database would never see Bob's row.
    w.pick(f->shareholders, 2, "vProf_Qualify_Name", 1);
    w.pick(f->shareholders, 2, "CountryName", 1);

    // The database refuses Bob: nothing is stored, every edit stays, Save stays enabled.
    w.type(f->shareholders, 1, "nPerShares", QStringLiteral("50"));
    boxes.clear();
    // The shares now add up to 40 + 50 + 5 = 95, which is within the whole, so nothing but the
    // database's rule for 50 stands in the way.
    w.click("cmdSave");
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text != t::kSaved);
    // The profile and the banker would be acceptable by themselves, yet their tables are empty as
    // well. The save is one unit, and a failure in any part takes back the others.
    for (const char* table : {"regTempregprofile", "regTFUregBank", "regTFURegShareholders"})
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
    QCOMPARE(w.commandButtons(), QStringLiteral("00011"));
    QCOMPARE(f->txtReprnName->text(), QStringLiteral("Ann O'Neil"));
    // The rows must still be in the grids, three and one, because the user is expected to mend a
    // single value and press Save again without retyping the rest.
    QCOMPARE(f->shareholders->recordset()->recordCount(), 3);
    QCOMPARE(f->bankers->recordset()->recordCount(), 1);

    // Mended, the save lands once; a second Save after Edit inserts nothing.
    w.type(f->shareholders, 1, "nPerShares", QStringLiteral("30"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(boxes.last().icon & vb::Information, int(vb::Information));
    // Edit loads the file afresh, so the rows are now known as stored ones. A save that still took
    // them for new would double the counts to 6 and 2.
    w.edit(QStringLiteral("TMP-1"));
    boxes.clear();
    w.click("cmdSave");
    QCOMPARE(boxes.texts(), QStringList{t::kSaved});
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 3);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 1);
    // All three rows must match at once: the number of shares nobody typed is stored as 0, the
    // picked qualification is stored by its id 901, and each row carries the file's reference and
    // type.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE nNoOfShares = 0 AND "
                                   "nfkQualifId = 901 AND vfkRefNo = 'TMP-1' AND nApplTypeID = 13")),
             3);
}

// The last column tells whether the grids end up unlocked with a new line open. Only an Add that
// was allowed does this; a Delete leaves them locked even when the window is being edited.
void TestTempRegWindow::rowMenu_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("unlocked");
    const QString refused = QStringLiteral("Please click New or Edit before proceeding");
    QTest::newRow("viewing, Add") << "viewing"
                                  << "add" << refused << false;
    QTest::newRow("viewing, Delete") << "viewing"
                                     << "delete" << refused << false;
    QTest::newRow("new before a search, Add") << "new"
                                              << "add" << refused << false;
    QTest::newRow("new before a search, Delete") << "new"
                                                 << "delete" << refused << false;
    QTest::newRow("new after a search, Add") << "new search"
                                             << "add"
                                             << "" << true;
    QTest::newRow("edit, Add") << "edit"
                               << "add"
                               << "" << true;
    // With the window in editing the mode check passes, so the menu goes on to look for rows and
    // reports that there are none, instead of asking for New or Edit.
    QTest::newRow("edit, Delete with no rows") << "edit"
                                               << "delete"
                                               << "There are no records to delete" << false;
    QTest::newRow("after Cancel, Add") << "edit cancel"
                                       << "add" << refused << false;
}

// The mode words bring the window into its state, and then the same menu action is tried on the
// bankers and on the shareholders, since both grids have to follow one rule.
void TestTempRegWindow::rowMenu()
{
    QFETCH(QString, mode);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(bool, unlocked);
    Window w;
    test::Messages boxes;
    QCOMPARE(w.f()->gridMenu->mnuGrid->objectName(), QStringLiteral("mnuGrid"));
    QCOMPARE(w.f()->gridMenu->mnuGrid->title(), QStringLiteral("Grid"));
    QCOMPARE(w.f()->gridMenu->mnuAdd->objectName(), QStringLiteral("mnuGridAdd"));
    QCOMPARE(w.f()->gridMenu->mnuAdd->text(), QStringLiteral("&Add"));
    QCOMPARE(w.f()->gridMenu->mnuDel->objectName(), QStringLiteral("mnuGridDel"));
    QCOMPARE(w.f()->gridMenu->mnuDel->text(), QStringLiteral("&Delete"));
    // These counts and the last field pin down the grid layouts, so adding or moving a column in
    // either grid means changing the numbers here as well.
    QCOMPARE(w.f()->bankers->model()->detailColumns().size(), 12);
    QCOMPARE(w.f()->shareholders->model()->detailColumns().size(), 11);
    QCOMPARE(w.f()->shareholders->model()->detailColumns().constLast().field, QStringLiteral("npSno"));
    for (const QString& e : mode.split(u' ')) {
        if (e == QLatin1String("new"))
            w.click("cmdNew");
        else if (e == QLatin1String("search"))
            w.search(QStringLiteral("TMP-1"));
        else if (e == QLatin1String("edit"))
            w.edit(QStringLiteral("TMP-1"));
        else if (e == QLatin1String("cancel"))
            w.click("cmdCancel");
        else if (e == QLatin1String("viewing"))
            w.search(QStringLiteral("TMP-1"));
    }
    boxes.clear();
    // The messages are cleared after each grid, so the second grid has to give its own refusal and
    // cannot pass on the first one's. Both grids have no rows here, which is why Delete is called
    // with -1 for the row.
    for (DetailGridSection* s : {w.f()->bankers, w.f()->shareholders}) {
        if (action == QLatin1String("add"))
            w.add(s);
        else
            w.del(s, -1);
        QCOMPARE(boxes.texts().isEmpty() ? QString() : boxes.last().text, message);
        QCOMPARE(!s->model()->isLocked(), unlocked);
        QCOMPARE(s->model()->allowAddNew(), unlocked);
        boxes.clear();
    }
}

// The two grids delete at different times. A stored shareholder is removed from the database at
// once, and Cancel does not bring it back; a banker only leaves the grid, and the table follows at
// Save. A row that was never saved touches no table.
void TestTempRegWindow::rowMenuDeletes()
{
    const AppDetailKey key{QStringLiteral("LOC1"), 1, QStringLiteral("TMP-1"), 13, 1};
    addShareholder(10, key, QStringLiteral("Plain"));
    addShareholder(11, key, QStringLiteral("WithBiodata"));
    // This row refers to shareholder 11 by its serial, which makes the database refuse to delete
    // that shareholder; number 10 has no such row and can go.
    sql(QStringLiteral(
        "INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo) VALUES ('LOC1', 1, 11, 'TMP-1')"));
    sql(QStringLiteral(
        "INSERT INTO regTFUregBank (cpLocCode, npCtrId, npApplTypeID, vfkRefNo, vBankName, vBankAdd1) "
        "VALUES ('LOC1', 1, 13, 'TMP-1', 'Kept Bank', 'Street')"));
    Window w;
    test::Messages boxes;
    w.edit(QStringLiteral("TMP-1"));
    auto* f = w.f();
    QCOMPARE(f->shareholders->recordset()->recordCount(), 2);

    // An unsaved row leaves the grid only.
    w.addShareholderRow(QStringLiteral("Unsaved"));
    // The answer is queued first because the delete asks for confirmation while the call is still
    // running.
    boxes.answer(vb::Yes);
    w.del(f->shareholders, 2);
    QCOMPARE(f->shareholders->recordset()->recordCount(), 2);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders")), 2);

    // A stored shareholder goes at once; one with biodata is refused and stays.
    boxes.clear();
    boxes.answer(vb::Yes);
    w.del(f->shareholders, 0);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE npSno = 10")), 0);
    boxes.clear();
    boxes.answer(vb::Yes);
    // Row 0 is now the shareholder with biodata: once serial 10 is gone, serial 11 has moved up
    // into its place.
    w.del(f->shareholders, 0);
    QCOMPARE(boxes.count(), 2); // the question, then the database's reason
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFURegShareholders WHERE npSno = 11")), 1);
    // The refused row must still be in the grid. If it left the grid while staying in the table,
    // the screen would show a deletion that never happened.
    QCOMPARE(f->shareholders->recordset()->recordCount(), 1);

    // A banker deletion waits for Save: Cancel brings it back, Save does it.
    boxes.clear();
    boxes.answer(vb::Yes);
    w.del(f->bankers, 0);
    QCOMPARE(f->bankers->recordset()->recordCount(), 0);
    // The grid is already empty while the table still has its one row: this is the gap between the
    // deletion and the Save.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 1);
    w.click("cmdCancel");
    QCOMPARE(f->bankers->recordset()->recordCount(), 1);
    // A stored shareholder deletion stays done after Cancel.
    QCOMPARE(f->shareholders->recordset()->recordCount(), 1);
    w.edit(QStringLiteral("TMP-1"));
    // The file has no stored profile, so the required boxes have to be filled before Save can
    // reach the pending banker deletion.
    w.fillProfile();
    boxes.clear();
    boxes.answer(vb::Yes);
    w.del(f->bankers, 0);
    w.click("cmdSave");
    QCOMPARE(boxes.last().text, t::kSaved);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regTFUregBank")), 0);
}

// The check belongs to leaving the box, not to Save, so real key presses and a really active
// window are needed to set it off.
void TestTempRegWindow::theIncorporationNumberIsCheckedOnLeavingOnlyWhileEditing()
{
    Window w;
    w.f()->show();
    QApplication::setActiveWindow(w.f());
    QVERIFY(QTest::qWaitForWindowActive(w.f(), vek::test::kWaitMs));
    test::Messages boxes;
    auto* f = w.f();
    // Viewing: the box is locked and leaving it asks nothing.
    w.search(QStringLiteral("TMP-1"));
    f->txtCertNo_BusnsReg->setFocus();
    QTest::keyClick(f->txtCertNo_BusnsReg, Qt::Key_Tab);
    // Focus changes and the check behind them may arrive through the event loop, so the test waits
    // for them instead of reading the state once.
    VEK_TRY_VERIFY(!f->txtCertNo_BusnsReg->hasFocus());
    // Letting pending work finish comes before the count. A message that was merely late would
    // otherwise be missed, and the zero would prove nothing.
    test::settle();
    QCOMPARE(boxes.count(), 0);

    // Editing: leaving it blank for another box is refused and the focus comes back.
    w.edit(QStringLiteral("TMP-1"));
    f->txtCertNo_BusnsReg->setFocus();
    QTest::keyClick(f->txtCertNo_BusnsReg, Qt::Key_Tab);
    VEK_TRY_COMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, t::kIncNoBlank);
    VEK_TRY_VERIFY(f->txtCertNo_BusnsReg->hasFocus());

    // Cancel is never held back.
    boxes.clear();
    // The box is blank and has the focus, so this click leaves it just as Tab did. The check must
    // let Cancel through, or a user without a number could not get out of editing.
    QTest::mouseClick(f->cmdCancel, Qt::LeftButton);
    test::settle();
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(w.commandButtons(), QStringLiteral("11100"));
}

// The digits are typed as day, month, year over the date already shown, so after the month the box
// briefly holds the new day and month with the old year. The rows differ in whether that passing
// date or the final one breaks the order.
void TestTempRegWindow::theDateOrderIsNoticedOnLeavingADateNotWhileItIsTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("digits"); // typed from Home over the date shown
    QTest::addColumn<QString>("notice"); // on leaving the box; none while typing
    const QDate mid(2026, 3, 15), june(2026, 6, 30), first(2026, 1, 1);
    // The start is 1 January 2026 and the end 30 June 2026. After "0107" the box stands at 1 July
    // 2026, past the end, but "2025" makes it 1 July 2025, which is in order, so no notice may
    // appear.
    QTest::newRow("a start passing a later month on its way to an earlier year")
        << "dtpStDt" << first << june << "01072025"
        << "";
    QTest::newRow("a start after the end, noticed once on leaving")
        << "dtpStDt" << first << june << "01072026" << t::kStartAfterEnd;
    // The start is 15 March 2026. After "1001" the end stands at 10 January 2026, before the
    // start, and "2027" then moves it to 10 January 2027, so leaving the box is silent.
    QTest::newRow("an end passing an earlier month on its way to a later year")
        << "dtpExpComDt" << mid << june << "10012027"
        << "";
    // With the year 2026 the end stays at 10 January, before the start of 15 March, and leaving
    // the box gives one notice.
    QTest::newRow("an end before the start, noticed once on leaving")
        << "dtpExpComDt" << mid << june << "10012026" << t::kEndBeforeStart;
}

// The project's date order is a notice: a date typed digit by digit passes through dates the clerk
// does not mean, so the notice waits until he leaves the box; a date set at once is noticed at once.
void TestTempRegWindow::theDateOrderIsNoticedOnLeavingADateNotWhileItIsTyped()
{
    QFETCH(QString, box);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, digits);
    QFETCH(QString, notice);
    Window w;
    w.f()->show();
    QApplication::setActiveWindow(w.f());
    QVERIFY(QTest::qWaitForWindowActive(w.f(), vek::test::kWaitMs));
    test::Messages boxes;
    auto* f = w.f();
    w.edit(QStringLiteral("TMP-1"));
    w.showTab(1);
    // The end is pushed far ahead first. A date set in code is checked at once, so setting the
    // start against an earlier end could raise a notice before the typing begins.
    f->dtpExpComDt->setDate(QDate(2099, 12, 31));
    f->dtpStDt->setDate(start);
    f->dtpExpComDt->setDate(end);
    QCOMPARE(boxes.count(), 0);

    auto* typed = w.control<QDateEdit>(box);
    typed->setFocus();
    VEK_TRY_VERIFY(typed->hasFocus());
    // Home puts the cursor at the first part of the date, the day, so the eight digits fall into
    // day, month and year in turn.
    QTest::keyClick(typed, Qt::Key_Home);
    QTest::keyClicks(typed, digits);
    // This makes sure the digits really gave the intended date; if the typing had missed its
    // section, the silence checked next would mean nothing.
    QCOMPARE(typed->date(), QDate::fromString(digits, QStringLiteral("ddMMyyyy")));
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'|')));
    // The clerk goes on to the client's box.
    f->txtClient->setFocus(Qt::MouseFocusReason);
    VEK_TRY_VERIFY(!typed->hasFocus());
    // Any notice raised by leaving the box gets time to arrive, so a missing one and a second one
    // both show up in the comparison.
    test::settle();
    QCOMPARE(boxes.texts(), notice.isEmpty() ? QStringList() : QStringList{notice});

    // A date set at once (picked in the calendar) is noticed at once.
    boxes.clear();
    // Ten days after the end is out of order whatever the row typed before. The focus is in the
    // client's box, so this is not typing in progress and must not wait.
    f->dtpStDt->setDate(f->dtpExpComDt->date().addDays(10));
    QCOMPARE(boxes.texts(), QStringList{t::kStartAfterEnd});
}

// The whole way is driven from the menu: pick an application, edit, fill in, save, close, then
// open the window again and read everything back. The windows are modal, so the steps are queued
// with dialogs.then() beforehand and run while trigger() is still waiting.
void TestTempRegWindow::aUsersRoadFromTheMainWindow()
{
    // The second application has the same firm name as TMP-1, so the check of the firm passes
    // whichever of them the pick list gives. The reference actually used is therefore read from
    // the saved banker row later on.
    addApplication(1, 2, QStringLiteral("TMP-2"), QStringLiteral("Overseas Works"));
    MDIVekReg main;
    main.show();
    test::Messages boxes;
    test::Dialogs dialogs;
    // The steps run inside a callback that returns a dialog result, so the outcome is carried out
    // in this flag. It stays false if the callback gives up early, and the test then fails on it.
    bool drove = false;
    // Item 10 opens the window modally; the pick list finds the application.
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmTempRegApplicantDetails*>(d));
        auto* f = w.f();
        // This click opens the first pick list, which is answered by the next queued callback; the
        // call returns once that list has closed.
        w.click("cmdList");
        if (f->txtFirmName->text() != QLatin1String("Overseas Works"))
            return QDialog::Rejected;
        w.edit(f->txtRefNo->text());
        w.fillProfile();
        w.add(f->bankers);
        w.type(f->bankers, 0, "vBankName", QStringLiteral("First Bank"));
        w.type(f->bankers, 0, "vBankAdd1", QStringLiteral("Main St"));
        w.add(f->shareholders);
        w.type(f->shareholders, 0, "vFname", QStringLiteral("Ann"));
        // The two buttons open the qualification list and then the country list. Their order, and
        // the number of callbacks queued below, have to match, or a list would be answered by the
        // wrong step or by none.
        f->shareholders->model()->pressButton(0, QStringLiteral("vProf_Qualify_Name"), f);
        f->shareholders->model()->pressButton(0, QStringLiteral("CountryName"), f);
        w.type(f->shareholders, 0, "nPerShares", QStringLiteral("60"));
        w.type(f->shareholders, 0, "cTechDir", QStringLiteral("y"));
        w.click("cmdSave");
        d->close();
        // After a completed save there is nothing left to lose, so the close must not be refused;
        // a window still visible here would leave the flag false.
        drove = !d->isVisible();
        return d->result();
    });
    // The pick lists, in the order the road opens them: the application, qualification, country.
    for (int i = 0; i < 3; ++i) {
        dialogs.then([](QDialog* lov) -> int {
            static_cast<frmLOV*>(lov)->ListOfValues1->msfLOV->setRow(1);
            lov->close();
            return lov->result();
        });
    }
    // The call comes back only when the window has closed, so the flag and the messages are final
    // on the next line.
    main.menuItem(QStringLiteral("mnuTrans"), 10)->trigger();
    QVERIFY(drove);
    QVERIFY2(boxes.texts().contains(t::kSaved), qPrintable(boxes.texts().join(u'|')));
    const QString picked = sql(QStringLiteral("SELECT vfkRefNo FROM regTFUregBank")).toString();

    // Reopened, a search shows everything with its serials.
    QStringList seen;
    dialogs.then([&](QDialog* d) -> int {
        Window w(static_cast<frmTempRegApplicantDetails*>(d));
        w.search(picked);
        auto* f = w.f();
        // The values are only collected here and are compared after the window has closed. The
        // lower-case "y" typed above must come back as "Y", and a stored key in row 0 shows that
        // the shareholder was given its serial.
        seen << f->txtReprnName->text() << w.cell(f->bankers, 0, "vBankName")
             << w.cell(f->shareholders, 0, "vFname") << w.cell(f->shareholders, 0, "cTechDir")
             << w.cell(f->shareholders, 0, "vProf_Qualify_Name")
             << (f->shareholders->model()->storedKey(0).isNull() ? QStringLiteral("no serial")
                                                                 : QStringLiteral("serial"));
        d->close();
        return d->result();
    });
    main.menuItem(QStringLiteral("mnuTrans"), 10)->trigger();
    QCOMPARE(seen,
             (QStringList{QStringLiteral("Ann O'Neil"), QStringLiteral("First Bank"), QStringLiteral("Ann"),
                          QStringLiteral("Y"), QStringLiteral("Test Engineer"), QStringLiteral("serial")}));
}

namespace {

// The size the window is given: the outer size of its design less the system frame's share.
QSize setSize()
{
    // A plain widget takes the size by the same conversion as the window would. A twip is 1/1440
    // inch, so at 96 dpi 15 twips make a pixel, and 14000 x 9800 comes to about 933 x 653 pixels
    // before the frame is taken off.
    QWidget plain;
    setOuterSizeTwips(&plain, 14000, 9800);
    return plain.size();
}

// The visible controls of `page` (grids' editors aside) that got less room than their minimum.
QStringList squeezed(const QWidget* page)
{
    QStringList found;
    for (const QWidget* c : page->findChildren<QWidget*>()) {
        // Hidden controls have no room to judge, and unnamed ones or those named "qt_" are inner
        // parts that Qt creates for its own widgets, not controls of the page.
        if (!c->isVisible() || c->objectName().isEmpty() || c->objectName().startsWith(u"qt_"))
            continue;
        // A widget that has no minimum of its own reports -1 x -1, which no real size falls below,
        // so it is never listed.
        const QSize least = c->minimumSizeHint();
        if (c->height() < least.height() || c->width() < least.width())
            found << QStringLiteral("%1 %2x%3 < %4x%5")
                         .arg(c->objectName())
                         .arg(c->width())
                         .arg(c->height())
                         .arg(least.width())
                         .arg(least.height());
    }
    return found;
}

} // namespace

void TestTempRegWindow::everyTabFitsTheSetSize()
{
    Window w;
    auto* f = w.f();
    w.search(QStringLiteral("TMP-1"));
    const QSize set = setSize();
    const QSize least = f->minimumSizeHint();
    // The minimum is compared first because a layout that needs more room would make the window
    // grow, and the size check below would then fail without telling how much was asked for.
    QVERIFY2(least.height() <= set.height() && least.width() <= set.width(),
             qPrintable(QStringLiteral("needs %1x%2, given %3x%4")
                            .arg(least.width())
                            .arg(least.height())
                            .arg(set.width())
                            .arg(set.height())));
    QCOMPARE(f->size(), set);
    for (int t = 0; t < f->SSTabEvalInspAppDetails->count(); ++t) {
        // Only the current page is visible and laid out, so each tab is brought forward and its
        // events are run before any control on it is measured.
        f->SSTabEvalInspAppDetails->setCurrentIndex(t);
        QWidget* page = f->SSTabEvalInspAppDetails->widget(t);
        QCoreApplication::processEvents();
        const QString tab = f->SSTabEvalInspAppDetails->tabText(t);
        QVERIFY2(page->minimumSizeHint().height() <= page->height(), qPrintable(tab));
        const QStringList tight = squeezed(page);
        QVERIFY2(tight.isEmpty(), qPrintable(tab + QStringLiteral(": ") + tight.join(u", ")));
    }
}

// A grid whose columns end early shows an empty strip, and one that is too low hides rows. Both
// are measured on the viewport, the area left for the cells without headers and scroll bars.
void TestTempRegWindow::theProfileGridsShowRowsAcrossTheirWidth()
{
    // Four rows of the bankers and of the shareholders show at once, viewing and entering (the
    // new-row line open); the columns of every grid of every tab reach the grid's right edge.
    const int rows = 4;
    Window w;
    auto* f = w.f();
    w.search(QStringLiteral("TMP-1"));
    // The same measurements serve both states. A QVERIFY2 in this lambda leaves only the lambda
    // when it fails, so the calls after it still run and the failure text needs the `when` word to
    // tell the states apart.
    const auto check = [&](const char* when) {
        for (int t = 0; t < f->SSTabEvalInspAppDetails->count(); ++t) {
            f->SSTabEvalInspAppDetails->setCurrentIndex(t);
            QCoreApplication::processEvents();
            for (DetailGridView* v : f->SSTabEvalInspAppDetails->widget(t)->findChildren<DetailGridView*>()) {
                const QString what = v->objectName() + u' ' + QLatin1String(when);
                QVERIFY2(v->horizontalHeader()->length() >= v->viewport()->width(),
                         qPrintable(what + QStringLiteral(": columns %1 of %2 px")
                                               .arg(v->horizontalHeader()->length())
                                               .arg(v->viewport()->width())));
            }
        }
        // The loop ends on the last tab, but both grids measured next are on the first one, which
        // has to be current to have its real height.
        f->SSTabEvalInspAppDetails->setCurrentIndex(0);
        QCoreApplication::processEvents();
        for (DetailGridSection* s : {f->bankers, f->shareholders}) {
            DetailGridView* v = s->view();
            // The viewport must hold four rows of the default height; with rows of 24 pixels, for
            // example, that means at least 96 pixels.
            QVERIFY2(v->viewport()->height() >= rows * v->verticalHeader()->defaultSectionSize(),
                     qPrintable(v->objectName() + u' ' + QLatin1String(when) +
                                QStringLiteral(": %1 px").arg(v->viewport()->height())));
        }
    };
    check("viewing");
    // The second round comes after Edit and Add, because an open new-row line needs room of its
    // own and could push the fourth row out of sight.
    w.edit(QStringLiteral("TMP-1"));
    w.add(f->bankers);
    w.add(f->shareholders);
    check("adding");
}

void TestTempRegWindow::lockedBoxesAreGreyLikeTheLockedFrames()
{
    // Viewing: every locked box of the tabs has the background of the locked frames' boxes;
    // entering, the boxes that open are white again.
    Window w;
    auto* f = w.f();
    w.search(QStringLiteral("TMP-1"));
    // The grey to compare with is read from a box inside this frame, and the Disabled colour is
    // the one on screen only while the frame is disabled, so that is made sure of first.
    QVERIFY(!f->framHOAdd->isEnabled());
    const QColor grey = f->txthoAddrL1->palette().color(QPalette::Disabled, QPalette::Base);
    const QColor white = QApplication::palette(f->txtReprnName).color(QPalette::Active, QPalette::Base);
    // If the style gave both states one colour, every comparison below would pass without showing
    // a difference, so the test stops here in that case.
    QVERIFY(grey != white);
    const QList<QLineEdit*> opened = {f->txtReprnName, f->txtCertNo_BusnsReg, f->txtCertComplNo,
                                      f->txtProjectName, f->txtCntrctValue};
    QStringList locked;
    for (QLineEdit* e : f->SSTabEvalInspAppDetails->findChildren<QLineEdit*>()) {
        // Unnamed edits are inner parts of other controls, disabled ones already get the grey from
        // Qt, and editable ones are meant to be white. What remains are the enabled read-only
        // boxes, which need the grey set for them.
        if (e->objectName().isEmpty() || !e->isEnabled() || !e->isReadOnly())
            continue;
        locked << e->objectName();
        QCOMPARE(test::boxBackground(e), std::pair(grey, grey));
    }
    // This proves that the loop above really met these boxes while they were locked, so their
    // turning white afterwards is a true change of state.
    for (QLineEdit* e : opened)
        QVERIFY2(locked.contains(e->objectName()), qPrintable(e->objectName()));
    w.edit(QStringLiteral("TMP-1"));
    for (QLineEdit* e : opened) {
        QVERIFY(!e->isReadOnly());
        QCOMPARE(test::boxBackground(e), std::pair(white, white));
    }
    // The class applied for belongs to the application and stays locked during editing, so it must
    // not turn white along with the others.
    QCOMPARE(test::boxBackground(f->txtClassApplied), std::pair(grey, grey));
}

void TestTempRegWindow::everyAccessKeyCaptionHasItsControl()
{
    // A caption without a control shows its '&' instead of the underlined key.
    Window w;
    QStringList alone;
    for (const QLabel* l : w.f()->SSTabEvalInspAppDetails->findChildren<QLabel*>()) {
        // A doubled "&&" is a plain ampersand in a caption and is taken out first; an '&' still
        // left marks an access key, as in "&Name" but not in "Terms && Fees". text() returns a
        // copy, so the label itself is not changed.
        if (l->text().remove(QStringLiteral("&&")).contains(u'&') && !l->buddy())
            alone << l->text();
    }
    QVERIFY2(alone.isEmpty(), qPrintable(alone.join(u'|')));
}

// The windows at their designed size need a screen they fit on: a common one of 1920 x 1080 at
// the standard 96 dpi (a smaller one makes them fit it, their content scrolling).
VEK_SCREEN_TEST_MAIN(TestTempRegWindow, 1920, 1080, 96)
#include "tst_tempregwindow.moc"
