#include "ReportDocument.h"

#include "PdfFile.h"
#include "PdfJoin.h"
#include "platform/sys/Cores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#endif

namespace vek::report {

namespace {

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 cannot be written: %2").arg(path, reason);
}

// Opens a file that replaces `file`'s path only when it has been written whole. A path that names
// anything but a regular file (a device, a folder, a pipe) is refused: saving would replace it.
bool openForSave(QSaveFile& file, QString* error)
{
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile()) {
        *error = cannotWrite(file.fileName(), QStringLiteral("it is not a regular file."));
        return false;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        *error = cannotWrite(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// Puts the written file in place; on any failed write (a full disk) nothing is left behind and
// the previous file, if any, stays as it was.
bool commitSave(QSaveFile& file, QString* error)
{
    // A failed write keeps its own reason (a full disk) only until the next call on the file.
    QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    if (reason.isEmpty()) {
        if (file.flush() && file.commit())
            return true;
        reason = file.errorString();
    }
    // An uncommitted file is discarded with the QSaveFile: nothing is left behind.
    file.cancelWriting();
    *error = cannotWrite(file.fileName(),
                         reason.isEmpty() ? QStringLiteral("the data could not be written.") : reason);
    return false;
}

// A page in the temporary file: the number of ops, then per op its fixed fields and its text.
struct StoredOp
{
    quint8 kind;
    quint8 align;
    quint16 style;
    quint32 pageCount;
    float penWidth;
    QRgb color;
    QRgb fill;
    float textWidth;
    qint32 shaped;
    qint32 textLength;
    qint32 glyphCount;
    double rect[4];
};

template <typename T> void put(QByteArray& bytes, const T* data, qsizetype count)
{
    bytes.append(reinterpret_cast<const char*>(data), count * qsizetype(sizeof(T)));
}

// Reads `count` items from the bytes at `p` (false when fewer are left).
template <typename T> bool take(const char*& p, const char* end, T* out, qsizetype count)
{
    const qsizetype size = count * qsizetype(sizeof(T));
    if (count < 0 || end - p < size)
        return false;
    if (size > 0)
        std::memcpy(static_cast<void*>(out), p, size_t(size));
    p += size;
    return true;
}

int g_keptInMemory = 16;

// The resolution PDFs are drawn at.
constexpr double kPdfDpi = 1200;

// Freed memory goes back to the system after a document is drawn, on a thread of its own: the
// heaps are walked page by page, which the caller need not wait for. The next report waits for it.
struct MemoryRelease
{
    std::mutex mutex;
    std::thread thread;
    ~MemoryRelease() { wait(); }
    void wait()
    {
        const std::lock_guard lock(mutex);
        if (thread.joinable())
            thread.join();
    }
};

MemoryRelease& memoryRelease()
{
    static MemoryRelease release;
    return release;
}

// Qt's PDF writer compresses each page through an input and an output buffer of ten megabytes that
// it allocates and frees again for every page. glibc gives a freed block of that size back to the
// system and the next page faults the same memory in anew, page by page: for a long report that
// costs more than the drawing and the compression together. The allocator keeps such blocks in its
// heap instead (set once for the process; the pages touched are the same few megabytes every
// time), and the heap is trimmed when a document has been drawn.
void reuseLargeBlocks()
{
#if defined(__GLIBC__)
    memoryRelease().wait();
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    MemoryRelease& release = memoryRelease();
    const std::lock_guard lock(release.mutex);
    if (release.thread.joinable())
        release.thread.join();
    try {
        release.thread = std::thread([] { malloc_trim(0); });
    } catch (const std::system_error&) {
        malloc_trim(0); // no thread to be had: here, then
    }
#endif
}

} // namespace

void readyReportHeap(size_t bytes)
{
#if defined(__GLIBC__)
    reuseLargeBlocks();
    // Taken and given back at once: the heap keeps the room (its pages are touched only when used).
    // Through a volatile pointer, or the compiler drops the pair.
    void* volatile room = std::malloc(bytes);
    std::free(room);
#else
    Q_UNUSED(bytes);
#endif
}

ReportPages::ReportPages() = default;

ReportPages::~ReportPages()
{
    stop();
}

void ReportPages::stop()
{
    if (!m_producer.joinable())
        return;
    if (m_stop)
        m_stop();
    m_producer.join();
}

int ReportPages::keptInMemory()
{
    return g_keptInMemory;
}

void ReportPages::setKeptInMemory(int pages)
{
    g_keptInMemory = std::max(0, pages);
}

int ReportPages::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_expected >= 0 ? m_expected : added();
}

void ReportPages::produceOn(std::function<void()> work, std::function<void()> stop)
{
    {
        const std::lock_guard lock(m_mutex);
        m_producing = true;
    }
    m_stop = std::move(stop);
    m_producer = std::thread(std::move(work));
}

void ReportPages::expect(int total)
{
    const std::lock_guard lock(m_mutex);
    m_expected = total;
}

void ReportPages::finished(const QString& failure)
{
    {
        const std::lock_guard lock(m_mutex);
        m_producing = false;
        if (m_failure.isEmpty())
            m_failure = failure;
    }
    m_added.notify_all();
}

QString ReportPages::failure() const
{
    std::unique_lock lock(m_mutex);
    m_added.wait(lock, [this] { return !m_producing; });
    if (m_failure.isEmpty() && m_expected >= 0 && added() != m_expected)
        return QStringLiteral("The report was laid out on %1 pages where %2 were counted.")
            .arg(added())
            .arg(m_expected);
    return m_failure;
}

bool ReportPages::readyFor(int pages, QString* error)
{
    const std::lock_guard lock(m_mutex);
    if (m_failure.isEmpty() && pages > g_keptInMemory)
        openFile(&m_failure);
    if (error)
        *error = m_failure;
    return m_failure.isEmpty();
}

bool ReportPages::append(const ReportPage& page, QString* error)
{
    return keep([&] { m_memory.append(page); }, [&] { return encode(page); }, error);
}

bool ReportPages::keep(const std::function<void()>& inMemory, const std::function<QByteArray()>& encoded,
                       QString* error)
{
    {
        const std::lock_guard lock(m_mutex);
        QString why;
        if (m_offsets.isEmpty() && m_memory.size() < g_keptInMemory) {
            inMemory();
        } else if (!spill(encoded(), &why)) {
            if (m_failure.isEmpty())
                m_failure = why;
            if (error)
                *error = why;
            return false;
        }
    }
    m_added.notify_all();
    return true;
}

bool ReportPages::openFile(QString* error)
{
    if (m_file)
        return true;
    // Private to the user (mode 0600), removed with the document.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/VEK-pages-XXXXXX"));
    if (!file->open()) {
        if (error)
            *error = QStringLiteral("The report's pages cannot be kept in a temporary file: %1")
                         .arg(file->errorString());
        return false;
    }
    m_file = std::move(file);
    return true;
}

QByteArray ReportPages::encode(const ReportPage& page)
{
    qsizetype size = qsizetype(sizeof(qint32));
    for (const ReportOp& op : page.ops)
        size += qsizetype(sizeof(StoredOp)) + op.text.size() * qsizetype(sizeof(QChar)) +
                op.glyphs.size() * qsizetype(sizeof(quint32)) + op.glyphX.size() * qsizetype(sizeof(float));
    QByteArray bytes;
    bytes.reserve(size);
    const qint32 count = qint32(page.ops.size());
    put(bytes, &count, 1);
    for (const ReportOp& op : page.ops) {
        const StoredOp stored{op.kind,
                              op.align,
                              op.style,
                              op.pageCount,
                              op.penWidth,
                              op.color,
                              op.fill,
                              op.textWidth,
                              op.shaped,
                              qint32(op.text.size()),
                              qint32(op.glyphs.size()),
                              {op.rect.x(), op.rect.y(), op.rect.width(), op.rect.height()}};
        put(bytes, &stored, 1);
        put(bytes, op.text.constData(), op.text.size());
        put(bytes, op.glyphs.constData(), op.glyphs.size());
        put(bytes, op.glyphX.constData(), op.glyphX.size());
    }
    return bytes;
}

bool ReportPages::appendEncoded(const QByteArray& bytes, QString* error)
{
    return keep(
        [&] {
            ReportPage page;
            decode(bytes, &page);
            m_memory.append(std::move(page));
        },
        [&] { return bytes; }, error);
}

bool ReportPages::spill(const QByteArray& bytes, QString* error)
{
    if (!openFile(error))
        return false;
    const qint64 at = m_file->size();
    // Written through at once: a write that fails only when the buffer is flushed would lose the
    // page without a word.
    if (!m_file->seek(at) || m_file->write(bytes) != bytes.size() || !m_file->flush()) {
        if (error)
            *error = QStringLiteral("The report's pages cannot be kept in a temporary file: %1")
                         .arg(m_file->errorString());
        return false;
    }
    m_offsets.append(at);
    return true;
}

ReportPage ReportPages::at(int index) const
{
    return at(index, Measure());
}

ReportPage ReportPages::at(int index, const Measure& measureWith) const
{
    ReportPage page;
    QString pageCount;
    Measure measure = measureWith;
    // A page from the file is read with the lock held and decoded without it: the threads that
    // draw pages and the layout that adds them wait for one another only for the file.
    QByteArray stored;
    {
        std::unique_lock lock(m_mutex);
        m_added.wait(lock, [&] { return index < added() || !m_producing; });
        if (index < 0 || index >= added())
            return page;
        if (index < m_memory.size())
            page = m_memory.at(index);
        else if (!read(index - int(m_memory.size()), &stored)) {
            cannotReadBack();
            return ReportPage();
        }
        pageCount = index < m_pageCounts.size() ? QString::number(m_pageCounts.at(index)) : m_pageCount;
        if (!measure)
            measure = m_measure;
    }
    if (index >= 0 && !stored.isEmpty() && !decode(stored, &page)) {
        const std::lock_guard lock(m_mutex);
        cannotReadBack();
        return ReportPage();
    }
    for (ReportOp& op : page.ops) {
        if (!op.pageCount)
            continue;
        op.text.replace(QChar(kPageCountMark), pageCount);
        op.glyphs.clear();
        op.glyphX.clear();
        op.textWidth = measure ? measure(op.style, op.text) : 0;
        op.pageCount = false;
    }
    return page;
}

bool ReportPages::read(int stored, QByteArray* bytes) const
{
    const qint64 from = m_offsets.at(stored);
    const qint64 to = stored + 1 < m_offsets.size() ? m_offsets.at(stored + 1) : m_file->size();
    if (!m_file->seek(from))
        return false;
    *bytes = m_file->read(to - from);
    return bytes->size() == to - from;
}

void ReportPages::cannotReadBack() const
{
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("The report's pages cannot be read back from their temporary file: %1")
                        .arg(m_file->errorString());
}

bool ReportPages::decode(const QByteArray& bytes, ReportPage* page)
{
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    qint32 count = 0;
    if (!take(p, end, &count, 1))
        return false;
    page->ops.reserve(count);
    for (qint32 n = 0; n < count; ++n) {
        StoredOp s;
        if (!take(p, end, &s, 1))
            return false;
        ReportOp op;
        op.kind = ReportOp::Kind(s.kind);
        op.align = s.align;
        op.style = s.style;
        op.pageCount = s.pageCount != 0;
        op.penWidth = s.penWidth;
        op.color = s.color;
        op.fill = s.fill;
        op.textWidth = s.textWidth;
        op.shaped = s.shaped;
        op.rect = QRectF(s.rect[0], s.rect[1], s.rect[2], s.rect[3]);
        if (s.textLength < 0 || s.glyphCount < 0)
            return false;
        op.text = QString(s.textLength, Qt::Uninitialized);
        op.glyphs.resize(s.glyphCount);
        op.glyphX.resize(s.glyphCount);
        if (!take(p, end, op.text.data(), op.text.size()) ||
            !take(p, end, op.glyphs.data(), op.glyphs.size()) ||
            !take(p, end, op.glyphX.data(), op.glyphX.size()))
            return false;
        page->ops.append(std::move(op));
    }
    return true;
}

void ReportPages::setPageCountText(const QString& text, std::function<float(int, const QString&)> measure,
                                   QVector<int> perPage)
{
    const std::lock_guard lock(m_mutex);
    m_pageCount = text;
    m_pageCounts = std::move(perPage);
    m_measure = std::move(measure);
}

ReportDocument::Data::~Data()
{
    // The layout thread reads the fonts: it ends before anything else goes.
    pages.stop();
}

// The fonts a thread draws a document's texts with, and the glyph runs it shaped with them. A font
// engine belongs to the thread that made it and goes with it: a thread that draws pages beside
// others makes fonts of its own from the styles' descriptions and shapes its own glyphs.
class ReportText
{
public:
    ReportText(const ReportDocument::Data& doc, bool ownFonts)
        : m_doc(doc), m_device(4, 4, QImage::Format_ARGB32)
    {
        // Shaped and measured on a device of the measuring resolution, as the layout measured (a
        // document made without one is shaped at the PDF's resolution).
        const int dotsPerMetre = int(pxPerMm(doc) * 1000 + 0.5);
        m_device.setDotsPerMeterX(dotsPerMetre);
        m_device.setDotsPerMeterY(dotsPerMetre);
        for (const QFont& font : doc.fonts) {
            if (!ownFonts) {
                m_fonts << font;
                continue;
            }
            QFont own;
            own.fromString(font.toString());
            own.setHintingPreference(font.hintingPreference());
            m_fonts << own;
        }
        m_metrics.resize(m_fonts.size());
    }

