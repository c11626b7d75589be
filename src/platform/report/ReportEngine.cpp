#include "ReportEngine.h"

#include "ReportFormat.h"
#include "SelectionFormula.h"
#include "platform/db/Dialect.h"
#include "platform/db/QueryStream.h"
#include "platform/sys/Cores.h"

#include <QDataStream>
#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace vek::report {

namespace {

// Stands in for the page number until the text is placed on its page; the page count is put in
// when the pages are read (kPageCountMark).
const QChar kPageNumberMark(0xE001);

// Text is measured on a 1200 dpi device, the resolution the PDF is written at, without hinting,
// so that widths scale exactly to any other device.
constexpr double kMeasureDpi = 1200.0;
constexpr double kMmPerMeasurePx = 25.4 / kMeasureDpi;

QImage newMeasureDevice()
{
    QImage img(4, 4, QImage::Format_ARGB32);
    const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

QImage& measureDevice()
{
    static QImage image = newMeasureDevice();
    return image;
}

// A finished page whose texts met for the first time are still to be measured: `pending` names
// those ops and whether each may still be cut off to its box. A page that will wait in the
// document's temporary file is encoded there too (`encoded`, the page then left empty).
struct PendingPage
{
    ReportPage page;
    QVector<QPair<int, bool>> pending;
    bool encode = false;
    QByteArray encoded;
    bool done = false;
};

// Measures the texts of finished pages on threads of their own while the layout goes on: a text
// met for the first time (a name, a reference number) is measured there and cut off to its box,
// and the pages come back in their order with the glyphs each such text is drawn with. Each
// thread measures and shapes with fonts of its own, made from
// the styles' descriptions: fonts and their metrics are never shared between threads.
class PageMeasurer
{
public:
    PageMeasurer(const QVector<QFont>& fonts, int threads)
    {
        for (const QFont& font : fonts)
            m_fonts << font.toString();
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~PageMeasurer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    PageMeasurer(const PageMeasurer&) = delete;
    PageMeasurer& operator=(const PageMeasurer&) = delete;

    // Hands a page over, to be measured by the next free thread.
    void submit(std::shared_ptr<PendingPage> page)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(page);
        }
        m_order.push_back(std::move(page));
        m_wake.notify_one();
    }

    int inHand() const { return int(m_order.size()); }

    // The oldest page handed over once it is measured; waits for it when `wait`, else returns
    // nothing while it is not.
    std::shared_ptr<PendingPage> takeOldest(bool wait)
    {
        if (m_order.empty())
            return {};
        std::unique_lock lock(m_mutex);
        if (wait)
            m_finished.wait(lock, [this] { return m_order.front()->done; });
        else if (!m_order.front()->done)
            return {};
        std::shared_ptr<PendingPage> page = std::move(m_order.front());
        m_order.pop_front();
        return page;
    }

private:
    void work()
    {
        readyReportHeap();
        QImage device = newMeasureDevice();
        std::vector<std::unique_ptr<QFontMetricsF>> metrics;
        QVector<QFont> fonts;
        std::vector<std::unique_ptr<LineShaper>> shapers;
        for (const QString& description : std::as_const(m_fonts)) {
            QFont font;
            font.fromString(description);
            font.setHintingPreference(QFont::PreferNoHinting);
            metrics.push_back(std::make_unique<QFontMetricsF>(font, &device));
            fonts << font;
            shapers.push_back(std::make_unique<LineShaper>(font, &device));
        }
        for (;;) {
            std::shared_ptr<PendingPage> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            for (const auto& [index, mayCut] : std::as_const(job->pending)) {
                ReportOp& op = job->page.ops[index];
                // Shaped once, for its width and for drawing, so that drawing the page shapes nothing.
                LineShaper& shaper = *shapers.at(size_t(op.style));
                ShapedLine shaped = shaper.shape(op.text);
                if (mayCut && shaped.advance * kMmPerMeasurePx > op.rect.width()) {
                    op.text = metrics.at(op.style)->elidedText(op.text, Qt::ElideRight,
                                                               op.rect.width() / kMmPerMeasurePx);
                    shaped = shaper.shape(op.text);
                }
                op.textWidth = float(shaped.advance * kMmPerMeasurePx);
                op.glyphs = std::move(shaped.glyphs);
                op.glyphX = std::move(shaped.x);
            }
            if (job->encode) {
                job->encoded = ReportPages::encode(job->page);
                job->page = ReportPage();
            }
            {
                const std::lock_guard lock(m_mutex);
                job->done = true;
            }
            m_finished.notify_all();
        }
    }

    QStringList m_fonts;
    std::mutex m_mutex;
    std::condition_variable m_wake;                   // a page to measure, or the end
    std::condition_variable m_finished;               // a page measured
    std::deque<std::shared_ptr<PendingPage>> m_queue; // not yet taken by a thread
    std::deque<std::shared_ptr<PendingPage>> m_order; // handed over and not yet taken back, oldest first
    bool m_stop = false;
    std::vector<std::thread> m_threads; // last: started when everything else is in place
};

// How many pages may wait for their measuring at a time.
constexpr int kMaxPagesInHand = 24;

std::atomic<int> g_measuringThreads{-1};

constexpr qint64 kRowBytesInMemory = 8 * 1024 * 1024;
std::atomic<qint64> g_rowBytesInMemory{kRowBytesInMemory};
std::atomic<qint64> g_rowBytesInFiles{0};

} // namespace

int measuringThreadCount()
{
    const int chosen = g_measuringThreads.load();
    // Texts are shaped where they are measured: on a process of two cores one thread shapes beside
    // the layout; the layout keeps a core of its own.
    const int cores = usableCores();
    return chosen >= 0 ? chosen : (cores < 2 ? 0 : std::clamp(cores - 1, 1, 3));
}

namespace {

// What the layout knows of a text of one style: its width and, once it has come twice, its glyphs
// (an index into the document's shaped texts).
struct KnownText
{
    double width = 0; // mm; below 0 while the text is measured on a measuring thread
    qint32 shaped = -1;
    // The glyphs the text was shaped into when it was measured (see ShapedLine); the document
    // keeps them under `shaped` once the text repeats.
    QVector<quint32> glyphs;
    QVector<float> glyphX;
};

struct StyleMetrics
{
    QFont font;
    std::unique_ptr<LineShaper> shaper; // on the measuring device
    QRgb color = 0xff000000;
    std::unique_ptr<QFontMetricsF> fm;
    double lineHeight = 0; // mm
    // Texts met so far. Headings, captions, dates, codes and numbers repeat on every page or row:
    // each is measured once and shaped once for the whole report.
    mutable QHash<QString, KnownText> known;
    double width(const QString& text) const { return fm->horizontalAdvance(text) * kMmPerMeasurePx; }
    // A text to be drawn, shaped once: its width and its glyphs.
    KnownText shaped(const QString& text) const
    {
        ShapedLine line =
            shaper ? shaper->shape(text) : shapeMeasured(text, font, QRawFont(), &measureDevice());
        return {line.advance * kMmPerMeasurePx, -1, std::move(line.glyphs), std::move(line.x)};
    }
};

// Bounds of what the layout remembers: texts measured, and texts whose glyphs are kept.
constexpr qsizetype kMaxKnownTexts = 20000;
constexpr qsizetype kMaxShapedTexts = 5000;

struct TotalState
{
    qlonglong count = 0;
    double sum = 0;
    QVariant min, max;
    QSet<QString> distinct;

