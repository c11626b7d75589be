#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportOutput.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vek;
using namespace vek::report;

// Report files written where the disk, the folder or the file name works against the writer.
class TestReportFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFullDiskReportsTheFailureAndLeavesNoFile_data();
    void aFullDiskReportsTheFailureAndLeavesNoFile();
    void aFailedSaveKeepsTheEarlierFile();
    void aPdfPartWithNoRoomFailsTheWholeReport_data();
    void aPdfPartWithNoRoomFailsTheWholeReport();
    void pagesWithNoRoomWhileLaidOutFailThePrint_data();
    void pagesWithNoRoomWhileLaidOutFailThePrint();
    void aPathThatIsNoRegularFileIsNeverReplaced_data();
    void aPathThatIsNoRegularFileIsNeverReplaced();
    void textExportClipsPositionsToThePage_data();
    void textExportClipsPositionsToThePage();
    void mailedReportsStayInAPrivateFolderUntilTheyAreOld();

private:
    // A document of `pages` pages with a few lines each.
    static ReportDocument document(int pages, const QVector<ReportOp>& extra = {});
    // Mounts a small tmpfs and fills it; false (with a reason) when that cannot be done here.
    bool mountFullDisk(QString* why);

    QTemporaryDir m_dir;
    QString m_mount;
};

ReportDocument TestReportFiles::document(int pages, const QVector<ReportOp>& extra)
{
    auto data = std::make_shared<ReportDocument::Data>();
    data->title = QStringLiteral("Full Disk");
    data->fonts = {QFont(QStringLiteral("Liberation Sans"), 10)};
    data->colors = {0xff000000};
    data->ascents = {3.0};
    for (int p = 0; p < pages; ++p) {
        ReportPage page;
        for (int line = 0; line < 40; ++line) {
            ReportOp op;
            op.rect = QRectF(20, 20 + line * 6, 150, 5);
            op.text = QStringLiteral("Page %1 line %2 of the contractors list").arg(p + 1).arg(line + 1);
            page.ops.append(op);
        }
        page.ops += extra;
        data->pages.append(page);
    }
    return ReportDocument(data);
}

void TestReportFiles::init()
{
    QVERIFY(m_dir.isValid());
}

void TestReportFiles::cleanup()
{
    setMailLauncher(nullptr);
    if (!m_mount.isEmpty()) {
        QProcess::execute(QStringLiteral("umount"), {m_mount});
        m_mount.clear();
    }
}

bool TestReportFiles::mountFullDisk(QString* why)
{
    if (geteuid() != 0) {
        *why = QStringLiteral(
            "Mounting a small file system needs root; run the tests as root to cover a full disk.");
        return false;
    }
    const QString dir = m_dir.filePath(QStringLiteral("full"));
    QDir().mkpath(dir);
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=64k"), QStringLiteral("tmpfs"), dir}) != 0) {
        *why = QStringLiteral("A tmpfs cannot be mounted here.");
        return false;
    }
    m_mount = dir;
    // Fill it to the last byte.
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = filler.errorString();
        return false;
    }
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
    filler.close();
    return true;
}

void TestReportFiles::aFullDiskReportsTheFailureAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("threads"); // the parts a PDF is drawn in; 0: as many as it takes
    QTest::newRow("pdf") << "report.pdf" << 0;
    QTest::newRow("pdf drawn in parts, joined onto the full disk") << "report.pdf" << 3;
    QTest::newRow("text") << "report.txt" << 0;
}

void TestReportFiles::aFullDiskReportsTheFailureAndLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(int, threads);
    QString why;
    if (!mountFullDisk(&why))
        QSKIP(qPrintable(why));
    if (threads > 0)
        setPdfThreads(threads);
    const auto restore = qScopeGuard([] { setPdfThreads(-1); });
    const QString path = m_mount + QLatin1Char('/') + name;
    const ReportDocument doc = document(30);
    QString error;
    const bool written =
        name.endsWith(QLatin1String(".pdf")) ? doc.writePdf(path, &error) : doc.writeText(path, &error);
    QVERIFY(!written);
    QVERIFY2(error.startsWith(QStringLiteral("The file %1 cannot be written: ").arg(path)),
             qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("space"), Qt::CaseInsensitive), qPrintable(error));
    QCOMPARE(QDir(m_mount).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
}

