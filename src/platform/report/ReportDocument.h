#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTemporaryFile>
#include <QVector>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;

namespace vek::report {

class ReportText;

// One drawing operation of a laid-out page, in millimetres from the page's top left corner.
struct ReportOp
{
    enum Kind : quint8
    {
        Text,
        Line,
        Box
    };
    Kind kind = Text;
    quint8 align = 0;   // Text: 0 left, 1 centre, 2 right
    quint16 style = 0;  // Text: index into the document's fonts
    float penWidth = 0; // Line, Box (mm)
    QRgb color = 0xff000000;
    QRgb fill = 0;          // Box: 0 for none
    float textWidth = 0;    // Text: the text's width (mm), as laid out
    qint32 shaped = -1;     // Text: index of its glyphs among the document's shaped texts; -1: draw the text
    bool pageCount = false; // Text: holds kPageCountMark, measured when the page is read
    QRectF rect;            // Text: the line's box; Line: from topLeft to bottomRight; Box: the box
    QString text;
    // Text: the glyphs the text was shaped into when it was measured (indexes into its style's
    // font) and where each starts on the baseline, in pixels of the shaping resolution. Empty: the
    // op draws its shaped text, or shapes its text when drawn.
    QVector<quint32> glyphs;
    QVector<float> glyphX;
};

struct ReportPage
{
    QVector<ReportOp> ops;
};

// Stands in a text op's text for the number of pages, known only when the last page is laid out;
// the pages put the total in when a page is read.
inline constexpr char16_t kPageCountMark = 0xE000;

// The pages of a report. The first few are kept in memory; from then on every page is written to a
// private temporary file when it is finished and read back when it is drawn, so that a report of
// thousands of pages holds one page at a time.
//
// The pages may be laid out on a thread of their own while the first ones are already drawn: the
// number of pages is known before (expect()), and reading a page not yet laid out waits for it.
class ReportPages
{
public:
    ReportPages();
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    // The number of pages: the count expected while they are laid out, else the pages added.
    int size() const;
    // Adds a finished page; false (with the reason) when the temporary file cannot take it.
    bool append(const ReportPage& page, QString* error = nullptr);
    // A page as it waits in the temporary file, made on any thread, and the same as append() of it
    // for a page so made: the layout has its pages encoded beside it.
    static QByteArray encode(const ReportPage& page);
    bool appendEncoded(const QByteArray& bytes, QString* error = nullptr);
    // Page `index`, with the page total in place of kPageCountMark (empty when out of range, when
    // the temporary file cannot be read or when the layout stopped before it). Waits while the
    // page is still being laid out.
    ReportPage at(int index) const;
    // The same, the page total measured by `measure` (a thread that draws pages measures with
    // fonts of its own).
    using Measure = std::function<float(int style, const QString& text)>;
    ReportPage at(int index, const Measure& measure) const;

    // The total put in for kPageCountMark, and how a text op that held the mark is measured anew;
    // `perPage`, when given, holds the total of each page instead (pages numbered by group).
    void setPageCountText(const QString& text, std::function<float(int style, const QString& text)> measure,
                          QVector<int> perPage = {});

    // The pages come from `work`, run on a thread of its own, which calls finished() when it has
    // added the last one; `stop` makes it end early. The pages are marked as being produced before
    // the thread starts, so a producer that finishes at once is never waited for.
    void produceOn(std::function<void()> work, std::function<void()> stop);
    void expect(int total);
    void finished(const QString& failure = QString());
    // Ends the producer, if any, and waits for it.
    void stop();
    // Makes sure that pages beyond the ones kept in memory can be written (false with the reason).
    bool readyFor(int pages, QString* error);
    // Why pages are missing: the temporary file failed, or the layout gave another number of pages
    // than expected (empty while all is well).
    QString failure() const;