    void reset() { *this = TotalState(); }
};

bool sameKey(const QVariant& a, const QVariant& b, FieldType type)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (type == FieldType::Text)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

int lessThan(const QVariant& a, const QVariant& b)
{
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

// One band made ready for a place on the page: the lines of each text and its height.
struct PreparedText
{
    const Element* element = nullptr;
    bool whole = false; // a key: one line, never cut off, narrowed to its box where it is wider
    QStringList lines;
    QVector<KnownText> measured; // per line: its width and glyphs, as measured
    bool deferred = false;
};

struct PreparedBand
{
    const Band* band = nullptr;
    double height = 0;
    QVector<PreparedText> texts;
    bool skipped = false; // a band tied to a field the row leaves empty: nothing is placed
};

// Lays a report's rows out on pages. A layout that only counts (`Counting`) goes through the same
// bands, groups and page breaks with the heights alone: a band's height depends only on its
// texts that wrap, so nothing else is measured, and the number of pages is known as soon as the
// last row is read.
class Layout
{
public:
    enum Mode
    {
        Drawing,
        Counting
    };

    // The document's fonts, colours and ascents are described by the first layout made for it
    // that draws (one that counts leaves the document to it: it may count on another thread).
    Layout(const ReportTemplate& t, QVector<QString> formulas, const QDateTime& printTime, int pageOffset,
           ReportDocument::Data* doc, Mode mode)
        : m_t(t), m_formulas(std::move(formulas)), m_printTime(printTime), m_pageOffset(pageOffset),
          m_doc(doc), m_counting(mode == Counting)
    {
        for (const TextStyle& s : t.styles) {
            StyleMetrics m;
            m.font = s.font;
            m.font.setHintingPreference(QFont::PreferNoHinting);
            m.color = s.color.rgba();
            m.fm = std::make_unique<QFontMetricsF>(m.font, &measureDevice());
            if (mode == Drawing)
                m.shaper = std::make_unique<LineShaper>(m.font, &measureDevice());
            m.lineHeight = m.fm->lineSpacing() * kMmPerMeasurePx;
            m_styles.push_back(std::move(m));
        }
        m_totals.resize(t.totals.size());
        m_groupKeys.resize(t.groups.size());
        for (int g = 0; g < t.groups.size() && m_numberedLevel < 0; ++g)
            if (t.groups.at(g).pageNumbers)
                m_numberedLevel = g;
        for (const Element& e : t.detail.elements)
            for (const Segment& s : e.segments)
                m_detailShowsTotals = m_detailShowsTotals || s.kind == Segment::Total;
        const QSizeF size = t.pageSizeMm();
        m_pageHeight = size.height();
        m_bottom = m_pageHeight - t.margins.bottom() - (t.pageFooter.present ? t.pageFooter.height : 0);
        if (m_counting || !m_doc->fonts.isEmpty())
            return;
        m_doc->title = t.title;
        m_doc->pageSize = t.pageSize;
        m_doc->orientation = t.orientation;
        m_doc->pageSizeMm = size;
        for (const StyleMetrics& m : m_styles) {
            m_doc->fonts.append(m.font);
            m_doc->colors.append(m.color);
            m_doc->ascents.append(m.fm->ascent() * kMmPerMeasurePx);
        }
        m_doc->shapedPxPerMm = 1.0 / kMmPerMeasurePx;
        m_doc->mmPerShapedPx = kMmPerMeasurePx;
    }

    void start()
    {
        // The measuring threads make their fonts while the first page is laid out.
        if (!m_counting && m_measuringLeads)
            m_measurer = std::make_unique<PageMeasurer>(m_doc->fonts, m_measuringThreads);
        openPage();
    }

    // Lays out the next row; `detail`, when given, is its detail band made ready by
    // prepareDetail() of another layout of the same report (see detailStandsAlone()).
    void row(QVector<QVariant> values, const PreparedBand* ready = nullptr)
    {
        ++m_records;
        const bool first = !m_current.has_value();
        int changed = -1; // outermost group level whose key changes
        for (int g = 0; g < m_t.groups.size(); ++g) {
            const Group& group = m_t.groups.at(g);
            const FieldType type = m_t.fields.at(group.field).type;
            if (first || !sameKey(m_groupKeys.at(g), values.at(group.field), type)) {
                changed = g;
                break;
            }
        }
        if (!first && changed >= 0) {
            for (int g = int(m_t.groups.size()) - 1; g >= changed; --g)
                placeBand(m_t.groups.at(g).footer, &*m_current);
        }
        if (changed >= 0) {
            for (int i = 0; i < m_totals.size(); ++i) {
                const Total& t = m_t.totals.at(i);
                if (t.reset == Total::Group && t.groupLevel - 1 >= changed)
                    m_totals[i].reset();
            }
        }
        m_current = std::move(values);
        const QVector<QVariant>& row = *m_current;
        bool breakFirst = false;
        if (changed >= 0) {
            for (int g = changed; g < m_t.groups.size(); ++g) {
                m_groupKeys[g] = row.at(m_t.groups.at(g).field);
                if (!first && m_t.groups.at(g).newPage)
                    breakFirst = true;
            }
            ++m_groupNumber;
        }

        const PreparedBand detail = ready ? *ready : prepare(m_t.detail, &row);
        if (changed >= 0) {
            // A group header never stands alone at the foot of a page.
            double needed = detail.height + repeatedHeight(changed);
            QVector<PreparedBand> headers;
            for (int g = changed; g < m_t.groups.size(); ++g) {
                headers.append(prepare(m_t.groups.at(g).header, &row));
                needed += headers.constLast().height;
            }
            if (breakFirst || (m_y + needed > m_bottom + 1e-6 && m_hasBody)) {
                m_numberingStarts = !first && m_numberedLevel >= changed;
                newPage(changed); // the groups that go on keep their headers
            }
            markLastRow();
            placeRepeatedHeaders(changed);
            for (const PreparedBand& h : headers)
                place(h);
        }
        ensureRoom(detail.height + repeatedHeight(int(m_t.groups.size())));
        if (changed < 0 || m_lastRow.page != m_page)
            markLastRow();
        placeRepeatedHeaders(int(m_t.groups.size()));
        for (int i = 0; i < m_totals.size(); ++i)
            accumulate(i, row);
        // The detail's running totals include this row: a detail that prints one is made ready
        // again (its texts are otherwise the same).
        place(m_detailShowsTotals ? prepare(m_t.detail, &row) : detail);
    }

    // Whether the detail band of a row can be made ready apart from the layout, by another layout of
    // the same report on another thread: its texts hold nothing but the row's fields, the
    // formulas and the print date, and none wraps (a text that wraps is measured as it is made
    // ready; one of a single line is measured where it is placed).
    bool detailStandsAlone() const
    {
        if (m_counting || m_detailShowsTotals)
            return false;
        for (const Element& e : m_t.detail.elements) {
            if (e.kind != Element::Text)
                continue;
            if (e.wrap)
                return false;
            for (const Segment& s : e.segments)
                if (s.kind != Segment::Literal && s.kind != Segment::Field && s.kind != Segment::Formula &&
                    s.kind != Segment::PrintDate && s.kind != Segment::PrintTime)
                    return false;
        }
        return true;
    }

    // The detail band of `row` made ready, as row() makes it when it is given none (for a layout
    // whose detail stands alone).
    PreparedBand prepareDetail(const QVector<QVariant>& row) const { return prepare(m_t.detail, &row); }

    // Places the closing bands; every page is then laid out (or counted).
    void finish()
    {
        if (!m_current) {
            placeBand(m_t.noData, nullptr);
        } else {
            for (int g = int(m_t.groups.size()) - 1; g >= 0; --g)
                placeBand(m_t.groups.at(g).footer, &*m_current);
        }
        placeBand(m_t.reportFooter, m_current ? &*m_current : nullptr);
        closePage();
        storePage();
        keepMeasuredPages();
    }

    int pages() const { return m_pagesLaidOut; }
    qlonglong records() const { return m_records; }

    // How the total replaces kPageCountMark when the pages are read (measured as the layout
    // measures, with metrics of the calling thread).
    void putInPageCount(int pages) const
    {
        auto metrics = std::make_shared<std::vector<QFontMetricsF>>();
        for (const StyleMetrics& m : m_styles)
            metrics->emplace_back(m.font, &measureDevice());
        // Pages numbered by group show the number of pages of their group.
        QVector<int> groupTotals;
        if (m_numberedLevel >= 0) {
            groupTotals.reserve(pages);
            for (int i = 0; i < m_groupStarts.size(); ++i) {
                const int end = i + 1 < m_groupStarts.size() ? m_groupStarts.at(i + 1) : pages;
                for (int p = m_groupStarts.at(i); p < end; ++p)
                    groupTotals.append(end - m_groupStarts.at(i));
            }
        }
        m_doc->pages.setPageCountText(
            QString::number(pages + m_pageOffset),
            [metrics](int style, const QString& text) {
                return float(metrics->at(style).horizontalAdvance(text) * kMmPerMeasurePx);
            },
            std::move(groupTotals));
    }

    // Why a finished page could not be kept (empty when every page was).
    QString failure() const { return m_failure; }

private:
    void openPage()
    {
        m_open = ReportPage();
        m_open.ops.reserve(m_opsPerPage);
        m_page = m_pagesLaidOut;
        if (m_numberedLevel >= 0 && (m_page == 0 || m_numberingStarts)) {
            m_groupStarts.append(m_page);
            m_numberingStarts = false;
        }
        m_y = m_t.margins.top();
        m_hasBody = false;
        for (int i = 0; i < m_totals.size(); ++i)
            if (m_t.totals.at(i).reset == Total::Page)
                m_totals[i].reset();
        const QVector<QVariant>* row = m_current ? &*m_current : nullptr;
        if (m_page == 0 && m_t.reportHeader.present)
            place(prepare(m_t.reportHeader, row));
        if (m_t.pageHeader.present && (m_page > 0 || m_t.pageHeaderOnFirstPage))
            place(prepare(m_t.pageHeader, row));
    }

    void closePage()
    {
        if (!m_t.pageFooter.present)
            return;
        const double keep = m_y;
        m_y = m_bottom;
        // The page footer speaks of the last row printed on the page.
        place(prepare(m_t.pageFooter, m_current ? &*m_current : nullptr));
        m_y = keep;
    }

    // The page laid out so far joins the document's pages, once its texts are measured; pages
    // come back from the measuring threads in their order.
    void storePage()
    {
        m_opsPerPage = std::max(m_opsPerPage, m_open.ops.size());
        ++m_pagesLaidOut;
        if (m_counting)
            return;
        if (m_pending.isEmpty() && (!m_measurer || m_measurer->inHand() == 0)) {
            keep(m_open);
        } else {
            if (!m_measurer)
                m_measurer = std::make_unique<PageMeasurer>(m_doc->fonts, m_measuringThreads);
            auto page = std::make_shared<PendingPage>();
            page->page = std::move(m_open);
            page->pending = std::move(m_pending);
            page->encode = m_pagesLaidOut > m_keptInMemory;
            m_measurer->submit(std::move(page));
            while (const auto done = m_measurer->takeOldest(m_measurer->inHand() > kMaxPagesInHand))
                keep(*done);
        }
        m_open = ReportPage();
        m_pending = QVector<QPair<int, bool>>();
        m_pending.reserve(64);
    }

    // Every page still being measured, once it is.
    void keepMeasuredPages()
    {
        if (!m_measurer)
            return;
        while (const auto done = m_measurer->takeOldest(true))
            keep(*done);
        m_measurer.reset();
    }

    void keep(const ReportPage& page)
    {
        QString why;
        if (!m_doc->pages.append(page, &why) && m_failure.isEmpty())
            m_failure = why;
    }

    void keep(const PendingPage& measured)
    {
        if (!measured.encode) {
            keep(measured.page);
            return;
        }
        QString why;
        if (!m_doc->pages.appendEncoded(measured.encoded, &why) && m_failure.isEmpty())
            m_failure = why;
    }

    // Starts a page; the headers of the outermost `repeatLevels` groups that ask for it (all of
    // them by default) are printed again above the next row, when one comes on this page: a page
    // that holds only the closing bands of a group carries no heading of it.
    void newPage(int repeatLevels = -1)
    {
        closePage();
        storePage();
        openPage();
        m_repeatDue = m_current ? (repeatLevels < 0 ? int(m_t.groups.size()) : repeatLevels) : 0;
        m_hasBody = false;
    }

    // The height of the headers still to be repeated above a row whose groups from `level` on
    // are new (those go on with headers of their own).
    double repeatedHeight(int level) const
    {
        double height = 0;
        for (int g = 0; g < std::min(m_repeatDue, level); ++g)
            if (m_t.groups.at(g).repeatHeader)
                height += prepare(m_t.groups.at(g).header, &*m_current).height;
        return height;
    }

    // Prints the headers due again since the page began, above the row now placed, for the
    // groups that go on (those before `level`).
    void placeRepeatedHeaders(int level)
    {
        for (int g = 0; g < std::min(m_repeatDue, level); ++g)
            if (m_t.groups.at(g).repeatHeader)
                place(prepare(m_t.groups.at(g).header, &*m_current));
        m_repeatDue = 0;
    }

    void ensureRoom(double height)
    {
        if (m_y + height > m_bottom + 1e-6 && m_hasBody)
            newPage();
    }

    // Places a band that holds no row of its own (a group or report footer, the no-data band).
    void placeBand(const Band& band, const QVector<QVariant>* row)
    {
        if (!band.present || !band.visible)
            return;
        const PreparedBand p = prepare(band, row);
        if (band.keepWithPrevious && m_y + p.height > m_bottom + 1e-6 && m_lastRow.page == m_page &&
            m_lastRow.hadBody)
            carryLastRowOver();
        ensureRoom(p.height);
        place(p);
    }

    // Where the last row (with the headers of groups it opened) began on its page.
    void markLastRow()
    {
        m_lastRow = {m_page, m_y, int(m_open.ops.size()), int(m_pending.size()), m_hasBody};
    }

    // Moves the last row, and whatever closing bands followed it, from the foot of this page to
    // the top of the next, so that a closing band never stands alone on a page.
    void carryLastRowOver()
    {
        const LastRow mark = m_lastRow;
        const double height = m_y - mark.y;
        QVector<ReportOp> ops = m_open.ops.mid(mark.ops);
        QVector<QPair<int, bool>> pending = m_pending.mid(mark.pending);
        m_open.ops.resize(mark.ops);
        m_pending.resize(mark.pending);
        m_y = mark.y;
        newPage();
        placeRepeatedHeaders(int(m_t.groups.size()));
        const double shift = m_y - mark.y;
        const int base = int(m_open.ops.size());
        for (ReportOp& op : ops) {
            op.rect.translate(0, shift);
            m_open.ops.append(std::move(op));
        }
        for (const auto& [index, mayCut] : pending)
            m_pending.append({index - mark.ops + base, mayCut});
        m_y += height;
        m_hasBody = true;
        m_lastRow = {};
    }

    QString totalText(const Segment& s) const
    {
        const Total& t = m_t.totals.at(s.index);
        const TotalState& st = m_totals.at(s.index);
        const FieldType type = t.field >= 0 ? m_t.fields.at(t.field).type : FieldType::Int;
        switch (t.function) {
        case Total::Count:
            return formatValue(st.count, FieldType::Int, s.format);
        case Total::DistinctCount:
            return formatValue(qlonglong(st.distinct.size()), FieldType::Int, s.format);
        case Total::Sum:
            if (type == FieldType::Int)
                return formatValue(qlonglong(st.sum), FieldType::Int, s.format);
            return formatValue(st.sum, FieldType::Number,
                               s.format.isEmpty() ? QStringLiteral("#,##0.00") : s.format);
        case Total::Average:
            if (st.count == 0)
                return {};
            return formatValue(st.sum / double(st.count), FieldType::Number,
                               s.format.isEmpty() ? QStringLiteral("#,##0.00") : s.format);
        case Total::Min:
            return formatValue(st.min, type, s.format);
        case Total::Max:
            return formatValue(st.max, type, s.format);
        }
        return {};
    }

    // A field's value as printed. Dates repeat from row to row: each is formatted once for each
    // place that prints it (a place has its own format).
    QString fieldText(const Segment& s, const QVariant& value) const
    {
        const FieldType type = m_t.fields.at(s.index).type;
        if ((type != FieldType::Date && type != FieldType::DateTime) || value.isNull() || !value.isValid())
            return formatValue(value, type, s.format);
        qint64 key = 0;
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime at = value.toDateTime();
            key = at.date().toJulianDay() * 86400000 + at.time().msecsSinceStartOfDay();
        } else if (value.typeId() == QMetaType::QDate) {
            key = value.toDate().toJulianDay() * 86400000;
        } else {
            return formatValue(value, type, s.format);
        }
        const auto found = m_dateTexts.constFind({&s, key});
        if (found != m_dateTexts.constEnd())
            return *found;
        if (m_dateTexts.size() >= kMaxKnownTexts)
            m_dateTexts.clear();
        return *m_dateTexts.insert({&s, key}, formatValue(value, type, s.format));
    }

    QString text(const Element& e, const QVector<QVariant>* row, bool* deferred) const
    {
        QString out;
        const QLocale c = QLocale::c();
        for (const Segment& s : e.segments) {
            switch (s.kind) {
            case Segment::Literal:
                out += s.text;
                break;
            case Segment::Field:
                if (row)
                    out += fieldText(s, row->at(s.index));
                break;
            case Segment::Formula:
                out += m_formulas.at(s.index);
                break;
            case Segment::Total:
                out += totalText(s);
                break;
            case Segment::PageNumber:
                out += kPageNumberMark;
                *deferred = true;
                break;
            case Segment::PageCount:
                out += QChar(kPageCountMark);
                *deferred = true;
                break;
            case Segment::PrintDate:
                out += c.toString(m_printTime.date(),
                                  s.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : s.format);
                break;
            case Segment::PrintTime:
                out += c.toString(m_printTime.time(),
                                  s.format.isEmpty() ? QStringLiteral("HH:mm:ss") : s.format);
                break;
            case Segment::RecordNumber:
                out += QString::number(m_records);
                break;
            case Segment::GroupNumber:
                out += QString::number(m_groupNumber);
                break;
            }
        }
        return out;
    }

    // A text that holds a key (a reference, a registration number, a code: one word; or a date
    // field alone) is printed on one line and whole, narrowed to its box where it is wider.
    bool isKey(const Element& e, const QString& value) const
    {
        // One look at each character: a text of every row passes here.
        bool blank = false;
        for (const QChar c : value) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return false;
            blank = blank || c == QLatin1Char(' ');
        }
        if (!blank)
            return true;
        if (e.segments.size() != 1 || e.segments.constFirst().kind != Segment::Field)
            return false;
        const FieldType type = m_t.fields.at(e.segments.constFirst().index).type;
        return type == FieldType::Date || type == FieldType::DateTime;
    }

