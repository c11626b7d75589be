// A day of an office of two locations on one database: head office (HQ) and a branch (BR2), each
// location's clerk signed in with his own role. Head office's clerk makes the masters the office
// shares, and the branch is made ready as the README's steps for a new location say, through the
// windows. Then each clerk carries an application of his location from its receipt to the Board's
// approval letter through the windows, side by side: each stage of one location's application is
// followed by the same stage of the other's, and each location records the decisions on its own
// application in its own meeting of the Management and of the Board, both meetings of a body on
// today's date, one clerk saving his meeting while the other has his open. Then each clerk opens his
// location's meetings again and saves them with nothing typed, and prints the Board's letters again:
// no stored row or stamp changes, and every class, status and letter stays.

#include "ApplicationRoad.h"
#include "EveryWindow.h"
#include "ReadmeSetup.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/board/BoardFixture.h"
#include "tests/board/BoardWindowDrives.h"
#include "tests/masters/ControlDriver.h"
#include "tests/masters/MasterDriver.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataWindow.h"
#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/frmInspectionDetails.h"
#include "intake/ChecklistEntryWindow.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/frmContractorType.h"
#include "masters/frmControl.h"
#include "masters/frmRegion.h"
#include "platform/db/SqlValues.h"
#include "platform/report/crptVekReg.h"
#include "shell/ReportControl.h"
#include "shell/VEKDatEnv.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace vek::test {

namespace {

// A location of the office, its clerk and the application he carries through the day.
struct DayLocation
{
    QString code;
    QString sqliteClerk; // his user id on SQLite
    RoadApplicant applicant;
    QString clerk; // the user id signed in
    QString ref;   // the application's reference, once received
    qint64 ctrId = 0;
    // The decision window of his location's meetings, open through the day.
    std::unique_ptr<frmMgmtBoardApproval> meetings;
};

const QStringList kDayDocuments{QStringLiteral("Company registration"), QStringLiteral("Tax certificate")};

// The location of `l` followed by its application's statuses, oldest first: "BR2 11 15".
QString dayStatuses(const DayLocation& l)
{
    const QStringList codes = board::storedRows(
        QStringLiteral("SELECT npStatusCode FROM regAppStatuses WHERE cpLocCode = ? AND npCtrId = ? ORDER BY "
                       "npStatusCode"),
        {l.code, l.ctrId});
    return (QStringList{l.code} + codes).join(u' ');
}

// The rows of the letters the last Generate Letter made, on the program's own connection: reference,
// registration fee and annual fee.
QStringList letterRows()
{
    return board::storedRows(
        QStringLiteral("SELECT TRIM(vRefNo), CAST(nRegFees AS INTEGER), CAST(nAnnualFees AS INTEGER) FROM "
                       "tmpBrdGenLetter ORDER BY vRefNo"),
        {}, &cnVEK());
}

} // namespace

class TestOfficeDay : public QObject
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
    void init() { useFreshDatabase(); }
    void cleanup() { closePreviews(m_previews); }

    void twoLocationsCarryTheirApplicationsToTheirLettersOnOneBoardDay();

private:
    // Signs the clerk of `l` in: the windows act for him from now on.
    static void signInAt(DayLocation& l) { l.clerk = signInAsAClerkOf(l.code, l.sqliteClerk); }
    // Head office's clerk makes the masters the office shares, as the README's steps for a new office
    // say: the contractor type and class, the place names and a qualification, the checklist group
    // and its items, the outside tables with the README's examples, and what a recommended class
    // needs. Fills `needs` and `groups` with the README's rows of what a recommended class needs and
    // their criteria groups' ids.
    void makeTheSharedMasters(Messages& boxes, QList<RecommendationReadmeRow>* needs,
                              QHash<QString, qint64>* groups);
    // The clerk of `l` makes his location ready as the README's steps for a new location say: its
    // reference numbers in Masters, Control Number, and its checklist in Masters, Checklist Group
    // Details.
    static void makeReady(DayLocation& l, Messages& boxes);
    // The clerk of `l` receives his location's application on a manual receipt and completes its
    // checklist.
    static void receiveAndCheck(DayLocation& l, Messages& boxes);
    // The clerk of `l` clicks New in his decision window on the Board (`ofBoard`) or the Management,
    // today: the grid lists his location's application alone, which he approves in class 1, with the
    // meeting's details.
    static void startMeeting(DayLocation& l, bool ofBoard, Messages& boxes);
    // The clerk of `l` saves what his decision window shows.
    static void saveMeeting(DayLocation& l, Messages& boxes);
    // The clerk of `l` generates the Board's letters of today: his location's application's letter
    // alone, with the README's fees, in the rows and on the page. Returns the rows of the letters.
    QStringList generateLetters(DayLocation& l, const DayLocation& other, Messages& boxes);

    QTemporaryDir m_dir;
    QList<QPointer<QWidget>> m_previews;
};

