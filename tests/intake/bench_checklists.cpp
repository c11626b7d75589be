// Benchmark of the checklist entry's reads: fills an empty database with generated applications,
// each with 30 checklist lines, then times, for a number of applications, the checklist's loading
// (finding the application, its items and its answers) and the shortfall letter's queries (its
// checks and the letter's rows) through the stores and the report control, and the same queries
// written by hand as raw SQL on the same connection (prepared once). Prints both times and their
// ratio (the letter: the report run, query, template and layout, against its query alone). Not a
// test: run it by hand.
//
//   bench_checklists DATA-SOURCE [applications] [loads]
//
// DATA-SOURCE is an empty database in the program's forms (sqlite:PATH, postgresql://USER@HOST:PORT/DB).

#include "BenchStart.h"
#include "intake/ChecklistEntries.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/crptVekReg.h"
#include "shell/ReportControl.h"
#include "shell/Session.h"
#include "shell/VEKDatEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QWidget>
#include <cstdio>

using namespace vek;

namespace {

const QString kLoc = QStringLiteral("HQ");
constexpr int kItems = 30;

[[noreturn]] void fail(const QString& what, const DbError& e)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(e.message()));
    std::exit(1);
}

void run(const QString& sql, const QVariantList& values = {})
{
    DbError e;
    if (!cnVEK().exec(sql, values, &e))
        fail(sql, e);
}

// Three groups of ten items of type 5, one definition per group marking every item for class 2,
// `count` first registrations (references REF000001 ...) with a line per item, every seventh open.
// A database generated so before is used as it stands; false then.
bool generate(int count)
{
    DbError e;
    if (cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &e).toLongLong() > 0)
        return false;
    run(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) "
                       "VALUES (5, 'Building', 'Y', 0)"));
    run(QStringLiteral(
        "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (2, 'Class 2', 'Y')"));
    for (int g = 0; g < 3; ++g) {
        run(QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName, cChkLstGrp, cpLocCode) "
                           "VALUES (?, ?, 'Y', ?)"),
            {201 + g, QStringLiteral("Group %1").arg(g + 1), kLoc});
        run(QStringLiteral("INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, nfkCategoryId, "
                           "nfkCritgrpId, dWef_date) VALUES (?, ?, 11, 1, ?, '2026-01-01')"),
            {kLoc, g + 1, 201 + g});
    }
    for (int i = 0; i < kItems; ++i) {
        run(QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, nfkCritGrpId, vCritDetlDesc, nfkTypeID, "
                           "cpLocCode) VALUES (?, ?, ?, 5, ?)"),
            {5001 + i, 201 + i / 10, QStringLiteral("Document %1").arg(i + 1, 2, 10, QLatin1Char('0')),
             kLoc});
        run(QStringLiteral(
                "INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, nfkCritDtlId, "
                "nfkClassId, bActive) VALUES (?, ?, ?, ?, 2, 'Y')"),
            {kLoc, i % 10 + 1, i / 10 + 1, 5001 + i});
    }
    run(QStringLiteral("BEGIN"));
    run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, dAppRecptDate, "
            "nTypeId, npApplTypeId, nClassApplied, nCategoryId, vReceiptNo) "
            "SELECT ?, i, 1, 'REF' || SUBSTR(CAST(1000000 + i AS TEXT), 2), 'Applicant ' || i, '2026-02-01', "
            "5, 11, 2, 1, 'RC' || i FROM n"),
        {count, kLoc});
    // In slices, below the server's statement time limit.
    for (int from = 1; from <= count; from += 5000)
        run(QStringLiteral(
                "INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo, nfkCritDtlId, "
                "bSubmitted, dSub_Date, vRemarks, vDetails, vfkUserId, dLast_Update_date) "
                "SELECT p.cpLocCode, p.npCtrId, 1, d.npCritDtlID - 5000, d.npCritDtlID, "
                "CASE WHEN (p.npCtrId + d.npCritDtlID) % 7 = 0 THEN 0 ELSE 1 END, '2026-02-02', 'NA', 'NA', "
                "'gen', '2026-02-02' FROM regProcessing p CROSS JOIN regCritGrpDtl d "
                "WHERE p.npCtrId BETWEEN ? AND ?"),
            {from, from + 4999});
    run(QStringLiteral("COMMIT"));
    run(QStringLiteral("ANALYZE"));
    return true;
}

