/*
 * Runs the report engine end to end on small JSON templates and checks the pages, texts, PDFs and
 * preview windows that come out. initTestCase() writes the templates to a temporary folder and
 * points the template search at it, init() gives each data row a fresh database with the fixture
 * tables, and the insert helpers fill them. Page tests go in by one of three ways: run() calls
 * runReport() directly, the crptVekReg control adds destinations and previews, and layoutRows()
 * lays out rows without a query. Other tests call the formatting, parsing and shaping functions on
 * their own. Thread counts, memory limits, the mail launcher and the preview host are shared by
 * the whole process, so a test that changes one has to put it back.
 */
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/crptVekReg.h"
#include "platform/ui/OwnedWindows.h"
#include "reports/ReportCommon.h"

#include "shell/VEKDatEnv.h"
#include <QScopeGuard>

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>

using namespace vek;
using namespace vek::report;

// rptItems feeds every fixture template below, while rptOffset serves kSeries alone. The tests
// count on the text columns comparing without regard to case on each engine, so that the groups
// "B" and "b" are one.
static const char* kTable = "CREATE TABLE rptItems (npItemId BIGINT PRIMARY KEY, vName {{CITEXT}}, vGroup "
                            "{{CITEXT}}, nAmount NUMERIC(18,2),"
                            " dWhen TIMESTAMP);"
                            "CREATE TABLE rptOffset (vKey {{CITEXT}}, PageNum INTEGER)";

// A list: 17 mm of page header, 5 mm rows and 10 mm of page footer between 10 mm margins leave
// exactly 50 rows a page.
static const char* kList = R"({
  "title": "Fixture List",
  "page": {"size": "A4", "margins": [15, 10, 15, 10]},
  "styles": {"heading": {"bold": true}},
  "formulas": ["Title", "Head", "datetime"],
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vName": "vName",
    "rptItems.vGroup": "vGroup",
    "rptItems.nAmount": {"sql": "nAmount", "type": "number"},
    "rptItems.dWhen": {"sql": "dWhen", "type": "datetime"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "variants": {"byName": {"sort": ["rptItems.vName desc"]}},
  "pageHeader": {"height": 17, "elements": [
    {"text": "{@Title}", "at": [0, 0, 180, 6], "align": "center"},
    {"text": "{@Head}|{@datetime}|", "at": [0, 6, 180, 5]},
    {"text": "Id", "at": [0, 12, 20, 5], "style": "heading"},
    {"text": "Name", "at": [20, 12, 80, 5], "style": "heading"}]},
  "detail": {"height": 5, "elements": [
    {"text": "{rptItems.npItemId}", "at": [0, 0, 20, 5]},
    {"text": "{rptItems.vName}", "at": [20, 0, 80, 5]},
    {"text": "{rptItems.dWhen|dd MMM yyyy}", "at": [100, 0, 40, 5]}]},
  "pageFooter": {"height": 10, "elements": [
    {"text": "Page {PageNumber} of {TotalPageCount}", "at": [0, 4, 180, 5], "align": "right"}]}
})";

// The list's page with closing bands: a subtotal and a total kept with the last row. 49 rows and
// the subtotal fill the first page exactly, leaving the total no room.
static const char* kClosing = R"({
  "page": {"size": "A4", "margins": [15, 10, 15, 10]},
  "fields": {"rptItems.npItemId": {"sql": "npItemId", "type": "int"}, "rptItems.vGroup": "vGroup"},
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "totals": [{"name": "rows", "function": "count"}],
  "groups": [{"field": "rptItems.vGroup",
    "footer": {"height": 5, "keepWithPrevious": true, "elements": [{"text": "Subtotal {#rows}", "at": [0, 0, 100, 5]}]}}],
  "pageHeader": {"height": 17, "elements": [{"text": "Closing", "at": [0, 0, 180, 6]}]},
  "detail": {"height": 5, "elements": [{"text": "Row {rptItems.npItemId}", "at": [0, 0, 100, 5]}]},
  "pageFooter": {"height": 10, "elements": [
    {"text": "Page {PageNumber} of {TotalPageCount}", "at": [0, 4, 180, 5], "align": "right"}]},
  "reportFooter": {"height": 10, "keepWithPrevious": true,
    "elements": [{"text": "Total points {#rows}", "at": [0, 2, 100, 6]}]}
})";

// Letters, one per group, each numbered on its own: two 100 mm rows fill a page.
static const char* kLetters = R"({
  "page": {"size": "A4", "margins": [15, 10, 15, 10]},
  "fields": {"rptItems.npItemId": {"sql": "npItemId", "type": "int"}, "rptItems.vGroup": "vGroup"},
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "groups": [{"field": "rptItems.vGroup", "pageNumbers": true}],
  "pageHeader": {"height": 17, "elements": [{"text": "Letter p{PageNumber}", "at": [0, 0, 180, 6]}]},
  "detail": {"height": 100, "elements": [{"text": "Row {rptItems.npItemId}", "at": [0, 0, 100, 5]}]},
  "pageFooter": {"height": 10, "elements": [
    {"text": "Page {PageNumber} of {TotalPageCount}", "at": [0, 4, 180, 5], "align": "right"}]}
})";

// Groups with running totals: rows and sums per group, for the page and for the report.
static const char* kGroups = R"({
  "formulas": [],
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vGroup": "vGroup",
    "rptItems.nAmount": {"sql": "nAmount", "type": "number"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "totals": [
    {"name": "groupRows", "function": "count", "reset": "group1"},
    {"name": "groupSum", "function": "sum", "field": "rptItems.nAmount", "reset": "group1"},
    {"name": "allRows", "function": "count"},
    {"name": "allSum", "function": "sum", "field": "rptItems.nAmount"},
    {"name": "groups", "function": "distinctCount", "field": "rptItems.vGroup"}
  ],
  "groups": [{"field": "rptItems.vGroup", "repeatHeader": true,
    "header": {"height": 6, "elements": [{"text": "Group {rptItems.vGroup}", "at": [0, 0, 100, 6]}]},
    "footer": {"height": 6, "elements": [{"text": "Rows {#groupRows} Sum {#groupSum}", "at": [0, 0, 100, 6]}]}}],
  "detail": {"height": 5, "elements": [
    {"text": "{rptItems.npItemId} {rptItems.nAmount|#,##0.00} running {#allRows}", "at": [5, 0, 100, 5]}]},
  "reportFooter": {"height": 6, "elements": [
    {"text": "All {#allRows} Sum {#allSum} Groups {#groups}", "at": [0, 0, 120, 6]}]},
  "noData": {"height": 6, "elements": [{"text": "No records", "at": [0, 0, 100, 6]}]}
})";

// Two levels of groups whose headers come back on every page.
static const char* kNested = R"({
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vGroup": "vGroup",
    "rptItems.nTen": {"sql": "npItemId / 10", "type": "int"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "groups": [
    {"field": "rptItems.vGroup", "repeatHeader": true,
     "header": {"height": 8, "elements": [{"text": "Outer {rptItems.vGroup}", "at": [0, 0, 100, 6]}]}},
    {"field": "rptItems.nTen", "repeatHeader": true,
     "header": {"height": 8, "elements": [{"text": "Inner {rptItems.nTen}", "at": [5, 0, 100, 6]}]}}],
  "detail": {"height": 5, "elements": [{"text": "{rptItems.npItemId}", "at": [10, 0, 20, 5]}]}
})";

// A long text that wraps and pushes the next row down.
static const char* kWrap = R"({
  "fields": {"rptItems.npItemId": {"sql": "npItemId", "type": "int"}, "rptItems.vName": "vName"},
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "detail": {"height": 5, "elements": [
    {"text": "{rptItems.npItemId}", "at": [0, 0, 10, 5]},
    {"text": "{rptItems.vName}", "at": [10, 0, 50, 5], "wrap": true}]}
})";

// Page numbers that continue a series: the offset comes from a work table.
static const char* kSeries = R"({
  "fields": {"rptItems.npItemId": {"sql": "npItemId", "type": "int"}},
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "pageNumberOffset": "SELECT PageNum FROM rptOffset WHERE vKey = 'VEK'",
  "detail": {"height": 100, "elements": [{"text": "{rptItems.npItemId}", "at": [0, 0, 10, 5]}]},
  "pageFooter": {"height": 10, "elements": [{"text": "Page {PageNumber}", "at": [0, 0, 50, 5]}]}
})";

// Groups kept together with their first row, names and footers that wrap, running totals and
// page N of M: what decides where a page ends, near the ends of many pages.
static const char* kKeep = R"({
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vName": "vName",
    "rptItems.vGroup": "vGroup",
    "rptItems.nAmount": {"sql": "nAmount", "type": "number"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "totals": [
    {"name": "groupRows", "function": "count", "reset": "group1"},
    {"name": "allRows", "function": "count"},
    {"name": "allSum", "function": "sum", "field": "rptItems.nAmount"}
  ],
  "groups": [{"field": "rptItems.vGroup", "repeatHeader": true,
    "header": {"height": 9, "elements": [{"text": "Group {rptItems.vGroup}", "at": [0, 2, 100, 6]}]},
    "footer": {"height": 6, "elements": [
      {"text": "{#groupRows} rows, {#allRows} so far, {#allSum} in all", "at": [0, 0, 32, 6], "wrap": true}]}}],
  "detail": {"height": 5, "elements": [
    {"text": "{rptItems.npItemId}", "at": [0, 0, 15, 5]},
    {"text": "{rptItems.vName}", "at": [15, 0, 45, 5], "wrap": true},
    {"text": "{#allSum}", "at": [100, 0, 40, 5], "align": "right"}]},
  "pageFooter": {"height": 10, "elements": [
    {"text": "Page {PageNumber} of {TotalPageCount}", "at": [0, 4, 180, 5], "align": "right"}]},
  "reportFooter": {"height": 12, "elements": [{"text": "All {#allRows} Sum {#allSum}", "at": [0, 4, 120, 6]}]}
})";

// Every kind of value a row carries, NULLs among them, printed side by side.
static const char* kTypes = R"({
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vName": "vName",
    "rptItems.nAmount": {"sql": "nAmount", "type": "number"},
    "rptItems.dWhen": {"sql": "dWhen", "type": "datetime"},
    "rptItems.dDay": {"sql": "dWhen", "type": "date"},
    "rptItems.bOdd": {"sql": "npItemId % 2", "type": "bool"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "detail": {"height": 5, "elements": [{"text":
    "{rptItems.npItemId}|{rptItems.vName}|{rptItems.nAmount|#,##0.00}|{rptItems.dWhen|dd/MM/yyyy HH:mm:ss}|{rptItems.dDay|dd MMM yyyy}|{rptItems.bOdd}",
    "at": [0, 0, 180, 5]}]}
})";

// Bands tied to a field: a group header and the detail print only for rows with an amount.
static const char* kOnlyWith = R"({
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vGroup": "vGroup",
    "rptItems.nAmount": {"sql": "nAmount", "type": "number"}
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "groups": [{"field": "rptItems.vGroup",
    "header": {"height": 6, "onlyWith": "rptItems.nAmount",
               "elements": [{"text": "Group {rptItems.vGroup}", "at": [0, 0, 100, 6]}]}}],
  "detail": {"height": 5, "onlyWith": "rptItems.nAmount", "elements": [
    {"text": "{rptItems.npItemId} {rptItems.nAmount|#,##0.00}", "at": [0, 0, 100, 5]},
    {"line": [0, 0, 180, 0]}]},
  "reportFooter": {"height": 6, "elements": [{"text": "End", "at": [0, 0, 100, 6]}]}
})";

// Two groups whose rows are followed by tall closing bands, with row rules: a footer or the report
// footer that goes over to a page of its own, and rows whose names wrap.
static const char* kReportEngineRules = R"({
  "page": {"size": "A4", "margins": [10, 10, 10, 10]},
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vName": "vName",
    "rptItems.vGroup": "vGroup"
  },
  "data": {"from": "rptItems", "sort": ["rptItems.npItemId"]},
  "groups": [{"field": "rptItems.vGroup", "repeatHeader": true,
    "header": {"height": 6, "elements": [{"text": "Group {rptItems.vGroup}", "at": [0, 0, 100, 6]}]},
    "footer": {"height": 23, "elements": [{"text": "End of {rptItems.vGroup}", "at": [0, 0, 100, 6]}]}}],
  "detail": {"height": 5, "elements": [
    {"text": "{rptItems.npItemId}", "at": [0, 0, 12, 5]},
    {"text": "{rptItems.vName}", "at": [14, 0, 30, 5], "wrap": true},
    {"line": [0, 5, 128, 5], "width": 0.1},
    {"line": [13, 0, 13, 5], "width": 0.1},
    {"box": [46, 0, 10, 5], "width": 0.1}]},
  "reportFooter": {"height": 31, "elements": [{"text": "Total", "at": [0, 0, 100, 6]}]}
})";

// A main window of the program's name with a work area, shown at `size`, for the previews to
// find; previews are no longer caught by the test's own host.
static QMdiArea* reportEngineShowMainWindow(QMainWindow& main, QSize size)
{
    // With no host set, RunReport() has to find a place for the preview itself. A test that calls
    // this helper calls test::catchPreviews() later, because the host is shared and the tests
    // after it expect their previews in m_previews.
    crptVekReg::setPreviewHost(nullptr);
    main.setObjectName(QStringLiteral("MDIVekReg"));
    // Owned by `main`, so the pointer returned is good for as long as that window exists.
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.resize(size);
    main.show();
    return area;
}

// Qt Test runs the private slots in the order in which they are declared, each once for every
// engine row and every row of its own _data slot. The temporary folder lasts through all of them,
// so templates and reports written by one test are still there for the next, whereas the database
// is new each time.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void paginationGivesExactPageNofM_data();
    void paginationGivesExactPageNofM();
    void pdfShowsTheTextOnItsPages();
    void groupsHeadersFootersAndTotals();
    void groupHeaderNeverEndsAPage();
    void outerGroupHeadersComeBackOnEveryPage();
    void aRepeatedHeadingStandsOnlyAboveRowsOfItsGroup_data();
    void aRepeatedHeadingStandsOnlyAboveRowsOfItsGroup();
    void aBandTiedToAFieldPrintsOnlyForRowsThatHoldIt();
    void emptyReportPrintsItsNoDataBand();
    void longTextWrapsAndPushesTheNextRow();
    void wrappedTextKeepsItsBlanks();
    void pageNumbersContinueASeries();
    void aClosingBandKeptWithTheLastRowNeverStandsAlone_data();
    void aClosingBandKeptWithTheLastRowNeverStandsAlone();
    void groupsNumberTheirPagesOnTheirOwn();
    void namedVariantReplacesTheQuery();
    void formatsPrintValuesAsReportsShowThem_data();
    void formatsPrintValuesAsReportsShowThem();
    void formulaTexts_data();
    void formulaTexts();
    void oneRunsFormulasNeverReachTheNext();
    void twoControlsAreIndependent();
    void heldPreviewsOpenOnlyWhenReleased();
    void errorsComeBackToTheCaller_data();
    void errorsComeBackToTheCaller();
    void templatesAreFoundWithoutRegardToCase();
    void largeTableIsFilteredInTheDatabase();
    void destinationFileWritesPdfOrText();
    void destinationEmailHandsOverThePdf();
    void destinationPrinterPrintsOnlyAfterTheDialog();
    void destinationWindowShowsAPreviewInTheMainWindow();
    void aWindowComesBackAsItWasAfterItsMaximisedPreviewsClose();
    void aPreviewAskedForByAModalWindowOpensInFrontOfIt_data();
    void aPreviewAskedForByAModalWindowOpensInFrontOfIt();
    void aPreviewAskedForByAFreeStandingWindowOpensInFrontOfIt();
    void aPreviewAskedForByAClickOpensOverTheWindowClickedBeforeItIsActive();
    void theOpenPreviewsOfAFreeStandingWindowOutliveItsClosing_data();
    void theOpenPreviewsOfAFreeStandingWindowOutliveItsClosing();
    void aFittedPreviewFitsAgainWhenRestoredFromMaximised_data();
    void aFittedPreviewFitsAgainWhenRestoredFromMaximised();
    void laidOutPagesAndPdfTextStayTheSame_data();
    void laidOutPagesAndPdfTextStayTheSame();
    void pagesBeyondTheFirstGoToAPrivateFileRemovedWithTheDocument();
    void pdfPagesLookTheSame_data();
    void pdfPagesLookTheSame();
    void writingPdfPagesReusesTheSameMemory();
    void measuringThreadsLeaveEveryPageAsLaidOut();
    void rowsMadeReadyAheadLayOutAsOnOneThread_data();
    void rowsMadeReadyAheadLayOutAsOnOneThread();
    void glyphsShapedWhileMeasuredAreTheOnesDrawn();
    void plainLinesShapeAsTheTextLayoutDoes_data();
    void plainLinesShapeAsTheTextLayoutDoes();
    void pageCountIsKnownBeforeThePagesAreLaidOut_data();
    void pageCountIsKnownBeforeThePagesAreLaidOut();
    void rowsReachTheLayoutWithEveryValueKept_data();
    void rowsReachTheLayoutWithEveryValueKept();
    void repeatedDatesPrintAsEachRowHolds();
    void pdfDrawnInPartsReadsAsDrawnWhole_data();
    void pdfDrawnInPartsReadsAsDrawnWhole();
    void reportsAreDrawnByOneWriterUnlessPartsAreAsked_data();
    void reportsAreDrawnByOneWriterUnlessPartsAreAsked();
    void benchmark();
    void repeatedGroupHeadersStandOnlyAboveTheirRows();
    void rowRulesFollowTheDrawnHeightOfTheRow();
    void keysPrintWholeOnOneLine_data();
    void keysPrintWholeOnOneLine();

