// A new office's road with the README as its only guide: a database as the program creates it, the
// users and the cashier's receipt made with vekreg-admin, the outside tables filled with the
// README's own examples, the codes entered in Masters, and one application carried by the clerk
// through the windows from the main window's menus: receipt, checklist, applicant details, the
// technical director's biodata, inspection and Board Paper, submission and decision by the
// Management and by the Board, and the approval letter. The criteria, the minimum criteria weights,
// the key staff and the office are those of the README's example of what a recommended class
// needs: the Board Paper recommends the class applied for.

#include "AppWindowDriver.h"
#include "ApplicationRoad.h"
#include "EveryWindow.h"
#include "ReadmeSetup.h"
#include "ReportTestSupport.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/board/BoardWindowDrives.h"
#include "tests/masters/MasterDriver.h"

#include "access/SignInDialog.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataTexts.h"
#include "biodata/BiodataWindow.h"
#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/BoardPaperSeries.h"
#include "inspection/InspectionTexts.h"
#include "inspection/frmInspectionDetails.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/ChecklistEntryWindow.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/frmContractorType.h"
#include "masters/frmControl.h"
#include "masters/frmRegion.h"
#include "platform/db/SqlValues.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/GridEditors.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace vek::test {

namespace {

// The password every user of the road is given.
const QString kRoadPassword = QStringLiteral("road-password-1");

// The statuses of the road's one application, oldest first.
QList<int> newUserRoadStatuses()
{
    QList<int> codes;
    QSqlQuery q(cnVEK().database());
    DbError e;
    if (!cnVEK().exec(q, QStringLiteral("SELECT npStatusCode FROM regAppStatuses ORDER BY npStatusCode"), {},
                      &e))
        vek::test::failSetUp(e.message());
    while (q.next())
        codes << q.value(0).toInt();
    return codes;
}

} // namespace

class TestNewUserRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        everyWindowName();
        QVERIFY(m_dir.isValid());
        catchPreviews(m_previews);
    }
    void cleanupTestCase() { crptVekReg::setPreviewHost({}); }
    void initTestCase_data() { addEngines(); }
    void init();
    void cleanup();

    void fromAFreshDatabaseToTheApprovalLetter();

private:
    // vekreg-admin as the README runs it, on the road's database; false (with the tool's words in
    // the log) when it does not end well.
    bool admin(const QStringList& args, const QStringList& stdinLines, bool asOwner = false);
    QString user(const QString& base) const
    {
        return currentEngine() == Engine::PostgreSQL ? serverUserId(base) : base;
    }
    // Opens a window through its menu item (by name, or Transaction item `index`) and hands it to
    // `drive`: a modal window while it is shown, a work-area window as it stands.
    template <typename T> void open(const char* menu, int index, const std::function<void(T*)>& drive)
    {
        QAction* item = index < 0 ? mainWindow()->findChild<QAction*>(QLatin1String(menu))
                                  : mainWindow()->menuItem(QLatin1String(menu), index);
        QVERIFY2(item, menu);
        bool driven = false;
        Dialogs dialogs;
        dialogs.then([&](QDialog* d) {
            T* w = qobject_cast<T*>(d) ? qobject_cast<T*>(d) : d->findChild<T*>();
            if (w) {
                drive(w);
                driven = true;
            }
            return int(QDialog::Rejected);
        });
        item->trigger();
        if (!driven) {
            T* w = mainWindow()->findChild<T*>();
            QVERIFY2(w, menu);
            drive(w);
        }
    }
    // Opens a work-area window through its menu item (by name, or Transaction item `index`).
    template <typename T> T* child(const char* menu, int index, const QString& window)
    {
        QAction* item = index < 0 ? mainWindow()->findChild<QAction*>(QLatin1String(menu))
                                  : mainWindow()->menuItem(QLatin1String(menu), index);
        if (!item)
            qFatal("no menu item %s %d", menu, index);
        item->trigger();
        return qobject_cast<T*>(mainWindow()->openInstance(window));
    }

    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
    std::unique_ptr<QTemporaryDir> m_lockDir;
};

void TestNewUserRoad::init()
{
    useFreshDatabase();
    session::setSignInValues(QString(), QString());
    gudtSession = SessionRecord();
    m_lockDir = std::make_unique<QTemporaryDir>();
}

void TestNewUserRoad::cleanup()
{
    closePreviews(m_previews);
    EndProgram();
    qunsetenv("VEK_DATA_SOURCE");
    Connection::clearSessionLogin();
    if (currentEngine() == Engine::PostgreSQL)
        dropServerRoles();
}