    QFont font(int style) const { return m_fonts.value(style); }

    // Pixels of the resolution texts are shaped at, per millimetre.
    static double pxPerMm(const ReportDocument::Data& doc)
    {
        return doc.shapedPxPerMm > 0 ? doc.shapedPxPerMm : kPdfDpi / 25.4;
    }

    // An op's text shaped with its style's font, on a baseline at 0 in pixels of pxPerMm(). Short
    // texts last met are kept shaped (dates and numbers come back on page after page), a couple of
    // thousand at most.
    QList<QGlyphRun> lineGlyphs(const ReportOp& op)
    {
        if (op.text.size() > kLineKeptLength)
            return shapeLine(op.text, m_fonts.value(op.style), &m_device);
        const QString key = QString::number(op.style) + QLatin1Char('\n') + op.text;
        const auto found = m_lines.constFind(key);
        if (found != m_lines.constEnd())
            return *found;
        if (m_lines.size() >= kLinesKept)
            m_lines.clear();
        return *m_lines.insert(key, shapeLine(op.text, m_fonts.value(op.style), &m_device));
    }

    // A text's width (mm) as the layout measures it.
    float measure(int style, const QString& text)
    {
        if (style < 0 || style >= int(m_metrics.size()))
            return 0;
        if (!m_metrics[style])
            m_metrics[style] = std::make_unique<QFontMetricsF>(m_fonts.at(style), &m_device);
        return float(m_metrics[style]->horizontalAdvance(text) * m_doc.mmPerShapedPx);
    }