void TestReportFiles::aFailedSaveKeepsTheEarlierFile()
{
    QString why;
    if (!mountFullDisk(&why))
        QSKIP(qPrintable(why));
    // An earlier report of the same name is kept whole when the new one cannot be written.
    const QString path = m_mount + QStringLiteral("/filler");
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    QString error;
    QVERIFY(!document(30).writeText(path, &error));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), old);
}

void TestReportFiles::aPdfPartWithNoRoomFailsTheWholeReport_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("two parts") << 2;
    QTest::newRow("four parts") << 4;
}

// A long PDF is drawn in parts, each in a temporary file of its own: a part that finds no room
// there fails the whole report with the reason, leaves no part behind and keeps the earlier file.
void TestReportFiles::aPdfPartWithNoRoomFailsTheWholeReport()
{
    QFETCH(int, threads);
    QString why;
    if (!mountFullDisk(&why))
        QSKIP(qPrintable(why));
    const ReportDocument doc = document(30); // its pages kept where there is room
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_mount));
    setPdfThreads(threads);
    const auto restore = qScopeGuard([tmp] {
        qputenv("TMPDIR", tmp);
        setPdfThreads(-1);
    });
    const QString path = m_dir.filePath(QStringLiteral("parts.pdf"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write("the earlier report");
    earlier.close();
    QString error;
    QVERIFY(!doc.writePdf(path, &error));
    QVERIFY2(
        error.startsWith(
            QStringLiteral("The file %1 cannot be written: a part of it cannot be kept in a temporary file (")
                .arg(path)),
        qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("space"), Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier report"));
    QCOMPARE(QDir(m_mount).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("parts.pdf*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("parts.pdf")});
}

void TestReportFiles::pagesWithNoRoomWhileLaidOutFailThePrint_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("drawn whole") << 1;
    QTest::newRow("drawn in three parts") << 3;
    QTest::newRow("written by the program") << -1;
}

// Pages beyond the first few wait in a temporary file while the layout goes on. When that file
// finds no room in the middle of the run, the pages after it are lost: the PDF is not written, the
// reason is given, nothing is left behind.
void TestReportFiles::pagesWithNoRoomWhileLaidOutFailThePrint()
{
    QFETCH(int, threads);
    QString why;
    if (!mountFullDisk(&why))
        QSKIP(qPrintable(why));
    const ReportDocument model = document(40); // its pages kept where there is room
    const int kept = ReportPages::keptInMemory();
    const QByteArray tmp = qgetenv("TMPDIR");
    ReportPages::setKeptInMemory(2);
    qputenv("TMPDIR", QFile::encodeName(m_mount));
    setPdfThreads(threads);
    const auto restore = qScopeGuard([kept, tmp] {
        ReportPages::setKeptInMemory(kept);
        qputenv("TMPDIR", tmp);
        setPdfThreads(-1);
    });
    auto data = std::make_shared<ReportDocument::Data>();
    data->title = model.title();
    data->fonts = model.data().fonts;
    data->colors = model.data().colors;
    data->ascents = model.data().ascents;
    // The pages come from a thread of their own, as from the layout, the file opened before.
    QVERIFY(data->pages.readyFor(40, &why));
    data->pages.expect(40);
    ReportPages* pages = &data->pages;
    data->pages.produceOn(
        [pages, &model] {
            for (int p = 0; p < 40; ++p)
                if (!pages->append(model.data().pages.at(p)))
                    break;
            pages->finished();
        },
        [] {});
    const ReportDocument doc(data);
    const QString path = m_dir.filePath(QStringLiteral("lost.pdf"));
    QString error;
    QVERIFY(!doc.writePdf(path, &error));
    QVERIFY2(error.startsWith(QLatin1String("The report's pages cannot be kept in a temporary file: ")),
             qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("space"), Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(doc.failure(), error);
}

void TestReportFiles::aPathThatIsNoRegularFileIsNeverReplaced_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("text to a device") << "/dev/full" << false;
    QTest::newRow("pdf to a device") << "/dev/full" << true;
    QTest::newRow("text to a folder") << "." << false;
}

void TestReportFiles::aPathThatIsNoRegularFileIsNeverReplaced()
{
    QFETCH(QString, path);
    QFETCH(bool, pdf);
    if (path == QLatin1String("."))
        path = m_dir.path();
    const QFileInfo info(path);
    if (!info.exists())
        QSKIP("The path is not there on this machine.");
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    const auto inode = st.st_ino;
    const auto mode = st.st_mode;
    QString error;
    const ReportDocument doc = document(1);
    QVERIFY(!(pdf ? doc.writePdf(path, &error) : doc.writeText(path, &error)));
    QCOMPARE(error, QStringLiteral("The file %1 cannot be written: it is not a regular file.").arg(path));
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_ino, inode);
    QCOMPARE(st.st_mode, mode);
}

void TestReportFiles::textExportClipsPositionsToThePage_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("align");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("far right") << 1e102 << 50.0 << 0;
    QTest::newRow("far right, right-aligned") << 1e102 << 50.0 << 2;
    QTest::newRow("far right, centred") << 1e102 << 50.0 << 1;
    QTest::newRow("far left, right-aligned") << -1e102 << 50.0 << 2;
    QTest::newRow("far down") << 30.0 << 1e102 << 0;
    QTest::newRow("far up, between lines") << 30.0 << -1e102 << 0;
    QTest::newRow("not a number") << std::nan("") << std::nan("") << 2;
    QTest::newRow("infinite") << inf << inf << 1;
}

void TestReportFiles::textExportClipsPositionsToThePage()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, align);
    ReportOp stray;
    stray.rect = QRectF(x, y, 20, 5);
    stray.align = quint8(align);
    stray.text = QStringLiteral("STRAY");
    const QString text = document(1, {stray}).toPlainText();
    // The page is 210 mm wide at 2 mm a character: no line is longer than the page.
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, int(line.size()));
    QVERIFY2(longest <= 105 + 5, qPrintable(QString::number(longest)));
    QVERIFY(text.contains(QLatin1String("STRAY")));
    QVERIFY(text.contains(QLatin1String("Page 1 line 40 of the contractors list")));
}

