// What becomes of a report handed to another program. The mail program is started apart from this
// program and judged by what its opener finally does: one that fails, however late, leaves the
// report to the clerk in a folder the clerk keeps, and the clerk is told where; one still open
// when the program ends keeps running with its report. The print service is asked with a bound, off
// the windows' thread: one that is down or does not answer is told as such, a paused queue is
// named, and the print seam reads a real print service as it is.

#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/report/PrintSystem.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/sys/DatabaseFiles.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vek;

namespace handoffs {

const QString kHandedText = QStringLiteral("Contractor classes handed over");

// A report of one page with one line.
report::ReportDocument onePage()
{
    auto data = std::make_shared<report::ReportDocument::Data>();
    data->title = QStringLiteral("Contractor Class");
    data->fonts = {QFont(QStringLiteral("Liberation Sans"), 10)};
    data->colors = {0xff000000};
    data->ascents = {3.0};
    report::ReportPage page;
    report::ReportOp line;
    line.rect = QRectF(20, 20, 150, 5);
    line.text = kHandedText;
    page.ops.append(line);
    data->pages.append(page);
    return report::ReportDocument(data);
}

// Whether the process `pid` runs: it exists and has not ended (a process that ended and whose parent
// has not yet collected it counts as ended).
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

// A stand-in for the desktop's mail opener (xdg-email) in a folder of its own that it puts first on
// PATH while it lives. When started it notes its process id and its arguments, a line each, in the
// file started(), then runs `body` (shell commands: how long it takes, how it ends). An empty body
// leaves no xdg-email on PATH at all.
class MailOpener
{
public:
    explicit MailOpener(const QByteArray& body) : m_path(qgetenv("PATH"))
    {
        if (!body.isEmpty()) {
            QFile script(m_dir.filePath(QStringLiteral("xdg-email")));
            const QByteArray started = QFile::encodeName(started_());
            m_written =
                script.open(QIODevice::WriteOnly) &&
                script.write("#!/bin/sh\nprintf '%s\\n' \"$$\" \"$@\" > '" + started + ".part'\nmv '" +
                             started + ".part' '" + started + "'\n" + body + "\n") > 0 &&
                script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner);
        }
        // The rest of PATH stays for the programs the opener runs; a missing opener must not be
        // found there either.
        QByteArray path = QFile::encodeName(m_dir.path());
        if (!body.isEmpty())
            path += ':' + m_path;
        qputenv("PATH", path);
    }
    ~MailOpener()
    {
        qputenv("PATH", m_path);
        if (const qint64 pid = this->pid(); pid > 0 && runs(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    MailOpener(const MailOpener&) = delete;
    MailOpener& operator=(const MailOpener&) = delete;

    bool written() const { return m_written; }
    bool started() const { return QFile::exists(started_()); }
    // Its process id once started, else 0.
    qint64 pid() const { return lines().value(0).toLongLong(); }
    // The report it was given to attach.
    QString attached() const
    {
        const QStringList args = lines();
        const qsizetype at = args.indexOf(QStringLiteral("--attach"));
        return at > 0 ? args.value(at + 1) : QString();
    }

private:
    QString started_() const { return m_dir.filePath(QStringLiteral("started")); }
    QStringList lines() const
    {
        QFile file(started_());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
    bool m_written = true;
};

// While it lives, the CUPS client library of this process asks the print service at `server` (a
// socket's path): Qt's questions on this thread too, which the library otherwise keeps sending
// where it first sent them.
class PrintServiceAt
{
public:
    explicit PrintServiceAt(const QString& server) : m_before(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", QFile::encodeName(server));
        forgetServer();
    }
    ~PrintServiceAt()
    {
        if (m_before.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_before);
        forgetServer();
    }
    PrintServiceAt(const PrintServiceAt&) = delete;
    PrintServiceAt& operator=(const PrintServiceAt&) = delete;

    // Whether the client library is there to be pointed anywhere.
    static bool available() { return setServer() != nullptr; }

private:
    using SetServer = void (*)(const char*);
    static SetServer setServer()
    {
        static const SetServer function = [] {
            QLibrary cups(QStringLiteral("cups"), 2);
            return cups.load() ? reinterpret_cast<SetServer>(cups.resolve("cupsSetServer")) : nullptr;
        }();
        return function;
    }
    static void forgetServer()
    {
        if (const SetServer set = setServer())
            set(nullptr);
    }

    QByteArray m_before;
};

// A print service that takes connections and never answers: a socket that listens and is never
// read.
class SilentService
{
public:
    explicit SilentService(const QString& path) : m_path(path)
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 16) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SilentService()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        QFile::remove(m_path);
    }
    SilentService(const SilentService&) = delete;
    SilentService& operator=(const SilentService&) = delete;
    bool listening() const { return m_fd >= 0; }

private:
    QString m_path;
    int m_fd = -1;
};

// A CUPS server of the test's own: its configuration, queues, jobs and logs in a folder of its own,
// listening on a socket there only. Its queues print to nothing: "Taking" takes jobs, "Refusing"
// refuses them ("Closed for the day"), "Paused" takes them and keeps them until it is resumed ("Out
// of paper").
class OwnCups
{
public:
    OwnCups() = default;
    ~OwnCups() { stop(); }
    OwnCups(const OwnCups&) = delete;
    OwnCups& operator=(const OwnCups&) = delete;

    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    bool running() const { return m_cupsd && m_cupsd->state() == QProcess::Running; }

    // Starts the server unless it runs; false with `why` where it cannot run here.
    bool start(QString* why)
    {
        if (running())
            return true;
        const QString cupsd = QStandardPaths::findExecutable(
            QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty()) {
            *why = QStringLiteral("No CUPS server (cupsd) is installed here.");
            return false;
        }
        if (!m_dir.isValid() || !configure()) {
            *why = QStringLiteral("The CUPS server's folder cannot be set up.");
            return false;
        }
        m_cupsd = std::make_unique<QProcess>();
        m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), file("cupsd.conf"),
                               QStringLiteral("-s"), file("cups-files.conf")});
        const bool up =
            test::waitUntil([&] { return answers() || m_cupsd->state() == QProcess::NotRunning; }) &&
            answers();
        if (!up) {
            QFile log(file("error_log"));
            const QString said =
                log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(600)) : QString();
            *why = QStringLiteral("The CUPS server of the test did not start: %1 %2")
                       .arg(QString::fromLocal8Bit(m_cupsd->readAll()), said);
            stop();
            return false;
        }
        return true;
    }

    void stop()
    {
        if (!m_cupsd)
            return;
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(test::kWaitMs))
            m_cupsd->kill();
        m_cupsd->waitForFinished();
        m_cupsd.reset();
    }

    // The documents of the jobs the server has taken (it keeps them after printing).
    int jobsTaken() const
    {
        return int(QDir(file("spool")).entryList({QStringLiteral("d*")}, QDir::Files).size());
    }

