// An office filled by vekgen, as a clerk meets it: every registered window opens on it without a
// refusal, every code-table window saves a new row (those whose keys the database counts too), a
// generated upgrading, temporary application and its directors' biodata pass their windows'
// checks as they stand, and every record window saves the record it exists for on the
// application, contractor or person the generated data offer.

#include "EveryWindow.h"
#include "GeneratedOffice.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/biodata/BiodataDriver.h"
#include "tests/inspection/InspectionWindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
#include "tests/masters/ControlDriver.h"
#include "tests/masters/MasterDriver.h"
#include "tests/register/MovementFixture.h"

#include "Generator.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataTexts.h"
#include "board/BoardWindow.h"
#include "board/frmMBSub.h"
#include "board/frmMgmtBoardApproval.h"
#include "criteria/frmCriteriaDetails.h"
#include "criteria/frmIndExp.h"
#include "criteria/frmRegCriteriaWeights.h"
#include "inspection/InspectionTexts.h"
#include "intake/ChecklistAnswerGrid.h"
#include "intake/frmCheckListAfterInsp.h"
#include "intake/frmCheckListEntry.h"
#include "intake/frmChecklistGroupDetail.h"
#include "intake/frmReceiveApplForm.h"
#include "masters/GridMaster.h"
#include "masters/frmAfterInspMaster.h"
#include "masters/frmRegion.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "register/ChangeInfo.h"
#include "register/frmChangeInfo.h"
#include "register/frmRegContDet.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/EffDatePicker.h"
#include "shell/GridEditors.h"
#include "shell/VEKDatEnv.h"
#include "tempreg/frmTempRegApplicantDetails.h"
#include "transfer/ContractorTransfer.h"
#include "transfer/frmTransCtrDet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

using namespace vek;
using namespace vek::test;

namespace {

// The first reference `refSql` finds at the generated office, opened in the registered window
// `name`, put in editing, typed into by `typing` and saved: the notice of the save is the one word
// the window says. Returns the reference (empty, with the test failed, when a step fails).
template <typename Window>
QString savedAsItStands(const QString& name, const QString& refSql, const QString& saved,
                        const std::function<void(Window&)>& typing = {})
{
    DbError e;
    // An empty reference stands for two cases: the query failed, or it found no row at the
    // generated office. The failure text carries e.message() so that a refusal of the database can
    // be told from an office without a fitting application.
    const QString ref = cnVEK().scalar(refSql, {kGeneratedOffice}, &e).toString();
    if (ref.isEmpty()) {
        // QVERIFY cannot be used here, since on failure it returns without a value and this
        // function returns a QString. QTest::qFail only records the failure, so each step returns
        // an empty string itself, and the caller's check of the reference ends the test.
        QTest::qFail(qPrintable(QStringLiteral("no reference: ") + e.message()), __FILE__, __LINE__);
        return {};
    }
    auto w = openRegistered<Window>(name);
    if (!w) {
        QTest::qFail(qPrintable(name + QStringLiteral(" is no registered window")), __FILE__, __LINE__);
        return {};
    }
    // The messages are gathered from here on, after the opening, so the comparison at the end
    // covers the search, the edit, the typing and the save.
    Messages boxes;
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    // An enabled Save is the sign that the window found the reference and went into editing.
    // Without this check the click on a disabled button would do nothing, and the test would
    // report only a missing notice instead of what the window said when it declined to edit.
    if (!w->cmdSave->isEnabled()) {
        QTest::qFail(
            qPrintable(name + QStringLiteral(" not editing: ") + boxes.texts().join(QLatin1Char('|'))),
            __FILE__, __LINE__);
        return {};
    }
    // The default argument is an empty std::function, which counts as false. The record is then
    // saved exactly as the generator wrote it.
    if (typing)
        typing(*w);
    w->cmdSave->click();
    // The whole list is compared, not just its last entry. A warning before the notice, a
    // question, or the notice shown twice fails the test as surely as no notice at all.
    if (boxes.texts() != QStringList{saved}) {
        QTest::qFail(qPrintable(name + QStringLiteral(" said: ") + boxes.texts().join(QLatin1Char('|'))),
                     __FILE__, __LINE__);
        return {};
    }
    return ref;
}

} // namespace

// Qt Test runs the private slots as tests, each for every engine that addEngines lists, and calls
// init before each run. The table of everyRecordWindowSavesItsRecord multiplies this again: one
// run for each engine and each window in the table.
class TestGeneratedOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    // The office is generated anew for each run because the tests count on its starting state. For
    // example, checklistAfterInspection and submission both look for an application at status 20,
    // and receipt expects the number right after the last generated one.
    void init() { generateOffice(); }

    void everyWindowOpensWithoutARefusal();
    void theFirstNewRowsOfCountedKeysAreSaved();
    void aGeneratedUpgradingIsSavedAsItStands();
    void aGeneratedTemporaryApplicationIsSavedAsItStands();
    void aGeneratedRegisteredFileIsSavedAsItStands();
    void everyCodeWindowSavesANewRow();
    void everyRecordWindowSavesItsRecord_data();
    void everyRecordWindowSavesItsRecord();

private:
    // These drives are plain private methods, not slots, so Qt Test does not start them by itself.
    // They run through the pointers in the data table or are called by another drive, and they
    // need m_boxes to be set.
    void contractorType();
    void control();
    void requirement(RequirementWindow* w, const QString& table);
    void expReq();
    void finReq();
    void classLimit();
    void directorsQualification();
    void criteriaWeights();
    void checklistDefinition();
    void receipt();
    void checklistEntry();
    void checklistAfterInspection();
    void inspection();
    void submission();
    void decision();
    void changeInfo();
    void transfer();
    void staffBiodata();
    void statusEvent(const QString& window, const QString& picked);
    void contractorDeletion();
    void temporaryDeletion();
    void fileMovement();

    // Borrowed, not owned: it points to the local Messages of everyRecordWindowSavesItsRecord and
    // is set only while a drive runs. A drive called in any other way would go through a null
    // pointer.
    Messages* m_boxes = nullptr;
};