private:
    std::optional<ReportTemplate> rulesTemplate() const;
    void insertItems(int count, const QString& group = QString());
    void insertMixedItems();
    static ReportRequest mixedItemsRequest(const QString& templateName);
    bool run(const ReportRequest& request, ReportDocument* doc, DbError* error = nullptr);
    // Keeps the letter case of the name. FixtureList is the one template written with capitals,
    // which the tests of finding a template without regard to case need.
    QString templatePath(const char* name) const
    {
        return m_dir.filePath(QLatin1String(name) + QStringLiteral(".json"));
    }

    // Holds the templates and the reports written by the tests. QTemporaryDir removes the folder
    // with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    // An entry turns null when its preview is deleted by someone else, so the list may outlive the
    // widgets it names.
    QList<QPointer<QWidget>> m_previews;
};

void TestReportEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(test::writeFile(templatePath("FixtureList"), kList));
    QVERIFY(test::writeFile(templatePath("fixturegroups"), kGroups));
    QVERIFY(test::writeFile(templatePath("fixturewrap"), kWrap));
    QVERIFY(test::writeFile(templatePath("fixturenested"), kNested));
    QVERIFY(test::writeFile(templatePath("fixtureseries"), kSeries));
    QVERIFY(test::writeFile(templatePath("fixturekeep"), kKeep));
    QVERIFY(test::writeFile(templatePath("fixtureclosing"), kClosing));
    QVERIFY(test::writeFile(templatePath("fixtureletters"), kLetters));
    QVERIFY(test::writeFile(templatePath("fixturetypes"), kTypes));
    QVERIFY(test::writeFile(templatePath("fixtureonlywith"), kOnlyWith));
    QVERIFY(test::writeFile(templatePath("fixturerules"), kReportEngineRules));
    // Set once for all tests. errorsComeBackToTheCaller() writes more templates to the same folder
    // later and expects them to be found without another call.
    ReportTemplate::setSearchPath({m_dir.path()});
    // From here on previews are collected in m_previews and do not open in a main window, except
    // in the tests that set another host or none.
    test::catchPreviews(m_previews);
}

void TestReportEngine::init()
{
    test::useFreshDatabase();
    test::createTable(QString::fromLatin1(kTable));
}

void TestReportEngine::cleanup()
{
    test::closePreviews(m_previews);
    // cleanup() runs after each data row, also after a failed one. A launcher set by a test may
    // hold references to that test's local variables, so it must not stay in place once the test
    // has returned.
    setMailLauncher(nullptr);
}

// Adds rows whose ids go on from the highest one present, so calls can follow each other: 53 rows
// of A and then 2 of B get the ids 1 to 53 and 54 to 55. The amount is 1.5 times the id and the
// date is 1 July 2003 plus the id in days; sums and dates expected by the tests are worked out
// from these. A count of 0 adds nothing, and an empty group name becomes "G".
void TestReportEngine::insertItems(int count, const QString& group)
{
    Transaction tx(cnVEK());
    QSqlQuery q;
    DbError e;
    // MAX() over an empty table is NULL; COALESCE turns that into 0, so the first id is 1.
    const int base =
        cnVEK().scalar(QStringLiteral("SELECT COALESCE(MAX(npItemId), 0) FROM rptItems")).toInt();
    for (int i = 1; i <= count; ++i) {
        const int id = base + i;
        const QVariantList values = {id, QStringLiteral("Item %1").arg(id),
                                     group.isEmpty() ? QStringLiteral("G") : group, id * 1.5,
                                     sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(10, 0)).addDays(id))};
        // The first row hands over the SQL and leaves the prepared statement in `q`. The later
        // rows run that statement again with new values, so `q` must not be used for anything else
        // between them.
        const bool ok =
            i == 1
                ? cnVEK().exec(q, QStringLiteral("INSERT INTO rptItems VALUES (?, ?, ?, ?, ?)"), values, &e)
                : cnVEK().execPrepared(q, values, &e);
        QVERIFY2(ok, qPrintable(e.message()));
    }
    QVERIFY(tx.commit());
}

// Sixty rows of repeated, unique, accented and overlong names: two pages of the list and of the
// wrapping report.
void TestReportEngine::insertMixedItems()
{
    Transaction tx(cnVEK());
    // Of the 60 rows, the 8 multiples of 7 share one name and the 5 multiples of 11 get a long
    // accented one; the remaining 47 are plain. 77, the first number that is both, lies beyond the
    // range. Row 58 is plain, which is why a test looks for "Item 58". The stored digests of pages
    // and PDFs depend on every value here, so a change to the data changes them too.
    for (int id = 1; id <= 60; ++id) {
        QString name = QStringLiteral("Item %1").arg(id);
        if (id % 7 == 0)
            name = QStringLiteral("Same name, repeated on many rows");
        if (id % 11 == 0)
            name =
                QStringLiteral("Ängström & Zoë Élan — a name far too long for its column, cut off or wrapped "
                               "where the column ends, id %1")
                    .arg(id);
        DbError e;
        QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO rptItems VALUES (?, ?, ?, ?, ?)"),
                              {id, name, QStringLiteral("G"), id * 1.5,
                               sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(10, 0)).addDays(id % 9))},
                              &e),
                 qPrintable(e.message()));
    }
    QVERIFY(tx.commit());
}

ReportRequest TestReportEngine::mixedItemsRequest(const QString& templateName)
{
    ReportRequest request;
    request.templateName = templateName;
    // Only the list template declares these formulas, and a value for a formula that a template
    // lacks is an error, so other templates get none. The time is a fixed text, since a running
    // clock would change the digests from one run to the next.
    if (templateName == QLatin1String("FixtureList"))
        request.formulas = {{QStringLiteral("Title"), QStringLiteral("TALVENOR")},
                            {QStringLiteral("Head"), QStringLiteral("Fixture Head")},
                            {QStringLiteral("datetime"), QStringLiteral("01/02/2026 10:00")}};
    return request;
}

// Wraps runReport(). A test that expects a failure passes `error` and gets the reason without any
// output; otherwise the reason goes to the log, so that a failed QVERIFY(run(...)) can be
// understood.
bool TestReportEngine::run(const ReportRequest& request, ReportDocument* doc, DbError* error)
{
    DbError e;
    const bool ok = runReport(cnVEK(), request, doc, &e);
    if (error)
        *error = e;
    else if (!ok)
        qWarning() << e.message();
    return ok;
}

void TestReportEngine::paginationGivesExactPageNofM_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // A report without rows still makes one page, which carries the page header and footer and is
    // numbered 1 of 1.
    QTest::newRow("no rows") << 0 << 1;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("a full page") << 50 << 1;
    QTest::newRow("one row over") << 51 << 2;
    QTest::newRow("two and a half pages") << 125 << 3;
}

void TestReportEngine::paginationGivesExactPageNofM()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    insertItems(rows);
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), pages);
    QCOMPARE(doc.rowsRead(), rows);
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = doc.pageTexts(p);
        QCOMPARE(texts.constLast(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
        // Page p, counted from 0, starts with row 50p + 1, so the third page of 125 rows starts
        // with 101. No title is set and an empty text leaves no entry, so index 0 is the line
        // "||", 1 is "Id", 2 is "Name" and 3 is the first row's id. With no rows there is nothing
        // to check beyond the footer.
        if (rows > p * 50) {
            // Headings, then the page's first row.
            QCOMPARE(texts.at(1), QStringLiteral("Id"));
            QCOMPARE(texts.at(3), QString::number(p * 50 + 1));
        }
    }
}

void TestReportEngine::pdfShowsTheTextOnItsPages()
{
    insertItems(125);
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    request.formulas = {{QStringLiteral("Title"), QStringLiteral("TALVENOR")},
                        {QStringLiteral("Head"), QStringLiteral("Fixture Head")}};
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    const QString pdf = m_dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QCOMPARE(test::pdfPageCount(pdf), 3);
    // Pages are numbered from 1 here, whereas pageTexts() counts from 0. Page 3 holds the rows 101
    // to 125.
    const QString page3 = test::pdfText(pdf, 3, 3);
    QVERIFY2(page3.contains(QLatin1String("TALVENOR")), qPrintable(page3));
    QVERIFY(page3.contains(QLatin1String("Fixture Head")));
    QVERIFY(page3.contains(QLatin1String("Page 3 of 3")));
    QVERIFY(page3.contains(QLatin1String("Item 125")));
    QVERIFY(page3.contains(QLatin1String("03 Nov 2003"))); // 1 July 2003 + 125 days, English month
    QVERIFY(!page3.contains(QLatin1String("Item 100 ")));
    QVERIFY(test::pdfText(pdf, 1, 1).contains(QLatin1String("Item 50")));
}

void TestReportEngine::groupsHeadersFootersAndTotals()
{
    // The rows of a group are not next to each other and differ in case, so the engine has to
    // bring them together. A holds the ids 2 and 5, 2.50 + 16.00 = 18.50; B holds 1 and 3, 1.00 +
    // 4.00 = 5.00; C holds id 4 with 8.00. The report's sum is 31.50, and the distinct count is 3
    // and not 5 because it ignores case as well.
    const QList<QPair<QString, double>> rows = {{"B", 1}, {"A", 2.5}, {"b", 4}, {"C", 8}, {"a", 16}};
    int id = 0;
    for (const auto& [group, amount] : rows) {
        DbError e;
        QVERIFY(
            cnVEK().exec(QStringLiteral("INSERT INTO rptItems (npItemId, vGroup, nAmount) VALUES (?, ?, ?)"),
                         {++id, group, amount}, &e));
    }
    ReportRequest request;
    request.templateName = QStringLiteral("fixturegroups");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), 1);
    const QStringList texts = doc.pageTexts(0);
    // Groups in order of their key, letter case ignored as the database compares it; rows in id
    // order within a group; running totals include the row they stand beside.
    const QStringList expected = {
        QStringLiteral("Group A"),           QStringLiteral("2 2.50 running 1"),
        QStringLiteral("5 16.00 running 2"), QStringLiteral("Rows 2 Sum 18.50"),
        QStringLiteral("Group B"),           QStringLiteral("1 1.00 running 3"),
        QStringLiteral("3 4.00 running 4"),  QStringLiteral("Rows 2 Sum 5.00"),
        QStringLiteral("Group C"),           QStringLiteral("4 8.00 running 5"),
        QStringLiteral("Rows 1 Sum 8.00"),   QStringLiteral("All 5 Sum 31.50 Groups 3"),
    };
    QCOMPARE(texts, expected);
}

void TestReportEngine::groupHeaderNeverEndsAPage()
{
    // Groups of 1 to 9 rows across several pages.
    int rows = 0;
    // Group sizes run from 1 to 9 and start over, so headings fall at many different heights on
    // the page. The 40 groups hold 190 rows. The names are padded, G00 to G39, so that they sort
    // as text in the order in which they were inserted.
    for (int g = 0; g < 40; ++g) {
        insertItems(1 + g % 9, QStringLiteral("G%1").arg(g, 2, 10, QLatin1Char('0')));
        rows += 1 + g % 9;
    }
    ReportRequest request;
    request.templateName = QStringLiteral("fixturegroups");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QVERIFY(doc.pageCount() > 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = doc.pageTexts(p);
        // The template has no page footer, so the last text of a page belongs to the last band on
        // it.
        QVERIFY2(!texts.constLast().startsWith(QLatin1String("Group ")), qPrintable(texts.constLast()));
        // A page that continues a group starts with its header again.
        if (p > 0)
            QVERIFY2(texts.constFirst().startsWith(QLatin1String("Group ")) ||
                         texts.constFirst().startsWith(QLatin1String("Rows ")),
                     qPrintable(texts.constFirst()));
    }
    // The ids run from 1 to `rows` and the amount is 1.5 times the id, so the sum is 1.5 * rows *
    // (rows + 1) / 2. For 190 rows that is 27,217.50.
    QCOMPARE(doc.pageTexts(doc.pageCount() - 1).constLast(),
             QStringLiteral("All %1 Sum %2 Groups 40")
                 .arg(rows)
                 .arg(formatNumber(1.5 * rows * (rows + 1) / 2, QStringLiteral("#,##0.00"))));
}

void TestReportEngine::outerGroupHeadersComeBackOnEveryPage()
{
    insertItems(300);
    ReportRequest request;
    request.templateName = QStringLiteral("fixturenested");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QVERIFY(doc.pageCount() >= 5);
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = doc.pageTexts(p);
        QCOMPARE(texts.at(0), QStringLiteral("Outer G"));
        // Index 0 is the outer header and index 1 the inner one, in that order on every page, and
        // index 2 is the id of the first row. The inner group is the id divided by 10 as whole
        // numbers, so a page that starts with row 137 must show "Inner 13".
        QVERIFY2(texts.at(1).startsWith(QLatin1String("Inner ")), qPrintable(texts.at(1)));
        // The inner header names the group of the page's first row.
        QCOMPARE(texts.at(1), QStringLiteral("Inner %1").arg(texts.at(2).toInt() / 10));
    }
}

// 53 rows of one group fill a page to its last row (6 mm of heading and 53 rows of 5 mm in 273 mm):
// its closing bands go on the next page.
void TestReportEngine::aRepeatedHeadingStandsOnlyAboveRowsOfItsGroup_data()
{
    QTest::addColumn<int>("rowsOfA");
    QTest::addColumn<int>("rowsOfB");
    QTest::addColumn<QStringList>("secondPageStarts");
    // The heading and 53 rows take 6 + 265 = 271 of 273 mm, and the 2 mm left hold neither a
    // sixth-millimetre footer nor another row. The sum is 1.5 * 53 * 54 / 2 = 2,146.50, and row 54
    // has the amount 81.00. In the first two cases group A has no rows left for page 2, so its
    // heading must not come back there; in the third it has seven.
    QTest::newRow("the group's closing bands alone on the next page")
        << 53 << 0
        << QStringList{QStringLiteral("Rows 53 Sum 2,146.50"),
                       QStringLiteral("All 53 Sum 2,146.50 Groups 1")};
    QTest::newRow("the next group follows the closing bands")
        << 53 << 2
        << QStringList{QStringLiteral("Rows 53 Sum 2,146.50"), QStringLiteral("Group B"),
                       QStringLiteral("54 81.00 running 54")};
    QTest::newRow("a group that goes on keeps its heading")
        << 60 << 0 << QStringList{QStringLiteral("Group A"), QStringLiteral("54 81.00 running 54")};
}

void TestReportEngine::aRepeatedHeadingStandsOnlyAboveRowsOfItsGroup()
{
    QFETCH(int, rowsOfA);
    QFETCH(int, rowsOfB);
    QFETCH(QStringList, secondPageStarts);
    insertItems(rowsOfA, QStringLiteral("A"));
    if (rowsOfB > 0)
        insertItems(rowsOfB, QStringLiteral("B"));
    ReportRequest request;
    request.templateName = QStringLiteral("fixturegroups");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pageTexts(0).constLast(), QStringLiteral("53 79.50 running 53"));
    QCOMPARE(doc.pageTexts(1).mid(0, secondPageStarts.size()), secondPageStarts);
    // Every heading stands above a row of its group.
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QStringList texts = doc.pageTexts(p);
        // A row's text starts with its id, so a digit straight after a heading shows that a row
        // follows it and not a footer or another heading.
        for (int i = 0; i < texts.size(); ++i)
            if (texts.at(i).startsWith(QLatin1String("Group ")))
                QVERIFY2(i + 1 < texts.size() && texts.at(i + 1).at(0).isDigit(),
                         qPrintable(texts.join(QLatin1Char('|'))));
    }
}

void TestReportEngine::aBandTiedToAFieldPrintsOnlyForRowsThatHoldIt()
{
    DbError e;
    // Group A has an amount in its first row and none in its second, so its heading and one row
    // print. The single row of B has none, so neither its heading nor the row appears.
    QVERIFY2(
        cnVEK().exec(QStringLiteral("INSERT INTO rptItems (npItemId, vGroup, nAmount) VALUES (1, 'A', 1.5),"
                                    " (2, 'A', NULL), (3, 'B', NULL), (4, 'C', 4)"),
                     {}, &e),
        qPrintable(e.message()));
    ReportRequest request;
    request.templateName = QStringLiteral("fixtureonlywith");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageTexts(0),
             (QStringList{QStringLiteral("Group A"), QStringLiteral("1 1.50"), QStringLiteral("Group C"),
                          QStringLiteral("4 4.00"), QStringLiteral("End")}));
    // The bands left out take no room and draw nothing: two rows, two rules.
    const QVector<ReportOp>& ops = doc.data().pages.at(0).ops;
    double endY = 0;
    int rules = 0;
    for (const ReportOp& op : ops) {
        if (op.text == QLatin1String("End"))
            endY = op.rect.y();
        rules += op.kind == ReportOp::Line;
    }
    // The detail band carries one line, so the number of lines is the number of rows printed.
    QCOMPARE(rules, 2);
    // 12 mm is where the first band starts on a page whose template sets no margins. Two headings
    // of 6 mm and two rows of 5 mm follow, so "End" stands at 34 mm. Any room kept for a band left
    // out would push it lower.
    QCOMPARE(endY, 12.0 + 2 * (6 + 5));
}

void TestReportEngine::emptyReportPrintsItsNoDataBand()
{
    ReportRequest request;
    request.templateName = QStringLiteral("fixturegroups");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), 1);
    // The group bands are left out when there are no rows, but the report footer still follows the
    // no-data band, with a count of 0 and a sum of 0.00.
    QCOMPARE(doc.pageTexts(0),
             (QStringList{QStringLiteral("No records"), QStringLiteral("All 0 Sum 0.00 Groups 0")}));
}

