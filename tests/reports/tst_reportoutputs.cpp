// What a report sent to the printer, a file or the mail comes out as: whole on whatever paper the
// print dialog ends with; a print that does not reach the printer says why and nothing else; a
// text file holds text; every file saved says where it went, and one left to the clerk to mail
// outlives the program.

#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/crptVekReg.h"
#include "reports/MasterReports.h"
#include "reports/ReportDialogs.h"
#include "shell/ReportControl.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace vek;

namespace {

// Formula text that run() gives to templates other than TCTRLIST. The date is fixed text so that
// the tests can search a page or a text file for exactly what was passed in.
const QString kOutputsTitle = QStringLiteral("Title='TALVENOR'");
const QString kOutputsPrintedOn = QStringLiteral("17/12/2025 10:11:12");

// The paper a dialog's answer leaves the printer on: a size, and the report's own orientation or
// the other one.
struct OutputPaper
{
    QPageSize::PageSizeId size = QPageSize::A4;
    // Relative to the orientation the printer has when the dialog opens: true turns a landscape
    // report's sheet to portrait and a portrait one's to landscape.
    bool otherOrientation = false;
};

// Where anything is drawn on a page image drawn at `dpi`, in millimetres from its top left corner;
// empty when the page is blank.
QRectF outputInk(const QImage& page, int dpi)
{
    // The bounds start inside out, so the first dark pixel sets all four; `right` still at -1
    // after the scan means no pixel was dark.
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // Each pixel is read as one byte of brightness, so the image has to be 8-bit greyscale;
        // another format would give wrong columns.
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            // Values of 200 and above count as paper, which leaves out the palest edges of
            // smoothed text.
            if (line[x] < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    const double mm = 25.4 / dpi;
    // The far edges take one pixel more because `right` and `bottom` are the indexes of the last
    // dark pixels. At 30 dpi a pixel is about 0.85 mm, so ink up to column 99 ends at 100 pixels,
    // about 84.7 mm.
    return QRectF(QPointF(left * mm, top * mm), QPointF((right + 1) * mm, (bottom + 1) * mm));
}

// The page size pdfinfo gives ("612 x 792 pts (letter)"), in points.
QSizeF outputPageSize(const QString& path)
{
    const QString size = test::pdfInfoValue(test::pdfInfo(path), QStringLiteral("Page size"));
    // "612 x 792 pts (letter)" splits into 612, x, 792, pts and (letter), so the width is part 0
    // and the height part 2. With fewer than three parts the result is an invalid size of -1 by
    // -1, which matches no sheet.
    const QStringList parts = size.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 3 ? QSizeF(parts.at(0).toDouble(), parts.at(2).toDouble()) : QSizeF();
}

} // namespace

// Lets OutputPaper be a column type for addColumn and QFETCH. The macro has to stand at global
// scope, after the type and before its first use in a table.
Q_DECLARE_METATYPE(OutputPaper)

class TestReportOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test repeats every test function for each row of this global table, on top of the
    // function's own rows. Files left in m_dir by one pass are still there in the next, which is
    // why tests remove their output before they start.
    void initTestCase_data() { test::addEngines(); }
    void init();
    void cleanup();

    void everyPrintedPageIsWholeOnThePaperTheDialogEndsWith_data();
    void everyPrintedPageIsWholeOnThePaperTheDialogEndsWith();
    void aPrintThatDoesNotReachThePrinterSaysWhy_data();
    void aPrintThatDoesNotReachThePrinterSaysWhy();
    void theTextFileDestinationWritesTextAndSaysWhere_data();
    void theTextFileDestinationWritesTextAndSaysWhere();
    void aTextFileKeepsItsColumnHeadingsApart();
    void aTextFileEndsRightAlignedValuesUnderTheirHeadings();
    void aMailedReportLeftToTheClerkOutlivesTheProgram_data();
    void aMailedReportLeftToTheClerkOutlivesTheProgram();

private:
    void addContractors(int count);
    // Runs `templateFile` to `destination`; the preview it opens, when it opens one, goes to
    // m_previews.
    bool run(const QString& templateFile, int destination, QString* error = nullptr);

    // Has to be declared before m_home, whose initialiser asks it for a path; members are built in
    // the order they are declared.
    QTemporaryDir m_dir;
    const test::DataHomeIn m_home{m_dir.filePath(QStringLiteral("data"))};
    // Filled by the catcher set up in initTestCase(). Tests expect exactly one entry after a run
    // to a window, so cleanup() has to close the previews between rows. A QPointer turns null if
    // its widget is deleted first.
    QList<QPointer<QWidget>> m_previews;
};

void TestReportOutputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A list laid out on Legal paper: the portrait list's template on the longer sheet.
    QString error;
    QFile portrait(report::ReportTemplate::find(QStringLiteral("mctrcat"), &error));
    QVERIFY2(portrait.open(QIODevice::ReadOnly), qPrintable(error));
    QByteArray legal = portrait.readAll();
    // The replacement below matches these exact bytes, spacing included. Without this check a
    // template written differently would pass through unchanged, and the Legal row would quietly
    // run on A4.
    QVERIFY(legal.contains("\"size\": \"A4\""));
    legal.replace("\"size\": \"A4\"", "\"size\": \"Legal\"");
    const QString templates = m_dir.filePath(QStringLiteral("templates"));
    QVERIFY(QDir().mkpath(templates));
    QVERIFY(test::writeFile(QDir(templates).filePath(QStringLiteral("mctrcatlegal.json")), legal));
    // The file written above has the base name that the Legal row asks for as
    // \Reports\mctrcatlegal.rpt.
    report::ReportTemplate::setSearchPath({templates});
    test::catchPreviews(m_previews);
}

void TestReportOutputs::init()
{
    // Done for each row, before signing in, because addContractors() numbers its rows from 1 every
    // time.
    test::useFreshDatabase();
    test::signIn();
}

void TestReportOutputs::cleanup()
{
    test::closePreviews(m_previews);
    // The mail test installs a launcher that holds a reference to one of its local variables.
    // cleanup() also runs after a failed check, so that launcher does not outlive the variable.
    report::setMailLauncher(nullptr);
}

void TestReportOutputs::addContractors(int count)
{
    // Adds REG/0001, REG/0002 and so on, the number padded to four digits; a count of 0 adds
    // nothing. The registration date falls in 2003, the year run() gives to TCTRLIST.
    for (int i = 1; i <= count; ++i)
        QVERIFY(cnVEK().exec(
            QStringLiteral(
                "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkCategoryId, "
                "bActive, dYearOfReg) VALUES ('LOC1', ?, ?, ?, 1, 1, '2003-01-31')"),
            {QStringLiteral("REG/%1").arg(i, 4, 10, QLatin1Char('0')), i,
             QStringLiteral("Contractor Number %1 Building and Civil Works Limited").arg(i)}));
}

bool TestReportOutputs::run(const QString& templateFile, int destination, QString* error)
{
    // One control serves all runs, and the tests read its page count and last document after run()
    // returns. The reset comes before the formulas, file and destination are set.
    crptVekReg& rpt = mainReportControl();
    rpt.ResetReport();
    if (templateFile.contains(QLatin1String("TCTRLIST"))) {
        // This template gets a year and no print time, so the printing test expects today's date
        // in its footer instead of kOutputsPrintedOn.
        rpt.ReportFormula(1) = QStringLiteral("ForYear='2003'");
    } else {
        rpt.ReportFormula(1) = kOutputsTitle;
        rpt.ReportFormula(2) = QStringLiteral("datetime='%1'").arg(kOutputsPrintedOn);
    }
    rpt.ReportFile = templateFile;
    rpt.ReportDestination = destination;
    DbError e;
    const bool ok = rpt.RunReport(&e);
    // The text is copied whether or not the report succeeded, so a caller can pass it straight to
    // QVERIFY2; a null pointer means the caller does not want it.
    if (error)
        *error = e.text;
    return ok;
}

