/*
 * Takes the tables of a TrueType font apart and builds a smaller font file from them. `read` must
 * succeed first: it fetches the tables, checks their sizes and derives the metrics, and the later
 * steps rely on those checks. `trueTypeSubset` then widens the set of used glyphs with the parts
 * of composite ones, rewrites the tables that depend on the glyph count, and assembles directory,
 * data and checksums in that order. Separately, `lowestCharacters` walks the character map
 * backwards, from glyph to character. The tables are big-endian, so all of this goes through the
 * small read and write helpers.
 */
#include "TrueTypeSubset.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace vek::report {

namespace {

// A read that would pass the table's end gives 0, so callers can follow offsets found in the font
// without checking each one. Only the upper end is tested: `at` must not be negative.
quint16 ttU16(const QByteArray& table, qsizetype at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 ttS16(const QByteArray& table, qsizetype at)
{
    return qint16(ttU16(table, at));
}

quint32 ttU32(const QByteArray& table, qsizetype at)
{
    return at + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + at) : 0;
}

// Overwrites in place with no bounds check; the caller must know that the bytes exist. For head,
// hhea and maxp the minimum sizes tested in `read` ensure it.
void ttPut16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToBigEndian(value, bytes.data() + at);
}

void ttPut32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

void ttAppend16(QByteArray& bytes, quint16 value)
{
    char b[2];
    qToBigEndian(value, b);
    bytes.append(b, 2);
}