void TestReportEngine::longTextWrapsAndPushesTheNextRow()
{
    const QString longName =
        QStringLiteral("Registered building contractor with a very long name that cannot stand on one "
                       "line of a narrow column Supercalifragilisticexpialidociousandthensome end");
    DbError e;
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO rptItems (npItemId, vName) VALUES (1, ?), (2, 'Short')"),
                         {longName}, &e));
    ReportRequest request;
    request.templateName = QStringLiteral("fixturewrap");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    const QVector<ReportOp>& ops = doc.data().pages.at(0).ops;
    QStringList nameLines;
    double lastNameY = 0;
    double row2Y = 0;
    for (const ReportOp& op : ops) {
        // The ids stand at the left margin and the names 10 mm further right; 20 mm lies between
        // the two, so this picks the lines of the wrapped name.
        if (op.rect.x() > 20 && op.text != QLatin1String("Short")) {
            nameLines << op.text;
            lastNameY = op.rect.bottom();
        }
        if (op.text == QLatin1String("2"))
            row2Y = op.rect.y();
    }
    QVERIFY2(nameLines.size() >= 4, qPrintable(nameLines.join(QLatin1Char('|'))));
    // Nothing lost, a word too long for the column kept whole on a line of its own.
    QCOMPARE(nameLines.join(QString()).remove(QLatin1Char(' ')), QString(longName).remove(QLatin1Char(' ')));
    // The next row starts at or below the foot of the last line. The hundredth of a millimetre
    // takes up rounding.
    QVERIFY(row2Y >= lastNameY - 0.01);
}

// A text that wraps keeps the blanks it holds: two blanks print as two, a paragraph's leading
// blanks stay; only the blanks where a line breaks are dropped.
void TestReportEngine::wrappedTextKeepsItsBlanks()
{
    const QString name = QStringLiteral("   Class  A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S"
                                        "  T  U  V  W  X  Y  Z and  then the end");
    DbError e;
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO rptItems (npItemId, vName) VALUES (1, ?)"), {name}, &e));
    ReportRequest request;
    request.templateName = QStringLiteral("fixturewrap");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QStringList lines;
    for (const ReportOp& op : doc.data().pages.at(0).ops)
        if (op.kind == ReportOp::Text && op.rect.x() > 20)
            lines << op.text;
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(lines.first().startsWith(QLatin1String("   Class  A  B")), qPrintable(lines.first()));
    // Position in the stored name up to which the lines have been matched. The loop below skips
    // the blanks at a break but not at position 0, so the three leading blanks must be part of the
    // first line.
    int from = 0;
    for (const QString& line : std::as_const(lines)) {
        // Each line is the stored text from where the last one ended, blanks at the break left out.
        while (name.at(from) == QLatin1Char(' ') && from > 0)
            ++from;
        QCOMPARE(name.mid(from, line.size()), line);
        from += int(line.size());
    }
    // Reaching the end shows that nothing was dropped after the last line.
    QCOMPARE(from, int(name.size()));
}

void TestReportEngine::pageNumbersContinueASeries()
{
    insertItems(5); // 100 mm rows: two a page, three pages
    DbError e;
    QVERIFY(cnVEK().exec(QStringLiteral("INSERT INTO rptOffset VALUES ('VEK', 4)"), {}, &e));
    ReportRequest request;
    request.templateName = QStringLiteral("fixtureseries");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), 3);
    QCOMPARE(doc.pageTexts(0).constLast(), QStringLiteral("Page 5"));
    QCOMPARE(doc.pageTexts(2).constLast(), QStringLiteral("Page 7"));

    // The control's own offset adds to the template's.
    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("fixtureseries");
    // Both offsets count: 4 from the table and 10 from the control make the first page 14 + 1 =
    // 15. The control's offset belongs to one run and is 0 again afterwards.
    rpt.PageNumberOffset = 10;
    QVERIFY(rpt.RunReport());
    QCOMPARE(rpt.ReportPageCount(), 3);
    QCOMPARE(rpt.lastDocument().pageTexts(0).constLast(), QStringLiteral("Page 15"));
    QCOMPARE(rpt.PageNumberOffset, 0);
}

void TestReportEngine::aClosingBandKeptWithTheLastRowNeverStandsAlone_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("lastPage"); // how the last page ends, above its footer
    QTest::addColumn<int>("pages");
    // Between header and footer a page has 277 - 17 - 10 = 250 mm. 47 rows, the subtotal and the
    // total take 235 + 5 + 10 and just fit. 49 rows and the subtotal fill the page, so the total
    // goes over and takes row 49 and the subtotal along. 50 rows fill it alone, so the subtotal
    // goes over with row 50. With 53 rows the second page has rows of its own, 51 to 53, and
    // nothing needs to be carried.
    QTest::newRow("room for all") << 47 << QStringList{"Row 47", "Subtotal 47", "Total points 47"} << 1;
    QTest::newRow("the total alone") << 49 << QStringList{"Row 49", "Subtotal 49", "Total points 49"} << 2;
    QTest::newRow("subtotal and total alone")
        << 50 << QStringList{"Row 50", "Subtotal 50", "Total points 50"} << 2;
    QTest::newRow("rows go on") << 53
                                << QStringList{"Row 51", "Row 52", "Row 53", "Subtotal 53", "Total points 53"}
                                << 2;
}

// A closing band that finds no room takes the last row (and the bands after it) to the next page.
void TestReportEngine::aClosingBandKeptWithTheLastRowNeverStandsAlone()
{
    QFETCH(int, rows);
    QFETCH(QStringList, lastPage);
    QFETCH(int, pages);
    insertItems(rows);
    ReportRequest request;
    request.templateName = QStringLiteral("fixtureclosing");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), pages);
    QStringList texts = doc.pageTexts(pages - 1);
    QCOMPARE(texts.constFirst(), QStringLiteral("Closing"));
    QCOMPARE(texts.constLast(), QStringLiteral("Page %1 of %1").arg(pages));
    // The last text is the page footer, so the slice ends one before it and is as long as the list
    // expected.
    QCOMPARE(texts.mid(texts.size() - 1 - lastPage.size(), lastPage.size()), lastPage);
    if (pages > 1) {
        // The first page ends with the row before the ones carried over, at its foot as laid out.
        const QStringList first = doc.pageTexts(0);
        // Counts the rows on the last page to find where the first page must end: 49 rows with one
        // on the last page leave row 48 at the foot of page 1, and 53 rows with three leave row
        // 50.
        const int carried = int(lastPage.filter(QStringLiteral("Row ")).size());
        QCOMPARE(first.at(first.size() - 2), QStringLiteral("Row %1").arg(rows - carried));
    }

    const QString pdf = m_dir.filePath(QStringLiteral("closing.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QCOMPARE(test::pdfPageCount(pdf), pages);
    const QString last = test::squeezed(test::pdfText(pdf, pages, pages));
    QVERIFY2(last.contains(lastPage.join(QLatin1Char(' '))), qPrintable(last));
}

// Each group's pages count from one, and "of M" is the number of pages of that group.
void TestReportEngine::groupsNumberTheirPagesOnTheirOwn()
{
    insertItems(3, QStringLiteral("A"));
    insertItems(1, QStringLiteral("B"));
    insertItems(5, QStringLiteral("C"));
    ReportRequest request;
    request.templateName = QStringLiteral("fixtureletters");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    // Two rows of 100 mm fit on a page and each group starts a new one, so 3, 1 and 5 rows make 2,
    // 1 and 3 pages. Split at the blanks, an entry has its page number at index 1 and the group's
    // page count at index 3.
    const QStringList expected = {"A 1 of 2", "A 2 of 2", "B 1 of 1", "C 1 of 3", "C 2 of 3", "C 3 of 3"};
    QCOMPARE(doc.pageCount(), int(expected.size()));
    const QString pdf = m_dir.filePath(QStringLiteral("letters.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QCOMPARE(test::pdfPageCount(pdf), int(expected.size()));
    for (int p = 0; p < expected.size(); ++p) {
        const QStringList want = expected.at(p).split(QLatin1Char(' '));
        const QString page = test::squeezed(test::pdfText(pdf, p + 1, p + 1));
        QVERIFY2(page.startsWith(QStringLiteral("Letter p%1 Row ").arg(want.at(1))), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("Page %1 of %2").arg(want.at(1), want.at(3))),
                 qPrintable(page));
    }
}

void TestReportEngine::namedVariantReplacesTheQuery()
{
    insertItems(3);
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    // Written in capitals on purpose: the template calls the variant byName, and the name is
    // matched without regard to case. The variant gives nothing but a sort, so the table still
    // comes from the template's main query. With names in descending order, Item 3 comes first.
    request.queryVariant = QStringLiteral("BYNAME");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    const QStringList texts = doc.pageTexts(0);
    QCOMPARE(texts.mid(3, 2), (QStringList{QStringLiteral("3"), QStringLiteral("Item 3")}));
}

void TestReportEngine::formatsPrintValuesAsReportsShowThem_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const int number = int(FieldType::Number);
    const int whole = int(FieldType::Int);
    QTest::newRow("grouped money") << QVariant(1234567.5) << number << "#,##0.00"
                                   << "1,234,567.50";
    QTest::newRow("the short grouping pattern") << QVariant(1234567.5) << number << "#,#0.00"
                                                << "1,234,567.50";
    // The double nearest to 0.995 lies just below it, so rounding the stored value would give
    // 0.99. The report has to print what rounding the decimal number gives.
    QTest::newRow("rounding up") << QVariant(0.995) << number << "#,##0.00"
                                 << "1.00";
    QTest::newRow("negative") << QVariant(-1500.0) << number << "#,##0.00"
                              << "-1,500.00";
    // The value rounds to zero, and a zero keeps no minus sign.
    QTest::newRow("negative zero") << QVariant(-0.001) << number << "#,##0.00"
                                   << "0.00";
    // Characters around the number pattern are printed as they stand.
    QTest::newRow("text around the number") << QVariant(1500.0) << number << "(#,#0.00 shares)"
                                            << "(1,500.00 shares)";
    QTest::newRow("optional decimals") << QVariant(5.0) << number << "0.##"
                                       << "5";
    QTest::newRow("optional decimals kept") << QVariant(2.25) << number << "0.##"
                                            << "2.25";
    // Without a format a number is grouped and shows the decimals it has, while a whole number, as
    // in the next row, is printed without grouping, as suits an id.
    QTest::newRow("default number") << QVariant(1234.5) << number << ""
                                    << "1,234.5";
    QTest::newRow("whole number plain") << QVariant(qlonglong(1234567)) << whole << ""
                                        << "1234567";
    QTest::newRow("whole number grouped") << QVariant(qlonglong(1234567)) << whole << "#,##0"
                                          << "1,234,567";
    QTest::newRow("Null") << QVariant() << number << "#,##0.00"
                          << "";
    QTest::newRow("date default") << QVariant(QDate(2003, 7, 1)) << int(FieldType::Date) << ""
                                  << "01/07/2003";
    QTest::newRow("date, day and month of two digits")
        << QVariant(QDate(2024, 12, 29)) << int(FieldType::Date) << "dd/MM/yyyy"
        << "29/12/2024";
    // The field type decides and not the type of the value: a datetime in a date field prints its
    // date, and the time just before midnight does not move it to the next day.
    QTest::newRow("date of a datetime")
        << QVariant(QDateTime(QDate(9999, 10, 31), QTime(23, 59))) << int(FieldType::Date) << "dd/MM/yyyy"
        << "31/10/9999";
    QTest::newRow("date of the first four-digit year")
        << QVariant(QDate(1000, 1, 1)) << int(FieldType::Date) << ""
        << "01/01/1000";
    // The year is padded to four digits, while a year of five digits, in the next row, is printed
    // in full. These dates mark the two ends of the range of four-digit years.
    QTest::newRow("date of a three-digit year")
        << QVariant(QDate(999, 5, 6)) << int(FieldType::Date) << "dd/MM/yyyy"
        << "06/05/0999";
    QTest::newRow("date of a five-digit year") << QVariant(QDate(10000, 5, 6)) << int(FieldType::Date) << ""
                                               << "06/05/10000";
    QTest::newRow("no date") << QVariant(QDate()) << int(FieldType::Date) << ""
                             << "";
    QTest::newRow("English month") << QVariant(QDate(2003, 3, 1)) << int(FieldType::Date) << "dd MMMM yyyy"
                                   << "01 March 2003";
    QTest::newRow("time of day") << QVariant(QDateTime(QDate(2003, 7, 1), QTime(15, 30, 5)))
                                 << int(FieldType::DateTime) << "dd/MM/yyyy HH:mm:ss"
                                 << "01/07/2003 15:30:05";
    // The flag types print differently: Bool gives a whole word, YesNo a single letter.
    QTest::newRow("0/1 flag") << QVariant(true) << int(FieldType::Bool) << ""
                              << "Yes";
    QTest::newRow("Y/N flag") << QVariant(false) << int(FieldType::YesNo) << ""
                              << "N";
}

void TestReportEngine::formatsPrintValuesAsReportsShowThem()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QString, text);
    // A QLocale made without arguments is a copy of the current default. The German locale swaps
    // point and comma, so a formatter that used it would print 1.234.567,50. The default is put
    // back before the comparison, because a failed QCOMPARE returns from the test at once and
    // would leave it changed for the others.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // the machine's locale never shows
    const QString got = formatValue(value, FieldType(type), format);
    QLocale::setDefault(before);
    QCOMPARE(got, text);
}

void TestReportEngine::formulaTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "Title='TALVENOR'"
                           << "Title"
                           << "TALVENOR";
    QTest::newRow("blanks around =") << "Head = 'Query / Report'"
                                     << "Head"
                                     << "Query / Report";
    // Blanks inside the quotes belong to the value and are kept, those outside are dropped.
    QTest::newRow("trailing blank inside and out") << "DateTime='01/02/2003 10:00:00 ' "
                                                   << "DateTime"
                                                   << "01/02/2003 10:00:00 ";
    QTest::newRow("lower-case name") << "datetime='x'"
                                     << "datetime"
                                     << "x";
    // A quote within the value does not end it and need not be doubled. A doubled one, as in the
    // next row, counts as a single quote.
    QTest::newRow("quote inside") << "PageHead='Contractor's list'"
                                  << "PageHead"
                                  << "Contractor's list";
    QTest::newRow("doubled quote") << "Rec='O''Brien'"
                                   << "Rec"
                                   << "O'Brien";
    QTest::newRow("empty value") << "Head=''"
                                 << "Head"
                                 << "";
    // An empty name in the table marks a text that must be refused. The test then expects an error
    // that repeats the text, so that the user can see which formula was meant.
    QTest::newRow("no quotes") << "Title=TALVENOR"
                               << ""
                               << "";
    QTest::newRow("no name") << "='x'"
                             << ""
                             << "";
    QTest::newRow("no closing quote") << "Title='x"
                                      << ""
                                      << "";
    QTest::newRow("name starts with a digit") << "1a='x'"
                                              << ""
                                              << "";
}

void TestReportEngine::formulaTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QString gotName;
    QString gotValue;
    QString error;
    const bool ok = parseFormulaText(text, &gotName, &gotValue, &error);
    QCOMPARE(ok, !name.isEmpty());
    if (ok) {
        QCOMPARE(gotName, name);
        QCOMPARE(gotValue, value);
    } else {
        QVERIFY(error.contains(text));
    }
}

void TestReportEngine::oneRunsFormulasNeverReachTheNext()
{
    insertItems(2);
    crptVekReg& rpt = mainReportControl();
    rpt.ResetReport();
    // The number is a slot, and the name in the text decides which formula is set. DATETIME in
    // slot 3 reaches the template's "datetime", so names are matched without regard to case.
    rpt.ReportFormula(1) = QStringLiteral("Title='TALVENOR'");
    rpt.ReportFormula(2) = QStringLiteral("Head = 'First run head'");
    rpt.ReportFormula(3) = QStringLiteral("DATETIME='01/02/2003 10:00:00 ' ");
    // The folder and the .rpt ending are dropped, so a Windows path finds the JSON template of the
    // same name.
    rpt.ReportFile = QStringLiteral("C:\\VEK\\Reports\\FixtureList.rpt");
    rpt.ApplySelection(QStringLiteral("{rptItems.npItemId}=2"));
    rpt.ReportWindowState = 2;
    QVERIFY(rpt.RunReport());
    QStringList texts = rpt.lastDocument().pageTexts(0);
    QCOMPARE(texts.mid(0, 2), (QStringList{QStringLiteral("TALVENOR"),
                                           QStringLiteral("First run head|01/02/2003 10:00:00 |")}));
    // With a title on the page everything stands one place further than without: title, head line,
    // "Id", "Name", and then the id of the one row selected.
    QCOMPARE(texts.at(4), QStringLiteral("2"));
    QCOMPARE(m_previews.size(), 1);

    // The next run, without ResetReport, sets only the template and the title.
    rpt.ReportFile = QStringLiteral("\\reports\\fixturelist.rpt");
    rpt.ReportFormula(1) = QStringLiteral("Title='Second'");
    QVERIFY(rpt.RunReport());
    texts = rpt.lastDocument().pageTexts(0);
    // Head and datetime were not set this time and print as nothing, which leaves the two bars of
    // the template. A value carried over from the first run would show between them.
    QCOMPARE(texts.mid(0, 2), (QStringList{QStringLiteral("Second"), QStringLiteral("||")}));
    QCOMPARE(rpt.lastDocument().rowsRead(), 2); // the earlier selection is gone too
    QVERIFY(rpt.selection().isEmpty());
    QVERIFY(rpt.ReportFile.isEmpty());
}

