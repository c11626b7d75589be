/*
 * Turns drawing calls into a PDF that is written front to back, with no seeking. PdfContent
 * gathers one page's operators in a string, and takeDeflated() compresses that string, empties it
 * and starts the next page; PdfFile::addPage() then writes the result to the device. While
 * drawing, glyphs and opacities are marked in a PdfUsage, and finish() needs those marks merged,
 * because they decide the font subsets and graphics states that the pages already name. Font
 * indices come from one PdfFontSet shared between threads under a mutex. The calls go begin(),
 * addPage() per page, then finish(), since object offsets are counted from the bytes written so
 * far.
 */
#include "PdfFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <libdeflate.h>
#include <zlib.h>

namespace vek::report {

namespace {

// The first objects of every file; page n's content and page object follow as 5 + 2n and 6 + 2n.
constexpr int kCatalogObject = 1;
constexpr int kPageTreeObject = 2;
// The number is fixed ahead so that pages can refer to the resources, which finish() writes only
// after the last page.
constexpr int kResourcesObject = 3;
constexpr int kInfoObject = 4;
constexpr int kFirstPageObject = 5;

// A point is 1/72 inch and an inch 25.4 mm, so 1 mm is about 2.834646 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Shared by all font sets of the process and guarded by g_refusedMutex.
QString g_refusedFamily;
std::mutex g_refusedMutex;

// `value` rounded to the nearest whole number, halves away from zero, as std::llround does; without
// the library call, which counts for pages of numbers. x - trunc(x) is exact below 2^52.
inline qint64 roundHalfAway(double value)
{
    // The limit is 2^52, from where a double has no fraction bits. The negated comparison also
    // sends NaN this way, as NaN fails every comparison.
    if (!(std::abs(value) < 4503599627370496.0))
        return std::llround(value);
    // The cast truncates toward zero, so the fraction keeps the sign of the value: -2.5 gives -2
    // and -0.5, which ends as -3.
    qint64 whole = qint64(value);
    const double fraction = value - double(whole);
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return whole;
}

// A number with at most `decimals` decimals, trailing zeros dropped. `Out` is a QByteArray or the
// std::string a page's content is written into.
template <typename Out> void pdfNumber(Out& out, double value, int decimals = 3)
{
    static constexpr qint64 kScales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // kScales has seven entries; a count outside 0 to 6 would index past it.
    decimals = std::clamp(decimals, 0, 6);
    const qint64 scale = kScales[decimals];
    // The digits come from a scaled integer: 2.5 with 3 decimals becomes 2500, which splits into
    // whole 2 and fraction 500.
    qint64 v = roundHalfAway(value * double(scale));
    char buffer[32];
    char* p = buffer;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    const qint64 whole = v / scale;
    qint64 fraction = v % scale;
    p = std::to_chars(p, buffer + sizeof buffer, whole).ptr;
    if (fraction != 0) {
        int digits = decimals;
        // Each zero dropped also takes a digit off the count, so 500 in 3 digits ends as 5 in 1
        // digit.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *p++ = '.';
        char* end = p + digits;
        // Filled from the right over a known count of digits, so zeros after the point survive:
        // 0.05 leaves fraction 5 with 2 digits, written as 05.
        for (char* q = end - 1; q >= p; --q) {
            *q = char('0' + fraction % 10);
            fraction /= 10;
        }
        p = end;
    }
    if (p - buffer == 2 && buffer[0] == '-' && buffer[1] == '0')
        p = buffer + 1, buffer[0] = '0';
    out.append(buffer, p - buffer);
}

// Numbers as pdfNumber writes them, each followed by a space.
template <typename Out> void pdfNumbers(Out& out, std::initializer_list<double> values, int decimals = 3)
{
    for (const double value : values) {
        pdfNumber(out, value, decimals);
        out += ' ';
    }
}

template <typename Out> void pdfInt(Out& out, qint64 value)
{
    // The longest qint64 takes 20 characters with its sign.
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
}

// Writes the low 16 bits only, padded with zeros: 0x41 gives 0041. Callers pass UTF-16 units or
// glyph ids up to 0xffff.
template <typename Out> void pdfHex4(Out& out, quint32 value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(value >> 12) & 0xf], kHex[(value >> 8) & 0xf], kHex[(value >> 4) & 0xf],
                            kHex[value & 0xf]};
    out.append(digits, 4);
}