void TestReportOutputs::everyPrintedPageIsWholeOnThePaperTheDialogEndsWith_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<int>("contractors");
    QTest::addColumn<OutputPaper>("paper");
    QTest::addColumn<bool>("fromPreview");
    // Templates are named by Windows-style paths, as the program's menus name them to the control.
    const QString portrait = QStringLiteral("\\Reports\\mctrcat.rpt");
    const QString landscape = QStringLiteral("\\Reports\\TCTRLIST.rpt");
    // With otherOrientation left at false the sheet keeps the report's own orientation, so the
    // same OutputPaper means portrait here and landscape in the TCTRLIST rows.
    QTest::newRow("a portrait list on Letter") << portrait << 0 << OutputPaper{QPageSize::Letter} << false;
    QTest::newRow("a portrait list on A4 landscape")
        << portrait << 0 << OutputPaper{QPageSize::A4, true} << false;
    QTest::newRow("a landscape list on Letter landscape")
        << landscape << 3 << OutputPaper{QPageSize::Letter} << false;
    QTest::newRow("a landscape list on A4 portrait")
        << landscape << 3 << OutputPaper{QPageSize::A4, true} << false;
    // 90 contractors are enough for several pages; the test insists on at least three, so that
    // pages after the first are checked as well.
    QTest::newRow("landscape pages on Letter landscape")
        << landscape << 90 << OutputPaper{QPageSize::Letter} << false;
    QTest::newRow("landscape pages on Letter portrait")
        << landscape << 90 << OutputPaper{QPageSize::Letter, true} << false;
    QTest::newRow("landscape pages on A4 as laid out")
        << landscape << 90 << OutputPaper{QPageSize::A4} << false;
    QTest::newRow("a Legal list on Letter")
        << QStringLiteral("\\Reports\\mctrcatlegal.rpt") << 0 << OutputPaper{QPageSize::Letter} << false;
    QTest::newRow("the preview's Print, landscape pages on Letter")
        << landscape << 90 << OutputPaper{QPageSize::Letter} << true;
    QTest::newRow("the preview's Print, a portrait list on A4 landscape")
        << portrait << 0 << OutputPaper{QPageSize::A4, true} << true;
}

