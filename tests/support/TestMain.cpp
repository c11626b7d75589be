// The test program: runs the suite that its first argument names, with the rest of the arguments
// given to Qt Test, in a process of its own as a test program of its own would.

#include "RightsRecord.h"
#include "TestSupport.h"
#include "XSession.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <vector>

namespace {

int usage(const char* program)
{
    std::fprintf(stderr,
                 "Usage: %s SUITE [--part K/N | --row-part K/N] [Qt Test options]\n"
                 "--part K/N runs the K-th of N parts of the suite's test functions (1 <= K <= N).\n"
                 "--row-part K/N runs the K-th of N parts of the suite's rows of test data.\nSuites:\n",
                 program);
    for (const vek::test::Suite& s : vek::test::suites())
        std::fprintf(stderr, "  %s\n", qPrintable(s.name));
    return 2;
}

// The test functions of part `part` of `parts`: every parts-th function from the part-th on, so
// that each function runs in exactly one part, and a function added to the suite in one of them.
QList<QByteArray> functionsOfPart(const QMetaObject* meta, int part, int parts)
{
    const QList<QByteArray> all = vek::test::testFunctions(meta);
    QList<QByteArray> mine;
    for (int i = part - 1; i < all.size(); i += parts)
        mine << all.at(i);
    return mine;
}

// The rows of part `part` of `parts`: the suite's test functions with the local tags of their rows
// ("function:tag"; a function without rows alone), as Qt Test lists them (-datatags), dealt out in
// turn, so that each row runs in exactly one part, on every engine, and the rows of one costly
// function share the parts. Empty when the list cannot be read.
QList<QByteArray> rowsOfPart(const char* suite, const QMetaObject* meta, int part, int parts)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QString::fromLocal8Bit(suite), QStringLiteral("-datatags")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QByteArray prefix = QByteArray(meta->className()) + ' ';
    QList<QByteArray> all;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        QByteArray row = line.mid(prefix.size());
        if (const qsizetype global = row.indexOf(" __global__ "); global >= 0)
            row.truncate(global);
        if (const qsizetype space = row.indexOf(' '); space >= 0)
            row[space] = ':';
        if (!all.contains(row))
            all << row;
    }
    QList<QByteArray> mine;
    for (qsizetype i = part - 1; i < all.size(); i += parts)
        mine << all.at(i);
    return mine;
}

// The test functions Qt Test runs with these arguments, in order: those they name (a function, or a
// function's row "function:tag"), or every one when they name none.
QList<QByteArray> plannedFunctions(const QMetaObject* meta, const std::vector<char*>& testArgs)
{
    const QList<QByteArray> all = vek::test::testFunctions(meta);
    QList<QByteArray> named;
    for (std::size_t i = 1; i < testArgs.size(); ++i) {
        const QByteArray function = QByteArray(testArgs[i]).split(':').constFirst();
        if (all.contains(function) && !named.contains(function))
            named << function;
    }
    return named.isEmpty() ? all : named;
}

// Writes the configuration of Qt's headless platform that gives it one screen as `screen` says.
bool writeScreenConfig(const vek::test::SuiteScreen& screen, const QString& path)
{
    const QJsonObject one{{QStringLiteral("name"), QStringLiteral("clerk")},
                          {QStringLiteral("x"), 0},
                          {QStringLiteral("y"), 0},
                          {QStringLiteral("width"), screen.size.width()},
                          {QStringLiteral("height"), screen.size.height()},
                          {QStringLiteral("logicalDpi"), screen.fontDpi},
                          {QStringLiteral("logicalBaseDpi"), 96},
                          {QStringLiteral("dpr"), 1}};
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{one}}}).toJson()) > 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argv[1][0] == '-')
        return usage(argv[0]);
    const QString name = QString::fromLocal8Bit(argv[1]);
    const vek::test::Suite* suite = nullptr;
    for (const vek::test::Suite& s : vek::test::suites())
        if (s.name == name)
            suite = &s;
    if (!suite) {
        std::fprintf(stderr, "%s: no suite named %s\n", argv[0], argv[1]);
        return usage(argv[0]);
    }
    // A long suite runs in parts, each a test of its own that runs at the same time as the others.
    int part = 0;
    int parts = 0;
    int first = 2;
    const bool byRows = argc > 3 && qstrcmp(argv[2], "--row-part") == 0;
    if (argc > 3 && (byRows || qstrcmp(argv[2], "--part") == 0)) {
        const QList<QByteArray> kn = QByteArray(argv[3]).split('/');
        bool partOk = false;
        bool partsOk = false;
        if (kn.size() == 2) {
            part = kn.at(0).toInt(&partOk);
            parts = kn.at(1).toInt(&partsOk);
        }
        if (!partOk || !partsOk || part < 1 || part > parts) {
            std::fprintf(stderr, "%s: --part needs K/N with 1 <= K <= N, not %s\n", argv[0], argv[3]);
            return usage(argv[0]);
        }
        first = 4;
    }
    // Qt Test sees the program and the options, as if the suite were a program of its own.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + first, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);

    // A suite that reads what a window manager shows runs on a private X display; one that checks
    // what fits a clerk's screen, headless on a screen of its own.
    std::unique_ptr<vek::test::XSession> x;
    QTemporaryDir screenFolder;
    if (suite->screen) {
        const QString config = screenFolder.filePath(QStringLiteral("screen.json"));
        if (!writeScreenConfig(*suite->screen, config)) {
            std::fprintf(stderr, "%s: cannot write the screen of %s to %s\n", argv[0], argv[1],
                         qPrintable(config));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    } else if (suite->needsDisplay) {
        x = std::make_unique<vek::test::XSession>();
        qputenv("QT_QPA_PLATFORM", x->available() ? "xcb" : "offscreen");
        if (x->available())
            qputenv("DISPLAY", x->display().toLocal8Bit());
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, !suite->screen);
    vek::test::failOnUnownedWindows();
    if (x)
        x->watchForAnEarlyEnd();
    vek::test::recordProgramWrites();
    const std::unique_ptr<QObject> test = suite->make(x.get());
    // Qt Test gets the options that the application left, and a part's functions after them.
    std::vector<char*> testArgs(args.begin(), args.begin() + count);
    QList<QByteArray> functions;
    if (parts > 0) {
        functions = byRows ? rowsOfPart(argv[1], test->metaObject(), part, parts)
                           : functionsOfPart(test->metaObject(), part, parts);
        if (functions.isEmpty()) {
            std::fprintf(stderr, "%s: part %d of %d of %s has no test function\n", argv[0], part, parts,
                         argv[1]);
            return 2;
        }
        for (QByteArray& f : functions)
            testArgs.push_back(f.data());
    }
    vek::test::setPlannedFunctions(plannedFunctions(test->metaObject(), testArgs));
    // Qt Test ends the program when a test function runs past its bound (five minutes unless set);
    // ours lies above the set-up's bound on a statement, so that a slow set-up fails its function in
    // words, and the functions after it still run.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(vek::test::kTestFunctionMs));
    const int testCount = int(testArgs.size());
    testArgs.push_back(nullptr);
#ifdef QT_TESTCASE_BUILDDIR
    QTest::setMainSourcePath(suite->sourceFile, QT_TESTCASE_BUILDDIR);
#else
    QTest::setMainSourcePath(suite->sourceFile);
#endif
    return QTest::qExec(test.get(), testCount, testArgs.data());
}