// A glyph id of a two-byte font in a string of glyphs: its two bytes themselves, half the size of
// hex, the string's delimiters, its escape and a carriage return (which a reader would take for an
// end of line) escaped.
void pdfGlyph(std::string& out, quint32 glyph)
{
    // The high byte goes first, as the font's Identity-H encoding reads codes: glyph 0x0128
    // becomes byte 1, then an escaped opening parenthesis.
    for (const char byte : {char((glyph >> 8) & 0xff), char(glyph & 0xff)}) {
        if (byte == '\r') {
            out += "\\r";
            continue;
        }
        if (byte == '(' || byte == ')' || byte == '\\')
            out += '\\';
        out += byte;
    }
}

template <typename Out> void pdfColor(Out& out, QRgb color, const char* op)
{
    // Channels go from 0..255 to 0..1, so 128 is written as 0.501961. The alpha is not written
    // here; setColor() selects it through a graphics state.
    pdfNumbers(out, {qRed(color) / 255.0, qGreen(color) / 255.0, qBlue(color) / 255.0}, 6);
    out += op;
    out += '\n';
}

// A text string: UTF-16 with its byte order mark, in hex.
QByteArray pdfTextString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        pdfHex4(out, c.unicode());
    out += '>';
    return out;
}

QByteArray pdfRef(int object)
{
    // Generation 0 matches the object headers that writeObject() and writeStream() produce.
    return QByteArray::number(object) + " 0 R";
}

// Six capital letters that set a subset apart from other subsets of its font.
QByteArray pdfSubsetTag(int font, const std::vector<bool>& glyphs)
{
    // The tag is derived from the font's index and its used glyphs, so the same usage gives the
    // same tag again, while two fonts using equal glyph ids still hash different input.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(font));
    // One bit per glyph, rounded up to whole bytes: 256 glyphs take 32 bytes, and glyph 10 is bit
    // 2 of byte 1.
    QByteArray bits((qsizetype(glyphs.size()) + 7) / 8, '\0');
    for (size_t g = 0; g < glyphs.size(); ++g)
        if (glyphs[g])
            bits[qsizetype(g / 8)] = char(bits[qsizetype(g / 8)] | (1 << (g % 8)));
    hash.addData(bits);
    const QByteArray digest = hash.result();
    QByteArray tag;
    // The cast to quint8 keeps the remainder from going negative where char is signed; a byte of
    // 200 leaves 18, the letter S.
    for (int k = 0; k < 6; ++k)
        tag += char('A' + quint8(digest.at(k)) % 26);
    return tag;
}

// The map from glyph ids to the text they stand for, which lets a reader search and copy the text.
QByteArray pdfToUnicode(const std::vector<QString>& text)
{
    QByteArray entries;
    int count = 0;
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A block is headed by its number of entries, so entries gather apart until that number is
    // known.
    auto flush = [&] {
        if (count == 0)
            return;
        pdfInt(out, count);
        out += " beginbfchar\n" + entries + "endbfchar\n";
        entries.clear();
        count = 0;
    };
    // Codes in the page's strings are two bytes, so a glyph id past 0xffff has none to map.
    for (size_t g = 0; g < text.size() && g <= 0xffff; ++g) {
        if (text[g].isEmpty())
            continue;
        entries += '<';
        pdfHex4(entries, quint32(g));
        entries += "> <";
        // One glyph may stand for several characters, as a ligature does; they all go into the
        // same entry.
        for (const QChar c : text[g])
            pdfHex4(entries, c.unicode());
        entries += ">\n";
        // The CMap format allows at most 100 entries in a block: 250 glyphs give blocks of 100,
        // 100 and, from the flush after the loop, 50.
        if (++count == 100)
            flush();
    }
    flush();
    out += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
    return out;
}

} // namespace

