// A sub-type chosen when an application is received is stored with it, and the windows that
// show an application's sub-type show it: the checklist entry, the applicant details of a first
// registration and the temporary registration's details.

#include "TestSupport.h"
#include "WindowDriver.h"
#include "tests/intake/IntakeFixture.h"

#include "intake/ApplicationReceipts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace vek;
using namespace vek::test::intake;

namespace vek {
// Declared by hand, so a change to their parameters shows up only when the test is linked.
void registerIntake();
void registerApplicant();
void registerTempReg();
} // namespace vek

// One test body serves three windows: each data row names a window, the codes to store and the
// control to read, and the body stores an application through ReceiptStore, finds it in the window
// by its reference and compares the control's text. Qt runs the body once for each pairing of an
// engine with a row.
class TestReceivedSubType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerIntake();
        registerApplicant();
        registerTempReg();
    }
    void initTestCase_data() { test::addEngines(); }
    // Runs before each data row, so every run can store the reference R-1 afresh.
    void init()
    {
        test::useFreshDatabase();
        test::signIn();
        seedCodes();
        // Temporary registrations of type 12 are numbered too.
        sql(QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName,"
                           " nPrePostFix, vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo)"
                           " VALUES ('LOC1', 12, 'T', 'TMP', 'regTemporary', 0, 'T', '', 0, '0001', 0)"));
    }

    void everyWindowShowsTheSubTypeReceived_data();
    void everyWindowShowsTheSubTypeReceived();
};

void TestReceivedSubType::everyWindowShowsTheSubTypeReceived_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<qint64>("applType");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QString>("shownIn"); // the control that shows the sub-type
    QTest::newRow("checklist entry") << "frmCheckListEntry" << qint64(11) << qint64(1) << "cmbSubType";
    QTest::newRow("applicant details")
        << "frmFstRegUpgrdApplicantDetails" << qint64(11) << qint64(1) << "txtCntrctSubType";
    // This row differs in both application type and category, yet the body gives it the same type
    // 12 and sub-type 121 as the others.
    QTest::newRow("temporary registration")
        << "frmTempRegApplicantDetails" << qint64(13) << qint64(2) << "txtSubGrp";
}

void TestReceivedSubType::everyWindowShowsTheSubTypeReceived()
{
    QFETCH(QString, window);
    QFETCH(qint64, applType);
    QFETCH(qint64, category);
    QFETCH(QString, shownIn);
    ApplicationReceipt a = entry(QStringLiteral("R-1"), QStringLiteral("Roadworks Ltd"));
    a.applTypeId = applType;
    a.categoryId = category;
    a.typeId = 12;
    // The test adds no sub-type itself: 121 has to be among the codes that init() lays down, under
    // the name compared at the end.
    a.subTypeId = 121;
    IntakeRefusal refusal = IntakeRefusal::None;
    DbError e;
    QVERIFY2(ReceiptStore(cnVEK(), QStringLiteral("LOC1"))
                 .addApplication(a, QStringLiteral("clerk"), QDate(2026, 1, 6), &refusal, &e),
             qPrintable(e.message() + QString::number(int(refusal))));

    // Created before the window, so that a box raised while it opens can be counted too.
    test::Messages messages;
    std::unique_ptr<QWidget> w = test::openRegistered<QWidget>(window);
    QVERIFY(w);
    test::WindowDriver d(w.get());
    d.control<QLineEdit>("txtRefNo")->setText(a.refNo);
    d.click("cmdSearch");
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(QLatin1Char('\n'))));
    // A control that is not a combo box is cast to a line edit unchecked, so shownIn may name only
    // these two kinds.
    QWidget* shown = d.control(shownIn);
    const QString text = qobject_cast<QComboBox*>(shown) ? static_cast<QComboBox*>(shown)->currentText()
                                                         : static_cast<QLineEdit*>(shown)->text();
    QCOMPARE(text, QStringLiteral("Roads"));
}

VEK_TEST_MAIN(TestReceivedSubType)
#include "tst_receivedsubtype.moc"