// The print dialog starts on the report's paper, but the printer's own (a queue whose paper is
// Letter) or the user's choice in its properties may leave it on another sheet or in the other
// orientation: every page still comes out whole, its footer and page number included, centred on
// the sheet.
void TestReportOutputs::everyPrintedPageIsWholeOnThePaperTheDialogEndsWith()
{
    QFETCH(QString, templateFile);
    QFETCH(int, contractors);
    QFETCH(OutputPaper, paper);
    QFETCH(bool, fromPreview);
    addContractors(contractors);
    test::PrintQueues printers;
    const QString path = test::reportPdfPath(m_dir.path(), QStringLiteral("printed"));
    // Filled in while the print dialog is being answered and compared with the finished PDF
    // afterwards.
    QSizeF sheet; // in points, in the orientation the printer ends with
    test::Dialogs dialogs;
    test::answerPrintDialog(dialogs, [&](QPrinter* printer) {
        // Read before anything is changed, since the row's choice is relative to it.
        const QPageLayout::Orientation own = printer->pageLayout().orientation();
        // Printing into a PDF lets the test measure the pages; the paper is still whatever is set
        // below.
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(paper.size));
        // The two conditions are equal exactly when the sheet should be landscape. A portrait
        // report with otherOrientation false compares false with true and stays portrait; a
        // landscape one compares false with false and stays landscape; true reverses both.
        const QPageLayout::Orientation chosen = paper.otherOrientation == (own == QPageLayout::Portrait)
                                                    ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait;
        printer->setPageOrientation(chosen);
        // Taken after size and orientation are both set, so width and height are already swapped
        // for landscape: Letter gives 792 by 612.
        sheet = printer->pageLayout().fullRect(QPageLayout::Point).size();
    });
    test::Messages messages;
    int pages = 0;
    QString error;
    if (fromPreview) {
        // Opening the preview shows no print dialog; that comes when actPrint is triggered, so the
        // answer queued above is still waiting then.
        QVERIFY(run(templateFile, crptVekReg::Window));
        QCOMPARE(m_previews.size(), 1);
        auto* preview = qobject_cast<report::ReportPreview*>(m_previews.constFirst().data());
        QVERIFY(preview);
        pages = preview->document().pageCount();
        preview->actPrint->trigger();
    } else {
        QVERIFY2(run(templateFile, crptVekReg::Printer, &error), qPrintable(error));
        pages = mainReportControl().ReportPageCount();
    }
    // One dialog and no message: a print that works asks once and then stays silent.
    QCOMPARE(dialogs.shown(), 1);
    QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'|')));
    QVERIFY(pages >= (contractors > 50 ? 3 : 1));
    QCOMPARE(test::pdfPageCount(path), pages);
    const QSizeF printed = outputPageSize(path);
    // A difference under one point is allowed for rounding in the printed figures. The sheet in
    // the PDF must be the one the dialog ended with, not the report's own paper.
    QVERIFY2(std::abs(printed.width() - sheet.width()) < 1 && std::abs(printed.height() - sheet.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(printed.width()).arg(printed.height())));
    const bool list = templateFile.contains(QLatin1String("TCTRLIST"));
    const QString printedOn =
        list ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) : kOutputsPrintedOn;
    // The pages as laid out, on their own paper: what each printed page must show, scaled to fit the
    // sheet (which has no margins of its own here) and centred on it.
    const report::ReportDocument document =
        fromPreview ? qobject_cast<report::ReportPreview*>(m_previews.constFirst().data())->document()
                    : mainReportControl().lastDocument();
    // The same report written without a printer gives the reference for where ink belongs on each
    // page. The name is shared by all rows and is written anew in each.
    const QString laidOut = m_dir.filePath(QStringLiteral("laid-out.pdf"));
    QVERIFY2(document.writePdf(laidOut, &error), qPrintable(error));
    const QSizeF page = document.pageSizeMm();
    // Points to millimetres: 612 points / 72 * 25.4 is 215.9 mm.
    const QSizeF sheetMm = sheet * 25.4 / 72;
    // The tighter side decides the scale, so the page keeps its proportions. Legal portrait (215.9
    // by 355.6 mm) on Letter (215.9 by 279.4 mm) gives min(1, 0.786) = 0.786. The page is then
    // about 169.6 mm wide, and half of the spare width puts the corner at about 23.1 mm across and
    // 0 down.
    const double scale = std::min(sheetMm.width() / page.width(), sheetMm.height() / page.height());
    const QPointF corner((sheetMm.width() - page.width() * scale) / 2,
                         (sheetMm.height() - page.height() * scale) / 2);
    constexpr int kDpi = 30;
    const QList<QImage> printedPages = test::pdfPageImages(path, kDpi);
    const QList<QImage> laidOutPages = test::pdfPageImages(laidOut, kDpi);
    // Both lists are indexed by page number below, so their sizes have to be settled first.
    QCOMPARE(printedPages.size(), pages);
    QCOMPARE(laidOutPages.size(), pages);
    for (int p = 1; p <= pages; ++p) {
        // pdfText() takes page numbers from 1, while the image lists start at 0, hence p - 1
        // further down.
        const QString text = test::squeezed(test::pdfText(path, p, p));
        const QString where = QStringLiteral("page %1 of %2: %3").arg(p).arg(pages).arg(text);
        // These texts come from the footer and the body of the page. They show that the content is
        // in the file but not where it lies, which the ink comparison below settles.
        QVERIFY2(text.contains(QLatin1String("VEK Registration System")), qPrintable(where));
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages)), qPrintable(where));
        QVERIFY2(text.contains(QStringLiteral("Printed on ") + printedOn), qPrintable(where));
        QVERIFY2(text.contains(QLatin1String(list ? "Registered" : "Active")), qPrintable(where));
        const QRectF ink = outputInk(printedPages.at(p - 1), kDpi);
        const QRectF own = outputInk(laidOutPages.at(p - 1), kDpi);
        // Ink measured on the laid-out page is scaled from that page's corner and then moved by
        // the centring offset. In the Legal on Letter case, ink 10 mm from the left is expected at
        // 23.1 + 7.9, about 31 mm.
        const QRectF expected(corner + own.topLeft() * scale, own.size() * scale);
        // A little over two pixels at 30 dpi, which absorbs rounding in two separate renderings
        // but still shows a page that is cut off, unscaled or off centre.
        constexpr double kSlackMm = 2;
        QVERIFY2(std::abs(ink.left() - expected.left()) < kSlackMm &&
                     std::abs(ink.top() - expected.top()) < kSlackMm &&
                     std::abs(ink.right() - expected.right()) < kSlackMm &&
                     std::abs(ink.bottom() - expected.bottom()) < kSlackMm,
                 qPrintable(QStringLiteral("page %1: drawn over %2,%3 to %4,%5 mm; expected %6,%7 to %8,%9")
                                .arg(p)
                                .arg(ink.left())
                                .arg(ink.top())
                                .arg(ink.right())
                                .arg(ink.bottom())
                                .arg(expected.left())
                                .arg(expected.top())
                                .arg(expected.right())
                                .arg(expected.bottom())));
    }
}