QByteArray pdfDeflate(const QByteArray& bytes)
{
    // The bound covers the worst case, and compress2 then replaces it with the real size. Even
    // empty input yields a zlib header, so an empty result means failure.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    return out;
}

void PdfFontSet::setRefusedFamily(const QString& family)
{
    const std::lock_guard lock(g_refusedMutex);
    g_refusedFamily = family;
}

int PdfFontSet::indexOf(const QRawFont& font)
{
    // The key leaves out the font's size, so one face used at several sizes shares an index. The
    // newlines keep neighbouring fields from running together.
    const QString name = font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') +
                         QString::number(int(font.weight())) + QLatin1Char('\n') +
                         QString::number(int(font.style()));
    {
        // Checked before the cache, so a refusal also holds for a font that already has an index
        // in this set.
        const std::lock_guard lock(g_refusedMutex);
        if (!g_refusedFamily.isEmpty() && font.familyName() == g_refusedFamily)
            return -1;
    }
    // Held until the index is stored, so two threads asking for the same new font cannot both add
    // it. The lock on the process-wide cache is taken inside this one; keep that order.
    const std::lock_guard lock(m_mutex);
    const auto found = m_byName.constFind(name);
    if (found != m_byName.constEnd())
        return *found;
    // A font file's tables are read once for the process: the next report finds them again.
    std::shared_ptr<const TrueTypeTables> tables;
    {
        static std::mutex readMutex;
        // A null entry records a font whose tables could not be read, which spares later sets the
        // attempt.
        static QHash<QString, std::shared_ptr<const TrueTypeTables>> read;
        const std::lock_guard readLock(readMutex);
        const auto known = read.constFind(name);
        if (known != read.constEnd()) {
            tables = *known;
        } else {
            auto fresh = std::make_shared<TrueTypeTables>();
            if (fresh->read(font))
                tables = std::move(fresh);
            read.insert(name, tables);
        }
    }
    int index = -1;
    if (tables) {
        index = int(m_fonts.size());
        m_fonts.push_back(std::move(tables));
    }
    // An index of -1 is stored too, so the lookup above answers the next request for an unusable
    // font.
    m_byName.insert(name, index);
    return index;
}

const TrueTypeTables& PdfFontSet::tables(int index) const
{
    const std::lock_guard lock(m_mutex);
    // The reference stays good after the lock is released: when the vector grows it moves the
    // shared pointers, not the tables they hold.
    return *m_fonts.at(size_t(index));
}

int PdfFontSet::size() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_fonts.size());
}

void PdfUsage::makeRoom(int font, quint32 glyph)
{
    if (size_t(font) >= glyphs.size())
        glyphs.resize(size_t(font) + 1);
    std::vector<bool>& used = glyphs[size_t(font)];
    // The first mark reserves 256 ids or more: glyph 40 gives 256 entries, and a later glyph 300
    // gives 301.
    if (glyph >= used.size())
        used.resize(std::max<size_t>(glyph + 1, 256), false);
}

void PdfUsage::setText(int font, quint32 glyph, const QString& chars)
{
    if (size_t(font) >= text.size())
        text.resize(size_t(font) + 1);
    std::vector<QString>& known = text[size_t(font)];
    if (glyph >= known.size())
        known.resize(std::max<size_t>(glyph + 1, 256));
    // The first text wins. Null means unknown, so an empty string that is not null counts as known
    // and is not replaced.
    if (known[glyph].isNull())
        known[glyph] = chars;
}

// Fonts are matched by index, so both usages must come from the same PdfFontSet. Where both know a
// glyph's text, the one already here stays, which makes the order of merging matter for text but
// not for marks.
void PdfUsage::merge(const PdfUsage& other)
{
    for (size_t f = 0; f < other.glyphs.size(); ++f)
        for (size_t g = 0; g < other.glyphs[f].size(); ++g)
            if (other.glyphs[f][g])
                useGlyph(int(f), quint32(g));
    for (size_t f = 0; f < other.text.size(); ++f)
        for (size_t g = 0; g < other.text[f].size(); ++g)
            if (!other.text[f][g].isNull())
                setText(int(f), quint32(g), other.text[f][g]);
    fillAlphas |= other.fillAlphas;
    strokeAlphas |= other.strokeAlphas;
}

