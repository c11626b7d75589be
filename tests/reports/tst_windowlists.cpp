#include "Generator.h"
#include "TestSupport.h"

#include "applicant/frmFstRegUpgrdApplicantDetails.h"
#include "biodata/frmPersonalBioData.h"
#include "inspection/frmInspectionDetails.h"
#include "register/RegisteredDetails.h"
#include "register/frmRegContDet.h"
#include "reports/ReportDialogs.h"
#include "shell/VEKDatEnv.h"
#include "shell/clsLOV.h"
#include "shell/frmLOV.h"
#include "tempreg/TempRegStore.h"
#include "tempreg/frmTempRegApplicantDetails.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

using namespace vek;

namespace {

// Opens a window and presses its list button.
using ListOpener = std::function<void()>;

template <typename Window> ListOpener listOf(void (Window::*press)())
{
    return [press] {
        Window window;
        (window.*press)();
    };
}

// The rows of `sql` as a list shows them: the first `fields` columns as text, a row with a Null
// in one of them blank.
QList<QStringList> windowListRowsOf(const QString& sql, const QVariantList& values, int fields)
{
    QList<QStringList> out;
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, sql, values, &e))
        return out;
    while (q.next()) {
        QStringList cells;
        bool blank = false;
        for (int c = 0; c < fields; ++c)
            blank = blank || q.value(c).isNull();
        for (int c = 0; c < fields && !blank; ++c)
            cells << q.value(c).toString();
        if (blank)
            cells = QStringList(fields, QString());
        out << cells;
    }
    return out;
}

QList<QStringList> windowListGridRows(const FlexGrid* grid)
{
    QList<QStringList> out;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->cols(); ++c)
            cells << grid->textMatrix(r, c);
        out << cells;
    }
    return out;
}

struct WindowList
{
    const char* name;
    ListOpener open;
    int atLeast;       // rows the generated data gives the list at least
    bool byNameAndRef; // each name and reference once, in that order
};

QList<WindowList> windowListsToOpen()
{
    return {
        {"reference pick list",
         [] {
             frmContDetrpt d;
             d.cmdList_Click();
         },
         ListOfValues::kFirstRows, true},
        {"open applications",
         listOf<frmFstRegUpgrdApplicantDetails>(&frmFstRegUpgrdApplicantDetails::ListOpenApplications),
         ListOfValues::kFirstRows, true},
        {"inspection", listOf<frmInspectionDetails>(&frmInspectionDetails::ListOpenApplications),
         ListOfValues::kFirstRows, true},
        {"biodata references", listOf<frmPersonalBioData>(&frmPersonalBioData::cmdListRef_Click), 100, false},
        {"registered", listOf<frmRegContDet>(&frmRegContDet::cmdList_Click), 50, false},
        {"temporary", listOf<frmTempRegApplicantDetails>(&frmTempRegApplicantDetails::cmdList_Click), 1,
         false}};
}

bool windowListGenerate(int applications, DbError* error)
{
    GeneratorOptions options;
    options.contractors = std::max(10, applications / 10);
    options.applications = applications;
    options.batchSize = 1000;
    GeneratorCounts counts;
    return Generator(cnVEK(), options).run(&counts, error);
}

// The query and values of the pick list that `open` shows; empty when it shows none.
QPair<QString, QVariantList> windowListQueryOf(const ListOpener& open)
{
    test::Messages messages;
    test::Dialogs dialogs;
    QPair<QString, QVariantList> out;
    dialogs.then([&](QDialog* d) {
        auto* lov = qobject_cast<frmLOV*>(d);
        if (!lov)
            return int(QDialog::Rejected);
        out = {gobjLOV().Query(), gobjLOV().QueryValues()};
        lov->ListOfValues1->cmdCancel_Click();
        return int(QDialog::Rejected);
    });
    open();
    return out;
}

