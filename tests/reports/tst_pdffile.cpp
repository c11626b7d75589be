#include "ReportTestSupport.h"
#include "TestSupport.h"

#include "platform/report/PdfFile.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every kind of drawing a report page holds: a centred bold title, right-aligned numbers, names
// that wrap, a key narrowed to its box, a date in a serif face, rules, and boxes filled (one with a
// see-through colour) and outlined.
const char* kPdfFileWriters = R"({
  "title": "Writers Compared",
  "page": {"size": "A4", "margins": [15, 10, 15, 10]},
  "styles": {"heading": {"bold": true, "size": 12, "color": "#1f3864"},
             "slanted": {"bold": true, "italic": true},
             "serif": {"family": "Liberation Serif", "italic": true, "color": "#555555"}},
  "fields": {
    "rptItems.npItemId": {"sql": "npItemId", "type": "int"},
    "rptItems.vName": "vName",
    "rptItems.vKey": "vKey"
  },
  "data": {"from": "rptItems"},
  "pageHeader": {"height": 12, "elements": [
    {"text": "Contractors registered", "at": [0, 0, 180, 7], "align": "center", "style": "heading"},
    {"line": [0, 9, 180, 9], "width": 0.5, "color": "#1f3864"}]},
  "detail": {"height": 6, "elements": [
    {"box": [0, 0, 180, 6], "width": 0, "fill": "#e4e9f2"},
    {"text": "{rptItems.npItemId}", "at": [0, 0, 12, 5], "align": "right"},
    {"text": "{rptItems.vName}", "at": [15, 0, 60, 5], "wrap": true},
    {"text": "{rptItems.vKey}", "at": [78, 0, 22, 5]},
    {"text": "Registered 28 September 2028", "at": [102, 0, 50, 5], "style": "serif", "align": "center"},
    {"box": [155, 0.5, 20, 4], "width": 0.2, "color": "#808080", "fill": "#601f3864"},
    {"line": [0, 6, 180, 6], "width": 0.1, "color": "#a0a0a0"},
    {"line": [153, 0, 153, 6], "width": 0}]},
  "pageFooter": {"height": 8, "elements": [
    {"text": "Page {PageNumber} of {TotalPageCount}", "at": [0, 2, 180, 5], "align": "right"}]}
})";

// The same with a face of no TrueType outlines (CFF or Type 1 on every machine with the URW fonts).
const char* kPdfFileCff = R"({
  "title": "Another Face",
  "styles": {"default": {"family": "C059", "size": 10}},
  "fields": {"rptItems.vName": "vName"},
  "data": {"from": "rptItems"},
  "detail": {"height": 6, "elements": [{"text": "{rptItems.vName}", "at": [0, 0, 150, 5]}]}
})";

// Names whose letters the default face has, and names it lacks (drawn in a face that stands in).
const QStringList kPdfFileLatinNames = {
    QStringLiteral("Talvenor Building and Civil Engineering Contractors Limited of the Northern Region"),
    QStringLiteral("Ängström & Zoë Élan Works"), QStringLiteral("Office fittings, affine fixtures"),
    QStringLiteral("AVA WAVE Ltd")};
const QStringList kPdfFileOtherScripts = {
    QStringLiteral("Αλέξανδρος Παπαδόπουλος ΑΕ"), QStringLiteral("Строительная компания Север"),
    QStringLiteral("شركة البناء الحديث"), QStringLiteral("東京建設株式会社")};