void TestReportOutputs::aPrintThatDoesNotReachThePrinterSaysWhy_data()
{
    // The three states are met in order: the service before the print dialog opens, the queue once
    // the dialog is answered but before painting, and the job after painting. That is why
    // dialogShown and handedOver turn true one after the other down the table.
    QTest::addColumn<report::PrintState::Kind>("service"); // what the print service says of its printers
    QTest::addColumn<report::PrintState::Kind>("queue");
    QTest::addColumn<report::PrintState::Kind>("job");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<QString>("said"); // %1 names the printer
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("handedOver"); // painted for the printer (here: into its file)
    QTest::addColumn<bool>("unwritable"); // the printer's file cannot be made
    using K = report::PrintState::Kind;
    // Expected only where the print system gave a reason; rows with an empty reason expect the
    // bare message.
    const QString says = QStringLiteral("\nThe print system says: ");
    const QString rejecting = QStringLiteral("Rejecting Jobs");
    const QString refused = QStringLiteral("The printer or class is not accepting jobs.");
    // Every failure is tried both from the menu and from the preview, and the message has to be
    // the same.
    for (const bool preview : {false, true}) {
        const char* via = preview ? "the preview's Print" : "the report menu";
        QTest::addRow("%s: no printer set up", via)
            << K::NoPrinter << K::Ready << K::Ready << QString() << preview << report::texts::kNoPrinter
            << false << false << false;
        QTest::addRow("%s: the print service not running", via)
            << K::NotRunning << K::Ready << K::Ready << QString() << preview
            << report::texts::kServiceNotRunning << false << false << false;
        QTest::addRow("%s: a print service that does not answer", via)
            << K::NoAnswer << K::Ready << K::Ready << QString() << preview << report::texts::kServiceNoAnswer
            << false << false << false;
        // The service is ready when first asked, so the dialog opens; the stop shows only when the
        // queue is asked afterwards.
        QTest::addRow("%s: the print service stopped while the dialog was open", via)
            << K::Ready << K::NotRunning << K::Ready << QString() << preview
            << report::texts::kServiceNotRunning << true << false << false;
        QTest::addRow("%s: the printer gone while the dialog was open", via)
            << K::Ready << K::Gone << K::Ready << QString() << preview << report::texts::kPrinterGone << true
            << false << false;
        QTest::addRow("%s: a queue not accepting jobs", via)
            << K::Ready << K::NotAccepting << K::Ready << rejecting << preview
            << report::texts::kNotAccepting + says + rejecting << true << false << false;
        // The pages are painted and handed over before the refusal arrives, so handedOver is true
        // although the clerk is told of a failure.
        QTest::addRow("%s: a job the queue refused", via)
            << K::Ready << K::Ready << K::Refused << refused << preview
            << report::texts::kRefused + says + refused << true << true << false;
        QTest::addRow("%s: a job that never reached the queue", via)
            << K::Ready << K::Ready << K::Failed << QString() << preview << report::texts::kNotHandedOver
            << true << true << false;
        // All three states are ready here; the failure comes from the output path alone. The
        // message is the same as for a job that never reached the queue, but no file is left and
        // no job is answered.
        QTest::addRow("%s: a job that cannot be made", via)
            << K::Ready << K::Ready << K::Ready << QString() << preview << report::texts::kNotHandedOver
            << true << false << true;
    }
}

// The clerk is told in words why nothing was printed, and nothing else: no preview, no second box.
void TestReportOutputs::aPrintThatDoesNotReachThePrinterSaysWhy()
{
    QFETCH(report::PrintState::Kind, service);
    QFETCH(report::PrintState::Kind, queue);
    QFETCH(report::PrintState::Kind, job);
    QFETCH(QString, reason);
    QFETCH(bool, fromPreview);
    QFETCH(QString, said);
    QFETCH(bool, dialogShown);
    QFETCH(bool, handedOver);
    QFETCH(bool, unwritable);
    test::PrintQueues system;
    system->service = {service, {}};
    // One reason column serves both states: it belongs to the job when the job is not ready,
    // otherwise to the queue. "Rejecting Jobs" therefore goes to the queue, and the refusal text
    // goes to the job.
    system->queue = {queue, job == report::PrintState::Ready ? reason : QString()};
    system->job = {job, job == report::PrintState::Ready ? QString() : reason};
    // The folder in the unwritable path is never created, so the file cannot be opened.
    const QString path = m_dir.filePath(unwritable ? QStringLiteral("no such folder/refused.pdf")
                                                   : QStringLiteral("refused.pdf"));
    // A file left by an earlier row would make the check on handedOver pass or fail for the wrong
    // reason.
    QFile::remove(path);
    // Stays empty in rows where no print dialog opens, which is what the check on the name below
    // relies on.
    QString printerName;
    test::Dialogs dialogs;
    if (fromPreview) {
        // The preview has to open even when the service reports no printer; only its Print action
        // is expected to complain.
        QVERIFY(run(QStringLiteral("\\Reports\\mctrcat.rpt"), crptVekReg::Window));
        QCOMPARE(m_previews.size(), 1);
    } else {
        // Queued ahead of the print dialog's answer because the menu shows this dialog first. Any
        // other dialog is rejected, and the counts and message checks below then fail.
        dialogs.then([](QDialog* d) {
            auto* dlg = qobject_cast<frmMasterReport*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->cboDestination->setCurrentIndex(dlg->cboDestination->findText(QStringLiteral("Printer")));
            dlg->cmdOK->click();
            return int(QDialog::Accepted);
        });
    }
    test::answerPrintDialog(dialogs, [&](QPrinter* printer) {
        printerName = printer->printerName();
        printer->setOutputFileName(path);
    });
    test::Messages messages;
    if (fromPreview)
        qobject_cast<report::ReportPreview*>(m_previews.constFirst().data())->actPrint->trigger();
    else
        mnu_MstRep_Click(0);
    // From the menu the report's own dialog adds one: a refused job shows two dialogs there and
    // one from the preview, while a missing printer shows one and none.
    QCOMPARE(dialogs.shown(), (fromPreview ? 0 : 1) + (dialogShown ? 1 : 0));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text,
             said.contains(QLatin1String("%1")) ? said.arg(report::printerCaption(printerName)) : said);
    QCOMPARE(messages.last().icon, int(vb::Critical));
    if (!printerName.isEmpty())
        QVERIFY(messages.last().text.contains(printerName));
    QCOMPARE(QFile::exists(path), handedOver);
    // The outcome of a job is asked for once if pages were handed over, and not at all otherwise.
    QCOMPARE(system->jobsAnswered, handedOver ? 1 : 0);
    // From the menu no preview may open in place of the failed print; from the preview the one
    // already open stays the only one.
    QCOMPARE(m_previews.size(), fromPreview ? 1 : 0);
}