    // The lines a text wraps to in `width`: a line feed ends a paragraph (carriage returns are
    // dropped), a paragraph breaks at blanks, and a word is never broken. The
    // blanks within a line stay as the text holds them (two print as two), and so do those that
    // begin a paragraph; the blanks where a line breaks are dropped.
    QStringList wrapLines(const StyleMetrics& m, const QString& text, double width) const
    {
        QStringList lines;
        const QStringList paragraphs = text.split(QLatin1Char('\n'));
        for (QString para : paragraphs) {
            para.remove(QLatin1Char('\r'));
            if (m.width(para) <= width) {
                lines << para;
                continue;
            }
            QString line;
            bool started = false; // a word stands on the line
            const qsizetype n = para.size();
            qsizetype i = 0;
            while (i < n) {
                qsizetype from = i;
                while (i < n && para.at(i) == QLatin1Char(' '))
                    ++i;
                const QString blanks = para.mid(from, i - from);
                from = i;
                while (i < n && para.at(i) != QLatin1Char(' '))
                    ++i;
                QString word = para.mid(from, i - from);
                if (word.isEmpty())
                    break;
                const QString candidate = (started ? line : QString()) + blanks + word;
                if (m.width(candidate) <= width) {
                    line = candidate;
                    started = true;
                    continue;
                }
                if (started)
                    lines << line;
                // A word is never broken: one wider than the box stands on a line of its own and
                // is drawn narrowed to the box, so that a reference or a number reads whole.
                line = word;
                started = true;
            }
            lines << line;
        }
        return lines;
    }