// The pages of the writers' template with `rows` rows, names taken in turn from `names`.
bool pdfFileLayOut(const QByteArray& json, const QStringList& names, int rows,
                   vek::report::ReportDocument* doc, const QString& folder)
{
    const QString path = folder + QStringLiteral("/pdffile-template.json");
    if (!vek::test::writeFile(path, json))
        return false;
    QString error;
    const std::optional<vek::report::ReportTemplate> t = vek::report::ReportTemplate::load(path, &error);
    if (!t) {
        qWarning() << error;
        return false;
    }
    const int id = int(t->fields.indexOf(QStringLiteral("rptItems.npItemId")));
    const int name = int(t->fields.indexOf(QStringLiteral("rptItems.vName")));
    const int key = int(t->fields.indexOf(QStringLiteral("rptItems.vKey")));
    QList<QVector<QVariant>> data;
    for (int n = 1; n <= rows; ++n) {
        QVector<QVariant> row(t->fields.size());
        if (id >= 0)
            row[id] = qlonglong(n);
        row[name] = names.at((n - 1) % names.size());
        if (key >= 0)
            row[key] = QStringLiteral("HQ/REG/2021/%1").arg(n, 6, 10, QLatin1Char('0'));
        data << row;
    }
    if (!vek::report::layoutRows(*t, {}, data, QDateTime(), doc, &error)) {
        qWarning() << error;
        return false;
    }
    return true;
}

// Where a test writes the PDF `name`: in the folder VEK_REPORT_OUTPUT_DIR names, to look at the
// pages afterwards, else in `folder`.
QString pdfFilePath(const QString& folder, const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("VEK_REPORT_OUTPUT_DIR")
                            ? qEnvironmentVariable("VEK_REPORT_OUTPUT_DIR")
                            : folder;
    return dir + QLatin1Char('/') + name;
}

// Runs a poppler tool; its standard output.
QString pdfFileTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPdfFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bothWritersDrawTheSamePages_data();
    void bothWritersDrawTheSamePages();
    void fontsAreEmbeddedAsSubsetsWithTheirText();
    void aLongPdfIsSoundOnEveryPage_data();
    void aLongPdfIsSoundOnEveryPage();
    void whatTheWriterCannotDrawIsDrawnByQtsWriter_data();
    void whatTheWriterCannotDrawIsDrawnByQtsWriter();
    void glyphStringsAndShiftsAreWrittenExactly();

private:
    QTemporaryDir m_dir;
};

void TestPdfFile::init()
{
    QVERIFY(m_dir.isValid());
}

void TestPdfFile::cleanup()
{
    vek::report::setPdfThreads(-1);
    vek::report::setPdfBuilders(-1);
    vek::report::PdfFontSet::setRefusedFamily(QString());
}

void TestPdfFile::bothWritersDrawTheSamePages_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("builders");
    QTest::addColumn<bool>("slanted"); // names in bold italic
    QTest::newRow("wrapped and narrowed texts, rules and boxes") << kPdfFileLatinNames << 60 << 2 << false;
    QTest::newRow("the same built on one thread") << kPdfFileLatinNames << 60 << 1 << false;
    // Letters whose glyph ids hold the bytes a string of glyphs escapes: E, F, y, *, and ' (a line
    // feed) beside them.
    QTest::newRow("glyphs written with escapes")
        << QStringList{QStringLiteral("FEY* Energy (Pty) Ltd"), QStringLiteral("O'Neill & Fry *Yard*")} << 20
        << 2 << false;
    QTest::newRow("names in faces that stand in") << kPdfFileOtherScripts << 12 << 3 << false;
    // The stand-in face of the Chinese name has neither bold nor italic: both are made from it.
    QTest::newRow("bold italic names, in faces that stand in too")
        << kPdfFileLatinNames + kPdfFileOtherScripts << 16 << 2 << true;
}

