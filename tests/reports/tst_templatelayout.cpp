#include "TestSupport.h"

#include "platform/report/ReportTemplate.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>

using namespace vek;
using namespace vek::report;

namespace {

// Texts are measured as the report engine lays them out: on a 1200 dpi device, in millimetres.
constexpr double kDpi = 1200.0;
constexpr double kMmPerPx = 25.4 / kDpi;
// Room for rounding between the template's millimetres and the font's metrics.
constexpr double kSlackMm = 0.05;

QImage measureDevice()
{
    QImage img(4, 4, QImage::Format_ARGB32);
    const int dpm = int(kDpi / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

// The lines a text takes in a box `width` mm wide, broken at blanks as the engine breaks them.
QStringList wrapped(const QFontMetricsF& fm, const QString& text, double width)
{
    auto mm = [&fm](const QString& s) { return fm.horizontalAdvance(s) * kMmPerPx; };
    QStringList lines;
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || mm(candidate) <= width)
                line = candidate;
            else {
                lines << line;
                line = word;
            }
        }
        lines << line;
    }
    return lines;
}

// A text of the template that holds no value (a heading, a label): what it prints is known here.
std::optional<QString> literalText(const Element& e)
{
    QString text;
    for (const Segment& s : e.segments) {
        if (s.kind != Segment::Literal)
            return std::nullopt;
        text += s.text;
    }
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QStringList shippedTemplates()
{
    QStringList paths;
    for (const QString& folder : ReportTemplate::searchPath())
        for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files))
            paths << f.absoluteFilePath();
    return paths;
}

} // namespace

class TestTemplateLayout : public QObject
{
    Q_OBJECT

private slots:
    // Each fixed text of every template fits its box: on one line where the box holds one line,
    // on as many lines as the box is high where it may wrap. A heading that needs more is cut off
    // or runs into the rule below it on the page.
    void everyFixedTextFitsItsBox()
    {
        const QStringList paths = shippedTemplates();
        QVERIFY2(paths.size() >= 50, qPrintable(QString::number(paths.size())));
        QImage device = measureDevice();
        QStringList cut;
        int measured = 0;
        for (const QString& path : paths) {
            QString error;
            const std::optional<ReportTemplate> t = ReportTemplate::load(path, &error);
            QVERIFY2(t, qPrintable(error));
            QList<std::pair<QString, const Band*>> bands = {
                {QStringLiteral("report header"), &t->reportHeader},
                {QStringLiteral("page header"), &t->pageHeader},
                {QStringLiteral("detail"), &t->detail},
                {QStringLiteral("page footer"), &t->pageFooter},
                {QStringLiteral("report footer"), &t->reportFooter},
                {QStringLiteral("no data"), &t->noData}};
            for (int g = 0; g < t->groups.size(); ++g) {
                bands.append({QStringLiteral("group %1 header").arg(g + 1), &t->groups[g].header});
                bands.append({QStringLiteral("group %1 footer").arg(g + 1), &t->groups[g].footer});
            }
            for (const auto& [where, band] : std::as_const(bands))
                for (const Element& e : band->elements) {
                    const std::optional<QString> text =
                        e.kind == Element::Text ? literalText(e) : std::nullopt;
                    if (!text)
                        continue;
                    ++measured;
                    const QFontMetricsF fm(t->styles.at(e.style).font, &device);
                    const double lineHeight = fm.lineSpacing() * kMmPerPx;
                    const QStringList lines = e.wrap ? wrapped(fm, *text, e.rect.width())
                                                     : QStringList{QString(*text).replace(u'\n', u' ')};
                    double widest = 0;
                    for (const QString& line : lines)
                        widest = std::max(widest, fm.horizontalAdvance(line) * kMmPerPx);
                    // A one-line text is allowed the line's height even in a lower box: the band
                    // gives it room and nothing is cut.
                    const double height = lines.size() == 1 ? 0 : lines.size() * lineHeight;
                    if (widest > e.rect.width() + kSlackMm || height > e.rect.height() + kSlackMm)
                        cut << QStringLiteral("%1 %2 \"%3\": %4 line(s), %5 x %6 mm in a box of %7 x %8 mm")
                                   .arg(QFileInfo(path).baseName(), where, *text)
                                   .arg(lines.size())
                                   .arg(widest, 0, 'f', 1)
                                   .arg(lines.size() * lineHeight, 0, 'f', 1)
                                   .arg(e.rect.width(), 0, 'f', 1)
                                   .arg(e.rect.height(), 0, 'f', 1);
                }
        }
        QVERIFY(measured > 200);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }
};

VEK_TEST_MAIN(TestTemplateLayout)
#include "tst_templatelayout.moc"