// No window answers its opening on generated data with a message (a database refusal, a code it
// cannot find); a window that opens a dialog of its own has it closed.
void TestGeneratedOffice::everyWindowOpensWithoutARefusal()
{
    Messages boxes;
    Dialogs dialogs;
    // The answers are prepared once for the whole walk, not for each window, so eight is the
    // number of dialogs that all the windows together are provided for.
    for (int i = 0; i < 8; ++i)
        dialogs.then([](QDialog*) { return int(QDialog::Rejected); });
    QStringList refused;
    // The callback gets each window's name and charges it with the messages gathered so far.
    // Nothing fails inside the walk, so one run names each window that spoke, with its text.
    forEveryWindow(true, [&](const QString& name, QWidget*) {
        for (const MessageRecord& m : boxes.records())
            refused << name + QStringLiteral(": ") + m.text;
        // Emptied after each window, or its messages would be charged again to every window that
        // follows.
        boxes.clear();
    });
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
}

// The experience conditions, the criteria items and the qualifications take their keys from the
// database's counters, which the generator's own keys must not have overtaken.
void TestGeneratedOffice::theFirstNewRowsOfCountedKeysAreSaved()
{
    Messages boxes;
    // The generated office may already hold conditions, so the test takes the count before and
    // expects one more, not a fixed number.
    const qint64 conditions = generatedCount(QStringLiteral("SELECT COUNT(*) FROM regIndExp"));
    {
        // The block ends the window's life before the rows are counted again and the next windows
        // are opened.
        auto w = openRegistered<frmIndExp>(QStringLiteral("frmIndExp"));
        QVERIFY(w);
        w->cmdNew->click();
        // The row that New adds is taken to be the last one of the grid, whose index is one less
        // than the number of rows, the heading included: with 6 rows the new one is row 5.
        const int row = w->msfGrid->rows() - 1;
        w->msfGrid->setCurrentCell(row, 1);
        // findText gives -1 for a text the list does not hold, and the combo box then shows no
        // choice. A missing entry therefore comes to light at the count after the save, not on
        // this line.
        w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral(">")));
        w->msfGrid->setCurrentCell(row, 2);
        w->txtHidden->setText(QStringLiteral("15"));
        // The move back to column 1 leaves the cell in which 15 was typed, so that the value is
        // not still pending in the editor when Save is clicked.
        w->msfGrid->setCurrentCell(row, 1);
        w->cmdSave->click();
    }
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regIndExp")), conditions + 1);

    for (const auto& [name, text] :
         {std::pair{"frmQualificationMaster", "DEGREE IN LAW"}, std::pair{"frmCriteriaDetails", "PLANNER"}}) {
        auto w = openRegistered<frmGridMaster>(QLatin1String(name));
        QVERIFY(w);
        // A criteria item belongs to a type and a group, which have to be chosen before New. Type
        // 1 and group 34 are also the ones everyCodeWindowSavesANewRow uses, and criteriaWeights
        // looks for its column in group 34.
        if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
            items->cmbType->setCurrentIndex(items->cmbType->findData(1));
            items->cmbCrtGroup->setBoundValue(34);
        }
        MasterDriver d(w.get());
        // Drops what the opening and the choice of the group may have said, so the comparison
        // after the save judges only New, the typing and the save.
        boxes.clear();
        d.click("cmdNew");
        QVERIFY(d.typeNew(w->config().descField, QLatin1String(text)));
        d.click("cmdSave");
        QCOMPARE(boxes.texts(), QStringList{gridmaster::kSaved});
        // The table and the column come from the window's own configuration, so the same check
        // serves both windows. They are put into the text with arg because a placeholder can stand
        // only for a value, as it does for the description.
        QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                    .arg(w->config().table, w->config().descField),
                                {QLatin1String(text)}),
                 qint64(1));
    }
}

// An upgrading as vekgen writes it: found by its reference, edited and saved without a word but
// the notice of the save.
void TestGeneratedOffice::aGeneratedUpgradingIsSavedAsItStands()
{
    // The ORDER BY makes LIMIT 1 pick a definite application. Without it a database may return any
    // fitting row, and the engines could end up testing different ones.
    const QString ref = savedAsItStands<frmFstRegUpgrdApplicantDetails>(
        QStringLiteral("frmFstRegUpgrdApplicantDetails"),
        QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 12 AND cpLocCode = ? "
                       "ORDER BY npCtrId, npRegProcId LIMIT 1"),
        applicanttext::kSaved);
    QVERIFY(!ref.isEmpty());
}

// A registered contractor's file as vekgen writes it (the register row and the application it came
// from): found by its reference in the registered contractors' window, edited and saved without a
// word but the notice of the save.
void TestGeneratedOffice::aGeneratedRegisteredFileIsSavedAsItStands()
{
    // The join keeps only applications whose contractor has a register row, and type 13, the
    // temporary registration, is left out. The typing changes one telephone number, so there is
    // something new to find in the database afterwards.
    const QString ref = savedAsItStands<frmRegContDet>(
        QStringLiteral("frmRegContDet"),
        QStringLiteral("SELECT a.vCtrRefNo FROM regProcessing a JOIN regContractors c ON "
                       "c.cpLocCode = a.cpLocCode AND c.npCtrId = a.npCtrId WHERE a.cpLocCode = ? "
                       "AND a.npApplTypeId <> 13 ORDER BY a.npCtrId, a.npRegProcId LIMIT 1"),
        regcontdettext::kSaved,
        [](frmRegContDet& w) { w.txtHOTel->setText(QStringLiteral("0700 111 222")); });
    QVERIFY(!ref.isEmpty());
    // The notice alone would not show that anything was written. The new number, found in exactly
    // one row of this reference, shows that the save reached the database and did not add a second
    // row.
    QCOMPARE(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regfUDtls WHERE cpLocCode = ? AND vpRefNo = ? "
                                      "AND vTelePhone = '0700 111 222'"),
                       {kGeneratedOffice, ref}),
        qint64(1));
}