// The same reads by hand, as the stores write them: the statements prepared once.
class Raw
{
public:
    explicit Raw(Connection& cn) : m_cn(cn)
    {
        prepare(m_app,
                QStringLiteral(
                    "SELECT p.cpLocCode, p.npCtrId, p.npRegProcId, p.vCtrRefNo, p.vAppName, "
                    "COALESCE(p.npApplTypeId, 0), COALESCE(p.nCategoryId, 0), COALESCE(p.nClassApplied, 0), "
                    "COALESCE(p.nTypeId, 0), COALESCE(p.nSubTypeId, 0), a.vApplTypeDesc, c.vCatDesc, "
                    "k.vClassDesc, t.vTypeDesc FROM regProcessing p "
                    "LEFT JOIN regApplTypes a ON a.npApplTypeId = p.npApplTypeId "
                    "LEFT JOIN regContrCat c ON c.npCategoryId = p.nCategoryId "
                    "LEFT JOIN regContrClass k ON k.npClassId = p.nClassApplied "
                    "LEFT JOIN regContrTypes t ON t.npTypeId = p.nTypeId "
                    "WHERE p.vCtrRefNo = ? AND p.cpLocCode = ? "
                    "ORDER BY p.dAppRecptDate DESC, p.npCtrId DESC, p.npRegProcId DESC"));
        prepare(m_items, ChecklistEntryStore::itemsQuery());
        prepare(m_answers,
                QStringLiteral("SELECT nfkCritDtlId, bSubmitted, dSub_Date, vDetails, vRemarks FROM "
                               "regAppChkLstDtls WHERE cpLocCode = ? AND npCtrId = ? AND npRegProcId = ? "
                               "ORDER BY npChkLstNo, nfkCritDtlId"));
        prepare(
            m_state,
            QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN COALESCE(bSubmitted, 0) = 0 THEN 1 ELSE 0 END) "
                           "FROM regAppChkLstDtls WHERE cpLocCode = ? AND npCtrId = ? AND npRegProcId = ?"));
    }

    int load(const QString& ref)
    {
        exec(m_app, {ref, kLoc});
        m_app.next();
        const QVariantList a{m_app.value(0), m_app.value(1), m_app.value(2), m_app.value(5),
                             m_app.value(6), m_app.value(7), m_app.value(8)};
        m_app.finish();
        ChecklistApplication app;
        app.locCode = a[0].toString();
        app.applTypeId = a[3].toLongLong();
        app.categoryId = a[4].toLongLong();
        app.classId = a[5].toLongLong();
        app.typeId = a[6].toLongLong();
        exec(m_items, ChecklistEntryStore::itemsValues(app));
        int rows = 0;
        while (m_items.next())
            ++rows;
        m_items.finish();
        exec(m_answers, {a[0], a[1], a[2]});
        while (m_answers.next())
            ++rows;
        m_answers.finish();
        m_key = {a[0], a[1], a[2]};
        return rows;
    }

    // True when the letter would run: lines exist and one is outstanding.
    bool checks()
    {
        exec(m_state, m_key);
        m_state.next();
        const bool ready = m_state.value(0).toLongLong() > 0 && m_state.value(1).toLongLong() > 0;
        m_state.finish();
        return ready;
    }

    // The letter's rows: the query the report engine builds from the letter's template and
    // selection, read to its end.
    int letter(const LetterRequest& request)
    {
        QString why;
        const std::optional<report::ReportTemplate> t =
            report::ReportTemplate::load(report::ReportTemplate::find(request.templateFile, &why), &why);
        report::ReportRequest rr;
        rr.templateName = request.templateFile;
        rr.selection = request.selection;
        report::ReportQuery query;
        if (!t || !report::buildReportQuery(*t, rr, m_cn.engine(), &query, &why))
            fail(why, DbError());
        QSqlQuery q(m_cn.database());
        DbError e;
        if (!m_cn.exec(q, query.sql, query.values, &e))
            fail(query.sql, e);
        int rows = 0;
        while (q.next())
            ++rows;
        return rows;
    }

