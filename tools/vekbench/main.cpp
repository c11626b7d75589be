// vekbench: times the program's heavy paths against the raw statement doing the same work, on a
// generated database of N applications, and prints one line per measurement: the program's
// median, the raw statement's median in the same run, and their ratio. Run by hand.
//
//   vekbench [--sqlite PATH] [--postgresql URL] [--applications N] [--runs R] [--only NAME,...]
//
// A database that holds no applications is filled with vekgen's generator first; one that holds
// some is reused as it stands. The sweep runs on copies (a file copy on SQLite, a database made
// from the original as template on PostgreSQL), so the original is never changed. The report
// and the whole start-up run in a child process of their own, for their peak memory and for a
// cold start.
//
// New measurements go into measurements(): a name, the program's work and the raw work.
//
// Each line gives the program's median, the same statements read raw on the program's connection
// and the ratio, then the same statements in the database's own client (sqlite3, psql) by the
// client's own timer with the rows thrown away (the header says which timer) and the ratio.
//
// applicantdelete (the whole-file delete of the applicant details) and rename (one rename of a
// reference, on a copy) run only when --only names them: they write.

#include "Generator.h"
#include "applicant/ApplicantDetailsStore.h"
#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/BiodataStore.h"
#include "biodata/frmPersonalBioData.h"
#include "board/BoardStatus.h"
#include "inspection/Evaluation.h"
#include "inspection/InspectionStore.h"
#include "inspection/frmInspectionDetails.h"
#include "register/ReferenceColumns.h"
#include "register/RegisteredDetails.h"
#include "register/RenameReferenceNo.h"
#include "register/frmRegContDet.h"
#include "tempreg/TempRegStore.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include "db/Schema.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportEngine.h"
#include "platform/sys/Cores.h"
#include "platform/ui/MsgBox.h"
#include "reports/ApplicantQuery.h"
#include "reports/MisReports.h"
#include "reports/QueryReports.h"
#include "reports/ReportDialogs.h"
#include "shell/MDIVekReg.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/StaleApplications.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

using namespace vek;

namespace {

const QString kBenchUser = QStringLiteral("vekbench");

[[noreturn]] void die(const QString& what)
{
    std::fprintf(stderr, "vekbench: %s\n", qPrintable(what));
    std::exit(1);
}

void check(bool ok, const QString& what, const DbError& e)
{
    if (!ok)
        die(what + QStringLiteral(": ") + e.message());
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// The cores this run may use (its CPU affinity, as taskset sets it), for the header: every figure
// says what it was measured on. The children inherit the affinity.
QString coresNote()
{
    QStringList cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus << QString::number(cpu);
    return QStringLiteral("on %1 of the machine's %2 cores (CPUs %3)")
        .arg(usableCores())
        .arg(std::thread::hardware_concurrency())
        .arg(cpus.join(QLatin1Char(',')));
}

// The peak resident memory of this process so far, in MiB.
double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The processor time this process has used so far (user and system), in seconds.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads every row and column of `sql`, as a client that keeps the values would.
qint64 readAll(Connection& cn, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(cn.database());
    q.setForwardOnly(true);
    DbError e;
    check(cn.exec(q, sql, values, &e), QStringLiteral("raw query"), e);
    const int n = q.record().count();
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        rows.push_back(std::move(row));
    }
    return qint64(rows.size());
}

// --- databases --------------------------------------------------------------------------------

struct Target
{
    QString label;
    DataSource source;
};

// A connection of its own, under a name no other connection of this run has.
Connection& openAs(const QString& name, const DataSource& source)
{
    static int opened = 0;
    auto* cn = new Connection(QStringLiteral("%1-%2").arg(name).arg(++opened), source);
    cn->setOpenHook(&VEKDatEnv::prepareConnection);
    DbError e;
    check(cn->open(&e), QStringLiteral("open %1").arg(source.toString()), e);
    return *cn;
}

void ensureGenerated(const DataSource& source, int applications)
{
    Connection cn(QStringLiteral("vekbench-gen"), source);
    cn.setOpenHook(&VEKDatEnv::prepareConnection);
    DbError e;
    check(cn.open(&e), QStringLiteral("open"), e);
    const qint64 have = cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e).toLongLong();
    check(!e, QStringLiteral("count"), e);
    if (have > 0) {
        std::printf("  reusing %lld applications\n", static_cast<long long>(have));
        return;
    }
    GeneratorOptions options;
    options.applications = applications;
    Generator generator(cn, options);
    GeneratorCounts counts;
    QElapsedTimer t;
    t.start();
    check(generator.run(&counts, &e), QStringLiteral("generate"), e);
    // Statistics for the planner, and on PostgreSQL the pages marked all-visible that index-only
    // scans rely on: what a database in use has from its autovacuum.
    cn.exec(source.engine == Engine::SQLite ? QStringLiteral("ANALYZE") : QStringLiteral("VACUUM ANALYZE"));
    std::printf("  generated %d applications in %.0f s\n", applications, seconds(t));
}

// A copy of the database to sweep, made anew on each call.
DataSource freshCopy(const Target& target, const QString& workFolder, const QString& tag)
{
    DataSource copy = target.source;
    if (copy.engine == Engine::SQLite) {
        {
            Connection cn(QStringLiteral("vekbench-ckpt"), target.source);
            DbError e;
            check(cn.open(&e), QStringLiteral("open"), e);
            cn.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        copy.path = workFolder + QStringLiteral("/%1.db").arg(tag);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy.path + QLatin1String(suffix));
        if (!QFile::copy(target.source.path, copy.path))
            die(QStringLiteral("cannot copy %1").arg(target.source.path));
        return copy;
    }
    copy.dbName = target.source.dbName + QStringLiteral("_") + tag;
    DataSource admin = target.source;
    admin.dbName = QStringLiteral("postgres");
    Connection cn(QStringLiteral("vekbench-admin"), admin);
    DbError e;
    check(cn.open(&e), QStringLiteral("open postgres"), e);
    // A copy of a large database takes longer than a statement of the program may on a busy server.
    cn.exec(QStringLiteral("SET statement_timeout = 0"));
    cn.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy.dbName), {}, &e);
    check(cn.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy.dbName, target.source.dbName), {},
                  &e),
          QStringLiteral("copy database"), e);
    return copy;
}

// Removes a copy freshCopy made.
void dropCopy(const DataSource& copy)
{
    if (copy.engine == Engine::SQLite) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(copy.path + QLatin1String(suffix));
        return;
    }
    DataSource admin = copy;
    admin.dbName = QStringLiteral("postgres");
    Connection cn(QStringLiteral("vekbench-admin"), admin);
    DbError e;
    check(cn.open(&e), QStringLiteral("open postgres"), e);
    check(cn.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy.dbName), {}, &e),
          QStringLiteral("drop the copy"), e);
}

// --- the sweep --------------------------------------------------------------------------------

