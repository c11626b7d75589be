// Benchmark of the evaluation: fills an empty database with generated applications and the rule
// tables (or reuses a generated one), then times a number of evaluations (EvaluateApplication, every read and
// the scoring of every class tried) against the same reads run by hand on the same connection (each statement
// prepared, bound and read to its end, nothing scored); prints both times and their ratio. Not a
// test: run it by hand.
//
//   bench_evaluation DATA-SOURCE [applications] [evaluations]
//
// DATA-SOURCE is a database in the program's forms (sqlite:PATH, postgresql://USER@HOST:PORT/DB),
// empty or generated before.

#include "BenchStart.h"
#include "inspection/Evaluation.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace vek;

namespace {

[[noreturn]] void fail(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const BenchStart start =
        startBench(argc, argv, "bench_evaluation DATA-SOURCE [applications] [evaluations]", 200);
    const int evaluations = start.count;
    Connection& cn = cnVEK();
    DbError e;
    GeneratorOptions options;
    options.applications = start.applications;
    // The evaluation only reads: a database generated before serves as it is.
    generateForBench(options, true);

    // Applications spread over the whole table, of the three types the evaluation scores.
    QList<EvaluationInput> inputs;
    QSqlQuery q(cn.database());
    if (!cn.exec(
            q,
            QStringLiteral("SELECT cpLocCode, npCtrId, npRegProcId, vCtrRefNo, npApplTypeId, nCategoryId,"
                           " nClassApplied, nTypeId FROM regProcessing WHERE npApplTypeId IN (11, 12, 15)"
                           " ORDER BY npCtrId, npRegProcId"),
            {}, &e))
        fail(QStringLiteral("applications"), e);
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
        in.serverYear = 2026;
        all.append(in);
    }
    q.finish();
    for (int i = 0; i < evaluations && !all.isEmpty(); ++i)
        inputs.append(all.at(qsizetype(i) * all.size() / evaluations));

    // The reads of each evaluation, for the hand-written run.
    QList<QList<QPair<QString, QVariantList>>> reads;
    for (const EvaluationInput& in : std::as_const(inputs)) {
        EvaluateApplication engine(cn, in);
        if (!engine.load(&e))
            fail(QStringLiteral("load"), e);
        reads.append(engine.lastReads());
    }

    int passed = 0;
    QElapsedTimer t;
    t.start();
    for (const EvaluationInput& in : std::as_const(inputs)) {
        EvaluateApplication engine(cn, in);
        EvaluationResult r;
        if (!engine.run(&r, &e))
            fail(QStringLiteral("evaluate"), e);
        passed += r.recommendedClass != 0;
    }
    const double engineMs = t.nsecsElapsed() / 1e6;

    t.restart();
    qint64 rows = 0;
    for (const auto& statements : std::as_const(reads))
        for (const auto& [sql, values] : statements) {
            QSqlQuery raw(cn.database());
            raw.setForwardOnly(true);
            raw.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            raw.prepare(sql);
            for (const QVariant& v : values)
                raw.addBindValue(v);
            if (!raw.exec())
                fail(sql, DbError::make(DbErrorKind::Other, raw.lastError().text()));
            while (raw.next())
                ++rows;
        }
    const double rawMs = t.nsecsElapsed() / 1e6;
    std::printf("%lld evaluations (%d recommended a class): engine %.1f ms, the same reads by hand %.1f ms"
                " (%lld rows), ratio %.2f\n",
                qint64(inputs.size()), passed, engineMs, rawMs, rows, engineMs / rawMs);
    return 0;
}
