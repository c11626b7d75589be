/*
 * Checks the applicant query from the list it gathers to the pages it prints. RefillAppQueryRep
 * puts the applications of one stage into the work table tmpAppQueryRep, listed() reads their
 * references back, and the window, the stage report and the Applicant Statuses menu item print
 * from the same table. Refill and reading must use the same connection, as the last test shows by
 * giving two connections different lists. Opened previews gather in m_previews, which has to be
 * empty when a test starts because several tests compare its size with 1.
 */
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "reports/ApplicantQuery.h"
#include "reports/MisReports.h"
#include "reports/ReportDialogs.h"
#include "reports/frmApplQuery.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace vek {
// Declared by hand so that initTestCase can call it; name, namespace and parameters must stay as
// in the definition, or the program does not link.
void registerReports();
}

using namespace vek;
using appquery::Stage;

// QTest stores the values of a data column by metatype, which addColumn<Stage> and QFETCH rely on.
// The macro has to stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(vek::appquery::Stage)

// One application per case, contractor = case number, all first registrations of Building Works.
// Status rows are dated one day apart in the order given unless a case says otherwise.
static const char* kApplqueryFixture =
    "INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES (1, 'Building Works', 'Y', "
    "0);"
    "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'One', 'Y'), (2, 'Two', 'Y'),"
    " (3, 'Three', 'Y'), (0, 'Nought', 'Y');"
    "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate, nTypeId,"
    " npApplTypeId, nClassApplied, nClassApproved, dApprovedDate) VALUES"
    " ('LOC1', 1, 1, 'Q/NOSTATUS', 'No Status', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 2, 1, 'Q/15', 'Checked Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 3, 1, 'Q/PAST', 'Past Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 4, 1, 'Q/TIE', 'Tie Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 5, 1, 'Q/BACK', 'Backdated Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 6, 1, 'Q/REG', 'Registered Ltd', '2024-01-01', 1, 11, 2, 2, NULL),"
    " ('LOC1', 7, 1, 'Q/REGDIFF', 'Other Class Ltd', '2024-01-01', 1, 11, 3, 3, NULL),"
    " ('LOC1', 9, 1, 'Q/APPR20', 'Approved Ltd', '2024-01-01', 1, 11, 1, NULL, '2024-03-01'),"
    " ('LOC1', 10, 1, 'Q/M1', 'One Meeting Ltd', '2024-01-01', 1, 11, 1, 1, '2024-03-01'),"
    " ('LOC1', 11, 1, 'Q/MB', 'Board Next Ltd', '2024-01-01', 1, 11, 1, 1, '2024-03-01'),"
    " ('LOC1', 12, 1, 'Q/MMB', 'Two Managements Ltd', '2024-01-01', 1, 11, 1, 1, '2024-03-01'),"
    " ('LOC1', 13, 1, 'Q/BD2', 'Board Refused Ltd', '2024-01-01', 1, 11, 1, 1, '2024-03-01'),"
    " ('LOC2', 14, 1, 'Q/LOC2', 'Elsewhere Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 15, 1, 'Q''QUOTE', 'Quote Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 16, 1, 'Q/MGMT', 'Waiting Ltd', '2024-01-01', 1, 11, 1, NULL, NULL),"
    " ('LOC1', 17, 1, 'Q/15ZERO', 'Class Nought Ltd', '2024-01-01', 1, 11, 1, 0, NULL),"
    " ('LOC1', 18, 1, 'Q/15ONE', 'Class One Ltd', '2024-01-01', 1, 11, 1, 1, NULL),"
    " ('LOC1', 19, 1, 'Q/25APPR', 'Approved Early Ltd', '2024-01-01', 1, 11, 1, NULL, '2024-03-01');"
    "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, dStatus_date) "
    "VALUES"
    " ('LOC1', 2, 11, 1, 11, '2024-01-01'), ('LOC1', 2, 11, 1, 15, '2024-01-02'),"
    " ('LOC1', 3, 11, 1, 15, '2024-01-02'), ('LOC1', 3, 11, 1, 20, '2024-01-03'),"
    " ('LOC1', 4, 11, 1, 15, '2024-01-03'), ('LOC1', 4, 11, 1, 20, '2024-01-03'),"
    " ('LOC1', 5, 11, 1, 20, '2024-01-02'), ('LOC1', 5, 11, 1, 15, '2024-01-05'),"
    " ('LOC1', 6, 11, 1, 25, '2024-01-05'), ('LOC1', 7, 11, 1, 25, '2024-01-05'),"
    " ('LOC1', 9, 11, 1, 20, '2024-01-05'),"
    " ('LOC1', 10, 11, 1, 40, '2024-02-01'), ('LOC1', 11, 11, 1, 40, '2024-02-01'),"
    " ('LOC1', 12, 11, 1, 40, '2024-02-01'), ('LOC1', 13, 11, 1, 40, '2024-02-01'),"
    " ('LOC2', 14, 11, 1, 35, '2024-01-20'), ('LOC1', 15, 11, 1, 35, '2024-01-20'),"
    " ('LOC1', 16, 11, 1, 20, '2024-01-10'), ('LOC1', 16, 11, 1, 25, '2024-01-12'),"
    " ('LOC1', 17, 11, 1, 15, '2024-01-02'), ('LOC1', 18, 11, 1, 15, '2024-01-02'),"
    " ('LOC1', 19, 11, 1, 25, '2024-01-12');"
    "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, nfkTypeId, nfkClassId, nfkApplID, bActive) "
    "VALUES"
    " ('LOC1', 'R/6', 6, 1, 2, 11, 1), ('LOC1', 'R/7', 7, 1, 2, 11, 1);"
    "INSERT INTO regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType, nCtrId, nDecision, npSNo, nRegProcID) "
    "VALUES"
    " ('LOC1', '2024-01-20', 'B', 10, 1, 1, 1),"
    " ('LOC1', '2024-01-10', 'M', 11, 1, 2, 1), ('LOC1', '2024-01-20', 'B', 11, 1, 3, 1),"
    " ('LOC1', '2024-01-10', 'M', 12, 1, 4, 1), ('LOC1', '2024-01-15', 'M', 12, 1, 5, 1),"
    " ('LOC1', '2024-01-20', 'B', 12, 1, 6, 1),"
    " ('LOC1', '2024-01-10', 'M', 13, 1, 7, 1), ('LOC1', '2024-01-20', 'B', 13, 2, 8, 1)";

class TestApplQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // This table is global to the class: QtTest repeats each test for each of its rows, so a case
    // below runs once per engine and its result must not depend on the engine.
    void initTestCase_data() { test::addEngines(); }
    void init();
    // QtTest calls this after each data row, after a failed one too, so a preview left open by a
    // failure does not count in the next row.
    void cleanup() { test::closePreviews(m_previews); }

    void eachStageListsItsApplications_data();
    void eachStageListsItsApplications();
    void noOptionEmptiesTheListAndPrintsNothing();
    void theWaitingListShowsTheMeetingAwaited();
    void decisionRowsOfAnotherLocationAreNoMeetingOfTheApplication_data();
    void decisionRowsOfAnotherLocationAreNoMeetingOfTheApplication();
    void aRefusedGenerationKeepsTheEarlierList();
    void applicantStatusPrintsTheLastGeneration();
    void twoConnectionsKeepTheirOwnLists();

private:
    QStringList listed();
    QTemporaryDir m_dir;
    // QPointer turns null when its window is deleted, so closing a preview from elsewhere leaves
    // no dangling pointer here. The entry itself stays and still counts in size().
    QList<QPointer<QWidget>> m_previews;
};

void TestApplQuery::initTestCase()
{
    // A failure in initTestCase makes QtTest skip all the tests, which is wanted here: the tests
    // that save a PDF have nowhere to write without this directory.
    QVERIFY(m_dir.isValid());
    test::catchPreviews(m_previews);
    registerReports();
}

// Runs before each data row, so rows that a test adds, or a refusal it sets up on a table, do not
// reach the next one. The tables must exist before the last step, since the fixture holds nothing
// but INSERT statements.
void TestApplQuery::init()
{
    test::useFreshDatabase();
    test::signIn();
    test::createTable(QString::fromLatin1(kApplqueryFixture));
}

QStringList TestApplQuery::listed()
{
    QSqlQuery q(cnVEK().database());
    cnVEK().exec(q, QStringLiteral("SELECT vCtrRefNo FROM tmpAppQueryRep"));
    QStringList refs;
    while (q.next())
        refs << q.value(0).toString();
    // The SELECT has no ORDER BY, so the rows may come in any order. Sorting goes by character
    // code, and the expected lists must be written in that order: Q'QUOTE stands before Q/LOC2
    // because the apostrophe (39) comes before the slash (47).
    refs.sort();
    return refs;
}

