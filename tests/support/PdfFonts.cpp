/*
 * Reads a finished PDF back through qpdf, once for the subset tags of its fonts and once for
 * structural faults. Both functions turn an exception into text in their result, so a test sees an
 * unreadable file as a value to compare.
 */
#include "ReportTestSupport.h"

// Has to come before the qpdf headers, which read it when they are included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>

namespace vek::test {

QStringList pdfSubsetTags(const QString& path)
{
    QStringList tags;
    try {
        QPDF pdf;
        // This only stops the printing; the warnings are still collected and read below.
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        for (QPDFObjectHandle object : pdf.getAllObjects()) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/FontDescriptor"))
                continue;
            QPDFObjectHandle name = object.getKey("/FontName");
            if (!name.isName())
                continue;
            const QString text = QString::fromStdString(name.getName());
            // The name keeps its slash: in "/ABCDEF+Arial" the plus is at index 7 and the tag is
            // the six characters from index 1.
            if (text.size() > 8 && text.at(7) == QLatin1Char('+'))
                tags << text.mid(1, 6);
        }
    } catch (const std::exception& e) {
        return {QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(e.what()))};
    }
    return tags;
}

QString pdfStructureProblems(const QString& path)
{
    QStringList problems;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
            if (page.getObjectHandle().getKey("/Contents").isNull())
                problems << QStringLiteral("a page without content");
        // Every stream read and decoded, as a reader of the whole file does.
        for (QPDFObjectHandle object : pdf.getAllObjects())
            if (object.isStream())
                object.getStreamData(qpdf_dl_all);
        // Asked for last, so that warnings raised while decoding the streams are included.
        for (const QPDFExc& warning : pdf.getWarnings())
            problems << QString::fromStdString(warning.what());
    } catch (const std::exception& e) {
        problems << QString::fromUtf8(e.what());
    }
    return problems.join(QLatin1Char('\n'));
}

} // namespace vek::test