// PostgreSQL's plan for `sql` with `values` bound as text, one step a line. The driver prepares a
// statement with bound values by name, which EXPLAIN cannot be; the client library binds them to
// the unnamed statement, which it can.
QString windowListServerPlanOf(const QString& sql, const QVariantList& values)
{
    const QVariant handle = cnVEK().database().driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return QStringLiteral("failed: no PostgreSQL session");
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    QString numbered = sql;
    for (int n = 1, at = 0; (at = int(numbered.indexOf(QLatin1Char('?'), at))) >= 0; ++n)
        numbered.replace(at, 1, QLatin1Char('$') + QString::number(n));
    std::vector<QByteArray> texts;
    std::vector<const char*> params;
    for (const QVariant& v : values)
        texts.push_back(v.toString().toUtf8());
    for (const QByteArray& t : texts)
        params.push_back(t.constData());
    PGresult* r = PQexecParams(pg, (QStringLiteral("EXPLAIN ") + numbered).toUtf8().constData(),
                               int(params.size()), nullptr, params.data(), nullptr, nullptr, 0);
    const auto cleared = qScopeGuard([r] { PQclear(r); });
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        return QStringLiteral("failed: ") + QString::fromUtf8(PQresultErrorMessage(r));
    QStringList plan;
    for (int row = 0; row < PQntuples(r); ++row)
        plan << QString::fromUtf8(PQgetvalue(r, row, 0));
    return plan.join(QLatin1Char('\n'));
}