    // The glyphs of a shaped text op, placed on a baseline at 0 in pixels of the shaping resolution:
    // those the layout shaped it into, else (a text that needs a stand-in font) shaped here, once.
    QList<QGlyphRun> glyphs(const ReportOp& op)
    {
        const auto found = m_shaped.constFind(op.shaped);
        if (found != m_shaped.constEnd())
            return *found;
        QVector<quint32> ids;
        QVector<float> x;
        if (m_doc.shapedGlyphs(op.shaped, &ids, &x))
            return *m_shaped.insert(op.shaped, {run(op.style, ids, x)});
        return *m_shaped.insert(op.shaped, shapeLine(op.text, m_fonts.value(op.style), &m_device));
    }

    // The glyphs an op was shaped into when it was measured, in this thread's font of its style.
    QGlyphRun measuredGlyphs(const ReportOp& op) { return run(op.style, op.glyphs, op.glyphX); }

    // Style `style`'s font itself, the font of its measured glyphs.
    const QRawFont& rawFont(int style)
    {
        if (style >= m_rawFonts.size())
            m_rawFonts.resize(m_fonts.size());
        std::optional<QRawFont>& raw = m_rawFonts[style];
        if (!raw)
            raw = primaryRawFont(m_fonts.value(style), &m_device);
        return *raw;
    }

private:
    // Glyphs of style `style`'s font itself, each starting at its x on the baseline.
    QGlyphRun run(int style, const QVector<quint32>& glyphs, const QVector<float>& x)
    {
        const QRawFont& raw = rawFont(style);
        QList<QPointF> positions;
        positions.reserve(x.size());
        for (float at : x)
            positions.append(QPointF(at, 0));
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        return run;
    }

    const ReportDocument::Data& m_doc;
    QImage m_device;
    QVector<QFont> m_fonts;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    QHash<qint32, QList<QGlyphRun>> m_shaped;
    static constexpr qsizetype kLinesKept = 2048;
    static constexpr qsizetype kLineKeptLength = 16;
    QHash<QString, QList<QGlyphRun>> m_lines;    // lineGlyphs() by style and text
    QVector<std::optional<QRawFont>> m_rawFonts; // per style, made when first drawn
};

ReportDocument::Data::Data() = default;

qint32 ReportDocument::Data::keepShaped(const QVector<quint32>& glyphs, const QVector<float>& x)
{
    const std::lock_guard lock(m_shapedMutex);
    m_shapedGlyphs.emplace_back(glyphs, x);
    return qint32(m_shapedGlyphs.size() - 1);
}

bool ReportDocument::Data::shapedGlyphs(qint32 index, QVector<quint32>* glyphs, QVector<float>* x) const
{
    const std::lock_guard lock(m_shapedMutex);
    if (index < 0 || size_t(index) >= m_shapedGlyphs.size() || m_shapedGlyphs[size_t(index)].first.isEmpty())
        return false;
    *glyphs = m_shapedGlyphs[size_t(index)].first;
    *x = m_shapedGlyphs[size_t(index)].second;
    return true;
}

qint32 ReportDocument::Data::shapedCount() const
{
    const std::lock_guard lock(m_shapedMutex);
    return qint32(m_shapedGlyphs.size());
}

QList<QGlyphRun> shapeLine(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    QList<QGlyphRun> runs;
    if (line.isValid()) {
        runs = layout.glyphRuns();
        const double ascent = line.ascent();
        for (QGlyphRun& run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= ascent;
            run.setPositions(positions);
        }
    }
    return runs;
}

QRawFont primaryRawFont(const QFont& font, QPaintDevice* device)
{
    // Latin letters come from the font itself in every font a report uses.
    const QList<QGlyphRun> runs = shapeLine(QStringLiteral("x"), font, device);
    return runs.size() == 1 ? runs.front().rawFont() : QRawFont();
}

namespace {

// Lays the layout's text out as one line that never wraps; the line is invalid when there is none.
QTextLine layOutOneLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

} // namespace

ShapedLine shapeMeasured(const QString& text, const QFont& font, const QRawFont& primary,
                         QPaintDevice* device)
{
    ShapedLine shaped;
    if (text.isEmpty())
        return shaped;
    QTextLayout layout(text, font, device);
    const QTextLine line = layOutOneLine(layout);
    if (!line.isValid())
        return shaped;
    shaped.advance = line.horizontalAdvance();
    if (!primary.isValid())
        return shaped;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != primary)
        return shaped;
    const QGlyphRun& run = runs.front();
    // A text written right to left is left to be shaped where it is drawn, with its direction.
    if (run.isRightToLeft())
        return shaped;
    const QList<QPointF> positions = run.positions();
    const double ascent = line.ascent();
    // Glyphs placed off the baseline (marks stacked by the shaper) are left to the text.
    for (const QPointF& p : positions)
        if (p.y() != ascent)
            return shaped;
    shaped.glyphs = run.glyphIndexes();
    shaped.x.reserve(positions.size());
    for (const QPointF& p : positions)
        shaped.x.append(float(p.x()));
    return shaped;
}

namespace {

constexpr size_t kFirstPairTable = 512; // places; a power of two

size_t pairPlace(quint32 key, size_t places)
{
    return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> 32) & (places - 1);
}

constexpr char16_t kLastPlain = 0x24f;

// A character of a plain line: a letter, digit or punctuation of the Latin alphabets or the space
// (never one that is drawn as nothing or joins its neighbours: no controls, soft hyphens or
// no-break spaces).
bool plainChar(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || (c >= 0xc0 && c <= kLastPlain && c != 0xd7 && c != 0xf7);
}