    // A line of text of a style, measured: a text met before is not measured again, and a text
    // met a second time is shaped into glyphs that every later op of it draws. A text met before
    // is replaced by the copy kept here, so that the pages share one copy of each repeated text.
    // A text met for the first time is measured now when `now`, else left to a measuring thread
    // (its width comes back below 0).
    KnownText measure(int style, QString& line, bool now = true) const
    {
        const StyleMetrics& m = m_styles.at(style);
        const auto found = m.known.find(line);
        if (found == m.known.end()) {
            KnownText fresh;
            fresh.width = -1;
            if (now)
                fresh = m.shaped(line);
            if (m.known.size() >= kMaxKnownTexts)
                m.known.clear();
            m.known.insert(line, fresh);
            return fresh;
        }
        line = found.key();
        if (found->width < 0)
            *found = m.shaped(line);
        if (found->shaped < 0 && m_doc->shapedCount() < kMaxShapedTexts) {
            // From now on the ops of the text draw the glyphs the document keeps for it.
            found->shaped = m_doc->keepShaped(found->glyphs, found->glyphX);
            found->glyphs.clear();
            found->glyphX.clear();
        }
        return *found;
    }

    // A text of one line as it is placed, measured and cut off to its box: by the measuring threads
    // when they lead (see m_measuringLeads); else here when met before or on the first page, and
    // by the measuring thread, if any, when met for the first time.
    void fitPlaced(ReportOp& op, int index, bool key)
    {
        if (m_measuringLeads) {
            m_pending.append({index, !key});
            return;
        }
        const bool now = m_measuringThreads == 0 || m_page == 0;
        KnownText k = measure(op.style, op.text, now);
        bool mayCut = !key;
        if (mayCut && k.width >= 0 && k.width > op.rect.width()) {
            op.text = m_styles.at(op.style).fm->elidedText(op.text, Qt::ElideRight,
                                                           op.rect.width() / kMmPerMeasurePx);
            k = measure(op.style, op.text, now);
            mayCut = false;
        }
        if (k.width < 0)
            m_pending.append({index, mayCut});
        setMeasured(op, k);
    }

