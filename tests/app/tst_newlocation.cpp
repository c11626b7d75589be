// A new location made ready as the README's steps for a new location say, each step as written:
// the masters made at head office by a clerk of its own; the administrator adds the branch and its
// clerk with the commands the README gives; the clerk, signed in with his own role, enters the
// branch's reference numbers by the labels the README quotes and its checklist, receives an
// application numbered from the start number, completes its checklist (status 15), with a sub-type
// of the office's, and answers its after-inspection checklist from the office's items. Head
// office's checklist of the same date stays as its clerk saved it.

#include "ApplicationRoad.h"
#include "EveryWindow.h"
#include "ReadmeSetup.h"
#include "StoredRecordDrives.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/masters/ContractorTypeDriver.h"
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
#include "masters/frmControl.h"
#include "platform/db/SqlValues.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/FlexGrid.h"
#include "shell/EffDatePicker.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

namespace vek::test {

namespace {

const QString kHead = QStringLiteral("HQ");
const QString kBranch = QStringLiteral("BR2");
const QStringList kItems{QStringLiteral("Company registration"), QStringLiteral("Tax certificate")};
const QStringList kAfterItems{QStringLiteral("Site photographs"), QStringLiteral("Workshop lease")};
const QString kNewLocation = QStringLiteral("### A new location");
// The password the branch's clerk is given, and the SQLite office's first administrator's.
const QString kBranchPassword = QStringLiteral("branch-clerk-password-1");
const QString kBossPassword = QStringLiteral("boss-password-1");

// The commands of vekreg-admin, as its --help lists them.
QStringList adminCommands()
{
    const ToolRun help = runTool(QStringLiteral("vekreg-admin"), {QStringLiteral("--help")}, {});
    static const QRegularExpression command(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
    QStringList commands;
    bool listed = false;
    for (const QString& line : help.out.split(u'\n')) {
        if (line.startsWith(QLatin1String("Options:")))
            break;
        listed = listed || line.startsWith(QLatin1String("Commands:"));
        if (!listed || !line.startsWith(QLatin1String("  ")))
            continue;
        for (const QString& part : line.split(u'|'))
            if (const QString word = part.trimmed().section(u' ', 0, 0); command.match(word).hasMatch())
                commands << word;
    }
    return commands;
}

// The vekreg-admin commands a README item gives in its quoted code (each code that starts with a
// command of the tool), as the shell splits them.
QList<QStringList> adminCommandsOf(const QStringList& item)
{
    const QStringList commands = adminCommands();
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    QList<QStringList> given;
    for (auto it = code.globalMatch(item.join(u' ')); it.hasNext();)
        if (const QStringList words = shellWords(it.next().captured(1));
            !words.isEmpty() && commands.contains(words.first()))
            given << words;
    return given;
}

// The widget a label names: the one beside it in its grid.
QWidget* fieldBeside(QLabel* label)
{
    for (QGridLayout* grid : label->parentWidget()->findChildren<QGridLayout*>()) {
        const int at = grid->indexOf(label);
        if (at < 0)
            continue;
        int row = 0, col = 0, rows = 0, cols = 0;
        grid->getItemPosition(at, &row, &col, &rows, &cols);
        if (QLayoutItem* beside = grid->itemAtPosition(row, col + cols))
            return beside->widget();
    }
    return nullptr;
}

// Whether `caption` is shown by a control of `window`: a label, a button or option, or an item of
// a list.
bool showsCaption(QWidget* window, const QString& caption)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == caption)
            return true;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == caption)
            return true;
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->findText(caption) >= 0)
            return true;
    return false;
}