// A length in pixels as a whole number of 1/64 pixel, when it is one.
bool toFixed(double value, qint32* fixed)
{
    const double scaled = value * 64.0;
    const double whole = std::round(scaled);
    if (scaled != whole || std::abs(whole) > 1e8)
        return false;
    *fixed = qint32(whole);
    return true;
}

} // namespace

LineShaper::LineShaper(const QFont& font, QPaintDevice* device)
    : m_font(font), m_device(device), m_primary(primaryRawFont(font, device)), m_pairs(kFirstPairTable),
      m_singles(size_t(kLastPlain) + 1)
{}

bool LineShaper::learnPair(char16_t a, char16_t b, Pair* pair)
{
    const QChar chars[2] = {QChar(a), QChar(b)};
    const QString text(chars, 2);
    QTextLayout layout(text, m_font, m_device);
    const QTextLine line = layOutOneLine(layout);
    if (!line.isValid())
        return false;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != m_primary || runs.front().isRightToLeft())
        return false;
    const QList<QPointF> positions = runs.front().positions();
    const QList<quint32> glyphs = runs.front().glyphIndexes();
    if (glyphs.size() != 2 || positions.size() != 2)
        return false;
    const double ascent = line.ascent();
    if (positions[0].y() != ascent || positions[1].y() != ascent)
        return false;
    if (!toFixed(positions[0].x(), &pair->offset) || !toFixed(positions[1].x(), &pair->step))
        return false;
    pair->first = glyphs[0];
    pair->second = glyphs[1];
    return true;
}

const LineShaper::Pair& LineShaper::pair(char16_t a, char16_t b)
{
    // Characters of a plain line are never 0: a key of 0 marks a free place.
    const quint32 key = quint32(a) << 16 | b;
    size_t at = pairPlace(key, m_pairs.size());
    while (m_pairs[at].key != 0) {
        if (m_pairs[at].key == key)
            return m_pairs[at];
        at = (at + 1) & (m_pairs.size() - 1);
    }
    Pair learnt;
    learnt.state = learnPair(a, b, &learnt) ? 1 : -1;
    learnt.key = key;
    if (2 * (m_pairCount + 1) > m_pairs.size()) {
        // Kept at most half full: twice the places, every pair in its new place.
        const std::vector<Pair> old = std::exchange(m_pairs, std::vector<Pair>(m_pairs.size() * 2));
        for (const Pair& p : old) {
            if (p.key == 0)
                continue;
            size_t to = pairPlace(p.key, m_pairs.size());
            while (m_pairs[to].key != 0)
                to = (to + 1) & (m_pairs.size() - 1);
            m_pairs[to] = p;
        }
        at = pairPlace(key, m_pairs.size());
        while (m_pairs[at].key != 0)
            at = (at + 1) & (m_pairs.size() - 1);
    }
    ++m_pairCount;
    m_pairs[at] = learnt;
    return m_pairs[at];
}

const LineShaper::Single& LineShaper::single(char16_t c)
{
    Single& found = m_singles[c];
    if (found.state == 0) {
        // The advance of a character that ends a line: its line's width alone.
        const QString text(1, QChar(c));
        QTextLayout layout(text, m_font, m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        found.state = line.isValid() && toFixed(line.horizontalAdvance(), &found.advance) ? 1 : -1;
    }
    return found;
}

ShapedLine LineShaper::shape(const QString& text)
{
    const qsizetype n = text.size();
    bool plain = n >= 2 && m_primary.isValid() && text.front() != u' ' && text.back() != u' ';
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t c = text[i].unicode();
        plain = plainChar(c) && !(c == u' ' && text[i - 1] == u' ');
    }
    if (plain) {
        ShapedLine shaped;
        shaped.glyphs.resize(n);
        shaped.x.resize(n);
        qint32 pen = 0;
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const Pair& p = pair(text[i].unicode(), text[i + 1].unicode());
            if (p.state < 0) {
                plain = false;
                break;
            }
            shaped.glyphs[i] = p.first;
            shaped.x[i] = float((pen + p.offset) / 64.0);
            pen += p.step;
            if (i + 2 == n) {
                shaped.glyphs[i + 1] = p.second;
                shaped.x[i + 1] = float(pen / 64.0);
            }
        }
        const Single& last = single(text.back().unicode());
        if (plain && last.state > 0) {
            shaped.advance = (pen + last.advance) / 64.0;
            return shaped;
        }
    }
    return shapeMeasured(text, m_font, m_primary, m_device);
}

void keepShapedGlyphs(ReportOp& op, const QFont& font, const QRawFont& primary, QPaintDevice* device)
{
    ShapedLine shaped = shapeMeasured(op.text, font, primary, device);
    op.glyphs = std::move(shaped.glyphs);
    op.glyphX = std::move(shaped.x);
}

