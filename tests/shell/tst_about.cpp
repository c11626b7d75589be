// The About box: its texts, OK, and the way the system-information button finds its program.

#include "TestSupport.h"

#include "platform/sys/Registry.h"
#include "platform/ui/FormFrame.h"
#include "shell/frmAbout.h"
#include "shell/frmLOV.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::registry;

// Checks the About box through its public widgets and its static registry reader, and the placing
// of the pick list along with it. Qt Test runs each test once per row of the function with the
// same name and the ending _data. The registry tests write their own keys first and then let the
// dialog code read them, so they rely on cleanup to start from an empty registry. The
// system-information test puts a small script in place of the real program and tells by a marker
// file whether it ran.
class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each data row. Without it, keys set for one row of
    // systemInformation would still be found by the next, and the rows that expect a missing key
    // would fail.
    void cleanup() { registry::clear(); }

    void textsAndLook();
    void okEnterAndEscapeClose_data();
    void okEnterAndEscapeClose();
    void getKeyValue_data();
    void getKeyValue();
    void systemInformation_data();
    void systemInformation();
    void centredOnTheScreen_data();
    void centredOnTheScreen();
};

void TestAbout::textsAndLook()
{
    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Registration Module"));
    QCOMPARE(about.Label1->text(), QStringLiteral("Registration Module (1.00.00)"));
    QCOMPARE(about.Label3->text(), QStringLiteral("For 32-bit Windows Development"));
    QCOMPARE(about.cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    for (QLabel* l : {about.lblTitle, about.Label2, about.lblDescription, about.lblDisclaimer})
        QVERIFY2(!l->text().trimmed().isEmpty(), qPrintable(l->objectName()));
    // 5715 x 3555 twips in the proportion of the desktop's font, or what the texts need; it can grow.
    QCOMPARE(about.size(), twips(5715, 3555, about.font()).expandedTo(about.minimumSizeHint()));
    // A maximum above the current size shows that the window is not fixed and can be enlarged.
    QVERIFY(about.maximumWidth() > about.width() && about.maximumHeight() > about.height());
    QVERIFY(about.lblTitle->font().bold());
    QCOMPARE(about.lblTitle->font().pointSizeF(), formFont(12).pointSizeF());
    QVERIFY(about.cmdOK->isDefault());

    about.show();
    // The layout has its final geometry only once the window is up, so the label checks below have
    // to wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&about, test::kWaitMs));
    // Every text fits: nothing is cut off at the right or the bottom.
    for (QLabel* l : about.findChildren<QLabel*>()) {
        QVERIFY2(about.rect().contains(l->geometry()), qPrintable(l->objectName()));
        // A label without word wrap needs its full hinted width. A wrapped one may be narrow, but
        // must then be as high as its text needs at that width.
        if (!l->wordWrap())
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
        else
            QVERIFY2(l->height() >= l->heightForWidth(l->width()), qPrintable(l->objectName()));
    }
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath also succeeds when the folder exists, so repeated runs simply replace the picture.
    QDir().mkpath(dir);
    QVERIFY(about.grab().save(dir + QStringLiteral("/frmAbout.png")));
}

void TestAbout::okEnterAndEscapeClose_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    // 0 stands for no key and makes the test click the button instead.
    QTest::newRow("OK button") << 0;
}

void TestAbout::okEnterAndEscapeClose()
{
    QFETCH(int, key);
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, test::kWaitMs));
    // Return reaches the dialog's default button and Escape rejects a QDialog, so the three rows
    // close the window by different routes.
    if (key)
        QTest::keyClick(&about, Qt::Key(key));
    else
        QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestAbout::getKeyValue_data()
{
    QTest::addColumn<quint32>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    // The path has 17 characters; the 18th byte is the closing zero, which must not end up in the
    // text.
    QTest::newRow("text with its closing zero")
        << REG_SZ << QByteArray("C:\\Tools\\info.exe", 18) << true << "C:\\Tools\\info.exe";
    QTest::newRow("text without a closing zero") << REG_SZ << QByteArray("abc") << true << "abc";
    // One zero byte is an empty text that exists: the result is true, unlike for a missing value,
    // which also leaves the text empty.
    QTest::newRow("empty text") << REG_SZ << QByteArray("", 1) << true << "";
    // The bytes are little-endian: 10 27 00 00 is hexadecimal 2710, or 10000.
    QTest::newRow("number") << REG_DWORD << QByteArray("\x10\x27\x00\x00", 4) << true << "10000";
    // The number must be read as unsigned; a signed reading would give -1.
    QTest::newRow("large number") << REG_DWORD << QByteArray("\xff\xff\xff\xff", 4) << true << "4294967295";
    // The value exists, so the result is true, but the type is neither text nor number and the
    // caller's string stays as it was.
    QTest::newRow("other type keeps the value") << REG_BINARY << QByteArray("\x01\x02", 2) << true << "kept";
}