private:
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    bool configure()
    {
        for (const char* folder : {"spool", "cache", "state", "tmp"})
            if (!QDir(m_dir.path()).mkpath(QLatin1String(folder)))
                return false;
        const QString root = m_dir.path();
        const QByteArray cupsdConf = "Listen " + QFile::encodeName(socket()) +
                                     "\nLogLevel info\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                                     "PreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        const QByteArray filesConf =
            "ServerRoot " + QFile::encodeName(root) + "\nRequestRoot " + QFile::encodeName(file("spool")) +
            "\nCacheDir " + QFile::encodeName(file("cache")) + "\nStateDir " +
            QFile::encodeName(file("state")) + "\nTempDir " + QFile::encodeName(file("tmp")) + "\nErrorLog " +
            QFile::encodeName(file("error_log")) + "\nAccessLog " + QFile::encodeName(file("access_log")) +
            "\nPageLog " + QFile::encodeName(file("page_log")) + "\nPrintcap " +
            QFile::encodeName(file("printcap")) +
            "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\nFileDevice Yes\n";
        const auto queue = [](const char* name, const char* state, const char* accepting,
                              const char* message) {
            return QByteArray("<Printer ") + name + ">\nDeviceURI file:///dev/null\nState " + state +
                   "\nAccepting " + accepting +
                   (message ? QByteArray("\nStateMessage ") + message : QByteArray()) +
                   "\nShared No\nErrorPolicy abort-job\n</Printer>\n";
        };
        const QByteArray printers = queue("Taking", "Idle", "Yes", nullptr) +
                                    queue("Refusing", "Idle", "No", "Closed for the day") +
                                    queue("Paused", "Stopped", "Yes", "Out of paper");
        return test::writeFile(file("cupsd.conf"), cupsdConf) &&
               test::writeFile(file("cups-files.conf"), filesConf) &&
               test::writeFile(file("printers.conf"), printers);
    }

    // Whether the server's socket takes a connection.
    bool answers() const
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socket());
        std::memcpy(address.sun_path, name.constData(), size_t(std::min<qsizetype>(name.size(), 100)));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool connected =
            fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return connected;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/vek-cups-XXXXXX")};
    std::unique_ptr<QProcess> m_cupsd;
};

} // namespace handoffs