namespace {

// Draws glyphs shaped on a baseline at 0 with their baseline's start at `at`, `scale` device
// pixels to a pixel of the shaping resolution.
void drawShaped(QPainter* painter, const QList<QGlyphRun>& glyphs, const QPointF& at, double scale)
{
    if (std::abs(scale - 1.0) < 1e-9) {
        // A device of the measuring resolution (the PDF): the glyphs as they are.
        for (const QGlyphRun& run : glyphs)
            painter->drawGlyphRun(at, run);
        return;
    }
    // The glyphs shaped when the page was laid out, scaled to this device.
    const QTransform keep = painter->transform();
    painter->translate(at);
    painter->scale(scale, scale);
    for (const QGlyphRun& run : glyphs)
        painter->drawGlyphRun(QPointF(0, 0), run);
    painter->setTransform(keep);
}

// Paints a page at `pxPerMm` device pixels per millimetre, its top left corner at the painter's
// origin, with the fonts and glyphs of `text`.
void drawPage(QPainter* painter, const ReportDocument::Data& doc, const ReportPage& page, double pxPerMm,
              ReportText& text)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    int currentFont = -1;
    for (const ReportOp& op : page.ops) {
        const QRectF r(op.rect.x() * pxPerMm, op.rect.y() * pxPerMm, op.rect.width() * pxPerMm,
                       op.rect.height() * pxPerMm);
        switch (op.kind) {
        case ReportOp::Text: {
            if (op.style != currentFont) {
                currentFont = op.style;
                painter->setFont(text.font(op.style));
            }
            painter->setPen(QColor::fromRgba(op.color));
            // Placed on its baseline from the laid-out width: no text layout per draw. A text
            // wider than its box (a key, which is never cut) is narrowed to the box.
            double x = op.rect.x();
            const bool narrowed = op.textWidth > op.rect.width() + 1e-3 && op.rect.width() > 0;
            if (narrowed) {
                painter->save();
                painter->translate(x * pxPerMm, 0);
                painter->scale(op.rect.width() / op.textWidth, 1.0);
                painter->translate(-x * pxPerMm, 0);
            } else if (op.align == 1) {
                x += (op.rect.width() - op.textWidth) / 2;
            } else if (op.align == 2) {
                x = op.rect.right() - op.textWidth;
            }
            const double baseline = op.rect.y() + doc.ascents.value(op.style);
            const QPointF at(x * pxPerMm, baseline * pxPerMm);
            if (op.shaped >= 0 && doc.shapedPxPerMm > 0)
                drawShaped(painter, text.glyphs(op), at, pxPerMm / doc.shapedPxPerMm);
            else if (!op.glyphs.isEmpty() && doc.shapedPxPerMm > 0)
                drawShaped(painter, {text.measuredGlyphs(op)}, at, pxPerMm / doc.shapedPxPerMm);
            else
                painter->drawText(at, op.text);
            if (narrowed)
                painter->restore();
            break;
        }
        case ReportOp::Line: {
            QPen pen(QColor::fromRgba(op.color));
            pen.setWidthF(std::max(0.5, op.penWidth * pxPerMm));
            pen.setCapStyle(Qt::FlatCap);
            painter->setPen(pen);
            painter->drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ReportOp::Box: {
            if (op.fill)
                painter->fillRect(r, QColor::fromRgba(op.fill));
            if (op.penWidth > 0) {
                QPen pen(QColor::fromRgba(op.color));
                pen.setWidthF(std::max(0.5, op.penWidth * pxPerMm));
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(r);
            }
            break;
        }
        }
    }
    painter->restore();
}

const QString kPdfCreator = QStringLiteral("VEK Registration System");

void setUpPdf(QPdfWriter& writer, const ReportDocument& document)
{
    writer.setResolution(int(kPdfDpi));
    writer.setPageLayout(document.pageLayout());
    writer.setTitle(document.title());
    writer.setCreator(kPdfCreator);
}

std::atomic<int> g_pdfThreads{-1};

// How many parts a PDF of `pages` pages is drawn in at once: one, unless more are asked for. The
// parts must be joined, and the join holds every page of the report in memory at once, where one
// writer holds one page at a time; the texts come to the writer shaped, so that one writer draws
// about as fast as several whose work ends in a join.
int pdfParts(int pages)
{
    const int chosen = g_pdfThreads.load();
    return chosen > 1 ? std::min(chosen, std::max(1, pages)) : 1;
}

// Draws pages first, first + step, first + 2 step, ... of `document` as a PDF of their own into
// `out`, with fonts of this thread. Returns why it failed (empty when it did not).
QString drawPdfPart(const ReportDocument& document, int first, int step, QFileDevice* out)
{
    const ReportDocument::Data& doc = document.data();
    ReportText text(doc, true);
    const ReportPages::Measure measure = [&text](int style, const QString& s) {
        return text.measure(style, s);
    };
    QPdfWriter writer(out);
    setUpPdf(writer, document);
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("a part of it cannot be drawn.");
    const double pxPerMm = writer.logicalDpiX() / 25.4;
    for (int i = first; i < document.pageCount(); i += step) {
        if (i > first)
            writer.newPage();
        drawPage(&painter, doc, doc.pages.at(i, measure), pxPerMm, text);
    }
    const bool ended = painter.end();
    if (out->error() != QFileDevice::NoError || !out->flush())
        return QStringLiteral("a part of it cannot be kept in a temporary file (%1).")
            .arg(out->errorString());
    return ended ? QString() : QStringLiteral("a part of it cannot be drawn.");
}

// Draws the pages of `document` in `parts` parts at once, page n in part n mod parts, each a PDF of
// its own in a private temporary file, and joins them into `out`. A failure of any part fails the
// whole with its reason.
bool writePdfParts(const ReportDocument& document, QFileDevice* out, int parts, QString* error)
{
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    for (int k = 0; k < parts; ++k) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/VEK-pdf-XXXXXX"));
        if (!file->open()) {
            *error = cannotWrite(out->fileName(),
                                 QStringLiteral("a part of it cannot be kept in a temporary file (%1).")
                                     .arg(file->errorString()));
            return false;
        }
        files.push_back(std::move(file));
    }
    std::vector<QString> failures(static_cast<size_t>(parts));
    {
        std::vector<std::jthread> threads;
        for (int k = 1; k < parts; ++k)
            threads.emplace_back([&, k] { failures[k] = drawPdfPart(document, k, parts, files[k].get()); });
        failures[0] = drawPdfPart(document, 0, parts, files[0].get());
    }
    // Pages the layout could not keep were drawn empty: the print failed.
    if (const QString why = document.failure(); !why.isEmpty()) {
        *error = why;
        return false;
    }
    for (const QString& why : failures) {
        if (!why.isEmpty()) {
            *error = cannotWrite(out->fileName(), why);
            return false;
        }
    }
    QList<QByteArray> read; // parts that cannot be mapped
    QList<QByteArrayView> bytes;
    for (const auto& file : files) {
        const qint64 size = file->size();
        if (const uchar* mapped = size > 0 ? file->map(0, size) : nullptr) {
            bytes << QByteArrayView(mapped, size);
            continue;
        }
        file->seek(0);
        read << file->readAll();
        if (read.constLast().size() != size) {
            *error = cannotWrite(
                out->fileName(),
                QStringLiteral("a part of it cannot be read back (%1).").arg(file->errorString()));
            return false;
        }
        bytes << QByteArrayView(read.constLast());
    }
    QList<QPair<int, int>> order;
    order.reserve(document.pageCount());
    for (int n = 0; n < document.pageCount(); ++n)
        order.append({n % parts, n / parts});
    QString why;
    if (!joinPdfParts(bytes, order, out, &why)) {
        *error =
            cannotWrite(out->fileName(), out->error() != QFileDevice::NoError
                                             ? out->errorString()
                                             : QStringLiteral("its parts cannot be joined: %1.").arg(why));
        return false;
    }
    return true;
}

// The PDF fonts of the glyph runs a thread meets, found once per font of the thread.
struct PdfRunFonts
{
    QHash<QRawFont, int> index;
    std::vector<const TrueTypeTables*> tables; // per PDF font
};

// Notes which characters the glyphs of a text stand for, so that the PDF's text can be searched
// and copied: glyph for letter where a run holds as many glyphs as the text has letters; else, in a
// run of the text's own font written left to right, each glyph paired with the letters that map to
// it (a ligature takes the letters up to the next glyph's); else the glyphs the font maps the
// text's letters to.
void notePdfText(PdfUsage& usage, int font, const QList<quint32>& ids, const QRawFont& raw, bool leftToRight,
                 const QString& text, bool onlyRun)
{
    bool known = true;
    for (quint32 id : ids)
        known = known && usage.hasText(font, id);
    if (known || text.isEmpty())
        return;
    if (onlyRun && leftToRight && ids.size() == text.size()) {
        bool plain = true;
        for (const QChar c : text)
            plain = plain && !c.isSurrogate();
        if (plain) {
            for (qsizetype k = 0; k < ids.size(); ++k)
                usage.setText(font, ids.at(k), QString(text.at(k)));
            return;
        }
    }
    const QList<uint> letters = text.toUcs4();
    QList<quint32> mapped; // per letter, the glyph the font maps it to (0: none)
    mapped.reserve(letters.size());
    for (const uint letter : letters) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&letter), 1);
        const QList<quint32> glyph = raw.glyphIndexesForString(one);
        mapped << (glyph.size() == 1 ? glyph.front() : 0);
    }
    auto letterText = [&letters](qsizetype from, qsizetype to) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData() + from), to - from);
    };
    if (onlyRun && leftToRight) {
        qsizetype i = 0;
        for (qsizetype j = 0; j < ids.size() && i < letters.size(); ++j) {
            if (mapped.at(i) == ids.at(j)) {
                usage.setText(font, ids.at(j), letterText(i, i + 1));
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            if (j + 1 < ids.size()) {
                while (end < letters.size() && mapped.at(end) != ids.at(j + 1))
                    ++end;
            } else {
                end = letters.size();
            }
            usage.setText(font, ids.at(j), letterText(i, end));
            i = end;
        }
        return;
    }
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (mapped.at(i) != 0 && ids.contains(mapped.at(i)))
            usage.setText(font, mapped.at(i), letterText(i, i + 1));
}