// A foreign contractor's temporary application as vekgen writes it, and the biodata of each of its
// directors: found by the reference (and the director), edited and saved without a word but the
// notice of the save.
void TestGeneratedOffice::aGeneratedTemporaryApplicationIsSavedAsItStands()
{
    const QString ref = savedAsItStands<frmTempRegApplicantDetails>(
        QStringLiteral("frmTempRegApplicantDetails"),
        QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npApplTypeId = 13 AND cpLocCode = ? "
                       "ORDER BY npCtrId, npRegProcId LIMIT 1"),
        tempregtext::kSaved);
    QVERIFY(!ref.isEmpty());

    DbError e;
    Messages boxes;
    QSqlQuery q(cnVEK().database());
    // The directors are read only after the application itself has been saved, so the loop works
    // on the rows as that save left them.
    QVERIFY(cnVEK().exec(q,
                         QStringLiteral("SELECT npSno FROM regTFURegShareholders WHERE cpLocCode = ? AND "
                                        "vfkRefNo = ? ORDER BY npSno"),
                         {kGeneratedOffice, ref}, &e));
    // All serials are collected before the first biodata window opens, so the loop does not depend
    // on a result that is still being read while the windows run their own statements.
    QStringList directors;
    while (q.next())
        directors << q.value(0).toString();
    // Pins the number of directors, so the loop below cannot pass by having nobody to go through.
    // The last check expects the same two.
    QCOMPARE(directors.size(), 2);
    for (const QString& sno : directors) {
        biodata::BiodataDriver d(biodata::kDirector);
        // Each director is judged alone: without clearing, the second would find the first one's
        // notice still in the list.
        boxes.clear();
        d.search(ref, sno);
        d.click("cmdEdit");
        d.click("cmdSave");
        QVERIFY2(boxes.texts() == QStringList{xtext::biodata::kSaved},
                 qPrintable(sno + QLatin1Char(' ') + boxes.texts().join(QLatin1Char('|'))));
    }
    // Both city columns must be filled for both directors after the save, so a biodata row that
    // lost or never had one of its cities makes the count fall below 2.
    QCOMPARE(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regPBDtls WHERE cpLocCode = ? AND vfkRefNo = ? "
                                      "AND nRACity IS NOT NULL AND nPoCityId IS NOT NULL"),
                       {kGeneratedOffice, ref}),
        qint64(2));
}

// Every code-table window of the generated office takes a new row as a clerk types it: a
// description (and the number the window asks for) saved with the notice of the save, stored once.
void TestGeneratedOffice::everyCodeWindowSavesANewRow()
{
    Messages boxes;
    // The loop does not stop at the first window that fails. Each one lands in one of the two
    // lists, so a single run tells about all of them.
    QStringList covered, failed;
    int n = 0;
    for (const QString& name : everyWindowName()) {
        // The names cover windows of every kind, and the pointer is null for one that is not built
        // on frmGridMaster. Such windows are skipped here; the list at the end makes sure that no
        // code table is skipped along with them.
        auto w = openRegistered<frmGridMaster>(name);
        if (!w)
            continue;
        if (auto* items = qobject_cast<frmCriteriaDetails*>(w.get())) {
            items->cmbType->setCurrentIndex(items->cmbType->findData(1));
            items->cmbCrtGroup->setBoundValue(34);
        }
        // The windows whose rows belong to a chosen parent: the home country, the first group.
        QString saved = gridmaster::kSaved;
        // The regions window ends its save with a notice of its own, so the expected text changes
        // together with the parent chosen for it.
        if (auto* regions = qobject_cast<frmRegion*>(w.get())) {
            regions->dcbCountry->setBoundValue(1);
            saved = region::kSaved;
        }
        if (auto* afterInspection = qobject_cast<frmAfterInspMaster*>(w.get()))
            afterInspection->cmbCrtGroup->setCurrentIndex(0);
        const GridMasterConfig& c = w->config();
        if (c.descField.isEmpty())
            continue; // a record window on the grid kit, not a code table
        // The number makes the description different for each window, as in GENERATED 1 and
        // GENERATED 2. The count of one stored row thus holds even if two windows write to the
        // same table.
        const QString text = QStringLiteral("GENERATED %1").arg(++n);
        MasterDriver d(w.get());
        boxes.clear();
        d.click("cmdNew");
        const int row = d.records();
        bool typed = d.type(row, c.descField, text);
        // The call stands before "&& typed" on purpose: the cell is typed even when an earlier one
        // failed, and the earlier failure is still kept. If the description gives false, the
        // number is typed all the same and typed stays false.
        if (!c.numberField.isEmpty())
            typed = d.type(row, c.numberField, QStringLiteral("7")) && typed;
        if (!c.flagField.isEmpty())
            typed = d.type(row, c.flagField, QStringLiteral("N")) && typed;
        // The names are compared in lower case, the way everyWindowName spells them, and
        // codeWindows below keeps to the same spelling. A name in mixed case would not match in
        // either place.
        if (name == QLatin1String("frmcriteriamaster")) { // a group neither of a checklist nor distributed
            for (const char* flag : {"cChkLstGrp", "cDistCrit"})
                typed = d.type(row, QLatin1String(flag), QStringLiteral("N")) && typed;
        }
        d.click("cmdSave");
        DbError e;
        const qint64 stored =
            cnVEK()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.descField),
                        {text}, &e)
                .toLongLong();
        // A window counts as covered only when three things agree: each cell took its text, the
        // notice of the save was all it said, and the description is stored exactly once. The
        // failure line shows all three, so the step that went wrong can be read from it.
        if (typed && boxes.texts() == QStringList{saved} && stored == 1)
            covered << name;
        else
            failed << QStringLiteral("%1: typed %2, stored %3, said %4")
                          .arg(name + QLatin1Char(' ') + c.table + QLatin1Char('.') + c.descField +
                               QLatin1Char(' ') + e.message())
                          .arg(typed)
                          .arg(stored)
                          .arg(boxes.texts().join(QLatin1Char('|')));
    }
    // The code tables kept through the grid kit, each met above.
    QStringList codeWindows{QStringLiteral("frmappltype"),        QStringLiteral("frmcntctstatus"),
                            QStringLiteral("frmcntrctclass"),     QStringLiteral("frmcountrymaster"),
                            QStringLiteral("frmcriteriadetails"), QStringLiteral("frmdocumentmaster"),
                            QStringLiteral("frmmregstatus"),      QStringLiteral("frmqualificationmaster"),
                            QStringLiteral("frmregstatus"),       QStringLiteral("frmafterinspmaster"),
                            QStringLiteral("frmcntrctcategory"),  QStringLiteral("frmcriteriamaster"),
                            QStringLiteral("frmregion")};
    // Checked before the two lists are compared, since a failed window is also missing from
    // covered. This way the test reports the reason and not merely a difference between lists.
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    // Both lists are sorted because the order of the names does not matter. The comparison works
    // in both directions: a listed window that was not met fails it, and so does a new window on
    // the grid kit with a description field until it is added to the list.
    covered.sort();
    codeWindows.sort();
    QCOMPARE(covered, codeWindows);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
}