void TestReportEngine::twoControlsAreIndependent()
{
    insertItems(3);
    crptVekReg own(cnVEK()); // a window's own control beside the main window's
    crptVekReg& main = mainReportControl();
    own.ReportFile = QStringLiteral("FixtureList");
    own.ReportFormula(1) = QStringLiteral("Title='Own'");
    own.ApplySelection(QStringLiteral("{rptItems.npItemId}=1"));
    main.ReportFile = QStringLiteral("FixtureList");
    main.ReportFormula(1) = QStringLiteral("Title='Main'");
    // Both requests are complete before either control runs, so any state they shared would show
    // as a wrong title or a wrong number of rows.
    QVERIFY(own.RunReport());
    QVERIFY(main.RunReport());
    QCOMPARE(own.lastDocument().pageTexts(0).constFirst(), QStringLiteral("Own"));
    QCOMPARE(own.lastDocument().rowsRead(), 1);
    QCOMPARE(main.lastDocument().pageTexts(0).constFirst(), QStringLiteral("Main"));
    QCOMPARE(main.lastDocument().rowsRead(), 3);
}

void TestReportEngine::heldPreviewsOpenOnlyWhenReleased()
{
    insertItems(3);
    crptVekReg& rpt = mainReportControl();
    auto run = [&rpt](const QString& title, int windowState) {
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportFormula(1) = QStringLiteral("Title='%1'").arg(title);
        rpt.ReportWindowState = windowState;
        return rpt.RunReport();
    };
    QList<std::pair<QString, bool>> shown; // title, maximised
    // Stands in for the main window: it records the title and window state of each preview and
    // adds the widget to m_previews, so that cleanup() closes it.
    crptVekReg::setPreviewHost([&](QWidget* preview, bool maximised) {
        m_previews.append(preview);
        shown.append({static_cast<ReportPreview*>(preview)->document().pageTexts(0).constFirst(), maximised});
    });
    // The host refers to `shown`, a local of this test, so it must be replaced when the test is
    // left by whatever way, also by a failed check.
    const auto restore = qScopeGuard([this] { test::catchPreviews(m_previews); });

    // Released: every preview opens then, in the order the reports ran, as each asked.
    {
        HeldPreviews held;
        QVERIFY(run(QStringLiteral("First"), 2));
        QVERIFY(run(QStringLiteral("Second"), 0));
        // While the holder exists, RunReport() succeeds but its preview waits in the holder and
        // the host hears nothing of it.
        QCOMPARE(held.count(), 2);
        QVERIFY(shown.isEmpty());
        held.release();
        QCOMPARE(held.count(), 0);
    }
    QCOMPARE(shown, (QList<std::pair<QString, bool>>{{"First", true}, {"Second", false}}));

    // Not released: none opens, and the held previews are deleted.
    shown.clear();
    auto previewsAlive = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::count_if(widgets.cbegin(), widgets.cend(),
                             [](QWidget* w) { return qobject_cast<ReportPreview*>(w) != nullptr; });
    };
    // The previews opened in the first part are still alive, so the count is compared with this
    // number and not with zero.
    const auto alive = previewsAlive();
    {
        HeldPreviews held;
        {
            HeldPreviews inner; // what the inner one releases, the outer one holds
            QVERIFY(run(QStringLiteral("Dropped"), 0));
            inner.release();
        }
        QCOMPARE(held.count(), 1);
        // A held preview exists as a widget already; it is only not shown. Leaving this block
        // without a release deletes it.
        QCOMPARE(previewsAlive(), alive + 1);
    }
    QVERIFY(shown.isEmpty());
    QCOMPARE(previewsAlive(), alive);

    // Once the holder is gone, a preview opens at once again.
    QVERIFY(run(QStringLiteral("Later"), 0));
    QCOMPARE(shown, (QList<std::pair<QString, bool>>{{"Later", false}}));
}

void TestReportEngine::errorsComeBackToTheCaller_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("message");
    const QString list = QStringLiteral("FixtureList");
    // An empty column leaves that part of the request unset, and `message` is a piece of the error
    // text expected. Rows without template text use a template that is in the folder already, or a
    // name that no template has.
    QTest::newRow("missing template") << "NoSuchReport"
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "\"NoSuchReport\" was not found";
    QTest::newRow("template not JSON") << "broken"
                                       << "{ \"fields\": "
                                       << ""
                                       << ""
                                       << ""
                                       << "is not valid JSON";
    QTest::newRow("unknown field in a template")
        << "badfield"
        << R"({"fields": {}, "data": {"from": "rptItems"}, "detail": {"elements": [{"text": "{x.y}", "at": [0,0,1,1]}]}})"
        << ""
        << ""
        << ""
        << "detail element 1: unknown field {x.y}";
    QTest::newRow("undeclared formula in a template")
        << "badformula"
        << R"({"data": {"from": "rptItems"}, "detail": {"elements": [{"text": "{@Nope}", "at": [0,0,1,1]}]}})"
        << ""
        << ""
        << ""
        << "formula @Nope is not declared";
    QTest::newRow("formula the template lacks") << list << ""
                                                << "Nope='x'"
                                                << ""
                                                << ""
                                                << "has no formula named Nope";
    QTest::newRow("malformed formula text") << list << ""
                                            << "Title=x"
                                            << ""
                                            << ""
                                            << "is not of the form Name='value'";
    QTest::newRow("unknown selection field") << list << ""
                                             << ""
                                             << "{rptItems.vNope}=1"
                                             << ""
                                             << "has no field {rptItems.vNope}";
    QTest::newRow("malformed selection") << list << ""
                                         << ""
                                         << "{rptItems.npItemId}=1 and"
                                         << ""
                                         << "expected a field";
    QTest::newRow("unknown variant") << list << ""
                                     << ""
                                     << ""
                                     << "nope"
                                     << "has no data variant \"nope\"";
    // The one row whose error comes from the database and not from checking the request. Engines
    // may give the table name back in other letters than it was written, PostgreSQL in lower case,
    // which is why the test compares without regard to case.
    QTest::newRow("database error")
        << "badtable"
        << R"({"fields": {"t.x": "x"}, "data": {"from": "rptNoSuchTable"}, "detail": {"elements": [{"text": "{t.x}", "at": [0,0,1,1]}]}})"
        << ""
        << ""
        << ""
        << "rptnosuchtable";
}

void TestReportEngine::errorsComeBackToTheCaller()
{
    QFETCH(QString, templateName);
    QFETCH(QString, templateText);
    QFETCH(QString, formula);
    QFETCH(QString, selection);
    QFETCH(QString, variant);
    QFETCH(QString, message);
    if (!templateText.isEmpty())
        QVERIFY(
            test::writeFile(m_dir.filePath(templateName + QStringLiteral(".json")), templateText.toUtf8()));
    insertItems(1);
    crptVekReg& rpt = mainReportControl();
    rpt.ResetReport();
    rpt.ReportFile = templateName;
    // An empty formula text counts as no formula at all, so the rows about selections and variants
    // get as far as the error they are meant for.
    rpt.ReportFormula(1) = formula;
    rpt.ApplySelection(selection);
    rpt.ReportQueryVariant = variant;
    DbError error;
    QVERIFY(!rpt.RunReport(&error));
    QVERIFY2(error.text.contains(message, Qt::CaseInsensitive), qPrintable(error.text));
    QCOMPARE(rpt.lastError().text, error.text);
    // Compares two truth values: the kind must be Invalid for every row but badtable, and must be
    // something else for that one.
    QCOMPARE(error.kind == DbErrorKind::Invalid, templateName != QLatin1String("badtable"));
    QCOMPARE(rpt.ReportPageCount(), 0);
    // A failed run opens no preview, and the caller is left with the error text alone.
    QVERIFY(m_previews.isEmpty());
    // The failed request is gone: the next run starts empty.
    QVERIFY(rpt.ReportFile.isEmpty());
    QVERIFY(rpt.selection().isEmpty());
}

void TestReportEngine::templatesAreFoundWithoutRegardToCase()
{
    QString error;
    const QString expected = templatePath("FixtureList");
    // The path returned has the file's own letter case, whatever the case asked for, with or
    // without a folder and an ending.
    QCOMPARE(ReportTemplate::find(QStringLiteral("C:\\Program\\Reports\\FIXTURELIST.rpt"), &error), expected);
    QCOMPARE(ReportTemplate::find(QStringLiteral("/opt/vek/reports/fixturelist.RPT"), &error), expected);
    QCOMPARE(ReportTemplate::find(QStringLiteral("FixtureList"), &error), expected);
    // A path that ends in a separator has no file name, so nothing is found and the reason is
    // given.
    QVERIFY(ReportTemplate::find(QStringLiteral("\\Reports\\"), &error).isEmpty());
    QVERIFY(error.contains(QLatin1String("No report template")));
}

void TestReportEngine::largeTableIsFilteredInTheDatabase()
{
    DbError e;
    // The recursive query makes the 100,000 rows inside the database, so none of them has to be
    // sent from the test.
    QVERIFY2(
        cnVEK().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                           "INSERT INTO rptItems (npItemId, vName, vGroup, nAmount) "
                           "SELECT i, 'Item ' || i, 'G', i FROM n"),
            {}, &e),
        qPrintable(e.message()));
    QCOMPARE(cnVEK().scalar(QStringLiteral("SELECT COUNT(*) FROM rptItems")).toInt(), 100000);
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    request.selection =
        QStringLiteral("{rptItems.npItemId}=12 or {rptItems.npItemId}=40 or {rptItems.npItemId}=99999 ");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    // rowsRead() counts the rows fetched, so 3 shows that the selection became a condition of the
    // query and was not applied to rows read from the whole table.
    QCOMPARE(doc.rowsRead(), 3); // only the selected rows left the database
    QCOMPARE(doc.pageCount(), 1);
    // dWhen is NULL in these rows and leaves no text, so each row gives two entries, its id and
    // its name, after the three entries of the page header.
    QCOMPARE(doc.pageTexts(0).mid(3, 6),
             (QStringList{"12", "Item 12", "40", "Item 40", "99999", "Item 99999"}));
}

void TestReportEngine::destinationFileWritesPdfOrText()
{
    insertItems(60);
    crptVekReg& rpt = mainReportControl();
    // The ending of the chosen file decides the format: .pdf gives a PDF and .txt plain text.
    for (const QString& name : {QStringLiteral("out.pdf"), QStringLiteral("out.txt")}) {
        const QString path = m_dir.filePath(name);
        test::Messages messages;
        test::Dialogs dialogs;
        // Answers the save dialog. It must be in place before RunReport(), which opens the dialog
        // and waits for it.
        dialogs.then([&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return int(QDialog::Rejected);
            fd->selectFile(path);
            return int(QDialog::Accepted);
        });
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportFormula(1) = QStringLiteral("Title='TALVENOR'");
        rpt.ReportDestination = crptVekReg::File;
        QVERIFY2(rpt.RunReport(), qPrintable(rpt.lastError().text));
        QCOMPARE(dialogs.shown(), 1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(messages.texts(), QStringList{report::texts::kSavedAs.arg(QDir::toNativeSeparators(path))});
        QString text;
        if (name.endsWith(QLatin1String(".pdf"))) {
            QCOMPARE(test::pdfPageCount(path), 2);
            text = test::pdfText(path);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
            // A form feed stands between pages, so two pages have one.
            QCOMPARE(text.count(QLatin1Char('\f')), 1); // two pages
            // Row 60 stands on a line of its own with its columns in order. Its date is 1 July
            // 2003 plus 60 days, 30 August.
            QVERIFY(
                text.contains(QRegularExpression(QStringLiteral("\\n\\s*60\\s+Item 60\\s+30 Aug 2003\\n"))));
        }
        QVERIFY2(text.contains(QLatin1String("TALVENOR")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Page 2 of 2")));
    }
    // A cancelled save dialog writes nothing and is no error; it started in the folder saved to.
    test::Dialogs dialogs;
    QString startedIn;
    dialogs.then([&](QDialog* d) {
        if (auto* fd = qobject_cast<QFileDialog*>(d))
            startedIn = fd->directory().absolutePath();
        return int(QDialog::Rejected);
    });
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportDestination = crptVekReg::File;
    // Giving up the save counts as a successful run, so no error is reported for it.
    QVERIFY(rpt.RunReport());
    QCOMPARE(dialogs.shown(), 1);
    QCOMPARE(startedIn, QDir(m_dir.path()).absolutePath());
}

void TestReportEngine::destinationEmailHandsOverThePdf()
{
    const test::DataHomeIn home(m_dir.filePath(QStringLiteral("data")));
    insertItems(3);
    QString handed;
    // The return value tells the engine whether the mail program took the PDF. A wrong subject
    // gives false here and would bring up the message that the count of 0 below rules out. The
    // subject expected is the template's title.
    setMailLauncher([&](const QString& pdf, const QString& subject) {
        handed = pdf;
        return subject == QLatin1String("Fixture List");
    });
    crptVekReg& rpt = mainReportControl();
    test::Messages messages;
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportDestination = crptVekReg::Email;
    QVERIFY(rpt.RunReport());
    QVERIFY(handed.endsWith(QLatin1String(".pdf")));
    QVERIFY(test::pdfText(handed).contains(QLatin1String("Item 3")));
    QCOMPARE(messages.count(), 0);
    QFile::remove(handed);

    // Without a mail program the user learns where the PDF is.
    setMailLauncher([](const QString&, const QString&) { return false; });
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportDestination = crptVekReg::Email;
    QVERIFY(rpt.RunReport());
    QCOMPARE(messages.count(), 1);
    const QString text = messages.last().text;
    QVERIFY(text.startsWith(QLatin1String("No e-mail program could be started.")));
    // The path stands on the second line of the message. Section 1 is that line, because sections
    // are counted from 0.
    const QString path = text.section(QLatin1Char('\n'), 1, 1);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QFile::remove(path);

    // The desktop's own hand-off: xdg-email that ends with an error (no mail program set up)
    // counts as failed once it has ended, one that succeeds as started.
    setMailLauncher(nullptr);
    QTemporaryDir bin;
    // PATH belongs to the whole process, so the old value is kept and put back at the end. The new
    // folder goes in front of it, which makes the script below win over an installed xdg-email.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    // 3 stands for a hand-off that fails and 0 for one that succeeds. The same script file is
    // emptied and written anew each time.
    for (const int exitCode : {3, 0}) {
        QFile script(bin.filePath(QStringLiteral("xdg-email")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nexit " + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        messages.clear();
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportDestination = crptVekReg::Email;
        QVERIFY(rpt.RunReport());
        // RunReport() returns while xdg-email may still be running, so its exit code is known
        // later. The test waits until no hand-off runs and then lets pending events through, so
        // that a message, if there is one, has come up before it is counted.
        VEK_TRY_COMPARE(mailHandOffsRunning(), 0);
        test::settle();
        if (exitCode != 0) {
            QCOMPARE(messages.count(), 1);
            const QString saved = messages.last().text.section(QLatin1Char('\n'), 1, 1);
            QCOMPARE(messages.last().text, report::texts::kEmailSavedAs.arg(saved));
            QVERIFY2(QFile::exists(saved), qPrintable(saved));
            QFile::remove(saved);
        } else {
            QCOMPARE(messages.count(), 0);
        }
    }
    qputenv("PATH", oldPath);
}

void TestReportEngine::destinationPrinterPrintsOnlyAfterTheDialog()
{
    insertItems(60);
    crptVekReg& rpt = mainReportControl();
    const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
    QFile::remove(path);
    test::PrintQueues printers; // no print server here: a printer is set up
    {
        // No answer is registered, so the dialog is cancelled. The run still counts as successful,
        // and nothing is printed.
        test::Dialogs dialogs; // the print dialog is cancelled
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportDestination = crptVekReg::Printer;
        QVERIFY(rpt.RunReport());
        QCOMPARE(dialogs.shown(), 1);
        QVERIFY(!QFile::exists(path));
    }
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* pd = qobject_cast<QPrintDialog*>(d);
        if (!pd)
            return int(QDialog::Rejected);
        // With an output file name set, QPrinter writes a PDF to that file, so what would go to
        // paper can be read back.
        pd->printer()->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportDestination = crptVekReg::Printer;
    QVERIFY2(rpt.RunReport(), qPrintable(rpt.lastError().text));
    QCOMPARE(test::pdfPageCount(path), 2);
    QVERIFY(test::pdfText(path, 2, 2).contains(QLatin1String("Item 60")));
}

void TestReportEngine::aPreviewAskedForByAModalWindowOpensInFrontOfIt_data()
{
    QTest::addColumn<int>("windowState");
    // ReportWindowState 2 asks for a maximised preview and 0 for one of normal size. The checks
    // are the same for both, since either way the preview has to be large enough to read.
    QTest::newRow("maximised") << 2;
    QTest::newRow("normal: a readable size") << 0;
}

// A modal window blocks the main window, so a preview in the work area would not answer: it opens
// as a window of its own, owned by the modal window and modal to it, in front and usable.
void TestReportEngine::aPreviewAskedForByAModalWindowOpensInFrontOfIt()
{
    QFETCH(int, windowState);
    insertItems(3);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1000, 800));
    QDialog asking(&main);
    asking.setModal(true);
    asking.resize(300, 200);
    asking.show();
    // The modal window has to be up and active before the report runs, because the preview goes to
    // the window in which the user is working.
    QVERIFY(QTest::qWaitForWindowActive(&asking, test::kWaitMs));
    QCOMPARE(QApplication::activeModalWidget(), &asking);

    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportWindowState = windowState;
    const bool ok = rpt.RunReport();
    QVERIFY(ok);
    QVERIFY(area->subWindowList().isEmpty());
    // findChild() also proves the ownership: the preview is a child of the modal window although
    // it is a window itself.
    ReportPreview* preview = asking.findChild<ReportPreview*>();
    QVERIFY(preview);
    // Needed after the close action, when `preview` may point to a deleted widget while this one
    // turns null.
    QPointer<ReportPreview> alive(preview);
    QVERIFY(preview->isWindow());
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowModality(), Qt::WindowModal);
    // The preview is now the window that takes input. Without a modality of its own, it would be
    // blocked by the modal window that asked for it.
    QCOMPARE(QGuiApplication::modalWindow(), preview->windowHandle());
    QVERIFY(QTest::qWaitForWindowActive(preview, test::kWaitMs));
    const QSize room = preview->screen()->availableGeometry().size();
    // At least three quarters of the usable screen each way; on a screen of 1600 by 1000 that is
    // 1200 by 750.
    QVERIFY2(preview->width() >= room.width() * 3 / 4 && preview->height() >= room.height() * 3 / 4,
             qPrintable(QStringLiteral("%1x%2").arg(preview->width()).arg(preview->height())));
    preview->actClose->trigger();
    VEK_TRY_VERIFY(alive.isNull());
    test::catchPreviews(m_previews);
}

// A free-standing window (a window of its own beside the main window, which the window manager
// keeps above the main window) asks for a preview: the work area lies behind it, so the preview
// comes up as a window of its own owned by it, in front with the focus, without blocking it.
void TestReportEngine::aPreviewAskedForByAFreeStandingWindowOpensInFrontOfIt()
{
    insertItems(3);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    QWidget asking;
    // Makes the window belong to the main window while it stays a window of its own, without a
    // modal loop and outside the work area.
    setWindowOwner(&asking, &main);
    asking.resize(400, 300);
    asking.show();
    asking.activateWindow();
    // Waits until the window system has made the window active, as it would be when a user prints
    // from it.
    VEK_TRY_COMPARE(QApplication::activeWindow(), &asking);

    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("FixtureList");
    QVERIFY(rpt.RunReport());
    QVERIFY(area->subWindowList().isEmpty());
    auto* preview = asking.findChild<ReportPreview*>();
    QVERIFY(preview);
    QPointer<ReportPreview> alive(preview);
    QVERIFY(preview->isWindow());
    QVERIFY(preview->isVisible());
    // Unlike the preview of a modal window, this one leaves its owner usable.
    QCOMPARE(preview->windowModality(), Qt::NonModal);
    VEK_TRY_COMPARE(QApplication::activeWindow(), preview);
    // Esc closes it, as Ctrl+W does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    VEK_TRY_VERIFY(alive.isNull());
    // The second round checks Ctrl+W. The window has to be active again first, so that the new
    // preview is asked for by it as the first one was.
    asking.activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), &asking);
    rpt.ReportFile = QStringLiteral("FixtureList");
    QVERIFY(rpt.RunReport());
    QPointer<ReportPreview> second(asking.findChild<ReportPreview*>());
    QVERIFY(second);
    VEK_TRY_COMPARE(QApplication::activeWindow(), second.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    VEK_TRY_VERIFY(second.isNull());
    test::catchPreviews(m_previews);
}

// The click that asks for the preview comes before the window system has made its window the
// active one (as under load): the preview still opens over the window clicked, not in the main
// window's work area behind it.
void TestReportEngine::aPreviewAskedForByAClickOpensOverTheWindowClickedBeforeItIsActive()
{
    insertItems(3);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1000, 800));
    QWidget asking;
    setWindowOwner(&asking, &main);
    auto* print = new QPushButton(QStringLiteral("&Print"), &asking);
    asking.resize(400, 300);
    asking.show();
    QVERIFY(QTest::qWaitForWindowExposed(&asking, test::kWaitMs));
    // Puts the main window in front again after the other has been shown. This sets up the case to
    // be tested: the window with the button is visible but is not the active one.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main, test::kWaitMs));
    test::settle();
    QCOMPARE(QApplication::activeWindow(), &main);

    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("FixtureList");
    bool ran = false;
    connect(print, &QPushButton::clicked, this, [&] { ran = rpt.RunReport(); });
    // The test's click goes straight to the button and does not make the window system activate
    // its window, so RunReport() runs in the click handler while the main window still counts as
    // active.
    QTest::mouseClick(print, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY2(area->subWindowList().isEmpty(), "the preview opened in the main window's work area, behind the "
                                              "window clicked");
    QPointer<ReportPreview> preview(asking.findChild<ReportPreview*>());
    QVERIFY(preview);
    QVERIFY(preview->isWindow());
    preview->actClose->trigger();
    VEK_TRY_VERIFY(preview.isNull());
    test::catchPreviews(m_previews);
}