using namespace handoffs;

class TestReportHandOffs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void aMailOpenerIsJudgedByHowItEnds_data();
    void aMailOpenerIsJudgedByHowItEnds();
    void aMailProgramStillOpenOutlivesTheProgram();
    void theMailedReportsFolderIsNeverTheDatabasesFolder_data();
    void theMailedReportsFolderIsNeverTheDatabasesFolder();
    void aPrintServiceThatDoesNotAnswerIsToldWithinSeconds();
    void thePrintSeamReadsARealPrintService_data();
    void thePrintSeamReadsARealPrintService();
    void aPrintSaysWhatTheRealPrintServiceDidWithIt_data();
    void aPrintSaysWhatTheRealPrintServiceDidWithIt();

private:
    // The clerk saves a report in `folder` (the folder of the last report saved from then on).
    void saveAReportIn(const QString& folder);

    OwnCups m_cups;
};

void TestReportHandOffs::cleanup()
{
    report::setMailLauncher(nullptr);
}

void TestReportHandOffs::saveAReportIn(const QString& folder)
{
    QVERIFY(QDir().mkpath(folder));
    test::Dialogs dialogs;
    test::saveReportAs(dialogs, QDir(folder).filePath(QStringLiteral("saved.pdf")));
    test::Messages messages;
    QString error;
    QVERIFY2(report::saveReportAs(onePage(), nullptr, true, &error), qPrintable(error));
    QCOMPARE(messages.count(), 1);
}

void TestReportHandOffs::aMailOpenerIsJudgedByHowItEnds_data()
{
    QTest::addColumn<QByteArray>("opener"); // what the stand-in does; empty: there is no opener
    QTest::addColumn<bool>("taken");        // the mail program took the report
    QTest::addColumn<bool>("toldAtOnce");   // no opener at all: the clerk is told before the report is done
    QTest::newRow("no mail opener at all") << QByteArray() << false << true;
    QTest::newRow("an opener that fails at once") << QByteArrayLiteral("exit 3") << false << false;
    QTest::newRow("an opener that fails after five seconds")
        << QByteArrayLiteral("sleep 5\nexit 3") << false << false;
    QTest::newRow("an opener that opens the mail program") << QByteArrayLiteral("exit 0") << true << false;
}