    static void setMeasured(ReportOp& op, const KnownText& k)
    {
        op.textWidth = float(std::max(0.0, k.width));
        op.shaped = k.shaped;
        op.glyphs = k.glyphs;
        op.glyphX = k.glyphX;
    }

    PreparedBand prepare(const Band& band, const QVector<QVariant>* row) const
    {
        PreparedBand p;
        p.band = &band;
        p.height = band.height;
        if (!band.present || !band.visible) {
            p.height = 0;
            return p;
        }
        if (band.onlyWith >= 0 && (!row || row->at(band.onlyWith).isNull())) {
            p.height = 0;
            p.skipped = true;
            return p;
        }
        p.texts.reserve(band.elements.size());
        for (const Element& e : band.elements) {
            if (e.kind != Element::Text || (m_counting && !e.wrap))
                continue;
            PreparedText t;
            t.element = &e;
            QString value = text(e, row, &t.deferred);
            if (value.isEmpty())
                continue;
            const StyleMetrics& m = m_styles.at(e.style);
            t.whole = isKey(e, value);
            if (m_counting) {
                // The height alone, from the lines the text wraps to (as below).
                int lines = 1;
                if (!t.deferred && !t.whole &&
                    (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                     m.width(value) > e.rect.width()))
                    lines = int(wrapLines(m, value, e.rect.width()).size());
                if (!t.deferred)
                    p.height = std::max(p.height, e.rect.y() + lines * m.lineHeight);
                continue;
            }
            if (e.wrap && !t.deferred && !t.whole) {
                if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))) {
                    const KnownText k = measure(e.style, value);
                    if (k.width <= e.rect.width()) {
                        t.lines = {value};
                        t.measured = {k};
                    }
                }
                if (t.lines.isEmpty()) {
                    t.lines = wrapLines(m, value, e.rect.width());
                    for (QString& line : t.lines) {
                        t.measured.append(measure(e.style, line));
                    }
                }
                p.height = std::max(p.height, e.rect.y() + t.lines.size() * m.lineHeight);
            } else {
                // One line, measured and cut off to its box as it is placed.
                QString line = value;
                if (!t.whole) // a key holds no line feed
                    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
                t.lines = {line}; // measured where it is placed
                if (e.wrap && !t.deferred)
                    p.height = std::max(p.height, e.rect.y() + m.lineHeight);
            }
            p.texts.append(t);
        }
        return p;
    }

    void place(const PreparedBand& p)
    {
        if (!p.band || !p.band->present || !p.band->visible || p.skipped)
            return;
        if (m_counting) {
            advance(p);
            return;
        }
        QVector<ReportOp>& ops = m_open.ops;
        for (const Element& e : p.band->elements) {
            if (e.kind == Element::Text)
                continue;
            ReportOp op;
            op.kind = e.kind == Element::Line ? ReportOp::Line : ReportOp::Box;
            op.penWidth = float(e.penWidth);
            op.color = e.color.rgba();
            op.fill = e.fill.isValid() ? e.fill.rgba() : 0;
            op.rect = grown(e, *p.band, p.height).translated(m_t.margins.left(), m_y);
            ops.append(std::move(op));
        }
        for (const PreparedText& t : p.texts) {
            const Element& e = *t.element;
            const StyleMetrics& m = m_styles.at(e.style);
            for (int i = 0; i < t.lines.size(); ++i) {
                if (t.lines.at(i).isEmpty())
                    continue;
                ReportOp op;
                op.kind = ReportOp::Text;
                op.style = quint16(e.style);
                op.align = e.align & Qt::AlignHCenter ? 1 : (e.align & Qt::AlignRight ? 2 : 0);
                op.color = m.color;
                op.rect = QRectF(m_t.margins.left() + e.rect.x(), m_y + e.rect.y() + i * m.lineHeight,
                                 e.rect.width(), m.lineHeight);
                op.text = t.lines.at(i);
                if (!t.deferred)
                    setMeasured(op, t.measured.value(i));
                if (t.deferred) {
                    op.text.replace(kPageNumberMark, QString::number(pageNumber()));
                    op.pageCount = op.text.contains(QChar(kPageCountMark));
                    op.textWidth = op.pageCount ? 0.0f : float(m.width(op.text));
                } else if (!e.wrap || t.whole) {
                    fitPlaced(op, int(ops.size()), t.whole);
                }
                ops.append(std::move(op));
            }
        }
        advance(p);
    }

    // A rule or box of a band that grew (a text wrapped): what lies at or below the band's designed
    // foot moves down with it, so a row's rules run along its drawn height, never across its text.
    static QRectF grown(const Element& e, const Band& band, double height)
    {
        const double growth = height - band.height;
        if (growth <= 1e-6)
            return e.rect;
        auto moved = [&](double y) { return y >= band.height - 1e-3 ? y + growth : y; };
        if (e.kind == Element::Line)
            return QRectF(QPointF(e.rect.left(), moved(e.rect.top())),
                          QPointF(e.rect.right(), moved(e.rect.bottom())));
        const double top = e.rect.top();
        return QRectF(QPointF(e.rect.left(), top), QPointF(e.rect.right(), moved(top + e.rect.height())));
    }

    // The number printed on the page: within its group when the pages are numbered by group.
    int pageNumber() const
    {
        if (m_numberedLevel >= 0 && !m_groupStarts.isEmpty())
            return m_page - m_groupStarts.constLast() + 1;
        return m_page + 1 + m_pageOffset;
    }

    void advance(const PreparedBand& p)
    {
        m_y += p.height;
        if (p.band != &m_t.pageHeader && p.band != &m_t.reportHeader && p.band != &m_t.pageFooter)
            m_hasBody = true;
    }

    void accumulate(int index, const QVector<QVariant>& row)
    {
        const Total& t = m_t.totals.at(index);
        TotalState& st = m_totals[index];
        if (t.field < 0) {
            ++st.count;
            return;
        }
        const QVariant& v = row.at(t.field);
        if (v.isNull())
            return;
        ++st.count;
        switch (t.function) {
        case Total::Sum:
        case Total::Average:
            st.sum += v.toDouble();
            break;
        case Total::Min:
            if (st.min.isNull() || lessThan(v, st.min))
                st.min = v;
            break;
        case Total::Max:
            if (st.max.isNull() || lessThan(st.max, v))
                st.max = v;
            break;
        case Total::DistinctCount:
            st.distinct.insert(m_t.fields.at(t.field).type == FieldType::Text ? v.toString().toLower()
                                                                              : v.toString());
            break;
        case Total::Count:
            break;
        }
    }

    const ReportTemplate& m_t;
    QVector<QString> m_formulas;
    QDateTime m_printTime;
    int m_pageOffset = 0;
    std::vector<StyleMetrics> m_styles;
    QVector<TotalState> m_totals;
    QVector<QVariant> m_groupKeys;
    std::optional<QVector<QVariant>> m_current;
    ReportDocument::Data* m_doc;
    bool m_counting;
    bool m_detailShowsTotals = false; // a detail text prints a running total
    ReportPage m_open;                // the page being laid out
    struct LastRow
    {
        int page = -1;
        double y = 0;
        int ops = 0;
        int pending = 0;
        bool hadBody = false; // something stands above it on its page
    };
    LastRow m_lastRow;                   // where the last row began, for a closing band kept with it
    int m_numberedLevel = -1;            // the group whose pages are numbered on their own (-1: none)
    bool m_numberingStarts = false;      // the next page starts such a group
    QVector<int> m_groupStarts;          // the first page of each of them
    QVector<QPair<int, bool>> m_pending; // its texts left to a measuring thread
    mutable QHash<QPair<const Segment*, qint64>, QString> m_dateTexts; // dates printed, by place
    int m_pagesLaidOut = 0;
    int m_measuringThreads = measuringThreadCount();
    // With more than one measuring thread, the texts of one line are all theirs to measure, shape
    // and cut off, from the first page on (a line is shaped in about the time it takes to look it
    // up), and the layout only places them; with one (two cores), that thread has its hands full
    // with the texts met for the first time, and the layout measures the first page and the
    // texts it meets again itself, each once.
    bool m_measuringLeads = m_measuringThreads >= 2;
    int m_keptInMemory = ReportPages::keptInMemory(); // pages the document keeps as they are
    qsizetype m_opsPerPage = 64;                      // the most a page held so far
    std::unique_ptr<PageMeasurer> m_measurer;
    QString m_failure;
    double m_pageHeight = 0;
    double m_bottom = 0;
    double m_y = 0;
    int m_page = 0;
    bool m_hasBody = false;
    qlonglong m_records = 0;
    qlonglong m_groupNumber = 0;
    int m_repeatDue = 0; // group headers to print again above the page's first row
};

