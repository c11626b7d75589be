#include "ReportTestSupport.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

#include <exception>

namespace vek::test {

QStringList pdfSubsetTags(const QString& path)
{
    QStringList tags;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(path).constData());
        for (QPDFObjectHandle object : pdf.getAllObjects()) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/FontDescriptor"))
                continue;
            QPDFObjectHandle name = object.getKey("/FontName");
            if (!name.isName())
                continue;
            const QString text = QString::fromStdString(name.getName());
            if (text.size() > 8 && text.at(7) == QLatin1Char('+'))
                tags << text.mid(1, 6);
        }
    } catch (const std::exception& e) {
        return {QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(e.what()))};
    }
    return tags;
}

} // namespace vek::test
