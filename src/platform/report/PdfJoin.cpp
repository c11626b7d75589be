/*
 * Reads each part as a PDF from memory, copies the pages into a new document in the wanted order
 * and streams that to a device. Each part in turn is opened and its subset fonts are renamed from
 * a counter that runs on across the parts. The order is checked once the page counts are known, so
 * nothing reaches the device before then. Library errors and refused writes end as false with a
 * text in the error string.
 */
#include "PdfJoin.h"

#include <QIODevice>
#include <QSet>

// The library's smart pointers as its current interface has them, without its transition warning.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace vek::report {

namespace {

// Hands what the writer writes on to a QIODevice; a write the device refuses stops the writer.
class DevicePipeline : public Pipeline
{
public:
    explicit DevicePipeline(QIODevice* out) : Pipeline("VEK PDF", nullptr), m_out(out) {}

    void write(unsigned char const* data, size_t len) override
    {
        // QIODevice::write gives -1 on an error and may take fewer bytes than offered; both differ
        // from len. joinPdfParts catches the exception and turns it into its error text.
        if (m_out->write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw std::runtime_error("the file cannot be written");
    }
    void finish() override {}

private:
    QIODevice* m_out;
};

// Gives the subset fonts of one part tags of their own: parts written apart may use one tag for
// different subsets, which one file must not. `next` numbers the tags across the parts.
class SubsetRetagger
{
public:
    explicit SubsetRetagger(int* next) : m_next(next) {}

    void page(QPDFPageObjectHelper& page)
    {
        QPDFObjectHandle fonts = page.getObjectHandle().getKey("/Resources").getKey("/Font");
        if (!fonts.isDictionary())
            return;
        for (const std::string& key : fonts.getKeys())
            retagFont(fonts.getKey(key));
    }

private:
    void retagFont(QPDFObjectHandle font)
    {
        // An indirect font shared by several pages is renamed once: on a second visit its new tag
        // would be taken for an old one and replaced again.
        if (!font.isDictionary() || (font.isIndirect() && !m_seen.insert(font.getObjGen()).second))
            return;
        rename(font, "/BaseFont");
        rename(font.getKey("/FontDescriptor"), "/FontName");
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        // A composite font's descriptors sit in its descendant fonts; where their names carry the
        // same old tag, m_tags gives them the same new one.
        if (descendants.isArray())
            for (int i = 0; i < descendants.getArrayNItems(); ++i)
                retagFont(descendants.getArrayItem(i));
    }

    void rename(QPDFObjectHandle dict, const char* key)
    {
        if (!dict.isDictionary())
            return;
        QPDFObjectHandle name = dict.getKey(key);
        if (!name.isName())
            return;
        const std::string text = name.getName(); // "/ABCDEF+LiberationSans"
        // Nine characters are the slash, six letters, the plus and at least one character of the
        // name; a name without such a tag stays as it is.
        if (text.size() < 9 || text[7] != '+')
            return;
        for (size_t i = 1; i < 7; ++i)
            if (text[i] < 'A' || text[i] > 'Z')
                return;
        const std::string old = text.substr(1, 6);
        auto found = m_tags.find(old);
        if (found == m_tags.end())
            found = m_tags.emplace(old, tag((*m_next)++)).first;
        dict.replaceKey(key, QPDFObjectHandle::newName("/" + found->second + text.substr(7)));
    }

    // Writes n in base 26 with A as zero, filled from the right: 0 gives AAAAAA, 1 gives AAAAAB
    // and 27 gives AAAABB.
    static std::string tag(int n)
    {
        std::string t(6, 'A');
        for (int i = 5; i >= 0 && n > 0; --i, n /= 26)
            t[size_t(i)] = char('A' + n % 26);
        return t;
    }

    int* m_next;
    // Old tag to new tag within one part; the next part starts with an empty map, so the same old
    // tag gets a different new one there.
    std::map<std::string, std::string> m_tags;
    std::set<QPDFObjGen> m_seen;
};

// Every page of every part in the order, once.
bool coversEveryPageOnce(const std::vector<std::vector<QPDFPageObjectHelper>>& pages,
                         const QList<QPair<int, int>>& order)
{
    size_t total = 0;
    for (const auto& part : pages)
        total += part.size();
    // With the count equal, every pair in range and none repeated, no page can be missing: parts
    // of 2 and 1 pages need three different pairs.
    if (size_t(order.size()) != total)
        return false;
    QSet<QPair<int, int>> seen;
    for (const auto& [part, page] : order) {
        if (part < 0 || size_t(part) >= pages.size() || page < 0 ||
            size_t(page) >= pages[size_t(part)].size())
            return false;
        if (seen.contains({part, page}))
            return false;
        seen.insert({part, page});
    }
    return true;
}

} // namespace

bool joinPdfParts(const QList<QByteArrayView>& parts, const QList<QPair<int, int>>& order, QIODevice* out,
                  QString* error)
{
    // The page handles in `pages` belong to these objects, and copied streams may be read from
    // their source only during the write, so the inputs must outlive writer.write().
    std::vector<std::unique_ptr<QPDF>> inputs;
    std::vector<std::vector<QPDFPageObjectHelper>> pages;
    int nextTag = 0;
    for (int k = 0; k < parts.size(); ++k) {
        try {
            auto pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            // A damaged part fails the join; it is never patched up by guesswork.
            pdf->setAttemptRecovery(false);
            const QByteArray name = QStringLiteral("part %1").arg(k + 1).toUtf8();
            pdf->processMemoryFile(name.constData(), parts.at(k).data(), size_t(parts.at(k).size()));
            // What a page inherits from its part's page tree goes with it into the joined file.
            pdf->pushInheritedAttributesToPage();
            std::vector<QPDFPageObjectHelper> partPages = QPDFPageDocumentHelper(*pdf).getAllPages();
            SubsetRetagger retagger(&nextTag);
            for (QPDFPageObjectHelper& page : partPages)
                retagger.page(page);
            pages.push_back(std::move(partPages));
            inputs.push_back(std::move(pdf));
        } catch (const std::exception& e) {
            *error = QStringLiteral("part %1 of the PDF: %2").arg(k + 1).arg(QString::fromUtf8(e.what()));
            return false;
        }
    }
    if (!coversEveryPageOnce(pages, order)) {
        *error = QStringLiteral("the pages of the PDF's parts are not all there, or one is there twice");
        return false;
    }
    try {
        QPDF joined;
        joined.emptyPDF();
        joined.setSuppressWarnings(true);
        QPDFPageDocumentHelper joinedPages(joined);
        for (const auto& [part, page] : order)
            joinedPages.addPage(pages[size_t(part)][size_t(page)], false);
        // No parts with an empty order pass the check above, and front() needs at least one input.
        if (!inputs.empty()) {
            QPDFObjectHandle info = inputs.front()->getTrailer().getKey("/Info");
            if (info.isDictionary()) {
                // copyForeignObject accepts indirect objects only, so a dictionary written
                // directly in the trailer is first made indirect in its own file.
                if (!info.isIndirect())
                    info = inputs.front()->makeIndirectObject(info);
                joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
            }
        }
        DevicePipeline pipeline(out);
        QPDFWriter writer(joined);
        writer.setOutputPipeline(&pipeline);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace vek::report