using RecordWindowDrive = void (TestGeneratedOffice::*)();
// Lets the test table keep a pointer to a member function in a column. The alias gives the type
// one name that the macro, addColumn and QFETCH can share.
Q_DECLARE_METATYPE(RecordWindowDrive)

// Each record window of the office, driven through its own buttons to the record it exists for: a
// new one where it offers New, else the decision, answer, inspection or movement it records on a
// generated application, contractor or person. Every drive ends with the window's notice of the
// save and the row stored.
void TestGeneratedOffice::everyRecordWindowSavesItsRecord_data()
{
    QTest::addColumn<RecordWindowDrive>("drive");
    // The window's name is only the label of the row, under which it can be run alone. Which
    // window is really opened is decided by the drive, so the two must be kept in step by hand.
    const auto row = [](const char* window, RecordWindowDrive drive) { QTest::newRow(window) << drive; };
    row("frmContractorType", &TestGeneratedOffice::contractorType);
    row("frmControl", &TestGeneratedOffice::control);
    row("frmExpReq", &TestGeneratedOffice::expReq);
    row("frmFinReq", &TestGeneratedOffice::finReq);
    row("frmTypeClassAmountLimitPerContract", &TestGeneratedOffice::classLimit);
    row("frmMinTechQlfDirector", &TestGeneratedOffice::directorsQualification);
    row("frmRegCriteriaWeights", &TestGeneratedOffice::criteriaWeights);
    row("frmChecklistGroupDetail", &TestGeneratedOffice::checklistDefinition);
    row("frmReceiveApplForm", &TestGeneratedOffice::receipt);
    row("frmCheckListEntry", &TestGeneratedOffice::checklistEntry);
    row("frmCheckListAfterInsp", &TestGeneratedOffice::checklistAfterInspection);
    row("frmInspectionDetails", &TestGeneratedOffice::inspection);
    row("frmMBSub", &TestGeneratedOffice::submission);
    row("frmMgmtBoardApproval", &TestGeneratedOffice::decision);
    row("frmChangeInfo", &TestGeneratedOffice::changeInfo);
    row("frmTransCtrDet", &TestGeneratedOffice::transfer);
    row("frmPerBioDataStaff", &TestGeneratedOffice::staffBiodata);
    row("frmCntrctDRS", &TestGeneratedOffice::contractorDeletion);
    row("frmTempRegCtrDel", &TestGeneratedOffice::temporaryDeletion);
    row("frmFileMovementReg", &TestGeneratedOffice::fileMovement);
}

void TestGeneratedOffice::everyRecordWindowSavesItsRecord()
{
    QFETCH(RecordWindowDrive, drive);
    Messages boxes;
    // A QVERIFY or QCOMPARE that fails inside a drive returns from the drive only. Control comes
    // back here, so the pointer is reset before boxes goes out of scope, after a failed drive too.
    m_boxes = &boxes;
    (this->*drive)();
    m_boxes = nullptr;
}

// A new main type with two sub-types.
void TestGeneratedOffice::contractorType()
{
    ContractorTypeDriver d;
    d.click("cmdNew");
    d.typeHeader(QStringLiteral("ROADS AND BRIDGES"), QStringLiteral("7"));
    // A click turns the box over, so it is made only when the type is not active yet. An
    // unconditional click would switch off a type that starts out active.
    if (!d.active())
        d.control<QCheckBox>("chkActive")->click();
    d.control<QCheckBox>("chkSubType")->click();
    QVERIFY(d.addSub(QStringLiteral("ROADS")));
    QVERIFY(d.typeSub(d.subRows(), QStringLiteral("BRIDGES")));
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{contractortypetext::kSaved});
    // generatedCount serves here to read a key, not a count: the id of the new main type, known by
    // its description and by nMainTypeId = 0.
    const qint64 main = generatedCount(QStringLiteral(
        "SELECT npTypeId FROM regContrTypes WHERE vTypeDesc = 'ROADS AND BRIDGES' AND nMainTypeId = 0"));
    // The check also guards the next query. With an id of 0 it would count the main types, which
    // all carry 0 in nMainTypeId, instead of the two sub-types just entered.
    QVERIFY(main > 0);
    QCOMPARE(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regContrTypes WHERE nMainTypeId = ?"), {main}),
        qint64(2));
}

// Every main type has its reference numbers defined: the window deletes one and enters it anew.
void TestGeneratedOffice::control()
{
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM tblControlId WHERE cpLocCode = ? AND npCtrlId = 10 AND "
                       "vModuleID = 'REG'");
    // The definition must be there exactly once at the start; otherwise finding none after the
    // delete would prove nothing.
    QCOMPARE(generatedCount(sql, {kGeneratedOffice}), qint64(1));
    ControlDriver d;
    QVERIFY(d.choose(QStringLiteral("Mechanical"), controlModules().first().moduleId));
    // The answer is laid ready before the click because the question comes up while the click is
    // still being handled.
    m_boxes->answer(vb::Yes);
    d.click("cmdDelete");
    QCOMPARE(generatedCount(sql, {kGeneratedOffice}), qint64(0));
    // Removes what the deletion said, so that only the notice of the save is left to compare.
    m_boxes->clear();
    d.enter(3, QStringLiteral("HQ/"), QStringLiteral("MEC"), true, 10, QStringLiteral("000001"),
            QStringLiteral("0"));
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{controltext::kSaved});
    QCOMPARE(generatedCount(sql, {kGeneratedOffice}), qint64(1));
}