void TestAbout::getKeyValue()
{
    QFETCH(quint32, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // Written in mixed case and read back below in lower case, because registry names do not
    // distinguish case.
    setValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Value"), type, data);
    QString keyVal = QStringLiteral("kept");
    QCOMPARE(frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("software\\test"),
                                   QStringLiteral("value"), keyVal),
             found);
    QCOMPARE(keyVal, value);

    // A missing value or key empties the text.
    keyVal = QStringLiteral("old");
    // The text is set to a non-empty value before each failing call, so finding it empty proves
    // that the call cleared it.
    QVERIFY(!frmAbout::GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Test"),
                                   QStringLiteral("Other"), keyVal));
    QVERIFY(keyVal.isEmpty());
    keyVal = QStringLiteral("old");
    // The same key and value name exist under HKEY_LOCAL_MACHINE; the lookup must stay within the
    // root it was given.
    QVERIFY(!frmAbout::GetKeyValue(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Test"),
                                   QStringLiteral("Value"), keyVal));
    QVERIFY(keyVal.isEmpty());
}

void TestAbout::systemInformation_data()
{
    QTest::addColumn<QString>("pathValue");     // the program the first key names ("" = no key)
    QTest::addColumn<QString>("locationValue"); // the folder the second key names ("" = no key)
    QTest::addColumn<bool>("programInFolder");
    QTest::addColumn<bool>("starts");
    QTest::newRow("no key: this platform") << ""
                                           << "" << false << false;
    // PROGRAM is a placeholder, since the temporary path is not known until the test runs; the
    // test swaps in the script's path.
    QTest::newRow("first key names a program") << "PROGRAM"
                                               << "" << false << true;
    // The second key would lead to a working program here, yet nothing may start: once the first
    // key has a value, the second is not tried.
    QTest::newRow("first key names nothing that exists") << "/nonexistent/msinfo"
                                                         << "FOLDER" << true << false;
    // With no first key, the program is looked for by its fixed name, MSINFO32.EXE, in the folder
    // the second key gives.
    QTest::newRow("second key with the program") << ""
                                                 << "FOLDER" << true << true;
    QTest::newRow("second key without the program") << ""
                                                    << "FOLDER" << false << false;
}

void TestAbout::systemInformation()
{
    QFETCH(QString, pathValue);
    QFETCH(QString, locationValue);
    QFETCH(bool, programInFolder);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    // A stand-in for the system-information program: it leaves a mark when it runs.
    const QString program = dir.filePath(QStringLiteral("MSINFO32.EXE"));
    if (programInFolder || pathValue == QLatin1String("PROGRAM")) {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        // Closing writes the script out and has to happen before the click, as Linux refuses to
        // run a file that is still open for writing.
        f.close();
        // The script can be started directly only with the owner's execute right.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    if (!pathValue.isEmpty())
        setStringValue(HKEY_LOCAL_MACHINE, frmAbout::gREGKEYSYSINFO, frmAbout::gREGVALSYSINFO,
                       pathValue == QLatin1String("PROGRAM") ? program : pathValue);
    if (!locationValue.isEmpty())
        setStringValue(HKEY_LOCAL_MACHINE, frmAbout::gREGKEYSYSINFOLOC, frmAbout::gREGVALSYSINFOLOC,
                       dir.path());

    // Created before the click, so that a message raised by it is recorded.
    test::Messages messages;
    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    if (starts) {
        QCOMPARE(messages.count(), 0);
        // The script runs as a process of its own and may create the marker after the click has
        // returned, so the test waits for it.
        VEK_TRY_VERIFY(QFileInfo::exists(marker));
    } else {
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
        QCOMPARE(messages.last().buttons, int(vb::OKOnly));
        QCOMPARE(messages.last().icon, 0);
        QCOMPARE(messages.last().title, kApplicationTitle);
        QVERIFY(!QFileInfo::exists(marker));
    }
}

void TestAbout::centredOnTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("About box") << "frmAbout";
    QTest::newRow("pick list") << "frmLOV";
}

void TestAbout::centredOnTheScreen()
{
    QFETCH(QString, window);
    // An owner in a corner of the screen: the window still stands in the screen's middle.
    QWidget owner;
    // The owner's centre lies near (110, 85), so a dialog centred on its owner instead of the
    // screen would miss the middle by far on a normal desktop.
    owner.setGeometry(10, 10, 200, 150);
    owner.show();
    std::unique_ptr<QDialog> dialog;
    if (window == QLatin1String("frmAbout"))
        dialog = std::make_unique<frmAbout>(&owner);
    else
        dialog = std::make_unique<frmLOV>(&owner);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), test::kWaitMs));
    // The available area leaves out taskbars and the like, so its middle can differ from that of
    // the whole screen.
    const QPoint middle = owner.screen()->availableGeometry().center();
    const QPoint centre = dialog->frameGeometry().center();
    // Three pixels of tolerance absorb rounding when sizes and window frames are halved: with the
    // middle at x = 959, a centre at 962 passes and 963 fails.
    QVERIFY2(qAbs(centre.x() - middle.x()) <= 3 && qAbs(centre.y() - middle.y()) <= 3,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(middle.x())
                            .arg(middle.y())));
}

// The test class is declared in a source file and not in a header, so its moc output has to be
// included after it.
VEK_TEST_MAIN(TestAbout)
#include "tst_about.moc"