void TestReportOutputs::theTextFileDestinationWritesTextAndSaysWhere_data()
{
    QTest::addColumn<QString>("typed");    // the name typed in the save dialog
    QTest::addColumn<bool>("pdfFilter");   // the PDF kind chosen in the dialog
    QTest::addColumn<bool>("fromPreview"); // the preview's Save as PDF
    QTest::addColumn<QString>("written");  // the file's name
    QTest::addColumn<bool>("pdf");
    // Without an ending the chosen kind supplies it. An ending that was typed is kept as it is:
    // .pdf in either case gives a PDF, and any other, such as .lst, gives text.
    QTest::newRow("a name typed without an ending") << "listing" << false << false << "listing.txt" << false;
    QTest::newRow("a .txt name") << "listing.txt" << false << false << "listing.txt" << false;
    QTest::newRow("a .pdf name") << "listing.pdf" << false << false << "listing.pdf" << true;
    QTest::newRow("a .PDF name in capitals") << "listing.PDF" << false << false << "listing.PDF" << true;
    QTest::newRow("a name typed with another ending")
        << "listing.lst" << false << false << "listing.lst" << false;
    QTest::newRow("the PDF kind chosen, a name without an ending")
        << "listing" << true << false << "listing.pdf" << true;
    QTest::newRow("the preview's Save as PDF") << "listing" << false << true << "listing.pdf" << true;
}

// The Text File destination offers text first and writes text unless a PDF is asked for; every
// file saved, there or from the preview, is named to the clerk where it went.
void TestReportOutputs::theTextFileDestinationWritesTextAndSaysWhere()
{
    QFETCH(QString, typed);
    QFETCH(bool, pdfFilter);
    QFETCH(bool, fromPreview);
    QFETCH(QString, written);
    QFETCH(bool, pdf);
    addContractors(2);
    // Named after the row, with hyphens for spaces, and emptied first, so the folder listing below
    // can be compared with a single expected file.
    QDir folder(m_dir.filePath(QStringLiteral("saved-%1").arg(QTest::currentDataTag()).replace(u' ', u'-')));
    folder.removeRecursively();
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    QStringList filters;
    QString offered;
    test::Dialogs dialogs;
    dialogs.then([&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd)
            return int(QDialog::Rejected);
        // Both values are read before selectFile() replaces the offered name, and while the dialog
        // still exists.
        filters = fd->nameFilters();
        offered = QFileInfo(fd->selectedFiles().value(0)).fileName();
        if (pdfFilter) {
            // The user picks the kind from the dialog's list, as with the keyboard.
            auto* kinds = fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // fileTypeCombo is the list inside Qt's own file dialog. A native dialog has no such
            // child, and the save is then cancelled.
            if (!kinds)
                return int(QDialog::Rejected);
            kinds->setFocus();
            // One step down moves from the text kind to the PDF kind, which relies on the filter
            // order compared below.
            QTest::keyClick(kinds, Qt::Key_Down);
        }
        fd->selectFile(folder.filePath(typed));
        return int(QDialog::Accepted);
    });
    test::Messages messages;
    if (fromPreview) {
        QVERIFY(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::Window));
        QCOMPARE(m_previews.size(), 1);
        qobject_cast<report::ReportPreview*>(m_previews.constFirst().data())->actSavePdf->trigger();
    } else {
        QString error;
        QVERIFY2(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::File, &error), qPrintable(error));
    }
    QCOMPARE(dialogs.shown(), 1);
    const QString path = folder.filePath(written);
    // The exact list catches a missing or doubled ending as well as any extra file left beside the
    // report.
    QCOMPARE(folder.entryList(QDir::Files), QStringList{written});
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, report::texts::kSavedAs.arg(QDir::toNativeSeparators(path)));
    if (fromPreview) {
        QCOMPARE(filters, QStringList{report::texts::kPdfFilter});
    } else {
        QCOMPARE(filters, (QStringList{report::texts::kTextFilter, report::texts::kPdfFilter}));
        QVERIFY2(offered.endsWith(QLatin1String(".txt")), qPrintable(offered));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The kind is judged by the PDF signature at the start of the content, not by the file's name.
    QCOMPARE(bytes.startsWith("%PDF"), pdf);
    const QString text = pdf ? test::pdfText(path) : QString::fromUtf8(bytes);
    QVERIFY2(text.contains(QLatin1String("REG/0002")) &&
                 text.contains(QLatin1String("REGISTERED CONTRACTORS")),
             qPrintable(text));
}