// For the first stage, Q/BACK has code 20 on 2 January and 15 on 5 January, so it stands at 15 and
// is listed. Q/15ZERO is listed although the fixture has a class with the id 0, while Q/15ONE,
// approved in class 1, is left out.
void TestApplQuery::eachStageListsItsApplications_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QStringList>("refs");
    // Never: no status rows. 15: the highest code of the latest date decides (a higher code dated
    // earlier does not); an approved class of Null or 0 counts as none, any other keeps it out.
    // 20: not yet approved. 25: registered in its approved class only, and one with an approved
    // date is out. 35: every location, a quote in the reference.
    // 40: the second meeting by date is a board one (one meeting, or M, M, B: out).
    QTest::newRow("checklist complete")
        << Stage::ChecklistComplete << QStringList{"Q/15", "Q/15ZERO", "Q/BACK"};
    // Q/PAST moved from 15 to 20 on 3 January. Q/TIE has both codes on 3 January, and the higher
    // one counts. Q/APPR20 also stands at 20 but has an approved date, and Q/MGMT has gone on from
    // 20 to 25.
    QTest::newRow("board paper generated") << Stage::BoardPaperGenerated << QStringList{"Q/PAST", "Q/TIE"};
    // Contractors 6 and 7 are both registered in class 2. The first was approved in class 2 and is
    // done; the second was approved in class 3, so its registration does not answer this
    // application and it stays listed. Q/25APPR stands at 25 too, but its approved date keeps it
    // out.
    QTest::newRow("submitted to the management")
        << Stage::SubmittedToManagement << QStringList{"Q/MGMT", "Q/REGDIFF"};
    QTest::newRow("submitted to the board") << Stage::SubmittedToBoard << QStringList{"Q'QUOTE", "Q/LOC2"};
    // Contractors 10 to 13 all stand at 40, so only their meetings tell them apart. Q/MB has M on
    // the 10th and B on the 20th: in. Q/MMB has M, M, B, so its second is a management one: out.
    // Q/M1 has no second meeting. Q/BD2 is in although its board decision is 2, so the list does
    // not ask what was decided.
    QTest::newRow("approved, not registered") << Stage::ApprovedNotRegistered << QStringList{"Q/BD2", "Q/MB"};
}

void TestApplQuery::eachStageListsItsApplications()
{
    QFETCH(Stage, stage);
    QFETCH(QStringList, refs);
    // A row an earlier generation of this session left.
    DbError e;
    // The work table must be ready on this connection before the INSERT below can put a row into
    // it.
    QVERIFY2(cnVEK().useWorkTables(&e), qPrintable(e.message()));
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO tmpAppQueryRep (npCtrId, npRegProcId, vCtrRefNo) "
                                        "VALUES (99, 1, 'OLD')")));
    // The row OLD must be gone afterwards: a refill replaces the list and does not add to it.
    QVERIFY2(appquery::RefillAppQueryRep(cnVEK(), stage, &e), qPrintable(e.message()));
    QCOMPARE(listed(), refs);
    // The window previews the stage's list from the work table.
    frmApplQuery w;
    // The buttons must stand in the order of Stage's values, because the stage's number is the
    // index into this list.
    const QList<QRadioButton*> options = {w.OptComp, w.optBrdPapGen, w.OptSubToMgm, w.OptSubToBrd,
                                          w.OptAppNotReg};
    options.at(int(stage))->setChecked(true);
    // Set up before the click so that a message raised while generating is counted.
    test::Messages messages;
    w.cmdGenerate->click();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(m_previews.size(), 1);
    // Read a second time because the window has refilled the table itself; it must arrive at the
    // same list as the direct call.
    QCOMPARE(listed(), refs);
}

void TestApplQuery::noOptionEmptiesTheListAndPrintsNothing()
{
    DbError e;
    // Fills the list first; without this the table would be empty from the start and the check
    // below would prove nothing.
    QVERIFY(appquery::RefillAppQueryRep(cnVEK(), Stage::ChecklistComplete, &e));
    frmApplQuery w;
    w.cmdGenerate->click();
    QVERIFY(listed().isEmpty());
    QVERIFY(m_previews.isEmpty());
}