// The report is handed to the opener and the clerk goes on at once. When the opener ends in
// failure, at once or seconds later, the report goes to the folder of the last report saved and the
// clerk is told where; one that opened the mail program leaves the report to it, with no word.
void TestReportHandOffs::aMailOpenerIsJudgedByHowItEnds()
{
    QFETCH(QByteArray, opener);
    QFETCH(bool, taken);
    QFETCH(bool, toldAtOnce);
    QTemporaryDir dir;
    const test::DataHomeIn home(dir.filePath(QStringLiteral("data")));
    const QString kept = dir.filePath(QStringLiteral("kept"));
    saveAReportIn(kept);
    test::Messages messages;
    QString attached;
    {
        MailOpener standIn(opener);
        QVERIFY(standIn.written());
        QString error;
        QVERIFY2(report::emailReport(onePage(), nullptr, &error), qPrintable(error));
        if (!toldAtOnce) {
            // The clerk goes on while the opener runs: nothing is said before it has ended.
            QCOMPARE(messages.count(), 0);
            VEK_TRY_VERIFY(standIn.started());
            attached = standIn.attached();
            VEK_TRY_COMPARE(report::mailHandOffsRunning(), 0);
            test::settle();
        }
    }
    if (taken) {
        QCOMPARE(messages.count(), 0);
        QVERIFY2(QFile::exists(attached), qPrintable(attached));
        QCOMPARE(QFileInfo(attached).absolutePath(), report::mailedReportsFolder());
        return;
    }
    QCOMPARE(messages.count(), 1);
    const QString where = messages.last().text.section(QLatin1Char('\n'), 1, 1);
    QCOMPARE(messages.last().text, report::texts::kEmailSavedAs.arg(where));
    QCOMPARE(QFileInfo(where).absolutePath(), QDir(kept).absolutePath());
    QVERIFY2(test::pdfText(where).contains(kHandedText), qPrintable(where));
    QCOMPARE(QDir(report::mailedReportsFolder()).entryList(QDir::Files), QStringList());
}

// The clerk leaves the mail program's compose window open and closes the program: the mail program
// goes on, and the report it attached stays where it was handed over.
void TestReportHandOffs::aMailProgramStillOpenOutlivesTheProgram()
{
    QTemporaryDir dir;
    const test::DataHomeIn home(dir.filePath(QStringLiteral("data")));
    MailOpener standIn("exec sleep 600");
    QVERIFY(standIn.written());
    const test::ToolRun program = test::runTool(QStringLiteral("vek_mailhandoff"), {}, {});
    QVERIFY2(program.exitCode == 0, qPrintable(program.err));
    VEK_TRY_VERIFY(standIn.started());
    QVERIFY2(runs(standIn.pid()), "the mail program ended with the program");
    const QString attached = standIn.attached();
    QVERIFY2(QFile::exists(attached), qPrintable(attached));
    // Among the program's data, not in a temporary folder.
    QVERIFY2(attached.startsWith(dir.filePath(QStringLiteral("data/"))), qPrintable(attached));
    QVERIFY(test::pdfText(attached).contains(QLatin1String("Handed to the mail program")));
}

void TestReportHandOffs::theMailedReportsFolderIsNeverTheDatabasesFolder_data()
{
    QTest::addColumn<bool>("whereMailGoes"); // the database lies where mailed reports would go
    QTest::newRow("the embedded database in its own folder") << false;
    QTest::newRow("an embedded database in the folder of mailed reports") << true;
}

// Nothing of the program but the database may open the files of an embedded database's folder: a
// report handed to the mail program goes elsewhere, wherever the database lies.
void TestReportHandOffs::theMailedReportsFolderIsNeverTheDatabasesFolder()
{
    QFETCH(bool, whereMailGoes);
    QTemporaryDir dir;
    const test::DataHomeIn home(dir.filePath(QStringLiteral("data")));
    const QString folder = whereMailGoes ? report::mailedReportsFolder() : embeddedDatabaseFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(QDir().mkpath(folder));
    DataSource source;
    source.engine = Engine::SQLite;
    source.path = QDir(folder).filePath(QStringLiteral("VEK.db"));
    Connection held(QStringLiteral("handoffs"), source);
    DbError e;
    QVERIFY2(held.open(&e), qPrintable(e.message()));
    QVERIFY(isInEmbeddedDatabaseFolder(QDir(folder).filePath(QStringLiteral("x"))));
    QString handed;
    report::setMailLauncher([&](const QString& pdf, const QString&) {
        handed = pdf;
        return true;
    });
    QString error;
    QVERIFY2(report::emailReport(onePage(), nullptr, &error), qPrintable(error));
    QVERIFY2(QFile::exists(handed), qPrintable(handed));
    QVERIFY2(!isInEmbeddedDatabaseFolder(handed), qPrintable(handed));
    QVERIFY(QFileInfo(handed).absolutePath() != QFileInfo(folder).absoluteFilePath());
}