// A report handed to the mail program stays in a private folder of the user's after the program
// has ended, until a report mailed days later clears it away.
void TestReportFiles::mailedReportsStayInAPrivateFolderUntilTheyAreOld()
{
    const test::DataHomeIn home(m_dir.filePath(QStringLiteral("data")));
    QStringList handed;
    setMailLauncher([&](const QString& pdf, const QString&) {
        handed << pdf;
        return true;
    });
    QString error;
    QVERIFY2(emailReport(document(1), nullptr, &error), qPrintable(error));
    QVERIFY2(emailReport(document(1), nullptr, &error), qPrintable(error));
    const QString folder = mailedReportsFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY2(folder.startsWith(m_dir.filePath(QStringLiteral("data"))), qPrintable(folder));
    QCOMPARE(handed.size(), 2);
    QVERIFY(handed.at(0) != handed.at(1));
    for (const QString& pdf : std::as_const(handed)) {
        QCOMPARE(QFileInfo(pdf).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QFile::exists(pdf));
    }
    const QFileInfo info(folder);
    QVERIFY(!info.isSymLink());
    QCOMPARE(info.ownerId(), uint(geteuid()));
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther),
             QFileDevice::Permissions());
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);

    // Days later: a report handed over before the limit is cleared away by the next mail, one
    // handed over since stays.
    QFile old(handed.at(0));
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-kMailedReportDays).addSecs(-60),
                            QFileDevice::FileModificationTime));
    old.close();
    QFile recent(handed.at(1));
    QVERIFY(recent.open(QIODevice::ReadWrite));
    QVERIFY(recent.setFileTime(QDateTime::currentDateTime().addDays(-kMailedReportDays).addSecs(3600),
                               QFileDevice::FileModificationTime));
    recent.close();
    QVERIFY2(emailReport(document(1), nullptr, &error), qPrintable(error));
    QCOMPARE(handed.size(), 3);
    QVERIFY(!QFile::exists(handed.at(0)));
    QVERIFY(QFile::exists(handed.at(1)));
    QVERIFY(QFile::exists(handed.at(2)));
}

VEK_TEST_MAIN(TestReportFiles)
#include "tst_reportfiles.moc"