bool TestNewUserRoad::admin(const QStringList& args, const QStringList& stdinLines, bool asOwner)
{
    const DataSource ds =
        currentEngine() == Engine::PostgreSQL && !asOwner ? userlessDataSource() : currentDataSource();
    const ToolRun r = runTool(
        QStringLiteral("vekreg-admin"),
        QStringList{QStringLiteral("--data-source"), ds.toString(), QStringLiteral("--password-stdin")} +
            args,
        stdinLines);
    if (r.exitCode != 0)
        qWarning("vekreg-admin %s: %d %s%s", qPrintable(args.join(u' ')), r.exitCode, qPrintable(r.out),
                 qPrintable(r.err));
    return r.exitCode == 0;
}

void TestNewUserRoad::fromAFreshDatabaseToTheApprovalLetter()
{
    const bool pg = currentEngine() == Engine::PostgreSQL;
    // 1. The database as the program makes it: the schema and its fixed codes, nobody's rows.
    for (const char* table :
         {"regContrTypes", "regContrClass", "tblControlId", "Country", "Region", "regProfessional_Qualif",
          "Employee", "tblFeeMaster", "regContractors", "regProcessing", "regAppStatuses", "regCheckList"})
        QVERIFY2(number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) == 0, table);

    // 2. The administrator, the clerk with his employee code, the office and a cashier's receipt,
    //    with the commands the README gives.
    const qint64 employee = 101; // the code of the README's commands
    const QString boss = user(QStringLiteral("boss")), clerk = user(QStringLiteral("clerk1"));
    if (pg)
        QVERIFY(admin({QStringLiteral("setup"), boss, QStringLiteral("--location"), QStringLiteral("HQ")},
                      {kRoadPassword}, true));
    else
        QVERIFY(admin({QStringLiteral("add-user"), boss, QStringLiteral("--location"), QStringLiteral("HQ")},
                      {kRoadPassword}));
    const QStringList asBoss{QStringLiteral("--admin"), boss};
    QVERIFY(admin(asBoss + QStringList{QStringLiteral("add-user"), clerk, QStringLiteral("--location"),
                                       QStringLiteral("HQ"), QStringLiteral("--employee"),
                                       QString::number(employee)},
                  {kRoadPassword, kRoadPassword}));
    QVERIFY(
        admin(asBoss + QStringList{QStringLiteral("grant"), clerk, QStringLiteral("REG")}, {kRoadPassword}));
    QVERIFY(admin(asBoss + QStringList{QStringLiteral("add-receipt"), QStringLiteral("RC-1001"),
                                       QStringLiteral("--amount"), QStringLiteral("1500")},
                  {kRoadPassword}));

    // 3. The clerk starts the program and signs in.
    const DataSource program = pg ? userlessDataSource() : currentDataSource();
    qputenv("VEK_DATA_SOURCE", program.toString().toUtf8());
    VEKDatEnv::instance().setDataSource(program);
    Messages boxes;
    {
        Dialogs signIn;
        signIn.then(answerSignIn({ServerUser{clerk, kRoadPassword}}));
        StartupOptions start;
        start.lockDirectory = m_lockDir->path();
        QCOMPARE(Main(start), StartupResult::Running);
        QCOMPARE(signIn.shown(), 1);
    }
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(mainWindow() && mainWindow()->isVisible());
    QCOMPARE(gstrUserId.toLower(), clerk.toLower());
    QCOMPARE(gstrLocCode, QStringLiteral("HQ"));
    QCOMPARE(gudtSession.EmployeeCode, QString::number(employee));

    // 4. Masters, as the README says to enter them first: a contractor type and a class (the first of
    //    each gets id 1, the ids the fee and register examples name), the place names and a
    //    qualification, the reference numbers of the office, and the checklist's group and items.
    open<frmContractorType>("mnuContrcTypes", -1, [](frmContractorType* w) {
        addContractorType(w, QStringLiteral("BUILDING"), QStringLiteral("8"));
    });
    QCOMPARE(boxes.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(sql(QStringLiteral("SELECT vTypeDesc FROM regContrTypes WHERE npTypeId = 1")).toString(),
             QStringLiteral("BUILDING"));
    const auto addCodeByMenu = [this](const char* menu, const QString& text,
                                      const std::function<void(frmGridMaster*)>& first = {}) {
        open<frmGridMaster>(menu, -1, [&](frmGridMaster* w) {
            if (first)
                first(w);
            addCode(w, text);
        });
    };
    addCodeByMenu("mnuContrcClass", QStringLiteral("Class 1"));
    QCOMPARE(sql(QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassId = 1")).toString(),
             QStringLiteral("Class 1"));
    addCodeByMenu("mnuCountry", QStringLiteral("ARLAND"));
    const qint64 country = number(QStringLiteral("SELECT MIN(CountryCode) FROM Country"));
    addCodeByMenu("mnuRegion", QStringLiteral("PORT TOWN"), [country](frmGridMaster* w) {
        static_cast<frmRegion*>(w)->dcbCountry->setBoundValue(country);
    });
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Region WHERE Country_Code = ?"), {country}), 1);
    addCodeByMenu("mnuQualificationMaster", QStringLiteral("BSC CIVIL ENGINEERING"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regProfessional_Qualif")), 1);
    open<frmControl>("mnuregCntrlMstr", -1, [](frmControl* w) {
        WindowDriver d(w);
        d.click("cmdNew");
        d.control<QRadioButton>("optPS(0)")->click();
        d.control<DataCombo>("dcbCntrctType")->setBoundValue(1);
        d.control<QComboBox>("cmbModule")->setCurrentIndex(0);
        QTest::keyClicks(d.control<QLineEdit>("txtStNum"), QStringLiteral("0001"));
        QTest::keyClicks(d.control<QLineEdit>("txtLstIncNo"), QStringLiteral("0"));
        d.click("cmdSave");
    });
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tblControlId WHERE cpLocCode = 'HQ' AND vModuleID = "
                                   "'REG' AND npCtrlId = 1")),
             1);
    open<frmCriteriaMaster>("mnuClassCritMstr", -1, [](frmCriteriaMaster* w) {
        QVERIFY(addChecklistGroup(w, QStringLiteral("DOCUMENTS")));
    });
    const qint64 group =
        number(QStringLiteral("SELECT npCritGrpId FROM regCritGrpMstr WHERE vCritGrpName = 'DOCUMENTS'"));
    QVERIFY2(group > 0, qPrintable(boxes.texts().join(u'\n')));
    open<frmCriteriaDetails>("mnuClassCritDetail", -1, [group](frmCriteriaDetails* w) {
        addCriteriaItems(w, 1, group,
                         {QStringLiteral("Company registration"), QStringLiteral("Tax certificate")});
    });
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkCritGrpId = ?"), {group}), 2);

    // 5. The README's outside tables, each example as it is printed, run with the database's own
    //    client (a connection of its own that is not the program's).
    VEK_STEP(fillTablesAsTheReadmeShows());
    // The clerk's employee code names the README's employee.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM Employee WHERE Emp_Code = ?"), {employee}), 1);

    // 5b. What a recommended class needs, as the README's example gives it: each group scored
    //     through its distribution (the points loaded above), its item for the type, and the
    //     minimum criteria weights of the type and class 1.
    QString problem;
    const QList<RecommendationReadmeRow> needs = recommendationReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The section the no-class message sends the clerk to.
    QVERIFY(xtext::boardpaper::kNoRules.contains(u'"' + kRecommendationSection + u'"'));
    QHash<QString, qint64> groupIds;
    for (const RecommendationReadmeRow& need : needs) {
        const qint64 id = number(
            QStringLiteral("SELECT npCritGrpId FROM regCritGrpMstr WHERE vCritGrpName = ?"), {need.group});
        QVERIFY2(id > 0, qPrintable(need.group));
        groupIds.insert(need.group, id);
        VEK_STEP(open<frmCriteriaMaster>(
            "mnuClassCritMstr", -1, [&need](frmCriteriaMaster* w) { scoreByDistribution(w, need.group); }));
        QVERIFY2(sql(QStringLiteral("SELECT cDistCrit FROM regCritGrpMstr WHERE npCritGrpId = ?"), {id})
                         .toString() == QStringLiteral("Y"),
                 qPrintable(boxes.texts().join(u'\n')));
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpMstr g WHERE g.npCritGrpId = ? AND g.fMarks"
                                  " = (SELECT SUM(d.fMarks) FROM regCritDist d WHERE d.nfkCritGrpId = ?)"),
                   {id, id}),
            1);
        VEK_STEP(open<frmCriteriaDetails>("mnuClassCritDetail", -1, [&need, id](frmCriteriaDetails* w) {
            addCriteriaItems(w, 1, id, {need.item});
        }));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkCritGrpId = ? AND"
                                       " vCritDetlDesc = ? AND nfkTypeID = 1"),
                        {id, need.item}),
                 1);
    }
    auto* weights = child<frmRegCriteriaWeights>("mnuMinCritWt", -1, QStringLiteral("frmRegCriteriaWeights"));
    QVERIFY(weights);
    for (const RecommendationReadmeRow& need : needs)
        VEK_STEP(weighItem(weights, 1, 1, groupIds.value(need.group), need.item, need.required, need.prorata,
                           boxes));
    weights->parentWidget()->close();
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMinCritWghts w JOIN regMinCritWghtDtls t ON"
                                   " t.nfkMinCrtrWtID = w.npMinCrtrWtID WHERE w.nfkTypeId = 1 AND"
                                   " w.nfkClassId = 1 AND t.nWeight > 0 AND t.nValue > 0")),
             needs.size());

    // 6. The checklist of first registrations of local applicants: both items required of class 1.
    open<frmChecklistGroupDetail>("mnuChkLstGrpDtl", -1, [](frmChecklistGroupDetail* w) {
        markChecklist(w, QStringLiteral("DOCUMENTS"),
                      {QStringLiteral("Company registration"), QStringLiteral("Tax certificate")},
                      QStringLiteral("Class 1"));
    });
    QCOMPARE(boxes.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCheckListDtl WHERE bActive = 'Y'")), 2);

    // 7. Receipt: the cashier's receipt is found, the application is received under the office's
    //    next reference number with status 11.
    auto* receipt = child<frmReceiveApplForm>("mnuTrans", 1, QStringLiteral("frmReceiveApplForm"));
    QVERIFY(receipt);
    boxes.clear();
    receipt->txtRecptno->setText(QStringLiteral("RC-1001"));
    receipt->cmdSearch->click();
    QCOMPARE(boxes.texts(), QStringList{receipttext::kReceiptFound});
    receipt->cmdNew->click();
    QVERIFY(enterFirstRegistration(receipt, QStringLiteral("BUILDING"), 1,
                                   QStringLiteral("Kilima Builders Ltd"),
                                   QStringLiteral("PO Box 77, Port Town")));
    QCOMPARE(receipt->lblRefno->text(), QStringLiteral("0001"));
    receipt->cmdSave->click();
    QCOMPARE(boxes.last().text, receipttext::kSaved);
    const QString ref = sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing")).toString().trimmed();
    QVERIFY2(ref.endsWith(QLatin1String("0001")), qPrintable(ref));
    QCOMPARE(newUserRoadStatuses(), QList<int>{11});
    QCOMPARE(sql(QStringLiteral("SELECT vReceiptNo FROM regProcessing")).toString(),
             QStringLiteral("RC-1001"));
    const QString firm = QStringLiteral("Kilima Builders Ltd");

    // 8. The checklist: both documents handed in today; the checklist is complete (status 15).
    auto* checklist = child<frmCheckListEntry>("mnuTrans", 5, QStringLiteral("frmCheckListEntry"));
    QVERIFY(checklist);
    checklist->txtRefNo->setText(ref);
    checklist->cmdEdit->click();
    QCOMPARE(checklist->txtFirmName->text(), firm);
    FlexGrid* marks = checklist->msfGrid;
    QCOMPARE(marks->rows(), 4); // the heading, the group and its two items
    answerEveryItem(checklist);
    checklist->cmdSave->click();
    QCOMPARE(boxes.last().text, entrytext::kSaved);
    QCOMPARE(newUserRoadStatuses(), (QList<int>{11, 15}));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtls")), 2);

    // 9. The applicant's details: the profile and the technical director among the shareholders.
    open<frmFstRegUpgrdApplicantDetails>("mnuTrans", 11, [&](frmFstRegUpgrdApplicantDetails* w) {
        enterApplicantDetails(w, ref, {firm, QStringLiteral("Amina"), QStringLiteral("Odera")}, needs,
                              groupIds, boxes);
    });
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regfUDtls")), 1);
    QCOMPARE(number(QStringLiteral(
                 "SELECT COUNT(*) FROM regFUStaff WHERE vProfRegNo <> '-' AND cPermanent = 'Y'")),
             1);
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regFUOffNService")), 1);
    QCOMPARE(
        sql(QStringLiteral("SELECT cTechDir FROM regTFURegShareholders WHERE vFname = 'Amina'")).toString(),
        QStringLiteral("Y"));
    const QString director =
        sql(QStringLiteral("SELECT npSno FROM regTFURegShareholders WHERE vFname = 'Amina'")).toString();

    // 10. The technical director's biodata, found to meet the qualification.
    VEK_STEP(open<BiodataWindow>("mnuTrans", 12,
                                 [&](BiodataWindow* w) { meetQualifications(w, ref, director, boxes); }));
    QCOMPARE(sql(QStringLiteral("SELECT cQualified FROM regPBDtls")).toString(), QStringLiteral("Y"));

    // 11. The inspection, saved, and its Board Paper: the application is evaluated (status 20).
    auto* inspection = child<frmInspectionDetails>("mnuTrans", 16, QStringLiteral("frmInspectionDetails"));
    QVERIFY(inspection);
    VEK_STEP(enterInspection(inspection, ref, firm, boxes));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppInspection")), 1);
    boxes.clear();
    inspection->cmdGenerate->click();
    // The README's example recommends the class applied for: nothing to tell the clerk.
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), 1);
    const QString paperPdf = reportPdfPath(m_dir.path(), QStringLiteral("road-board-paper"));
    QString error;
    QVERIFY2(inspection->findChild<crptVekReg*>(QStringLiteral("crptVekReg"))
                 ->lastDocument()
                 .writePdf(paperPdf, &error),
             qPrintable(error));
    // The paper is for the Board: nothing of the set-up (that hint is the clerk's, on screen).
    const QString paper = squeezed(pdfText(paperPdf));
    for (const QString& text : {firm, ref, QStringLiteral("Register in Class 1")})
        QVERIFY2(paper.contains(text), qPrintable(text + QStringLiteral(" in ") + paper));
    for (const QString& text : {QStringLiteral("regCritDist"), QStringLiteral("does not qualify")})
        QVERIFY2(!paper.contains(text), qPrintable(text + QStringLiteral(" in ") + paper));
    QCOMPARE(newUserRoadStatuses(), (QList<int>{11, 15, 20}));
    closePreviews(m_previews);

    // 12. Submitted to the Management (25), its decision (30), submitted to the Board (35) and the
    //     Board's decision (40), each through its window.
    auto* submission = child<frmMBSub>("mnuTrans", 18, QStringLiteral("frmMBSub"));
    QVERIFY(submission);
    const auto submit = [&](QRadioButton* to, int status) {
        VEK_STEP(submitTo(submission, to, ref, firm, boxes));
        QCOMPARE(newUserRoadStatuses().constLast(), status);
    };
    auto* decision = child<frmMgmtBoardApproval>("mnuTrans", 19, QStringLiteral("frmMgmtBoardApproval"));
    QVERIFY(decision);
    const auto decide = [&](QRadioButton* by, const QString& meeting, int status) {
        by->click();
        decision->cmdSearch->click();
        const int row = rowWith(decision->msfGrid, 0, firm);
        QVERIFY2(row > 0, qPrintable(boxes.texts().join(u'\n')));
        decision->cmdNew->click();
        board::decideRow(*decision, row, QStringLiteral("Class 1"), QStringLiteral("Approved"));
        decision->txtMeetDtls->setText(meeting);
        boxes.clear();
        decision->cmdSave->click();
        QCOMPARE(boxes.texts(), QStringList{xtext::board::kSaved});
        QCOMPARE(newUserRoadStatuses().constLast(), status);
        QCOMPARE(number(QStringLiteral("SELECT nClassApproved FROM regProcessing")), 1);
    };
    submit(submission->optMgmt, 25);
    decide(decision->optMgmt, QStringLiteral("Management meeting 1"), 30);
    submit(submission->optBoard, 35);
    decide(decision->optBoard, QStringLiteral("Board meeting 1"), 40);
    QCOMPARE(newUserRoadStatuses(), (QList<int>{11, 15, 20, 25, 30, 35, 40}));

    // 13. The approval letter, printed as the window prints it: the firm, its reference and the
    //     approved class, with the fees of the README's example.
    boxes.clear();
    decision->cmdGenerate->click();
    QVERIFY2(boxes.count() == 0, qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(m_previews.size(), 1);
    const QString pdf = reportPdfPath(m_dir.path(), QStringLiteral("road-letter"));
    QVERIFY2(mainReportControl().lastDocument().writePdf(pdf, &error), qPrintable(error));
    const QString letter = squeezed(pdfText(pdf));
    for (const QString& text :
         {firm, ref, QStringLiteral("Class 1"), QStringLiteral("50,000.00"), QStringLiteral("25,000.00")})
        QVERIFY2(letter.contains(text), qPrintable(text + QStringLiteral(" in ") + letter));
}

} // namespace vek::test

using vek::test::TestNewUserRoad;
VEK_TEST_MAIN(TestNewUserRoad)
#include "tst_newuserroad.moc"