void TestOfficeDay::makeTheSharedMasters(Messages& boxes, QList<RecommendationReadmeRow>* needs,
                                         QHash<QString, qint64>* groups)
{
    VEK_STEP(addContractorType(openRegistered<frmContractorType>(QStringLiteral("frmContractorType")).get(),
                               QStringLiteral("BUILDING"), QStringLiteral("8")));
    QCOMPARE(boxes.last().text, contractortypetext::kSaved);
    // The README's examples name the first type and class by their ids.
    QCOMPARE(number(QStringLiteral("SELECT npTypeId FROM regContrTypes WHERE vTypeDesc = 'BUILDING'")), 1);
    VEK_STEP(addCode(openRegistered<frmGridMaster>(QStringLiteral("frmCntrctClass")).get(),
                     QStringLiteral("Class 1")));
    QCOMPARE(number(QStringLiteral("SELECT npClassId FROM regContrClass WHERE vClassDesc = 'Class 1'")), 1);
    VEK_STEP(addCode(openRegistered<frmGridMaster>(QStringLiteral("frmCountryMaster")).get(),
                     QStringLiteral("ARLAND")));
    {
        auto regions = openRegistered<frmRegion>(QStringLiteral("frmRegion"));
        regions->dcbCountry->setBoundValue(number(QStringLiteral("SELECT MIN(CountryCode) FROM Country")));
        VEK_STEP(addCode(regions.get(), QStringLiteral("PORT TOWN")));
    }
    VEK_STEP(addCode(openRegistered<frmGridMaster>(QStringLiteral("frmQualificationMaster")).get(),
                     QStringLiteral("BSC CIVIL ENGINEERING")));
    qint64 documents = 0;
    VEK_STEP(makeChecklistGroup(1, QStringLiteral("DOCUMENTS"), kDayDocuments, boxes, &documents));
    VEK_STEP(fillTablesAsTheReadmeShows());

    QString problem;
    *needs = recommendationReadmeRows(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const RecommendationReadmeRow& need : std::as_const(*needs)) {
        const qint64 id = number(
            QStringLiteral("SELECT npCritGrpId FROM regCritGrpMstr WHERE vCritGrpName = ?"), {need.group});
        QVERIFY2(id > 0, qPrintable(need.group));
        groups->insert(need.group, id);
        VEK_STEP(scoreByDistribution(
            openRegistered<frmCriteriaMaster>(QStringLiteral("frmCriteriaMaster")).get(), need.group));
        VEK_STEP(
            addCriteriaItems(openRegistered<frmCriteriaDetails>(QStringLiteral("frmCriteriaDetails")).get(),
                             1, id, {need.item}));
    }
    auto weights = openRegistered<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
    for (const RecommendationReadmeRow& need : std::as_const(*needs))
        VEK_STEP(weighItem(weights.get(), 1, 1, groups->value(need.group), need.item, need.required,
                           need.prorata, boxes));
    // The type's items: the checklist's documents and one for each row of what a class needs.
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkTypeID = 1")),
             kDayDocuments.size() + needs->size());
}

void TestOfficeDay::makeReady(DayLocation& l, Messages& boxes)
{
    signInAt(l);
    {
        ControlDriver d;
        d.enter(1, l.code + u'/', QString(), false, 1, QStringLiteral("0001"), QStringLiteral("0"));
        d.click("cmdSave");
        QCOMPARE(boxes.last().text, controltext::kSaved);
    }
    VEK_STEP(markChecklist(
        openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail")).get(),
        QStringLiteral("DOCUMENTS"), kDayDocuments, QStringLiteral("Class 1")));
    QCOMPARE(boxes.last().text, chkgrptext::kSaved);
    // The location's own checklist, each document asked of class 1.
    QStringList marks;
    for (const QString& item : kDayDocuments)
        marks << l.code + u'|' + item + QStringLiteral("|Class 1");
    QCOMPARE(board::storedRows(
                 QStringLiteral("SELECT h.cpLocCode, d.vCritDetlDesc, c.vClassDesc FROM "
                                "regCheckListDtl m JOIN regCheckList h ON h.npChkListId = "
                                "m.nfkChkListId JOIN regCritGrpDtl d ON d.npCritDtlID = "
                                "m.nfkCritDtlId JOIN regContrClass c ON c.npClassId = m.nfkClassId "
                                "WHERE h.cpLocCode = ? AND m.bActive = 'Y' ORDER BY d.vCritDetlDesc"),
                 {l.code})
                 .join(u' '),
             marks.join(u' '));
}