// Builds the content of a page of the PDF the way drawPage() paints it, the texts in fonts the PDF
// embeds. False when a text's font cannot be embedded.
bool buildPdfPage(PdfContent& content, const ReportDocument::Data& doc, const ReportPage& page,
                  ReportText& text, PdfFontSet& fonts, PdfRunFonts& runFonts, PdfUsage& usage)
{
    const double mmPerPx = 1.0 / ReportText::pxPerMm(doc);
    const double thinnest = 0.5 * 25.4 / kPdfDpi; // half a pixel of the PDF's resolution
    std::vector<double> xs, ys;
    for (const ReportOp& op : page.ops) {
        switch (op.kind) {
        case ReportOp::Text: {
            double x = op.rect.x();
            double scale = 1;
            if (op.textWidth > op.rect.width() + 1e-3 && op.rect.width() > 0)
                scale = op.rect.width() / op.textWidth;
            else if (op.align == 1)
                x += (op.rect.width() - op.textWidth) / 2;
            else if (op.align == 2)
                x = op.rect.right() - op.textWidth;
            const double baseline = op.rect.y() + doc.ascents.value(op.style);
            // Glyphs of `raw`, glyph k at (at(k), baseline) px from (x, baseline) mm.
            auto place = [&](const QRawFont& raw, const QList<quint32>& ids, qsizetype count, auto at,
                             auto baselineAt, bool leftToRight, bool onlyRun) {
                auto found = runFonts.index.constFind(raw);
                if (found == runFonts.index.constEnd()) {
                    const int index = fonts.indexOf(raw);
                    if (index >= 0 && size_t(index) >= runFonts.tables.size())
                        runFonts.tables.resize(size_t(index) + 1, nullptr);
                    if (index >= 0 && !runFonts.tables[size_t(index)])
                        runFonts.tables[size_t(index)] = &fonts.tables(index);
                    found = runFonts.index.insert(raw, index);
                }
                const int font = *found;
                if (font < 0)
                    return false;
                xs.resize(size_t(count));
                ys.resize(size_t(count));
                for (qsizetype k = 0; k < count; ++k) {
                    xs[size_t(k)] = x + at(k) * mmPerPx;
                    ys[size_t(k)] = baseline + baselineAt(k) * mmPerPx;
                }
                const TrueTypeTables& tables = *runFonts.tables[size_t(font)];
                // A bold or italic asked for that the font file does not have is made from it, as
                // Qt's writer makes it.
                PdfSynthesis synthesis;
                const QFont asked = text.font(op.style);
                if (asked.weight() >= QFont::DemiBold && tables.weightClass < QFont::DemiBold)
                    synthesis.emboldening = -0.5 * raw.lineThickness() * mmPerPx;
                if (asked.style() != QFont::StyleNormal && !tables.italic)
                    synthesis.slant = 0.3;
                content.glyphs(font, tables, raw.pixelSize() * mmPerPx, ids.constData(), xs.data(), ys.data(),
                               int(std::min(ids.size(), count)), scale, op.rect.x(), op.color, synthesis);
                notePdfText(usage, font, ids, raw, leftToRight, op.text, onlyRun);
                return true;
            };
            if (op.shaped < 0 && !op.glyphs.isEmpty() && doc.shapedPxPerMm > 0) {
                // The glyphs the layout measured, drawn from the op itself.
                const auto at = [&op](qsizetype k) { return double(op.glyphX.at(k)); };
                const auto onBaseline = [](qsizetype) { return 0.0; };
                if (!place(text.rawFont(op.style), op.glyphs, op.glyphX.size(), at, onBaseline, true, true))
                    return false;
                break;
            }
            QList<QGlyphRun> runs;
            if (op.shaped >= 0 && doc.shapedPxPerMm > 0)
                runs = text.glyphs(op);
            else
                runs = text.lineGlyphs(op);
            for (const QGlyphRun& run : std::as_const(runs)) {
                const QList<QPointF> positions = run.positions();
                const auto at = [&positions](qsizetype k) { return positions.at(k).x(); };
                const auto baselineAt = [&positions](qsizetype k) { return positions.at(k).y(); };
                if (!place(run.rawFont(), run.glyphIndexes(), positions.size(), at, baselineAt,
                           !run.isRightToLeft(), runs.size() == 1))
                    return false;
            }
            break;
        }
        case ReportOp::Line:
            content.line(op.rect.left(), op.rect.top(), op.rect.right(), op.rect.bottom(),
                         std::max<double>(thinnest, op.penWidth), op.color);
            break;
        case ReportOp::Box:
            if (op.fill)
                content.fillRect(op.rect.x(), op.rect.y(), op.rect.width(), op.rect.height(), op.fill);
            if (op.penWidth > 0)
                content.strokeRect(op.rect.x(), op.rect.y(), op.rect.width(), op.rect.height(),
                                   std::max<double>(thinnest, op.penWidth), op.color);
            break;
        }
    }
    return true;
}

std::atomic<int> g_pdfBuilders{-1};

} // namespace

// How many threads build the pages of a PDF that the program writes itself: when not set, one for
// every 100 pages, and one for every core the process may use, three at most. The pages are built
// once every row is read: then the reading thread only writes the built pages out, and the layout
// ahead of the builders, which may still be going on, shares the cores with them. Three builders
// keep up with the layout, which lays the pages out one after the other on a thread of its own;
// more would only take cores from it and its measuring threads. Each thread makes fonts of its
// own and holds a couple of pages, which a short report does not repay.
int pdfBuilderCount(int pages)
{
    const int chosen = g_pdfBuilders.load();
    if (chosen >= 1)
        return std::clamp(pages, 1, chosen);
    const int cores = std::clamp(usableCores(), 1, 3);
    return std::clamp(pages / 100, 1, cores);
}