// The headings of a text file's columns stand apart as the columns do, each readable on its own.
void TestReportOutputs::aTextFileKeepsItsColumnHeadingsApart()
{
    addContractors(2);
    const QString path = m_dir.filePath(QStringLiteral("columns.txt"));
    QFile::remove(path);
    test::Dialogs dialogs;
    test::saveReportAs(dialogs, path);
    test::Messages messages;
    QVERIFY(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::File));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString headings;
    QString row;
    for (const QString& line : lines) {
        // The lines are kept untrimmed so that positions in the heading line and in the first
        // contractor's row can be compared directly.
        if (headings.isEmpty() && line.contains(QLatin1String("Registration No.")))
            headings = line;
        if (row.isEmpty() && line.trimmed().startsWith(QLatin1String("REG/0001")))
            row = line;
    }
    const QString shown = lines.join(QLatin1Char('\n'));
    QVERIFY2(
        QRegularExpression(QStringLiteral("Registration No\\. {2,}Name {2,}Address {2,}Type {2,}Class {2,}"
                                          "Category {2,}Region {2,}Registered"))
            .match(headings)
            .hasMatch(),
        qPrintable(shown));
    // Each heading stands over its column.
    QCOMPARE(headings.indexOf(QLatin1String("Registration No.")), row.indexOf(QLatin1String("REG/0001")));
    // A row that was not found would give -1 here, which cannot equal the position of a heading
    // already matched above.
    QCOMPARE(headings.indexOf(QLatin1String("Name")), row.indexOf(QLatin1String("Contractor Number 1")));
    QCOMPARE(headings.indexOf(QLatin1String("Category")), row.indexOf(QLatin1String("local")));
}

