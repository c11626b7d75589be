#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <vector>

namespace vek::report {

// The tables of a TrueType font file (glyph outlines in 'glyf') that a subset is made of, read once
// from a font, with the metrics a PDF needs to place and describe its glyphs.
struct TrueTypeTables
{
    QByteArray head, hhea, maxp, loca, glyf, hmtx, cvt, fpgm, prep;
    QByteArray cmap;        // read, not embedded
    QString postScriptName; // letters and digits only, as a PDF name takes it
    int unitsPerEm = 1000;
    int glyphCount = 0;
    int ascent = 0, descent = 0; // in 1/1000 em
    int bbox[4] = {0, 0, 0, 0};  // in 1/1000 em
    bool italic = false;
    int weightClass = 400;         // 400 regular, 700 bold
    std::vector<quint16> advances; // per glyph, in font units
    std::vector<int> widths;       // per glyph, width(): the advances in 1/1000 em, rounded

    // False when the font has no TrueType outlines (CFF, Type 1, a bitmap font) or a table is
    // damaged: such a font cannot be embedded as a subset of this kind.
    bool read(const QRawFont& font);
    // A glyph's advance in 1/1000 em, rounded: the width a PDF's W array gives it.
    int width(quint32 glyph) const;
    // For each glyph that `wanted` marks, the lowest character the font's character map gives it
    // (0: none), as far as `wanted` reaches.
    std::vector<char32_t> lowestCharacters(const std::vector<bool>& wanted) const;
};

// A TrueType font file holding only the glyphs marked in `used` (glyph ids kept; a composite glyph
// keeps the glyphs it is made of; glyph 0 is always kept, every other glyph is emptied), with
// head, hhea, maxp, loca, glyf, hmtx and, when the font has them, cvt, fpgm and prep. Glyphs beyond
// the last used one are dropped from the file.
QByteArray trueTypeSubset(const TrueTypeTables& font, std::vector<bool> used);

} // namespace vek::report