private:
    void prepare(QSqlQuery& q, const QString& sql)
    {
        q = QSqlQuery(m_cn.database());
        if (!q.prepare(sql))
            fail(sql, m_cn.takeError(q.lastError()));
    }
    void exec(QSqlQuery& q, const QVariantList& values)
    {
        DbError e;
        if (!m_cn.execPrepared(q, values, &e))
            fail(q.lastQuery(), e);
    }

    Connection& m_cn;
    QSqlQuery m_app, m_items, m_answers, m_state;
    QVariantList m_key;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchStart start =
        startBench(argc, argv, "bench_checklists DATA-SOURCE [applications] [loads]", 500);
    const int count = start.applications;
    const int loads = start.count;
    session::setSignInValues(QStringLiteral("bench"), kLoc);
    QElapsedTimer t;
    t.start();
    if (generate(count))
        std::printf("generated %d applications with %d lines each in %.1f s\n", count, kItems,
                    t.elapsed() / 1000.0);
    else
        std::printf("reusing the applications generated before\n");

    QStringList refs;
    QRandomGenerator random(7);
    for (int i = 0; i < loads; ++i)
        refs << QStringLiteral("REF%1").arg(int(random.bounded(count)) + 1, 6, 10, QLatin1Char('0'));
    crptVekReg::setPreviewHost([](QWidget* preview, bool) { delete preview; });

    // Through the stores and the report control, and by hand; the two take turns in going first,
    // so that neither reads what the other has just brought into the cache alone.
    ChecklistEntryStore store(cnVEK());
    Raw raw(cnVEK());
    qint64 storeRows = 0, rawRows = 0;
    double storeLoad = 0, storeChecks = 0, storeLetter = 0;
    int letters = 0;
    double rawLoad = 0, rawChecks = 0, rawLetter = 0;
    const auto byStores = [&](const QString& ref) {
        t.restart();
        DbError e;
        const std::optional<ChecklistApplication> a = findApplicationByRef(cnVEK(), kLoc, ref, &e);
        if (!a)
            fail(ref, e);
        storeRows += store.items(*a, &e)->size();
        storeRows += store.answers(*a, &e).size();
        storeLoad += t.nsecsElapsed() / 1e6;
        t.restart();
        const std::optional<LetterState> state = letterState(cnVEK(), ChecklistEntryStore::scopeOf(*a), &e);
        storeChecks += t.nsecsElapsed() / 1e6;
        if (state != LetterState::Ready)
            return;
        ++letters;
        t.restart();
        const LetterRequest r = checklistLetter(*a, QDate::currentDate());
        crptVekReg& report = mainReportControl();
        report.ReportFormula(1) = r.datePrint;
        report.ReportFile = reportTemplatePath(r.templateFile);
        report.ApplySelection(r.selection);
        if (!report.RunReport(&e))
            fail(QStringLiteral("letter"), e);
        storeLetter += t.nsecsElapsed() / 1e6;
    };
    const auto byHand = [&](const QString& ref) {
        t.restart();
        rawRows += raw.load(ref);
        rawLoad += t.nsecsElapsed() / 1e6;
        t.restart();
        const bool ready = raw.checks();
        rawChecks += t.nsecsElapsed() / 1e6;
        if (!ready)
            return;
        DbError e;
        const std::optional<ChecklistApplication> a = findApplicationByRef(cnVEK(), kLoc, ref, &e);
        if (!a)
            fail(ref, e);
        const LetterRequest request = checklistLetter(*a, QDate::currentDate());
        t.restart();
        raw.letter(request);
        rawLetter += t.nsecsElapsed() / 1e6;
    };
    for (int i = 0; i < refs.size(); ++i) {
        if (i % 2 == 0) {
            byStores(refs.at(i));
            byHand(refs.at(i));
        } else {
            byHand(refs.at(i));
            byStores(refs.at(i));
        }
    }
    std::printf("%d loads: rows %lld (stores) %lld (raw)\n", loads, storeRows, rawRows);
    std::printf("checklist load: %.3f ms (stores) %.3f ms (raw) per application, ratio %.2f\n",
                storeLoad / loads, rawLoad / loads, storeLoad / rawLoad);
    std::printf("letter's checks: %.3f ms (store) %.3f ms (raw), ratio %.2f\n", storeChecks / loads,
                rawChecks / loads, storeChecks / rawChecks);
    std::printf("%d letters: %.3f ms (the report run: query, template and layout) %.3f ms (its query "
                "alone) per letter, ratio %.2f\n",
                letters, storeLetter / qMax(1, letters), rawLetter / qMax(1, letters),
                storeLetter / rawLetter);
    return 0;
}