// The rows of a report on their way from the query to the layout's thread, a block of encoded
// values at a time. Blocks wait in memory up to a bound; beyond it they wait in a private temporary
// file (or, when none can be made, in memory still), so that a layout slower than the query never
// holds the whole result.
class RowQueue
{
public:
    RowQueue(QVector<int> columns, int fieldCount) : m_columns(std::move(columns)), m_fieldCount(fieldCount)
    {}

    // Encodes a row's read columns (on the reading thread).
    void put(const QVector<QVariant>& row)
    {
        for (const int column : std::as_const(m_columns))
            encode(row.at(column));
        if (qsizetype(m_filling.size()) >= kBlockBytes)
            pushBlock();
    }

    // No more rows.
    void close()
    {
        pushBlock();
        {
            const std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_all();
    }

    void cancel()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_ready.notify_all();
    }

    bool cancelled() const
    {
        const std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    // The next row (on the layout's thread); false when there is none or the run is cancelled.
    bool take(QVector<QVariant>* row)
    {
        if (m_p == m_end && !nextBlock())
            return false;
        *row = QVector<QVariant>(m_fieldCount);
        for (const int column : std::as_const(m_columns))
            (*row)[column] = decode();
        return true;
    }

private:
    enum Tag : char
    {
        Null,
        Text,
        Int,
        Number,
        Date,
        Bool,
        Streamed
    };
    static constexpr qsizetype kBlockBytes = 64 * 1024;

    struct Block
    {
        std::string bytes; // in memory, or
        qint64 at = -1;   // where in the file
        qint64 size = 0;
    };

    template <typename T> void write(const T& value)
    {
        m_filling.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    template <typename T> T read()
    {
        T value{};
        if (m_end - m_p >= qsizetype(sizeof(T))) {
            std::memcpy(&value, m_p, sizeof(T));
            m_p += sizeof(T);
        }
        return value;
    }

    void encode(const QVariant& v)
    {
        if (v.isNull() || !v.isValid()) {
            write(Null);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString text = v.toString();
            write(Text);
            write(qint32(text.size()));
            m_filling.append(reinterpret_cast<const char*>(text.constData()), size_t(text.size()) * 2);
            return;
        }
        case QMetaType::LongLong:
            write(Int);
            write(v.toLongLong());
            return;
        case QMetaType::Double:
            write(Number);
            write(v.toDouble());
            return;
        case QMetaType::QDate:
            write(Date);
            write(v.toDate().toJulianDay());
            return;
        case QMetaType::Bool:
            write(Bool);
            write(char(v.toBool()));
            return;
        default: {
            // Anything else (a date with its time) as Qt streams it, its kind kept.
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << v;
            write(Streamed);
            write(qint32(bytes.size()));
            m_filling.append(bytes.constData(), size_t(bytes.size()));
            return;
        }
        }
    }

    QVariant decode()
    {
        switch (read<char>()) {
        case Text: {
            const qint32 size = std::max(0, read<qint32>());
            QString text(size, Qt::Uninitialized);
            const qsizetype bytes = std::min<qsizetype>(size * 2, m_end - m_p);
            std::memcpy(static_cast<void*>(text.data()), m_p, size_t(bytes));
            m_p += bytes;
            return text;
        }
        case Int:
            return read<qlonglong>();
        case Number:
            return read<double>();
        case Date:
            return QDate::fromJulianDay(read<qint64>());
        case Bool:
            return read<char>() != 0;
        case Streamed: {
            const qint32 size = std::max(0, read<qint32>());
            const qsizetype bytes = std::min<qsizetype>(size, m_end - m_p);
            QDataStream in(QByteArray::fromRawData(m_p, bytes));
            m_p += bytes;
            QVariant v;
            in >> v;
            return v;
        }
        default:
            return {};
        }
    }

    void pushBlock()
    {
        if (m_filling.empty())
            return;
        Block block;
        {
            const std::lock_guard lock(m_mutex);
            if (m_waitingBytes + qint64(m_filling.size()) > g_rowBytesInMemory.load() && toFile(&block)) {
                m_blocks.push_back(std::move(block));
            } else {
                m_waitingBytes += qint64(m_filling.size());
                block.bytes = std::move(m_filling);
                m_blocks.push_back(std::move(block));
            }
        }
        m_filling = std::string();
        m_filling.reserve(kBlockBytes + 1024);
        m_ready.notify_all();
    }

    // Appends the block being filled to the file (with the lock held).
    bool toFile(Block* block)
    {
        if (!m_file) {
            m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/VEK-rows-XXXXXX"));
            if (!m_file->open()) {
                m_file.reset();
                return false;
            }
        }
        block->at = m_file->size();
        block->size = qint64(m_filling.size());
        if (!m_file->seek(block->at) || m_file->write(m_filling.data(), block->size) != block->size)
            return false;
        g_rowBytesInFiles += block->size;
        return true;
    }

    bool nextBlock()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return m_cancelled || m_closed || !m_blocks.empty(); });
        if (m_cancelled || m_blocks.empty())
            return false;
        Block block = std::move(m_blocks.front());
        m_blocks.pop_front();
        if (block.at >= 0) {
            m_reading.resize(size_t(block.size));
            if (!m_file->seek(block.at) || m_file->read(m_reading.data(), block.size) != block.size)
                return false;
        } else {
            m_waitingBytes -= qint64(block.bytes.size());
            m_reading = std::move(block.bytes);
        }
        m_p = m_reading.data();
        m_end = m_p + m_reading.size();
        return m_p != m_end;
    }

    const QVector<int> m_columns;
    const int m_fieldCount;
    std::string m_filling; // the block being filled by the reading thread
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Block> m_blocks;
    qint64 m_waitingBytes = 0; // in memory
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_closed = false;
    bool m_cancelled = false;
    std::string m_reading; // the block being read by the layout's thread
    const char* m_p = nullptr;
    const char* m_end = nullptr;
};

