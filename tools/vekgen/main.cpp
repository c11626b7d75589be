// vekgen: fills a registration database with generated data.
//
//   vekgen [--data-source SOURCE] [--contractors N] [--applications N] [--location CODE] [--seed S]
//
// The data source has the program's forms (sqlite:PATH, postgresql://USER@HOST:PORT/DB); without
// one the program's own resolution applies. The schema is created when the database is empty.

#include "Generator.h"

#include "platform/sys/DatabaseFiles.h"
#include "shell/VEKDatEnv.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace vek;

// Turns the command line into a data source and a set of generator options, opens the database,
// runs one Generator over it and prints what was written. Everything is checked before the
// database is touched: a bad source or a bad number ends with exit code 2, while a refused claim,
// a failed open or a failed run ends with 1. For SQLite the file is claimed before the connection
// opens. Progress and errors go to stderr, so stdout carries just the closing summary.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Qt derives settings and standard paths from these two names, so they are set before anything
    // that might look such a path up.
    QCoreApplication::setApplicationName(QStringLiteral("VEK"));
    QCoreApplication::setOrganizationName(QStringLiteral("VEK"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a registration database with generated data."));
    parser.addHelpOption();
    const QCommandLineOption source(QStringLiteral("data-source"), QStringLiteral("The database."),
                                    QStringLiteral("source"));
    const QCommandLineOption contractors(QStringLiteral("contractors"),
                                         QStringLiteral("Registered contractors."), QStringLiteral("n"),
                                         QStringLiteral("2000"));
    const QCommandLineOption applications(QStringLiteral("applications"), QStringLiteral("Applications."),
                                          QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Location code."),
                                      QStringLiteral("code"), QStringLiteral("HQ"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("s"),
                                  QStringLiteral("20261212"));
    parser.addOptions({source, contractors, applications, location, seed});
    // Exits the process itself on --help or an unknown option, so nothing below runs with a
    // half-understood command line.
    parser.process(app);

    // Resolved even when --data-source is given; an unusable result matters only if the option is
    // absent.
    DataSource ds = DataSource::resolve();
    if (parser.isSet(source)) {
        QString why;
        const auto parsed = DataSource::parse(parser.value(source), &why);
        if (!parsed) {
            std::fprintf(stderr, "vekgen: %s\n", qPrintable(why));
            return 2;
        }
        ds = *parsed;
    } else if (!ds.isUsable()) {
        std::fprintf(stderr, "vekgen: %s\n", qPrintable(ds.problem));
        return 2;
    }
    GeneratorOptions options;
    // Each flag turns false for text that is not a number or does not fit the type: a seed of -1
    // fails because it is read as unsigned.
    bool ok1 = false, ok2 = false, ok3 = false;
    options.contractors = parser.value(contractors).toInt(&ok1);
    options.applications = parser.value(applications).toInt(&ok2);
    options.seed = parser.value(seed).toUInt(&ok3);
    options.location = parser.value(location).trimmed();
    // Zero applications is accepted, zero contractors is not.
    if (!ok1 || !ok2 || !ok3 || options.contractors < 1 || options.applications < 0 ||
        options.location.isEmpty()) {
        std::fprintf(stderr, "vekgen: counts and seed must be whole numbers, with at least one contractor\n");
        return 2;
    }

    // Declared before the connection, so it is destroyed after it and lasts for the whole run.
    EmbeddedDatabaseClaim claim;
    QString claimRefused;
    // The checks short-circuit, so take() is never called for a server database.
    if (ds.engine == Engine::SQLite && ds.isUsable() &&
        !claim.take(ds.path, EmbeddedDatabaseClaim::Holder::Tool, &claimRefused)) {
        std::fprintf(stderr, "vekgen: %s\n", qPrintable(claimRefused));
        return 1;
    }
    Connection cn(QStringLiteral("vekgen"), ds);
    // Set before open(), so that the hook is in place when the connection is made.
    cn.setOpenHook(&VEKDatEnv::prepareConnection);
    DbError error;
    QElapsedTimer timer;
    // Started before open(), so the reported seconds include opening the database.
    timer.start();
    if (!cn.open(&error)) {
        std::fprintf(stderr, "vekgen: %s\n", qPrintable(error.userText()));
        return 1;
    }
    Generator generator(cn, options);
    // The carriage return makes each report overwrite the last on one terminal line.
    generator.setProgress(
        [&](qint64 done) { std::fprintf(stderr, "\r%lld applications", static_cast<long long>(done)); });
    GeneratorCounts counts;
    if (!generator.run(&counts, &error)) {
        // The leading newline leaves the progress line intact.
        std::fprintf(stderr, "\nvekgen: %s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("\n%lld contractors, %lld applications, %lld statuses, %lld profiles, %lld staff, %lld "
                "equipment rows, %lld rows of the other detail tables in %.1f s\n",
                static_cast<long long>(counts.contractors), static_cast<long long>(counts.applications),
                static_cast<long long>(counts.statuses), static_cast<long long>(counts.profiles),
                static_cast<long long>(counts.staff), static_cast<long long>(counts.equipment),
                static_cast<long long>(counts.otherDetails), double(timer.elapsed()) / 1000.0);
    // Megabytes are millions of bytes here: 52,428,800 bytes prints as 52.4 MB.
    if (ds.engine == Engine::SQLite)
        std::printf("%s: %.1f MB\n", qPrintable(ds.path), double(QFileInfo(ds.path).size()) / 1e6);
    return 0;
}