void TestOfficeDay::receiveAndCheck(DayLocation& l, Messages& boxes)
{
    signInAt(l);
    {
        auto w = openRegistered<frmReceiveApplForm>(QStringLiteral("frmReceiveApplForm"));
        w->chkManRec->setChecked(true);
        w->txtRecptno->setText(l.code + QStringLiteral("-R-1"));
        w->cmdNew->click();
        QVERIFY(enterFirstRegistration(w.get(), QStringLiteral("BUILDING"), 1, l.applicant.firm,
                                       QStringLiteral("PO Box 77, Port Town")));
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, receipttext::kSaved);
    }
    const QVariantList stored = nthRow(
        QStringLiteral("SELECT TRIM(vCtrRefNo), npCtrId FROM regProcessing WHERE cpLocCode = ?"), {l.code});
    QVERIFY2(stored.size() == 2, qPrintable(l.code + QStringLiteral(": no application received")));
    l.ref = stored.at(0).toString();
    l.ctrId = stored.at(1).toLongLong();
    QVERIFY2(l.ref.startsWith(l.code + u'/') && l.ref.endsWith(QLatin1String("0001")), qPrintable(l.ref));

    auto w = openRegistered<frmCheckListEntry>(QStringLiteral("frmCheckListEntry"));
    w->txtRefNo->setText(l.ref);
    w->cmdEdit->click();
    QVERIFY2(w->isEditing(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(listedIn(w.get()).join(u'|'),
             (QStringList{QStringLiteral("DOCUMENTS")} + kDayDocuments).join(u'|'));
    answerEveryItem(w.get());
    boxes.clear();
    w->cmdSave->click();
    QCOMPARE(boxes.texts().join(u'\n'), entrytext::kSaved);
    QCOMPARE(dayStatuses(l), l.code + QStringLiteral(" 11 15"));
}

void TestOfficeDay::startMeeting(DayLocation& l, bool ofBoard, Messages& boxes)
{
    signInAt(l);
    frmMgmtBoardApproval* w = l.meetings.get();
    (ofBoard ? w->optBoard : w->optMgmt)->click();
    boxes.clear();
    w->cmdNew->click();
    QVERIFY2(boxes.count() == 0, qPrintable(l.code + QStringLiteral(" New: ") + boxes.texts().join(u'\n')));
    QCOMPARE(board::shownRows(w->msfGrid).join(u'\n'), l.applicant.firm + QStringLiteral("|Class 1||"));
    board::decideRow(*w, 1, QStringLiteral("Class 1"), QStringLiteral("Approved"));
    w->txtMeetDtls->setText(
        (ofBoard ? QStringLiteral("Board meeting at ") : QStringLiteral("Management meeting at ")) + l.code);
}

void TestOfficeDay::saveMeeting(DayLocation& l, Messages& boxes)
{
    signInAt(l);
    boxes.clear();
    l.meetings->cmdSave->click();
    QCOMPARE(boxes.texts().join(u'\n'), xtext::board::kSaved);
}

QStringList TestOfficeDay::generateLetters(DayLocation& l, const DayLocation& other, Messages& boxes)
{
    signInAt(l);
    closePreviews(m_previews);
    boxes.clear();
    l.meetings->optBoard->click();
    l.meetings->cmdSearch->click();
    l.meetings->cmdGenerate->click();
    if (boxes.count() != 0 || m_previews.size() != 1)
        return QStringList{l.code + QStringLiteral("'s letters: ") + boxes.texts().join(u'\n')};
    const QString pdf = reportPdfPath(m_dir.path(), QStringLiteral("day-letter-") + l.code);
    QString error;
    if (!mainReportControl().lastDocument().writePdf(pdf, &error))
        return QStringList{error};
    const QString letter = squeezed(pdfText(pdf));
    for (const QString& text :
         {l.applicant.firm, l.ref, QStringLiteral("Class 1"), QStringLiteral("50,000.00")})
        if (!letter.contains(text))
            return QStringList{l.code + QStringLiteral("'s letters do not name ") + text +
                               QStringLiteral(": ") + letter};
    if (letter.contains(other.applicant.firm))
        return QStringList{l.code + QStringLiteral("'s letters name ") + other.applicant.firm +
                           QStringLiteral(": ") + letter};
    return letterRows();
}

void TestOfficeDay::twoLocationsCarryTheirApplicationsToTheirLettersOnOneBoardDay()
{
    DayLocation office[2] = {
        {QStringLiteral("HQ"),
         QStringLiteral("clerk_hq"),
         {QStringLiteral("Kilima Builders Ltd"), QStringLiteral("Amina"), QStringLiteral("Odera")}},
        {QStringLiteral("BR2"),
         QStringLiteral("clerk_br2"),
         {QStringLiteral("Pwani Builders Ltd"), QStringLiteral("Zawadi"), QStringLiteral("Mrisho")}}};
    DayLocation& head = office[0];
    DayLocation& branch = office[1];
    Messages boxes;

    // 1. Head office's clerk makes the masters; each location, the branch as the README's steps for a
    //    new location say, makes its reference numbers and its checklist.
    signInAt(head);
    QList<RecommendationReadmeRow> needs;
    QHash<QString, qint64> groups;
    VEK_STEP(makeTheSharedMasters(boxes, &needs, &groups));
    for (DayLocation& l : office)
        VEK_STEP(makeReady(l, boxes));

    // 2. Each clerk receives his location's application and completes its checklist (15), enters the
    //    applicant's details, the technical director's biodata and the inspection, whose Board Paper
    //    recommends class 1 (20), and submits it to the Management (25): stage by stage, head
    //    office's first.
    for (DayLocation& l : office)
        VEK_STEP(receiveAndCheck(l, boxes));
    for (DayLocation& l : office) {
        signInAt(l);
        auto w =
            openRegistered<frmFstRegUpgrdApplicantDetails>(QStringLiteral("frmFstRegUpgrdApplicantDetails"));
        VEK_STEP(enterApplicantDetails(w.get(), l.ref, l.applicant, needs, groups, boxes));
    }
    for (DayLocation& l : office) {
        signInAt(l);
        const QString director =
            sql(QStringLiteral("SELECT npSno FROM regTFURegShareholders WHERE cpLocCode = ? AND vFname = ?"),
                {l.code, l.applicant.directorName})
                .toString();
        auto w = openRegistered<BiodataWindow>(QStringLiteral("frmPersonalBioData"));
        VEK_STEP(meetQualifications(w.get(), l.ref, director, boxes));
    }
    for (DayLocation& l : office) {
        signInAt(l);
        auto w = openRegistered<frmInspectionDetails>(QStringLiteral("frmInspectionDetails"));
        VEK_STEP(enterInspection(w.get(), l.ref, l.applicant.firm, boxes));
        boxes.clear();
        w->cmdGenerate->click();
        QVERIFY2(boxes.count() == 0, qPrintable(l.code + QStringLiteral(": ") + boxes.texts().join(u'\n')));
        closePreviews(m_previews);
        QCOMPARE(dayStatuses(l), l.code + QStringLiteral(" 11 15 20"));
        QCOMPARE(
            number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE cpLocCode = ?"), {l.code}),
            1);
    }
    const auto submitEach = [&](bool toBoard, const QString& statuses) {
        for (DayLocation& l : office) {
            signInAt(l);
            auto w = openRegistered<frmMBSub>(QStringLiteral("frmMBSub"));
            VEK_STEP(submitTo(w.get(), toBoard ? w->optBoard : w->optMgmt, l.ref, l.applicant.firm, boxes));
            QCOMPARE(dayStatuses(l), l.code + statuses);
        }
    };
    VEK_STEP(submitEach(false, QStringLiteral(" 11 15 20 25")));

    // 3. The Management's meetings of today (30): head office's clerk records his location's meeting;
    //    the branch's clerk then starts his own on the same date, New, and saves it.
    for (DayLocation& l : office)
        l.meetings = openRegistered<frmMgmtBoardApproval>(QStringLiteral("frmMgmtBoardApproval"));
    VEK_STEP(startMeeting(head, false, boxes));
    VEK_STEP(saveMeeting(head, boxes));
    VEK_STEP(startMeeting(branch, false, boxes));
    VEK_STEP(saveMeeting(branch, boxes));
    VEK_STEP(submitEach(true, QStringLiteral(" 11 15 20 25 30 35")));

    // 4. The Board's meetings of today (40): the branch's clerk starts his, and has it open while head
    //    office's clerk starts and saves his own.
    VEK_STEP(startMeeting(branch, true, boxes));
    VEK_STEP(startMeeting(head, true, boxes));
    VEK_STEP(saveMeeting(head, boxes));
    VEK_STEP(saveMeeting(branch, boxes));

    // 5. Each location's Generate Letter prints its own application's letter, with the README's fees.
    QStringList letters[2];
    for (int i = 0; i < 2; ++i) {
        letters[i] = generateLetters(office[i], office[1 - i], boxes);
        QCOMPARE(letters[i].join(u'\n'), office[i].ref + QStringLiteral("|50000|25000"));
    }

    // 6. What the day stored: each application approved in class 1 with its whole history at its own
    //    location, and its decisions in its own location's meetings of today, one of each body, each
    //    stamped by its location's clerk.
    QStringList decisions, meetingRows;
    for (const DayLocation& l : office) {
        QCOMPARE(dayStatuses(l), l.code + QStringLiteral(" 11 15 20 25 30 35 40"));
        QCOMPARE(
            number(QStringLiteral("SELECT nClassApproved FROM regProcessing WHERE cpLocCode = ?"), {l.code}),
            1);
        for (const char* body : {"B", "M"}) {
            decisions << QStringLiteral("%1|%2|%3|1|1|%4")
                             .arg(l.code, QLatin1String(body))
                             .arg(l.ctrId)
                             .arg(l.clerk.toLower());
            meetingRows << QStringLiteral("%1|%2|%3").arg(l.code, QLatin1String(body), l.clerk.toLower());
        }
    }
    const QVariant today = sqlDate(QDate::currentDate());
    QCOMPARE(
        board::storedRows(QStringLiteral("SELECT cpLocCode, cpMeetType, nCtrId, nClassApproved, nDecision, "
                                         "lower(vfkUserID) FROM regMBMeetDtls WHERE dMeetDate = ? ORDER BY "
                                         "cpLocCode DESC, cpMeetType"),
                          {today})
            .join(u'\n'),
        decisions.join(u'\n'));
    QCOMPARE(board::storedRows(
                 QStringLiteral("SELECT cpLocCode, cpMeetType, lower(vfkUserId) FROM regMBMeet WHERE "
                                "dMeetDate = ? ORDER BY cpLocCode DESC, cpMeetType"),
                 {today})
                 .join(u'\n'),
             meetingRows.join(u'\n'));
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regMBMeetDtls")), decisions.size());

    // 7. Each clerk opens his location's meetings again and saves them with nothing typed, the branch's
    //    clerk's open in Edit while head office's saves: nothing stored changes, not a stamp, each
    //    meeting shows its own decision once, and the letters are made as before.
    board::ageBoardStamps();
    const QStringList stored = board::boardDayRows();
    const auto openForEdit = [&](DayLocation& l, bool ofBoard) {
        signInAt(l);
        (ofBoard ? l.meetings->optBoard : l.meetings->optMgmt)->click();
        l.meetings->cmdSearch->click();
        l.meetings->cmdEdit->click();
        return board::shownRows(l.meetings->msfGrid);
    };
    // Nothing typed: the save writes nothing and names nothing, not even the Management's decision
    // the Board's has followed since.
    const auto saveUnchanged = [&](DayLocation& l, const QStringList& shown) {
        signInAt(l);
        boxes.clear();
        l.meetings->cmdSave->click();
        QCOMPARE(board::boardDayChanges(stored), QString());
        QCOMPARE(boxes.texts().join(u'\n'), xtext::board::kSaved);
        const QString decided = l.applicant.firm + QStringLiteral("|Class 1|Approved|NA");
        QCOMPARE(shown.join(u'\n'), decided);
        QCOMPARE(board::shownRows(l.meetings->msfGrid).join(u'\n'), decided);
    };
    for (bool ofBoard : {false, true}) {
        const QStringList branchShown = openForEdit(branch, ofBoard);
        const QStringList headShown = openForEdit(head, ofBoard);
        VEK_STEP(saveUnchanged(head, headShown));
        VEK_STEP(saveUnchanged(branch, branchShown));
    }
    for (int i = 0; i < 2; ++i)
        QCOMPARE(generateLetters(office[i], office[1 - i], boxes).join(u'\n'), letters[i].join(u'\n'));
    QCOMPARE(board::boardDayChanges(stored), QString());
}

} // namespace vek::test

using vek::test::TestOfficeDay;
VEK_TEST_MAIN(TestOfficeDay)
#include "tst_officeday.moc"