// A requirement window's New: a set dated today for the first main type, one amount typed.
void TestGeneratedOffice::requirement(RequirementWindow* w, const QString& tag)
{
    // A failed check here leaves only this helper, not its caller. The window belongs to the
    // caller, which keeps it alive for the whole call.
    QVERIFY(w);
    // Not every requirement window needs to have a currency list, hence the test for null. Where
    // there is one with nothing chosen, its first entry is taken before New.
    if (w->dcbCurrency && w->dcbCurrency->currentIndex() < 0)
        w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    typeIntoCell(w->msfGrid, w->txtHidden, w->msfGrid->fixedRows(), 1, QStringLiteral("12"));
    // Moving to the row below leaves the cell just typed into, so the amount is in the grid before
    // the save.
    w->msfGrid->setCurrentCell(w->msfGrid->fixedRows() + 1, 1);
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{reqtext::kSaved});
    // Both requirement windows store into this one table, told apart by nReqTag: 2 for frmExpReq
    // and 1 for frmFinReq. The check asks for at least one row, since a set may take several.
    QVERIFY(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regFinExpReq WHERE cpLocCode = ? AND nReqTag = ? "
                                      "AND dWef_date = ?"),
                       {kGeneratedOffice, tag, sqlDate(QDate::currentDate())}) > 0);
}

void TestGeneratedOffice::expReq()
{
    auto w = openRegistered<RequirementWindow>(QStringLiteral("frmExpReq"));
    requirement(w.get(), QStringLiteral("2"));
}

void TestGeneratedOffice::finReq()
{
    auto w = openRegistered<RequirementWindow>(QStringLiteral("frmFinReq"));
    requirement(w.get(), QStringLiteral("1"));
}

// The class limits of today, one amount typed; the financial requirements follow them.
void TestGeneratedOffice::classLimit()
{
    auto w = openRegistered<frmTypeClassAmountLimitPerContract>(
        QStringLiteral("frmTypeClassAmountLimitPerContract"));
    QVERIFY(w);
    if (w->dcbCurrency->currentIndex() < 0)
        w->dcbCurrency->setCurrentIndex(0);
    w->cmdNew->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    typeIntoCell(w->msfGrid, w->txtHidden, 1, 1, QStringLiteral("1500"));
    w->msfGrid->setCurrentCell(2, 1);
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{reqtext::kSaved});
    // One typed amount must give one row dated today. The count holds only as long as the
    // generated office has no class limit of its own with today's date.
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regClassLimit WHERE cpLocCode = ? AND dWef_date = ?"),
                 {kGeneratedOffice, sqlDate(QDate::currentDate())}),
             qint64(1));
}

// The directors' qualification of the first type, dated today.
void TestGeneratedOffice::directorsQualification()
{
    auto w = openRegistered<frmMinTechQlfDirector>(QStringLiteral("frmMinTechQlfDirector"));
    QVERIFY(w);
    w->cmdEdit->click();
    // The drive selects no cell itself: after Edit the list must already stand open in the grid.
    // If it does not, the window's own messages are shown as the reason.
    QVERIFY2(w->cmb1->isVisible(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("Degree in Engineering")));
    w->msfGrid->setCurrentCell(2, 1);
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{reqtext::kSaved});
    // What is stored is the key of the qualification, not its text: 9001 is the key expected for
    // the entry chosen above.
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regDirMinTechQlf WHERE cpLocCode = ? AND "
                                           "nfkQlfId = 9001"),
                            {kGeneratedOffice}),
             qint64(1));
}

// A weight set of today for the key staff of the first type and class.
void TestGeneratedOffice::criteriaWeights()
{
    auto w = openRegistered<frmRegCriteriaWeights>(QStringLiteral("frmRegCriteriaWeights"));
    QVERIFY(w);
    w->dcbContractorType->setCurrentIndex(w->dcbContractorType->findData(1));
    w->dcbContrClass->setCurrentIndex(w->dcbContrClass->findData(1));
    w->dcbCriteriaGroup->setCurrentIndex(w->dcbCriteriaGroup->findData(34));
    // The column is found by its heading, so the drive does not depend on the order of the items.
    // The search starts at 1, past the first column, and the bound is tested before the heading is
    // read. If the heading is missing, engineer ends equal to cols() and the check after the loop
    // fails.
    int engineer = 1;
    while (engineer < w->msfGrid->cols() &&
           w->msfGrid->textMatrix(0, engineer) != QLatin1String("Site Engineer"))
        ++engineer;
    QVERIFY(engineer < w->msfGrid->cols());
    w->dtpEffDate->setDate(QDate::currentDate());
    w->cmdEdit->click();
    // The two values go into rows 1 and 2 of the same column. The query below looks for the first
    // one, as nWeight = 3 on the item with key 1001.
    typeIntoCell(w->msfGrid, w->txtHidden, 1, engineer, QStringLiteral("3"));
    typeIntoCell(w->msfGrid, w->txtHidden, 2, engineer, QStringLiteral("0.7"));
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{weighttext::kSaved});
    QCOMPARE(
        generatedCount(QStringLiteral("SELECT COUNT(*) FROM regMinCritWghts h JOIN regMinCritWghtDtls d ON "
                                      "d.nfkMinCrtrWtID = h.npMinCrtrWtID WHERE h.cpLocCode = ? AND "
                                      "h.nfkTypeId = 1 AND h.nfkClassId = 1 AND h.nfkCritGrpId = 34 AND "
                                      "h.dwef_date = ? AND d.npfkCrtrGrpDtlID = 1001 AND d.nWeight = 3"),
                       {kGeneratedOffice, sqlDate(QDate::currentDate())}),
        qint64(1));
}

// The documents asked of first registrations of local applicants, a new version of today.
void TestGeneratedOffice::checklistDefinition()
{
    auto w = openRegistered<frmChecklistGroupDetail>(QStringLiteral("frmChecklistGroupDetail"));
    QVERIFY(w);
    w->dcbApplType->setCurrentIndex(w->dcbApplType->findData(11));
    w->dcbContCat->setCurrentIndex(w->dcbContCat->findData(1));
    w->cbGrpName->setCurrentIndex(w->cbGrpName->findText(QStringLiteral("documents")));
    // Choosing an entry from code does not send the signal a combo box gives for a choice made by
    // the user, so the drive calls the window's handler itself.
    w->cbGrpName_Click();
    w->dtpEffDate->setDate(QDate::currentDate());
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    const int row = rowWith(w->msfGrid, 0, QStringLiteral("Tax clearance"));
    // Row 0 is the heading, so only a result above 0 is a document that can be clicked.
    QVERIFY(row > 0);
    clickCell(w->msfGrid, row, 1);
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{chkgrptext::kSaved});
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regCheckList WHERE nfkApplTypeId = 11 AND "
                                           "nfkCategoryId = 1 AND dWef_date = ?"),
                            {sqlDate(QDate::currentDate())}),
             qint64(1));
}