void TestApplQuery::theWaitingListShowsTheMeetingAwaited()
{
    frmApplQuery w;
    w.OptSubToMgm->setChecked(true);
    test::Messages messages;
    w.cmdGenerate->click();
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'\n')));
    QCOMPARE(m_previews.size(), 1);
    // lastDocument() belongs to the latest run of the shared report control, so the text is taken
    // before the second click replaces it.
    const QString mgmt = mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' '));
    QVERIFY2(mgmt.contains(QStringLiteral("Applications waiting for Management Approval")), qPrintable(mgmt));
    QVERIFY2(mgmt.contains(QStringLiteral("Q/MGMT")) && mgmt.contains(QStringLiteral("awaited")),
             qPrintable(mgmt));
    // Approved by the board: only board meetings that approved.
    w.OptAppNotReg->setChecked(true);
    w.cmdGenerate->click();
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'\n')));
    const QString board = mainReportControl().lastDocument().pageTexts(0).join(QLatin1Char(' '));
    QVERIFY2(board.contains(QStringLiteral("Q/MB")) && board.contains(QStringLiteral("approved")),
             qPrintable(board));
    // Q/BD2 is in the work table at this stage, but its board decision is 2, so the report must
    // leave it out. The Management meeting of 10 January that Q/MB went through must not be
    // printed either.
    QVERIFY2(!board.contains(QStringLiteral("Q/BD2")) && !board.contains(QStringLiteral("Management")),
             qPrintable(board));
}

// Decision rows stored at LOC2 for applications of LOC1, as an earlier release's Management and
// Board Entry wrote them in another location's meeting (the decision copied, no class), beside
// LOC1's own: Board Next Ltd (Q/MB) decided by LOC1's Management on 10 January and its Board on
// 20 January, One Meeting Ltd (Q/M1) by LOC1's Board alone. No meeting of another location is one
// of the application's: the stage "waiting for Registration" lists Q/MB and not Q/M1, and its report
// shows Q/MB's approval once.
void TestApplQuery::decisionRowsOfAnotherLocationAreNoMeetingOfTheApplication_data()
{
    QTest::addColumn<QString>("copies"); // rows of regMBMeetDtls at LOC2: date, body, contractor, decision
    // If the location were not compared, Q/MB would have M, M, B, B by date; its second meeting
    // would be a management one and the application would drop out of the list. The second copy
    // would also print its approval twice.
    QTest::newRow("Q/MB's two decisions, on their dates")
        << "('LOC2', '2024-01-10', 'M', 11, 1, 30, 1), ('LOC2', '2024-01-20', 'B', 11, 1, 31, 1)";
    // Counted in, this row would make the order M on the 10th, M on the 15th, B on the 20th, and
    // Q/MB would be lost as Q/MMB is.
    QTest::newRow("Q/MB's Management decision, dated between its meetings")
        << "('LOC2', '2024-01-15', 'M', 11, 1, 30, 1)";
    // Here the mistake would go the other way: B on the 20th and B on the 25th would give Q/M1 a
    // second meeting held by the board, and it would be listed.
    QTest::newRow("Q/M1's one Board decision, dated after it") << "('LOC2', '2024-01-25', 'B', 10, 1, 30, 1)";
}

void TestApplQuery::decisionRowsOfAnotherLocationAreNoMeetingOfTheApplication()
{
    QFETCH(QString, copies);
    // The copies are joined on as ready VALUES rows. Their npSNo values 30 and 31 keep clear of
    // the 1 to 8 in the fixture.
    QVERIFY(
        cnVEK().exec(QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType, nCtrId, "
                                    "nDecision, npSNo, nRegProcID) VALUES ") +
                     copies));
    DbError e;
    QVERIFY2(appquery::RefillAppQueryRep(cnVEK(), Stage::ApprovedNotRegistered, &e), qPrintable(e.message()));
    QCOMPARE(listed(), (QStringList{"Q/BD2", "Q/MB"}));
    const QString path = test::reportPdfPath(m_dir.path(), QStringLiteral("waiting-for-registration"));
    test::Messages messages;
    test::Dialogs dialogs;
    // The answer to the save dialog has to be lined up before the report runs, since the run
    // itself opens the dialog and waits for it.
    test::saveReportAs(dialogs, path);
    crptVekReg rpt(cnVEK());
    QVERIFY2(misreports::runRequest(rpt, appquery::stageRequest(Stage::ApprovedNotRegistered),
                                    crptVekReg::File, &e),
             qPrintable(e.message()));
    const QString text = test::squeezed(test::pdfText(path));
    QVERIFY2(text.contains(QStringLiteral("Applications waiting for Registration")) &&
                 text.contains(QStringLiteral("Q/MB")) && !text.contains(QStringLiteral("Q/M1")),
             qPrintable(text));
    // One approval is Q/MB's own board meeting. Q/BD2 is in the list as well but adds none, its
    // decision being 2.
    QVERIFY2(text.count(QStringLiteral("approved")) == 1, qPrintable(text));
}

