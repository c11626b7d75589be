// A new location made ready through the windows alone, as the README's steps for a new location
// say: the masters made at head office by a clerk of its own; a clerk of the branch, signed in with
// his own role, enters the branch's reference numbers and its checklist, receives an application,
// completes its checklist (status 15), with a sub-type of the office's, and answers its
// after-inspection checklist from the office's items. Head office's checklist of the same date
// stays as its clerk saved it.

#include "ApplicationRoad.h"
#include "EveryWindow.h"
#include "ReadmeSetup.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/masters/MasterDriver.h"

#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmCriteriaMaster.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/ChecklistEntryWindow.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/GridMaster.h"
#include "masters/frmAfterInspMaster.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/EffDatePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QtTest>

namespace vek::test {

namespace {

const QString kHead = QStringLiteral("HQ");
const QString kBranch = QStringLiteral("BR2");
const QStringList kItems{QStringLiteral("Company registration"), QStringLiteral("Tax certificate")};
const QStringList kAfterItems{QStringLiteral("Site photographs"), QStringLiteral("Workshop lease")};

} // namespace

class TestNewLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init() { useFreshDatabase(); }

    void aBranchCompletesItsChecklistsFromTheMastersHeadOfficeMade();
};

void TestNewLocation::aBranchCompletesItsChecklistsFromTheMastersHeadOfficeMade()
{
    // The windows the README's steps for a new location name, in their order.
    QString problem;
    const QString steps = readmeNumberedItem(QStringLiteral("### A new location"), 2, &problem).join(u' ') +
                          readmeNumberedItem(QStringLiteral("### A new location"), 3, &problem).join(u' ');
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(steps.indexOf(QLatin1String("Masters, Control Number")) >= 0);
    QVERIFY(steps.indexOf(QLatin1String("Masters, Checklist Group Details")) >
            steps.indexOf(QLatin1String("Masters, Control Number")));

    // 1. Head office's clerk makes the masters the office shares: a contractor type with two
    //    sub-types, a class, a checklist group with its items for the type, the after-inspection
    //    items; and head office's own checklist of first registrations of local applicants, dated
    //    today, which asks class 1 for the first item alone.
    const QString headClerk = signInAsAClerkOf(kHead, QStringLiteral("hqclerk"));
    Messages boxes;
    {
        ContractorTypeDriver d;
        d.click("cmdNew");
        d.typeHeader(QStringLiteral("BUILDING"), QStringLiteral("8"));
        d.control<QCheckBox>("chkActive")->click();
        d.control<QCheckBox>("chkSubType")->click();
        QVERIFY(d.addSub(QStringLiteral("ROADS")));
        QVERIFY(d.typeSub(d.subRows(), QStringLiteral("BRIDGES")));
        d.click("cmdSave");
        QCOMPARE(boxes.last().text, contractortypetext::kSaved);
    }
    const qint64 type =
        number(QStringLiteral("SELECT npTypeId FROM regContrTypes WHERE vTypeDesc = 'BUILDING'"));
    const qint64 bridges = number(
        QStringLiteral("SELECT npTypeId FROM regContrTypes WHERE vTypeDesc = 'BRIDGES' AND nMainTypeId = ?"),
        {type});
    QVERIFY(bridges > 0);
    VEK_STEP(addCode(openRegistered<frmGridMaster>(QStringLiteral("frmCntrctClass")).get(),
                     QStringLiteral("Class 1")));
    qint64 group = 0;
    VEK_STEP(makeChecklistGroup(type, QStringLiteral("DOCUMENTS"), kItems, boxes, &group));
    {
        auto w = openRegistered<frmAfterInspMaster>(QStringLiteral("frmAfterInspMaster"));
        w->cmbCrtGroup->setBoundValue(group);
        MasterDriver d(w.get());
        d.click("cmdNew");
        for (const QString& item : kAfterItems)
            QVERIFY(d.typeNew(QStringLiteral("vCritGrpDtlDesc"), item));
        d.click("cmdSave");
    }
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpDtl WHERE nfkCritGrpId = ? AND cpLocCode = ?"),
               {group, kHead}),
        2);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regAfterInspCritGrpDtl WHERE cpLocCode = ?"), {kHead}),
        2);
    VEK_STEP(markChecklist(
        openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail")).get(),
        QStringLiteral("DOCUMENTS"), {kItems.first()}, QStringLiteral("Class 1")));
    QCOMPARE(boxes.last().text, chkgrptext::kSaved);
    const QString headMarks = QStringLiteral(
        "SELECT COUNT(*) FROM regCheckListDtl m JOIN regCheckList h ON h.npChkListId = m.nfkChkListId WHERE "
        "h.cpLocCode = ? AND m.bActive = 'Y'");
    QCOMPARE(number(headMarks, {kHead}), 1);

    // 2. The branch's clerk, signed in at the branch with his own role, as the README's steps for a
    //    new location go: the branch's reference numbers, Masters, Control Number.
    const QString branchClerk = signInAsAClerkOf(kBranch, QStringLiteral("branchclerk"));
    QVERIFY(branchClerk.compare(headClerk, Qt::CaseInsensitive) != 0);
    boxes.clear();
    {
        ControlDriver d;
        d.enter(0, QString(), QString(), false, type, QStringLiteral("0001"), QStringLiteral("0"));
        d.click("cmdSave");
        QCOMPARE(boxes.last().text, controltext::kSaved);
    }
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM tblControlId WHERE cpLocCode = ? AND npCtrlId = ? AND "
                              "vModuleID = 'REG'"),
               {kBranch, type}),
        1);

    // 3. The branch's checklist, Masters, Checklist Group Details: the same choice and date shows
    //    none of head office's marks, and the branch's save makes the branch's own version, asking
    //    class 1 for both items.
    {
        auto w = openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail"));
        QCOMPARE(w->dtpEffDate->date(), QDate::currentDate());
        chooseFirstRegistrationDocuments(w.get(), QStringLiteral("DOCUMENTS"));
        const int column = classColumn(w->msfGrid, QStringLiteral("Class 1"));
        for (const QString& item : kItems) {
            const int row = rowWith(w->msfGrid, 0, item);
            QVERIFY2(row > 0, qPrintable(item));
            QVERIFY2(w->msfGrid->textMatrix(row, column).isEmpty(),
                     qPrintable(item + QStringLiteral(" shows head office's mark at the branch")));
        }
        w->cmdEdit->click();
        for (const QString& item : kItems)
            clickCell(w->msfGrid, rowWith(w->msfGrid, 0, item), column);
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, chkgrptext::kSaved);
    }
    QCOMPARE(number(headMarks, {kBranch}), 2);
    QCOMPARE(number(headMarks, {kHead}), 1);

    // 4. An application received at the branch, numbered from its definition.
    {
        auto w = openRegistered<frmReceiveApplForm>(QStringLiteral("frmReceiveApplForm"));
        w->chkManRec->setChecked(true);
        w->txtRecptno->setText(QStringLiteral("BR2-R-1"));
        w->cmdNew->click();
        QVERIFY(enterFirstRegistration(w.get(), QStringLiteral("BUILDING"), 1,
                                       QStringLiteral("Pwani Builders Ltd"),
                                       QStringLiteral("PO Box 9, Tanga")));
        QCOMPARE(w->lblRefno->text(), QStringLiteral("0001"));
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, receipttext::kSaved);
    }
    const QString ref =
        sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE cpLocCode = ?"), {kBranch})
            .toString()
            .trimmed();
    QVERIFY(!ref.isEmpty());

    // 5. Its checklist, Check List Entry: the branch's checklist with the office's items, the
    //    office's sub-types; every item handed in today completes it (status 15).
    {
        auto w = openRegistered<frmCheckListEntry>(QStringLiteral("frmCheckListEntry"));
        w->txtRefNo->setText(ref);
        w->cmdEdit->click();
        QVERIFY(w->isEditing());
        QCOMPARE(listedIn(w.get()), QStringList{QStringLiteral("DOCUMENTS")} + kItems);
        QStringList subTypes;
        for (int i = 0; i < w->cmbSubType->count(); ++i)
            subTypes << w->cmbSubType->itemText(i);
        QCOMPARE(subTypes, (QStringList{QString(), QStringLiteral("ROADS"), QStringLiteral("BRIDGES")}));
        w->cmbSubType->setCurrentIndex(w->cmbSubType->findText(QStringLiteral("BRIDGES")));
        answerEveryItem(w.get());
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, entrytext::kSaved);
    }
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtls WHERE cpLocCode = ? AND bSubmitted = 1 "
                              "AND lower(vfkUserId) = lower(?)"),
               {kBranch, branchClerk}),
        2);
    QCOMPARE(number(QStringLiteral(
                        "SELECT COUNT(*) FROM regAppStatuses WHERE cpLocCode = ? AND npStatusCode = 15"),
                    {kBranch}),
             1);
    QCOMPARE(number(QStringLiteral("SELECT nSubTypeId FROM regProcessing WHERE cpLocCode = ?"), {kBranch}),
             bridges);

    // 6. Its after-inspection checklist, from the office's items.
    {
        auto w = openRegistered<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"));
        w->txtRefNo->setText(ref);
        w->cmdEdit->click();
        QVERIFY(w->isEditing());
        QCOMPARE(listedIn(w.get()), QStringList{QStringLiteral("DOCUMENTS")} + kAfterItems);
        answerEveryItem(w.get());
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, entrytext::kSaved);
    }
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE cpLocCode = ? AND "
                                   "vfkRefNo = ? AND bSubmitted = 1"),
                    {kBranch, ref}),
             2);
    // Nothing of head office's was written over: its checklist and masters stand as its clerk saved
    // them.
    QCOMPARE(number(headMarks, {kHead}), 1);
    QCOMPARE(
        number(QStringLiteral("SELECT COUNT(*) FROM regCritGrpDtl WHERE cpLocCode = ? AND lower(vfkUserId) = "
                              "lower(?)"),
               {kHead, headClerk}),
        2);
}

} // namespace vek::test

using vek::test::TestNewLocation;
VEK_TEST_MAIN(TestNewLocation)
#include "tst_newlocation.moc"