// A first registration received on a manual receipt: its reference number from the office's
// definition of the type, the status 11 written.
void TestGeneratedOffice::receipt()
{
    auto w = openRegistered<frmReceiveApplForm>(QStringLiteral("frmReceiveApplForm"));
    QVERIFY(w);
    w->chkManRec->setChecked(true);
    w->txtRecptno->setText(QStringLiteral("MR-1"));
    w->cmdNew->click();
    // setBoundValue tells whether the list offers the key. Checking it names the list that lacks
    // the entry, where otherwise only the save would fail later.
    QVERIFY(w->dcbApplType->setBoundValue(11));
    QVERIFY(w->dcbCntrctCat->setBoundValue(1));
    w->cmbCntrctType->setCurrentIndex(w->cmbCntrctType->findText(QStringLiteral("Civil")));
    QVERIFY(w->dcbCntrctClass->setBoundValue(3));
    w->txtAppName->setText(QStringLiteral("Zawadi Builders Ltd"));
    w->txtAppAddr->setPlainText(QStringLiteral("P.O. Box 5, Tanga"));
    // The reference is asked for only after the type, the category and the class are chosen,
    // because it is made up from the office's definition for the type. An empty label afterwards
    // means that the window declined, and its messages say why.
    w->cmdGenRef->click();
    QVERIFY2(!w->lblRefno->text().isEmpty(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{receipttext::kSaved});
    // The expected reference is built here from its parts. The number is the one after the last
    // generated application, padded to six digits: with 40 generated applications it would be
    // 000041, followed by the current year and the mark CIV. The join also requires that status 11
    // was written for that same application.
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regProcessing p JOIN regAppStatuses s ON "
                                "s.cpLocCode = p.cpLocCode AND s.npCtrId = p.npCtrId AND s.npRegProcId = "
                                "p.npRegProcId AND s.npStatusCode = 11 WHERE p.vReceiptNo = 'MR-1' AND "
                                "p.vCtrRefNo = ?"),
                 {QStringLiteral("HQ-3/%1/%2/CIV")
                      .arg(kGeneratedApplications + 1, 6, 10, QLatin1Char('0'))
                      .arg(QDate::currentDate().year())}),
             qint64(1));
}

// The checklist of an application only received: every document handed in, complete (status 15).
void TestGeneratedOffice::checklistEntry()
{
    const QString ref = applicationAt(11);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmCheckListEntry>(QStringLiteral("frmCheckListEntry"));
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    FlexGrid* marks = w->msfGrid;
    // The loop relies on this layout: row 0 is the heading, row 1 the group and rows 2 to 4 the
    // documents. A change in the generated checklist is caught here, before the clicks land on the
    // wrong rows.
    QCOMPARE(marks->rows(), 5); // the heading, the group and its three documents
    for (int r = 2; r <= 4; ++r) {
        clickCell(marks, r, ChecklistAnswerGrid::kSubmitted);
        clickCell(marks, r, ChecklistAnswerGrid::kDate);
    }
    // The click on the item column leaves the last date cell before the save, as the other grid
    // drives leave their cells.
    clickCell(marks, 2, ChecklistAnswerGrid::kItem);
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{entrytext::kSaved});
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtls c JOIN regProcessing p ON "
                                "p.cpLocCode = c.cpLocCode AND p.npCtrId = c.npCtrId AND p.npRegProcId = "
                                "c.npRegProcId WHERE p.vCtrRefNo = ? AND c.bSubmitted = 1"),
                 {ref}),
             qint64(3));
    // No one types the status: the window writes 15 by itself once all three documents are handed
    // in. This is the status from which the inspection drive starts.
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regProcessing p JOIN regAppStatuses s ON "
                                "s.cpLocCode = p.cpLocCode AND s.npCtrId = p.npCtrId AND s.npRegProcId = "
                                "p.npRegProcId WHERE p.vCtrRefNo = ? AND s.npStatusCode = 15"),
                 {ref}),
             qint64(1));
}

// The after-inspection checklist of an evaluated application: the staff certificates seen.
void TestGeneratedOffice::checklistAfterInspection()
{
    const QString ref = applicationAt(20);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmCheckListAfterInsp>(QStringLiteral("frmCheckListAfterInsp"));
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdSearch->click();
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    const int row = rowWith(w->msfGrid, ChecklistAnswerGrid::kItem, QStringLiteral("Staff certificates"));
    QVERIFY(row > 0);
    // The answer is set through the grid's answer object in one call, not by clicking cell after
    // cell as in checklistEntry. The values stand for the mark, the date, the remark and one cell
    // left empty.
    w->answers()->setCells(row,
                           {QStringLiteral("Y"), QDate::currentDate(), QStringLiteral("seen"), QString()});
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{entrytext::kSaved});
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regAppChkLstDtlsAfterInsp WHERE cpLocCode = ? AND "
                                "vfkRefNo = ? AND bSubmitted = 1"),
                 {kGeneratedOffice, ref}),
             qint64(1));
}

// The inspection of an application whose checklist is complete.
void TestGeneratedOffice::inspection()
{
    // Status 15 is the one checklistEntry ends with, so the application stands where an inspection
    // can begin. New must enable Save before the tabs are filled.
    const QString ref = applicationAt(15);
    QVERIFY(!ref.isEmpty());
    inspection::Window d;
    d.f()->txtRefNo->setText(ref);
    d.click("cmdNew");
    QVERIFY2(d.f()->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    d.fillTabs();
    QVERIFY(d.f()->dcbOLTown->setBoundValue(1));
    d.inspectEveryRow();
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{inspectiontext::kSaved});
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regAppInspection WHERE cpLocCode = ? AND "
                                           "vfkRefNo = ?"),
                            {kGeneratedOffice, ref}),
             qint64(1));
}