void TestReportEngine::theOpenPreviewsOfAFreeStandingWindowOutliveItsClosing_data()
{
    QTest::addColumn<QString>("how"); // how the window is closed
    QTest::newRow("Esc") << "escape";
    QTest::newRow("the close box") << "close";
    QTest::newRow("hidden") << "hide";
}

// The previews a free-standing window asked for are read after it: closing the window (Esc on a
// dialog, its close box, its deletion on close) leaves them open where they are, owned by the main
// window; one closed before is gone.
void TestReportEngine::theOpenPreviewsOfAFreeStandingWindowOutliveItsClosing()
{
    QFETCH(QString, how);
    insertItems(3);
    QMainWindow main;
    reportEngineShowMainWindow(main, QSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    // Deletes itself when it is closed, so the test holds it by a QPointer and can tell a closed
    // dialog, which is gone, from a hidden one, which is not.
    QPointer<QDialog> asking = new QDialog(&main);
    asking->setAttribute(Qt::WA_DeleteOnClose);
    new QPushButton(QStringLiteral("&OK"), asking); // a window of controls, as every window is
    asking->resize(400, 300);
    asking->show();
    asking->activateWindow();
    VEK_TRY_COMPARE(QApplication::activeWindow(), asking.data());

    crptVekReg& rpt = mainReportControl();
    QList<QPointer<ReportPreview>> previews;
    // Opens three previews, the first maximised and the others of normal size. The dialog is made
    // active again after each, since a new preview takes the focus and the next one has to be
    // asked for by the dialog, not by a preview.
    for (int i = 0; i < 3; ++i) {
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportWindowState = i == 0 ? 2 : 0;
        QVERIFY(rpt.RunReport());
        const QList<ReportPreview*> now = asking->findChildren<ReportPreview*>();
        QCOMPARE(now.size(), i + 1);
        // The preview just opened is the last child found, as the count checked above has grown by
        // one.
        previews.append(now.constLast());
        asking->activateWindow();
        VEK_TRY_COMPARE(QApplication::activeWindow(), asking.data());
    }
    // Closed while the dialog is still open. It must not come back when the others pass to the
    // main window.
    previews.at(2)->actClose->trigger();
    VEK_TRY_VERIFY(previews.at(2).isNull());
    // Taken before the dialog goes. Giving a window a new parent can move it, so the position is
    // compared afterwards.
    const QRect placed = previews.at(1)->geometry();

    if (how == QLatin1String("escape"))
        QTest::keyClick(asking.data(), Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QVERIFY(asking->close());
    else
        asking->hide();
    // Only a closed dialog is deleted; a hidden one still exists, and its previews have to move to
    // the main window all the same.
    if (how != QLatin1String("hide"))
        VEK_TRY_VERIFY(asking.isNull());
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(previews.at(i), qPrintable(QString::number(i)));
        QVERIFY(previews.at(i)->isWindow());
        QVERIFY(previews.at(i)->isVisible());
        QCOMPARE(previews.at(i)->parentWidget(), &main);
    }
    QVERIFY(previews.at(0)->isMaximized());
    QCOMPARE(previews.at(1)->geometry(), placed);
    for (const QPointer<ReportPreview>& p : std::as_const(previews))
        if (p)
            p->actClose->trigger();
    VEK_TRY_VERIFY(std::all_of(previews.cbegin(), previews.cend(), [](const auto& p) { return p.isNull(); }));
    // Deletes the dialog that was merely hidden. For one that was closed the pointer is null, and
    // deleting null does nothing.
    delete asking.data();
    test::catchPreviews(m_previews);
}

void TestReportEngine::aFittedPreviewFitsAgainWhenRestoredFromMaximised_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<bool>("ownWindow"); // asked for by a modal window: a window of its own
    QTest::newRow("work area, page width") << "Page Width" << false;
    QTest::newRow("work area, whole page") << "Whole Page" << false;
    QTest::newRow("own window, page width") << "Page Width" << true;
}

// The page is fitted to the area that shows it whenever that area changes size: a preview restored
// from maximised to a smaller size draws its page within the new area, not at the old width.
void TestReportEngine::aFittedPreviewFitsAgainWhenRestoredFromMaximised()
{
    QFETCH(QString, zoom);
    QFETCH(bool, ownWindow);
    insertItems(3);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1200, 900));
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    QDialog asking(&main);
    if (ownWindow) {
        asking.setModal(true);
        asking.show();
        QVERIFY(QTest::qWaitForWindowActive(&asking, test::kWaitMs));
    }
    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportWindowState = 2;
    QVERIFY(rpt.RunReport());
    // The preview is open by now, so the shared host can be put back here, before any check that
    // might end the test.
    test::catchPreviews(m_previews);
    auto* preview = ownWindow ? asking.findChild<ReportPreview*>()
                              : qobject_cast<ReportPreview*>(area->subWindowList().value(0)->widget());
    QVERIFY(preview);
    // The window the user restores: the preview itself or its work-area frame.
    QWidget* shown = ownWindow ? static_cast<QWidget*>(preview) : preview->parentWidget();
    VEK_TRY_VERIFY(shown->isMaximized());
    preview->cboZoom->setCurrentIndex(ReportPreview::zoomChoices().indexOf(zoom));
    const QWidget* view = preview->scrPage->widget();
    const QWidget* viewport = preview->scrPage->viewport();
    // Taken with the fit already chosen, so it is the width fitted to the large area; the page
    // must end up narrower than this.
    const int maximisedWidth = view->width();

    shown->showNormal();
    shown->resize(520, 420);
    // Within the area, and filling it across (page width) or in one direction (whole page).
    const bool whole = zoom == QLatin1String("Whole Page");
    // The page may not be larger than the room, and at most 40 pixels may stay free: in a room 500
    // pixels wide a page 460 to 500 wide passes. For a whole page it is enough to fill one
    // direction, since its shape decides which one it reaches first. The height is not limited at
    // page width, where the page may be scrolled.
    const auto fits = [&] {
        const QSize page = view->size();
        const QSize room = viewport->size();
        const bool within = page.width() <= room.width() && (!whole || page.height() <= room.height());
        const bool filled =
            page.width() >= room.width() - 40 || (whole && page.height() >= room.height() - 40);
        return within && filled;
    };
    // Repeated for a while, because the new size reaches the preview through events that follow
    // resize().
    VEK_TRY_VERIFY2(fits(), qPrintable(QStringLiteral("page %1x%2 in %3x%4")
                                           .arg(view->width())
                                           .arg(view->height())
                                           .arg(viewport->width())
                                           .arg(viewport->height())));
    QVERIFY(view->width() < maximisedWidth);
}

void TestReportEngine::destinationWindowShowsAPreviewInTheMainWindow()
{
    insertItems(125);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main, test::kWaitMs));

    crptVekReg& rpt = mainReportControl();
    rpt.ReportFile = QStringLiteral("FixtureList");
    rpt.ReportFormula(1) = QStringLiteral("Title='TALVENOR'");
    rpt.ReportWindowState = 2;
    const bool ok = rpt.RunReport();
    test::catchPreviews(m_previews);
    QVERIFY(ok);
    QCOMPARE(area->subWindowList().size(), 1);
    QMdiSubWindow* sub = area->subWindowList().constFirst();
    QVERIFY(sub->isMaximized());
    // The preview is active within the work area, while the main window stays the active window of
    // the program.
    VEK_TRY_COMPARE(area->activeSubWindow(), sub);
    VEK_TRY_COMPARE(QApplication::activeWindow(), &main);
    auto* preview = qobject_cast<ReportPreview*>(sub->widget());
    QVERIFY(preview);
    QCOMPARE(preview->document().pageCount(), 3);
    QCOMPARE(preview->lblPageCount->text().trimmed(), QStringLiteral("of 3"));
    // currentPage() counts from 0, the spin box and the label from 1.
    QCOMPARE(preview->currentPage(), 0);
    QVERIFY(!preview->actPrevious->isEnabled());
    preview->actNext->trigger();
    QCOMPARE(preview->currentPage(), 1);
    QCOMPARE(preview->spnPage->value(), 2);
    preview->actLast->trigger();
    QCOMPARE(preview->currentPage(), 2);
    QVERIFY(!preview->actNext->isEnabled());
    // Triggering a disabled action does nothing, so the preview stays on the last page.
    preview->actNext->trigger();
    QCOMPARE(preview->currentPage(), 2);
    preview->spnPage->setValue(1);
    QCOMPARE(preview->currentPage(), 0);
    preview->cboZoom->setCurrentIndex(ReportPreview::zoomChoices().indexOf(QStringLiteral("150%")));
    QCOMPARE(preview->zoom(), 1.5);
    preview->cboZoom->setCurrentIndex(ReportPreview::zoomChoices().indexOf(QStringLiteral("Page Width")));
    // The factor depends on the room and on the screen's resolution, so a range is checked here
    // and not a number.
    QVERIFY(preview->zoom() > 0.5 && preview->zoom() < 2.0);
    if (qEnvironmentVariableIsSet("VEK_REPORT_SNAPSHOT"))
        main.grab().save(qEnvironmentVariable("VEK_REPORT_SNAPSHOT"));

    // Save as PDF from the preview.
    const QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
    // Catches any message box that saving brings up, which would otherwise wait for a user.
    test::Messages messages;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
    preview->actSavePdf->trigger();
    QCOMPARE(test::pdfPageCount(path), 3);

    // Closed, the preview leaves the main window active.
    preview->actClose->trigger();
    VEK_TRY_COMPARE(area->subWindowList().size(), 0);
    VEK_TRY_COMPARE(QApplication::activeWindow(), &main);
}

// A work-area window prints two reports, each previewed maximised. Once the previews are closed,
// the window that asked is in front again in its own size, not maximised.
void TestReportEngine::aWindowComesBackAsItWasAfterItsMaximisedPreviewsClose()
{
    insertItems(5);
    QMainWindow main;
    auto* area = reportEngineShowMainWindow(main, QSize(1000, 800));
    QVERIFY(QTest::qWaitForWindowExposed(&main, test::kWaitMs));
    auto* asking = new QLabel(QStringLiteral("asking"));
    QMdiSubWindow* child = area->addSubWindow(asking);
    child->resize(300, 200);
    child->show();
    area->setActiveSubWindow(child);
    QVERIFY(!child->isMaximized());

    crptVekReg& rpt = mainReportControl();
    for (int i = 0; i < 2; ++i) {
        rpt.ResetReport();
        rpt.ReportFile = QStringLiteral("FixtureList");
        rpt.ReportFormula(1) = QStringLiteral("Title='TALVENOR'");
        rpt.ReportWindowState = 2;
        QVERIFY(rpt.RunReport());
    }
    test::catchPreviews(m_previews);
    // The asking window and two previews: the second report opens a frame of its own and does not
    // take over the first one.
    QCOMPARE(area->subWindowList().size(), 3);
    QMdiSubWindow* second = area->activeSubWindow();
    QVERIFY(second && second != child && second->isMaximized());
    second->close();
    VEK_TRY_COMPARE(area->subWindowList().size(), 2);
    // The list is in the order of creation, so with the second preview gone the first one is at
    // its end, after the asking window.
    QMdiSubWindow* first = area->subWindowList().constLast();
    QVERIFY(first != child);
    first->close();
    VEK_TRY_COMPARE(area->subWindowList().size(), 1);
    VEK_TRY_COMPARE(area->activeSubWindow(), child);
    // By default QMdiArea maximises the window that it activates after a maximised one. The asking
    // window must be spared this, which the size set at the start confirms.
    VEK_TRY_VERIFY(!child->isMaximized());
    QCOMPARE(child->size(), QSize(300, 200));
}

void TestReportEngine::laidOutPagesAndPdfTextStayTheSame_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("opsDigest");
    QTest::addColumn<QString>("pdfDigest");
    QTest::addColumn<int>("keptInMemory"); // pages held in memory before the rest go to a file
    // The limit in force is passed on for the rows that are to run as the program does. 0 sends
    // every page through the file, and 1 sends the second page of two.
    const int kept = ReportPages::keptInMemory();
    QTest::newRow("list: repeated and unique texts, elided names, page N of M")
        << "FixtureList" << 2 << "248cd49086dd71bfe49419c2ae21d9284bf86960"
        << "bdae2275d190ca07cf2527a97c5b5388a3352aac" << kept;
    QTest::newRow("wrapped names") << "fixturewrap" << 2 << "0429f8e417b0a95c5bd1fbc7b446b8b0f3bf9f90"
                                   << "a268c6706faec050226c28cb8f421d658f337f47" << kept;
    // The same pages written to the temporary file as they are laid out, and read back.
    QTest::newRow("list, every page through the file")
        << "FixtureList" << 2 << "248cd49086dd71bfe49419c2ae21d9284bf86960"
        << "bdae2275d190ca07cf2527a97c5b5388a3352aac" << 0;
    QTest::newRow("wrapped names, the second page through the file")
        << "fixturewrap" << 2 << "0429f8e417b0a95c5bd1fbc7b446b8b0f3bf9f90"
        << "a268c6706faec050226c28cb8f421d658f337f47" << 1;
}