namespace {

enum class OwnPdf
{
    Written,
    Failed,  // the reason in the error, or in the file's error when a write failed
    Refused, // a font cannot be embedded: the document must be drawn by Qt's writer
};

// Writes the PDF of `document` to `out`: the pages built and compressed on a few threads, at most
// twice as many pages waiting as there are threads, and written one after the other as they come.
OwnPdf writeOwnPdf(const ReportDocument& document, QFileDevice* out, QString* error)
{
    const ReportDocument::Data& doc = document.data();
    // Lines under or through the text, and a document of no pages (Qt's writer gives it an empty
    // one), are left to Qt's writer.
    for (const QFont& font : doc.fonts)
        if (font.underline() || font.strikeOut() || font.overline())
            return OwnPdf::Refused;
    const int pages = document.pageCount();
    if (pages == 0)
        return OwnPdf::Refused;
    const QRect points = document.pageLayout().fullRectPoints();
    PdfFile file(out, points.size());
    PdfFontSet fonts;
    const int builders = pdfBuilderCount(pages);
    const int window = 2 * builders;
    std::vector<PdfUsage> usages(static_cast<size_t>(builders));
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, QByteArray> ready; // built pages waiting to be written
    int claimed = 0;
    int written = 0;
    bool stop = false;
    bool refused = false;
    bool unpacked = true; // every page's content was compressed
    // A thread's own fonts, shaped texts and page under construction.
    struct Builder
    {
        ReportText text;
        ReportPages::Measure measure;
        PdfRunFonts runFonts;
        PdfContent content;
        PdfUsage& usage;

        Builder(const ReportDocument::Data& doc, double pageHeight, PdfUsage& usage)
            : text(doc, true),
              measure([this](int style, const QString& s) { return text.measure(style, s); }),
              content(pageHeight, &usage), usage(usage)
        {}
    };
    const ReportDocument::Data* data = &doc; // the lambdas below read it
    auto buildOne = [data, &fonts](Builder& b, int index, bool* built) {
        *built = buildPdfPage(b.content, *data, data->pages.at(index, b.measure), b.text, fonts, b.runFonts,
                              b.usage);
        return *built ? b.content.takeDeflated() : QByteArray();
    };
    auto build = [&](size_t builder) {
#if defined(__GLIBC__)
        pthread_setname_np(pthread_self(), "vek-pdf-pages");
#endif
        readyReportHeap();
        Builder b(doc, points.height(), usages[builder]);
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex);
                if (stop || claimed >= pages)
                    return;
                index = claimed++;
                changed.wait(lock, [&] { return stop || index < written + window; });
                if (stop)
                    return;
            }
            bool built = false;
            QByteArray bytes = buildOne(b, index, &built);
            {
                const std::lock_guard lock(mutex);
                if (!built)
                    refused = stop = true;
                else if (bytes.isEmpty())
                    unpacked = false, stop = true;
                else
                    ready.emplace(index, std::move(bytes));
            }
            changed.notify_all();
        }
    };
    bool writing = file.begin();
    if (builders == 1) {
        // Built here, between writes: this thread's fonts are found again by the next report.
        Builder b(doc, points.height(), usages[0]);
        for (int index = 0; writing && index < pages; ++index) {
            bool built = false;
            const QByteArray bytes = buildOne(b, index, &built);
            refused = !built;
            unpacked = !bytes.isEmpty();
            if (refused || !unpacked)
                break;
            writing = file.addPage(bytes);
        }
    } else {
        std::vector<std::jthread> threads;
        for (size_t b = 0; b < size_t(builders); ++b)
            threads.emplace_back(build, b);
        const auto end = qScopeGuard([&] {
            {
                const std::lock_guard lock(mutex);
                stop = true;
            }
            changed.notify_all();
        });
        for (int index = 0; writing && index < pages; ++index) {
            QByteArray bytes;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || ready.count(index) > 0; });
                if (stop)
                    break;
                bytes = std::move(ready[index]);
                ready.erase(index);
            }
            writing = file.addPage(bytes);
            {
                const std::lock_guard lock(mutex);
                written = index + 1;
            }
            changed.notify_all();
        }
    }
    if (refused)
        return OwnPdf::Refused;
    // Pages the layout could not keep were built empty: the print failed.
    if (const QString why = document.failure(); !why.isEmpty()) {
        *error = why;
        return OwnPdf::Failed;
    }
    if (!unpacked) {
        *error = cannotWrite(out->fileName(), QStringLiteral("a page cannot be compressed."));
        return OwnPdf::Failed;
    }
    if (!writing)
        return OwnPdf::Failed;
    for (size_t b = 1; b < usages.size(); ++b)
        usages[0].merge(usages[b]);
    return file.finish(document.title(), kPdfCreator, fonts, usages[0]) ? OwnPdf::Written : OwnPdf::Failed;
}

} // namespace

void setPdfThreads(int threads)
{
    g_pdfThreads = std::max(-1, threads);
}

void setPdfBuilders(int threads)
{
    g_pdfBuilders = std::max(-1, threads);
}

PagePlacement placePage(const QSizeF& pageMm, const QPageLayout& paper, double dpi)
{
    const double pxPerMm = dpi / 25.4;
    QPageLayout mm = paper;
    mm.setUnits(QPageLayout::Millimeter);
    const QRectF sheet = mm.fullRect();
    // The painter's origin: the paper's corner on a page painted whole, else the corner within the
    // margins.
    const QPointF origin = mm.paintRect().topLeft();
    constexpr double kSameSizeMm = 0.5;
    if (!pageMm.isValid() || (std::abs(sheet.width() - pageMm.width()) < kSameSizeMm &&
                              std::abs(sheet.height() - pageMm.height()) < kSameSizeMm))
        return {1.0, -origin * pxPerMm};
    const QMarginsF least = mm.minimumMargins();
    QRectF printable = sheet.marginsRemoved(least);
    if (printable.width() <= 0 || printable.height() <= 0)
        printable = sheet;
    const double scale = std::min(printable.width() / pageMm.width(), printable.height() / pageMm.height());
    const QSizeF placed = pageMm * scale;
    const QPointF corner = printable.center() - QPointF(placed.width() / 2, placed.height() / 2);
    return {scale, (corner - origin) * pxPerMm};
}

QPageLayout ReportDocument::pageLayout() const
{
    if (!m_data)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    return QPageLayout(m_data->pageSize, m_data->orientation, QMarginsF(), QPageLayout::Millimeter);
}

void ReportDocument::paintPage(QPainter* painter, int index, double pxPerMm) const
{
    if (!m_data || index < 0 || index >= m_data->pages.size())
        return;
    const ReportPage page = m_data->pages.at(index);
    const std::lock_guard lock(m_data->m_textMutex);
    if (!m_data->m_text)
        m_data->m_text = std::make_unique<ReportText>(*m_data, false);
    drawPage(painter, *m_data, page, pxPerMm, *m_data->m_text);
}