// Enters in Control Number (`window`) a definition of the contractor type `type` as step 2 of the
// README's steps for a new location names it: New; every caption the step quotes is one the window
// shows; the layout "None", one the step offers; each `"Label": value` goes into the field beside
// that label (a quoted item chosen from its list, the contractor type chosen, the number the clause
// gives typed), in the step's order; Save. `typed` gets each number typed, by its label.
void enterAsTheReadmeSays(QWidget* window, qint64 type, QHash<QString, QString>* typed)
{
    QString problem;
    QString step = readmeNumberedItem(kNewLocation, 2, &problem).join(u' ').simplified();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const qsizetype save = step.indexOf(QLatin1String("; Save."));
    QVERIFY2(save > 0, qPrintable(QStringLiteral("step 2 ends its entry with no Save: ") + step));
    step.truncate(save);
    QVERIFY2(step.contains(QLatin1String("Masters, Control Number")), qPrintable(step));
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList captions;
    for (auto it = quoted.globalMatch(step); it.hasNext();)
        captions << it.next().captured(1);
    for (const QString& caption : std::as_const(captions))
        QVERIFY2(
            showsCaption(window, caption),
            qPrintable(
                QStringLiteral("step 2 quotes \"%1\", which Control Number does not show").arg(caption)));
    QVERIFY2(captions.contains(QLatin1String("None")), qPrintable(step));

    WindowDriver d(window);
    d.click("cmdNew");
    const QList<QRadioButton*> options = window->findChildren<QRadioButton*>();
    const auto none = std::find_if(options.cbegin(), options.cend(),
                                   [](const QRadioButton* b) { return b->text() == QLatin1String("None"); });
    QVERIFY(none != options.cend());
    (*none)->click();
    static const QRegularExpression clause(QStringLiteral("\"([^\"]+)\":\\s*([^;]*)"));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = clause.globalMatch(step); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString label = m.captured(1);
        const QString value = m.captured(2).trimmed();
        QLabel* shown = nullptr;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == label)
                shown = l;
        QVERIFY2(shown, qPrintable(QStringLiteral("step 2 enters \"%1\", a label Control Number does "
                                                  "not show")
                                       .arg(label)));
        QWidget* field = fieldBeside(shown);
        QVERIFY2(field, qPrintable(label));
        if (auto* list = qobject_cast<DataCombo*>(field)) {
            list->setBoundValue(type);
        } else if (auto* items = qobject_cast<QComboBox*>(field)) {
            const QString item = quoted.match(value).captured(1);
            QVERIFY2(items->findText(item) >= 0, qPrintable(label + QStringLiteral(": ") + value));
            items->setCurrentIndex(items->findText(item));
        } else if (auto* box = qobject_cast<QLineEdit*>(field)) {
            QStringList numbers;
            for (auto n = digits.globalMatch(value); n.hasNext();)
                numbers << n.next().captured();
            numbers.removeDuplicates();
            QVERIFY2(numbers.size() == 1,
                     qPrintable(QStringLiteral("step 2 gives \"%1\" no one number: %2").arg(label, value)));
            QTest::keyClicks(box, numbers.first());
            typed->insert(label, numbers.first());
        } else {
            QFAIL(qPrintable(label + QStringLiteral(" names a field the test cannot fill")));
        }
    }
    d.click("cmdSave");
}

} // namespace

class TestNewLocation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { everyWindowName(); }
    void initTestCase_data() { addEngines(); }
    void init() { useFreshDatabase(); }

    void aBranchCompletesItsChecklistsFromTheMastersHeadOfficeMade();

private:
    // Runs the vekreg-admin commands of the README's step 1 for a new location, each as written but
    // for the data source and the administrator (m_asAdmin) and the clerk's user id (`clerk`'s),
    // the administrator's password and the clerk's (twice, where a command asks for a new one) on
    // their input: each must end well.
    void addTheBranchAsTheReadmeSays(const ServerUser& clerk);

    ServerUser m_admin;
    QStringList m_asAdmin; // the data source and administrator before every command
};

