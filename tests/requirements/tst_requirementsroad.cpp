// One road through the main window: class limits entered and saved, the requirement windows
// showing the sets derived from them, a directors' qualification saved, and the four master
// reports of these tables printed to PDF.

#include "MasterReportPdf.h"
#include "ReportTestSupport.h"
#include "RequirementsFixture.h"

#include "platform/ui/FlexGrid.h"
#include "reports/ReportDialogs.h"
#include "requirements/RequirementWindow.h"
#include "requirements/frmMinTechQlfDirector.h"
#include "requirements/frmTypeClassAmountLimitPerContract.h"
#include "shell/MDIVekReg.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace vek {
// Declared here because the test calls them directly, before any window or report is opened.
void registerRequirements();
void registerReports();
} // namespace vek

using namespace vek;
using namespace vek::test;
using namespace vek::test::requirements;

// A single long test, run per engine, where later steps rely on rows saved by earlier ones: the
// requirement windows and the reports read what the limits window wrote. Changing the limit or the
// factors changes the expected figures further down.
class TestRequirementsRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerRequirements();
        registerReports();
        QVERIFY(m_dir.isValid());
        catchPreviews(m_previews);
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
        seedCodes();
        // Factors of class 1 for the financial tag: 10, 20 and 30 percent of the limit. A limit of
        // 500 millions therefore gives 50, 100 and 150 millions.
        seedFactor(1, 1, 10, 20, 30);
        // For the experience tag the first factor is taken over as it stands, 5, and the other two
        // are percentages: 40 gives 200 millions and 25 gives 125 millions.
        seedFactor(1, 2, 5, 40, 25);
        exec(QStringLiteral("INSERT INTO regCurrMast (pvCurrId) VALUES ('USD')"));
        exec(QStringLiteral(
            "INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES ('LKR', 1)"));
    }
    void cleanup() { closePreviews(m_previews); }

    void classLimitsToRequirementsToReports();

private:
    // Triggers the menu entry as a user would, then looks the window up by name. The cast gives
    // null when the open window is of another type, so callers verify the pointer before using it.
    template <typename T> T* open(MDIVekReg& main, const char* menu, const QString& window)
    {
        main.findChild<QAction*>(QLatin1String(menu))->trigger();
        return qobject_cast<T*>(main.openInstance(window));
    }
    QString printToPdf(MDIVekReg& main, int index);

    // Holds the PDFs unless VEK_REPORT_OUTPUT_DIR names another directory; the temporary one is
    // removed with the test object.
    QTemporaryDir m_dir;
    // QPointer turns null when its widget is deleted, so a preview that has already gone leaves no
    // dangling pointer for cleanup().
    QList<QPointer<QWidget>> m_previews;
};