// An evaluated application submitted to the management (status 25).
void TestGeneratedOffice::submission()
{
    const QString ref = applicationAt(20);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmMBSub>(QStringLiteral("frmMBSub"));
    QVERIFY(w);
    // The choice of the management comes before Search, so that the list is filled for it and the
    // application can be found there by its reference in column 1.
    w->optMgmt->click();
    w->cmdSearch->click();
    const int row = rowWith(w->msfGrid, 1, ref);
    QVERIFY2(row > 0, qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    w->cmdEdit->click();
    w->msfGrid->setCurrentCell(row, 5);
    // Setting the current cell from code is not a mouse click, so the handler that marks the row
    // is called directly. It works on the current cell, which therefore has to be set first.
    w->msfGrid_Click();
    w->cmdSave->click();
    QCOMPARE(m_boxes->texts(), QStringList{xtext::board::kSaved});
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regProcessing p JOIN regAppStatuses s ON "
                                "s.cpLocCode = p.cpLocCode AND s.npCtrId = p.npCtrId AND s.npRegProcId = "
                                "p.npRegProcId WHERE p.vCtrRefNo = ? AND s.npStatusCode = 25"),
                 {ref}),
             qint64(1));
}

// The management's decision on an application submitted to it (status 30).
void TestGeneratedOffice::decision()
{
    const QString ref = applicationAt(25);
    QVERIFY(!ref.isEmpty());
    // The list of the approval window is searched by contractor and serial, so both are looked up
    // for the reference first. Neither is enough alone: a contractor may have several
    // applications, as the transfer drive shows, and the serial is only one part of the key.
    const QString ctr =
        generatedText(QStringLiteral("SELECT npCtrId FROM regProcessing WHERE vCtrRefNo = ?"), {ref});
    const QString serial =
        generatedText(QStringLiteral("SELECT npRegProcId FROM regProcessing WHERE vCtrRefNo = ?"), {ref});
    auto w = openRegistered<frmMgmtBoardApproval>(QStringLiteral("frmMgmtBoardApproval"));
    QVERIFY(w);
    w->optMgmt->click();
    w->cmdSearch->click();
    // The pending applications by contractor (column 7) and serial (6).
    int row = -1;
    // The search ends at the first row in which both columns match. If there is none, row stays at
    // -1 and the check after the loop fails.
    for (int r = 1; r < w->msfGrid->rows() && row < 0; ++r)
        if (w->msfGrid->textMatrix(r, 7) == ctr && w->msfGrid->textMatrix(r, 6) == serial)
            row = r;
    QVERIFY2(row > 0, qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    w->cmdNew->click();
    w->msfGrid->setCurrentCell(row, 3);
    w->dcb1->setCurrentIndex(w->dcb1->findText(QStringLiteral("3")));
    // The value chosen in the list is handed to the grid explicitly before the current cell moves
    // on to column 4. The same is done for the decision itself before the save.
    CommitCellEditor(w->msfGrid, w->dcb1);
    w->msfGrid->setCurrentCell(row, 4);
    w->cmb1->setCurrentIndex(w->cmb1->findText(QStringLiteral("Approved")));
    CommitCellEditor(w->msfGrid, w->cmb1);
    w->txtMeetDtls->setText(QStringLiteral("Management meeting"));
    w->cmdSave->click();
    // The other pending applications are named as left undecided.
    QCOMPARE(m_boxes->texts().constLast(), xtext::board::kSaved);
    // The first message may name applications, while the notice of the save comes last. The one
    // decided here must not be among those named as undecided, which would mean that its row was
    // not taken as complete.
    QVERIFY(!m_boxes->texts().constFirst().contains(ref));
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regProcessing p JOIN regAppStatuses s ON "
                                "s.cpLocCode = p.cpLocCode AND s.npCtrId = p.npCtrId AND s.npRegProcId = "
                                "p.npRegProcId WHERE p.vCtrRefNo = ? AND s.npStatusCode = 30"),
                 {ref}),
             qint64(1));
}

// A first registration's firm renamed.
void TestGeneratedOffice::changeInfo()
{
    // The second argument narrows the search to type 11, the first registration, among the
    // applications at status 15.
    const QString ref = applicationAt(15, 11);
    QVERIFY(!ref.isEmpty());
    auto w = openRegistered<frmChangeInfo>(QStringLiteral("frmChangeInfo"));
    QVERIFY(w);
    w->txtRefNo->setText(ref);
    w->cmdEdit->click();
    QVERIFY2(w->cmdSave->isEnabled(), qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    w->txtChgName->setText(QStringLiteral("Renamed Works Ltd"));
    m_boxes->answer(vb::Yes);
    w->cmdSave->click();
    // Only the last message is compared, because the window asks its question first and that
    // question is in the list too.
    QCOMPARE(m_boxes->texts().constLast(), changeinfo::kChanged);
    // The class is the one the reference was issued under: the reference stays.
    QCOMPARE(w->txtRefNo->text(), ref);
    QCOMPARE(generatedText(QStringLiteral("SELECT vAppName FROM regProcessing WHERE vCtrRefNo = ?"), {ref}),
             QStringLiteral("Renamed Works Ltd"));
}

// A contractor's referees and bankers carried from his first application to his second.
void TestGeneratedOffice::transfer()
{
    DbError e;
    QSqlQuery q(cnVEK().database());
    // The table is joined with itself to find two applications of one contractor: b has the higher
    // serial and a different reference. The order makes the first such pair a definite one.
    QVERIFY(cnVEK().exec(
        q,
        QStringLiteral("SELECT a.vCtrRefNo, b.vCtrRefNo FROM regProcessing a JOIN regProcessing b ON "
                       "b.cpLocCode = a.cpLocCode AND b.npCtrId = a.npCtrId AND b.npRegProcId > "
                       "a.npRegProcId AND b.vCtrRefNo <> a.vCtrRefNo WHERE a.cpLocCode = ? ORDER BY "
                       "a.npCtrId, a.npRegProcId, b.npRegProcId LIMIT 1"),
        {kGeneratedOffice}, &e));
    QVERIFY2(q.next(), qPrintable(e.message()));
    // Trimmed so that blanks with which a column may fill up a short reference are not typed into
    // the window.
    const QString from = q.value(0).toString().trimmed(), to = q.value(1).toString().trimmed();
    // Releases the result before the window runs its own statements on the same connection.
    q.finish();
    auto w = openRegistered<frmTransCtrDet>(QStringLiteral("frmTransCtrDet"));
    QVERIFY(w);
    w->txtRefNo->setText(from);
    w->txtTransRefNo->setText(to);
    w->chkReferee->setChecked(true);
    w->chkCashBank->setChecked(true);
    // Three consents are laid ready before the click, for the questions the transfer may ask while
    // the click is being handled.
    for (int i = 0; i < 3; ++i)
        m_boxes->answer(vb::Yes);
    w->cmdTrans->click();
    QCOMPARE(m_boxes->texts().constLast(), xtext::transfer::kSucceeded);
    // The name is read from the first application and looked for under the second, so the check
    // does not depend on what the generator called the referee. Exactly one row must have arrived.
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regFUReferees WHERE vfkRefNo = ? AND vRefName = ?"),
                 {to, generatedText(QStringLiteral("SELECT vRefName FROM regFUReferees WHERE vfkRefNo = ?"),
                                    {from})}),
             qint64(1));
}