// Pages are compressed for speed, at libdeflate's fastest level: it packs the text of a report
// page a little smaller than zlib's fastest level does, in about half the time.
struct PdfContent::Deflater
{
    // Null when the allocation fails, which deflate() answers with an empty array.
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    QByteArray out;

    Deflater() = default;
    ~Deflater() { libdeflate_free_compressor(compressor); }
    // The compressor is a raw owned pointer; a copy would free it a second time.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `bytes` compressed whole in zlib's format (empty when it cannot be).
    QByteArray deflate(const std::string& bytes)
    {
        if (!compressor)
            return QByteArray();
        const size_t bound = libdeflate_zlib_compress_bound(compressor, bytes.size());
        // The buffer only grows, so after the largest page no more room is allocated for it; each
        // result is handed out as its own array.
        if (out.size() < qsizetype(bound))
            out.resize(qsizetype(bound));
        const size_t size =
            libdeflate_zlib_compress(compressor, bytes.data(), bytes.size(), out.data(), bound);
        return size > 0 ? out.left(qsizetype(size)) : QByteArray();
    }
};

// `usage` is kept as a pointer and written to by drawing calls, so it has to outlive this object.
PdfContent::PdfContent(double pageHeight, PdfUsage* usage)
    : m_deflater(std::make_unique<Deflater>()), m_usage(usage), m_pageHeight(pageHeight)
{
    m_ops.reserve(16 * 1024);
    start();
}

// Defined here because the unique_ptr needs the complete Deflater to destroy it, and the header
// only declares that type.
PdfContent::~PdfContent() = default;

void PdfContent::start()
{
    // Each page begins in the PDF's default graphics state, so what was tracked for the last page
    // no longer holds. Opaque black is that default and needs no operator, while -1 matches no
    // real setting and forces the first font, width, cap and join to be written.
    m_inText = false;
    m_font = -1;
    m_size = -1;
    m_fill = 0xff000000;
    m_stroke = 0xff000000;
    m_width = -1;
    m_cap = -1;
    m_join = -1;
    // Millimetres from the top left corner.
    pdfNumber(m_ops, kPointsPerMm, 6);
    m_ops += " 0 0 ";
    // The negative factor with the page height as offset flips the y axis: on a page 842 points
    // high, y = 100 mm lands at 842 - 283.465 = 558.535 points.
    pdfNumber(m_ops, -kPointsPerMm, 6);
    m_ops += " 0 ";
    pdfNumber(m_ops, m_pageHeight);
    // Thin lines fall on whole device pixels, as Qt's writer asks too.
    m_ops += " cm\n/Gs gs\n";
}

// Paths may not be drawn between BT and ET, so lines and rectangles call this first. The chosen
// font outlives ET, which is why m_font and m_size are left alone.
void PdfContent::endText()
{
    if (!m_inText)
        return;
    m_ops += "ET\n";
    m_inText = false;
}

// Writes only what differs from `current`, opacity and colour apart. From opaque black to
// half-opaque red (alpha 128) it writes /Fa128 gs and then 1 0 0 rg; a change of alpha alone
// writes just the first.
void PdfContent::setColor(QRgb color, QRgb& current, const char* state, const char* op,
                          std::bitset<256>& alphas)
{
    if (color == current)
        return;
    if (qAlpha(color) != qAlpha(current)) {
        m_ops += state;
        pdfInt(m_ops, qAlpha(color));
        m_ops += " gs\n";
        // The mark makes finish() define the state named above; 255 needs none, as its state is
        // defined in any case.
        if (qAlpha(color) < 255)
            alphas.set(size_t(qAlpha(color)));
    }
    if ((color & 0xffffff) != (current & 0xffffff))
        pdfColor(m_ops, color, op);
    current = color;
}

void PdfContent::setFill(QRgb color)
{
    setColor(color, m_fill, "/Fa", "rg", m_usage->fillAlphas);
}