// Every text, line and box of every page, where it stands and how wide its text was laid out, and
// the text a reader of the PDF sees, compared with what the engine produced when these digests
// were taken: a change in measuring, shaping or drawing text shows here.
void TestReportEngine::laidOutPagesAndPdfTextStayTheSame()
{
    QFETCH(QString, templateName);
    QFETCH(int, pages);
    QFETCH(QString, opsDigest);
    QFETCH(QString, pdfDigest);
    QFETCH(int, keptInMemory);
    const int kept = ReportPages::keptInMemory();
    ReportPages::setKeptInMemory(keptInMemory);
    // Declared straight after the change, so the limit is put back when the test is left, also by
    // a failed check.
    const auto restore = qScopeGuard([kept] { ReportPages::setKeptInMemory(kept); });
    insertMixedItems();
    ReportDocument doc;
    QVERIFY(run(mixedItemsRequest(templateName), &doc));
    QCOMPARE(doc.pageCount(), pages);
    // One line for each text, line and box. Measures are written with two decimals, so a
    // difference far below a hundredth of a millimetre does not alter the digest, while a shift
    // that could be seen does.
    QString dump;
    for (int p = 0; p < doc.pageCount(); ++p) {
        dump += QStringLiteral("page %1\n").arg(p + 1);
        for (const ReportOp& op : doc.data().pages.at(p).ops)
            dump += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                        .arg(int(op.kind))
                        .arg(op.rect.x(), 0, 'f', 2)
                        .arg(op.rect.y(), 0, 'f', 2)
                        .arg(op.rect.width(), 0, 'f', 2)
                        .arg(op.rect.height(), 0, 'f', 2)
                        .arg(int(op.align))
                        .arg(int(op.style))
                        .arg(op.textWidth, 0, 'f', 2)
                        .arg(op.penWidth, 0, 'f', 2)
                        .arg(op.text);
    }
    const QString pdf = m_dir.filePath(QStringLiteral("stable.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QCOMPARE(test::pdfPageCount(pdf), pages);
    const QString text = test::pdfText(pdf);
    QVERIFY2(text.contains(QLatin1String("Item 58")), qPrintable(text));
    auto digest = [](const QString& s) {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha1).toHex());
    };
    // The layout is compared before the PDF. If this holds and the next check fails, the pages
    // were laid out as before and the change lies in how they are written to the PDF or read from
    // it.
    QCOMPARE(digest(dump), opsDigest);
    QCOMPARE(digest(text), pdfDigest);
    // The text file is written a page at a time: the same text as the whole document's.
    const QString txt = m_dir.filePath(QStringLiteral("stable.txt"));
    QVERIFY2(doc.writeText(txt, &error), qPrintable(error));
    QFile written(txt);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString plain = QString::fromUtf8(written.readAll());
    // writeText() takes one page after another, so it must agree with the text put together in one
    // piece, form feeds between pages included.
    QCOMPARE(plain, doc.toPlainText());
    QCOMPARE(plain.count(QLatin1Char('\f')), pages - 1);
    QVERIFY(plain.contains(QLatin1String("Item 58")));
}

// Pages beyond the first few go to a temporary file of the user's own, removed with the document;
// when that file cannot be made, the report fails with the reason and returns no pages.
void TestReportEngine::pagesBeyondTheFirstGoToAPrivateFileRemovedWithTheDocument()
{
    insertItems(260); // six pages
    const int kept = ReportPages::keptInMemory();
    // Two of the six pages stay in memory, so the other four have to go through the file.
    ReportPages::setKeptInMemory(2);
    const QByteArray tmp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([kept, tmp] {
        ReportPages::setKeptInMemory(kept);
        qputenv("TMPDIR", tmp);
    });
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Temporary files are made in the folder that TMPDIR names. An empty folder of the test's own
    // shows exactly what the report leaves there.
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    {
        ReportDocument doc;
        QVERIFY(run(request, &doc));
        QCOMPARE(doc.pageCount(), 6);
        // The file has no name where the system can make one without (Linux); a named one is
        // the user's alone.
        const QFileInfoList files = QDir(folder.path()).entryInfoList(QDir::Files | QDir::Hidden);
        // One file or none: where it has no name, the folder looks empty although the file exists.
        QVERIFY(files.size() <= 1);
        for (const QFileInfo& file : files)
            QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                     QFile::Permissions());
        // Pages from memory and from the file read alike, the total in place on each.
        for (int p = 0; p < 6; ++p) {
            const QStringList texts = doc.pageTexts(p);
            QCOMPARE(texts.constLast(), QStringLiteral("Page %1 of 6").arg(p + 1));
            QCOMPARE(texts.at(3), QString::number(p * 50 + 1));
        }
    }
    // The document went out of scope with the block above, and its file has to be gone with it.
    QVERIFY(QDir(folder.path()).isEmpty());

    // A temporary folder that is a file: nothing can be made in it.
    const QString notAFolder = folder.filePath(QStringLiteral("file"));
    QVERIFY(test::writeFile(notAFolder, "x"));
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    ReportDocument doc;
    DbError e;
    // Six pages do not fit into the two that memory may hold, so the report needs the file, and
    // failing to make it ends the run.
    QVERIFY(!run(request, &doc, &e));
    QVERIFY2(e.text.startsWith(QLatin1String("The report's pages cannot be kept in a temporary file: ")),
             qPrintable(e.text));
    QCOMPARE(doc.pageCount(), 0);
}

void TestReportEngine::pdfPagesLookTheSame_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("pageDigests");
    QTest::addColumn<int>("keptInMemory");
    QTest::addColumn<int>("threads"); // measuring the texts of later pages
    // The three rows for the list share these digests: measuring on other threads, measuring by
    // the layout alone and reading pages from the file must all give the same picture.
    const QStringList list = {QStringLiteral("b806135a13476f655ad3930eab2c7799f827d1cb"),
                              QStringLiteral("76a73936633acd15c2630472b8c9b0d7e9a14565")};
    const QStringList wrap = {QStringLiteral("2b5aecfcdea7dc70816e6b7e1b1ba670c0ebdbf3"),
                              QStringLiteral("c762486e16676572b88039d2f780758be93c79d7")};
    const int kept = ReportPages::keptInMemory();
    QTest::newRow("list") << "FixtureList" << list << kept << 2;
    QTest::newRow("list, measured by the layout alone") << "FixtureList" << list << kept << 0;
    QTest::newRow("list, every page through the file") << "FixtureList" << list << 0 << 3;
    QTest::newRow("wrapped names") << "fixturewrap" << wrap << kept << 2;
}

// The PDF's pages as a reader sees them, pixel for pixel, against the pages the engine drew when
// these digests were taken: any change in where a glyph lands, which glyph is drawn or how lines
// and boxes are drawn shows here, whatever the way the text reaches the PDF.
void TestReportEngine::pdfPagesLookTheSame()
{
    QFETCH(QString, templateName);
    QFETCH(QStringList, pageDigests);
    QFETCH(int, keptInMemory);
    QFETCH(int, threads);
    const int kept = ReportPages::keptInMemory();
    ReportPages::setKeptInMemory(keptInMemory);
    setMeasuringThreads(threads);
    // Passing -1 gives the choice of the number of threads back to the engine.
    const auto restore = qScopeGuard([kept] {
        ReportPages::setKeptInMemory(kept);
        setMeasuringThreads(-1);
    });
    insertMixedItems();
    ReportDocument doc;
    QVERIFY(run(mixedItemsRequest(templateName), &doc));
    const QString pdf = test::reportPdfPath(m_dir.path(), QStringLiteral("look-") + templateName);
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    const QList<QImage> pages = test::pdfPageImages(pdf, 100);
    QStringList digests;
    for (const QImage& page : pages) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // A scan line in a QImage is padded to a multiple of four bytes, and the padding means
        // nothing. Hashing width() bytes of each line leaves it out; this needs an image with one
        // byte for each pixel.
        for (int y = 0; y < page.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(page.constScanLine(y)), page.width()));
        digests << QString::fromLatin1(hash.result().toHex());
    }
    QCOMPARE(digests, pageDigests);
}

// Each PDF page is compressed through buffers of several megabytes; a page that took them from the
// system anew would fault in fresh memory every time, which made long reports slow.
void TestReportEngine::writingPdfPagesReusesTheSameMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("The sanitizer's allocator keeps freed memory aside on purpose.");
#endif
    insertItems(1000); // twenty pages
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.pageCount(), 20);
    // Counts the minor page faults of the whole process, those served without reading from disk.
    // Memory touched for the first time since the system gave it out causes them.
    auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_minflt);
    };
    QString error;
    const QString pdf = m_dir.filePath(QStringLiteral("faults.pdf"));
    // A first run, not counted, which loads the fonts and makes the buffers that the second run
    // should find ready.
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error)); // fonts and the writer's first buffers
    const qint64 before = faults();
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    const qint64 perPage = (faults() - before) / doc.pageCount();
    qInfo("%lld page faults a page", perPage);
    // With memory pages of 4 KB, a single new buffer of one megabyte would cost 256 faults. Fewer
    // than 15 for each report page therefore leaves no room for a buffer taken anew.
    QVERIFY2(perPage < 15, qPrintable(QString::number(perPage)));
}

// Texts met for the first time are measured and cut off on threads of their own while the layout
// goes on, and more pages than may wait at a time pass through them: every page comes back in its
// place with the texts and widths the layout alone gives.
void TestReportEngine::rowsMadeReadyAheadLayOutAsOnOneThread_data()
{
    // Rows per group, in order; the rows go to the layout in chunks of 128, and 49 rows with a
    // group's subtotal fill a page, leaving the next subtotal or the total no room.
    QTest::addColumn<QList<int>>("groups");
    // 127, 128 and 129 rows stand on either side of the end of the first chunk, where a last row
    // could be lost or a chunk be handed on empty.
    QTest::newRow("a chunk less one") << QList<int>{127};
    QTest::newRow("a chunk") << QList<int>{128};
    QTest::newRow("a chunk and one") << QList<int>{129};
    // These groups end at rows 49, 128, 129, 256, 257 and 386, so twice a group ends together with
    // a chunk and the next group has a single row.
    QTest::newRow("groups ending at chunks") << QList<int>{49, 79, 1, 127, 1, 129};
    // These end at rows 300, 302, 557 and 605, none of them a multiple of 128, so chunks end in
    // the middle of groups.
    QTest::newRow("groups across chunks and pages") << QList<int>{300, 2, 255, 48};
}

// Where a report's rows stand alone, their texts are made ready on a thread of their own while the
// layout places them: the pages, their page breaks, the rows carried over with a closing band and
// every text's width and glyphs come out as when one thread does everything.
void TestReportEngine::rowsMadeReadyAheadLayOutAsOnOneThread()
{
    QFETCH(QList<int>, groups);
    // The numbers are padded so that the groups sort as text in the order in which they were
    // inserted, which keeps the rows in id order.
    for (int g = 0; g < groups.size(); ++g)
        insertItems(groups.at(g), QStringLiteral("Group %1").arg(g, 2, 10, QLatin1Char('0')));
    const auto restore = qScopeGuard([] { setMeasuringThreads(-1); });
    // Lays the report out with the given number of threads and writes every page as text: kind,
    // place, size, width, text and each glyph with its position. Two runs can then be compared
    // page by page.
    auto pages = [this](int threads, QStringList* dump) {
        setMeasuringThreads(threads);
        ReportRequest request;
        request.templateName = QStringLiteral("fixtureclosing");
        ReportDocument doc;
        QVERIFY(run(request, &doc));
        QCOMPARE(doc.failure(), QString());
        const ReportDocument::Data& data = doc.data();
        for (int p = 0; p < doc.pageCount(); ++p) {
            QString page;
            for (const ReportOp& op : data.pages.at(p).ops) {
                QVector<quint32> glyphs = op.glyphs;
                QVector<float> x = op.glyphX;
                // An index of 0 or more means that the glyphs are kept by the document for a text
                // that repeats, and the op itself does not hold them. They are fetched here, so
                // that the comparison covers both ways of keeping them.
                if (op.shaped >= 0)
                    QVERIFY(data.shapedGlyphs(op.shaped, &glyphs, &x));
                QStringList drawn;
                for (int k = 0; k < glyphs.size(); ++k)
                    drawn << QStringLiteral("%1@%2").arg(glyphs.at(k)).arg(x.value(k));
                page += QStringLiteral("%1 %2,%3 %4x%5 %6 %7 [%8]\n")
                            .arg(op.kind)
                            .arg(op.rect.x())
                            .arg(op.rect.y())
                            .arg(op.rect.width())
                            .arg(op.rect.height())
                            .arg(op.textWidth)
                            .arg(op.text, drawn.join(QLatin1Char(' ')));
            }
            *dump << page;
        }
    };
    QStringList alone, ahead;
    // With 0 the layout does all the work itself, which gives the pages that the second run has to
    // match.
    pages(0, &alone);
    pages(3, &ahead);
    int rows = 0;
    for (const int n : std::as_const(groups))
        rows += n;
    QVERIFY(alone.size() >= rows / 50);
    QCOMPARE(ahead.size(), alone.size());
    for (int p = 0; p < alone.size(); ++p)
        QCOMPARE(ahead.at(p), alone.at(p));
    // Every row is there, once, in its order.
    const QString all = ahead.join(QString());
    // The blank before and the bracket after the text keep "Row 1" from matching "Row 10". A count
    // of one shows that a row carried to the next page with a closing band was moved there and not
    // copied.
    for (int id = 1; id <= rows; ++id)
        QCOMPARE(all.count(QStringLiteral(" Row %1 [").arg(id)), 1);
    QVERIFY(all.indexOf(QStringLiteral(" Row %1 [").arg(rows)) > all.indexOf(QStringLiteral(" Row 1 [")));
    QVERIFY(all.contains(QStringLiteral("Total points %1").arg(rows)));
}

void TestReportEngine::measuringThreadsLeaveEveryPageAsLaidOut()
{
    Transaction tx(cnVEK());
    QSqlQuery q;
    // Three kinds of names. Multiples of 3 share one name, and this comes last, so it also takes
    // rows such as 15. The other multiples of 5 get a name too long for its column. The rest have
    // names that occur once: 7919 and 100003 have no common factor, so the numbers do not repeat;
    // row 1 gives 7919 and row 13 gives 2944.
    for (int id = 1; id <= 3000; ++id) { // sixty pages
        QString name = QStringLiteral("Contractor %1").arg(id * 7919 % 100003);
        if (id % 5 == 0)
            name = QStringLiteral("Building and Civil Works Contractors of the Northern Region, number %1")
                       .arg(id);
        if (id % 3 == 0)
            name = QStringLiteral("Repeated Works Ltd");
        DbError e;
        const QVariantList values = {
            id, name, QStringLiteral("G"), id,
            sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(10, 0)).addDays(id % 400))};
        QVERIFY2(id == 1 ? cnVEK().exec(q, QStringLiteral("INSERT INTO rptItems VALUES (?, ?, ?, ?, ?)"),
                                        values, &e)
                         : cnVEK().execPrepared(q, values, &e),
                 qPrintable(e.message()));
    }
    QVERIFY(tx.commit());
    const auto restore = qScopeGuard([] { setMeasuringThreads(-1); });
    // Per page, the names met there for the first time that come with the glyphs they were shaped
    // into when measured, out of all such names.
    auto pages = [this](int threads, QStringList* dump, QStringList* shapedNames) {
        setMeasuringThreads(threads);
        ReportRequest request;
        request.templateName = QStringLiteral("FixtureList");
        ReportDocument doc;
        QVERIFY(run(request, &doc));
        QCOMPARE(doc.pageCount(), 60);
        for (int p = 0; p < doc.pageCount(); ++p) {
            QString page;
            for (const ReportOp& op : doc.data().pages.at(p).ops)
                page += QStringLiteral("%1 %2 %3|")
                            .arg(op.rect.y(), 0, 'f', 2)
                            .arg(op.textWidth, 0, 'f', 3)
                            .arg(op.text);
            *dump << page;
            int names = 0, shaped = 0;
            for (const ReportOp& op : doc.data().pages.at(p).ops) {
                // Only the names that occur once start this way. Texts that repeat may keep their
                // glyphs elsewhere and are not counted.
                if (!op.text.startsWith(QLatin1String("Contractor ")))
                    continue;
                ++names;
                if (op.glyphs.isEmpty())
                    continue;
                // One glyph a letter, left to right, within the measured width.
                QCOMPARE(op.glyphs.size(), op.text.size());
                QCOMPARE(op.glyphX.size(), op.glyphs.size());
                QVERIFY(std::is_sorted(op.glyphX.cbegin(), op.glyphX.cend()));
                // glyphX is in the pixels used for shaping, and the factor turns it into
                // millimetres. It marks where the last glyph starts, so it has to be less than the
                // full width of the text.
                QVERIFY(op.glyphX.constLast() * doc.data().mmPerShapedPx < op.textWidth);
                ++shaped;
            }
            *shapedNames << QStringLiteral("%1/%2").arg(shaped).arg(names);
            const QStringList texts = doc.pageTexts(p);
            QCOMPARE(texts.at(3), QString::number(p * 50 + 1));
            QCOMPARE(texts.constLast(), QStringLiteral("Page %1 of 60").arg(p + 1));
        }
    };
    QStringList alone, threaded, shapedAlone, shapedThreaded;
    pages(0, &alone, &shapedAlone);
    pages(3, &threaded, &shapedThreaded);
    QCOMPARE(threaded.size(), alone.size());
    for (int p = 0; p < alone.size(); ++p)
        QCOMPARE(threaded.at(p), alone.at(p));
    // Every name comes with the glyphs it was shaped into when it was measured, by the layout
    // (alone, or on the first page) or by a thread: nothing is shaped again to be drawn.
    for (int p = 0; p < alone.size(); ++p) {
        // An entry reads "shaped/names". The number of names is taken from it and must stand on
        // both sides, as in "27/27", in the run with threads too.
        const QString names = shapedAlone.at(p).section(QLatin1Char('/'), 1);
        QVERIFY(names.toInt() > 0);
        QCOMPARE(shapedAlone.at(p), names + QLatin1Char('/') + names);
        QCOMPARE(shapedThreaded.at(p), names + QLatin1Char('/') + names);
    }
    // Long names are cut off on the threads' pages as on the layout's.
    QVERIFY(threaded.constLast().contains(QStringLiteral("Civil Works")));
    // U+2026 is the ellipsis that marks a name cut off. The last page has such a name, for
    // instance in row 2995, a multiple of 5 but not of 3, and the end of the name must be missing.
    QVERIFY(threaded.constLast().contains(QChar(0x2026)));
    QVERIFY(!threaded.constLast().contains(QStringLiteral("Region, number")));
}