// The program's own PDF and the one Qt's writer draws of the same document look the same: every
// page, drawn at 100 dpi, differs in a few pixels at most, and by little (antialiasing at the
// edges of glyphs): a glyph moved by a pixel, another glyph or a rule drawn otherwise differs in
// hundreds.
void TestPdfFile::bothWritersDrawTheSamePages()
{
    QFETCH(QStringList, names);
    QFETCH(int, rows);
    QFETCH(int, builders);
    QFETCH(bool, slanted);
    QByteArray json = kPdfFileWriters;
    if (slanted)
        json.replace(R"("wrap": true})", R"("wrap": true, "style": "slanted"})");
    vek::report::ReportDocument doc;
    QVERIFY(pdfFileLayOut(json, names, rows, &doc, m_dir.path()));
    QVERIFY(doc.pageCount() >= 1);
    const QString own = pdfFilePath(m_dir.path(), QStringLiteral("own.pdf"));
    const QString qt = pdfFilePath(m_dir.path(), QStringLiteral("qt.pdf"));
    QString error;
    vek::report::setPdfBuilders(builders);
    QVERIFY2(doc.writePdf(own, &error), qPrintable(error));
    vek::report::setPdfThreads(1);
    QVERIFY2(doc.writePdf(qt, &error), qPrintable(error));
    // Each file is the writer's own.
    QCOMPARE(vek::test::pdfInfoValue(vek::test::pdfInfo(own), QStringLiteral("Producer")),
             QStringLiteral("VEK Registration System"));
    QVERIFY(vek::test::pdfInfoValue(vek::test::pdfInfo(qt), QStringLiteral("Producer")).startsWith("Qt"));
    const QList<QImage> ownPages = vek::test::pdfPageImages(own, 100);
    const QList<QImage> qtPages = vek::test::pdfPageImages(qt, 100);
    QCOMPARE(ownPages.size(), doc.pageCount());
    QCOMPARE(qtPages.size(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QImage& a = ownPages.at(p);
        const QImage& b = qtPages.at(p);
        QCOMPARE(a.size(), b.size());
        int differing = 0;
        int far = 0; // by more than a quarter of the grey scale
        int inked = 0;
        std::array<int, 9> histogram = {};
        QImage diff(a.size(), QImage::Format_Grayscale8); // eight times the difference, dark on white
        for (int y = 0; y < a.height(); ++y) {
            const uchar* ra = a.constScanLine(y);
            const uchar* rb = b.constScanLine(y);
            for (int x = 0; x < a.width(); ++x) {
                const int d = std::abs(int(ra[x]) - int(rb[x]));
                differing += d > 0;
                ++histogram[size_t(std::min(8, d / 8))];
                diff.scanLine(y)[x] = uchar(255 - std::min(255, d * 8));
                far += d > 64;
                inked += rb[x] < 128;
            }
        }
        qInfo("page %d: %d pixels inked, %d differ, %d by more than 64 (%d %d %d %d %d %d %d %d %d)", p + 1,
              inked, differing, far, histogram[0], histogram[1], histogram[2], histogram[3], histogram[4],
              histogram[5], histogram[6], histogram[7], histogram[8]);
        if (qEnvironmentVariableIsSet("VEK_REPORT_OUTPUT_DIR"))
            diff.save(
                pdfFilePath(m_dir.path(),
                            QStringLiteral("writers-%1-page%2.png").arg(QTest::currentDataTag()).arg(p + 1)));
        QVERIFY2(inked > 1000, "the page holds something to compare");
        QVERIFY2(far <= 8, qPrintable(QStringLiteral("page %1: %2 pixels").arg(p + 1).arg(far)));
        const int visibly = a.width() * a.height() - histogram[0]; // by 8 grey levels or more
        QVERIFY2(visibly <= inked / 20,
                 qPrintable(QStringLiteral("page %1: %2 of %3 pixels").arg(p + 1).arg(visibly).arg(inked)));
    }
    // A reader reads the same text from both.
    QCOMPARE(vek::test::pdfText(own), vek::test::pdfText(qt));
}

// Every face the pages draw with is embedded once, as a subset of the glyphs used, with the map
// that gives their text back: a search finds the names in every script.
void TestPdfFile::fontsAreEmbeddedAsSubsetsWithTheirText()
{
    vek::report::ReportDocument doc;
    QVERIFY(
        pdfFileLayOut(kPdfFileWriters, kPdfFileLatinNames + kPdfFileOtherScripts, 80, &doc, m_dir.path()));
    const QString pdf = m_dir.filePath(QStringLiteral("fonts.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    const QStringList lines =
        pdfFileTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QStringList faces;
    for (const QString& line : lines) {
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(cells.size() >= 9, qPrintable(line));
        // name, type (two words), encoding, emb, sub, uni, object id
        QCOMPARE(cells.at(1) + QLatin1Char(' ') + cells.at(2), QStringLiteral("CID TrueType"));
        QCOMPARE(cells.at(3), QStringLiteral("Identity-H"));
        QCOMPARE(cells.mid(4, 3), (QStringList{"yes", "yes", "yes"}));
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\w")).match(cells.at(0)).hasMatch(),
                 qPrintable(cells.at(0)));
        faces << cells.at(0).mid(7);
    }
    // The default face, its bold, the serif italic and the faces that stand in for the others,
    // each once.
    QVERIFY2(faces.contains(QStringLiteral("LiberationSans")), qPrintable(faces.join(',')));
    QVERIFY2(faces.contains(QStringLiteral("LiberationSans-Bold")), qPrintable(faces.join(',')));
    QVERIFY2(faces.contains(QStringLiteral("LiberationSerif-Italic")), qPrintable(faces.join(',')));
    QVERIFY2(faces.size() >= 5, qPrintable(faces.join(',')));
    QCOMPARE(QSet<QString>(faces.cbegin(), faces.cend()).size(), faces.size());
    const QString text = vek::test::squeezed(vek::test::pdfText(pdf));
    for (const QString& name :
         kPdfFileLatinNames.mid(1) + kPdfFileOtherScripts.mid(0, 2) + QStringList{kPdfFileOtherScripts.at(3)})
        QVERIFY2(text.contains(name), qPrintable(name));
    QVERIFY2(text.contains(QStringLiteral("HQ/REG/2021/000080")), qPrintable(text));
    // The subsets hold few glyphs: far smaller than the faces they come from.
    QVERIFY2(QFileInfo(pdf).size() < 400 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
}

void TestPdfFile::aLongPdfIsSoundOnEveryPage_data()
{
    QTest::addColumn<int>("builders");
    QTest::newRow("one thread builds the pages") << 1;
    QTest::newRow("four threads build them") << 4;
}

// A PDF of hundreds of pages, built on several threads and written as they come, has every page in
// its place: the reader counts them all, finds no fault in the file, draws each page and reads each
// page's own rows and number.
void TestPdfFile::aLongPdfIsSoundOnEveryPage()
{
    QFETCH(int, builders);
    vek::report::setPdfBuilders(builders);
    vek::report::ReportDocument doc;
    QVERIFY(pdfFileLayOut(kPdfFileWriters, kPdfFileLatinNames.mid(1), 7000, &doc, m_dir.path()));
    const int pages = doc.pageCount();
    QVERIFY2(pages > 150, qPrintable(QString::number(pages)));
    const QString pdf = m_dir.filePath(QStringLiteral("long.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QString complaints;
    const QString info = vek::test::pdfInfo(pdf, &complaints);
    QCOMPARE(complaints, QString());
    QCOMPARE(vek::test::pdfInfoValue(info, QStringLiteral("Pages")), QString::number(pages));
    QCOMPARE(vek::test::pdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Writers Compared"));
    QVERIFY2(vek::test::pdfInfoValue(info, QStringLiteral("Page size")).contains(QLatin1String("(A4)")),
             qPrintable(info));
    QCOMPARE(vek::test::pdfInfoValue(info, QStringLiteral("Creator")),
             QStringLiteral("VEK Registration System"));
    QCOMPARE(vek::test::pdfStructureProblems(pdf), QString());
    QCOMPARE(vek::test::pdfPageImages(pdf, 8).size(), pages);
    const QStringList texts = vek::test::pdfText(pdf).split(QLatin1Char('\f'));
    QVERIFY(texts.size() >= pages);
    for (int p = 0; p < pages; ++p) {
        const QStringList printed = doc.pageTexts(p);
        const QString text = vek::test::squeezed(texts.at(p));
        QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)), qPrintable(text));
        // The page's first and last key, as the layout put them on the page.
        QStringList keys;
        for (const QString& s : printed)
            if (s.startsWith(QLatin1String("HQ/REG/")))
                keys << s;
        QVERIFY(!keys.isEmpty());
        QVERIFY2(text.contains(keys.constFirst()) && text.contains(keys.constLast()),
                 qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }
}

// A page's glyphs are written as their two bytes in a string: the bytes a reader would take for the
// string's end, an escape or an end of line are escaped, the rest written as they are; a shift
// between glyphs of exactly half a unit rounds away from zero, as the positions' numbers do.
void TestPdfFile::glyphStringsAndShiftsAreWrittenExactly()
{
    vek::report::PdfUsage usage;
    vek::report::PdfContent content(842, &usage);
    const vek::report::TrueTypeTables tables; // no advances: every glyph's width is 0
    // A 1000 mm em: a glyph 0.5 mm left of the pen is a shift of 0.5 (1), then one 1.5 mm right of
    // the pen -1.5 (-2).
    const quint32 ids[] = {0x0d28, 0x295c, 0x0a41, 0x0001, 0x0002};
    const double x[] = {10, 10, 10, 9.5, 10.5};
    const double y[] = {20, 20, 20, 20, 20};
    content.glyphs(0, tables, 1000, ids, x, y, 5, 1, 10, qRgb(0, 0, 0));
    QByteArray deflated = content.takeDeflated();
    QVERIFY(!deflated.isEmpty());
    // qUncompress takes the size ahead of zlib's stream; a guess too small is grown.
    const QByteArray ops = qUncompress(QByteArray("\0\0\0\x01", 4) + deflated);
    const QByteArray expected =
        QByteArray("1 0 0 -1 10 20 Tm [(\\r\\(\\)\\\\\n") + QByteArray("A)1(\0\x01)-2(\0\x02)] TJ\n", 18);
    QVERIFY2(ops.contains(expected), qPrintable(QString::fromLatin1(ops.toPercentEncoding(" []()-\\/"))));
    for (const quint32 id : ids)
        QVERIFY(id < usage.glyphs.at(0).size() && usage.glyphs.at(0).at(id));
}

void TestPdfFile::whatTheWriterCannotDrawIsDrawnByQtsWriter_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("refused"); // a family declared unfit to embed
    QTest::addColumn<QString>("producer");
    const QByteArray writers(kPdfFileWriters);
    QTest::newRow("a face of CFF or Type 1 outlines") << QByteArray(kPdfFileCff) << QString() << "Qt";
    QTest::newRow("a TrueType face declared unfit") << writers << "Liberation Serif"
                                                    << "Qt";
    QTest::newRow("another TrueType face declared unfit") << writers << "DejaVu Sans"
                                                          << "VEK";
    QByteArray underlined = writers;
    underlined.replace(R"("heading": {"bold": true,)", R"("heading": {"bold": true, "underline": true,)");
    QVERIFY(underlined != writers);
    QTest::newRow("an underlined style") << underlined << QString() << "Qt";
}

// A face whose glyphs cannot be embedded as a TrueType subset, or a style with lines under or
// through its text, has the whole document drawn by Qt's writer instead: the file holds every
// page and its text, and nothing of a first attempt.
void TestPdfFile::whatTheWriterCannotDrawIsDrawnByQtsWriter()
{
    QFETCH(QByteArray, layout);
    QFETCH(QString, refused);
    QFETCH(QString, producer);
    vek::report::PdfFontSet::setRefusedFamily(refused);
    vek::report::ReportDocument doc;
    const QStringList names = {QStringLiteral("Contractor 1 of a face of its own"),
                               QStringLiteral("Talvenor Building Works")};
    QVERIFY(pdfFileLayOut(layout, names, 70, &doc, m_dir.path()));
    QVERIFY(doc.pageCount() >= 2);
    const QString pdf = m_dir.filePath(QStringLiteral("fallback.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    QString complaints;
    const QString info = vek::test::pdfInfo(pdf, &complaints);
    QCOMPARE(complaints, QString());
    QVERIFY2(vek::test::pdfInfoValue(info, QStringLiteral("Producer")).startsWith(producer),
             qPrintable(info));
    QCOMPARE(vek::test::pdfInfoValue(info, QStringLiteral("Pages")), QString::number(doc.pageCount()));
    QCOMPARE(vek::test::pdfStructureProblems(pdf), QString());
    const QString text = vek::test::squeezed(vek::test::pdfText(pdf));
    for (const QString& name : names)
        QVERIFY2(text.contains(name), qPrintable(text));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("fallback.pdf*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("fallback.pdf")});
}

VEK_TEST_MAIN(TestPdfFile)
#include "tst_pdffile.moc"