void PdfContent::setStroke(QRgb color, double width, int cap, int join)
{
    setColor(color, m_stroke, "/Sa", "RG", m_usage->strokeAlphas);
    // Width, cap and join are written only on change, so code that writes these operators
    // elsewhere must update the members as well.
    if (width != m_width) {
        pdfNumber(m_ops, width, 4);
        m_ops += " w\n";
        m_width = width;
    }
    if (cap != m_cap) {
        pdfInt(m_ops, cap);
        m_ops += " J\n";
        m_cap = cap;
    }
    if (join != m_join) {
        pdfInt(m_ops, join);
        m_ops += " j\n";
        m_join = join;
    }
}

void PdfContent::line(double x1, double y1, double x2, double y2, double width, QRgb color)
{
    endText();
    setStroke(color, width, 0, 0); // flat caps
    pdfNumbers(m_ops, {x1, y1});
    m_ops += "m ";
    pdfNumbers(m_ops, {x2, y2});
    m_ops += "l S\n";
}

// Expects the text object closed and the colour set. With the y axis turned down, (x, y) is the
// top left corner for positive sizes.
void PdfContent::rect(double x, double y, double w, double h, const char* paint)
{
    pdfNumbers(m_ops, {x, y, w, h});
    m_ops += "re ";
    m_ops += paint;
    m_ops += '\n';
}

void PdfContent::fillRect(double x, double y, double w, double h, QRgb color)
{
    endText();
    setFill(color);
    rect(x, y, w, h, "f");
}

void PdfContent::strokeRect(double x, double y, double w, double h, double width, QRgb color)
{
    endText();
    setStroke(color, width, 2, 2); // square caps, bevelled joins
    rect(x, y, w, h, "S");
}

void PdfContent::glyphs(int font, const TrueTypeTables& tables, double size, const quint32* ids,
                        const double* x, const double* y, int count, double scale, double left, QRgb color,
                        const PdfSynthesis& synthesis)
{
    if (count <= 0)
        return;
    if (!m_inText) {
        m_ops += "BT\n";
        m_inText = true;
    }
    // Colour and graphics state may change inside a text object, so runs of different colours
    // share one BT.
    setFill(color);
    if (font != m_font || size != m_size) {
        m_ops += "/F";
        pdfInt(m_ops, font);
        m_ops += ' ';
        pdfNumber(m_ops, size, 5);
        m_ops += " Tf\n";
        m_font = font;
        m_size = size;
    }
    // finish() builds the subset and the widths from these marks; a glyph placed without one would
    // fall back to the default width of 0.
    for (int k = 0; k < count; ++k)
        m_usage->useGlyph(font, ids[k]);
    placeGlyphs(tables, size, ids, x, y, count, scale, left, synthesis.slant, 0);
    if (synthesis.emboldening != 0) {
        // Drawn again a little to the side, out of the text a reader extracts.
        m_ops += "/Span << /ActualText <> >> BDC\n";
        // The offset is added before the line is stretched, so it is scaled with the line.
        placeGlyphs(tables, size, ids, x, y, count, scale, left, synthesis.slant, synthesis.emboldening);
        m_ops += "EMC\n";
    }
}