// The plan the database makes for `sql`, one step a line.
QString windowListPlanOf(const QString& sql, const QVariantList& values)
{
    const bool pg = test::currentEngine() == Engine::PostgreSQL;
    if (pg && !values.isEmpty())
        return windowListServerPlanOf(sql, values);
    QSqlQuery q;
    DbError e;
    if (!cnVEK().exec(q, (pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql,
                      values, &e))
        return QStringLiteral("failed: ") + e.message();
    QStringList plan;
    while (q.next())
        plan << q.value(pg ? 0 : 3).toString();
    return plan.join(QLatin1Char('\n'));
}

// On SQLite, after ANALYZE: the statistics of regProcessing replaced by those ANALYZE leaves for a
// hundred thousand applications at one location (an index made after them has none).
bool windowListLargeStatistics()
{
    if (!cnVEK().exec(QStringLiteral("ANALYZE")))
        return false;
    const QList<QPair<QString, QString>> stats = {
        {QStringLiteral("ix_regprocessing_undecided_npctrid_npregprocid"),
         QStringLiteral("77117 39 1 1 1 1 1 1 1 1 1")},
        {QStringLiteral("ix_regprocessing_dapprecptdate"), QStringLiteral("100000 25")},
        {QStringLiteral("ix_regprocessing_npctrid_npregprocid_nclassapplied"),
         QStringLiteral("100000 50 1 1")},
        {QStringLiteral("ix_regprocessing_cploccode_ncategoryid_npappltypeid"),
         QStringLiteral("100000 100000 50000 12500")},
        {QStringLiteral("ix_regprocessing_cploccode_npappltypeid_ncategoryid"),
         QStringLiteral("100000 100000 25000 12500")},
        {QStringLiteral("ix_regprocessing_vappname"), QStringLiteral("100000 2")},
        {QStringLiteral("ix_regprocessing_nsubtypeid"), QStringLiteral("100000 12500")},
        {QStringLiteral("ix_regprocessing_ncategoryid"), QStringLiteral("100000 50000")},
        {QStringLiteral("ix_regprocessing_cploccode_vappname"), QStringLiteral("100000 100000 2")},
        {QStringLiteral("ix_regprocessing_cploccode_vctrrefno"), QStringLiteral("100000 100000 1")},
        {QStringLiteral("ix_regprocessing_nclassapproved"), QStringLiteral("100000 12500")},
        {QStringLiteral("ix_regprocessing_nclassapplied"), QStringLiteral("100000 14286")},
        {QStringLiteral("ix_regprocessing_ntypeid"), QStringLiteral("100000 25000")},
        {QStringLiteral("ix_regprocessing_npappltypeid"), QStringLiteral("100000 25000")},
        {QStringLiteral("ix_regprocessing_vctrrefno"), QStringLiteral("100000 1")},
        {QStringLiteral("ux_regprocessing_cploccode_vreceiptno"), QStringLiteral("100000 100000 1")},
        {QStringLiteral("sqlite_autoindex_regProcessing_1"), QStringLiteral("100000 50 1")}};
    if (!cnVEK().exec(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = 'regProcessing'")))
        return false;
    for (const auto& [index, stat] : stats)
        if (!cnVEK().exec(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES "
                                         "('regProcessing', ?, ?)"),
                          {index, stat}))
            return false;
    return cnVEK().exec(QStringLiteral("ANALYZE sqlite_schema"));
}

} // namespace

// The pick lists of the windows list every row of their query, in the query's order, while the
// rows arrive in slices and other statements run on the connection meanwhile.
class TestWindowLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { test::addEngines(); }
    void init()
    {
        test::useFreshDatabase();
        test::signIn(QStringLiteral("HQ"));
    }

    // A list's first slice, on PostgreSQL read through a plan of its own, ends among the rows of
    // a name, a reference or a code as often as not: the rows after it are still every row once.
    void everyWindowListShowsItsQueryRowsInOrder_data()
    {
        QTest::addColumn<int>("firstRows");
        QTest::newRow("first slice as shipped") << int(ListOfValues::kFirstRows);
        QTest::newRow("first slice of seven rows") << 7;
    }
    void everyWindowListShowsItsQueryRowsInOrder()
    {
        QFETCH(int, firstRows);
        ListOfValues::setSliceRows(firstRows, ListOfValues::kSliceRows);
        const auto slices = qScopeGuard(
            [] { ListOfValues::setSliceRows(ListOfValues::kFirstRows, ListOfValues::kSliceRows); });
        // Both rows read one office of 3,000 applications, generated once per engine.
        test::usePreparedDatabase(QStringLiteral("lists"), [] {
            DbError e;
            QVERIFY2(windowListGenerate(3000, &e), qPrintable(e.message()));
        });
        if (QTest::currentTestFailed())
            return;
        const QList<WindowList> lists = windowListsToOpen();
        for (const WindowList& list : lists) {
            test::Messages messages;
            test::Dialogs dialogs;
            QList<QStringList> listed;
            QList<QStringList> expected;
            bool arrivingAtFirst = false;
            dialogs.then([&](QDialog* d) {
                auto* lov = qobject_cast<frmLOV*>(d);
                if (!lov)
                    return int(QDialog::Rejected);
                arrivingAtFirst = !lov->ListOfValues1->isLoaded();
                // Another statement while the rest is still arriving.
                DbError other;
                cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, &other);
                lov->ListOfValues1->loadAll();
                listed = windowListGridRows(lov->ListOfValues1->msfLOV);
                expected = windowListRowsOf(gobjLOV().Query(), gobjLOV().QueryValues(), gobjLOV().Fields());
                lov->ListOfValues1->cmdCancel_Click();
                return int(QDialog::Rejected);
            });
            list.open();
            const QByteArray name(list.name);
            QVERIFY2(dialogs.shown() == 1, name.constData());
            QVERIFY2(messages.count() == 0, name.constData());
            QVERIFY2(expected.size() >= list.atLeast,
                     qPrintable(QStringLiteral("%1: %2 rows").arg(list.name).arg(expected.size())));
            QVERIFY2(arrivingAtFirst == (expected.size() > firstRows), name.constData());
            QVERIFY2(listed.size() == expected.size(), qPrintable(QStringLiteral("%1: %2 of %3 rows")
                                                                      .arg(list.name)
                                                                      .arg(listed.size())
                                                                      .arg(expected.size())));
            QVERIFY2(listed == expected, name.constData());
        }
    }

    // The lists of each name and reference once read an index in name order: the database hands
    // over their first rows without sorting every application first. PostgreSQL reads the index on
    // both keys alone, every column the lists test (the location of the open applications' lists
    // included) kept in it, and sorts nothing (sorting is ruled out for its planner, which reads
    // tables this small whole by choice); SQLite reads the name index, the location tested row by
    // row, and sorts only the rows of one name at a time.
    void theNameOrderedListsNeedNoSort()
    {
        DbError e;
        QVERIFY2(windowListGenerate(200, &e), qPrintable(e.message()));
        const bool pg = test::currentEngine() == Engine::PostgreSQL;
        if (pg)
            QVERIFY(cnVEK().exec(QStringLiteral("SET enable_sort = off")));
        const auto sorting = qScopeGuard([pg] {
            if (pg)
                cnVEK().exec(QStringLiteral("RESET enable_sort"));
        });
        int checked = 0;
        for (const WindowList& list : windowListsToOpen()) {
            if (!list.byNameAndRef)
                continue;
            const auto [sql, values] = windowListQueryOf(list.open);
            QVERIFY2(!sql.isEmpty(), list.name);
            const QString plan = windowListPlanOf(sql, values);
            const QString index =
                pg ? QStringLiteral("Index Only Scan using ix_regprocessing_nocase_vappname_vctrrefno")
                   : QStringLiteral("USING INDEX ix_regprocessing_vappname");
            const QString wholeSort =
                pg ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE FOR ORDER BY");
            QVERIFY2(plan.contains(index, Qt::CaseInsensitive),
                     qPrintable(QStringLiteral("%1:\n%2").arg(list.name, plan)));
            QVERIFY2(!plan.contains(wholeSort), qPrintable(QStringLiteral("%1:\n%2").arg(list.name, plan)));
            ++checked;
        }
        QCOMPARE(checked, 3);
    }

    // The registered list reads the location's approved applications from an index that holds
    // them alone with every column the list needs, instead of walking every application of the
    // location (a fifth of a second at a hundred thousand).
    void theRegisteredListReadsTheApprovedApplicationsAlone()
    {
        if (test::currentEngine() == Engine::PostgreSQL)
            QSKIP("PostgreSQL's planner reads a table this small whole by choice");
        DbError e;
        QVERIFY2(windowListGenerate(200, &e), qPrintable(e.message()));
        QVERIFY(windowListLargeStatistics());
        const QString plan =
            windowListPlanOf(RegisteredDetailsStore::pickListQuery(), {QStringLiteral("HQ")});
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX ix_regprocessing_approved_cploccode")),
                 qPrintable(plan));
    }

    // A location's foreign temporary registrations are a few rows among its applications: SQLite
    // finds them by their location, category and type and sorts those, instead of walking the
    // location's name index row by row to skip the sort (seconds at a hundred thousand rows).
    void theTemporaryListIsFoundByItsFilter()
    {
        if (test::currentEngine() == Engine::PostgreSQL)
            QSKIP("PostgreSQL's planner weighs a filtering index against the order itself");
        DbError e;
        QVERIFY2(windowListGenerate(200, &e), qPrintable(e.message()));
        QVERIFY(windowListLargeStatistics());
        const QString plan =
            windowListPlanOf(TempRegStore::pickListQuery(Engine::SQLite), {QStringLiteral("HQ")});
        static const QRegularExpression byFilter(QStringLiteral(
            "USING INDEX ix_regprocessing_cploccode_(ncategoryid_npappltypeid|npappltypeid_ncategoryid)"));
        QVERIFY2(plan.contains(byFilter), qPrintable(plan));
    }
};

VEK_TEST_MAIN(TestWindowLists)
#include "tst_windowlists.moc"