// A text shaped when it was measured is drawn from those glyphs, not shaped again from its text:
// an op whose glyphs (its own, or those the document keeps for a text that repeats) were shaped
// from another text draws that other text.
void TestReportEngine::glyphsShapedWhileMeasuredAreTheOnesDrawn()
{
    insertMixedItems();
    ReportDocument model;
    QVERIFY(run(mixedItemsRequest(QStringLiteral("FixtureList")), &model));
    // A document put together by hand. It takes fonts, colours and scales from a real one, so that
    // its pages are drawn as the engine's own would be.
    auto data = std::make_shared<ReportDocument::Data>();
    data->fonts = model.data().fonts;
    data->colors = model.data().colors;
    data->ascents = model.data().ascents;
    data->shapedPxPerMm = model.data().shapedPxPerMm;
    data->mmPerShapedPx = model.data().mmPerShapedPx;
    QImage device(4, 4, QImage::Format_ARGB32);
    // QImage takes its resolution in dots per metre, so the pixels per millimetre are multiplied
    // by 1000; adding 0.5 before the cut to int rounds to the nearest.
    device.setDotsPerMeterX(int(data->shapedPxPerMm * 1000 + 0.5));
    device.setDotsPerMeterY(device.dotsPerMeterX());
    const QFont font = data->fonts.value(0);
    ReportOp shaped;
    shaped.rect = QRectF(2, 2, 60, 6);
    shaped.text = QStringLiteral("WAVE MOVER");
    keepShapedGlyphs(shaped, font, primaryRawFont(font, &device), &device);
    QCOMPARE(shaped.glyphs.size(), shaped.text.size());
    // Four ops are built: one with the glyphs of "WAVE MOVER" but the text "Il", one with the text
    // "WAVE MOVER" and no glyphs, one with just the text "Il", and one with the text "Il" that
    // points to glyphs kept by the document.
    ReportOp fromText = shaped; // the same text, drawn from its letters
    fromText.glyphs.clear();
    fromText.glyphX.clear();
    shaped.text = QStringLiteral("Il"); // what is drawn must not be read from here
    ReportOp other = fromText;
    other.text = QStringLiteral("Il");
    // A text that repeats draws the glyphs the document keeps for it.
    ReportOp repeated = other;
    repeated.shaped = data->keepShaped(shaped.glyphs, shaped.glyphX);
    for (const ReportOp& op : {shaped, fromText, other, repeated}) {
        ReportPage page;
        page.ops << op;
        QVERIFY(data->pages.append(page));
    }
    const ReportDocument doc(data);
    // Drawn at the resolution the texts are shaped at, the PDF's.
    auto drawn = [&doc, &device](int index) {
        // 70 by 10 mm leaves some room around the text's box, which ends at 62 and 8 mm.
        QImage image(int(70 * doc.data().shapedPxPerMm), int(10 * doc.data().shapedPxPerMm),
                     QImage::Format_ARGB32);
        image.setDotsPerMeterX(device.dotsPerMeterX());
        image.setDotsPerMeterY(device.dotsPerMeterY());
        image.fill(Qt::white);
        QPainter painter(&image);
        doc.paintPage(&painter, index, doc.data().shapedPxPerMm);
        return image;
    };
    const QImage fromGlyphs = drawn(0);
    // Page 0 has the glyphs of one text and the letters of another. It must look like page 1,
    // drawn from the first text, and unlike page 2, drawn from the second; this proves that the
    // glyphs were used. Page 3 shows the same for glyphs that the document keeps.
    QCOMPARE(fromGlyphs, drawn(1));
    QVERIFY(fromGlyphs != drawn(2));
    QCOMPARE(drawn(3), fromGlyphs);
}

void TestReportEngine::pageCountIsKnownBeforeThePagesAreLaidOut_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("groupEvery"); // a new group after this many rows (0: groups of 1 to 9)
    QTest::addColumn<int>("longEvery");  // every so many names wrap to several lines (0: none)
    QTest::newRow("groups of one to nine rows") << 400 << 0 << 0;
    QTest::newRow("names wrapping across page ends") << 400 << 13 << 4;
    QTest::newRow("small groups, some wrapped names") << 500 << 0 << 9;
    QTest::newRow("one group, every name wrapped") << 250 << 1000 << 1;
}

// The pages are counted as the rows are read and laid out on another thread: the count printed on
// every page ("of M") and the pages laid out must agree wherever a group header is kept with its
// first row, a wrapped name or a group footer moves to the next page.
void TestReportEngine::pageCountIsKnownBeforeThePagesAreLaidOut()
{
    QFETCH(int, rows);
    QFETCH(int, groupEvery);
    QFETCH(int, longEvery);
    Transaction tx(cnVEK());
    QSqlQuery q;
    int group = 0;
    int left = 0;
    double sum = 0;
    for (int id = 1; id <= rows; ++id) {
        if (left == 0) {
            ++group;
            // Evaluated as 1 + ((group * 5) % 9), so the first groups have 6, 2 and 7 rows. 5 and
            // 9 have no common factor, so all sizes from 1 to 9 occur before they repeat.
            left = groupEvery > 0 ? groupEvery : 1 + group * 5 % 9;
        }
        --left;
        QString name = QStringLiteral("Item %1").arg(id);
        if (longEvery > 0 && id % longEvery == 0)
            name = QStringLiteral("Building and civil works contractor %1 of a name that wraps")
                       .arg(id)
                       .repeated(1 + id % 3);
        // The amounts are multiples of 0.25, which a double holds exactly. The sum kept here
        // therefore has no rounding error to differ from the engine's.
        sum += id % 17 * 1000.25;
        DbError e;
        const QVariantList values = {id, name, QStringLiteral("G%1").arg(group, 3, 10, QLatin1Char('0')),
                                     id % 17 * 1000.25, QVariant()};
        QVERIFY2(id == 1 ? cnVEK().exec(q, QStringLiteral("INSERT INTO rptItems VALUES (?, ?, ?, ?, ?)"),
                                        values, &e)
                         : cnVEK().execPrepared(q, values, &e),
                 qPrintable(e.message()));
    }
    QVERIFY(tx.commit());
    ReportRequest request;
    request.templateName = QStringLiteral("fixturekeep");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    const int pages = doc.pageCount();
    QVERIFY(pages > 5);
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = doc.pageTexts(p);
        // A page needs something above its footer; a page counted but left empty would have the
        // footer alone.
        QVERIFY2(texts.size() > 1, qPrintable(QString::number(p)));
        QCOMPARE(texts.constLast(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
        // The text before the page footer belongs to the last band on the page, which must not be
        // a group heading without a row.
        QVERIFY2(!texts.at(texts.size() - 2).startsWith(QLatin1String("Group ")),
                 qPrintable(texts.join('|')));
    }
    // The report ends on the last page counted, with every row.
    const QStringList last = doc.pageTexts(pages - 1);
    QCOMPARE(last.at(last.size() - 2),
             QStringLiteral("All %1 Sum %2").arg(rows).arg(formatNumber(sum, QStringLiteral("#,##0.00"))));
    QCOMPARE(doc.failure(), QString());
    // No page beyond them.
    QVERIFY(doc.data().pages.at(pages).ops.isEmpty());
}

void TestReportEngine::rowsReachTheLayoutWithEveryValueKept_data()
{
    QTest::addColumn<qint64>("rowBytesInMemory"); // rows waiting for the layout beyond go to a file
    QTest::addColumn<bool>("throughFile");
    // 8 << 20 is 8 MiB, more than these rows need. With 0, no row may wait in memory.
    QTest::newRow("rows in memory") << qint64(8 << 20) << false;
    QTest::newRow("rows through a file") << qint64(0) << true;
}

// Rows are handed to the layout's thread in a compact form of their own: every kind of value, a
// NULL of each, and text beyond Latin-1 come out as the database gave them.
void TestReportEngine::rowsReachTheLayoutWithEveryValueKept()
{
    QFETCH(qint64, rowBytesInMemory);
    QFETCH(bool, throughFile);
    setRowBytesInMemory(rowBytesInMemory);
    // The counter goes on for the whole process, so the test compares it with its value from
    // before the run.
    const qint64 inFilesBefore = rowBytesWaitedInFiles();
    const auto restore = qScopeGuard([] { setRowBytesInMemory(-1); });
    DbError e;
    // Row 2 is NULL in every column that may be NULL. Row 3 has an empty name beside filled
    // columns, so a value left out in one place must not shift the ones after it.
    QVERIFY2(cnVEK().exec(QStringLiteral("INSERT INTO rptItems (npItemId, vName, nAmount, dWhen) VALUES "
                                         "(1, ?, ?, ?), (2, NULL, NULL, NULL), (3, ?, ?, ?)"),
                          {QStringLiteral("Ängström & Zoë — 東京"), 1234567.5,
                           sqlDateTime(QDateTime(QDate(2003, 7, 1), QTime(23, 59, 58))), QString(), -0.25,
                           sqlDateTime(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1)))},
                          &e),
             qPrintable(e.message()));
    // The ids go on from 3, so these rows are 4 to 3003, and the last has the amount 3003 * 1.5 =
    // 4,504.50.
    insertItems(3000); // more rows than a block holds
    ReportRequest request;
    request.templateName = QStringLiteral("fixturetypes");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QCOMPARE(doc.rowsRead(), 3003);
    QStringList texts = doc.pageTexts(0).mid(0, 4);
    // In row 2 every column from the table is empty, yet the flag prints "No", since it is worked
    // out from the id: 2 % 2 is 0.
    const QStringList expected = {
        QStringLiteral("1|Ängström & Zoë — 東京|1,234,567.50|01/07/2003 23:59:58|01 Jul 2003|Yes"),
        QStringLiteral("2|||||No"),
        QStringLiteral("3||-0.25|31/12/1999 00:00:01|31 Dec 1999|Yes"),
        QStringLiteral("4|Item 4|6.00|05/07/2003 10:00:00|05 Jul 2003|No"),
    };
    QCOMPARE(texts, expected);
    const QStringList last = doc.pageTexts(doc.pageCount() - 1);
    QCOMPARE(last.constLast(), QStringLiteral("3003|Item 3003|4,504.50|20/09/2011 10:00:00|20 Sep 2011|Yes"));
    QCOMPARE(doc.failure(), QString());
    // The rows waited in the file when none may wait in memory, and never with room to spare.
    QCOMPARE(rowBytesWaitedInFiles() > inFilesBefore, throughFile);
}

// A date is formatted once for each place that prints it and then reused: every row still prints
// its own date and time, in the format of each place, across a NULL and from page to page.
void TestReportEngine::repeatedDatesPrintAsEachRowHolds()
{
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 0));
    // Each entry differs from the one before in a single respect that a careless comparison could
    // miss: the second, the presence of a value, the day or the year. A year before 29 February
    // 2024 is 28 February 2023, as that year has no such day.
    const QList<QVariant> whens = {sqlDateTime(noon),
                                   sqlDateTime(noon.addSecs(1)),   // the same day, a second later
                                   sqlDateTime(noon),              // the first again
                                   QVariant(),                     // none
                                   sqlDateTime(noon.addDays(1)),   // the same time, the next day
                                   sqlDateTime(noon.addYears(-1)), // the day of another year
                                   sqlDateTime(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))};
    Transaction tx(cnVEK());
    QSqlQuery q;
    // The seven values come round 20 times. The number of rows on a page is no multiple of 7, so
    // each page starts at another place in the cycle, and a date reused from the page before would
    // show.
    for (int i = 0; i < 140; ++i) { // three pages
        DbError e;
        const QVariantList values = {i + 1, QStringLiteral("Item"), 1, whens.at(i % whens.size())};
        QVERIFY2(i == 0
                     ? cnVEK().exec(q,
                                    QStringLiteral("INSERT INTO rptItems (npItemId, vName, nAmount, dWhen) "
                                                   "VALUES (?, ?, ?, ?)"),
                                    values, &e)
                     : cnVEK().execPrepared(q, values, &e),
                 qPrintable(e.message()));
    }
    QVERIFY(tx.commit());
    const QStringList printed = {
        QStringLiteral("29/02/2024 12:00:00|29 Feb 2024"), QStringLiteral("29/02/2024 12:00:01|29 Feb 2024"),
        QStringLiteral("29/02/2024 12:00:00|29 Feb 2024"), QStringLiteral("|"),
        QStringLiteral("01/03/2024 12:00:00|01 Mar 2024"), QStringLiteral("28/02/2023 12:00:00|28 Feb 2023"),
        QStringLiteral("29/02/2024 00:00:00|29 Feb 2024")};
    ReportRequest request;
    request.templateName = QStringLiteral("fixturetypes");
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    QVERIFY(doc.pageCount() >= 3);
    int row = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const QString& text : doc.pageTexts(p)) {
            const QStringList fields = text.split(QLatin1Char('|'));
            QCOMPARE(fields.size(), 6);
            QCOMPARE(fields.at(0), QString::number(row + 1));
            // Fields 3 and 4 hold the same value, printed once with its time and once as a date
            // alone, so both formats are checked in the same row.
            QCOMPARE(fields.mid(3, 2).join(QLatin1Char('|')), printed.at(row % printed.size()));
            ++row;
        }
    }
    QCOMPARE(row, 140);
}

void TestReportEngine::pdfDrawnInPartsReadsAsDrawnWhole_data()
{
    QTest::addColumn<int>("rows"); // 0: the sixty mixed rows (two pages)
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("keptInMemory");
    QTest::addColumn<int>("parts");
    const int kept = ReportPages::keptInMemory();
    // 330 rows at 50 a page make seven pages, which cannot be shared out evenly among three parts,
    // so the parts differ in length.
    QTest::newRow("seven pages in three parts") << 330 << 3 << kept << 3;
    QTest::newRow("every page through the file, four parts") << 330 << 4 << 0 << 4;
    // Eight threads for two pages give two parts: a part needs at least one page.
    QTest::newRow("accents and cut-off names, more threads than pages") << 0 << 8 << kept << 2;
}

// A PDF drawn in parts on several threads and joined reads as the one drawn whole on one thread:
// the same pages in the same order, pixel for pixel and text for text, with the title and page
// size, a sound cross-reference table, and each part's subset fonts named apart.
void TestReportEngine::pdfDrawnInPartsReadsAsDrawnWhole()
{
    QFETCH(int, rows);
    QFETCH(int, threads);
    QFETCH(int, keptInMemory);
    QFETCH(int, parts);
    const int kept = ReportPages::keptInMemory();
    ReportPages::setKeptInMemory(keptInMemory);
    const auto restore = qScopeGuard([kept] {
        ReportPages::setKeptInMemory(kept);
        setPdfThreads(-1);
    });
    if (rows > 0)
        insertItems(rows);
    else
        insertMixedItems();
    ReportDocument doc;
    QVERIFY(run(mixedItemsRequest(QStringLiteral("FixtureList")), &doc));
    const int pages = doc.pageCount();
    // Adding 49 before dividing rounds up: 330 rows give 379 / 50 = 7.
    QCOMPARE(pages, rows > 0 ? (rows + 49) / 50 : 2);
    QString error;
    const QString whole = m_dir.filePath(QStringLiteral("whole.pdf"));
    // One thread draws the whole document in one piece, which is what the joined file is measured
    // against.
    setPdfThreads(1);
    QVERIFY2(doc.writePdf(whole, &error), qPrintable(error));
    const QString joined = test::reportPdfPath(m_dir.path(), QStringLiteral("parts"));
    setPdfThreads(threads);
    QVERIFY2(doc.writePdf(joined, &error), qPrintable(error));

    QString complaints;
    const QString info = test::pdfInfo(joined, &complaints);
    // The tool that reads the PDF reports a damaged cross-reference table here, so the text has to
    // be empty.
    QCOMPARE(complaints, QString());
    const QString wholeInfo = test::pdfInfo(whole);
    for (const QString& key : {QStringLiteral("Pages"), QStringLiteral("Title"), QStringLiteral("Page size")})
        QCOMPARE(test::pdfInfoValue(info, key), test::pdfInfoValue(wholeInfo, key));
    QCOMPARE(test::pdfInfoValue(info, QStringLiteral("Pages")), QString::number(pages));
    QCOMPARE(test::pdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Fixture List"));
    QCOMPARE(test::pdfText(joined), test::pdfText(whole));
    const QList<QImage> drawn = test::pdfPageImages(joined, 50);
    const QList<QImage> expected = test::pdfPageImages(whole, 50);
    QCOMPARE(drawn.size(), pages);
    QCOMPARE(expected.size(), pages);
    for (int p = 0; p < pages; ++p)
        QVERIFY2(drawn.at(p) == expected.at(p), qPrintable(QStringLiteral("page %1").arg(p + 1)));
    const QStringList fonts = test::pdfFontNames(joined);
    const QStringList wholeFonts = test::pdfFontNames(whole);
    // Each part embeds its own fonts, so the joined file lists as many as the whole one for every
    // part.
    QCOMPARE(fonts.size(), wholeFonts.size() * parts);
    const QStringList tags = test::pdfSubsetTags(joined);
    QCOMPARE(tags.size(), fonts.size());
    // A set drops duplicates, so equal sizes mean that all tags differ. Two subsets under one tag
    // could be taken for the same font by a reader, although they hold different glyphs.
    QCOMPARE(QSet<QString>(tags.cbegin(), tags.cend()).size(), tags.size());
}

void TestReportEngine::reportsAreDrawnByOneWriterUnlessPartsAreAsked_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("threads"); // asked for; -1: the default
    QTest::addColumn<bool>("inParts");
    // Lengths from 2 to 200 pages with the default setting, none of which may lead to parts, and
    // then the longest again with three parts asked for.
    QTest::newRow("two pages") << 100 << -1 << false;
    QTest::newRow("ninety-nine pages") << 4950 << -1 << false;
    QTest::newRow("two hundred pages") << 10000 << -1 << false;
    QTest::newRow("two hundred pages, three parts asked") << 10000 << 3 << true;
}