// Makes the detail bands of the rows ready on a thread of its own, ahead of the layout that places
// them (a report whose detail stands alone): the rows come from `rows` and go on, with their
// detail bands, in their order, a chunk at a time, a few chunks ahead at most. A chunk the layout
// is done with comes back to be freed here, where it was made: memory freed by another thread
// than the one that took it waits for the lock of that thread's heap.
class DetailAhead
{
public:
    static constexpr size_t kChunk = 128;

    struct Row
    {
        QVector<QVariant> values;
        PreparedBand detail;
    };

    DetailAhead(RowQueue& rows, const Layout& formatter) : m_rows(rows), m_formatter(formatter)
    {
        m_thread = std::thread([this] { work(); });
    }

    ~DetailAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    DetailAhead(const DetailAhead&) = delete;
    DetailAhead& operator=(const DetailAhead&) = delete;

    // The next row and its detail band, kept until the next call; null when there are no more.
    const Row* take()
    {
        if (m_next == m_taking.size()) {
            std::unique_lock lock(m_mutex);
            if (!m_taking.empty())
                m_spent.push_back(std::move(m_taking));
            m_taking.clear();
            m_changed.wait(lock, [this] { return m_done || !m_chunks.empty(); });
            if (m_chunks.empty())
                return nullptr;
            m_taking = std::move(m_chunks.front());
            m_chunks.pop_front();
            m_next = 0;
            m_changed.notify_all();
        }
        return &m_taking[m_next++];
    }

private:
    void work()
    {
        readyReportHeap();
        for (bool more = true; more;) {
            freeSpent();
            std::vector<Row> chunk;
            chunk.reserve(kChunk);
            QVector<QVariant> values;
            while (chunk.size() < kChunk && (more = m_rows.take(&values))) {
                PreparedBand detail = m_formatter.prepareDetail(values);
                chunk.push_back({std::move(values), std::move(detail)});
            }
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_chunks.size() < kChunksAhead; });
            if (m_stop)
                break;
            if (!chunk.empty())
                m_chunks.push_back(std::move(chunk));
            m_done = !more;
            m_changed.notify_all();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
    }

    void freeSpent()
    {
        std::deque<std::vector<Row>> spent;
        const std::lock_guard lock(m_mutex);
        spent.swap(m_spent);
    }

    static constexpr size_t kChunksAhead = 8;

    RowQueue& m_rows;
    const Layout& m_formatter;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Row>> m_chunks; // made ready, not yet taken
    std::deque<std::vector<Row>> m_spent;  // taken and done with, to be freed
    bool m_done = false;
    bool m_stop = false;
    std::vector<Row> m_taking; // the chunk the layout takes rows from
    size_t m_next = 0;
    std::thread m_thread; // last: started when everything else is in place
};

void collectUsed(const Band& band, QSet<int>* used)
{
    if (band.onlyWith >= 0)
        used->insert(band.onlyWith);
    for (const Element& e : band.elements)
        for (const Segment& s : e.segments)
            if (s.kind == Segment::Field)
                used->insert(s.index);
}

} // namespace

void setMeasuringThreads(int threads)
{
    g_measuringThreads = std::max(-1, threads);
}

void setRowBytesInMemory(qint64 bytes)
{
    g_rowBytesInMemory = bytes < 0 ? kRowBytesInMemory : bytes;
}

qint64 rowBytesWaitedInFiles()
{
    return g_rowBytesInFiles.load();
}

bool parseFormulaText(const QString& text, QString* name, QString* value, QString* error)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*'(.*)'\\s*$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        *error = QStringLiteral("The report formula \"%1\" is not of the form Name='value'.").arg(text);
        return false;
    }
    *name = m.captured(1);
    *value = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