// Amounts of every length end where their heading ends, as on the page, and so does the page
// number under the date the report was printed.
void TestReportOutputs::aTextFileEndsRightAlignedValuesUnderTheirHeadings()
{
    test::sql(QStringLiteral("INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES "
                             "(1, 'Building Works', 'Y', 0)"));
    test::sql(
        QStringLiteral("INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'Class One', "
                       "'Y'), (2, 'Class Two', 'Y'), (3, 'Class Three', 'Y')"));
    // The three amounts print as 1,500,000.00, 250.50 and 7.00, which are 12, 6 and 4 characters
    // long. Aligned at the left their ends would differ by up to 8 columns. None of them occurs
    // inside another, so each search finds its own line.
    test::sql(QStringLiteral(
        "INSERT INTO regClassLimit (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date, vfkCurrency, "
        "nLimitAmt) "
        "VALUES ('LOC1', 1, 1, '2004-01-01', 'USD', 1500000), ('LOC1', 1, 2, '2004-01-01', 'USD', 250.5), "
        "('LOC1', 1, 3, '2004-01-01', 'USD', 7)"));
    const QString path = m_dir.filePath(QStringLiteral("amounts.txt"));
    QFile::remove(path);
    test::Dialogs dialogs;
    test::saveReportAs(dialogs, path);
    test::Messages messages;
    QVERIFY(run(QStringLiteral("\\Reports\\MClsLmt.rpt"), crptVekReg::File));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString shown = lines.join(QLatin1Char('\n'));
    // The column just past `text` on the first line that holds it; -1 when none does.
    const auto endOf = [&](const QString& text) {
        // A text of 4 characters found at column 60 gives 64. Comparing ends rather than starts is
        // what shows alignment at the right.
        for (const QString& line : lines)
            if (const qsizetype at = line.indexOf(text); at >= 0)
                return at + text.size();
        // The cast keeps both returns of the same type, as a lambda with a deduced return type
        // requires.
        return qsizetype(-1);
    };
    const qsizetype heading = endOf(QStringLiteral("Limit (millions)"));
    // Checked first, because a missing heading and a missing amount would both give -1 and so
    // compare equal.
    QVERIFY2(heading > 0, qPrintable(shown));
    for (const char* amount : {"1,500,000.00", "250.50", "7.00"})
        QVERIFY2(endOf(QLatin1String(amount)) == heading, qPrintable(QLatin1String(amount) + u'\n' + shown));
    const qsizetype printedOn = endOf(QStringLiteral("Printed on ") + kOutputsPrintedOn);
    QVERIFY2(printedOn > 0 && endOf(QStringLiteral("Page 1 of 1")) == printedOn, qPrintable(shown));
}

void TestReportOutputs::aMailedReportLeftToTheClerkOutlivesTheProgram_data()
{
    QTest::addColumn<bool>("failedSave"); // a save that failed came after the one that worked
    QTest::newRow("the folder of the last report saved") << false;
    QTest::newRow("a failed save since leaves it the folder") << true;
}

// With no mail program to take it, the report is left to the clerk to attach: it is kept where it
// outlives the program, in the folder of the last report saved (not the folder of a save that
// failed), and the message names it there.
void TestReportOutputs::aMailedReportLeftToTheClerkOutlivesTheProgram()
{
    QFETCH(bool, failedSave);
    addContractors(2);
    const QString folder = m_dir.filePath(QStringLiteral("kept"));
    // Starting from an empty folder makes the count of PDF files at the end exact.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    {
        // A report saved there first: the folder the clerk last saved to.
        test::Dialogs dialogs;
        // A text file, so it sets the folder but is not counted among the PDFs below. The block
        // ends the life of its dialogs and messages before the mail run counts its own.
        test::saveReportAs(dialogs, QDir(folder).filePath(QStringLiteral("first.txt")));
        test::Messages messages;
        QVERIFY(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::File));
    }
    if (failedSave) {
        // A folder no one may write in, root included.
        test::Dialogs dialogs;
        test::saveReportAs(dialogs, QStringLiteral("/proc/refused.txt"));
        test::Messages messages;
        QString error;
        QVERIFY(!run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::File, &error));
        QVERIFY(!error.isEmpty());
    }
    QString handed;
    // Returning false means that no mail program took the report. The path is kept so the test can
    // check that the file offered to the launcher is gone afterwards.
    report::setMailLauncher([&](const QString& pdf, const QString&) {
        handed = pdf;
        return false;
    });
    test::Messages messages;
    QString error;
    QVERIFY2(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::Email, &error), qPrintable(error));
    QCOMPARE(messages.count(), 1);
    // section() counts from 0, so this is the second line of the message, where the path stands.
    // Putting it back into the full text on the next line proves that nothing else was on that
    // line.
    const QString kept = messages.last().text.section(QLatin1Char('\n'), 1, 1);
    QCOMPARE(messages.last().text, report::texts::kEmailSavedAs.arg(kept));
    // Holds after the failed save too: only a save that worked may change the remembered folder.
    QCOMPARE(QFileInfo(kept).absolutePath(), QDir(folder).absolutePath());
    QVERIFY(QFileInfo(kept).fileName().endsWith(QLatin1String(".pdf")));
    QVERIFY(!QFile::exists(handed));
    QVERIFY2(QFile::exists(kept), qPrintable(kept));
    QVERIFY(test::pdfText(kept).contains(QLatin1String("REG/0002")));
    // A second one beside it takes a name of its own.
    QVERIFY(run(QStringLiteral("\\Reports\\TCTRLIST.rpt"), crptVekReg::Email));
    // The launcher still declines, so the second report is kept as well; two files show that it
    // did not overwrite the first.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
}

// The moc file has to be included below because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
VEK_TEST_MAIN(TestReportOutputs)
#include "tst_reportoutputs.moc"
