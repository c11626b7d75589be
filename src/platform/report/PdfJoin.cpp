#include "PdfJoin.h"

#include <QIODevice>
#include <QSet>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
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
        if (m_out->write(reinterpret_cast<const char*>(data), qint64(len)) != qint64(len))
            throw std::runtime_error("the file cannot be written");
    }
    void finish() override {}

private:
    QIODevice* m_out;
};

// Every page of every part in the order, once.
bool coversEveryPageOnce(const std::vector<std::vector<QPDFPageObjectHelper>>& pages,
                         const QList<QPair<int, int>>& order)
{
    size_t total = 0;
    for (const auto& part : pages)
        total += part.size();
    if (size_t(order.size()) != total)
        return false;
    QSet<QPair<int, int>> seen;
    for (const auto& [part, page] : order) {
        if (part < 0 || size_t(part) >= pages.size() || page < 0 || size_t(page) >= pages[size_t(part)].size())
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
    std::vector<std::unique_ptr<QPDF>> inputs;
    std::vector<std::vector<QPDFPageObjectHelper>> pages;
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
            pages.push_back(QPDFPageDocumentHelper(*pdf).getAllPages());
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
        if (!inputs.empty()) {
            QPDFObjectHandle info = inputs.front()->getTrailer().getKey("/Info");
            if (info.isDictionary()) {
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