// Writes the glyphs as one TJ array per stretch of equal y, setting the text matrix at its first
// glyph and afterwards only correcting where the pen is not at the wanted x. `count` must be above
// 0, or the last line would close an array that was not opened; glyphs() sees to that.
void PdfContent::placeGlyphs(const TrueTypeTables& tables, double size, const quint32* ids, const double* x,
                             const double* y, int count, double scale, double left, double slant, double dx)
{
    // The pen along the line, in unstretched millimetres from the line's start, and the line's
    // baseline; a glyph off the baseline starts a line of its own.
    double pen = 0;
    double start = 0;
    double baseline = 0;
    bool open = false;
    for (int k = 0; k < count; ++k) {
        const double at = x[k] + dx;
        if (!open || y[k] != baseline) {
            if (open)
                m_ops += ")] TJ\n";
            // The matrix stretches by `scale`, leans by `slant`, and its -1 turns the glyphs
            // upright again under the page's flipped axis.
            pdfNumber(m_ops, scale, 5);
            m_ops += " 0 ";
            pdfNumber(m_ops, slant * scale, 5);
            m_ops += " -1 ";
            // Stretched around `left`: with left 20, x 30 and scale 0.9 the line starts at 29.
            pdfNumber(m_ops, left + (at - left) * scale, 4);
            m_ops += ' ';
            pdfNumber(m_ops, y[k], 4);
            m_ops += " Tm [(";
            start = at;
            pen = 0;
            baseline = y[k];
            open = true;
        } else {
            // TJ numbers are thousandths of the font size and move the pen back when positive. At
            // size 4, a glyph wanted 0.1 mm past the pen gives -25.
            const qint64 shift = roundHalfAway(-(at - start - pen) * 1000 / size);
            if (shift != 0) {
                m_ops += ')';
                pdfInt(m_ops, shift);
                m_ops += '(';
                // The pen follows the rounded shift, not the wanted one, so rounding errors do not
                // add up along the line.
                pen -= double(shift) * size / 1000;
            }
        }
        pdfGlyph(m_ops, ids[k]);
        // These are the widths fontObjects() lists in /W, by which a reader advances; if the two
        // differed, glyphs would drift from this pen.
        pen += tables.width(ids[k]) * size / 1000;
    }
    m_ops += ")] TJ\n";
}

QByteArray PdfContent::takeDeflated()
{
    // A stream has to close its own text object, so ET is added before compressing. The empty
    // array from a failed compression is passed on to the caller.
    endText();
    QByteArray out = m_deflater->deflate(m_ops);
    m_ops.clear();
    start();
    return out;
}

PdfFile::PdfFile(QIODevice* out, QSize pagePoints) : m_out(out), m_pagePoints(pagePoints)
{
    // Slots 0 to 4 exist from the start; finish() fills in the offsets of the four fixed objects.
    m_offsets.resize(kFirstPageObject, 0);
}

bool PdfFile::write(const QByteArray& bytes)
{
    // A short write counts as failure. The position is counted here, not asked of the device, so
    // offsets hold only when output starts at the beginning of the file.
    if (m_out->write(bytes) != bytes.size())
        return false;
    m_position += bytes.size();
    return true;
}

int PdfFile::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size()) - 1;
}

