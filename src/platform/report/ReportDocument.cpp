#include "ReportDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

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

} // namespace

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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    int currentFont = -1;
    for (const ReportOp& op : m_data->pages.at(index).ops) {
        const QRectF r(op.rect.x() * pxPerMm, op.rect.y() * pxPerMm, op.rect.width() * pxPerMm,
                       op.rect.height() * pxPerMm);
        switch (op.kind) {
        case ReportOp::Text: {
            if (op.style != currentFont) {
                currentFont = op.style;
                painter->setFont(m_data->fonts.value(op.style));
            }
            painter->setPen(QColor::fromRgba(op.color));
            // Placed on its baseline from the laid-out width: no text layout per draw.
            double x = op.rect.x();
            if (op.align == 1)
                x += (op.rect.width() - op.textWidth) / 2;
            else if (op.align == 2)
                x = op.rect.right() - op.textWidth;
            const double baseline = op.rect.y() + m_data->ascents.value(op.style);
            if (op.shaped >= 0 && op.shaped < m_data->shaped.size() && m_data->shapedPxPerMm > 0) {
                // The glyphs shaped when the page was laid out, scaled to this device.
                const QTransform keep = painter->transform();
                const double scale = pxPerMm / m_data->shapedPxPerMm;
                painter->translate(x * pxPerMm, baseline * pxPerMm);
                painter->scale(scale, scale);
                for (const QGlyphRun& run : m_data->shaped.at(op.shaped))
                    painter->drawGlyphRun(QPointF(0, 0), run);
                painter->setTransform(keep);
            } else {
                painter->drawText(QPointF(x * pxPerMm, baseline * pxPerMm), op.text);
            }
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

bool ReportDocument::print(QPagedPaintDevice* device, int fromPage, int toPage) const
{
    if (!m_data)
        return false;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const double pxPerMm = device->logicalDpiX() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (i > first)
            device->newPage();
        paintPage(&painter, i, pxPerMm);
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!openForSave(file, error))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(pageLayout());
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("VEK Registration System"));
        if (!print(&writer)) {
            file.cancelWriting();
            *error = QStringLiteral("The file %1 cannot be written.").arg(path);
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
    for (const ReportOp& op : m_data->pages.at(index).ops)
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
    if (!m_data)
        return {};
    constexpr double mmPerChar = 2.0;
    constexpr double mmPerLine = 4.2;
    // Positions are clipped to the page, so an element placed far outside it can neither make
    // the line endless nor overflow a column number.
    const QSizeF page = m_data->pageSizeMm;
    auto clip = [](double mm, double limit) { return std::isfinite(mm) ? std::clamp(mm, 0.0, limit) : 0.0; };
    struct Placed
    {
        double y;
        double x;
        double right;
        int align;
        const QString* text;
    };
    QString out;
    for (int p = 0; p < m_data->pages.size(); ++p) {
        if (p > 0)
            out += QLatin1Char('\f');
        QVector<Placed> ops;
        for (const ReportOp& op : m_data->pages.at(p).ops)
            if (op.kind == ReportOp::Text && !op.text.isEmpty())
                ops.append({clip(op.rect.y(), page.height()), clip(op.rect.x(), page.width()),
                            clip(op.rect.right(), page.width()), op.align, &op.text});
        std::stable_sort(ops.begin(), ops.end(), [](const Placed& a, const Placed& b) {
            if (std::abs(a.y - b.y) > 1.0)
                return a.y < b.y;
            return a.x < b.x;
        });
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
            const int len = int(op.text->size());
            int start = int(op.x / mmPerChar + 0.5);
            if (op.align == 2)
                start = int(op.right / mmPerChar + 0.5) - len;
            else if (op.align == 1)
                start = int((op.x + op.right) / 2 / mmPerChar + 0.5) - len / 2;
            if (!line.isEmpty() && start <= line.size())
                start = int(line.size()) + 1;
            start = std::max(start, 0);
            while (line.size() < start)
                line += QLatin1Char(' ');
            line += *op.text;
        }
        flush();
    }
    return out;
}

bool ReportDocument::writeText(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!openForSave(file, error))
        return false;
    file.write(toPlainText().toUtf8());
    return commitSave(file, error);
}

} // namespace vek::report