void ttAppend32(QByteArray& bytes, quint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    bytes.append(b, 4);
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
quint32 ttChecksum(const QByteArray& table)
{
    quint32 sum = 0;
    // For 10 bytes `whole` is 8, and the last two bytes become the high half of a final word.
    const qsizetype whole = table.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(table.constData() + i);
    if (whole < table.size()) {
        char last[4] = {0, 0, 0, 0};
        std::copy(table.constData() + whole, table.constData() + table.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// The font's PostScript name (name id 6) as letters, digits and hyphens; empty when it has none.
QString ttPostScriptName(const QByteArray& name)
{
    const int count = ttU16(name, 2);
    const int strings = ttU16(name, 4);
    for (int i = 0; i < count; ++i) {
        // Name records are 12 bytes each and follow a 6-byte header; their string offsets count
        // from the start of the string storage.
        const qsizetype rec = 6 + qsizetype(i) * 12;
        const int platform = ttU16(name, rec);
        const int id = ttU16(name, rec + 6);
        const int length = ttU16(name, rec + 8);
        const qsizetype offset = strings + ttU16(name, rec + 10);
        if (id != 6 || offset + length > name.size())
            continue;
        QString text;
        // Platforms 0 and 3 store UTF-16 big-endian, platform 1 single bytes. A record of another
        // platform leaves `text` empty, so the search moves on to the next one.
        if (platform == 3 || platform == 0) {
            for (int k = 0; k + 1 < length; k += 2)
                text += QChar(ttU16(name, offset + k));
        } else if (platform == 1) {
            text = QString::fromLatin1(name.constData() + offset, length);
        }
        QString clean;
        for (const QChar c : std::as_const(text))
            if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
                clean += c;
        if (!clean.isEmpty())
            return clean;
    }
    return QString();
}

// Rounds to the nearest integer: 1229 units at 2048 per em give 600. `unitsPerEm` must not be 0,
// which is why `read` tests it before the first call.
int ttPerMille(int units, int unitsPerEm)
{
    return int(std::lround(units * 1000.0 / unitsPerEm));
}

// Where glyph `g` starts and ends in 'glyf' (false when loca is damaged).
bool ttGlyphRange(const TrueTypeTables& font, bool longLoca, quint32 g, quint32* from, quint32* to)
{
    // A glyph ends where the next one starts, so entry g + 1 is read too. The short format stores
    // half the offset: an entry of 50 means byte 100. Equal offsets are valid and mean a glyph
    // without an outline.
    if (longLoca) {
        *from = ttU32(font.loca, qsizetype(g) * 4);
        *to = ttU32(font.loca, qsizetype(g) * 4 + 4);
    } else {
        *from = quint32(ttU16(font.loca, qsizetype(g) * 2)) * 2;
        *to = quint32(ttU16(font.loca, qsizetype(g) * 2 + 2)) * 2;
    }
    return *from <= *to && *to <= quint32(font.glyf.size());
}

} // namespace

bool TrueTypeTables::read(const QRawFont& font)
{
    glyf = font.fontTable("glyf");
    head = font.fontTable("head");
    hhea = font.fontTable("hhea");
    maxp = font.fontTable("maxp");
    loca = font.fontTable("loca");
    hmtx = font.fontTable("hmtx");
    // These sizes cover the fixed offsets read below and those that `trueTypeSubset` later patches
    // in its copies.
    if (glyf.isEmpty() || head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.isEmpty() ||
        hmtx.isEmpty())
        return false;
    cmap = font.fontTable("cmap");
    cvt = font.fontTable("cvt ");
    fpgm = font.fontTable("fpgm");
    prep = font.fontTable("prep");
    unitsPerEm = ttU16(head, 18);
    glyphCount = ttU16(maxp, 4);
    const bool longLoca = ttS16(head, 50) == 1;
    const int metrics = ttU16(hhea, 34);
    // The loca table needs one entry more than there are glyphs, since the last one marks the end
    // of the last glyph.
    if (unitsPerEm < 16 || glyphCount == 0 || metrics == 0 || metrics > glyphCount ||
        hmtx.size() < qsizetype(metrics) * 4 || loca.size() < qsizetype(glyphCount + 1) * (longLoca ? 4 : 2))
        return false;
    advances.resize(size_t(glyphCount));
    widths.resize(size_t(glyphCount));
    for (int g = 0; g < glyphCount; ++g) {
        // Glyphs past the full metrics share the last advance: with 3 metrics, glyph 7 takes entry
        // 2.
        advances[size_t(g)] = ttU16(hmtx, qsizetype(std::min(g, metrics - 1)) * 4);
        widths[size_t(g)] = ttPerMille(advances[size_t(g)], unitsPerEm);
    }
    ascent = ttPerMille(ttS16(hhea, 4), unitsPerEm);
    descent = ttPerMille(ttS16(hhea, 6), unitsPerEm);
    for (int k = 0; k < 4; ++k)
        bbox[k] = ttPerMille(ttS16(head, 36 + 2 * k), unitsPerEm);
    const QByteArray os2 = font.fontTable("OS/2");
    // Italic if the style bit in head is set, or if OS/2 flags the font as italic (bit 0) or
    // oblique (bit 9).
    italic = (ttU16(head, 44) & 0x2) != 0 || (os2.size() >= 64 && (ttU16(os2, 62) & 0x0201) != 0);
    weightClass = os2.size() >= 6 ? ttU16(os2, 4) : ((ttU16(head, 44) & 0x1) ? 700 : 400);
    postScriptName = ttPostScriptName(font.fontTable("name"));
    // Without a usable name record, the family and style names are joined and stripped to ASCII
    // letters and digits.
    if (postScriptName.isEmpty())
        for (const QChar c : font.familyName() + font.styleName())
            if (c.unicode() < 128 && c.isLetterOrNumber())
                postScriptName += c;
    return true;
}

int TrueTypeTables::width(quint32 glyph) const
{
    return glyph < widths.size() ? widths[glyph] : 0;
}

// The first character noted for a glyph stays, so the result is the lowest because the map's
// groups and segments are listed in ascending order. Surrogate code points are passed over, as
// they are not characters.
std::vector<char32_t> TrueTypeTables::lowestCharacters(const std::vector<bool>& wanted) const
{
    std::vector<char32_t> found(wanted.size(), 0);
    auto note = [&](char32_t c, quint32 g) {
        if (g < found.size() && wanted[g] && found[g] == 0 && (c < 0xd800 || c > 0xdfff))
            found[g] = c;
    };
    // The Unicode subtable: of full range (format 12) when there is one, else of the first plane.
    qsizetype full = -1, plane = -1;
    const int tables = ttU16(cmap, 2);
    for (int i = 0; i < tables; ++i) {
        const int platform = ttU16(cmap, 4 + i * 8);
        const int encoding = ttU16(cmap, 6 + i * 8);
        const qsizetype at = ttU32(cmap, 8 + i * 8);
        const int format = ttU16(cmap, at);
        if (format == 12 && (platform == 0 || (platform == 3 && encoding == 10)) && full < 0)
            full = at;
        if (format == 4 && (platform == 0 || (platform == 3 && encoding == 1)) && plane < 0)
            plane = at;
    }
    if (full >= 0) {
        const quint32 groups = ttU32(cmap, full + 12);
        // The size test ends the loop at the table's end even if the stored group count is larger.
        for (quint32 k = 0; k < groups && full + 16 + qsizetype(k + 1) * 12 <= cmap.size(); ++k) {
            const qsizetype group = full + 16 + qsizetype(k) * 12;
            const quint32 first = ttU32(cmap, group), last = ttU32(cmap, group + 4);
            const quint32 glyph = ttU32(cmap, group + 8);
            // The cap at the last Unicode code point also keeps `c` from wrapping around when
            // `last` is the largest 32-bit value.
            for (quint32 c = first; c <= last && c <= 0x10ffff; ++c)
                note(c, glyph + (c - first));
        }
    } else if (plane >= 0) {
        const int segments = ttU16(cmap, plane + 6) / 2;
        const qsizetype ends = plane + 14;
        // The extra 2 bytes skip the padding word between the end codes and the start codes.
        const qsizetype starts = ends + segments * 2 + 2;
        const qsizetype deltas = starts + segments * 2;
        const qsizetype ranges = deltas + segments * 2;
        for (int k = 0; k < segments; ++k) {
            const quint32 first = ttU16(cmap, starts + k * 2), last = ttU16(cmap, ends + k * 2);
            const quint16 delta = ttU16(cmap, deltas + k * 2);
            const quint16 range = ttU16(cmap, ranges + k * 2);
            // 0xffff is left out because it belongs to the segment that closes the list.
            for (quint32 c = first; c <= last && c < 0xffff; ++c) {
                quint32 g = 0;
                if (range == 0) {
                    // The sum wraps at 16 bits, which lets a delta act as negative: character 65
                    // with delta 65507 gives glyph 36.
                    g = (c + delta) & 0xffff;
                } else {
                    // The range offset counts from the position of its own entry, hence `ranges +
                    // k * 2` in the sum. A stored 0 means no glyph and must not have the delta
                    // added.
                    g = ttU16(cmap, ranges + k * 2 + range + qsizetype(c - first) * 2);
                    if (g != 0)
                        g = (g + delta) & 0xffff;
                }
                if (g != 0)
                    note(c, g);
            }
        }
    }
    return found;
}

// Needs a `font` whose `read` returned true. `used` is taken by value because it is resized and
// extended here.
QByteArray trueTypeSubset(const TrueTypeTables& font, std::vector<bool> used)
{
    const bool longLoca = ttS16(font.head, 50) == 1;
    used.resize(size_t(font.glyphCount), false);
    used[0] = true;
    // The glyphs a composite glyph is made of, and theirs in turn.
    std::vector<quint32> pending;
    for (quint32 g = 0; g < used.size(); ++g)
        if (used[g])
            pending.push_back(g);
    // A glyph is marked before it is queued, so it enters the list once at most and composites
    // that refer to each other cannot loop forever.
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        quint32 from = 0, to = 0;
        // A glyph's header is 10 bytes and starts with the contour count; a negative count marks a
        // composite.
        if (!ttGlyphRange(font, longLoca, g, &from, &to) || to - from < 10 || ttS16(font.glyf, from) >= 0)
            continue;
        qsizetype at = qsizetype(from) + 10;
        for (;;) {
            if (at + 4 > qsizetype(to))
                break;
            const quint16 flags = ttU16(font.glyf, at);
            const quint16 part = ttU16(font.glyf, at + 2);
            if (part < used.size() && !used[part]) {
                used[part] = true;
                pending.push_back(part);
            }
            // A component record varies in length: flags and glyph id, arguments as words or
            // bytes, then an optional scale of 2, 4 or 8 bytes. Flags 0x0029 give 4 + 4 + 2 = 10
            // bytes, with another component after it.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }
    // One past the highest used glyph: glyphs 0, 3 and 7 give 8. Ids inside that range must stay,
    // since composites and the text that uses the font refer to them.
    int kept = 1;
    for (int g = int(used.size()) - 1; g > 0; --g)
        if (used[size_t(g)]) {
            kept = g + 1;
            break;
        }

    QByteArray glyf;
    QByteArray loca;
    for (int g = 0; g < kept; ++g) {
        // The offset is written before the data, so an unused glyph gets the same offset as its
        // successor and thereby counts as empty.
        ttAppend32(loca, quint32(glyf.size()));
        quint32 from = 0, to = 0;
        if (used[size_t(g)] && ttGlyphRange(font, longLoca, quint32(g), &from, &to)) {
            glyf.append(font.glyf.constData() + from, to - from);
            while (glyf.size() % 4)
                glyf.append('\0');
        }
    }
    ttAppend32(loca, quint32(glyf.size()));

    QByteArray head = font.head;
    // Must be zero before the checksums are taken, both that of head and that of the whole file.
    ttPut32(head, 8, 0);  // checkSumAdjustment, set when the file is whole
    // The new loca is written with 32-bit entries whatever the source font used, so the format
    // field has to follow.
    ttPut16(head, 50, 1); // long loca
    QByteArray maxp = font.maxp;
    ttPut16(maxp, 4, quint16(kept));
    QByteArray hhea = font.hhea;
    const int fullMetrics = ttU16(font.hhea, 34);
    const int metrics = std::min(fullMetrics, kept);
    ttPut16(hhea, 34, quint16(metrics));
    // With 3 full metrics and 5 glyphs kept, 12 bytes are copied and the bearings of glyphs 3 and
    // 4 follow from bytes 12 and 14. If fewer glyphs than metrics are kept, the loop below does
    // not run.
    QByteArray hmtx = font.hmtx.left(qsizetype(metrics) * 4);
    // The glyphs past the full metrics have a left side bearing only.
    for (int g = metrics; g < kept; ++g)
        ttAppend16(hmtx, ttU16(font.hmtx, qsizetype(fullMetrics) * 4 + qsizetype(g - fullMetrics) * 2));

    // Points at the table bytes without owning them; they must stay unchanged between the
    // directory pass and the data pass.
    struct Table
    {
        const char* tag;
        const QByteArray* bytes;
    };
    // In tag order, as the table directory lists them.
    std::vector<Table> tables = {{"cvt ", &font.cvt}, {"fpgm", &font.fpgm}, {"glyf", &glyf},
                                 {"head", &head},     {"hhea", &hhea},      {"hmtx", &hmtx},
                                 {"loca", &loca},     {"maxp", &maxp},      {"prep", &font.prep}};
    // Drops the tables without bytes, such as cvt, fpgm or prep in a font that lacks them, before
    // they are counted.
    tables.erase(
        std::remove_if(tables.begin(), tables.end(), [](const Table& t) { return t.bytes->isEmpty(); }),
        tables.end());
    const int count = int(tables.size());
    // The directory's search fields need the largest power of two within the count: 9 tables give
    // 8 and 3, written as 128, 3 and 16.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    ttAppend32(out, 0x00010000);
    ttAppend16(out, quint16(count));
    ttAppend16(out, quint16(power * 16));
    ttAppend16(out, quint16(log2));
    ttAppend16(out, quint16(count * 16 - power * 16));
    // Data starts after the 12-byte header and 16 bytes per entry: at 156 for 9 tables.
    qsizetype offset = 12 + qsizetype(count) * 16;
    qsizetype headAt = 0;
    for (const Table& t : tables) {
        out.append(t.tag, 4);
        ttAppend32(out, ttChecksum(*t.bytes));
        ttAppend32(out, quint32(offset));
        ttAppend32(out, quint32(t.bytes->size()));
        if (qstrcmp(t.tag, "head") == 0)
            headAt = offset;
        // The entry records the true length, but the next offset is rounded up to 4: 54 bytes take
        // 56. The padding in the loop below must match this.
        offset += (t.bytes->size() + 3) / 4 * 4;
    }
    for (const Table& t : tables) {
        out.append(*t.bytes);
        while (out.size() % 4)
            out.append('\0');
    }
    // The adjustment makes the whole file sum to 0xB1B0AFBA in wrapping 32-bit arithmetic, so it
    // comes last, once every other byte is in place.
    ttPut32(out, headAt + 8, 0xB1B0AFBA - ttChecksum(out));
    return out;
}

} // namespace vek::report
