#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QTemporaryFile>
#include <QVector>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace vek::report {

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
    qint32 shaped = -1;     // Text: index of its glyphs in the document's shaped texts; -1: draw the text
    bool pageCount = false; // Text: holds kPageCountMark, measured when the page is read
    QRectF rect;            // Text: the line's box; Line: from topLeft to bottomRight; Box: the box
    QString text;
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
class ReportPages
{
public:
    ReportPages();
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    int size() const { return int(m_offsets.size() + m_memory.size()); }
    // Adds a finished page; false (with the reason) when the temporary file cannot take it.
    bool append(const ReportPage& page, QString* error = nullptr);
    // Page `index`, with the page total in place of kPageCountMark (empty when out of range or
    // when the temporary file cannot be read).
    ReportPage at(int index) const;

    // The total put in for kPageCountMark, and how a text op that held the mark is measured anew.
    void setPageCountText(const QString& text, std::function<float(int style, const QString& text)> measure);

    // How many pages a report keeps in memory before it goes on in a temporary file.
    static int keptInMemory();
    static void setKeptInMemory(int pages);

private:
    bool spill(const ReportPage& page, QString* error);
    bool read(int stored, ReportPage* page) const;

    QVector<ReportPage> m_memory;           // the first pages
    std::unique_ptr<QTemporaryFile> m_file; // the later ones, one after the other
    QVector<qint64> m_offsets;              // where each of them starts in the file
    QString m_pageCount;
    std::function<float(int, const QString&)> m_measure;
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
        // Texts shaped once when laid out, each with its glyphs placed on a baseline at 0, in
        // pixels of shapedPxPerMm; every op of the same text and style draws the same glyphs.
        QVector<QList<QGlyphRun>> shaped;
        double shapedPxPerMm = 0;
        ReportPages pages;
        qint64 rowsRead = 0; // rows the database returned for the report
    };

    ReportDocument() = default;
    explicit ReportDocument(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

    bool isNull() const { return !m_data; }
    int pageCount() const { return m_data ? int(m_data->pages.size()) : 0; }
    const Data& data() const { return *m_data; }
    QString title() const { return m_data ? m_data->title : QString(); }
    qint64 rowsRead() const { return m_data ? m_data->rowsRead : 0; }
    QSizeF pageSizeMm() const { return m_data ? m_data->pageSizeMm : QSizeF(); }
    QPageLayout pageLayout() const;

    // Paints page `index` (0-based) at `pxPerMm` device pixels per millimetre, the page's top left
    // corner at the painter's origin.
    void paintPage(QPainter* painter, int index, double pxPerMm) const;

    // Prints every page, or pages from..to (1-based, 0 for all), on a printer or a PDF writer
    // whose page layout has been set; the painter starts at the paper's corner.
    bool print(QPagedPaintDevice* device, int fromPage = 0, int toPage = 0) const;

    bool writePdf(const QString& path, QString* error) const;

    // The pages as plain text with fixed-width columns, pages separated by a form feed.
    QString toPlainText() const;
    QString pagePlainText(int index) const;
    bool writeText(const QString& path, QString* error) const;

    // The texts of a page, top to bottom and left to right, one line per text op (for tests).
    QStringList pageTexts(int index) const;

private:
    std::shared_ptr<const Data> m_data;
};

} // namespace vek::report
