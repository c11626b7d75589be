#include "BoardFixture.h"
#include "BoardWindowDrives.h"
#include "ReportTestSupport.h"
#include "ShownBoxes.h"
#include "TestSupport.h"
#include "WriteWatcher.h"

#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "platform/db/ReadCheck.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/KeyText.h"
#include "shell/GridEditors.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace vek {
void registerBoard();
} // namespace vek

using namespace vek;
using namespace vek::test::board;

namespace {

const QString kCheckTitle = QStringLiteral("VEK Registration System");

// The first grid row that shows `name`, or -1.
int rowOf(const FlexGrid* grid, const QString& name)
{
    for (int r = 1; r < grid->rows(); ++r)
        if (grid->textMatrix(r, 0) == name)
            return r;
    return -1;
}

void tick(frmMBSub& w, int row, const QString& remark = QString())
{
    w.msfGrid->setCurrentCell(row, 5);
    w.msfGrid_Click();
    w.msfGrid->setTextMatrix(row, 4, remark);
}

// Lists the pending applications in the decision window (`decision`) or the submission window, and
// takes the first row: in a new meeting approved in Class 3, the meeting's details `typed`; or ticked,
// its remark `typed`.
void listAndTakeTheFirstRow(bool decision, frmMgmtBoardApproval& mb, frmMBSub& sub, const QString& typed)
{
    if (decision) {
        mb.cmdSearch->click();
        mb.cmdNew->click();
        decideRow(mb, 1, QStringLiteral("Class 3"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(typed);
    } else {
        sub.cmdSearch->click();
        sub.cmdEdit->click();
        tick(sub, 1, typed);
    }
}

// Shows a window at a size at which every column of its grid can be clicked; whether it was exposed.
bool shownForClicks(QWidget& w)
{
    w.resize(1000, 400);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

const QString kHQ = QStringLiteral("HQ");
const QString kBR2 = QStringLiteral("BR2");

// Every cell of a grid, row by row.
QStringList allCells(const FlexGrid* grid)
{
    QStringList cells;
    for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->cols(); ++c)
            cells << QStringLiteral("%1,%2:%3").arg(r).arg(c).arg(grid->textMatrix(r, c));
    return cells;
}

// The references of the letters in the program's own work table.
QStringList letterRefs()
{
    QSqlQuery q(cnVEK().database());
    if (!q.exec(QStringLiteral("SELECT vRefNo FROM tmpBrdGenLetter ORDER BY vRefNo")))
        vek::test::failSetUp(q.lastError().text());
    QStringList refs;
    while (q.next())
        refs << q.value(0).toString();
    return refs;
}

// A decision row as an earlier release left it at `loc` for another location's application: the
// Board's decision "Approved" without a class.
void addClasslessCopy(qint64 serial, const QString& loc, const AppKey& key, const QDate& date)
{
    sql(QStringLiteral(
            "INSERT INTO regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, npSNo, nCtrId, nRegProcID,"
            " nClassApplied, nClassApproved, nDecision, vRemarks, vfkUserID) VALUES (?, 'B', ?, ?,"
            " ?, ?, 2, NULL, 1, 'NA', 'EARLIER')"),
        {loc, sqlDate(date), serial, key.ctrId, key.regProcId});
}

} // namespace

class TestBoardWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        test::catchPreviews(m_previews);
        registerBoard();
    }
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedCodes();
    }
    void cleanup() { test::closePreviews(m_previews); }

    void anApplicationGoesFromEvaluationToTheApprovalLetter()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(key, 20, QDate::currentDate().addDays(-3));
        test::Messages messages;

        frmMBSub sub;
        sub.cmdSearch->click();
        QCOMPARE(sub.msfGrid->rows(), 2);
        QCOMPARE(sub.msfGrid->textMatrix(1, 1), QStringLiteral("REF1"));
        QCOMPARE(sub.msfGrid->textMatrix(1, 3), QStringLiteral("Class 2"));
        sub.cmdEdit->click();
        QVERIFY(sub.cmdSave->isEnabled());
        tick(sub, 1, QStringLiteral("papers handed over"));
        QCOMPARE(sub.msfGrid->textMatrix(1, 5), QStringLiteral("Y"));
        sub.cmdSave->click();
        QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
        QVERIFY(!sub.cmdSave->isEnabled());
        QCOMPARE(statusRows(key, 25), 1);

        frmMgmtBoardApproval mb;
        mb.cmdSearch->click();
        QCOMPARE(mb.msfGrid->rows(), 2);
        QCOMPARE(mb.msfGrid->textMatrix(1, 1), QStringLiteral("Building"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 7), QStringLiteral("1"));
        mb.cmdNew->click();
        decideRow(mb, 1, QStringLiteral("Class 3"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Management meeting 12"));
        mb.cmdSave->click();
        QCOMPARE(messages.last().text, QStringLiteral("Transaction completed successfuly"));
        QCOMPARE(statusRows(key, 30), 1);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), 3);

        sub.optBoard->click();
        QCOMPARE(sub.msfGrid->rows(), 1);
        sub.cmdSearch->click();
        QCOMPARE(sub.msfGrid->textMatrix(1, 3), QStringLiteral("Class 3"));
        sub.cmdEdit->click();
        tick(sub, 1);
        sub.cmdSave->click();
        QCOMPARE(statusRows(key, 35), 1);

        mb.optBoard->click();
        mb.cmdSearch->click();
        QCOMPARE(rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), 1);
        mb.cmdEdit->click();
        decideRow(mb, 1, QStringLiteral("Class 3"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Board meeting 4"));
        mb.optGeneral->click();
        mb.cmdSave->click();
        QCOMPARE(statusRows(key, 40), 1);

        snapshot(sub, QStringLiteral("frmMBSub"));
        snapshot(mb, QStringLiteral("frmMgmtBoardApproval"));
        messages.clear();
        mb.cmdGenerate->click();
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(m_previews.size(), 1);
        const QString pdf = outputPath(QStringLiteral("letter"));
        QString error;
        QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
        const QString text = test::squeezed(test::pdfText(pdf));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QVERIFY2(text.contains(QStringLiteral("Our reference: REF1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("7,000.00")) && text.contains(QStringLiteral("1,500.00")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Date: %1").arg(today)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Board meeting of %1 : Board meeting 4").arg(today)),
                 qPrintable(text));

        // The stored Board meeting is found again with its kind and details.
        frmMgmtBoardApproval again;
        again.optBoard->click();
        again.cmdSearch->click();
        QVERIFY(again.optGeneral->isChecked());
        QCOMPARE(again.txtMeetDtls->text(), QStringLiteral("Board meeting 4"));
        QCOMPARE(again.msfGrid->textMatrix(1, 4), QStringLiteral("Approved"));
        QCOMPARE(again.msfGrid->textMatrix(1, 3), QStringLiteral("Class 3"));
    }

    void theLetterPrintsOnlyApprovedRows()
    {
        QList<AppKey> keys;
        const QDate meeting = QDate::currentDate();
        for (qint64 id = 1; id <= 3; ++id) {
            const AppKey k =
                addApplication(id, QStringLiteral("Applicant %1").arg(id), QStringLiteral("LOC1"), 2);
            addStatus(k, 35, meeting.addDays(-1));
            keys << k;
        }
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.optBoard->click();
        mb.cmdSearch->click();
        QCOMPARE(mb.msfGrid->rows(), 4);
        mb.cmdNew->click();
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Applicant 1")), QStringLiteral("Class 2"),
                  QStringLiteral("Approved"));
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Applicant 2")), QStringLiteral("Class 2"),
                  QStringLiteral("Rejected"));
        mb.txtMeetDtls->setText(QStringLiteral("Board 9"));
        mb.cmdSave->click();
        mb.cmdGenerate->click();
        const QString pdf = outputPath(QStringLiteral("approved-only"));
        QString error;
        QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
        QCOMPARE(test::pdfPageCount(pdf), 1);
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY(text.contains(QStringLiteral("REF1")));
        QVERIFY(!text.contains(QStringLiteral("REF2")));
        QVERIFY(!text.contains(QStringLiteral("REF3")));
        QVERIFY(text.contains(QStringLiteral("5,000.00")));
    }

    // A letter is the decided application's own, found by its key and not by its reference: the
    // contractor's other application under the same reference, received but not decided, gets
    // none, and lends neither its address nor its (missing) class to the approved one's letter.
    void eachLetterIsTheApprovedApplicationsOwn()
    {
        const QDate meeting = QDate::currentDate();
        const AppKey review = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 3,
                                             /*applType*/ 15);
        const AppKey beta = addApplication(2, QStringLiteral("Beta Works"), QStringLiteral("LOC1"), 2);
        sql(QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName,"
                           " vAppAddress, dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nCategoryId,"
                           " vReceiptNo) VALUES ('LOC1', 1, 2, 'REF1', 'Alpha Builders', 'Box 99, Dodoma', ?,"
                           " 5, 12, 3, 1, 'R1-UP')"),
            {sqlDate(meeting.addDays(-20))});
        addStatus({1, 2}, 11, meeting.addDays(-20), 12);
        for (const auto& [key, address] :
             {std::pair{review, "Plot 7, Arusha"}, std::pair{beta, "Plot 9, Tanga"}})
            sql(QStringLiteral(
                    "UPDATE regProcessing SET vAppAddress = ? WHERE npCtrId = ? AND npRegProcId = ?"),
                {QString::fromLatin1(address), key.ctrId, key.regProcId});
        addStatus(review, 35, meeting.addDays(-1), 15);
        addStatus(beta, 35, meeting.addDays(-1));

        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.optBoard->click();
        mb.cmdSearch->click();
        QCOMPARE(mb.msfGrid->rows(), 3);
        mb.cmdNew->click();
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), QStringLiteral("Class 3"),
                  QStringLiteral("Approved"));
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Beta Works")), QStringLiteral("Class 2"),
                  QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Board 14"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        messages.clear();
        mb.cmdGenerate->click();
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));

        const QString pdf = outputPath(QStringLiteral("own-application"));
        QString error;
        QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
        QCOMPARE(test::pdfPageCount(pdf), 2);
        // Page by page, in the order of the references: what each letter must and must not say.
        const QList<std::pair<QStringList, QStringList>> letters = {
            {{"Our reference: REF1", "Alpha Builders", "Plot 7, Arusha", "firm in Class 3", "7,000.00",
              "1,500.00"},
             {"Box 99", "Beta", "5,000.00"}},
            {{"Our reference: REF2", "Beta Works", "Plot 9, Tanga", "firm in Class 2", "5,000.00",
              "1,000.00"},
             {"Alpha", "Arusha", "7,000.00"}},
        };
        for (int page = 1; page <= int(letters.size()); ++page) {
            const QString text = test::squeezed(test::pdfText(pdf, page, page));
            for (const QString& says : letters.at(page - 1).first)
                QVERIFY2(text.contains(says),
                         qPrintable(QStringLiteral("page %1 lacks \"%2\": %3").arg(page).arg(says, text)));
            for (const QString& never : letters.at(page - 1).second)
                QVERIFY2(!text.contains(never),
                         qPrintable(QStringLiteral("page %1 says \"%2\": %3").arg(page).arg(never, text)));
        }
    }

    // An approved application whose class has no fee rows gets no letter: the user is told which
    // and where the fees are set, and no letter claims that nothing was approved.
    void anApprovalWithoutFeesNamesTheMissingFeesAndPrintsNoEmptyLetter()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(key, 35, QDate::currentDate().addDays(-1));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.optBoard->click();
        mb.cmdSearch->click();
        mb.cmdNew->click();
        decideRow(mb, 1, QStringLiteral("Class 1"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Board 11"));
        mb.cmdSave->click();
        QCOMPARE(statusRows(key, 40), 1);
        messages.clear();
        mb.cmdGenerate->click();
        QCOMPARE(messages.texts(), QStringList{xtext::mgmtboard::kNoFees.arg(QStringLiteral("REF1"))});
        QVERIFY(messages.last().text.contains(QLatin1String("tblFeeMaster")));
        QCOMPARE(m_previews.size(), 0);
    }

    // "Approved" on a row without a class (the paper recommended none) is recorded but is no
    // approval: the save names the application as left pending for want of a class, and nothing
    // moves it on (after the Management it is not listed for the Board); once its class is chosen,
    // the next save moves it on and says only that it completed.
    void anApprovalWithoutAClassIsNamedAndStaysPending()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"));
        addStatus(key, 25, QDate::currentDate().addDays(-1));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.cmdSearch->click();
        mb.cmdNew->click();
        decideRow(mb, 1, QString(), QStringLiteral("Approved"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 3), QString());
        mb.txtMeetDtls->setText(QStringLiteral("Management 3"));
        mb.cmdSave->click();
        QCOMPARE(
            messages.texts(),
            (QStringList{xtext::board::kApprovedWithoutClass.arg(QStringLiteral("Alpha Builders (REF1)")),
                         xtext::board::kSaved}));
        QCOMPARE(messages.records().at(0).icon, int(vb::Exclamation));
        QCOMPARE(statusRows(key, 30), 0);
        QVERIFY(sql(QStringLiteral("SELECT nClassApproved FROM regProcessing")).isNull());
        frmMBSub sub;
        sub.optBoard->click();
        sub.cmdSearch->click();
        QCOMPARE(rowOf(sub.msfGrid, QStringLiteral("Alpha Builders")), -1);

        messages.clear();
        mb.cmdEdit->click();
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), QStringLiteral("Class 2"),
                  QStringLiteral("Approved"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(statusRows(key, 30), 1);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), 2);
        sub.cmdSearch->click();
        QVERIFY(rowOf(sub.msfGrid, QStringLiteral("Alpha Builders")) > 0);
    }

    // At a saved Board meeting, an application approved without a class has no letter, and the
    // letter's refusal names it for its class, not its fees; the approved one with a class gets its
    // letter. Generate Letter works on the saved meeting whatever row the clerk clicked, without
    // New, Edit or Save.
    void theLetterNamesAnApprovalWithoutAClassWhateverRowWasClicked_data()
    {
        QTest::addColumn<int>("clickedCol"); // -1: no row clicked
        QTest::newRow("no row clicked") << -1;
        QTest::newRow("the applicant's name clicked") << 0;
        QTest::newRow("its class clicked") << 3;
        QTest::newRow("its decision clicked") << 4;
    }
    void theLetterNamesAnApprovalWithoutAClassWhateverRowWasClicked()
    {
        QFETCH(int, clickedCol);
        const AppKey classed = addApplication(1, QStringLiteral("Alpha Builders"));
        const AppKey unclassed = addApplication(2, QStringLiteral("Beta Works"));
        for (const AppKey& k : {classed, unclassed})
            addStatus(k, 35, QDate::currentDate().addDays(-1));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        QVERIFY(shownForClicks(mb));
        mb.optBoard->click();
        mb.cmdSearch->click();
        mb.cmdNew->click();
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), QStringLiteral("Class 2"),
                  QStringLiteral("Approved"));
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Beta Works")), QString(), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Board 21"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(),
                 (QStringList{xtext::board::kApprovedWithoutClass.arg(QStringLiteral("Beta Works (REF2)")),
                              xtext::board::kSaved}));
        QCOMPARE(statusRows(classed, 40), 1);
        QCOMPARE(statusRows(unclassed, 40), 0);

        messages.clear();
        if (clickedCol >= 0) {
            const int row = rowOf(mb.msfGrid, QStringLiteral("Beta Works"));
            QVERIFY(row > 0);
            const QRect cell = mb.msfGrid->cellRect(row, clickedCol);
            QVERIFY(!cell.isEmpty());
            // The widget under the cell (the frozen first column is a view of its own).
            QWidget* under = mb.msfGrid->childAt(cell.center());
            QVERIFY(under);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(mb.msfGrid, cell.center()));
            QCOMPARE(mb.msfGrid->row(), row);
        }
        QTest::mouseClick(mb.cmdGenerate, Qt::LeftButton);
        QCOMPARE(messages.texts(),
                 QStringList{xtext::mgmtboard::kNoClass.arg(QStringLiteral("Beta Works (REF2)"))});
        QCOMPARE(m_previews.size(), 1);
        const QString pdf = outputPath(QStringLiteral("approved-without-class"));
        QString error;
        QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
        const QString text = test::squeezed(test::pdfText(pdf));
        QVERIFY2(text.contains(QStringLiteral("REF1")) && !text.contains(QStringLiteral("REF2")),
                 qPrintable(text));
        QVERIFY(!mb.cmdSave->isEnabled());
    }

    // A row given a class and no decision refuses the save, naming the row as the grid shows it,
    // and the window stays in editing; once decided, the save records the stage and says only
    // that it completed.
    void aClassWithoutADecisionWritesNothingAndIsNamed()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(key, 35, QDate::currentDate().addDays(-1));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.optBoard->click();
        mb.cmdSearch->click();
        mb.cmdNew->click();
        decideRow(mb, 1, QStringLiteral("Class 2"), QString());
        QCOMPARE(mb.msfGrid->textMatrix(1, 4).trimmed(), QString());
        mb.txtMeetDtls->setText(QStringLiteral("Board 12"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(),
                 QStringList{xtext::board::kUndecided.arg(QStringLiteral("Alpha Builders (REF1)"))});
        QCOMPARE(messages.last().title, kCheckTitle);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 0);
        QCOMPARE(statusRows(key, 40), 0);
        QVERIFY(mb.cmdSave->isEnabled());

        messages.clear();
        decideRow(mb, 1, QStringLiteral("Class 2"), QStringLiteral("Approved"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(number(QStringLiteral("SELECT nDecision FROM regMBMeetDtls")), qint64(Approved));
        QCOMPARE(statusRows(key, 40), 1);
        QVERIFY(!mb.cmdSave->isEnabled());
    }

    void refusalsOfTheDecisionWindow()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"));
        addStatus(key, 25, QDate::currentDate());
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.cmdSearch->click();

        // Before New or Edit a click only chooses a row; a double-click or a key typed into a cell
        // that has an editor is refused, and the cell keeps its text.
        mb.msfGrid->setCurrentCell(1, 3);
        emit mb.msfGrid->click();
        QCOMPARE(messages.count(), 0);
        emit mb.msfGrid->dblClick();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("Click New/Edit before proceeding")});
        QCOMPARE(messages.last().title, QStringLiteral("Data Error"));
        const QString shown = mb.msfGrid->textMatrix(1, 3);
        QTest::keyClick(mb.msfGrid, Qt::Key_X);
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.last().text, QStringLiteral("Click New/Edit before proceeding"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 3), shown);
        mb.msfGrid->setCurrentCell(1, 0);
        emit mb.msfGrid->dblClick();
        QCOMPARE(messages.count(), 2);

        // The letter: only for the Board, never with unsaved changes.
        mb.cmdGenerate->click();
        QCOMPARE(messages.last().text, QStringLiteral("Letter is Generated only for Board Approval"));
        mb.cmdEdit->click();
        mb.cmdGenerate->click();
        QCOMPARE(messages.last().text,
                 QStringLiteral("Save the Details before Generating the Letter to the Contractor"));
        QCOMPARE(messages.last().title, kCheckTitle);

        // Blank details: nothing written, still editing with the choices kept.
        decideRow(mb, 1, QStringLiteral("Class 1"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("   "));
        mb.cmdSave->click();
        QCOMPARE(messages.last().text, QStringLiteral("Meeting Details cannot be blank"));
        QCOMPARE(messages.last().title, QStringLiteral("Insufficient Data"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 0);
        QVERIFY(mb.cmdSave->isEnabled());
        QCOMPARE(mb.msfGrid->textMatrix(1, 4), QStringLiteral("Approved"));

        // Closing with unsaved changes is refused.
        mb.show();
        QVERIFY(!mb.close());
        QCOMPARE(messages.last().text, QStringLiteral("Click Save/Cancel before proceeding"));
        QCOMPARE(messages.last().title, kCheckTitle);
        mb.cmdCancel->click();
        QCOMPARE(mb.msfGrid->rows(), 1);
        QVERIFY(mb.close());
    }

    void aRefusedSubmissionKeepsTheGridAndStaysInEditing()
    {
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"));
        addStatus(key, 20, QDate::currentDate().addDays(2));
        test::Messages messages;
        frmMBSub sub;
        sub.cmdSearch->click();
        sub.cmdEdit->click();
        tick(sub, 1, QStringLiteral("early"));
        sub.cmdSave->click();
        QVERIFY(
            messages.last().text.startsWith(QStringLiteral("The date is earlier than the latest status")));
        QVERIFY(messages.last().text.contains(QStringLiteral("REF1")));
        QCOMPARE(statusRows(key, 25), 0);
        QVERIFY(sub.cmdSave->isEnabled());
        QCOMPARE(sub.msfGrid->textMatrix(1, 5), QStringLiteral("Y"));
        QCOMPARE(sub.msfGrid->textMatrix(1, 4), QStringLiteral("early"));
        sub.show();
        QVERIFY(!sub.close());
        QCOMPARE(messages.last().text, QStringLiteral("Click Save/Cancel before proceeding"));
    }

    // The Selected(Y/N) cell of a submission from the keyboard, as the mouse changes it: Space ticks
    // and unticks as a click does, Y and N set it; while viewing, and on another column, nothing
    // changes.
    void theSelectedCellTakesItsKeys_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("Space ticks") << true << 5 << "N" << int(Qt::Key_Space) << "Y";
        QTest::newRow("Space unticks") << true << 5 << "Y" << int(Qt::Key_Space) << "N";
        QTest::newRow("Y ticks") << true << 5 << "N" << int(Qt::Key_Y) << "Y";
        QTest::newRow("Y keeps a tick") << true << 5 << "Y" << int(Qt::Key_Y) << "Y";
        QTest::newRow("N unticks") << true << 5 << "Y" << int(Qt::Key_N) << "N";
        QTest::newRow("viewing: Y changes nothing") << false << 5 << "N" << int(Qt::Key_Y) << "N";
        QTest::newRow("viewing: Space changes nothing") << false << 5 << "N" << int(Qt::Key_Space) << "N";
        QTest::newRow("on the class: Y marks nothing") << true << 2 << "N" << int(Qt::Key_Y) << "N";
    }
    void theSelectedCellTakesItsKeys()
    {
        QFETCH(bool, editing);
        QFETCH(int, col);
        QFETCH(QString, before);
        QFETCH(int, key);
        QFETCH(QString, after);
        const AppKey key1 = addApplication(1, QStringLiteral("Alpha Builders"));
        addStatus(key1, 20, QDate::currentDate().addDays(-2));
        test::Messages messages;
        frmMBSub sub;
        QVERIFY(shownForClicks(sub));
        sub.cmdSearch->click();
        QCOMPARE(sub.msfGrid->rows(), 2);
        if (editing)
            sub.cmdEdit->click();
        sub.msfGrid->setTextMatrix(1, 5, before);
        const QString shownClass = sub.msfGrid->textMatrix(1, 2);
        sub.msfGrid->setCurrentCell(1, col);
        QTest::keyClick(sub.msfGrid, Qt::Key(key));
        QCOMPARE(sub.msfGrid->textMatrix(1, 5), after);
        QCOMPARE(sub.msfGrid->textMatrix(1, 2), shownClass);
        QCOMPARE(messages.count(), 0);
        if (editing)
            sub.cmdCancel->click();
    }

    // Another clerk renames an application after the window listed it (its reference a direct change
    // here, as Change of Basic Info leaves it): the save records the stage under the reference the
    // application carries and says so in words before it reports the save.
    void aSaveThatMetARenameSaysSoAndRecordsTheNewReference_data()
    {
        QTest::addColumn<bool>("decision");
        QTest::newRow("Management and Board Comments Entry") << true;
        QTest::newRow("Board Paper Submission") << false;
    }
    void aSaveThatMetARenameSaysSoAndRecordsTheNewReference()
    {
        QFETCH(bool, decision);
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(key, decision ? 25 : 20, QDate::currentDate().addDays(-3));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        frmMBSub sub;
        listAndTakeTheFirstRow(decision, mb, sub, QStringLiteral("June"));
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'REF1/B' WHERE npCtrId = 1"));
        (decision ? mb.cmdSave : sub.cmdSave)->click();
        QCOMPARE(messages.texts(),
                 (QStringList{xtext::board::kRenamedMeanwhile.arg(QStringLiteral("REF1 (now REF1/B)")),
                              xtext::board::kSaved}));
        QCOMPARE(sql(QStringLiteral("SELECT vDocRefNo FROM regAppStatuses WHERE npStatusCode = ?"),
                     {decision ? 30 : 25})
                     .toString(),
                 QStringLiteral("REF1/B"));
    }

    // Another clerk decides or submits an application after this window listed it: the save is
    // refused in one box that offers to read again, never followed by a success, and nothing of
    // this clerk's is stored (no meeting, no remark); Yes shows what is stored, in viewing.
    void aSaveOverAnotherClerksStageIsRefusedAndNeverReportedSaved_data()
    {
        QTest::addColumn<bool>("decision");
        QTest::newRow("Management and Board Comments Entry") << true;
        QTest::newRow("Board Paper Submission") << false;
    }
    void aSaveOverAnotherClerksStageIsRefusedAndNeverReportedSaved()
    {
        QFETCH(bool, decision);
        const AppKey key = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(key, decision ? 25 : 20, QDate::currentDate().addDays(-3));
        auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
        test::Messages messages;
        messages.answer(vb::No);
        frmMgmtBoardApproval mb;
        frmMBSub sub;
        FlexGrid* grid = decision ? mb.msfGrid : sub.msfGrid;
        QPushButton* save = decision ? mb.cmdSave : sub.cmdSave;
        listAndTakeTheFirstRow(decision, mb, sub, QStringLiteral("MINE"));
        QCOMPARE(grid->rows(), 2);
        // The other clerk, meanwhile, on his own connection.
        if (decision) {
            DecisionRow row;
            row.key = key;
            row.refNo = QStringLiteral("REF1");
            row.classDecided = 2;
            row.decision = Rejected;
            row.remark = QStringLiteral("THEIRS");
            QCOMPARE(DecisionStore(*clerk1, QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                         .save(Meeting{MeetingBody::Management, QDate::currentDate().addDays(-1),
                                       QLatin1Char('E'), QStringLiteral("THEIRS")},
                               {row}, QDateTime::currentDateTime())
                         .result,
                     BoardSaveOutcome::Saved);
        } else {
            SubmissionRow row{key, QStringLiteral("REF1"), QStringLiteral("THEIRS"), true};
            QCOMPARE(
                SubmissionStore(*clerk1, QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                    .save(MeetingBody::Management, QDate::currentDate(), {row}, QDateTime::currentDateTime())
                    .result,
                BoardSaveOutcome::Saved);
        }
        const qint64 statuses = number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses"));

        save->click();
        QCOMPARE(messages.count(), 1);
        const QString refusal = messages.last().text;
        QVERIFY2(refusal.startsWith(QStringLiteral("Another user (CLERK1) saved the status of REF1 on ")),
                 qPrintable(refusal));
        QVERIFY(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), statuses);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet WHERE vMeetDtls = 'MINE'")), 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses WHERE vRemarks = 'MINE'")), 0);
        // No: what he typed stays, still in editing.
        QVERIFY(save->isEnabled());
        QCOMPARE(grid->textMatrix(1, 0), QStringLiteral("Alpha Builders"));

        // Yes: the application is no longer waiting; the window shows so, in viewing.
        messages.clear();
        messages.answer(vb::Yes);
        save->click();
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().text.endsWith(readchecktext::kReadAgain));
        QVERIFY(!save->isEnabled());
        QCOMPARE(grid->rows(), 1);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppStatuses")), statuses);
    }

    // Management and Board entry: New starts a meeting without the details of the one shown before;
    // a save that stored one decision and left an undecided row shows the meeting as stored and what
    // it may still decide; a Decision cell opens after Edit; Cancel shows the stored rows again.
    void aMeetingSavedWithAnUndecidedRowShowsWhatIsStoredAndWhatRemains()
    {
        const AppKey alpha = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        const AppKey beta = addApplication(2, QStringLiteral("Beta Works"), QStringLiteral("LOC1"), 2);
        for (const AppKey& k : {alpha, beta})
            addStatus(k, 25, QDate::currentDate().addDays(-3));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.show();
        mb.txtMeetDtls->setText(QStringLiteral("Management meeting 1/2026"));
        mb.cmdSearch->click();
        mb.cmdNew->click();
        QCOMPARE(mb.txtMeetDtls->text(), QString());
        QTest::keyClicks(mb.txtMeetDtls, QStringLiteral("Board meeting 1/2026"));
        QCOMPARE(mb.txtMeetDtls->text(), QStringLiteral("Board meeting 1/2026"));
        decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), QStringLiteral("Class 2"),
                  QStringLiteral("Approved"));
        mb.cmdSave->click();
        QCOMPARE(messages.texts(),
                 (QStringList{xtext::board::kUndecided.arg(QStringLiteral("Beta Works (REF2)")),
                              xtext::board::kSaved}));
        QVERIFY(!mb.cmdSave->isEnabled());
        // The stored decision first, then what the meeting may still decide.
        QCOMPARE(mb.msfGrid->rows(), 3);
        QCOMPARE(mb.msfGrid->textMatrix(1, 0), QStringLiteral("Alpha Builders"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 4), QStringLiteral("Approved"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 5), QStringLiteral("NA"));
        QCOMPARE(mb.msfGrid->textMatrix(2, 0), QStringLiteral("Beta Works"));
        QCOMPARE(mb.msfGrid->textMatrix(2, 4), QString());
        QCOMPARE(mb.txtMeetDtls->text(), QStringLiteral("Board meeting 1/2026"));
        snapshot(mb, QStringLiteral("frmMgmtBoardApproval-after-save"));

        // The Decision cell the clerk is on opens after Edit.
        mb.msfGrid->setCurrentCell(2, 4);
        mb.cmdEdit->click();
        emit mb.msfGrid->click();
        QVERIFY(mb.cmb1->isVisible());
        decideRow(mb, 2, QStringLiteral("Class 3"), QStringLiteral("Rejected"));
        QCOMPARE(mb.msfGrid->textMatrix(2, 4), QStringLiteral("Rejected"));

        // Cancel: the meeting as stored, not an empty grid.
        mb.cmdCancel->click();
        QVERIFY(!mb.cmdSave->isEnabled());
        QCOMPARE(mb.msfGrid->rows(), 3);
        QCOMPARE(mb.msfGrid->textMatrix(1, 4), QStringLiteral("Approved"));
        QCOMPARE(mb.msfGrid->textMatrix(2, 4), QString());

        // Decided and saved, both are the meeting's.
        mb.cmdEdit->click();
        decideRow(mb, 2, QStringLiteral("Class 3"), QStringLiteral("Rejected"));
        messages.clear();
        mb.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(statusRows(alpha, 30), 1);
        QCOMPARE(statusRows(beta, 30), 1);
        QCOMPARE(mb.msfGrid->rows(), 3);
        QCOMPARE(mb.msfGrid->textMatrix(2, 4), QStringLiteral("Rejected"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), 2);
    }

    // New on a body and date: a meeting recorded for them (by this clerk's earlier save, or by
    // another clerk before New) is not started again: the clerk is told so and the window shows the
    // recorded meeting, in viewing; Edit then corrects it. A meeting another clerk records after New
    // refuses the save in one box that asks to read again, and his details stay. A New that starts a
    // meeting carries nothing of the grid shown before.
    void newOverARecordedMeetingShowsItInsteadOfOverwritingIt_data()
    {
        QTest::addColumn<QString>("recordedBy");
        QTest::newRow("this clerk's earlier save") << "mine";
        QTest::newRow("another clerk, before New") << "theirs before New";
        QTest::newRow("another clerk, after New") << "theirs after New";
    }
    void newOverARecordedMeetingShowsItInsteadOfOverwritingIt()
    {
        QFETCH(QString, recordedBy);
        const AppKey alpha = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        const AppKey beta = addApplication(2, QStringLiteral("Beta Works"), QStringLiteral("LOC1"), 2);
        for (const AppKey& k : {alpha, beta})
            addStatus(k, 25, QDate::currentDate().addDays(-3));
        const QDate today = QDate::currentDate();
        auto clerk1 = test::extraConnection(QStringLiteral("clerk1"));
        const auto theyRecord = [&] {
            DecisionRow row;
            row.key = beta;
            row.refNo = QStringLiteral("REF2");
            row.classDecided = 2;
            row.decision = Approved;
            return DecisionStore(*clerk1, QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                       .save(Meeting{MeetingBody::Management, today, QLatin1Char('E'),
                                     QStringLiteral("THEIRS")},
                             {row}, QDateTime::currentDateTime())
                       .result == BoardSaveOutcome::Saved;
        };
        const QString recorded = xtext::mgmtboard::kMeetingRecorded.arg(
            xtext::mgmtboard::kManagement, today.toString(QStringLiteral("dd/MM/yyyy")));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.show();
        mb.cmdSearch->click();
        QCOMPARE(mb.msfGrid->rows(), 3);
        QString details = QStringLiteral("THEIRS");
        if (recordedBy == QLatin1String("mine")) {
            mb.cmdNew->click();
            decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Beta Works")), QStringLiteral("Class 2"),
                      QStringLiteral("Approved"));
            mb.txtMeetDtls->setText(QStringLiteral("MINE"));
            mb.cmdSave->click();
            QCOMPARE(messages.last().text, xtext::board::kSaved);
            details = QStringLiteral("MINE");
        } else if (recordedBy == QLatin1String("theirs before New")) {
            QVERIFY(theyRecord());
        }
        messages.clear();
        mb.cmdNew->click();
        if (recordedBy == QLatin1String("theirs after New")) {
            QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
            QVERIFY(mb.cmdSave->isEnabled());
            QCOMPARE(mb.msfGrid->rows(), 3);
            QVERIFY(theyRecord());
            decideRow(mb, rowOf(mb.msfGrid, QStringLiteral("Alpha Builders")), QStringLiteral("Class 2"),
                      QStringLiteral("Approved"));
            mb.txtMeetDtls->setText(QStringLiteral("MINE"));
            messages.answer(vb::Yes); // read again
            mb.cmdSave->click();
            QCOMPARE(messages.count(), 1);
            const QString refusal = messages.last().text;
            QVERIFY2(refusal.contains(QStringLiteral("Management meeting of %1")
                                          .arg(today.toString(QStringLiteral("dd/MM/yyyy")))) &&
                         refusal.contains(QStringLiteral("another user (CLERK1)"), Qt::CaseInsensitive),
                     qPrintable(refusal));
            QVERIFY2(refusal.endsWith(QStringLiteral("\n\n") + readchecktext::kReadAgain),
                     qPrintable(refusal));
            QCOMPARE(statusRows(alpha, 30), 0);
        } else {
            QCOMPARE(messages.texts(), QStringList{recorded});
            QCOMPARE(messages.last().icon, int(vb::Exclamation));
        }
        // The recorded meeting, as stored, in viewing: its decision first, then what it may decide.
        QVERIFY(!mb.cmdSave->isEnabled());
        QCOMPARE(mb.txtMeetDtls->text(), details);
        QCOMPARE(sql(QStringLiteral("SELECT vMeetDtls FROM regMBMeet")).toString(), details);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 1);
        QCOMPARE(mb.msfGrid->textMatrix(1, 0), QStringLiteral("Beta Works"));
        QCOMPARE(mb.msfGrid->textMatrix(1, 4), QStringLiteral("Approved"));

        // Editing the recorded meeting stays as it was: Edit, change, Save updates it.
        messages.clear();
        mb.cmdEdit->click();
        mb.txtMeetDtls->setText(QStringLiteral("CORRECTED"));
        mb.cmdSave->click();
        QCOMPARE(messages.last().text, xtext::board::kSaved); // after the word on the undecided row
        QCOMPARE(sql(QStringLiteral("SELECT vMeetDtls FROM regMBMeet")).toString(),
                 QStringLiteral("CORRECTED"));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeet")), 1);

        // New on a day without a meeting: nothing of the meeting shown is carried into it.
        mb.DtpFmDate->setDate(today.addDays(-1));
        messages.clear();
        mb.cmdNew->click();
        QVERIFY(mb.cmdSave->isEnabled());
        QCOMPARE(mb.txtMeetDtls->text(), QString());
        QCOMPARE(rowOf(mb.msfGrid, QStringLiteral("Beta Works")), -1);
        mb.cmdCancel->click();
    }

    // A picture of New over a recorded meeting: the box, and the window showing the meeting (taken
    // when VEK_SCREENSHOT_DIR names a folder).
    void pictureOfNewOverARecordedMeeting()
    {
        const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("pictures are taken when VEK_SCREENSHOT_DIR names a folder");
        const AppKey alpha = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(alpha, 25, QDate::currentDate().addDays(-3));
        DecisionRow row;
        row.key = alpha;
        row.refNo = QStringLiteral("REF1");
        row.classDecided = 2;
        row.decision = Approved;
        QCOMPARE(DecisionStore(cnVEK(), QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                     .save(Meeting{MeetingBody::Management, QDate::currentDate(), QLatin1Char('E'),
                                   QStringLiteral("Management meeting 4/2026")},
                           {row}, QDateTime::currentDateTime())
                     .result,
                 BoardSaveOutcome::Saved);
        frmMgmtBoardApproval mb;
        mb.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mb, test::kWaitMs));
        test::ShownBoxes boxes(test::saveBoxesAs(shots, QStringLiteral("new-over-recorded-meeting-box")));
        mb.cmdNew->click();
        QVERIFY(boxes.count() == 1 &&
                boxes.texts().constFirst().startsWith(QStringLiteral("A Management meeting of")));
        QVERIFY(mb.grab().save(shots + QStringLiteral("/new-over-recorded-meeting-window.png")));
    }

    // Edit of one decision of a meeting that approved several applications, Save: the save writes
    // that application's rows alone (its decision row, and its own row where its class changes); the
    // other decisions, their applications and the meeting keep their rows and stamps as stored.
    void anEditOfOneDecisionWritesOnlyItsApplicationsRows_data()
    {
        QTest::addColumn<QString>("change");     // what the clerk changes in the second row
        QTest::addColumn<QStringList>("tables"); // what the save writes then
        QTest::newRow("a remark typed") << "remark" << QStringList{"regmbmeetdtls"};
        QTest::newRow("another class chosen") << "class" << QStringList{"regmbmeetdtls", "regprocessing"};
        QTest::newRow("the decision changed to Rejected") << "decision" << QStringList{"regmbmeetdtls"};
    }
    void anEditOfOneDecisionWritesOnlyItsApplicationsRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, tables);
        for (qint64 ctr = 1; ctr <= 3; ++ctr)
            addStatus(addApplication(ctr, QStringLiteral("Applicant %1").arg(ctr), QStringLiteral("LOC1"), 2),
                      25, QDate::currentDate().addDays(-3));
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.show();
        mb.cmdSearch->click();
        mb.cmdNew->click();
        for (int r = 1; r <= 3; ++r)
            decideRow(mb, r, QStringLiteral("Class 2"), QStringLiteral("Approved"));
        mb.txtMeetDtls->setText(QStringLiteral("Management meeting 5"));
        mb.cmdSave->click();
        QCOMPARE(messages.last().text, xtext::board::kSaved);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE nClassApproved = 2")), 3);

        const int row = rowOf(mb.msfGrid, QStringLiteral("Applicant 2"));
        mb.cmdEdit->click();
        if (change == QLatin1String("remark")) {
            mb.msfGrid->setCurrentCell(row, 5);
            mb.txtHidden->setText(QStringLiteral("papers came late"));
            CommitCellEditor(mb.msfGrid, mb.txtHidden);
        } else {
            decideRow(
                mb, row,
                change == QLatin1String("class") ? QStringLiteral("Class 3") : QStringLiteral("Class 2"),
                change == QLatin1String("class") ? QStringLiteral("Approved") : QStringLiteral("Rejected"));
        }
        test::WriteWatcher watcher(cnVEK());
        watcher.begin(QStringLiteral("frmMgmtBoardApproval"), QStringLiteral("Edit of one decision, Save"));
        mb.cmdSave->click();
        watcher.end();
        QCOMPARE(messages.last().text, xtext::board::kSaved);
        // Every row written, by the application it belongs to (the meeting's row belongs to none).
        QStringList written, ofOthers;
        for (const test::WriteWatcher::Written& w : watcher.written()) {
            if (!written.contains(w.table))
                written << w.table;
            const QString ctr = w.table == QLatin1String("regmbmeetdtls") ? QStringLiteral("nctrid")
                                                                          : QStringLiteral("npctrid");
            for (const QVariantHash& r : w.updated + w.added + w.deleted)
                if (r.value(ctr).toLongLong() != 2)
                    ofOthers
                        << QStringLiteral("%1 of application %2").arg(w.statement, r.value(ctr).toString());
        }
        QVERIFY2(ofOthers.isEmpty(), qPrintable(ofOthers.join(u'\n')));
        QCOMPARE(written, tables);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = 2")),
                 change == QLatin1String("class") ? 3 : 2);
    }

    // While the window only shows a meeting (found by a search, after a save, after Cancel), nothing
    // of the meeting takes typing: every box, option and list of the window but the body, the date
    // and the search, which choose the meeting shown, is read-only, disabled or hidden. Keys typed
    // into the details change nothing, and Edit and Save then write none of them.
    void aMeetingShownTakesNoTyping_data()
    {
        QTest::addColumn<QString>("shownBy");
        QTest::newRow("a search") << "search";
        QTest::newRow("a save") << "save";
        QTest::newRow("Cancel") << "cancel";
    }
    void aMeetingShownTakesNoTyping()
    {
        QFETCH(QString, shownBy);
        const AppKey alpha = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        addStatus(alpha, 25, QDate::currentDate().addDays(-3));
        DecisionRow decided;
        decided.key = alpha;
        decided.refNo = QStringLiteral("REF1");
        decided.classDecided = 2;
        decided.decision = Approved;
        QCOMPARE(DecisionStore(cnVEK(), QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                     .save(Meeting{MeetingBody::Management, QDate::currentDate(), QLatin1Char('G'),
                                   QStringLiteral("Stored details")},
                           {decided}, QDateTime::currentDateTime())
                     .result,
                 BoardSaveOutcome::Saved);
        test::Messages messages;
        frmMgmtBoardApproval mb;
        mb.show();
        mb.cmdSearch->click();
        QString details = QStringLiteral("Stored details");
        if (shownBy != QLatin1String("search")) {
            mb.cmdEdit->click();
            QTest::keyClick(mb.txtMeetDtls, Qt::Key_End);
            QTest::keyClicks(mb.txtMeetDtls, QStringLiteral(", read"));
            if (shownBy == QLatin1String("save")) {
                mb.cmdSave->click();
                QCOMPARE(messages.last().text, xtext::board::kSaved);
                details += QStringLiteral(", read");
            } else {
                mb.cmdCancel->click();
            }
        }
        QVERIFY(!mb.cmdSave->isEnabled());
        QCOMPARE(mb.txtMeetDtls->text(), details);

        const QList<QWidget*> keys{mb.optMgmt, mb.optBoard, mb.DtpFmDate, mb.cmdSearch};
        QStringList open;
        for (QWidget* c : mb.findChildren<QWidget*>()) {
            const bool key = std::any_of(keys.cbegin(), keys.cend(),
                                         [c](QWidget* k) { return k == c || k->isAncestorOf(c); });
            if (key || qobject_cast<QPushButton*>(c) || !c->isVisibleTo(&mb) || !c->isEnabled())
                continue;
            const auto* line = qobject_cast<QLineEdit*>(c);
            if ((line && !line->isReadOnly()) || qobject_cast<QAbstractButton*>(c) ||
                qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c))
                open << c->objectName();
        }
        QVERIFY2(open.isEmpty(),
                 qPrintable(QStringLiteral("open while a meeting is shown: ") + open.join(u' ')));

        mb.txtMeetDtls->setFocus();
        QTest::keyClicks(mb.txtMeetDtls, QStringLiteral(" typed while shown"));
        QCOMPARE(mb.txtMeetDtls->text(), details);
        mb.cmdEdit->click();
        mb.cmdSave->click();
        QCOMPARE(sql(QStringLiteral("SELECT vMeetDtls FROM regMBMeet")).toString(), details);
        QCOMPARE(sql(QStringLiteral("SELECT cBMMeetType FROM regMBMeet")).toString(), QStringLiteral("G"));
    }

    // The Board's day at an office of two locations, each clerk signed in as himself. HQ records
    // the Board meeting of the date, deciding its application with a class; BR2 then submits its
    // application to the Board and records the Board meeting of the same date as its own meeting:
    // New on the date HQ recorded starts BR2's meeting, and nothing of HQ's is written at BR2. Each
    // location's search shows its own decision once, though an earlier release left at each a
    // class-less copy of the other's decision. An Edit and Save with nothing typed at each location
    // writes no row and no stamp, and every class, status 40 and letter stays; a remark typed is
    // stored as typed, and nothing else is written.
    void theBoardsDayAtTwoLocationsKeepsEveryClassStatusAndLetter()
    {
        struct Location
        {
            QString code;
            QString name;
            QString cls;
            AppKey key;
            qint64 approved;
        };
        const QDate today = QDate::currentDate();
        clerkOf(kHQ);
        const QList<Location> office{{kHQ, QStringLiteral("HQ Builders"), QStringLiteral("Class 3"),
                                      addApplication(1, QStringLiteral("HQ Builders"), kHQ, 2), 3},
                                     {kBR2, QStringLiteral("Branch Works"), QStringLiteral("Class 2"),
                                      addApplication(2, QStringLiteral("Branch Works"), kBR2, 2), 2}};
        addStatus(office.at(0).key, 35, today.addDays(-1), 11, kHQ);
        addStatus(office.at(1).key, 30, today.addDays(-1), 11, kBR2);
        test::Messages messages;
        QStringList recorded;
        for (const Location& l : office) {
            recorded << QStringLiteral("%1|%2|%3|1|%4")
                            .arg(l.code)
                            .arg(l.key.ctrId)
                            .arg(l.approved)
                            .arg(clerkOf(l.code));
            if (l.code == kBR2) {
                frmMBSub sub;
                sub.optBoard->click();
                sub.cmdSearch->click();
                QCOMPARE(sub.msfGrid->rows(), 2);
                sub.cmdEdit->click();
                tick(sub, 1);
                sub.cmdSave->click();
                QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
                QCOMPARE(statusRows(l.key, 35), 1);
                messages.clear();
            }
            frmMgmtBoardApproval mb;
            mb.optBoard->click();
            mb.cmdNew->click();
            QVERIFY2(messages.count() == 0, qPrintable(l.code + QStringLiteral(" New: ") +
                                                       messages.texts().join(QLatin1Char('\n'))));
            QCOMPARE(shownRows(mb.msfGrid).join(u'\n'), l.name + QStringLiteral("|Class 2||"));
            decideRow(mb, 1, l.cls, QStringLiteral("Approved"));
            mb.txtMeetDtls->setText(QStringLiteral("Board of the day at ") + l.code);
            mb.cmdSave->click();
            QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
            messages.clear();
        }
        QCOMPARE(storedRows(QStringLiteral("SELECT cpLocCode, nCtrId, nClassApproved, nDecision, vfkUserID"
                                           " FROM regMBMeetDtls ORDER BY nCtrId"))
                     .join(u'\n'),
                 recorded.join(u'\n'));
        addClasslessCopy(101, kHQ, office.at(1).key, today);
        addClasslessCopy(102, kBR2, office.at(0).key, today);

        ageBoardStamps();
        const QStringList stored = boardDayRows();
        for (const Location& l : office) {
            clerkOf(l.code);
            frmMgmtBoardApproval mb;
            mb.optBoard->click();
            mb.cmdSearch->click();
            const QString decided = l.name + QLatin1Char('|') + l.cls + QStringLiteral("|Approved|NA");
            QCOMPARE(shownRows(mb.msfGrid).join(u'\n'), decided);
            QCOMPARE(mb.txtMeetDtls->text(), QStringLiteral("Board of the day at ") + l.code);
            mb.cmdEdit->click();
            mb.cmdSave->click();
            QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
            QCOMPARE(boardDayRows(), stored);
            QCOMPARE(shownRows(mb.msfGrid).join(u'\n'), decided);
            messages.clear();
            mb.cmdGenerate->click();
            QVERIFY2(messages.count() == 0, qPrintable(l.code + QStringLiteral(" letter: ") +
                                                       messages.texts().join(QLatin1Char('\n'))));
            QCOMPARE(letterRefs().join(u' '), QStringLiteral("REF%1").arg(l.key.ctrId));
        }
        for (const Location& l : office) {
            QCOMPARE(statusRows(l.key, 40), 1);
            QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE npCtrId = ?"),
                            {l.key.ctrId}),
                     l.approved);
        }

        clerkOf(kHQ);
        frmMgmtBoardApproval mb;
        mb.optBoard->click();
        mb.cmdSearch->click();
        mb.cmdEdit->click();
        mb.msfGrid->setCurrentCell(1, 5);
        QVERIFY(mb.txtHidden->isVisible() || mb.txtHidden->isVisibleTo(&mb));
        const QString remark = QStringLiteral("papers complete, O'Brien signed");
        mb.txtHidden->setText(remark);
        CommitCellEditor(mb.msfGrid, mb.txtHidden);
        mb.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(storedRows(QStringLiteral("SELECT vRemarks FROM regMBMeetDtls WHERE cpLocCode = 'HQ'"
                                           " AND nCtrId = 1")),
                 QStringList{remark});
        QStringList written = boardDayRows();
        for (const QString& row : stored)
            written.removeOne(row);
        QVERIFY2(written.size() == 1, qPrintable(written.join(u'\n')));
        QVERIFY2(written.constFirst().contains(QStringLiteral("|HQ|B|")) &&
                     written.constFirst().contains(QLatin1Char('|') + remark + QLatin1Char('|')),
                 qPrintable(written.constFirst()));
    }

    // A clerk's search lists his own location's applications alone, each once, whether his
    // location recorded a meeting of the date or not, and whatever the other locations recorded:
    // those waiting elsewhere are not offered, and a line under the grid names their locations
    // and how many of theirs wait, where their own clerks decide them.
    void aSearchOffersOnlyThisLocationsApplicationsAndNamesWhereTheOthersWait_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("recorded");  // both locations recorded a meeting of the date
        QTest::addColumn<bool>("elsewhere"); // applications of BR2 and BR3 wait for the body
        QTest::newRow("Board, no meeting of the date") << true << false << true;
        QTest::newRow("Board, meetings of the date at HQ and BR2") << true << true << true;
        QTest::newRow("Management, no meeting of the date") << false << false << true;
        QTest::newRow("Management, meetings of the date at HQ and BR2") << false << true << true;
        QTest::newRow("no other location waiting: no line") << true << true << false;
    }
    void aSearchOffersOnlyThisLocationsApplicationsAndNamesWhereTheOthersWait()
    {
        QFETCH(bool, board);
        QFETCH(bool, recorded);
        QFETCH(bool, elsewhere);
        const QDate today = QDate::currentDate();
        const int waiting = board ? 35 : 25;
        const MeetingBody body = board ? MeetingBody::Board : MeetingBody::Management;
        clerkOf(kHQ);
        const auto add = [&](qint64 ctr, const QString& name, const QString& loc) {
            const AppKey key = addApplication(ctr, name, loc, 2);
            addStatus(key, waiting, today.addDays(-1), 11, loc);
            return key;
        };
        add(1, QStringLiteral("HQ Waiting"), kHQ);
        const AppKey hqDecided = add(2, QStringLiteral("HQ Decided"), kHQ);
        const AppKey brDecided = add(3, QStringLiteral("BR2 Decided"), kBR2);
        if (elsewhere) {
            add(4, QStringLiteral("BR2 Waiting"), kBR2);
            add(5, QStringLiteral("BR2 Waiting Too"), kBR2);
            add(6, QStringLiteral("BR3 Waiting"), QStringLiteral("BR3"));
        }
        // The meetings: BR2's, then HQ's, each by its own clerk.
        if (recorded) {
            for (const auto& [loc, key] : {std::pair{kBR2, brDecided}, std::pair{kHQ, hqDecided}}) {
                const QString clerk = clerkOf(loc);
                DecisionRow row;
                row.key = key;
                row.classDecided = 2;
                row.decision = Approved;
                QCOMPARE(
                    DecisionStore(cnVEK(), loc, clerk)
                        .save(Meeting{body, today, QLatin1Char('E'), QStringLiteral("Meeting at ") + loc},
                              {row}, QDateTime::currentDateTime())
                        .result,
                    BoardSaveOutcome::Saved);
            }
        }
        test::Messages messages;
        frmMgmtBoardApproval mb;
        if (board)
            mb.optBoard->click();
        mb.cmdSearch->click();
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QStringList names;
        for (int r = 1; r < mb.msfGrid->rows(); ++r)
            names << mb.msfGrid->textMatrix(r, 0);
        // HQ's decision first when its meeting is recorded, then what waits; by name otherwise.
        QCOMPARE(names.join(QStringLiteral(", ")), QStringLiteral("HQ Decided, HQ Waiting"));
        auto* line = mb.findChild<QLabel*>(QStringLiteral("lblOtherLocations"));
        QVERIFY(line);
        // BR2's own decision, when its meeting recorded one, no longer waits.
        const QString others =
            recorded ? QStringLiteral("BR2 (2), BR3 (1)") : QStringLiteral("BR2 (3), BR3 (1)");
        if (elsewhere) {
            QVERIFY2(line->isVisibleTo(&mb), "no line names the other locations whose applications wait");
            QCOMPARE(line->text(),
                     xtext::mgmtboard::kOtherLocationsWaiting.arg(
                         board ? xtext::mgmtboard::kBoard : xtext::mgmtboard::kManagement, others));
        } else {
            QVERIFY2(!line->isVisibleTo(&mb) || line->text().isEmpty(), qPrintable(line->text()));
        }
    }

    // While the window only shows a meeting (after a search, a save or Cancel, an editor open as the
    // clerk left it), no cell opens an editor, whatever the clerk does to it, and no cell changes.
    void aMeetingShownOpensNoEditorAndChangesNoCell_data()
    {
        QTest::addColumn<QString>("shownBy");
        QTest::addColumn<QString>("attempt");
        for (const char* shownBy : {"search", "save", "cancel"})
            for (const char* attempt : {"enter", "click", "double-click", "type"})
                QTest::addRow("shown by %s, %s", shownBy, attempt) << shownBy << attempt;
    }
    void aMeetingShownOpensNoEditorAndChangesNoCell()
    {
        QFETCH(QString, shownBy);
        QFETCH(QString, attempt);
        const QDate today = QDate::currentDate();
        const AppKey decided = addApplication(1, QStringLiteral("Alpha Builders"), QStringLiteral("LOC1"), 2);
        const AppKey waiting = addApplication(2, QStringLiteral("Beta Works"), QStringLiteral("LOC1"), 2);
        for (const AppKey& k : {decided, waiting})
            addStatus(k, 25, today.addDays(-3));
        DecisionRow row;
        row.key = decided;
        row.classDecided = 2;
        row.decision = Approved;
        row.remark = QStringLiteral("stored remark");
        QCOMPARE(
            DecisionStore(cnVEK(), QStringLiteral("LOC1"), QStringLiteral("CLERK1"))
                .save(Meeting{MeetingBody::Management, today, QLatin1Char('E'), QStringLiteral("Stored")},
                      {row}, QDateTime::currentDateTime())
                .result,
            BoardSaveOutcome::Saved);
        test::Messages messages;
        frmMgmtBoardApproval mb;
        QVERIFY(shownForClicks(mb));
        mb.cmdSearch->click();
        QCOMPARE(mb.msfGrid->rows(), 3);
        if (shownBy != QLatin1String("search")) {
            // The clerk leaves an editor open, typed into, as he clicks Save or Cancel.
            mb.cmdEdit->click();
            mb.msfGrid->setCurrentCell(1, 5);
            QTest::keyClicks(mb.txtHidden, QStringLiteral(" and more"));
            (shownBy == QLatin1String("save") ? mb.cmdSave : mb.cmdCancel)->click();
        }
        QVERIFY(!mb.cmdSave->isEnabled());
        const auto openEditors = [&mb] {
            QStringList open;
            for (QWidget* editor : {static_cast<QWidget*>(mb.dcb1), static_cast<QWidget*>(mb.cmb1),
                                    static_cast<QWidget*>(mb.txtHidden)})
                if (editor->isVisible())
                    open << editor->objectName();
            return open.join(u' ');
        };
        QCOMPARE(openEditors(), QString());
        const QStringList cells = allCells(mb.msfGrid);
        messages.clear();
        for (int r = 1; r < mb.msfGrid->rows(); ++r) {
            for (int c = 1; c <= 5; ++c) {
                const QRect cell = mb.msfGrid->cellRect(r, c);
                QWidget* under = mb.msfGrid->childAt(cell.center());
                QVERIFY(under);
                const QPoint at = under->mapFrom(mb.msfGrid, cell.center());
                if (attempt == QLatin1String("enter")) {
                    mb.msfGrid->setCurrentCell(r, c);
                } else if (attempt == QLatin1String("click")) {
                    QTest::mouseClick(under, Qt::LeftButton, {}, at);
                } else if (attempt == QLatin1String("double-click")) {
                    QTest::mouseDClick(under, Qt::LeftButton, {}, at);
                } else {
                    mb.msfGrid->setCurrentCell(r, c);
                    mb.msfGrid->setFocus();
                    QWidget* typedInto =
                        QApplication::focusWidget() ? QApplication::focusWidget() : mb.msfGrid;
                    QTest::keyClicks(typedInto, QStringLiteral("Class 1"));
                    for (const Qt::Key key :
                         {Qt::Key_Return, Qt::Key_F2, Qt::Key_Space, Qt::Key_Delete, Qt::Key_Backspace})
                        QTest::keyClick(typedInto, key);
                }
                QVERIFY2(openEditors().isEmpty(),
                         qPrintable(QStringLiteral("%1 of row %2, column %3 opened %4")
                                        .arg(attempt)
                                        .arg(r)
                                        .arg(c)
                                        .arg(openEditors())));
            }
        }
        QCOMPARE(allCells(mb.msfGrid), cells);
        for (const QString& text : messages.texts())
            QCOMPARE(text, xtext::mgmtboard::kNewEditFirst);
    }

    // The submission lists the clerk's own location's applications alone, as the decision window
    // does: those of other locations are not offered, a line under the grid names their locations,
    // how many wait and who submits and decides them, and a save records the clerk's own alone. The
    // line goes with the list it belongs to: the other body chosen, or Cancel, leaves none.
    void aSubmissionOffersOnlyThisLocationsApplicationsAndNamesWhereTheOthersWait_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("elsewhere"); // applications of BR2 and BR3 wait for the submission
        QTest::addColumn<QString>("then");   // after the list: "" saves, "option" or "cancel"
        QTest::newRow("Management, BR2 and BR3 waiting") << false << true << "";
        QTest::newRow("Board, BR2 and BR3 waiting") << true << true << "";
        QTest::newRow("Board, no other location waiting: no line") << true << false << "";
        QTest::newRow("Management, BR2 and BR3 waiting, then the Board chosen: no line")
            << false << true << "option";
        QTest::newRow("Board, BR2 and BR3 waiting, then Edit and Cancel: no line")
            << true << true << "cancel";
    }
    void aSubmissionOffersOnlyThisLocationsApplicationsAndNamesWhereTheOthersWait()
    {
        QFETCH(bool, board);
        QFETCH(bool, elsewhere);
        QFETCH(QString, then);
        const QDate today = QDate::currentDate();
        const int ready = board ? 30 : 20;
        const int submitted = board ? 35 : 25;
        clerkOf(kHQ);
        QList<std::pair<AppKey, QString>> apps;
        const auto add = [&](qint64 ctr, const QString& name, const QString& loc) {
            const AppKey key = addApplication(ctr, name, loc, 2);
            addStatus(key, ready, today.addDays(-1), 11, loc);
            apps.append({key, loc});
        };
        add(1, QStringLiteral("HQ First"), kHQ);
        add(2, QStringLiteral("HQ Second"), kHQ);
        if (elsewhere) {
            add(3, QStringLiteral("BR2 Waiting"), kBR2);
            add(4, QStringLiteral("BR2 Waiting Too"), kBR2);
            add(5, QStringLiteral("BR3 Waiting"), QStringLiteral("BR3"));
        }
        test::Messages messages;
        frmMBSub sub;
        QVERIFY(shownForClicks(sub));
        if (board)
            sub.optBoard->click();
        sub.cmdSearch->click();
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QStringList names;
        for (int r = 1; r < sub.msfGrid->rows(); ++r)
            names << sub.msfGrid->textMatrix(r, 0);
        QCOMPARE(names.join(QStringLiteral(", ")), QStringLiteral("HQ First, HQ Second"));
        auto* line = sub.findChild<QLabel*>(QStringLiteral("lblOtherLocations"));
        QVERIFY2(line, "the submission window has no line under its grid");
        if (elsewhere) {
            QVERIFY2(line->isVisibleTo(&sub), "no line names the other locations whose applications wait");
            QCOMPARE(line->text(), xtext::board::kOtherLocationsToSubmit.arg(
                                       board ? xtext::board::kBoard : xtext::board::kManagement,
                                       QStringLiteral("BR2 (2), BR3 (1)")));
            snapshot(sub, QStringLiteral("frmMBSub-two-locations"));
        } else {
            QVERIFY2(!line->isVisibleTo(&sub) || line->text().isEmpty(), qPrintable(line->text()));
        }
        if (!then.isEmpty()) {
            if (then == QLatin1String("option")) {
                (board ? sub.optMgmt : sub.optBoard)->click();
            } else {
                sub.cmdEdit->click();
                tick(sub, 1);
                sub.cmdCancel->click();
            }
            QCOMPARE(sub.msfGrid->rows(), 1);
            QVERIFY2(
                !line->isVisibleTo(&sub) || line->text().isEmpty(),
                qPrintable(QStringLiteral("the line of the list no longer shown stays: ") + line->text()));
            for (const auto& [key, loc] : std::as_const(apps))
                QCOMPARE(statusRows(key, submitted), 0);
            QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
            return;
        }
        sub.cmdEdit->click();
        tick(sub, 1);
        tick(sub, 2, QStringLiteral("papers handed over"));
        sub.cmdSave->click();
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        for (const auto& [key, loc] : std::as_const(apps))
            QVERIFY2(statusRows(key, submitted) == (loc == kHQ ? 1 : 0),
                     qPrintable(QStringLiteral("%1 of %2").arg(key.ctrId).arg(loc)));
        QCOMPARE(sub.msfGrid->textMatrix(2, 5), QStringLiteral("Y"));
    }

    // A line naming where other locations' applications wait is read again by a save: what their
    // clerks did meanwhile (one of BR2's passed on, one of BR3's started waiting) shows, in both
    // windows, and the save records the clerk's own application alone.
    void theWaitingLineIsCurrentAfterASave_data()
    {
        QTest::addColumn<bool>("decisionWindow");
        QTest::addColumn<bool>("board");
        QTest::newRow("submission to the Management") << false << false;
        QTest::newRow("submission to the Board") << false << true;
        QTest::newRow("decision of the Management") << true << false;
        QTest::newRow("decision of the Board") << true << true;
    }
    void theWaitingLineIsCurrentAfterASave()
    {
        QFETCH(bool, decisionWindow);
        QFETCH(bool, board);
        const QDate today = QDate::currentDate();
        // The status the window lists, and the one its save writes.
        const int listed = decisionWindow ? (board ? 35 : 25) : (board ? 30 : 20);
        const int next = decisionWindow ? (board ? 40 : 30) : (board ? 35 : 25);
        const QString body = board ? xtext::board::kBoard : xtext::board::kManagement;
        const QString& text =
            decisionWindow ? xtext::board::kOtherLocationsWaiting : xtext::board::kOtherLocationsToSubmit;
        clerkOf(kHQ);
        const auto add = [&](qint64 ctr, const QString& name, const QString& loc) {
            const AppKey key = addApplication(ctr, name, loc, 2);
            addStatus(key, listed, today.addDays(-1), 11, loc);
            return key;
        };
        const AppKey mine = add(1, QStringLiteral("HQ Own"), kHQ);
        const AppKey passedOn = add(3, QStringLiteral("BR2 Passed On"), kBR2);
        add(4, QStringLiteral("BR2 Still Waiting"), kBR2);
        test::Messages messages;
        std::unique_ptr<QWidget> w(decisionWindow ? static_cast<QWidget*>(new frmMgmtBoardApproval)
                                                  : static_cast<QWidget*>(new frmMBSub));
        QVERIFY(shownForClicks(*w));
        if (board)
            w->findChild<QRadioButton*>(QStringLiteral("optBoard"))->click();
        w->findChild<QPushButton*>(QString::fromLatin1(decisionWindow ? "cmdNew" : "cmdSearch"))->click();
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        auto* line = w->findChild<QLabel*>(QStringLiteral("lblOtherLocations"));
        QVERIFY(line);
        QCOMPARE(line->text(), text.arg(body, QStringLiteral("BR2 (2)")));

        // Meanwhile BR2's clerk passes one of his on, and an application of BR3 starts waiting.
        addStatus(passedOn, next, today, 11, kBR2);
        add(5, QStringLiteral("BR3 Now Waiting"), QStringLiteral("BR3"));
        if (decisionWindow) {
            auto* mb = static_cast<frmMgmtBoardApproval*>(w.get());
            decideRow(*mb, 1, QStringLiteral("Class 2"), QStringLiteral("Approved"));
            mb->txtMeetDtls->setText(QStringLiteral("Meeting at HQ"));
            snapshot(*mb, QStringLiteral("frmMgmtBoardApproval-two-locations"));
            mb->cmdSave->click();
        } else {
            auto* sub = static_cast<frmMBSub*>(w.get());
            sub->cmdEdit->click();
            tick(*sub, 1);
            sub->cmdSave->click();
        }
        QCOMPARE(messages.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(statusRows(mine, next), 1);
        QVERIFY2(line->isVisibleTo(w.get()), "the line was hidden by the save");
        QCOMPARE(line->text(), text.arg(body, QStringLiteral("BR2 (1), BR3 (1)")));
    }

    // A ticked application that turns out, at the save, to be another location's (it was moved there
    // after the list was read) gets nothing from this location: the save names it and says who acts
    // on it, records the others, and its row leaves the grid, keeping no mark; the line, read again,
    // counts it where it now waits.
    void aTickedRowOfAnotherLocationIsNamedAndKeepsNoMark()
    {
        const QDate today = QDate::currentDate();
        clerkOf(kHQ);
        const AppKey kept = addApplication(1, QStringLiteral("HQ First"), kHQ, 2);
        const AppKey moved = addApplication(2, QStringLiteral("HQ Moved"), kHQ, 2);
        for (const AppKey& key : {kept, moved})
            addStatus(key, 20, today.addDays(-1), 11, kHQ);
        test::Messages messages;
        frmMBSub sub;
        QVERIFY(shownForClicks(sub));
        sub.cmdSearch->click();
        QCOMPARE(sub.msfGrid->rows(), 3);
        sub.cmdEdit->click();
        tick(sub, 1);
        tick(sub, 2);
        for (const char* table : {"regProcessing", "regAppStatuses"})
            sql(QStringLiteral("UPDATE %1 SET cpLocCode = ? WHERE npCtrId = ?").arg(QLatin1String(table)),
                {kBR2, moved.ctrId});
        sub.cmdSave->click();
        QCOMPARE(messages.texts(),
                 (QStringList{xtext::board::kOtherLocationSubmission.arg(QStringLiteral("REF2")),
                              xtext::board::kSaved}));
        QCOMPARE(statusRows(kept, 25), 1);
        QCOMPARE(statusRows(moved, 25), 0);
        QStringList shown;
        for (int r = 1; r < sub.msfGrid->rows(); ++r)
            shown << sub.msfGrid->textMatrix(r, 1) + QLatin1Char('=') + sub.msfGrid->textMatrix(r, 5);
        QCOMPARE(shown, QStringList{QStringLiteral("REF1=Y")});
        QCOMPARE(sub.lblOtherLocations->text(), xtext::board::kOtherLocationsToSubmit.arg(
                                                    xtext::board::kManagement, QStringLiteral("BR2 (1)")));
    }

    void emptyListsSayWhatIsNotPending_data()
    {
        QTest::addColumn<bool>("decisionWindow");
        QTest::addColumn<bool>("board");
        QTest::addColumn<QString>("text");
        QTest::newRow("submission, management")
            << false << false << "There are no Applications pending to be submitted to the Management";
        QTest::newRow("submission, board")
            << false << true << "There are no Applications pending to be submitted to the Board";
        QTest::newRow("decision, management")
            << true << false << "There are no Applications pending to be Approved by the Management";
        QTest::newRow("decision, board")
            << true << true << "There are no Applications pending to be Approved by the Board";
    }
    void emptyListsSayWhatIsNotPending()
    {
        QFETCH(bool, decisionWindow);
        QFETCH(bool, board);
        QFETCH(QString, text);
        test::Messages messages;
        std::unique_ptr<QWidget> w(decisionWindow ? static_cast<QWidget*>(new frmMgmtBoardApproval)
                                                  : static_cast<QWidget*>(new frmMBSub));
        if (board)
            w->findChild<QRadioButton*>(QStringLiteral("optBoard"))->click();
        w->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text, text);
        QCOMPARE(messages.last().title, kCheckTitle);
        QCOMPARE(messages.last().icon, int(vb::Critical));
        // Edit with an empty grid does nothing in the submission window.
        if (!decisionWindow) {
            w->findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
            QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("cmdSave"))->isEnabled());
        }
    }

    // The windows keep their width through a load, a tick and a save, and the grid's columns fit
    // its view: the reference column, widened for the longest reference, and the vertical scroll
    // bar of a long list take their room from the other columns, not from beyond the right edge.
    void theWindowsKeepTheirWidthAndTheGridFitsIt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("submission") << QStringLiteral("frmMBSub");
        QTest::newRow("decision") << QStringLiteral("frmMgmtBoardApproval");
    }
    void theWindowsKeepTheirWidthAndTheGridFitsIt()
    {
        QFETCH(QString, window);
        const bool decision = window == QLatin1String("frmMgmtBoardApproval");
        for (qint64 id = 1; id <= 40; ++id) {
            const AppKey k = addApplication(id, QStringLiteral("Applicant %1 Building Contractors").arg(id),
                                            QStringLiteral("LOC1"), 2);
            addStatus(k, decision ? 25 : 20, QDate::currentDate().addDays(-3));
        }
        sql(QStringLiteral("UPDATE regProcessing SET vCtrRefNo = 'WHQ/REG/2026/' || (100000 + npCtrId)"));
        test::Messages messages;
        MDIVekReg main;
        main.setGeometry(0, 0, 1200, 860);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
        QWidget* w = main.openWindow(window, MDIVekReg::OpenMode::Child);
        QVERIFY(w);
        QCoreApplication::processEvents();
        auto* grid = w->findChild<FlexGrid*>(QStringLiteral("msfGrid"));
        const int width = w->width();
        const int frameWidth = w->parentWidget()->width();
        const auto checkFits = [&](const char* when) {
            QCoreApplication::processEvents();
            QVERIFY2(w->width() == width && w->parentWidget()->width() == frameWidth,
                     qPrintable(QStringLiteral("%1: width %2, was %3").arg(when).arg(w->width()).arg(width)));
            QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1: columns %2 wide in a view of %3")
                                    .arg(when)
                                    .arg(grid->horizontalHeader()->length())
                                    .arg(grid->viewport()->width())));
            QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        };
        checkFits("opened");
        w->findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
        QCOMPARE(grid->rows(), 41);
        VEK_TRY_VERIFY(grid->verticalScrollBar()->isVisible());
        checkFits("loaded");
        if (decision) {
            auto* mb = static_cast<frmMgmtBoardApproval*>(w);
            mb->cmdNew->click();
            decideRow(*mb, 1, QStringLiteral("Class 2"), QStringLiteral("Approved"));
            mb->txtMeetDtls->setText(QStringLiteral("Management 3"));
            checkFits("decided");
            mb->cmdSave->click();
        } else {
            auto* sub = static_cast<frmMBSub*>(w);
            sub->cmdEdit->click();
            tick(*sub, 1, QStringLiteral("handed over"));
            checkFits("ticked");
            // The reference stays whole beside the fixed name column.
            const QRect ref = grid->cellRect(1, 1);
            QVERIFY(ref.left() >= grid->viewport()->x() + grid->columnWidth(0));
            QVERIFY(ref.right() <= grid->viewport()->geometry().right());
            QVERIFY(grid->columnWidth(1) >= keyColumnWidth(grid, KeyKind::Reference));
            snapshot(main, QStringLiteral("frmMBSub-ticked"));
            sub->cmdSave->click();
        }
        QCOMPARE(messages.last().text, xtext::board::kSaved);
        checkFits("saved");
        snapshot(main, window + QStringLiteral("-saved"));
    }

private:
    // Keeps a picture of a window for a person to look at, when VEK_SCREENSHOT_DIR names a folder.
    // Under a display, the whole screen is kept as well (<name>-screen.png), window frames included.
    static void snapshot(QWidget& w, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("VEK_SCREENSHOT_DIR"))
            return;
        const QString path = qEnvironmentVariable("VEK_SCREENSHOT_DIR") + QLatin1Char('/') + name;
        w.grab().save(path + QStringLiteral(".png"));
        if (w.isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen") && w.screen()) {
            // The screen as the window manager shows it, once the window is painted there.
            if (QTest::qWaitForWindowExposed(&w, test::kWaitMs))
                test::stillScreen(w.screen()).save(path + QStringLiteral("-screen.png"));
        }
    }

    QString outputPath(const QString& name) const
    {
        const QString folder = qEnvironmentVariableIsSet("VEK_REPORT_OUTPUT_DIR")
                                   ? qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR")
                                   : m_dir.path();
        return QStringLiteral("%1/%2-%3.pdf")
            .arg(folder, name,
                 test::currentEngine() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    }

    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
};

VEK_TEST_MAIN(TestBoardWindows)
#include "tst_boardwindows.moc"