QString TestRequirementsRoad::printToPdf(MDIVekReg& main, int index)
{
    // Entry 12 under SQLite becomes entry-12-sqlite.pdf. The engine in the name keeps the runs
    // from overwriting each other's output.
    const QString path =
        QStringLiteral("%1/entry-%2-%3.pdf")
            .arg(qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR", m_dir.path()))
            .arg(index)
            .arg(currentEngine() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"));
    // In a kept directory a PDF of an earlier run could otherwise be read as the result of this
    // one.
    QFile::remove(path);
    Messages messages;
    printMasterReportToPdf(main, index, path);
    // A box shown while printing is logged as a warning and doesn't fail the test here; the
    // caller's check of the PDF text decides.
    if (messages.count() > 0)
        qWarning() << messages.texts();
    return path;
}

void TestRequirementsRoad::classLimitsToRequirementsToReports()
{
    MDIVekReg main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));
    Messages boxes;

    // Class limits entered with New and saved: 500 millions for class C1 of BUILDING.
    auto* limits = open<frmTypeClassAmountLimitPerContract>(
        main, "mnuAmountLimit", QStringLiteral("frmTypeClassAmountLimitPerContract"));
    QVERIFY(limits);
    limits->dcbCurrency->setCurrentIndex(0);
    limits->cmdNew->click();
    QVERIFY(limits->txtHidden->isVisible());
    // Amounts are typed in millions, so 500 stands for 500,000,000 in the derived sets.
    limits->txtHidden->setText(QStringLiteral("500"));
    limits->cmdSave->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Transaction completed successfuly")});
    const QDate today = QDate::currentDate();

    // The requirement windows show the derived sets.
    auto* fin = open<frmFinReq>(main, "mnuFinRequirements", QStringLiteral("frmFinReq"));
    QVERIFY(fin);
    QCOMPARE(fin->cmbContType->currentText(), QStringLiteral("BUILDING"));
    QCOMPARE(fin->dtpEffDate->date(), today);
    QCOMPARE(fin->dcbCurrency->currentText(), QStringLiteral("USD"));
    // Row 2 holds class C1, and columns 1 to 3 hold the three parameters derived from the limit
    // and the financial factors.
    QCOMPARE((QStringList{fin->msfGrid->textMatrix(2, 1), fin->msfGrid->textMatrix(2, 2),
                          fin->msfGrid->textMatrix(2, 3)}),
             (QStringList{"50,000,000.00", "100,000,000.00", "150,000,000.00"}));
    auto* exp = open<frmExpReq>(main, "mnuExpRequirements", QStringLiteral("frmExpReq"));
    QVERIFY(exp);
    QCOMPARE(exp->dtpEffDate->date(), today);
    QCOMPARE((QStringList{exp->msfGrid->textMatrix(2, 1), exp->msfGrid->textMatrix(2, 2),
                          exp->msfGrid->textMatrix(2, 3)}),
             (QStringList{"5", "200,000,000.00", "125,000,000.00"}));

    // A directors' qualification for the main type BUILDING.
    auto* dirs =
        open<frmMinTechQlfDirector>(main, "mnuMinTechQlfDirector", QStringLiteral("frmMinTechQlfDirector"));
    QVERIFY(dirs);
    dirs->cmdEdit->click();
    // MSc is qualification 2 of seedCodes(), which is the 2 at the end of the row expected below.
    // The entry is picked by its text, so its position in the list doesn't matter.
    dirs->cmb1->setCurrentIndex(dirs->cmb1->findText(QStringLiteral("MSc")));
    // Unsaved entries keep the main window open.
    QVERIFY(!main.close());
    QCOMPARE(boxes.last().text, QStringLiteral("Please cancel or save changes before closing the form"));
    QVERIFY(dirs->isVisible());
    dirs->cmdSave->click();
    // Three boxes in all: the limits saved, the refused close and this save. A stray box from
    // opening the requirement windows would show up in this count.
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.last().text, QStringLiteral("Transaction completed successfuly"));
    QCOMPARE(dirQualificationRows(),
             QStringList{QStringLiteral("LOC1 1/%1 2").arg(today.toString(Qt::ISODate))});

    // The master reports of the four tables.
    const QString limitsText = squeezed(pdfText(printToPdf(main, 12)));
    QVERIFY2(limitsText.contains(QStringLiteral("BUILDING C1 LOC1 USD 500.00")), qPrintable(limitsText));
    const QString finText = squeezed(pdfText(printToPdf(main, 13)));
    QVERIFY2(finText.contains(QStringLiteral("BUILDING C1 USD 50,000,000.00 100,000,000.00 150,000,000.00")),
             qPrintable(finText));
    const QString expText = squeezed(pdfText(printToPdf(main, 14)));
    QVERIFY2(expText.contains(QStringLiteral("BUILDING C1 5 200,000,000.00 125,000,000.00")),
             qPrintable(expText));
    const QString dirText = squeezed(pdfText(printToPdf(main, 11)));
    QVERIFY2(dirText.contains(QStringLiteral("BUILDING MSc LOC1")), qPrintable(dirText));

    // With the qualification saved, the close that was refused earlier must now succeed.
    QVERIFY(main.close());
}

VEK_TEST_MAIN(TestRequirementsRoad)
#include "tst_requirementsroad.moc"
