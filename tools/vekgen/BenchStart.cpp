/*
 * Prepares a benchmark run in two steps: startBench turns the command line into a BenchStart and
 * opens the shared connection that cnVEK() returns, and generateForBench then fills or reuses the
 * database behind it. They must be called in that order, since the second expects the connection
 * to be open. A missing or unreadable data source ends the process with code 2, a database error
 * with code 1.
 */
#include "BenchStart.h"

#include "platform/ui/MsgBox.h"
#include "shell/VEKDatEnv.h"

#include <QElapsedTimer>
#include <cstdio>

namespace vek {

namespace {

[[noreturn]] void stop(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

} // namespace

BenchStart startBench(int argc, char* argv[], const char* usage, int defaultCount)
{
    setMessageResponder([](const MessageRecord& m, QString*) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return int(vb::OK);
    });
    QString why;
    const std::optional<DataSource> source =
        argc < 2 ? std::nullopt : DataSource::parse(QString::fromLocal8Bit(argv[1]), &why);
    if (!source) {
        std::fprintf(stderr, "%s\nusage: %s\n", qPrintable(why), usage);
        std::exit(2);
    }
    BenchStart start;
    start.source = *source;
    if (argc > 2)
        start.applications = QString::fromLocal8Bit(argv[2]).toInt();
    start.count = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : defaultCount;
    VEKDatEnv::instance().setDataSource(start.source);
    DbError e;
    if (!cnVEK().open(&e))
        stop(QStringLiteral("open"), e);
    return start;
}

void generateForBench(const GeneratorOptions& options, bool reuse)
{
    DbError e;
    const QVariant have = cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e);
    if (e)
        stop(QStringLiteral("count"), e);
    // Without `reuse` a filled database goes on to Generator::run, which refuses it, and the
    // process then ends through stop.
    if (reuse && have.toLongLong() > 0) {
        std::printf("reusing %lld applications\n", have.toLongLong());
        return;
    }
    QElapsedTimer t;
    t.start();
    Generator generator(cnVEK(), options);
    GeneratorCounts counts;
    if (!generator.run(&counts, &e))
        stop(QStringLiteral("generate"), e);
    std::printf("generated %lld applications in %.1f s\n", counts.applications, t.elapsed() / 1000.0);
}

} // namespace vek