bool ReportDocument::print(QPagedPaintDevice* device, int fromPage, int toPage) const
{
    if (!m_data)
        return false;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    reuseLargeBlocks();
    const auto trim = qScopeGuard(releaseFreeMemory);
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double pxPerMm = device->logicalDpiX() / 25.4;
    const PagePlacement place = placePage(pageSizeMm(), device->pageLayout(), device->logicalDpiX());
    for (int i = first; i <= last; ++i) {
        if (i > first)
            device->newPage();
        painter.save();
        painter.translate(place.origin);
        painter.scale(place.scale, place.scale);
        paintPage(&painter, i, pxPerMm);
        painter.restore();
    }
    // Pages the layout could not keep were drawn empty: the print failed.
    return painter.end() && m_data->pages.failure().isEmpty();
}

bool ReportDocument::writePdf(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!openForSave(file, error))
        return false;
    if (m_data && g_pdfThreads.load() < 1) {
        reuseLargeBlocks();
        const auto trim = qScopeGuard(releaseFreeMemory);
        QString why;
        switch (writeOwnPdf(*this, &file, &why)) {
        case OwnPdf::Written:
            return commitSave(file, error);
        case OwnPdf::Failed:
            if (why.isEmpty() && file.error() != QFileDevice::NoError)
                return commitSave(file, error); // fails with the write's own reason (a full disk)
            file.cancelWriting();
            *error = why.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(path) : why;
            return false;
        case OwnPdf::Refused:
            // Fonts without TrueType outlines: Qt's writer draws the whole anew.
            file.cancelWriting();
            break;
        }
    }
    return writePdfWithQt(path, error);
}

bool ReportDocument::writePdfWithQt(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!openForSave(file, error))
        return false;
    const int parts = pdfParts(pageCount());
    if (m_data && parts > 1) {
        reuseLargeBlocks();
        const auto trim = qScopeGuard(releaseFreeMemory);
        if (!writePdfParts(*this, &file, parts, error)) {
            file.cancelWriting();
            return false;
        }
        return commitSave(file, error);
    }
    {
        QPdfWriter writer(&file);
        setUpPdf(writer, *this);
        if (!print(&writer)) {
            file.cancelWriting();
            const QString why = m_data ? m_data->pages.failure() : QString();
            *error = why.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(path) : why;
            return false;
        }
    }
    return commitSave(file, error);
}

QStringList ReportDocument::pageTexts(int index) const
{
    QStringList texts;
    if (!m_data || index < 0 || index >= m_data->pages.size())
        return texts;
    QVector<const ReportOp*> ops;
    const ReportPage page = m_data->pages.at(index);
    for (const ReportOp& op : page.ops)
        if (op.kind == ReportOp::Text)
            ops.append(&op);
    std::stable_sort(ops.begin(), ops.end(), [](const ReportOp* a, const ReportOp* b) {
        if (std::abs(a->rect.y() - b->rect.y()) > 0.5)
            return a->rect.y() < b->rect.y();
        return a->rect.x() < b->rect.x();
    });
    for (const ReportOp* op : ops)
        texts << op->text;
    return texts;
}

QString ReportDocument::toPlainText() const
{
    QString out;
    for (int p = 0; p < pageCount(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        out += pagePlainText(p);
    }
    return out;
}

QString ReportDocument::pagePlainText(int index) const
{
    if (!m_data || index < 0 || index >= m_data->pages.size())
        return {};
    // A character is at most kMmPerChar wide, less where the texts of a line need it to stand
    // apart, down to kLeastMmPerChar.
    constexpr double kMmPerChar = 2.0;
    constexpr double kLeastMmPerChar = 1.2;
    constexpr double mmPerLine = 4.2;
    constexpr int kApart = 2; // blanks between two texts of a line
    // Positions are clipped to the page, so an element placed far outside it can neither make
    // the line endless nor overflow a column number.
    const QSizeF pageSize = m_data->pageSizeMm;
    auto clip = [](double mm, double limit) { return std::isfinite(mm) ? std::clamp(mm, 0.0, limit) : 0.0; };
    // A text is placed by its anchor (mm): its left edge, its middle or its right edge as it is
    // aligned; it starts `lead` characters after the anchor's column (none, or back by half or
    // all of its length).
    struct Placed
    {
        double y;
        double x;
        double anchor;
        double lead;
        const QString* text;
    };
    QString out;
    QVector<Placed> ops;
    const ReportPage page = m_data->pages.at(index);
    for (const ReportOp& op : page.ops) {
        if (op.kind != ReportOp::Text || op.text.isEmpty())
            continue;
        const double x = clip(op.rect.x(), pageSize.width());
        const double right = clip(op.rect.right(), pageSize.width());
        const double length = double(op.text.size());
        Placed placed{clip(op.rect.y(), pageSize.height()), x, x, 0, &op.text};
        if (op.align == 2) {
            placed.anchor = right;
            placed.lead = -length;
        } else if (op.align == 1) {
            placed.anchor = (x + right) / 2;
            placed.lead = -std::floor(length / 2);
        }
        ops.append(placed);
    }
    std::stable_sort(ops.begin(), ops.end(), [](const Placed& a, const Placed& b) {
        if (std::abs(a.y - b.y) > 1.0)
            return a.y < b.y;
        return a.x < b.x;
    });
    // The width of a character: the texts of every line, next to each other, kApart blanks apart
    // at least (column headings laid out close to each other stay apart, and over their columns).
    double mmPerChar = kMmPerChar;
    for (qsizetype i = 1; i < ops.size(); ++i) {
        const Placed& a = ops.at(i - 1);
        const Placed& b = ops.at(i);
        if (std::abs(b.y - a.y) > 1.0 || b.anchor <= a.anchor)
            continue;
        const double chars = a.lead + double(a.text->size()) + kApart - b.lead;
        if (chars > 0)
            mmPerChar = std::min(mmPerChar, (b.anchor - a.anchor) / chars);
    }
    mmPerChar = std::max(mmPerChar, kLeastMmPerChar);
    double lineY = -1000;
    QString line;
    bool first = true;
    auto flush = [&] {
        if (!first) {
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
        line.clear();
    };
    for (const Placed& op : ops) {
        if (std::abs(op.y - lineY) > 1.0) {
            flush();
            if (!first) {
                const int gap = int((op.y - lineY) / mmPerLine + 0.5) - 1;
                for (int i = 0; i < std::min(gap, 2); ++i)
                    out += QLatin1Char('\n');
            }
            first = false;
            lineY = op.y;
        }
        int start = std::max(int(op.anchor / mmPerChar + 0.5 + op.lead), 0);
        if (!line.isEmpty() && start < line.size() + kApart)
            start = int(line.size()) + kApart;
        while (line.size() < start)
            line += QLatin1Char(' ');
        line += *op.text;
    }
    flush();
    return out;
}

bool ReportDocument::writeText(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!openForSave(file, error))
        return false;
    // A page at a time: the text of a long report is never held whole.
    for (int p = 0; p < pageCount() && file.error() == QFileDevice::NoError; ++p)
        file.write(((p > 0 ? QStringLiteral("\f") : QString()) + pagePlainText(p)).toUtf8());
    return commitSave(file, error);
}

} // namespace vek::report