    // How many pages a report keeps in memory before it goes on in a temporary file.
    static int keptInMemory();
    static void setKeptInMemory(int pages);

private:
    bool openFile(QString* error);
    // Under the lock: a page kept in memory while the file is not begun and memory holds fewer
    // than the pages kept there, else its bytes written to the file.
    bool keep(const std::function<void()>& inMemory, const std::function<QByteArray()>& encoded,
              QString* error);
    bool spill(const QByteArray& bytes, QString* error);
    bool read(int stored, QByteArray* bytes) const;
    void cannotReadBack() const; // with the lock held
    static bool decode(const QByteArray& bytes, ReportPage* page);
    int added() const { return int(m_offsets.size() + m_memory.size()); }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_added; // a page added, or the producer done
    QVector<ReportPage> m_memory;            // the first pages
    std::unique_ptr<QTemporaryFile> m_file;  // the later ones, one after the other
    QVector<qint64> m_offsets;               // where each of them starts in the file
    QString m_pageCount;
    QVector<int> m_pageCounts; // by page, when pages are numbered by group
    std::function<float(int, const QString&)> m_measure;
    int m_expected = -1;
    bool m_producing = false;
    mutable QString m_failure; // a page that could not be read back fails the print too
    std::thread m_producer;
    std::function<void()> m_stop;
};

// A laid-out report: its pages as display lists, ready for the preview, the printer, a PDF or a
// text file. Copies share the pages.
class ReportDocument
{
public:
    struct Data
    {
        QString title;
        QPageSize pageSize = QPageSize(QPageSize::A4);
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QSizeF pageSizeMm = QSizeF(210, 297);
        QVector<QFont> fonts;
        QVector<QRgb> colors;    // per font
        QVector<double> ascents; // per font (mm): from a line's top to its baseline
        // Texts that repeat are shaped once, when first drawn, each with its glyphs placed on a
        // baseline at 0 in pixels of shapedPxPerMm; every op of the same index draws the same
        // glyphs (the ops of an index have the same text and style).
        double shapedPxPerMm = 0;
        double mmPerShapedPx = 0; // the layout's measure: a text's width (mm) from its advance
        ReportPages pages;
        qint64 rowsRead = 0; // rows the database returned for the report

        Data();
        ~Data();

        // The glyphs of the texts that repeat, as the layout shaped them when it measured them: a
        // new index for the ops of a text (ReportOp::shaped), with its glyphs and where each starts
        // (pixels of shapedPxPerMm). A text whose glyphs were not kept (it needs a font that stands
        // in for characters its own lacks) is given no glyphs: it is shaped where it is drawn.
        qint32 keepShaped(const QVector<quint32>& glyphs, const QVector<float>& x);
        // False when text `index` has no glyphs kept.
        bool shapedGlyphs(qint32 index, QVector<quint32>* glyphs, QVector<float>* x) const;
        qint32 shapedCount() const;

    private:
        friend class ReportDocument;
        mutable std::mutex m_shapedMutex;
        std::vector<std::pair<QVector<quint32>, QVector<float>>> m_shapedGlyphs;
        // The fonts and shaped texts of the thread that paints pages one by one (the preview's,
        // the printer's).
        mutable std::mutex m_textMutex;
        mutable std::unique_ptr<ReportText> m_text;
    };