void TestNewLocation::addTheBranchAsTheReadmeSays(const ServerUser& clerk)
{
    const bool pg = currentEngine() == Engine::PostgreSQL;
    const DataSource ds = pg ? userlessDataSource() : currentDataSource();
    if (pg) {
        m_admin = serverChief();
    } else {
        // An office on SQLite has its first administrator before anything else.
        m_admin = {QStringLiteral("boss"), kBossPassword};
        const ToolRun first =
            runTool(QStringLiteral("vekreg-admin"),
                    {QStringLiteral("--data-source"), ds.toString(), QStringLiteral("--password-stdin"),
                     QStringLiteral("add-user"), m_admin.id, QStringLiteral("--location"), kHead},
                    {m_admin.password, m_admin.password});
        QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
    }
    m_asAdmin = QStringList{QStringLiteral("--data-source"), ds.toString(),
                            QStringLiteral("--password-stdin"), QStringLiteral("--admin"), m_admin.id};

    QString problem;
    const QList<QStringList> commands = adminCommandsOf(readmeNumberedItem(kNewLocation, 1, &problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(!commands.isEmpty(), "the README's step 1 for a new location gives no command of vekreg-admin");
    QString readmeClerk;
    for (const QStringList& words : commands)
        if (words.first() == QLatin1String("add-user") && words.size() > 1)
            readmeClerk = words.at(1);
    QVERIFY2(!readmeClerk.isEmpty(), "the README's step 1 for a new location adds no clerk");
    for (QStringList words : commands) {
        const QString given = words.join(u' ');
        for (QString& word : words)
            if (word.compare(readmeClerk, Qt::CaseInsensitive) == 0)
                word = clerk.id;
        const qsizetype location = words.indexOf(QLatin1String("--location"));
        if (words.first() == QLatin1String("add-user"))
            QVERIFY2(location > 0 && words.value(location + 1) == kBranch, qPrintable(given));
        QStringList input{m_admin.password};
        if (words.first() == QLatin1String("add-user") || words.first() == QLatin1String("set-password"))
            input << clerk.password << clerk.password;
        const ToolRun run = runTool(QStringLiteral("vekreg-admin"), m_asAdmin + words, input);
        QVERIFY2(run.exitCode == 0,
                 qPrintable(QStringLiteral("vekreg-admin %1, as the README's step 1 gives it: %2%3")
                                .arg(given, run.out, run.err)));
    }
}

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
    const bool pg = currentEngine() == Engine::PostgreSQL;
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

    // 2. The administrator adds the branch and its clerk with the commands of the README's step 1,
    //    each as written: the test's data source, its administrator and a user id of the test's own
    //    for the clerk standing in, and the passwords the commands ask for given on their input.
    const ServerUser branchUser{pg ? serverUserId(QStringLiteral("clerk2")) : QStringLiteral("clerk2"),
                                kBranchPassword};
    VEK_STEP(addTheBranchAsTheReadmeSays(branchUser));
    const ToolRun users = runTool(QStringLiteral("vekreg-admin"),
                                  m_asAdmin + QStringList{QStringLiteral("list-users")}, {m_admin.password});
    QVERIFY2(users.exitCode == 0, qPrintable(users.out + users.err));
    QStringList listed;
    for (const QString& line : users.out.split(u'\n'))
        if (line.section(u'\t', 0, 0).compare(branchUser.id, Qt::CaseInsensitive) == 0)
            listed = line.split(u'\t').mid(1, 3);
    QCOMPARE(listed, (QStringList{kBranch, QStringLiteral("active"), QStringLiteral("REG")}));

    // 3. The branch's clerk, signed in at the branch with his own role, enters the branch's reference
    //    numbers in Masters, Control Number, by the labels the README's step 2 quotes.
    signInAsUser(branchUser, kBranch);
    const QString branchClerk = branchUser.id;
    QVERIFY(branchClerk.compare(headClerk, Qt::CaseInsensitive) != 0);
    boxes.clear();
    QHash<QString, QString> typed;
    {
        auto w = openRegistered<frmControl>(QStringLiteral("frmControl"));
        QVERIFY(w);
        VEK_STEP(enterAsTheReadmeSays(w.get(), type, &typed));
        QCOMPARE(boxes.last().text, controltext::kSaved);
    }
    const QString start = typed.value(QStringLiteral("Start Number"));
    QVERIFY2(!start.isEmpty() && typed.contains(QStringLiteral("Increment No.")),
             "the README's step 2 gives no start number or no count of numbers issued");
    QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM tblControlId WHERE cpLocCode = ? AND npCtrlId = ? "
                                   "AND vModuleID = 'REG' AND nSqStartNo = ? AND nLastIncreNo = ?"),
                    {kBranch, type, start, typed.value(QStringLiteral("Increment No.")).toLongLong()}),
             1);

    // 4. The branch's checklist, Masters, Checklist Group Details: the same choice and date shows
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

    // 5. An application received at the branch: the first of a new location takes the start number.
    {
        auto w = openRegistered<frmReceiveApplForm>(QStringLiteral("frmReceiveApplForm"));
        w->chkManRec->setChecked(true);
        w->txtRecptno->setText(QStringLiteral("BR2-R-1"));
        w->cmdNew->click();
        QVERIFY(enterFirstRegistration(w.get(), QStringLiteral("BUILDING"), 1,
                                       QStringLiteral("Pwani Builders Ltd"),
                                       QStringLiteral("PO Box 9, Tanga")));
        QVERIFY2(
            w->lblRefno->text() == start,
            qPrintable(QStringLiteral("the first application of the new location is numbered %1, not "
                                      "with the start number %2 that the README's step 2 enters "
                                      "(\"Increment No.\" %3)")
                           .arg(w->lblRefno->text(), start, typed.value(QStringLiteral("Increment No.")))));
        w->cmdSave->click();
        QCOMPARE(boxes.last().text, receipttext::kSaved);
    }
    const QString ref =
        sql(QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE cpLocCode = ?"), {kBranch})
            .toString()
            .trimmed();
    QVERIFY(!ref.isEmpty());

    // 6. Its checklist, Check List Entry: the branch's checklist with the office's items, the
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

    // 7. Its after-inspection checklist, from the office's items.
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