// A print service that takes the connection and never answers: the clerk is told so within a few
// seconds, and meanwhile the windows take what the clerk types.
void TestReportHandOffs::aPrintServiceThatDoesNotAnswerIsToldWithinSeconds()
{
    if (!PrintServiceAt::available())
        QSKIP("The CUPS client library is not installed here: there is no print service to wait for.");
    QTemporaryDir dir(QStringLiteral("/tmp/vek-print-XXXXXX"));
    SilentService silent(dir.filePath(QStringLiteral("cups.sock")));
    QVERIFY(silent.listening());
    const PrintServiceAt service(dir.filePath(QStringLiteral("cups.sock")));
    report::ReportPreview preview(onePage());
    preview.show();
    QLineEdit other;
    other.show();
    QTimer typing;
    connect(&typing, &QTimer::timeout, &other, [&] { QTest::keyClick(&other, Qt::Key_X); });
    test::Dialogs dialogs;
    test::Messages messages;
    QElapsedTimer clock;
    qint64 toldAfterMs = -1;
    qsizetype typedMeanwhile = -1;
    messages.answer(vb::OK, [&] {
        toldAfterMs = clock.elapsed();
        typedMeanwhile = other.text().size();
    });
    clock.start();
    typing.start(100);
    preview.actPrint->trigger();
    typing.stop();
    QCOMPARE(dialogs.shown(), 0);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.startsWith(report::texts::kServiceNoAnswer),
             qPrintable(messages.last().text));
    QCOMPARE(messages.last().icon, int(vb::Critical));
    QVERIFY2(toldAfterMs >= 0 && toldAfterMs < 3 * report::kPrintServiceWaitMs,
             qPrintable(QStringLiteral("told after %1 ms").arg(toldAfterMs)));
    // Ten times a second while the service was waited for, far more than ten in all.
    QVERIFY2(typedMeanwhile >= 10, qPrintable(QStringLiteral("%1 keys typed meanwhile").arg(typedMeanwhile)));
}

void TestReportHandOffs::thePrintSeamReadsARealPrintService_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<report::PrintState::Kind>("before");   // what the seam says of it before a job
    QTest::addColumn<QString>("reason");                    // the service's words on it
    QTest::addColumn<report::PrintState::Kind>("afterJob"); // what it says of a job sent anyway
    using K = report::PrintState::Kind;
    QTest::newRow("a queue that takes jobs") << "Taking" << K::Ready << QString() << K::Ready;
    QTest::newRow("a queue that refuses jobs")
        << "Refusing" << K::NotAccepting << "Closed for the day" << K::Refused;
    QTest::newRow("a paused queue") << "Paused" << K::Paused << "Out of paper" << K::Ready;
}