    ReportDocument() = default;
    explicit ReportDocument(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

    bool isNull() const { return !m_data; }
    int pageCount() const { return m_data ? int(m_data->pages.size()) : 0; }
    const Data& data() const { return *m_data; }
    QString title() const { return m_data ? m_data->title : QString(); }
    qint64 rowsRead() const { return m_data ? m_data->rowsRead : 0; }
    // Why pages are missing (empty when every page is there); known once the last page is read.
    QString failure() const { return m_data ? m_data->pages.failure() : QString(); }
    QSizeF pageSizeMm() const { return m_data ? m_data->pageSizeMm : QSizeF(); }
    QPageLayout pageLayout() const;

    // Paints page `index` (0-based) at `pxPerMm` device pixels per millimetre, the page's top left
    // corner at the painter's origin.
    void paintPage(QPainter* painter, int index, double pxPerMm) const;

    // Prints every page, or pages from..to (1-based, 0 for all), on a printer or a PDF writer, each
    // page placed on the device's paper as placePage() places it: as laid out on paper of the
    // report's size, else fitted to the paper's printable area.
    bool print(QPagedPaintDevice* device, int fromPage = 0, int toPage = 0) const;

    // Writes the PDF, its pages built on several threads and written one after the other, with
    // subsets of the fonts; a document with a font that has no TrueType outlines, or one for which
    // setPdfThreads() asks for it, is drawn by Qt's PDF writer instead. Nothing is left at `path`
    // when it fails.
    bool writePdf(const QString& path, QString* error) const;

    // The pages as plain text with fixed-width columns, pages separated by a form feed.
    QString toPlainText() const;
    QString pagePlainText(int index) const;
    bool writeText(const QString& path, QString* error) const;

    // The texts of a page, top to bottom and left to right, one line per text op (for tests).
    QStringList pageTexts(int index) const;

private:
    // The PDF drawn by Qt's writer: by one, or in parts on several threads at once joined into the
    // one file when setPdfThreads() asks for them.
    bool writePdfWithQt(const QString& path, QString* error) const;

    std::shared_ptr<const Data> m_data;
};

// Where a report page goes on a device's paper: its top left corner in device pixels from the
// painter's origin, and the scale it is drawn at there (1: its own size).
struct PagePlacement
{
    double scale = 1;
    QPointF origin;
};
// A page of `pageMm` (its size as laid out, in its orientation) on the paper of `paper` at `dpi`:
// on paper of the page's size and orientation, at its own size from the paper's corner; on any
// other (another size, the other orientation), scaled to the paper's printable area (the paper less
// the device's least margins), keeping its proportions, and centred there.
PagePlacement placePage(const QSizeF& pageMm, const QPageLayout& paper, double dpi);

// A line of `text` shaped with `font` on `device`, never wrapped: its glyph runs, placed on a
// baseline at 0 in the device's pixels.
QList<QGlyphRun> shapeLine(const QString& text, const QFont& font, QPaintDevice* device);
// The font `font` itself on `device`, without the fonts that stand in for characters it lacks.
QRawFont primaryRawFont(const QFont& font, QPaintDevice* device);
// A line of text shaped once, for its width and for drawing: its advance in pixels of the device it
// was shaped on and, when every glyph comes from the font itself and stands on the baseline, left
// to right, the glyphs and where each starts (else none: the text is shaped again where it is
// drawn).
struct ShapedLine
{
    double advance = 0;
    QVector<quint32> glyphs;
    QVector<float> x;
};
ShapedLine shapeMeasured(const QString& text, const QFont& font, const QRawFont& primary,
                         QPaintDevice* device);
// Shapes lines of one font on one device as shapeMeasured() does, without a text layout for a plain
// line: one of letters, digits and punctuation of the Latin alphabets, with single spaces between,
// each character a glyph of the font itself. Such a line is its characters' glyphs one after the
// other, each moved on by its own advance and by the kerning of the pair it begins; what each
// character and each pair of them come to is learnt once from the text layout and kept. Any other
// line goes to shapeMeasured(). Not shared between threads.
class LineShaper
{
public:
    LineShaper(const QFont& font, QPaintDevice* device);
    ShapedLine shape(const QString& text);
    const QRawFont& primary() const { return m_primary; }

private:
    // Where the glyphs of a pair of characters stand, in 1/64 pixel: the second from the start of
    // the first (`step`), and the first moved off its place (`offset`), when the pair is plain.
    struct Pair
    {
        quint32 key = 0; // the two characters (0: a free place of the table)
        qint32 step = 0;
        qint32 offset = 0;
        quint32 first = 0;
        quint32 second = 0;
        qint8 state = 0; // 1 plain, -1 shaped otherwise
    };
    struct Single
    {
        qint32 advance = 0;
        qint8 state = 0;
    };
    const Pair& pair(char16_t a, char16_t b);
    const Single& single(char16_t c);
    bool learnPair(char16_t a, char16_t b, Pair* pair);

    QFont m_font;
    QPaintDevice* m_device;
    QRawFont m_primary;
    // The pairs met so far, by their characters, in a table of open addressing: a report meets a
    // few hundred pairs of a style, and every thread that shapes has its own table.
    std::vector<Pair> m_pairs;
    size_t m_pairCount = 0;
    std::vector<Single> m_singles; // characters up to U+024F
};
// Keeps in a text op the glyphs of its line shaped with its style's `font` on `device` (of the
// shaping resolution), when every glyph comes from `primary`, the font itself; else none.
void keepShapedGlyphs(ReportOp& op, const QFont& font, const QRawFont& primary, QPaintDevice* device);

// Whether a PDF is drawn by Qt's writer, and on how many threads at once, each a part of its own,
// joined at the end: -1, the default, none (the program writes the PDF itself); 1: one of Qt's
// writers draws the whole; more: that many parts.
void setPdfThreads(int threads);
// How many threads build the pages of a PDF the program writes itself (-1, the default: one for
// every 100 pages and every core the process may use, up to three).
void setPdfBuilders(int threads);
// Readies the heap of a thread that works on a report. A thread's heap other than the main one
// grows by just what each new block lacks, a call to the system every few blocks; it is grown here
// once by `bytes`, kept when freed (the process keeps freed memory until a document is done) and
// used from then on. Memory given back after the last report is given back first.
void readyReportHeap(size_t bytes = size_t(8) << 20);
// The threads that build the pages of a PDF of `pages` pages, as set or chosen from the cores the
// process may use.
int pdfBuilderCount(int pages);

} // namespace vek::report