bool buildReportQuery(const ReportTemplate& t, const ReportRequest& request, Engine engine, ReportQuery* out,
                      QString* error)
{
    const DataQuery* source = &t.data;
    if (!request.queryVariant.isEmpty()) {
        const auto it = t.variants.constFind(request.queryVariant.toLower());
        if (it == t.variants.constEnd()) {
            *error = QStringLiteral("The report template %1 has no data variant \"%2\".")
                         .arg(t.name, request.queryVariant);
            return false;
        }
        source = &it.value();
    }
    FieldCatalog catalog = t.fields;
    for (auto it = source->fieldSql.constBegin(); it != source->fieldSql.constEnd(); ++it)
        catalog[it.key()].sql = it.value();

    SelectionFormula selection;
    if (!SelectionFormula::parse(request.selection, &selection, error))
        return false;
    QString where;
    QVariantList values;
    if (!selection.toSql(catalog, &where, &values, error))
        return false;

    // Only the fields the layout prints, groups or sorts by are read.
    QSet<int> used;
    const QList<const Band*> bands = {&t.reportHeader, &t.pageHeader,   &t.detail,
                                      &t.pageFooter,   &t.reportFooter, &t.noData};
    for (const Band* b : bands)
        collectUsed(*b, &used);
    for (const Group& g : t.groups) {
        used.insert(g.field);
        collectUsed(g.header, &used);
        collectUsed(g.footer, &used);
    }
    for (const Total& tot : t.totals)
        if (tot.field >= 0)
            used.insert(tot.field);
    for (const SortKey& k : source->sort)
        used.insert(k.field);

    QList<int> columns = used.values();
    std::sort(columns.begin(), columns.end());
    QStringList select;
    for (int i = 0; i < columns.size(); ++i)
        select << QStringLiteral("%1 AS c%2").arg(catalog.at(columns.at(i)).sql).arg(i);
    if (select.isEmpty())
        select << QStringLiteral("1 AS c0");

    QStringList conditions;
    if (!source->where.trimmed().isEmpty())
        conditions << QStringLiteral("(%1)").arg(source->where);
    if (!where.isEmpty())
        conditions << where;

    // Texts sort without regard to case, the same way on both engines.
    QStringList order;
    auto orderBy = [&](int field, bool descending) {
        const FieldDef& f = catalog.at(field);
        order << (f.type == FieldType::Text ? dialect::caseInsensitiveOrder(engine, f.sql) : f.sql) +
                     (descending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    };
    for (const Group& g : t.groups)
        orderBy(g.field, g.descending);
    for (const SortKey& k : source->sort)
        orderBy(k.field, k.descending);

    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), source->from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    out->sql = sql;
    out->values = values;
    out->columns = QVector<int>(columns.begin(), columns.end());
    return true;
}

bool layoutRows(const ReportTemplate& t, const QList<QPair<QString, QString>>& formulas,
                const QList<QVector<QVariant>>& rows, const QDateTime& printTime, ReportDocument* document,
                QString* error)
{
    QVector<QString> values(t.formulas.size());
    for (const auto& [name, value] : formulas) {
        const int index = t.formulaIndex(name);
        if (index < 0) {
            *error = QStringLiteral("The report template %1 has no formula named %2.").arg(t.name, name);
            return false;
        }
        values[index] = value;
    }
    auto data = std::make_shared<ReportDocument::Data>();
    Layout layout(t, values, printTime, 0, data.get(), Layout::Drawing);
    layout.start();
    for (QVector<QVariant> row : rows) {
        row.resize(t.fields.size());
        layout.row(std::move(row));
    }
    layout.finish();
    layout.putInPageCount(layout.pages());
    if (!layout.failure().isEmpty()) {
        *error = layout.failure();
        return false;
    }
    *document = ReportDocument(data);
    return true;
}

bool runReport(Connection& connection, const ReportRequest& request, ReportDocument* document, DbError* error)
{
    auto fail = [&](const QString& text) {
        return setError(error, DbError::make(DbErrorKind::Invalid, text));
    };
    QString message;
    const QString path = ReportTemplate::find(request.templateName, &message);
    if (path.isEmpty())
        return fail(message);
    const std::optional<ReportTemplate> t = ReportTemplate::load(path, &message);
    if (!t)
        return fail(message);

    QVector<QString> formulas(t->formulas.size());
    for (const auto& [name, value] : request.formulas) {
        const int index = t->formulaIndex(name);
        if (index < 0)
            return fail(QStringLiteral("The report template %1 has no formula named %2.").arg(t->name, name));
        formulas[index] = value;
    }

    ReportQuery query;
    if (!buildReportQuery(*t, request, connection.engine(), &query, &message))
        return fail(message);

    // A template may read the session's work tables: a session that has not filled them yet reads
    // them empty.
    if (!connection.useWorkTables(error))
        return false;
    int offset = request.pageNumberOffset;
    if (!t->pageOffsetSql.isEmpty()) {
        DbError e;
        const QVariant v = connection.scalar(t->pageOffsetSql, {}, &e);
        if (e)
            return setError(error, e);
        offset += v.toInt();
    }

    // The rows are counted onto pages here as they are read, and laid out on a thread of their own
    // at the same time: once the last row is read, the number of pages is known and the first pages
    // can be drawn while the rest are laid out. That thread starts before the query runs: it makes
    // its fonts while the server works on the rows.
    const auto shared = std::make_shared<const ReportTemplate>(std::move(*t));
    const QDateTime printTime =
        request.printTime.isValid() ? request.printTime : QDateTime::currentDateTime();
    auto data = std::make_shared<ReportDocument::Data>();
    const int fieldCount = shared->fields.size();
    auto rows = std::make_shared<RowQueue>(query.columns, fieldCount);
    auto described = std::make_shared<std::promise<void>>(); // the document's fonts are set
    std::future<void> fontsSet = described->get_future();
    data->pages.produceOn(
        [shared, formulas, printTime, offset, rows, described, doc = data.get()] {
            readyReportHeap();
            Layout layout(*shared, formulas, printTime, offset, doc, Layout::Drawing);
            described->set_value();
            layout.start();
            if (layout.detailStandsAlone() && measuringThreadCount() >= 2) {
                // The rows' texts are made ready on a thread of their own while this one places
                // them on pages.
                const Layout formatter(*shared, formulas, printTime, offset, doc, Layout::Drawing);
                DetailAhead ahead(*rows, formatter);
                while (const DetailAhead::Row* row = ahead.take())
                    layout.row(row->values, &row->detail);
            } else {
                QVector<QVariant> row;
                while (rows->take(&row))
                    layout.row(std::move(row));
            }
            if (!rows->cancelled())
                layout.finish();
            doc->pages.finished(layout.failure());
        },
        [rows] { rows->cancel(); });

    ForwardQuery q(connection);
    DbError e;
    if (!q.exec(query.sql, query.values, &e))
        return setError(error, e);
    Layout counting(*shared, formulas, printTime, offset, data.get(), Layout::Counting);
    counting.start();
    QVector<FieldType> types(query.columns.size());
    for (int i = 0; i < query.columns.size(); ++i)
        types[i] = shared->fields.at(query.columns.at(i)).type;
    while (q.next()) {
        QVector<QVariant> row(fieldCount);
        for (int i = 0; i < query.columns.size(); ++i)
            row[query.columns.at(i)] = normaliseValue(q.value(i), types.at(i));
        rows->put(row);
        counting.row(std::move(row));
    }
    if (q.failed(&e))
        return setError(error, e);
    rows->close();
    counting.finish();
    data->rowsRead = counting.records();
    data->pages.expect(counting.pages());
    counting.putInPageCount(counting.pages());
    fontsSet.wait();
    if (!data->pages.readyFor(counting.pages(), &message))
        return fail(message);
    *document = ReportDocument(data);
    return true;
}

} // namespace vek::report