// Every report, however long, is drawn whole by one writer, which holds one page at a time: parts
// drawn at once must be joined, and the join holds every page. Parts are drawn only when asked.
void TestReportEngine::reportsAreDrawnByOneWriterUnlessPartsAreAsked()
{
    QFETCH(int, rows);
    QFETCH(int, threads);
    QFETCH(bool, inParts);
    setPdfThreads(threads);
    const auto restore = qScopeGuard([] { setPdfThreads(-1); });
    insertItems(rows);
    ReportDocument doc;
    QVERIFY(run(mixedItemsRequest(QStringLiteral("FixtureList")), &doc));
    QCOMPARE(doc.pageCount(), rows / 50);
    const QString pdf = m_dir.filePath(QStringLiteral("length.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QCOMPARE(test::pdfPageCount(pdf), rows / 50);
    // Each part embeds the fonts it draws with.
    const QStringList fonts = test::pdfFontNames(pdf);
    // The list draws with two fonts, plain and bold for the headings. More than two therefore mean
    // that several parts embedded their own.
    QCOMPARE(fonts.size() > 2, inParts);
    QVERIFY2(fonts.size() >= 2, qPrintable(fonts.join(QLatin1Char(','))));
}

void TestReportEngine::benchmark()
{
    // Left out unless asked for. The times are printed and not checked, since they depend on the
    // machine; what is checked is that the PDF has all 100000 / 50 = 2000 pages.
    if (!qEnvironmentVariableIsSet("VEK_REPORT_BENCHMARK"))
        QSKIP("Set VEK_REPORT_BENCHMARK=1 to time a 100,000-row report.");
    DbError e;
    QVERIFY(cnVEK().exec(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO rptItems (npItemId, vName, vGroup, nAmount, dWhen) "
            "SELECT i, 'Registered contractor number ' || i, 'G', i, '2003-07-01 10:00:00' FROM n"),
        {}, &e));
    ReportRequest request;
    request.templateName = QStringLiteral("FixtureList");
    request.formulas = {{QStringLiteral("Title"), QStringLiteral("TALVENOR")}};
    QElapsedTimer timer;
    timer.start();
    ReportDocument doc;
    QVERIFY(run(request, &doc));
    const double layout = timer.elapsed() / 1000.0;
    const QString pdf = m_dir.filePath(QStringLiteral("bench.pdf"));
    QString error;
    QVERIFY(doc.writePdf(pdf, &error));
    // The timer runs on from the start of the query, so the time for the PDF is this total less
    // the layout.
    const double total = timer.elapsed() / 1000.0;
    qInfo("%s: 100000 rows, %d pages: query and layout %.2f s, PDF %.2f s, total %.2f s, %.0f pages/s, PDF "
          "%lld bytes",
          test::currentEngine() == Engine::SQLite ? "sqlite" : "postgresql", doc.pageCount(), layout,
          total - layout, total, doc.pageCount() / total, QFileInfo(pdf).size());
    QCOMPARE(test::pdfPageCount(pdf), 2000);
}

// Loads the template afresh for the tests that lay out rows without a query. On failure it logs
// the reason and returns nothing, and the caller's QVERIFY(t) ends the test.
std::optional<ReportTemplate> TestReportEngine::rulesTemplate() const
{
    QString error;
    std::optional<ReportTemplate> t = ReportTemplate::load(templatePath("fixturerules"), &error);
    if (!t)
        qWarning() << error;
    return t;
}

// Rows of the rules fixture: `first` rows of group A and `second` of group B, names as given.
static QList<QVector<QVariant>> reportEngineRulesRows(const ReportTemplate& t, int first, int second,
                                                      const QString& longName = QString())
{
    // A row is a list of values in the order of the template's fields, so each value goes to the
    // position at which its field is found. The order is not assumed to be that of the JSON text.
    const int id = t.fields.indexOf(QStringLiteral("rptItems.npItemId"));
    const int name = t.fields.indexOf(QStringLiteral("rptItems.vName"));
    const int group = t.fields.indexOf(QStringLiteral("rptItems.vGroup"));
    QList<QVector<QVariant>> rows;
    for (int n = 1; n <= first + second; ++n) {
        QVector<QVariant> row(t.fields.size());
        const QString g = n <= first ? QStringLiteral("A") : QStringLiteral("B");
        row[id] = qlonglong(n);
        // `longName`, if given, goes to the first row alone, so the row after it shows where a row
        // of normal height starts.
        row[name] = n == 1 && !longName.isEmpty() ? longName : QStringLiteral("%1 row").arg(g);
        row[group] = g;
        rows << row;
    }
    return rows;
}

// Wherever the page ends (before a group footer, before the report footer, between groups), a
// group heading printed again on a new page stands above at least one row of its group there.
void TestReportEngine::repeatedGroupHeadersStandOnlyAboveTheirRows()
{
    const std::optional<ReportTemplate> t = rulesTemplate();
    QVERIFY(t);
    int pagesWithoutRows = 0;
    // The page has 277 mm. By the template's heights, 40 rows of A with heading and footer take
    // 229 mm and group B another 44, which leaves no room for the 31 mm report footer, so it goes
    // over alone. With 50 rows A's own footer has to move: 6 + 250 + 23 = 279. The sweep passes
    // through these cases one row at a time.
    for (int first = 40; first <= 60; ++first) {
        ReportDocument doc;
        QString error;
        QVERIFY2(layoutRows(*t, {}, reportEngineRulesRows(*t, first, 3), QDateTime(), &doc, &error),
                 qPrintable(error));
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QStringList texts = doc.pageTexts(p);
            bool anyRow = false;
            for (int i = 0; i < texts.size(); ++i) {
                if (texts.at(i).endsWith(QLatin1String(" row")))
                    anyRow = true;
                if (!texts.at(i).startsWith(QLatin1String("Group ")))
                    continue;
                // mid(6) drops "Group ", six characters, so the heading "Group A" must be followed
                // on the same page by an entry "A row".
                const QString rowText = texts.at(i).mid(6) + QStringLiteral(" row");
                QVERIFY2(texts.mid(i + 1).contains(rowText),
                         qPrintable(QStringLiteral("%1 rows of A, page %2: %3")
                                        .arg(first)
                                        .arg(p + 1)
                                        .arg(texts.join(QLatin1Char('|')))));
            }
            if (!anyRow)
                ++pagesWithoutRows;
        }
    }
    // The sweep did put closing bands on pages of their own.
    QVERIFY(pagesWithoutRows >= 2);
}

// A row whose name wraps grows; its rules (the rule under it, the column rule, the box) run along
// the grown row, under its last line, and the next row starts below them.
void TestReportEngine::rowRulesFollowTheDrawnHeightOfTheRow()
{
    const std::optional<ReportTemplate> t = rulesTemplate();
    QVERIFY(t);
    const QString longName = QStringLiteral("Talvenor Building and Civil Engineering Contractors Limited");
    ReportDocument doc;
    QString error;
    QVERIFY2(layoutRows(*t, {}, reportEngineRulesRows(*t, 2, 0, longName), QDateTime(), &doc, &error),
             qPrintable(error));
    const ReportPage page = doc.data().pages.at(0);
    double nameTop = 1e9;
    double nameBottom = 0;
    double secondRow = 0;
    QVector<QRectF> rules;
    QVector<QRectF> boxes;
    for (const ReportOp& op : page.ops) {
        // Every line of the wrapped name is a piece of it, so this finds them wherever the name
        // was broken. The length keeps very short texts from matching by chance.
        if (op.kind == ReportOp::Text && longName.contains(op.text) && op.text.size() > 3) {
            nameTop = std::min(nameTop, op.rect.top());
            nameBottom = std::max(nameBottom, op.rect.bottom());
        } else if (op.kind == ReportOp::Text && op.text == QLatin1String("2")) {
            secondRow = op.rect.top();
        } else if (op.kind == ReportOp::Line) {
            rules << op.rect;
        } else if (op.kind == ReportOp::Box) {
            boxes << op.rect;
        }
    }
    QVERIFY2(nameBottom - nameTop > 9, "the name wraps to three lines at least");
    // Each of the two rows draws a rule under it, a column rule and a box, which makes four lines
    // and two boxes.
    QCOMPARE(rules.size(), 4);
    QCOMPARE(boxes.size(), 2);
    // The order of the two lines is left open: the one whose top and bottom are equal is the rule
    // under the row, the other the column rule.
    const QRectF under = rules.at(0).top() == rules.at(0).bottom() ? rules.at(0) : rules.at(1);
    const QRectF column = rules.at(0).top() == rules.at(0).bottom() ? rules.at(1) : rules.at(0);
    QVERIFY2(under.top() >= nameBottom - 0.01,
             qPrintable(QStringLiteral("%1 < %2").arg(under.top()).arg(nameBottom)));
    QCOMPARE(column.top(), nameTop);
    // The column rule and the box end exactly at the rule under the row. Drawn at the designed
    // height of 5 mm they would stop beside the first lines of the name.
    QCOMPARE(column.bottom(), under.top());
    QCOMPARE(boxes.at(0).bottom(), under.top());
    QVERIFY(secondRow >= under.top() - 0.01);
    // The next row keeps its designed height.
    QCOMPARE(boxes.at(1).height(), 5.0);
}

void TestReportEngine::keysPrintWholeOnOneLine_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");
    const QString ref = QStringLiteral("HQ/REG/2021/000585");
    // The box is 14 mm wide, too narrow for the reference on one line, so wrapping would break it
    // and cutting off would lose its end. Neither may happen to a key, whichever way its element
    // is set up.
    QTest::newRow("reference in a wrapping box too narrow")
        << R"({"text": "{rptItems.vName}", "at": [0, 0, 14, 5], "wrap": true})" << ref << ref;
    QTest::newRow("reference in a box that cuts off")
        << R"({"text": "{rptItems.vName}", "at": [0, 0, 14, 5]})" << ref << ref;
    QTest::newRow("long date in a wrapping box")
        << R"({"text": "{rptItems.dWhen|dd MMMM yyyy}", "at": [0, 0, 14, 5], "wrap": true})"
        << QStringLiteral("2028-09-28") << QStringLiteral("28 September 2028");
}

// A reference, a registration number or a date never breaks over two lines nor loses its end: it
// is printed on one line, narrowed to its box when it is wider, and read whole from the PDF.
void TestReportEngine::keysPrintWholeOnOneLine()
{
    QFETCH(QString, element);
    QFETCH(QString, value);
    QFETCH(QString, printed);
    // The element under test goes in at %1, beside a fixed text "next" in the same row. The file
    // is written again for each data row under the same name.
    const QString json = QStringLiteral(R"({
      "fields": {"rptItems.vName": "vName", "rptItems.dWhen": {"sql": "dWhen", "type": "date"}},
      "data": {"from": "rptItems"},
      "detail": {"height": 5, "elements": [%1, {"text": "next", "at": [20, 0, 20, 5]}]}})")
                             .arg(element);
    const QString path = m_dir.filePath(QStringLiteral("fixturekey.json"));
    QVERIFY(test::writeFile(path, json.toUtf8().constData()));
    QString error;
    const std::optional<ReportTemplate> t = ReportTemplate::load(path, &error);
    QVERIFY2(t, qPrintable(error));
    QVector<QVariant> row(t->fields.size());
    // One value fills both fields. A reference is no ISO date, so dWhen then holds an invalid
    // date, which does not matter because the element of that row prints the name.
    row[t->fields.indexOf(QStringLiteral("rptItems.vName"))] = value;
    row[t->fields.indexOf(QStringLiteral("rptItems.dWhen"))] = QDate::fromString(value, Qt::ISODate);
    ReportDocument doc;
    QVERIFY2(layoutRows(*t, {}, {row}, QDateTime(), &doc, &error), qPrintable(error));
    // Exactly two texts: a key broken over two lines would give three.
    QCOMPARE(doc.pageTexts(0), (QStringList{printed, QStringLiteral("next")}));
    const QString pdf = m_dir.filePath(QStringLiteral("key.pdf"));
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QVERIFY2(test::pdfText(pdf).contains(printed), qPrintable(test::pdfText(pdf)));
}

VEK_TEST_MAIN(TestReportEngine)
void TestReportEngine::plainLinesShapeAsTheTextLayoutDoes_data()
{
    // A row holds a whole list of texts and not one, so that a single shaper meets them one after
    // another and can use what it learnt from the earlier ones.
    QTest::addColumn<QStringList>("texts");
    // Kerned pairs, spaces between, digits and punctuation, letters of the Latin alphabets.
    QTest::newRow("plain") << QStringList{QStringLiteral("AVATAR WAY"),
                                          QStringLiteral("To Ty. Yo, LT V.A."),
                                          QStringLiteral("1,234,567.89"),
                                          QStringLiteral("Łódź Žižek Ærø Ørsted ß"),
                                          QStringLiteral("P.O. Box 17/4 \"Fly\" (r'f) {x}"),
                                          QStringLiteral("APP-2026-000123"),
                                          QStringLiteral("ff fi fl ffi")};
    // Lines the text layout shapes: a lone letter, spaces at an end or doubled, other scripts,
    // marks stacked on a letter, characters the font lacks, a soft hyphen, a no-break space.
    QTest::newRow("shaped otherwise") << QStringList{QStringLiteral("Y"),
                                                     QStringLiteral(" AV"),
                                                     QStringLiteral("AV "),
                                                     QStringLiteral("A  V"),
                                                     QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d AV"),
                                                     QString::fromUtf8("AV\xd7\xa9\xd7\x9c"),
                                                     QString::fromUtf8("Te\xcc\x81st"),
                                                     QString::fromUtf8("Tokyo \xe6\x9d\xb1\xe4\xba\xac"),
                                                     QString::fromUtf8("co\xc2\xad"
                                                                       "operate"),
                                                     QString::fromUtf8("10\xc2\xa0kg"),
                                                     QStringLiteral("tab\there")};
    // Lines of characters drawn at random from the plain ones, many sharing pairs learnt before.
    QStringList random;
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator gen(64);
    QString alphabet;
    // The printable ASCII characters, from the blank at 0x20 to 0x7e. As the blank is among them,
    // some texts start with a blank or have two together.
    for (char16_t c = 0x20; c < 0x7f; ++c)
        alphabet += QChar(c);
    alphabet += QString::fromUtf8("ÀÉÎÕÜàéîõüÿĀąČđĘğİıŁńŐœŘşŠţŦůŸźŽ");
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // bounded(14) gives 0 to 13, so a text has 2 to 15 characters.
        const int n = 2 + int(gen.bounded(14));
        for (int k = 0; k < n; ++k)
            text += alphabet.at(int(gen.bounded(alphabet.size())));
        random << text;
    }
    QTest::newRow("random") << random;
}

void TestReportEngine::plainLinesShapeAsTheTextLayoutDoes()
{
    QFETCH(QStringList, texts);
    QImage device(4, 4, QImage::Format_ARGB32);
    // 600 dots an inch, given in dots per metre: 600 / 0.0254 is about 23622.05, and adding 0.5
    // before the cut rounds to the nearest whole number.
    device.setDotsPerMeterX(int(600 / 0.0254 + 0.5));
    device.setDotsPerMeterY(device.dotsPerMeterX());
    for (const auto& [size, bold, italic] : {std::tuple{9.0, false, false}, std::tuple{8.0, true, false},
                                             std::tuple{11.5, false, true}, std::tuple{14.0, true, true}}) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setItalic(italic);
        // Hinting would fit the glyphs to the pixels of the device and change their widths with
        // the size; without it the widths scale evenly.
        font.setHintingPreference(QFont::PreferNoHinting);
        // One shaper for each font, since what it learns holds for that font, size and style
        // alone.
        LineShaper shaper(font, &device);
        QVERIFY(shaper.primary().isValid());
        // Twice: the second time from what the first taught the shaper.
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString& text : std::as_const(texts)) {
                // The expected line comes from shaping the whole text at once, the other from the
                // shaper, which may use what it knows from earlier texts.
                const ShapedLine expected = shapeMeasured(text, font, shaper.primary(), &device);
                const ShapedLine got = shaper.shape(text);
                const QByteArray what = (text + QStringLiteral(" / ") + font.toString()).toUtf8();
                // Compared for equality without any tolerance: either way of shaping may supply
                // the glyphs of a report, and the pages must not depend on which one did.
                QVERIFY2(got.advance == expected.advance, what.constData());
                QVERIFY2(got.glyphs == expected.glyphs, what.constData());
                QVERIFY2(got.x == expected.x, what.constData());
            }
        }
    }
}

#include "tst_reportengine.moc"