// The biodata of an application's key staff member.
void TestGeneratedOffice::staffBiodata()
{
    const QString ref = applicationAt(15);
    QVERIFY(!ref.isEmpty());
    // The lowest serial makes the choice definite when the application has several staff members.
    const QString sno = generatedText(
        QStringLiteral("SELECT MIN(npSno) FROM regFUStaff WHERE cpLocCode = ? AND vfkRefNo = ?"),
        {kGeneratedOffice, ref});
    biodata::BiodataDriver d(biodata::kStaff);
    d.search(ref, sno);
    d.click("cmdEdit");
    d.type(QStringLiteral("txtYrExp"), QStringLiteral("12"));
    d.type(QStringLiteral("txtPassportNo"), QStringLiteral("P-77"));
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{xtext::biodata::kSaved});
    // The passport number is read back by reference and serial together, so it must have been
    // stored for this very person and not for a colleague on the same application.
    QCOMPARE(generatedText(
                 QStringLiteral("SELECT vPPortNo FROM regStaffPbDtls WHERE cpLocCode = ? AND vfkRefNo = ? "
                                "AND npSno = ?"),
                 {kGeneratedOffice, ref, sno}),
             QStringLiteral("P-77"));
}

// A suspension of today of `picked` (a registration number or a temporary registration's
// reference), chosen from the window's list; what it does to the contractor is the window's own
// suite's.
void TestGeneratedOffice::statusEvent(const QString& window, const QString& picked)
{
    // The callers take a MIN, which gives a row with a null value even when nothing fits. An empty
    // text therefore means that the generated office has no contractor of the kind needed.
    QVERIFY(!picked.isEmpty());
    auto w = openRegistered<StatusEventsWindow>(window);
    QVERIFY(w);
    reg::StatusDriver d(w.get());
    d.chooseDate(QDate::currentDate());
    d.chooseKind(QStringLiteral("SUSPENDED"));
    d.click("cmdNew");
    QStringList offered;
    // The picker also fills offered with what its list held, so a failure shows the choices that
    // were there instead of the one that was missing.
    QVERIFY2(d.pick(d.records(), picked, &offered), qPrintable(offered.join(QLatin1Char('|'))));
    QVERIFY(d.type(0, "VRemarks", QStringLiteral("Fees unpaid")));
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{gridmaster::kSaved});
    // The 15 here is a contractor's status in npCtrStatusID, the one stored for SUSPENDED. It has
    // nothing to do with status 15 of an application, which stands in npStatusCode of another
    // table.
    QCOMPARE(generatedCount(QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses WHERE cpLocCode = ? AND "
                                           "vpRegNoId = ? AND npCtrStatusID = 15 AND dStatus_date = ? AND "
                                           "VRemarks = 'Fees unpaid'"),
                            {kGeneratedOffice, picked, sqlDate(QDate::currentDate())}),
             qint64(1));
}

// An active registered contractor.
void TestGeneratedOffice::contractorDeletion()
{
    statusEvent(
        QStringLiteral("frmCntrctDRS"),
        generatedText(QStringLiteral("SELECT MIN(vpRegNoId) FROM regContractors WHERE cpLocCode = ? AND "
                                     "bActive = 1"),
                      {kGeneratedOffice}));
}

// A foreign contractor's temporary registration.
void TestGeneratedOffice::temporaryDeletion()
{
    // The temporary registration is known by its reference and not by a registration number.
    // statusEvent can treat both alike because the chosen text is stored in vpRegNoId in either
    // case.
    statusEvent(
        QStringLiteral("frmTempRegCtrDel"),
        generatedText(QStringLiteral("SELECT MIN(vCtrRefNo) FROM regProcessing WHERE cpLocCode = ? AND "
                                     "npApplTypeId = 13"),
                      {kGeneratedOffice}));
}

// A file sent by the signed-in clerk (an employee) to another employee.
void TestGeneratedOffice::fileMovement()
{
    const QString ref = applicationAt(15);
    QVERIFY(!ref.isEmpty());
    reg::MovementUsers users;
    // Signs in anew as a user tied to employee 3, before the window is opened, because the sender
    // of a movement is the signed-in clerk and is not typed anywhere in this drive.
    signIn(kGeneratedOffice, users.add(QStringLiteral("sam"), QStringLiteral("3"), false, kGeneratedOffice));
    auto w = openRegistered<frmFileMovementReg>(QStringLiteral("frmFileMovementReg"));
    QVERIFY(w);
    reg::MovementDriver d(w.get());
    d.search(ref);
    d.chooseKind(QStringLiteral("Application Form"));
    d.click("cmdNew");
    const int row = d.records();
    QVERIFY2(d.type(row, "dSent_Date", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))),
             qPrintable(m_boxes->texts().join(QLatin1Char('|'))));
    QVERIFY(d.type(row, "vSenderRemarks", QStringLiteral("for approval")));
    QVERIFY(d.pick(row, "Receiver", 7));
    d.click("cmdSave");
    QCOMPARE(m_boxes->texts(), QStringList{gridmaster::kSaved});
    // Sender 3 comes from the sign-in above and receiver 7 from the pick, so the row shows that
    // both ends of the movement were stored the right way round.
    QCOMPARE(generatedCount(
                 QStringLiteral("SELECT COUNT(*) FROM regFileMvmtDtls WHERE cpLocCode = ? AND vRefNo = ? "
                                "AND nfkSenderId = 3 AND nfkSentto = 7"),
                 {kGeneratedOffice, ref}),
             qint64(1));
}

VEK_TEST_MAIN(TestGeneratedOffice)
#include "tst_generatedoffice.moc"