bool PdfFile::writeObject(int number, const QByteArray& body)
{
    if (size_t(number) >= m_offsets.size())
        m_offsets.resize(size_t(number) + 1, 0);
    // Taken before writing, since the cross-reference table must point at the object's first byte.
    // Objects may therefore be written in any order.
    m_offsets[size_t(number)] = m_position;
    return write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

bool PdfFile::writeStream(int number, const QByteArray& dictionary, const QByteArray& deflated)
{
    if (size_t(number) >= m_offsets.size())
        m_offsets.resize(size_t(number) + 1, 0);
    m_offsets[size_t(number)] = m_position;
    // /Length is the compressed size and leaves out the newline before endstream. Extra entries in
    // `dictionary` need a leading space of their own.
    QByteArray head = QByteArray::number(number) + " 0 obj\n<< /Length " +
                      QByteArray::number(deflated.size()) + " /Filter /FlateDecode" + dictionary +
                      " >>\nstream\n";
    return write(head) && write(deflated) && write("\nendstream\nendobj\n");
}

bool PdfFile::begin()
{
    // The comment line of bytes above 127 tells programs that move files that this one is binary.
    return write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

bool PdfFile::addPage(const QByteArray& deflatedContent)
{
    // Numbers follow from the page count: the third page gets content 9 and page object 10.
    // finish() numbers the fonts after the last page, so no page may be added after it.
    const int content = kFirstPageObject + 2 * m_pages;
    QByteArray page = "<< /Type /Page /Parent " + pdfRef(kPageTreeObject) + " /Resources " +
                      pdfRef(kResourcesObject) + " /MediaBox [0 0 " +
                      QByteArray::number(m_pagePoints.width()) + ' ' +
                      QByteArray::number(m_pagePoints.height()) + "] /Contents " + pdfRef(content) + " >>";
    ++m_pages;
    return writeStream(content, QByteArray(), deflatedContent) && writeObject(content + 1, page);
}

namespace {

// What each glyph of `font` stands for: the text it was drawn for, else the lowest character the
// font maps to it (the form of a letter that depends on its neighbours, as in Arabic).
std::vector<QString> glyphText(int font, const TrueTypeTables& tables, const PdfUsage& usage)
{
    std::vector<QString> text =
        size_t(font) < usage.text.size() ? usage.text[size_t(font)] : std::vector<QString>();
    if (size_t(font) >= usage.glyphs.size())
        return text;
    std::vector<bool> missing = usage.glyphs[size_t(font)];
    text.resize(std::max(text.size(), missing.size()));
    bool any = false;
    for (size_t g = 0; g < missing.size(); ++g) {
        // Only glyphs that were drawn and have no recorded text are looked up in the font.
        missing[g] = missing[g] && text[g].isNull();
        any = any || missing[g];
    }
    if (!any)
        return text;
    const std::vector<char32_t> lowest = tables.lowestCharacters(missing);
    // A zero means no character was found; the text stays null and pdfToUnicode() leaves the glyph
    // out.
    for (size_t g = 0; g < lowest.size(); ++g)
        if (lowest[g] != 0)
            text[g] = QString::fromUcs4(&lowest[g], 1);
    return text;
}

} // namespace

// Writes five objects numbered from `first`: the composite font, its descendant, the descriptor,
// the font file and the Unicode map. The numbers are known beforehand, so earlier ones can refer
// to later ones. Returns the resource entry, whose /F name must match the one PdfContent::glyphs()
// wrote: after two pages, font 0 gives /F0 9 0 R.
QByteArray PdfFile::fontObjects(int font, const TrueTypeTables& tables, const PdfUsage& usage, int first,
                                bool* ok)
{
    static const std::vector<bool> kNone;
    const std::vector<bool>& glyphs = size_t(font) < usage.glyphs.size() ? usage.glyphs[size_t(font)] : kNone;
    const QByteArray name = pdfSubsetTag(font, glyphs) + '+' + tables.postScriptName.toLatin1();
    const int type0 = first, cid = first + 1, descriptor = first + 2, file = first + 3, unicode = first + 4;
    QByteArray widths = "[";
    int run = -1; // the first glyph of the current run of consecutive glyphs
    // Runs one step past the end to close the last run. Glyphs 3, 4 and 7 with widths 500, 600 and
    // 250 give [3 [500 600] 7 [250] ].
    for (size_t g = 0; g <= glyphs.size(); ++g) {
        const bool on = g < glyphs.size() && glyphs[g];
        if (on && run < 0) {
            run = int(g);
            pdfInt(widths, run);
            widths += " [";
        } else if (on) {
            widths += ' ';
        } else if (run >= 0) {
            widths += "] ";
            run = -1;
        }
        if (on)
            pdfInt(widths, tables.width(quint32(g)));
    }
    widths += ']';

    // Glyph ids serve directly as codes (/CIDToGIDMap /Identity), so the subset must keep the ids
    // of the full font.
    const QByteArray subset = trueTypeSubset(tables, glyphs);
    *ok =
        writeObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                               " /Encoding /Identity-H /DescendantFonts [" + pdfRef(cid) + "] /ToUnicode " +
                               pdfRef(unicode) + " >>") &&
        writeObject(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                             " /FontDescriptor " +
                             pdfRef(descriptor) + " /DW 0 /W " + widths + " /CIDToGIDMap /Identity >>") &&
        writeObject(
            descriptor,
            "<< /Type /FontDescriptor /FontName /" + name + " /Flags " +
                QByteArray(tables.italic ? "68" : "4") + " /FontBBox [" + QByteArray::number(tables.bbox[0]) +
                ' ' + QByteArray::number(tables.bbox[1]) + ' ' + QByteArray::number(tables.bbox[2]) + ' ' +
                QByteArray::number(tables.bbox[3]) + "] /ItalicAngle " +
                QByteArray(tables.italic ? "-12" : "0") + " /Ascent " + QByteArray::number(tables.ascent) +
                " /Descent " + QByteArray::number(tables.descent) + " /CapHeight " +
                QByteArray::number(tables.ascent) + " /StemV 80 /FontFile2 " + pdfRef(file) + " >>") &&
        writeStream(file, " /Length1 " + QByteArray::number(subset.size()), pdfDeflate(subset)) &&
        writeStream(unicode, QByteArray(), pdfDeflate(pdfToUnicode(glyphText(font, tables, usage))));
    return "/F" + QByteArray::number(font) + ' ' + pdfRef(type0);
}

bool PdfFile::finish(const QString& title, const QString& creator, const PdfFontSet& fonts,
                     const PdfUsage& usage)
{
    QByteArray fontRefs;
    for (int f = 0; f < fonts.size(); ++f) {
        bool ok = false;
        const int first = int(m_offsets.size());
        // Five numbers are reserved before the font is written, so the next font starts after
        // them.
        m_offsets.resize(m_offsets.size() + 5, 0);
        fontRefs += ' ' + fontObjects(f, fonts.tables(f), usage, first, &ok);
        if (!ok)
            return false;
    }
    QByteArray states = " /Gs << /SA true /SM 0.02 >>";
    // Defines the states setColor() names, 128 becoming /Fa128 with /ca 0.5020. State 255 is
    // always included because returning to opaque names it without leaving a mark.
    for (int a = 0; a < 256; ++a) {
        const QByteArray alpha = QByteArray::number(a / 255.0, 'f', 4);
        if (a == 255 || usage.fillAlphas.test(size_t(a)))
            states += " /Fa" + QByteArray::number(a) + " << /ca " + alpha + " >>";
        if (a == 255 || usage.strokeAlphas.test(size_t(a)))
            states += " /Sa" + QByteArray::number(a) + " << /CA " + alpha + " >>";
    }
    QByteArray kids;
    kids.reserve(qsizetype(m_pages) * 10);
    for (int p = 0; p < m_pages; ++p) {
        // The added 1 picks the page object, not its content: two pages give 6 0 R and 8 0 R.
        pdfInt(kids, kFirstPageObject + 2 * p + 1);
        kids += " 0 R ";
    }
    // Taken in UTC to agree with the Z that ends the date.
    const QByteArray created =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const bool written =
        writeObject(kResourcesObject, "<< /ProcSet [/PDF /Text] /Font <<" + fontRefs + " >> /ExtGState <<" +
                                          states + " >> >>") &&
        writeObject(kPageTreeObject,
                    "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages) + " >>") &&
        writeObject(kCatalogObject, "<< /Type /Catalog /Pages " + pdfRef(kPageTreeObject) + " >>") &&
        writeObject(kInfoObject, "<< /Title " + pdfTextString(title) + " /Creator " + pdfTextString(creator) +
                                     " /Producer " + pdfTextString(creator) + " /CreationDate (D:" + created +
                                     "Z) >>");
    if (!written)
        return false;
    // Read before the table is written, as startxref must give the offset of the xref keyword.
    const qint64 xref = m_position;
    QByteArray table = "xref\n0 " + QByteArray::number(qint64(m_offsets.size())) + "\n0000000000 65535 f \n";
    table.reserve(table.size() + qsizetype(m_offsets.size()) * 20 + 200);
    char entry[24];
    for (size_t n = 1; n < m_offsets.size(); ++n) {
        // Readers find an entry by its position, so each must be exactly 20 bytes: ten digits, a
        // space, five digits, a space, the letter n, a space and a newline.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[n]));
        table.append(entry, 20);
    }
    // /Size is the highest object number plus one, which the vector's size is because slot 0
    // counts.
    table += "trailer\n<< /Size " + QByteArray::number(qint64(m_offsets.size())) + " /Root " +
             pdfRef(kCatalogObject) + " /Info " + pdfRef(kInfoObject) + " >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return write(table);
}

} // namespace vek::report