// The seam reads the state of real queues as the print service gives it, before a job and of a job
// sent to each.
void TestReportHandOffs::thePrintSeamReadsARealPrintService()
{
    QFETCH(QString, queue);
    QFETCH(report::PrintState::Kind, before);
    QFETCH(QString, reason);
    QFETCH(report::PrintState::Kind, afterJob);
    QString why;
    if (!PrintServiceAt::available() || !m_cups.start(&why))
        QSKIP(qPrintable(why.isEmpty() ? QStringLiteral("The CUPS client library is not installed here.")
                                       : why));
    const PrintServiceAt service(m_cups.socket());
    const report::PrintSystem& seam = report::printSystem();
    QCOMPARE(seam.printers().kind, report::PrintState::Ready);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(queue);
    QCOMPARE(printer.printerName().compare(queue, Qt::CaseInsensitive), 0);
    const report::PrintState state = seam.queueState(printer);
    QCOMPARE(state.kind, before);
    QCOMPARE(state.reason, reason);
    const int jobs = m_cups.jobsTaken();
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    painter.drawText(QPointF(100, 100), kHandedText);
    painter.end();
    const report::PrintState job = seam.jobState(printer);
    QCOMPARE(job.kind, afterJob);
    QCOMPARE(m_cups.jobsTaken(), jobs + (afterJob == report::PrintState::Ready ? 1 : 0));
    if (afterJob != report::PrintState::Ready)
        QVERIFY2(!job.reason.isEmpty(), "the service's reason for refusing the job");
}

void TestReportHandOffs::aPrintSaysWhatTheRealPrintServiceDidWithIt_data()
{
    QTest::addColumn<QString>("queue");      // the printer chosen in the dialog
    QTest::addColumn<bool>("serverUp");      // the service runs when Print is chosen
    QTest::addColumn<bool>("stopWhileOpen"); // the service stops while the dialog is open
    QTest::addColumn<QString>("said");       // %1 names the printer; empty: nothing is said
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("taken"); // the service took a job
    const QString says = QStringLiteral("\nThe print system says: ");
    QTest::newRow("a queue that takes jobs") << "Taking" << true << false << QString() << 0 << true;
    QTest::newRow("a queue that refuses jobs")
        << "Refusing" << true << false
        << report::texts::kNotAccepting + says + QStringLiteral("Closed for the day") << int(vb::Critical)
        << false;
    QTest::newRow("a paused queue: the job waits, and the clerk is told")
        << "Paused" << true << false << report::texts::kPaused + says + QStringLiteral("Out of paper")
        << int(vb::Information) << true;
    QTest::newRow("the service stopped while the dialog is open")
        << "Taking" << true << true << report::texts::kServiceNotRunning << int(vb::Critical) << false;
    QTest::newRow("the service stopped before the print")
        << "Taking" << false << false << report::texts::kServiceNotRunning << int(vb::Critical) << false;
}

// What the clerk is told of a print on a real print service: nothing when the queue took the job;
// the queue's refusal; a paused queue named, its job waiting; a service that has stopped, not a
// printer missing.
void TestReportHandOffs::aPrintSaysWhatTheRealPrintServiceDidWithIt()
{
    QFETCH(QString, queue);
    QFETCH(bool, serverUp);
    QFETCH(bool, stopWhileOpen);
    QFETCH(QString, said);
    QFETCH(int, icon);
    QFETCH(bool, taken);
    QString why;
    if (!PrintServiceAt::available() || !m_cups.start(&why))
        QSKIP(qPrintable(why.isEmpty() ? QStringLiteral("The CUPS client library is not installed here.")
                                       : why));
    if (!serverUp)
        m_cups.stop();
    const PrintServiceAt service(m_cups.socket());
    const int jobs = m_cups.jobsTaken();
    report::ReportPreview preview(onePage());
    test::Dialogs dialogs;
    test::answerPrintDialog(dialogs, [&](QPrinter* printer) {
        printer->setPrinterName(queue);
        if (stopWhileOpen)
            m_cups.stop();
    });
    test::Messages messages;
    preview.actPrint->trigger();
    QCOMPARE(dialogs.shown(), serverUp ? 1 : 0);
    if (said.isEmpty()) {
        QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'|')));
    } else {
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.last().text,
                 said.contains(QLatin1String("%1")) ? said.arg(report::printerCaption(queue)) : said);
        QCOMPARE(messages.last().icon, icon);
    }
    QCOMPARE(m_cups.jobsTaken(), jobs + (taken ? 1 : 0));
}

VEK_TEST_MAIN(TestReportHandOffs)
#include "tst_reporthandoffs.moc"
