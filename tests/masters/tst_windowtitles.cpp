// Window titles as the window manager shows them: on a real X display with a window manager the
// title bar of each window reads exactly its caption, and a box that names no title reads the
// application title alone.

#include "MasterDriver.h"
#include "ReportTestSupport.h"
#include "TestSupport.h"
#include "XSession.h"

#include "access/AccessTexts.h"
#include "access/SignInDialog.h"
#include "masters/frmContractorType.h"
#include "platform/report/ReportOutput.h"
#include "shell/MDIVekReg.h"
#include "shell/Main.h"

#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

using namespace vek;
using namespace vek::test;

class TestWindowTitles : public QObject
{
    Q_OBJECT
public:
    explicit TestWindowTitles(XSession* x) : m_x(x) {}

private slots:
    void initTestCase()
    {
        VEK_FAIL_IF_X_FAILED(m_x);
        if (!m_x->available())
            QSKIP(qPrintable(QStringLiteral("No X server for the title tests: ") + m_x->why()));
        if (!m_x->hasWindowManager())
            qWarning("Titles are read without a window manager: %s", qPrintable(m_x->why()));
        // The program's own set-up: it must not make the platform add anything to a title.
        setUpApplication();
    }
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        signIn();
    }

    void titleBarsReadTheCaptions_data();
    void titleBarsReadTheCaptions();
    void messageBoxTitles_data();
    void messageBoxTitles();
    void fileAndPrintDialogTitles_data();
    void fileAndPrintDialogTitles();

private:
    // The title as the X server holds it, once the window is mapped: every form a window
    // manager or xdotool reads must be the caption.
    void compareTitle(QWidget* window, const QString& caption);

    // Waits until the window's title properties are on the X server (they follow the window's
    // map).
    bool titled(QWidget* window) const
    {
        return waitUntil([&] {
            return !m_x->property(window, QStringLiteral("_NET_WM_NAME")).isEmpty() &&
                   !m_x->property(window, QStringLiteral("WM_NAME")).isEmpty();
        });
    }

    XSession* m_x;
};

void TestWindowTitles::compareTitle(QWidget* window, const QString& caption)
{
    QVERIFY(QTest::qWaitForWindowExposed(window, kWaitMs));
    VEK_TRY_COMPARE(m_x->property(window, QStringLiteral("_NET_WM_NAME")), caption);
    QCOMPARE(m_x->property(window, QStringLiteral("WM_NAME")), caption);
    QCOMPARE(m_x->xdotoolName(window), caption);
    // A window manager that shows anything else says so in the visible name.
    const QString visible = m_x->property(window, QStringLiteral("_NET_WM_VISIBLE_NAME"));
    QVERIFY2(visible.isEmpty() || visible == caption, qPrintable(visible));
}

void TestWindowTitles::titleBarsReadTheCaptions_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("minMax"); // asks for minimise and maximise
    QTest::newRow("main window") << QStringLiteral("MDIVekReg") << QStringLiteral("VEK Registration System")
                                 << true;
    QTest::newRow("code-table window")
        << QStringLiteral("frmCntrctClass") << QStringLiteral("Contractor Class") << false;
    QTest::newRow("contractor types")
        << QStringLiteral("frmContractorType") << QStringLiteral("Contractor Type") << false;
    QTest::newRow("sign-in dialog") << QStringLiteral("SignInDialog") << access::texts::kSignInTitle << false;
}

void TestWindowTitles::titleBarsReadTheCaptions()
{
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(bool, minMax);
    std::unique_ptr<QWidget> w;
    if (window == QLatin1String("MDIVekReg")) {
        w = std::make_unique<MDIVekReg>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    } else if (window == QLatin1String("SignInDialog")) {
        w = std::make_unique<access::SignInDialog>();
    } else if (window == QLatin1String("frmContractorType")) {
        w = std::make_unique<frmContractorType>();
    } else {
        w = openMaster(window);
    }
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    w->show();
    compareTitle(w.get(), caption);
    QCOMPARE(m_x->offersMinMax(w.get()), minMax);
    // The screen as the user sees it, the window manager's title bar included.
    QVERIFY(m_x->waitUntilFramed(w.get()));
    QVERIFY(!m_x->shootScreen(w.get(), QStringLiteral("title-%1").arg(window)).isEmpty());
}

void TestWindowTitles::messageBoxTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no title: the application title") << QString() << kApplicationTitle;
    QTest::newRow("a title of its own") << "Data Error"
                                        << "Data Error";
}

void TestWindowTitles::messageBoxTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    // No responder: the real box opens; its titles are read while it is up, then it is closed.
    QStringList read;
    QTimer::singleShot(0, this, [&] {
        QMessageBox* box = waitForModal<QMessageBox>();
        if (!box)
            return;
        if (QTest::qWaitForWindowExposed(box, kWaitMs) && titled(box)) {
            read << m_x->property(box, QStringLiteral("_NET_WM_NAME"))
                 << m_x->property(box, QStringLiteral("WM_NAME")) << m_x->xdotoolName(box)
                 << (m_x->offersMinMax(box) ? QStringLiteral("min/max") : QStringLiteral("no min/max"));
        }
        box->done(vb::OK);
    });
    MsgBox(QStringLiteral("Related Records Exists.Cannot Delete"), vb::Critical, title);
    QCOMPARE(read, (QStringList{shown, shown, shown, QStringLiteral("no min/max")}));
}

void TestWindowTitles::fileAndPrintDialogTitles_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::newRow("saving a report") << QStringLiteral("save") << report::texts::kSaveTitle;
    QTest::newRow("saving the preview as PDF") << QStringLiteral("save pdf") << report::texts::kSavePdfTitle;
    QTest::newRow("printing") << QStringLiteral("print") << QStringLiteral("Print");
}

void TestWindowTitles::fileAndPrintDialogTitles()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    auto data = std::make_shared<report::ReportDocument::Data>();
    data->title = QStringLiteral("Contractor Class");
    data->pages.append(report::ReportPage());
    const report::ReportDocument document(data);
    MDIVekReg main;
    main.setAttribute(Qt::WA_DeleteOnClose, false);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, kWaitMs));

    // The real dialog opens on the display; its titles are read while it is up, then it is
    // cancelled.
    QStringList read;
    Dialogs dialogs;
    dialogs.then([&](QDialog* shown) {
        if (QTest::qWaitForWindowExposed(shown, kWaitMs) && titled(shown)) {
            read << m_x->property(shown, QStringLiteral("_NET_WM_NAME"))
                 << m_x->property(shown, QStringLiteral("WM_NAME")) << m_x->xdotoolName(shown);
        }
        return int(QDialog::Rejected);
    });
    QString error;
    PrintQueues printers; // no print server here: a printer is set up
    if (dialog == QLatin1String("print"))
        QVERIFY(report::printReport(document, &main, &error));
    else
        QVERIFY(report::saveReportAs(document, &main, dialog == QLatin1String("save pdf"), &error));
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(read, (QStringList{title, title, title}));
}

VEK_X_TEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