void TestApplQuery::aRefusedGenerationKeepsTheEarlierList()
{
    DbError e;
    QVERIFY(appquery::RefillAppQueryRep(cnVEK(), Stage::ChecklistComplete, &e));
    // The board's list holds contractor 11, whose row the database now refuses half-way.
    test::refuseRows(QStringLiteral("tmpAppQueryRep"), QStringLiteral("npCtrId"), 11);
    frmApplQuery w;
    w.OptAppNotReg->setChecked(true);
    test::Messages messages;
    w.cmdGenerate->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.contains(QStringLiteral("refused by the test")),
             qPrintable(messages.last().text));
    QVERIFY(m_previews.isEmpty());
    // The old list must be back whole: neither emptied by the refill's first step nor holding
    // Q/BD2 from the new one. Emptying and filling therefore have to succeed or fail together.
    QCOMPARE(listed(), (QStringList{"Q/15", "Q/15ZERO", "Q/BACK"}));
}

void TestApplQuery::applicantStatusPrintsTheLastGeneration()
{
    DbError e;
    QVERIFY(appquery::RefillAppQueryRep(cnVEK(), Stage::ApprovedNotRegistered, &e));
    const QString path = test::reportPdfPath(m_dir.path(), QStringLiteral("applicant-status"));
    test::Messages messages;
    test::Dialogs dialogs;
    QString heading;
    // Answers are used in the order they are lined up: this one serves the report's own dialog,
    // the next one the save dialog that follows OK. The heading is copied out here because the
    // dialog may be gone once the menu handler returns.
    dialogs.then([&](QDialog* d) {
        auto* dlg = qobject_cast<frmMasterReport*>(d);
        heading = dlg->lblLabel->text();
        dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Text File")));
        dlg->cmdOK->click();
        return int(QDialog::Accepted);
    });
    test::saveReportAs(dialogs, path);
    // Entry 2 of this menu is the same item that twoConnectionsKeepTheirOwnLists builds its
    // request from.
    reportMenuHandler(QStringLiteral("mnu_MISRep5"))(2);
    QCOMPARE(heading, QStringLiteral("Applicant Statuses"));
    // The destination is called Text File, yet what it saves is read back as a PDF.
    const QString text = test::squeezed(test::pdfText(path));
    for (const char* s : {"APPLICANT STATUS", "Q/MB", "Board Next Ltd", "Q/BD2", "Applications: 2"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Q/MMB")), qPrintable(text));
}

void TestApplQuery::twoConnectionsKeepTheirOwnLists()
{
    if (test::currentEngine() != Engine::PostgreSQL)
        QSKIP("two users share one server only on PostgreSQL");
    // Declared before the report control built on it, so it is destroyed after that control.
    auto other = test::extraConnection(QStringLiteral("second_clerk"));
    DbError e;
    QVERIFY2(other->open(&e), qPrintable(e.message()));
    QVERIFY2(appquery::RefillAppQueryRep(cnVEK(), Stage::ChecklistComplete, &e), qPrintable(e.message()));
    // Both lists are filled before either is printed. If the two connections shared one table,
    // this refill would overwrite the first list and the checks on myText would fail.
    QVERIFY2(appquery::RefillAppQueryRep(*other, Stage::SubmittedToBoard, &e), qPrintable(e.message()));
    crptVekReg mine(cnVEK()), theirs(*other);
    const misreports::Request status =
        misreports::buildRequest(*misreports::item(misreports::Menu::MISRep5, 2), misreports::Answers{});
    QVERIFY2(misreports::runRequest(mine, status, crptVekReg::Window, &e), qPrintable(e.message()));
    QVERIFY2(misreports::runRequest(theirs, status, crptVekReg::Window, &e), qPrintable(e.message()));
    const QString myText = mine.lastDocument().pageTexts(0).join(QLatin1Char(' '));
    const QString theirText = theirs.lastDocument().pageTexts(0).join(QLatin1Char(' '));
    QVERIFY2(myText.contains(QStringLiteral("Q/15")) && !myText.contains(QStringLiteral("Q/LOC2")),
             qPrintable(myText));
    QVERIFY2(theirText.contains(QStringLiteral("Q/LOC2")) && !theirText.contains(QStringLiteral("Q/15")),
             qPrintable(theirText));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, as the next line does.
VEK_TEST_MAIN(TestApplQuery)
#include "tst_applquery.moc"