// The sweep's rules written by hand as one statement.
QString rawSweep(Engine engine)
{
    const bool pg = engine == Engine::PostgreSQL;
    return QStringLiteral(
               "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
               "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date) "
               "SELECT a.cpLocCode, a.npCtrId, a.npApplTypeId, a.npRegProcId, 45, %1, a.vCtrRefNo, 0, 'N/A', "
               "'vekbench', %2 FROM regProcessing a "
               "WHERE a.nClassApproved IS NULL AND a.npApplTypeId <> 13 AND a.vCtrRefNo IS NOT NULL "
               "AND a.dAppRecptDate < ? "
               "AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId "
               "AND b.npRegProcId = a.npRegProcId AND b.npStatusCode <> 45) "
               "AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = a.npCtrId "
               "AND upper(trim(c.vCtrName)) = upper(trim(a.vAppName)) "
               "AND c.nfkTypeId = COALESCE(a.nTypeId, 0) AND c.nfkClassId = COALESCE(a.nClassApplied, 0)) "
               "AND NOT EXISTS (SELECT 1 FROM regAppStatuses d WHERE d.npCtrId = a.npCtrId "
               "AND d.npRegProcId = a.npRegProcId AND upper(trim(d.vDocRefNo)) = upper(trim(a.vCtrRefNo))) "
               "ON CONFLICT DO NOTHING")
        .arg(pg ? QStringLiteral("CURRENT_DATE") : QStringLiteral("date('now')"),
             pg ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now')"));
}

double timeRawSweep(Connection& cn, int* marked)
{
    QElapsedTimer t;
    t.start();
    Transaction tx(cn);
    DbError e;
    QSqlQuery q(cn.database());
    check(cn.exec(q, rawSweep(cn.engine()), {sqlDate(QDate::currentDate().addDays(-365))}, &e),
          QStringLiteral("raw sweep"), e);
    *marked = q.numRowsAffected();
    q.finish();
    check(tx.commit(&e), QStringLiteral("commit"), e);
    return seconds(t);
}

double timeSweep(int* marked)
{
    QElapsedTimer t;
    t.start();
    *marked = MarkStaleApplications(QDate::currentDate());
    return seconds(t);
}

// --- the child processes ----------------------------------------------------------------------

struct ChildResult
{
    double wall = 0;    // seconds, process start to end, measured by the parent
    double inner = 0;   // seconds the child measured itself
    double peakMiB = 0; // the child's peak resident memory
    QString text;
};

// Runs this program as a child; nothing when the child failed (it says why on the error channel).
std::optional<ChildResult> runChild(const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForFinished(30 * 60 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    ChildResult r;
    r.wall = seconds(t);
    const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    r.inner = out.value(0).toDouble();
    r.peakMiB = out.value(1).toDouble();
    r.text = out.mid(2).join(QLatin1Char(' '));
    return r;
}

QString templatePath()
{
    for (const QString& dir :
         {QCoreApplication::applicationDirPath(),
          QCoreApplication::applicationDirPath() + QStringLiteral("/../../tools/vekbench"),
          QStringLiteral(VEKBENCH_SOURCE_DIR)}) {
        const QString path = dir + QStringLiteral("/applications.json");
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    die(QStringLiteral("applications.json not found"));
}

// Child: the report of every application to a PDF. Prints "seconds peakMiB pages". The variable
// VEKBENCH_PDF_THREADS has Qt's PDF writer draw it (1: one writer; more: that many parts drawn at
// once and joined at the end); unset, the program writes the PDF itself, the program's way, its
// pages built on as many threads as VEKBENCH_PDF_BUILDERS says (unset: the program's choice).
// VEKBENCH_COLD_FONTS leaves the reading of the font database to the report, as in a process that
// has drawn no text before.
int childReport(const DataSource& source, const QString& pdf)
{
    if (qEnvironmentVariableIsSet("VEKBENCH_PDF_THREADS"))
        report::setPdfThreads(qEnvironmentVariableIntValue("VEKBENCH_PDF_THREADS"));
    if (qEnvironmentVariableIsSet("VEKBENCH_PDF_BUILDERS"))
        report::setPdfBuilders(qEnvironmentVariableIntValue("VEKBENCH_PDF_BUILDERS"));
    Connection& cn = openAs(QStringLiteral("vekbench"), source);
    // The program has drawn its windows' texts by the time a clerk asks for a report: the
    // process's font database is read then, once, and not by the report.
    if (!qEnvironmentVariableIsSet("VEKBENCH_COLD_FONTS"))
        QFontMetricsF(QFont()).horizontalAdvance(QStringLiteral("x"));
    QElapsedTimer t;
    t.start();
    report::ReportTemplate::setSearchPath({QFileInfo(templatePath()).absolutePath()});
    report::ReportRequest request;
    request.templateName = QStringLiteral("applications");
    request.formulas = {{QStringLiteral("Title"), QStringLiteral("APPLICATIONS")}};
    report::ReportDocument document;
    DbError e;
    check(report::runReport(cn, request, &document, &e), QStringLiteral("report"), e);
    const double read = seconds(t);
    QString why;
    if (!document.writePdf(pdf, &why))
        die(why);
    std::printf("%.4f %.1f %d pages, rows read in %.2f s, %.1f s of processor time,\n", seconds(t),
                peakMemoryMiB(), document.pageCount(), read, processorSeconds());
    return 0;
}

// Child: the report's query alone, every row read. Prints "seconds peakMiB rows".
int childReportRaw(const DataSource& source)
{
    Connection& cn = openAs(QStringLiteral("vekbench"), source);
    QString why;
    const std::optional<report::ReportTemplate> t = report::ReportTemplate::load(templatePath(), &why);
    if (!t)
        die(why);
    report::ReportQuery query;
    if (!report::buildReportQuery(*t, report::ReportRequest(), cn.engine(), &query, &why))
        die(why);
    QElapsedTimer timer;
    timer.start();
    const qint64 rows = readAll(cn, query.sql, query.values);
    std::printf("%.4f %.1f %lld\n", seconds(timer), peakMemoryMiB(), static_cast<long long>(rows));
    return 0;
}

// Child: a later start-up after sign-in: the main window painted, the connection, the sweep.
// Prints "seconds peakMiB marked window open sweep", the last three the seconds of each step.
int childStartup(const DataSource& source)
{
    QElapsedTimer t;
    t.start();
    VEKDatEnv::instance().setDataSource(source);
    session::setSignInValues(kBenchUser, QStringLiteral("HQ"));
    auto* main = new MDIVekReg;
    main->showMaximized();
    main->grab();
    const double window = seconds(t);
    DbError e;
    check(cnVEK().open(&e), QStringLiteral("open"), e);
    const double open = seconds(t) - window;
    int marked = 0;
    const double sweep = timeSweep(&marked);
    std::printf("%.4f %.1f %d %.4f %.4f %.4f\n", seconds(t), peakMemoryMiB(), marked, window, open, sweep);
    return 0;
}

// --- measurements -----------------------------------------------------------------------------

struct Line
{
    QString name;
    QList<double> program;
    QList<double> raw; // the same statements on the program's connection
    QString extra;
    QList<double> client; // the same statements in the database's own client, by its own timer
};

void printLine(const Line& l)
{
    const auto column = [](const QList<double>& side, double program) {
        if (side.isEmpty())
            return QStringLiteral("%1 %2").arg(QStringLiteral("-"), 11).arg(QStringLiteral("-"), 7);
        const double m = median(side);
        return QStringLiteral("%1 s %2x").arg(m, 9, 'f', 3).arg(m > 0 ? program / m : 0.0, 6, 'f', 2);
    };
    const double p = median(l.program);
    const QString program = l.program.isEmpty() ? QStringLiteral("%1").arg(QStringLiteral("-"), 11)
                                                : QStringLiteral("%1 s").arg(p, 9, 'f', 3);
    std::printf("  %-36s %s %s %s  %s\n", qPrintable(l.name), qPrintable(program),
                qPrintable(column(l.raw, p)), qPrintable(column(l.client, p)), qPrintable(l.extra));
    std::fflush(stdout);
}

// Points the program at the target, opens its connection and signs in at HQ.
void openProgram(const Target& target)
{
    VEKDatEnv::instance().setDataSource(target.source);
    DbError e;
    check(cnVEK().open(&e), QStringLiteral("open"), e);
    session::setSignInValues(kBenchUser, QStringLiteral("HQ"));
}

// Opens a pick list through `open` and times it: to the list shown with its first rows painted,
// and to every row in the list; `rows` gets the number of rows listed. `built`, when given, gets
// the part of `shown` before the first paint: the window made, its query run and its first rows
// put in the grid.
void timePickList(const std::function<void()>& open, double* shown, double* loaded, int* rows,
                  double* built = nullptr)
{
    QElapsedTimer t;
    setDialogResponder([&](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        if (!lov)
            return int(QDialog::Rejected);
        if (built)
            *built = seconds(t);
        d->grab();
        *shown = seconds(t);
        lov->ListOfValues1->loadAll();
        *loaded = seconds(t);
        *rows = lov->ListOfValues1->msfLOV->rows() - 1;
        lov->ListOfValues1->cmdCancel_Click();
        return int(QDialog::Rejected);
    });
    t.start();
    open();
    setDialogResponder({});
}

// A bound value written as a literal, for the database's own command-line client.
QString sqlLiteral(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QStringLiteral("'%1'").arg(v.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        return QStringLiteral("'%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toString();
    default:
        return QStringLiteral("'%1'").arg(v.toString().replace(QLatin1Char('\''), QStringLiteral("''")));
    }
}

// The statement with its bound values written in.
QString inlined(const QString& sql, const QVariantList& values)
{
    QString out;
    int next = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            out += sqlLiteral(values.at(next++));
        else
            out += c;
    }
    return out;
}

// Seconds the database's own client (sqlite3, psql) takes for the statements of `script`, by its
// own timer, with the rows it reads thrown away: sqlite3's ".timer" (its "real" time, the rows
// written to /dev/null by ".output") and psql's "\timing" (the rows written to /dev/null by
// "\o"), added up over the statements. Neither the client's start nor its connecting counts, and
// neither does printing the rows to a terminal. `setup` runs first, untimed (the work tables every
// connection of the program has).
double clientSeconds(const Target& target, const QString& script, const QString& setup = {})
{
    QProcess p;
    QString input;
    if (target.source.engine == Engine::SQLite) {
        p.setProgram(QStringLiteral("sqlite3"));
        p.setArguments({target.source.path});
        input = QStringLiteral(".output /dev/null\n") + setup + QStringLiteral(".timer on\n") + script;
    } else {
        const DataSource& s = target.source;
        p.setProgram(QStringLiteral("psql"));
        p.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.host, QStringLiteral("-p"),
                        QString::number(s.port), QStringLiteral("-U"), s.user, QStringLiteral("-d"),
                        s.dbName});
        input = QStringLiteral("\\o /dev/null\n") + setup + QStringLiteral("\\timing on\n") + script;
    }
    p.start();
    p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        die(QStringLiteral("%1: %2").arg(p.program(), QString::fromLocal8Bit(p.readAllStandardError())));
    // sqlite3: "Run Time: real 0.123 user 0.1 sys 0.0"; psql: "Time: 12.345 ms" (" (00:01.235)"
    // after it from a second on).
    static const QRegularExpression sqliteTime(QStringLiteral("^Run Time: real ([0-9.]+)"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression psqlTime(QStringLiteral("^Time: ([0-9.]+) ms"),
                                             QRegularExpression::MultilineOption);
    const bool sqlite = target.source.engine == Engine::SQLite;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    double total = 0;
    int timed = 0;
    for (auto it = (sqlite ? sqliteTime : psqlTime).globalMatch(out); it.hasNext(); ++timed)
        total += it.next().captured(1).toDouble() / (sqlite ? 1.0 : 1000.0);
    if (timed == 0)
        die(QStringLiteral("%1 gave no time: %2").arg(p.program(), out.left(200)));
    return total;
}

// A statement with its bound values, as the program runs it.
struct Bound
{
    QString sql;
    QVariantList values;
};

// The statements with their values written in, each ended, for the database's own client.
QString clientScript(const QList<Bound>& statements)
{
    QString script;
    for (const Bound& b : statements)
        script += inlined(b.sql, b.values) + QStringLiteral(";\n");
    return script;
}

// Reads every row of each statement on the program's connection; the number of rows read.
qint64 readAllOf(const QList<Bound>& statements)
{
    qint64 rows = 0;
    for (const Bound& b : statements)
        rows += readAll(cnVEK(), b.sql, b.values);
    return rows;
}

// The read of one grid or form of an application's file: `head` (the table's alias is t) filtered
// by the key's location, contractor, reference and type as the table spells them, then `extra`.
Bound fileRead(const AppDetailKey& key, const QString& head, const QString& ctr, const QString& ref,
               const QString& type, const QString& order, const QString& extra = {})
{
    return {head +
                QStringLiteral(" WHERE t.cpLocCode = ? AND t.%1 = ? AND t.%2 = ? AND t.%3 = ? ")
                    .arg(ctr, ref, type) +
                extra + QStringLiteral("ORDER BY ") + order,
            {key.locCode, key.ctrId, key.refNo, key.applTypeId}};
}

// The search's reads of the application and of its header.
QList<Bound> applicationReads(const AppDetailKey& key, const QString& match, const QVariantList& matchValues)
{
    return {
        {QStringLiteral("SELECT a.cpLocCode, a.npCtrId, a.vCtrRefNo, a.npApplTypeId, a.npRegProcId FROM "
                        "regProcessing a WHERE a.vCtrRefNo = ? AND a.cpLocCode = ? ") +
             match + QStringLiteral(" ORDER BY a.npRegProcId, a.npCtrId, a.cpLocCode"),
         QVariantList{key.refNo, key.locCode} + matchValues},
        fileRead(key,
                 QStringLiteral(
                     "SELECT t.vAppName, cl.vClassDesc, y.vTypeDesc, st.vTypeDesc, c.vCatDesc, "
                     "t.nCategoryId, t.nTypeId FROM regProcessing t LEFT JOIN regContrClass cl ON "
                     "cl.npClassId = t.nClassApplied LEFT JOIN regContrTypes y ON y.npTypeId = t.nTypeId "
                     "LEFT JOIN regContrTypes st ON st.npTypeId = t.nSubTypeId LEFT JOIN regContrCat c ON "
                     "c.npcategoryId = t.nCategoryId"),
                 QStringLiteral("npCtrId"), QStringLiteral("vCtrRefNo"), QStringLiteral("npApplTypeId"),
                 QStringLiteral("t.npRegProcId"))};
}

// The bankers' and shareholders' grids of a file.
QList<Bound> bankersAndShareholders(const AppDetailKey& key)
{
    const QString npCtrId = QStringLiteral("npCtrId");
    const QString vfkRefNo = QStringLiteral("vfkRefNo");
    return {fileRead(key, QStringLiteral("SELECT t.* FROM regTFUregBank t"), npCtrId, vfkRefNo,
                     QStringLiteral("npApplTypeID"), QStringLiteral("t.npBankID")),
            fileRead(
                key,
                QStringLiteral("SELECT t.*, q.vProf_Qualify_Name, c.CountryName FROM regTFURegShareholders t "
                               "LEFT JOIN regProfessional_Qualif q ON q.npProf_Qualify_Code = t.nfkQualifId "
                               "LEFT JOIN Country c ON c.CountryCode = t.nfkCountryId"),
                npCtrId, vfkRefNo, QStringLiteral("nApplTypeID"), QStringLiteral("t.npSno"))};
}

// The statements that read one application's file as the applicant-details window's search shows
// it: the application, its header, its profile and its twelve detail grids.
QList<Bound> applicantFileStatements(const AppDetailKey& key)
{
    const QString npCtrId = QStringLiteral("npCtrId");
    const QString vfkRefNo = QStringLiteral("vfkRefNo");
    const auto grid = [&key](const QString& head, const QString& ctr, const QString& ref, const QString& type,
                             const QString& order, const QString& extra = {}) {
        return fileRead(key, head, ctr, ref, type, order, extra);
    };
    QList<Bound> out = applicationReads(
        key,
        QStringLiteral("AND a.npApplTypeId <> 13 AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE "
                       "s.npStatusCode = 45 AND s.vDocRefNo = a.vCtrRefNo)"),
        {});
    out << grid(QStringLiteral("SELECT t.* FROM regfUDtls t"), npCtrId, QStringLiteral("vpRefNo"),
                QStringLiteral("nfkApplID"), QStringLiteral("t.cpLocCode"))
        << bankersAndShareholders(key)
        << grid(QStringLiteral("SELECT t.*, r.Region_Name FROM regFUBusLocDtls t LEFT JOIN Region r ON "
                               "r.Region_Code = t.nLocId"),
                npCtrId, QStringLiteral("vRefNo"), QStringLiteral("nfkApplID"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral("SELECT t.* FROM regFUFinStatus t"), npCtrId, vfkRefNo,
                QStringLiteral("nfkApplId"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral("SELECT t.* FROM regFUFAssets t"), npCtrId, vfkRefNo,
                QStringLiteral("nfkApplID"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral(
                    "SELECT t.*, d.vCritDetlDesc FROM regFUOffNService t LEFT JOIN regCritGrpDtl d ON "
                    "d.npCritDtlID = t.nCritGrpDtlID"),
                npCtrId, vfkRefNo, QStringLiteral("nfkApplId"), QStringLiteral("t.nCritGrpDtlID"))
        << grid(QStringLiteral(
                    "SELECT t.*, c.CountryName, q.vProf_Qualify_Name, d.vCritDetlDesc FROM regFUStaff t "
                    "LEFT JOIN Country c ON c.CountryCode = t.nCountryId LEFT JOIN "
                    "regProfessional_Qualif q ON q.npProf_Qualify_Code = t.nQualifId LEFT JOIN "
                    "regCritGrpDtl d ON d.npCritDtlID = t.nfkPosition"),
                npCtrId, vfkRefNo, QStringLiteral("nfkApplID"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral("SELECT t.*, d.vCritDetlDesc FROM regFUEquip t LEFT JOIN regCritGrpDtl d ON "
                               "d.npCritDtlID = t.nCritGrpDtlID"),
                QStringLiteral("npctrid"), vfkRefNo, QStringLiteral("nfkApplId"), QStringLiteral("t.npSNo"),
                QStringLiteral("AND COALESCE(d.nfkCritGrpId, 0) <> 37 "))
        << grid(QStringLiteral("SELECT t.*, d.vCritDetlDesc FROM regFUEquip t LEFT JOIN regCritGrpDtl d ON "
                               "d.npCritDtlID = t.nCritGrpDtlID"),
                QStringLiteral("npctrid"), vfkRefNo, QStringLiteral("nfkApplId"), QStringLiteral("t.npSNo"),
                QStringLiteral("AND d.nfkCritGrpId = 37 "))
        << grid(QStringLiteral("SELECT t.*, b.vClassDesc FROM regFUReferees t LEFT JOIN regContrClass b ON "
                               "b.npClassId = t.nfkClassID"),
                QStringLiteral("npCtrID"), vfkRefNo, QStringLiteral("nfkApplId"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral("SELECT t.* FROM regFUSemDtls t"), npCtrId, vfkRefNo,
                QStringLiteral("nfkApplId"), QStringLiteral("t.npSno"))
        << grid(QStringLiteral(
                    "SELECT t.*, b.CountryName, cc.vClassDesc AS sClientClass, kc.vClassDesc AS "
                    "sConsClass FROM regFUFirmexp t LEFT JOIN Country b ON b.CountryCode = t.nLocId "
                    "LEFT JOIN regContrClass cc ON cc.npClassId = t.nfkClientClassRec LEFT JOIN "
                    "regContrClass kc ON kc.npClassId = t.nfkConsClassRec"),
                npCtrId, QStringLiteral("vpRefNo"), QStringLiteral("nfkApplId"),
                QStringLiteral("t.npProjSno"));
    return out;
}

// The statements that read a foreign temporary registration's file as its window's search shows
// it: the application with its header, then the tab shown first: the bankers, the shareholders, the
// company profile and the regions of its head office's country (the window reads them by the
// country it read; here by the profile's). The other tabs are read when they are first shown.
QList<Bound> tempFileStatements(const AppDetailKey& key)
{
    QList<Bound> out{
        {QStringLiteral(
             "SELECT a.cpLocCode, a.npCtrId, a.vCtrRefNo, a.npApplTypeId, a.npRegProcId, a.vAppName, "
             "cl.vClassDesc, t.vTypeDesc, st.vTypeDesc, c.vCatDesc, a.nCategoryId, a.nTypeId, a.nSubTypeId, "
             "ca.vClassDesc, a.nClassApproved FROM regProcessing a LEFT JOIN regContrClass cl ON "
             "cl.npClassId = a.nClassApplied LEFT JOIN regContrClass ca ON ca.npClassId = a.nClassApproved "
             "LEFT JOIN "
             "regContrTypes t ON t.npTypeId = a.nTypeId LEFT JOIN regContrTypes st ON st.npTypeId = "
             "a.nSubTypeId LEFT JOIN regContrCat c ON c.npcategoryId = a.nCategoryId WHERE a.vCtrRefNo = ? "
             "AND a.cpLocCode = ? AND a.npApplTypeId = ? AND a.nCategoryId = ? ORDER BY a.npRegProcId, "
             "a.npCtrId, a.cpLocCode"),
         {key.refNo, key.locCode, appltype::kTemporary, 2}}};
    out << bankersAndShareholders(key)
        << Bound{QStringLiteral(
                     "SELECT t.* FROM regTempregprofile t WHERE t.cpLocCode = ? AND t.npCtrId = ?"),
                 {key.locCode, key.ctrId}}
        << Bound{QStringLiteral("SELECT Region_Name, Region_Code FROM Region WHERE Country_Code = (SELECT "
                                "nCountryId_HO FROM regTempregprofile WHERE cpLocCode = ? AND npCtrId = ?) "
                                "ORDER BY Region_Name, Region_Code"),
                 {key.locCode, key.ctrId}};
    return out;
}

// The statement that finds the newest `count` files of `type` at HQ that a window's search finds
// (`where` narrows them; the alias is a): reference, contractor and serial of each.
Bound filesQuery(int count, qint64 type, const QString& where)
{
    return {QStringLiteral(
                "SELECT a.vCtrRefNo, a.npCtrId, a.npRegProcId FROM regProcessing a WHERE a.cpLocCode = "
                "'HQ' AND a.npApplTypeId = ? AND %1 ORDER BY a.npCtrId DESC, a.npRegProcId LIMIT ?")
                .arg(where),
            {type, count}};
}

QList<AppDetailKey> filesFound(const Bound& query, qint64 type)
{
    QSqlQuery q(cnVEK().database());
    DbError e;
    check(cnVEK().exec(q, query.sql, query.values, &e), QStringLiteral("files"), e);
    QList<AppDetailKey> out;
    while (q.next())
        out.append({QStringLiteral("HQ"), q.value(1).toLongLong(), q.value(0).toString(), type,
                    q.value(2).toLongLong()});
    return out;
}

QList<AppDetailKey> filesToLoad(const Bound& query, qint64 type)
{
    const QList<AppDetailKey> out = filesFound(query, type);
    if (out.isEmpty())
        die(QStringLiteral("no file of type %1 to load").arg(type));
    return out;
}

// The newest `count` upgrading files at HQ that the applicant-details window's search finds: the
// first of their reference that is not a temporary registration, not stale.
Bound applicantFilesQuery(int count)
{
    return filesQuery(count, appltype::kUpgrading,
                      QStringLiteral("NOT EXISTS (SELECT 1 FROM regProcessing b WHERE b.cpLocCode = 'HQ' AND "
                                     "b.vCtrRefNo = a.vCtrRefNo AND b.npApplTypeId <> 13 AND b.npRegProcId < "
                                     "a.npRegProcId) AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE "
                                     "s.npStatusCode = 45 AND s.vDocRefNo = a.vCtrRefNo)"));
}

QList<AppDetailKey> applicantFiles(int count)
{
    return filesToLoad(applicantFilesQuery(count), appltype::kUpgrading);
}

// Loads a file through a window's search; false when the search did not find it.
template <typename Window> bool searchFile(Window& window, const QString& ref)
{
    window.txtRefNo->setText(ref);
    window.cmdSearch_Click();
    return window.txtRefNo->text() == ref && !window.txtFirmName->text().isEmpty();
}

// One file loaded by a window's search into an open window, against the same statements read raw
// on the program's connection and in the database's own client.
template <typename Window>
void timeFileLoad(const Target& target, int runs, const QString& name, const AppDetailKey& key,
                  const QList<Bound>& statements)
{
    Line load{name, {}, {}, {}, {}};
    const QString script = clientScript(statements);
    qint64 rows = 0;
    int ran = 0;
    // A load takes milliseconds: more runs than the client's, whose start costs more than the load.
    for (int run = 0; run < std::max(runs, 15); ++run) {
        Window window;
        ran = 0;
        cnVEK().setStatementHook([&ran](const QString&) { ++ran; });
        QElapsedTimer t;
        t.start();
        if (!searchFile(window, key.refNo))
            die(QStringLiteral("the file %1 was not found").arg(key.refNo));
        load.program << seconds(t);
        cnVEK().setStatementHook({});
        t.restart();
        rows = readAllOf(statements);
        load.raw << seconds(t);
        if (run < runs)
            load.client << clientSeconds(target, script);
    }
    load.extra = QStringLiteral("%1, %2 rows; statements: the program's %3, raw %4")
                     .arg(key.refNo)
                     .arg(rows)
                     .arg(ran)
                     .arg(statements.size());
    printLine(load);
}

// One complete application file, as the applicant-details window's search loads it (the header,
// the profile and every grid).
void benchApplicantFile(const Target& target, int runs)
{
    openProgram(target);
    const AppDetailKey key = applicantFiles(1).constFirst();
    timeFileLoad<frmFstRegUpgrdApplicantDetails>(target, runs, QStringLiteral("applicant file, load"), key,
                                                 applicantFileStatements(key));
    cnVEK().close();
}

// Child: loads the newest `count` upgrading files through the window, one after another (against
// the same statements in the database's own client, timed from outside).
int childApplicantFiles(const DataSource& source, int count)
{
    openProgram({QString(), source});
    int loaded = 0;
    frmFstRegUpgrdApplicantDetails window;
    for (const AppDetailKey& key : applicantFiles(count))
        loaded += searchFile(window, key.refNo) ? 1 : 0;
    std::printf("%d files\n", loaded);
    return 0;
}

// Child: prints the statement that finds those files and the raw statements of each, with their
// values in place, for sqlite3 or psql.
int childApplicantFilesSql(const DataSource& source, int count)
{
    openProgram({QString(), source});
    std::printf("%s", qPrintable(clientScript({applicantFilesQuery(count)})));
    for (const AppDetailKey& key : applicantFiles(count))
        std::printf("%s", qPrintable(clientScript(applicantFileStatements(key))));
    return 0;
}

// A window's pick list, opened by `open` on a new window each run: to the list shown with its first
// rows painted, and to every row in the list; against its statement read raw on the program's
// connection and in the database's own client.
template <typename Window>
void benchWindowList(const Target& target, int runs, const QString& name,
                     const std::function<void(Window&)>& open, const Bound& statement)
{
    Line first{name + QStringLiteral(", first show"), {}, {}, {}, {}};
    Line all{name + QStringLiteral(", all rows"), {}, {}, {}, {}};
    openProgram(target);
    const QString script = clientScript({statement});
    int rows = 0;
    QList<double> painting;
    for (int run = 0; run < runs; ++run) {
        Window window;
        double shown = 0;
        double loaded = 0;
        double built = 0;
        timePickList([&] { open(window); }, &shown, &loaded, &rows, &built);
        painting << shown - built;
        first.program << shown;
        all.program << loaded;
        QElapsedTimer t;
        t.start();
        readAll(cnVEK(), statement.sql, statement.values);
        const double raw = seconds(t);
        first.raw << raw;
        all.raw << raw;
        const double client = clientSeconds(target, script);
        first.client << client;
        all.client << client;
    }
    first.extra = QStringLiteral("first paint %1 ms").arg(median(painting) * 1000, 0, 'f', 1);
    all.extra = QStringLiteral("%1 rows").arg(rows);
    printLine(first);
    printLine(all);
    cnVEK().close();
}

// What every pick list pays whatever its rows: the list window opened on a statement of one row
// (no table read), to its first paint, with the part before the paint (the window made, the
// statement run, its row put in the grid) and the paint apart.
void benchListWindow(const Target& target, int runs)
{
    Line line{QStringLiteral("list window alone (one row)"), {}, {}, {}, {}};
    openProgram(target);
    const Bound statement{QStringLiteral("SELECT 'HQ/REG/2016/0001', 'Namesake Builders'"), {}};
    const QString script = clientScript({statement});
    QList<double> before;
    QList<double> painting;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        double shown = 0;
        double loaded = 0;
        double built = 0;
        timePickList(
            [&] {
                SetupLOV(statement.sql, QStringLiteral("Registered"), QStringLiteral("Ref.No."),
                         QStringLiteral("Name"), 2000, 3000, 2, 1);
                ShowLOV(nullptr, nullptr);
            },
            &shown, &loaded, &rows, &built);
        line.program << shown;
        before << built;
        painting << shown - built;
        QElapsedTimer t;
        t.start();
        readAll(cnVEK(), statement.sql, statement.values);
        line.raw << seconds(t);
        line.client << clientSeconds(target, script);
    }
    line.extra = QStringLiteral("to the paint %1 ms, first paint %2 ms")
                     .arg(median(before) * 1000, 0, 'f', 1)
                     .arg(median(painting) * 1000, 0, 'f', 1);
    printLine(line);
    cnVEK().close();
}

// The pick list of reference numbers, as the reference dialog's list button opens it.
void benchPickList(const Target& target, int runs)
{
    benchWindowList<frmContDetrpt>(
        target, runs, QStringLiteral("pick list"), [](frmContDetrpt& d) { d.cmdList_Click(); },
        {dialect::distinctCaseInsensitive(
             target.source.engine, {QStringLiteral("a.vCtrRefNo"), QStringLiteral("a.vAppName")},
             QStringLiteral("FROM regProcessing a WHERE a.vCtrRefNo IS NOT NULL"),
             {QStringLiteral("a.vAppName"), QStringLiteral("a.vCtrRefNo")}),
         {}});
}

// The applicant-details window's list of open applications, and the technical-director notice of
// a shareholder against its statement.
void benchApplicant(const Target& target, int runs)
{
    benchWindowList<frmFstRegUpgrdApplicantDetails>(
        target, runs, QStringLiteral("open applications list"),
        [](frmFstRegUpgrdApplicantDetails& w) { w.ListOpenApplications(); },
        {ApplicantDetailsStore::openApplicationsQuery(target.source.engine), {QStringLiteral("HQ")}});
    Line notice{QStringLiteral("tech-director notice"), {}, {}, {}, {}};
    openProgram(target);
    DbError e;
    QSqlQuery who(cnVEK().database());
    check(
        cnVEK().exec(who,
                     QStringLiteral("SELECT vFname, vSurName FROM regTFURegShareholders WHERE cTechDir = 'Y' "
                                    "ORDER BY npSno DESC LIMIT 1"),
                     {}, &e),
        QStringLiteral("a technical director"), e);
    const bool found = who.next();
    const QString first = found ? who.value(0).toString() : QString();
    const QString last = found ? who.value(1).toString() : QString();
    const Bound statement{
        QStringLiteral(
            "SELECT s.vSurName, (SELECT p.vAppName FROM regProcessing p WHERE p.npCtrId = s.npCtrId "
            "ORDER BY p.npRegProcId LIMIT 1) FROM regTFURegShareholders s WHERE s.cpLocCode = ? "
            "AND s.vFname = ? AND COALESCE(s.vMname, '') = ? AND COALESCE(s.vSurName, '') = ? "
            "AND s.cTechDir = 'Y' ORDER BY s.npSno LIMIT 1"),
        {QStringLiteral("HQ"), first, QStringLiteral(""), last}};
    for (int run = 0; run < std::max(runs, 15); ++run) {
        QElapsedTimer t;
        t.start();
        const auto hit =
            ApplicantDetailsStore(cnVEK()).techDirElsewhere(QStringLiteral("HQ"), first, QString(), last, &e);
        notice.program << seconds(t);
        check(hit.has_value(), QStringLiteral("the notice"), e);
        t.restart();
        readAll(cnVEK(), statement.sql, statement.values);
        notice.raw << seconds(t);
        if (run < runs)
            notice.client << clientSeconds(target, clientScript({statement}));
    }
    notice.extra = QStringLiteral("%1 %2").arg(first, last);
    printLine(notice);
    cnVEK().close();
}

// The inspection window's list of open applications.
void benchInspectionList(const Target& target, int runs)
{
    benchWindowList<frmInspectionDetails>(
        target, runs, QStringLiteral("inspection list"),
        [](frmInspectionDetails& w) { w.ListOpenApplications(); },
        {ApplicantDetailsStore::openApplicationsQuery(target.source.engine), {QStringLiteral("HQ")}});
}

// The evaluation behind the Board Paper: 200 applications of the types it scores, spread over the
// table, each evaluated class by class (every read, the scoring of every class tried), against the
// same reads on the program's connection (each statement prepared, bound and read to its end,
// nothing scored). Says how many were recommended a class and the classes they were.
void benchEvaluation(const Target& target, int runs)
{
    constexpr int kEvaluations = 200;
    openProgram(target);
    DbError e;
    const int serverYear = QDate::currentDate().year();
    QSqlQuery q(cnVEK().database());
    check(cnVEK().exec(
              q,
              QStringLiteral("SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, nCategoryId,"
                             " nClassApplied, nTypeId FROM regProcessing WHERE npApplTypeId IN (11, 12, 15)"
                             " ORDER BY npCtrId, npRegProcId"),
              {}, &e),
          QStringLiteral("applications"), e);
    QList<EvaluationInput> all;
    while (q.next()) {
        EvaluationInput in;
        in.locCode = q.value(0).toString();
        in.ctrId = q.value(1).toLongLong();
        in.regProcId = q.value(2).toLongLong();
        in.refNo = q.value(3).toString().trimmed();
        in.applTypeId = q.value(4).toLongLong();
        in.categoryId = q.value(5).toLongLong();
        in.classApplied = q.value(6).toLongLong();
        in.typeId = q.value(7).toLongLong();
        in.serverYear = serverYear;
        all.append(in);
    }
    q.finish();
    QList<EvaluationInput> inputs;
    for (int i = 0; i < kEvaluations && !all.isEmpty(); ++i)
        inputs.append(all.at(qsizetype(i) * all.size() / kEvaluations));
    QList<QList<QPair<QString, QVariantList>>> reads;
    for (const EvaluationInput& in : std::as_const(inputs)) {
        EvaluateApplication engine(cnVEK(), in);
        check(engine.load(&e), QStringLiteral("evaluation reads"), e);
        reads.append(engine.lastReads());
    }

    Line line{QStringLiteral("evaluation, %1 applications").arg(inputs.size()), {}, {}, {}};
    QMap<qint64, int> recommended;
    for (int run = 0; run < runs; ++run) {
        recommended.clear();
        QElapsedTimer t;
        t.start();
        for (const EvaluationInput& in : std::as_const(inputs)) {
            EvaluateApplication engine(cnVEK(), in);
            EvaluationResult r;
            check(engine.run(&r, &e), QStringLiteral("evaluation"), e);
            ++recommended[r.recommendedClass];
        }
        line.program << seconds(t);
        t.restart();
        for (const auto& statements : std::as_const(reads))
            for (const auto& [sql, values] : statements)
                readAll(cnVEK(), sql, values);
        line.raw << seconds(t);
    }
    QStringList classes;
    int passed = 0;
    for (auto it = recommended.cbegin(); it != recommended.cend(); ++it) {
        if (it.key() == 0)
            continue;
        passed += it.value();
        classes << QStringLiteral("%1 in class %2").arg(it.value()).arg(it.key());
    }
    line.extra =
        QStringLiteral("%1 recommended a class (%2)").arg(passed).arg(classes.join(QStringLiteral(", ")));
    printLine(line);
    cnVEK().close();
}

// The temporary registration window: its pick list of the location's foreign temporary
// applications, and a foreign file (bankers, shareholders, company profile) loaded by its search.
// A database generated before the generator wrote the company profiles has no such file: then the
// file is loaded from a copy in which the newest foreign temporary registration has been given one.
void benchTempReg(const Target& target, const QString& workFolder, int runs)
{
    benchWindowList<frmTempRegApplicantDetails>(
        target, runs, QStringLiteral("temporary list"),
        [](frmTempRegApplicantDetails& w) { w.cmdList_Click(); },
        {TempRegStore::pickListQuery(target.source.engine), {QStringLiteral("HQ")}});
    const Bound query =
        filesQuery(1, appltype::kTemporary,
                   QStringLiteral("a.nCategoryId = 2 AND EXISTS (SELECT 1 FROM regTempregprofile p "
                                  "WHERE p.cpLocCode = a.cpLocCode AND p.npCtrId = a.npCtrId)"));
    Target on = target;
    openProgram(on);
    if (filesFound(query, appltype::kTemporary).isEmpty()) {
        cnVEK().close();
        on.source = freshCopy(target, workFolder, QStringLiteral("tempreg"));
        openProgram(on);
        int written = 0;
        DbError e;
        check(Generator::addTempProfiles(cnVEK(), QStringLiteral("HQ"), kBenchUser, 1, &written, &e),
              QStringLiteral("a company profile for the temporary registration"), e);
        std::printf("  (the temporary file is loaded from a copy: %d company profile added)\n", written);
    }
    const AppDetailKey key = filesToLoad(query, appltype::kTemporary).constFirst();
    timeFileLoad<frmTempRegApplicantDetails>(on, runs, QStringLiteral("temporary file, load"), key,
                                             tempFileStatements(key));
    cnVEK().close();
    if (on.source.toString() != target.source.toString())
        dropCopy(on.source);
}

// The statements that read one application's file as the registered contractor details window's
// search shows it: the application (the lowest serial of the reference at the location, any type
// but a temporary registration, stale ones too), its header, its register row, its profile and its
// twelve detail grids.
QList<Bound> registeredFileStatements(const AppDetailKey& key, const QVariantList& registerRow)
{
    QList<Bound> out{
        {QStringLiteral("SELECT a.cpLocCode, a.npCtrId, a.vCtrRefNo, a.npApplTypeId, a.npRegProcId FROM "
                        "regProcessing a WHERE a.vCtrRefNo = ? AND a.cpLocCode = ? AND a.npApplTypeId <> 13 "
                        "ORDER BY a.npRegProcId, a.npCtrId, a.cpLocCode"),
         {key.refNo, key.locCode}},
        {QStringLiteral("SELECT a.vAppName, cl.vClassDesc, t.vTypeDesc, st.vTypeDesc, c.vCatDesc, "
                        "a.nCategoryId, a.nTypeId, a.nSubTypeId, ca.vClassDesc, a.nClassApproved "
                        "FROM regProcessing a "
                        "LEFT JOIN regContrClass cl ON cl.npClassId = a.nClassApplied "
                        "LEFT JOIN regContrClass ca ON ca.npClassId = a.nClassApproved "
                        "LEFT JOIN regContrTypes t ON t.npTypeId = a.nTypeId "
                        "LEFT JOIN regContrTypes st ON st.npTypeId = a.nSubTypeId "
                        "LEFT JOIN regContrCat c ON c.npcategoryId = a.nCategoryId "
                        "WHERE a.cpLocCode = ? AND a.npCtrId = ? AND a.npRegProcId = ?"),
         {key.locCode, key.ctrId, key.regProcId}},
        {QStringLiteral("SELECT vpRegNoId, dYearOfReg FROM regContractors WHERE npCtrId = ? AND vCtrName = ? "
                        "AND nfkTypeId = ? AND nfkClassId = ?") +
             (registerRow.size() > 4 ? QStringLiteral(" AND nfkSubTypeId = ?") : QString()) +
             QStringLiteral(" ORDER BY vpRegNoId"),
         registerRow}};
    // The profile and the grids, as the applicant-details window reads them.
    out << applicantFileStatements(key).mid(2);
    return out;
}

// The registered contractor details window: its pick list of the location's registered
// applications, and one complete file (header, register row, profile, every grid) loaded by its
// search.
void benchRegContDet(const Target& target, int runs)
{
    benchWindowList<frmRegContDet>(target, runs, QStringLiteral("registered list"),
                                   [](frmRegContDet& w) { w.cmdList_Click(); },
                                   {RegisteredDetailsStore::pickListQuery(), {QStringLiteral("HQ")}});
    openProgram(target);
    // The newest application at HQ that the pick list offers and whose reference the search binds
    // to it (no lower serial of the reference at HQ).
    const AppDetailKey key =
        filesToLoad(
            filesQuery(1, appltype::kUpgrading,
                       QStringLiteral("a.nClassApproved IS NOT NULL AND EXISTS (SELECT 1 FROM "
                                      "regContractors b WHERE b.npCtrId = a.npCtrId AND b.nfkTypeId = "
                                      "a.nTypeId AND b.bActive = 1) AND NOT EXISTS (SELECT 1 FROM "
                                      "regProcessing c WHERE c.cpLocCode = 'HQ' AND c.vCtrRefNo = "
                                      "a.vCtrRefNo AND c.npApplTypeId <> 13 AND c.npRegProcId < "
                                      "a.npRegProcId)")),
            appltype::kUpgrading)
            .constFirst();
    DbError e;
    const std::optional<ApplicationHeader> header = ApplicantDetailsStore(cnVEK()).header(key, &e);
    check(header.has_value(), QStringLiteral("the registered file's header"), e);
    QVariantList registerRow{key.ctrId, header->firmName, header->mainTypeId, header->approvedClassId};
    if (!header->subTypeId.isNull())
        registerRow << header->subTypeId;
    timeFileLoad<frmRegContDet>(target, runs, QStringLiteral("registered file, load"), key,
                                registeredFileStatements(key, registerRow));
    cnVEK().close();
}

// The report's query as the program sends it, with its values.
Bound reportQuery(Engine engine)
{
    QString why;
    const std::optional<report::ReportTemplate> t = report::ReportTemplate::load(templatePath(), &why);
    if (!t)
        die(why);
    report::ReportQuery query;
    if (!report::buildReportQuery(*t, report::ReportRequest(), engine, &query, &why))
        die(why);
    return {query.sql, query.values};
}

// The report to a PDF in a child process against its query read there (raw) and in the
// database's own client.
void benchReport(const Target& target, const QString& workFolder, int runs)
{
    Line line{QStringLiteral("report to PDF"), {}, {}, {}};
    QList<double> peak;
    QString pages;
    for (int run = 0; run < runs; ++run) {
        const auto p = runChild({QStringLiteral("--child"), QStringLiteral("report"),
                                 QStringLiteral("--source"), target.source.toString(),
                                 QStringLiteral("--pdf"), workFolder + QStringLiteral("/applications.pdf")});
        const auto r = runChild({QStringLiteral("--child"), QStringLiteral("reportraw"),
                                 QStringLiteral("--source"), target.source.toString()});
        if (!p || !r) {
            line.name += QStringLiteral(" (failed)");
            printLine(line);
            return;
        }
        line.program << p->inner;
        line.raw << r->inner;
        peak << p->peakMiB;
        pages = p->text;
        line.client << clientSeconds(target, clientScript({reportQuery(target.source.engine)}));
    }
    line.extra = QStringLiteral("%1 peak %2 MiB").arg(pages).arg(median(peak), 0, 'f', 0);
    printLine(line);
}

void benchRecordset(const Target& target, int runs)
{
    Line line{QStringLiteral("recordset regProcessing"), {}, {}, {}};
    openProgram(target);
    DbError e;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<Recordset> rs = VEKDatEnv::instance().open(QStringLiteral("regProcessing"), &e);
        check(rs != nullptr, QStringLiteral("recordset"), e);
        line.program << seconds(t);
        rows = rs->recordCount();
        rs.reset();
        t.restart();
        readAll(cnVEK(), QStringLiteral("SELECT * FROM regProcessing"));
        line.raw << seconds(t);
    }
    line.extra = QStringLiteral("%1 rows").arg(rows);
    printLine(line);
    cnVEK().close();
}

// The work tables a session of the program makes for its first report, created the way the
// database's own client takes them (a client script begins with them).
QString sessionTablesScript(Engine engine)
{
    QString script;
    for (const QString& part : schema::sessionScripts())
        script += part + QLatin1Char('\n');
    script.replace(QStringLiteral("{{CITEXT}}"),
                   engine == Engine::SQLite ? QStringLiteral("TEXT") : QStringLiteral("citext"));
    return script;
}

// Each report of the M&IS menus: its query built from the menu's request and read to the last row
// through the program's connection, against the same statement in the database's own client.
// Multiple Registration adds the statement that finds its contractors.
void benchMisReports(const Target& target, int runs)
{
    using namespace misreports;
    openProgram(target);
    DbError e;
    const QString workTables = sessionTablesScript(target.source.engine);
    const QString someRef =
        cnVEK()
            .scalar(QStringLiteral("SELECT MIN(vCtrRefNo) FROM regProcessing WHERE npApplTypeId = 11"))
            .toString();
    const Bound multipleIds{
        QStringLiteral("SELECT npCtrId FROM regContractors WHERE npCtrId IS NOT NULL GROUP BY npCtrId HAVING "
                       "COUNT(*) > 1 AND SUM(CASE WHEN bActive = 1 THEN 1 ELSE 0 END) > 0 ORDER BY npCtrId"),
        {}};
    const QList<Bound> refill{
        {QStringLiteral("DELETE FROM tmpBrdSubDet"), {}},
        {QStringLiteral("INSERT INTO tmpBrdSubDet (npCtrID, vfkRefNo) VALUES (COALESCE((SELECT npCtrId FROM "
                        "regProcessing WHERE vCtrRefNo = ? ORDER BY npCtrId LIMIT 1), 0), ?)"),
         {someRef, someRef}}};
    for (const Item& it : items()) {
        if (it.ask == Ask::Window)
            continue;
        Answers a;
        a.date1 = QDate(2018, 1, 1);
        a.date2 = QDate(2022, 12, 31);
        a.serverTime = QDateTime::currentDateTime();
        const bool multiple = it.ask == Ask::Nothing;
        const bool workTableItem = it.menu == Menu::MISRep && it.index == 17;
        Line line{QStringLiteral("%1 %2").arg(menuName(it.menu)).arg(it.index), {}, {}, {}, {}};
        qint64 rows = 0;
        // The program's read: the request built, its template found and read, its query built and
        // read to the last row.
        const auto program = [&]() -> Bound {
            QElapsedTimer t;
            t.start();
            if (multiple)
                check(multipleRegistrationIds(cnVEK(), &a.ctrIds, &e), QStringLiteral("multiple"), e);
            if (workTableItem)
                check(RefillBrdSubDet(cnVEK(), someRef, &e), QStringLiteral("work table"), e);
            const Request request = buildRequest(it, a);
            report::ReportRequest rr;
            rr.templateName = request.templateFile;
            rr.selection = request.selection;
            QString why;
            const QString path = report::ReportTemplate::find(request.templateFile, &why);
            if (path.isEmpty())
                die(why);
            const std::optional<report::ReportTemplate> tpl = report::ReportTemplate::load(path, &why);
            if (!tpl)
                die(why);
            report::ReportQuery query;
            if (!report::buildReportQuery(*tpl, rr, cnVEK().engine(), &query, &why))
                die(why);
            // As a report run does: a template may read the session's work tables, which the
            // session makes on its first use of them.
            check(cnVEK().useWorkTables(&e), QStringLiteral("work tables"), e);
            rows = readAll(cnVEK(), query.sql, query.values);
            line.program << seconds(t);
            return {query.sql, query.values};
        };
        const auto raw = [&](const Bound& report) {
            QElapsedTimer t;
            t.start();
            check(cnVEK().useWorkTables(&e), QStringLiteral("work tables"), e);
            if (multiple)
                readAll(cnVEK(), multipleIds.sql);
            if (workTableItem) {
                Transaction tx(cnVEK());
                for (const Bound& b : refill)
                    check(cnVEK().exec(b.sql, b.values, &e), QStringLiteral("raw refill"), e);
                check(tx.commit(&e), QStringLiteral("raw refill"), e);
            }
            readAll(cnVEK(), report.sql, report.values);
            line.raw << seconds(t);
        };
        // The first read of a statement pays for its pages: program and raw take turns at going
        // first (the raw side needs the statement the program built, built once untimed first).
        const Bound report = program();
        line.program.clear();
        for (int run = 0; run < runs; ++run) {
            if (run % 2) {
                raw(report);
                program();
            } else {
                program();
                raw(report);
            }
            QString script;
            if (multiple)
                script += clientScript({multipleIds});
            if (workTableItem)
                script += clientScript(refill);
            line.client << clientSeconds(target, script + clientScript({report}), workTables);
        }
        line.extra = QStringLiteral("%1 rows").arg(rows);
        printLine(line);
    }
    cnVEK().close();
}

// The query windows' refills: each generation of the applicant query, the grouped applications
// and the work opportunities, through the program's connection, against the same statements in
// the database's own client (which first creates the work tables, as the program's session makes
// them for its first report). The program runs the statements as they are, so there is no
// in-process raw side.
void benchQueries(const Target& target, int runs)
{
    openProgram(target);
    DbError e;
    check(cnVEK().useWorkTables(&e), QStringLiteral("work tables"), e);
    const QString workTables = sessionTablesScript(target.source.engine);
    struct Refill
    {
        QString name;
        QList<Statement> statements;
        QString table;
    };
    using appquery::Stage;
    queryrep::WorkOpportunity work;
    work.fromYear = 2018;
    work.inYear = 2019;
    work.typeId = cnVEK().scalar(QStringLiteral("SELECT MIN(nfkTypeId) FROM regContractors")).toLongLong();
    work.typeText = QStringLiteral("bench");
    const QString query = QStringLiteral("tmpAppQueryRep");
    const QList<Refill> refills = {
        {QStringLiteral("applicant query 15"), appquery::refillStatements(Stage::ChecklistComplete), query},
        {QStringLiteral("applicant query 20"), appquery::refillStatements(Stage::BoardPaperGenerated), query},
        {QStringLiteral("applicant query 25"), appquery::refillStatements(Stage::SubmittedToManagement),
         query},
        {QStringLiteral("applicant query 35"), appquery::refillStatements(Stage::SubmittedToBoard), query},
        {QStringLiteral("applicant query 40"), appquery::refillStatements(Stage::ApprovedNotRegistered),
         query},
        {QStringLiteral("grouped applications"), queryrep::regSampStatements(queryrep::Grouping::Category),
         QStringLiteral("tRegSamp")},
        {QStringLiteral("work opportunities"), queryrep::workOpportunityStatements(work),
         QStringLiteral("tmpWkOppQRCar")},
    };
    for (const Refill& r : refills) {
        Line line{r.name, {}, {}, {}};
        QString script = QStringLiteral("BEGIN;\n");
        for (const Statement& st : r.statements)
            script += inlined(st.sql, st.values) + QStringLiteral(";\n");
        script += QStringLiteral("COMMIT;\n");
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            check(runInOneTransaction(cnVEK(), r.statements, &e), r.name, e);
            line.program << seconds(t);
            line.client << clientSeconds(target, script, workTables);
        }
        line.extra = QStringLiteral("%1 rows").arg(
            cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(r.table)).toLongLong());
        printLine(line);
    }
    cnVEK().close();
}

// The whole-file delete of the applicant-details window: a complete file (rows in each of the
// twelve detail tables) of an application of its own, deleted through the store, against the same
// twelve DELETE statements in one transaction in the database's own client, and
// on the program's own connection. Each run fills three fresh files first (not timed), one for each
// side, and removes their application rows afterwards, so the database is left as it was.
void benchApplicantDelete(const Target& target, int runs)
{
    constexpr int kRowsPerTable = 5;
    Line line{QStringLiteral("applicant file delete"), {}, {}, {}, {}};
    openProgram(target);
    DbError e;
    const qint64 base =
        cnVEK().scalar(QStringLiteral("SELECT COALESCE(MAX(npCtrId), 0) FROM regProcessing")).toLongLong() +
        1000;
    QVariantList items;
    QSqlQuery q(cnVEK().database());
    check(cnVEK().exec(q,
                       QStringLiteral("SELECT npCritDtlID FROM regCritGrpDtl ORDER BY npCritDtlID LIMIT %1")
                           .arg(kRowsPerTable),
                       {}, &e),
          QStringLiteral("items"), e);
    while (q.next())
        items << q.value(0);
    const AppDetailTables tables(cnVEK());
    const ApplicantDetailsStore store(cnVEK());
    int deleted = 0;
    for (int run = 0; run < runs; ++run) {
        // The first delete after a fill pays for its pages; the sides take turns at going first.
        for (const int side : run % 2 ? QList<int>{1, 0, 2} : QList<int>{0, 1, 2}) {
            const qint64 ctrId = base + 2 * run + side;
            const AppDetailKey key{QStringLiteral("HQ"), ctrId, QStringLiteral("BENCH/%1").arg(ctrId),
                                   appltype::kUpgrading, 1};
            {
                Transaction tx(cnVEK());
                check(cnVEK().exec(
                          QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, "
                                         "vCtrRefNo, vAppName, npApplTypeId) VALUES (?, ?, 1, ?, ?, ?)"),
                          {key.locCode, key.ctrId, key.refNo, QStringLiteral("Bench Works"), key.applTypeId},
                          &e),
                      QStringLiteral("application"), e);
                for (const DetailTable table : ApplicantDetailsStore::fileTables()) {
                    const DetailTableSpec& spec = AppDetailTables::spec(table);
                    const int n = spec.id == DetailTable::Profile ? 1
                                  : spec.serialKind == SerialKind::KeyOnly
                                      ? int(std::min<qsizetype>(kRowsPerTable, items.size()))
                                      : kRowsPerTable;
                    QList<DetailRow> rows;
                    for (int i = 0; i < n; ++i) {
                        DetailRow row;
                        row.state = DetailRowState::New;
                        for (const QString& c : spec.columns)
                            if (c.startsWith(QLatin1Char('v'))) {
                                row.values.insert(c, QStringLiteral("bench %1").arg(i + 1));
                                break;
                            }
                        for (const QString& c : spec.itemColumns)
                            row.values.insert(c, items.value(i));
                        rows << row;
                    }
                    check(tables.write(tx, spec.id, key, rows,
                                       DetailStamp{kBenchUser, QDateTime::currentDateTime()}, nullptr, &e),
                          QStringLiteral("fill %1").arg(spec.table), e);
                }
                check(tx.commit(&e), QStringLiteral("fill"), e);
            }
            if (side == 0) {
                QElapsedTimer t;
                t.start();
                check(store.deleteFile(key, {}, &deleted, &e), QStringLiteral("delete"), e);
                line.program << seconds(t);
            } else if (side == 1) {
                QElapsedTimer t;
                t.start();
                Transaction tx(cnVEK());
                for (const DetailTable table : ApplicantDetailsStore::fileTables()) {
                    const DetailTableSpec& spec = AppDetailTables::spec(table);
                    check(cnVEK().exec(
                              QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ?")
                                  .arg(spec.table, spec.locColumn, spec.ctrColumn, spec.refColumn,
                                       spec.typeColumn),
                              {key.locCode, key.ctrId, key.refNo, key.applTypeId}, &e),
                          QStringLiteral("raw delete"), e);
                }
                check(tx.commit(&e), QStringLiteral("raw commit"), e);
                line.raw << seconds(t);
            } else {
                QString script = QStringLiteral("BEGIN;\n");
                for (const DetailTable table : ApplicantDetailsStore::fileTables()) {
                    const DetailTableSpec& spec = AppDetailTables::spec(table);
                    script += inlined(
                        QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ? AND %4 = ? AND %5 = ?;\n")
                            .arg(spec.table, spec.locColumn, spec.ctrColumn, spec.refColumn, spec.typeColumn),
                        {key.locCode, key.ctrId, key.refNo, key.applTypeId});
                }
                script += QStringLiteral("COMMIT;\n");
                line.client << clientSeconds(target, script);
            }
            check(
                cnVEK().exec(QStringLiteral("DELETE FROM regProcessing WHERE npCtrId = ?"), {key.ctrId}, &e),
                QStringLiteral("clean up"), e);
        }
    }
    line.extra = QStringLiteral("%1 rows").arg(deleted);
    printLine(line);
    cnVEK().close();
}

// The reference pick list of the biodata windows, as their list button opens it (to the list
// shown, and to every row in it), against the same statement in the database's own client.
void benchBiodataList(const Target& target, int runs)
{
    benchWindowList<frmPersonalBioData>(target, runs, QStringLiteral("biodata list"),
                                        [](frmPersonalBioData& w) { w.cmdListRef_Click(); },
                                        {BiodataStore::referenceListSql(), {QStringLiteral("HQ")}});
}

// The reads a full rename of an application outside the register makes before it writes, as the
// save makes them (the row and name locks on PostgreSQL only).
QList<Bound> renameReads(const BasicInfo& info, const QString& newRef, Engine engine)
{
    const bool locks = engine == Engine::PostgreSQL;
    const AppDetailKey& app = info.app;
    QList<Bound> out;
    if (locks)
        out << Bound{
            QStringLiteral("SELECT 1 FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ? FOR UPDATE"),
            {app.ctrId, app.regProcId}};
    out << Bound{
        QStringLiteral(
            "SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ? AND cpLocCode = ?"),
        {app.ctrId, app.regProcId, app.locCode}};
    const auto nameLock = [&](const QString& name) {
        if (locks)
            out << Bound{QStringLiteral("SELECT vek_lock_name(?)"), {name}};
    };
    nameLock(app.refNo);
    out << Bound{QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ? AND npApplTypeId <> ?"),
                 {app.refNo, appltype::kFirstRegistration}}
        << Bound{QStringLiteral(
                     "SELECT c.vPreFixVal FROM regProcessing a JOIN tblControlId c ON c.cpType = 'T' AND "
                     "c.npCtrlId = a.nTypeId WHERE a.npCtrId = ? AND a.npRegProcId = ? ORDER BY CASE "
                     "WHEN c.cpLocCode = a.cpLocCode THEN 0 ELSE 1 END, c.cpLocCode, c.npCtrlId, "
                     "c.cpType, c.vModuleID, c.vTblName"),
                 {app.ctrId, app.regProcId}}
        << Bound{QStringLiteral("SELECT vClassDesc FROM regContrClass WHERE npClassID = ?"),
                 {info.classAppliedId}};
    nameLock(newRef);
    out << Bound{QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ?"), {newRef}}
        << Bound{QStringLiteral("SELECT 1 FROM regFileMvmtDtls WHERE cpLocCode = ? AND vRefNo = ?"),
                 {app.locCode, newRef}};
    return out;
}

// One rename of a first registration's reference (outside the register) through the store's save,
// on a copy of the database, against the same reads and writes in one transaction on the
// program's connection and in the database's own client; each side renames an application of its
// own.
void benchRename(const Target& target, const QString& workFolder, int runs)
{
    const DataSource copy = freshCopy(target, workFolder, QStringLiteral("rename"));
    const Target onCopy{target.label, copy};
    openProgram(onCopy);
    DbError e;
    QList<qint64> classes;
    {
        QSqlQuery q(cnVEK().database());
        check(
            cnVEK().exec(q, QStringLiteral("SELECT npClassId FROM regContrClass ORDER BY npClassId"), {}, &e),
            QStringLiteral("classes"), e);
        while (q.next())
            classes << q.value(0).toLongLong();
    }
    QList<BasicInfo> infos;
    {
        QSqlQuery q(cnVEK().database());
        check(cnVEK().exec(
                  q,
                  QStringLiteral("SELECT a.npCtrId, a.npRegProcId, a.vCtrRefNo, a.vAppName, a.nCategoryId, "
                                 "a.nClassApplied FROM regProcessing a WHERE a.cpLocCode = 'HQ' AND "
                                 "a.npApplTypeId = 11 AND NOT EXISTS (SELECT 1 FROM regProcessing b WHERE "
                                 "b.vCtrRefNo = a.vCtrRefNo AND b.npApplTypeId <> 11) ORDER BY a.npCtrId "
                                 "DESC LIMIT ?"),
                  {3 * runs}, &e),
              QStringLiteral("applications"), e);
        while (q.next()) {
            BasicInfo info;
            info.app = {QStringLiteral("HQ"), q.value(0).toLongLong(), q.value(2).toString().trimmed(),
                        appltype::kFirstRegistration, q.value(1).toLongLong()};
            info.name = q.value(3).toString().trimmed();
            info.categoryId = q.value(4).toLongLong();
            const qsizetype at = classes.indexOf(q.value(5).toLongLong());
            info.classAppliedId = classes.value((at + 1) % classes.size());
            infos << info;
        }
    }
    if (infos.size() < 3 * runs || classes.size() < 2)
        die(QStringLiteral("too few applications to rename"));
    const RenameReferenceNo store(cnVEK());
    const auto statements = [&](const BasicInfo& info) {
        QString why;
        const std::optional<QString> newRef = store.proposedReference(info, &why, &e);
        if (!newRef)
            die(why + e.message());
        QList<Bound> out = renameReads(info, *newRef, copy.engine);
        // The rows follow the rename as the program's save has them follow: by its own statements on
        // SQLite, by the server's triggers on PostgreSQL.
        const RenameCarry carry =
            copy.engine == Engine::PostgreSQL ? RenameCarry::ByTheServer : RenameCarry::ByStatements;
        for (const RenameStatement& w : RenameReferenceNo::fullWrites(info, *newRef, carry))
            out << Bound{w.sql, w.values};
        return std::make_pair(*newRef, out);
    };
    Line line{QStringLiteral("rename"), {}, {}, {}, {}};
    int writes = 0;
    for (int run = 0; run < runs; ++run) {
        // The first rename after another's pays for the pages it reads: the sides take turns at
        // going first.
        QStringList renamed;
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (run + turn) % 3;
            const BasicInfo& info = infos.at(3 * run + side);
            QElapsedTimer t;
            if (side == 0) {
                t.start();
                const RenameResult result = store.save(info);
                line.program << seconds(t);
                if (!result.ok)
                    die(QStringLiteral("rename %1: %2%3")
                            .arg(info.app.refNo, result.message, result.error.message()));
                renamed << result.newRefNo;
                continue;
            }
            const auto [newRef, raw] = statements(info);
            renamed << newRef;
            writes = int(raw.size());
            if (side == 2) {
                line.client << clientSeconds(onCopy, QStringLiteral("BEGIN;\n") + clientScript(raw) +
                                                         QStringLiteral("COMMIT;\n"));
                continue;
            }
            t.start();
            Transaction tx(cnVEK());
            for (const Bound& b : raw)
                check(b.sql.startsWith(QLatin1String("SELECT")) ? readAll(cnVEK(), b.sql, b.values) >= 0
                                                                : cnVEK().exec(b.sql, b.values, &e),
                      QStringLiteral("raw rename"), e);
            check(tx.commit(&e), QStringLiteral("raw rename"), e);
            line.raw << seconds(t);
        }
        check(
            cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing WHERE vCtrRefNo IN (?, ?, ?)"),
                           {renamed.value(0), renamed.value(1), renamed.value(2)}, &e)
                    .toInt() == 3,
            QStringLiteral("each side renamed its application"), e);
    }
    line.extra = QStringLiteral("%1 statements, %2 declared columns")
                     .arg(writes)
                     .arg(ReferenceColumns::renamed().size());
    printLine(line);
    cnVEK().close();
}

// The four pending lists of the board windows, through the program and as their one statement.
void benchBoardLists(const Target& target, int runs)
{
    openProgram(target);
    DbError e;
    const QList<std::pair<PendingList, QString>> lists{
        {PendingList::ManagementSubmission, QStringLiteral("board list, mgmt submission")},
        {PendingList::BoardSubmission, QStringLiteral("board list, board submission")},
        {PendingList::ManagementDecision, QStringLiteral("board list, mgmt decision")},
        {PendingList::BoardDecision, QStringLiteral("board list, board decision")}};
    for (const auto& [list, name] : lists) {
        Line line{name, {}, {}, {}};
        int rows = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            QList<PendingApplication> pending;
            check(listPending(cnVEK(), list, &pending, &e), name, e);
            line.program << seconds(t);
            rows = int(pending.size());
            const int code = wantedStatus(list);
            t.restart();
            readAll(cnVEK(), pendingListSql(list), {code, code});
            line.raw << seconds(t);
        }
        line.extra = QStringLiteral("%1 rows").arg(rows);
        printLine(line);
    }
    cnVEK().close();
}

// The sweep on fresh copies (first) and again on the swept copy (later); the whole start-up on the
// swept copy.
void benchSweep(const Target& target, const QString& workFolder, int runs, bool startup)
{
    Line first{QStringLiteral("sweep, first"), {}, {}, {}};
    Line later{QStringLiteral("sweep, later"), {}, {}, {}};
    Line start{QStringLiteral("start-up, later"), {}, {}, {}};
    QList<double> startInner, startWindow, startOpen, startSweep;
    int markedFirst = 0, rawFirst = 0;
    for (int run = 0; run < runs; ++run) {
        const DataSource swept = freshCopy(target, workFolder, QStringLiteral("sweep"));
        const DataSource raw = freshCopy(target, workFolder, QStringLiteral("raw"));
        session::setSignInValues(kBenchUser, QStringLiteral("HQ"));
        VEKDatEnv::instance().setDataSource(swept);
        DbError e;
        check(cnVEK().open(&e), QStringLiteral("open"), e);
        int marked = 0;
        first.program << timeSweep(&markedFirst);
        later.program << timeSweep(&marked);
        cnVEK().close();
        Connection& rawCn = openAs(QStringLiteral("vekbench-raw%1").arg(run), raw);
        first.raw << timeRawSweep(rawCn, &rawFirst);
        later.raw << timeRawSweep(rawCn, &marked);
        rawCn.close();
        if (startup) {
            const auto c = runChild({QStringLiteral("--child"), QStringLiteral("startup"),
                                     QStringLiteral("--source"), swept.toString()});
            if (c) {
                start.program << c->wall;
                startInner << c->inner;
                const QStringList steps = c->text.split(QLatin1Char(' '));
                startWindow << steps.value(1).toDouble();
                startOpen << steps.value(2).toDouble();
                startSweep << steps.value(3).toDouble();
            }
        }
    }
    start.extra = QStringLiteral("after the process started: %1 s (window %2, connection %3, sweep %4)")
                      .arg(median(startInner), 0, 'f', 3)
                      .arg(median(startWindow), 0, 'f', 3)
                      .arg(median(startOpen), 0, 'f', 3)
                      .arg(median(startSweep), 0, 'f', 3);
    first.extra = QStringLiteral("%1 rows marked (raw %2)").arg(markedFirst).arg(rawFirst);
    printLine(first);
    printLine(later);
    if (startup)
        printLine(start);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VEK"));
    QCoreApplication::setOrganizationName(QStringLiteral("VEK"));
    setMessageResponder([](const MessageRecord& m, QString*) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return int(vb::OK);
    });

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the program against raw SQL on generated data."));
    parser.addHelpOption();
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("SQLite database file."),
                                    QStringLiteral("path"));
    const QCommandLineOption postgres(
        QStringLiteral("postgresql"),
        QStringLiteral("PostgreSQL data source (postgresql://USER@HOST:PORT/DB)."), QStringLiteral("url"));
    const QCommandLineOption applications(QStringLiteral("applications"),
                                          QStringLiteral("Applications to generate into an empty database."),
                                          QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per measurement."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    const QString measurements = QStringLiteral(
        "listwindow,picklist,report,recordset,sweep,startup,boardlists,misreports,"
        "applicant,applicantfile,inspectionlist,evaluation,tempreg,regcontdet,biodatalist,queries");
    const QCommandLineOption only(
        QStringLiteral("only"),
        QStringLiteral("Measurements to run: %1; applicantdelete and rename only when named.")
            .arg(measurements),
        QStringLiteral("names"), measurements);
    const QCommandLineOption child(QStringLiteral("child"), QStringLiteral("(internal)"),
                                   QStringLiteral("what"));
    const QCommandLineOption childSource(QStringLiteral("source"), QStringLiteral("(internal)"),
                                         QStringLiteral("source"));
    const QCommandLineOption childPdf(QStringLiteral("pdf"), QStringLiteral("(internal)"),
                                      QStringLiteral("path"));
    const QCommandLineOption childFiles(QStringLiteral("files"), QStringLiteral("(internal)"),
                                        QStringLiteral("n"), QStringLiteral("100"));
    parser.addOptions({sqlite, postgres, applications, runs, only, child, childSource, childPdf, childFiles});
    parser.process(app);

    if (parser.isSet(child)) {
        QString why;
        const auto source = DataSource::parse(parser.value(childSource), &why);
        if (!source)
            die(why);
        const QString what = parser.value(child);
        if (what == QLatin1String("report"))
            return childReport(*source, parser.value(childPdf));
        if (what == QLatin1String("reportraw"))
            return childReportRaw(*source);
        if (what == QLatin1String("startup"))
            return childStartup(*source);
        if (what == QLatin1String("applicantfiles"))
            return childApplicantFiles(*source, parser.value(childFiles).toInt());
        if (what == QLatin1String("applicantfilessql"))
            return childApplicantFilesSql(*source, parser.value(childFiles).toInt());
        die(QStringLiteral("unknown child %1").arg(what));
    }

    QList<Target> targets;
    if (parser.isSet(sqlite)) {
        DataSource s;
        s.engine = Engine::SQLite;
        s.path = QFileInfo(parser.value(sqlite)).absoluteFilePath();
        targets.append({QStringLiteral("SQLite"), s});
    }
    if (parser.isSet(postgres)) {
        QString why;
        const auto s = DataSource::parse(parser.value(postgres), &why);
        if (!s || s->engine != Engine::PostgreSQL)
            die(QStringLiteral("--postgresql: %1").arg(why));
        targets.append({QStringLiteral("PostgreSQL"), *s});
    }
    if (targets.isEmpty()) {
        parser.showHelp(2);
    }
    const int n = parser.value(applications).toInt();
    const int r = std::max(1, parser.value(runs).toInt());
    const QStringList wanted = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("no temporary folder"));

    for (const Target& target : std::as_const(targets)) {
        std::printf("%s (%s), %d runs, medians, %s\n", qPrintable(target.label),
                    qPrintable(target.source.toString()), r, qPrintable(coresNote()));
        ensureGenerated(target.source, n);
        std::printf("  client: %s\n", target.source.engine == Engine::SQLite
                                          ? "sqlite3's own .timer (real), rows to .output /dev/null"
                                          : "psql's own \\timing, rows to \\o /dev/null");
        std::printf("  %-36s %11s %11s %7s %11s %7s\n", "", "program", "raw", "ratio", "client", "ratio");
        if (wanted.contains(QLatin1String("listwindow")))
            benchListWindow(target, r);
        if (wanted.contains(QLatin1String("picklist")))
            benchPickList(target, r);
        if (wanted.contains(QLatin1String("applicant")))
            benchApplicant(target, r);
        if (wanted.contains(QLatin1String("applicantfile")))
            benchApplicantFile(target, r);
        if (wanted.contains(QLatin1String("inspectionlist")))
            benchInspectionList(target, r);
        if (wanted.contains(QLatin1String("evaluation")))
            benchEvaluation(target, r);
        if (wanted.contains(QLatin1String("tempreg")))
            benchTempReg(target, work.path(), r);
        if (wanted.contains(QLatin1String("regcontdet")))
            benchRegContDet(target, r);
        if (wanted.contains(QLatin1String("report")))
            benchReport(target, work.path(), r);
        if (wanted.contains(QLatin1String("recordset")))
            benchRecordset(target, r);
        if (wanted.contains(QLatin1String("boardlists")))
            benchBoardLists(target, r);
        if (wanted.contains(QLatin1String("misreports")))
            benchMisReports(target, r);
        if (wanted.contains(QLatin1String("biodatalist")))
            benchBiodataList(target, r);
        if (wanted.contains(QLatin1String("queries")))
            benchQueries(target, r);
        if (wanted.contains(QLatin1String("applicantdelete")))
            benchApplicantDelete(target, r);
        if (wanted.contains(QLatin1String("rename")))
            benchRename(target, work.path(), r);
        if (wanted.contains(QLatin1String("sweep")) || wanted.contains(QLatin1String("startup")))
            benchSweep(target, work.path(), r, wanted.contains(QLatin1String("startup")));
    }
    return 0;
}
