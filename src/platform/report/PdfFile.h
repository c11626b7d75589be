#pragma once

#include "TrueTypeSubset.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QRawFont>
#include <QRgb>
#include <QSize>
#include <QString>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vek::report {

// The fonts of a PDF being written, one per font file, shared by the threads that build its pages.
class PdfFontSet
{
public:
    // The PDF font that draws `font`'s glyphs, made when first asked for; -1 when its font file
    // cannot be embedded as a TrueType subset (no 'glyf' outlines).
    int indexOf(const QRawFont& font);
    // The font's tables; valid for as long as the set.
    const TrueTypeTables& tables(int index) const;
    int size() const;

    // Declares fonts of the family `family` unfit to embed, as a font without TrueType outlines is
    // (empty: none); for tests of documents that must be written another way.
    static void setRefusedFamily(const QString& family);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const TrueTypeTables>> m_fonts;
    QHash<QString, int> m_byName;
};

// What the pages of a PDF drew with: per font the glyphs and the text each stands for, and the
// opacities of their colours. Each thread that builds pages keeps its own; they are merged at the end.
struct PdfUsage
{
    std::vector<std::vector<bool>> glyphs;     // per font, per glyph id
    std::vector<std::vector<QString>> text;    // per font, per glyph id: the characters (null: unknown)
    std::bitset<256> fillAlphas, strokeAlphas; // below 255

    // Inline: called for every glyph drawn.
    void useGlyph(int font, quint32 glyph)
    {
        if (size_t(font) >= glyphs.size() || glyph >= glyphs[size_t(font)].size())
            makeRoom(font, glyph);
        glyphs[size_t(font)][glyph] = true;
    }
    bool hasText(int font, quint32 glyph) const
    {
        return size_t(font) < text.size() && glyph < text[size_t(font)].size() &&
               !text[size_t(font)][glyph].isNull();
    }
    void setText(int font, quint32 glyph, const QString& text);
    void merge(const PdfUsage& other);

private:
    void makeRoom(int font, quint32 glyph);
};

// How a face the font files lack is made from another: slanted for italic (x moves by `slant` per
// unit up), emboldened by drawing the glyphs again `emboldening` mm further along the line.
struct PdfSynthesis
{
    double slant = 0;
    double emboldening = 0;
};

// A page's content stream, drawn in millimetres from the page's top left corner; `pageHeight` in
// points turns the PDF's upward axis down.
class PdfContent
{
public:
    PdfContent(double pageHeight, PdfUsage* usage);
    ~PdfContent();
    PdfContent(const PdfContent&) = delete;
    PdfContent& operator=(const PdfContent&) = delete;

    void line(double x1, double y1, double x2, double y2, double width, QRgb color);
    void fillRect(double x, double y, double w, double h, QRgb color);
    void strokeRect(double x, double y, double w, double h, double width, QRgb color);
    // Glyphs of `font` (`size` mm to the em), glyph k at (x[k], y[k]) mm on the page before the
    // line is stretched horizontally by `scale` around `left` (mm).
    void glyphs(int font, const TrueTypeTables& tables, double size, const quint32* ids, const double* x,
                const double* y, int count, double scale, double left, QRgb color,
                const PdfSynthesis& synthesis = PdfSynthesis());

    // The stream, compressed; the builder starts the next page.
    QByteArray takeDeflated();

private:
    void start();
    void endText();
    void setColor(QRgb color, QRgb& current, const char* state, const char* op, std::bitset<256>& alphas);
    void setFill(QRgb color);
    void rect(double x, double y, double w, double h, const char* paint);
    void placeGlyphs(const TrueTypeTables& tables, double size, const quint32* ids, const double* x,
                     const double* y, int count, double scale, double left, double slant, double dx);
    void setStroke(QRgb color, double width, int cap, int join);

    struct Deflater;
    std::string m_ops;                    // cleared, not freed, between pages
    std::unique_ptr<Deflater> m_deflater; // one compressor for every page, its memory reused
    PdfUsage* m_usage;
    double m_pageHeight;
    bool m_inText = false;
    int m_font = -1;
    double m_size = -1;
    QRgb m_fill = 0xff000000;
    QRgb m_stroke = 0xff000000;
    double m_width = -1;
    int m_cap = -1;
    int m_join = -1;
};

// Writes a PDF to `out` a page at a time: each page's content and page object as it comes, then the
// fonts (subsets of the glyphs used), the page tree, the catalog, the document's information and
// the cross-reference table. Only each object's offset is held.
class PdfFile
{
public:
    PdfFile(QIODevice* out, QSize pagePoints);

    bool begin();
    bool addPage(const QByteArray& deflatedContent);
    bool finish(const QString& title, const QString& creator, const PdfFontSet& fonts, const PdfUsage& usage);
    int pageCount() const { return m_pages; }

private:
    int newObject();
    bool write(const QByteArray& bytes);
    bool writeObject(int number, const QByteArray& body);
    bool writeStream(int number, const QByteArray& dictionary, const QByteArray& deflated);
    QByteArray fontObjects(int font, const TrueTypeTables& tables, const PdfUsage& usage, int first,
                           bool* ok);

    QIODevice* m_out;
    QSize m_pagePoints;
    qint64 m_position = 0;
    std::vector<qint64> m_offsets; // per object number (0 unused)
    int m_pages = 0;
};

// `bytes` compressed with zlib's deflate.
QByteArray pdfDeflate(const QByteArray& bytes);

} // namespace vek::report
