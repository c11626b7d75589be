#include "TestSupport.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/KeyText.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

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

// Every shipped template, read; empty with the reason when one cannot be read.
QList<ReportTemplate> templateLayoutLoadShipped(QString* error)
{
    QList<ReportTemplate> templates;
    for (const QString& path : shippedTemplates()) {
        std::optional<ReportTemplate> t = ReportTemplate::load(path, error);
        if (!t)
            return {};
        templates.append(std::move(*t));
    }
    return templates;
}

// The print time of the checks that lay templates out: a long date at the last second of a day.
const QDateTime kTemplateLayoutPrintTime = keytext::kLongestDateTime;

// Every band of a template, named for messages.
QList<std::pair<QString, const Band*>> templateLayoutBands(const ReportTemplate& t)
{
    QList<std::pair<QString, const Band*>> bands = {{QStringLiteral("report header"), &t.reportHeader},
                                                    {QStringLiteral("page header"), &t.pageHeader},
                                                    {QStringLiteral("detail"), &t.detail},
                                                    {QStringLiteral("page footer"), &t.pageFooter},
                                                    {QStringLiteral("report footer"), &t.reportFooter},
                                                    {QStringLiteral("no data"), &t.noData}};
    for (int g = 0; g < t.groups.size(); ++g) {
        bands.append({QStringLiteral("group %1 header").arg(g + 1), &t.groups[g].header});
        bands.append({QStringLiteral("group %1 footer").arg(g + 1), &t.groups[g].footer});
    }
    return bands;
}

// A field that holds a key: a reference or registration number, or a date.
bool templateLayoutIsKeyField(const FieldDef& f)
{
    static const QRegularExpression reference(QStringLiteral("(RefNo|RegNo|RegNoId)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return f.type == FieldType::Date || f.type == FieldType::DateTime ||
           (f.type == FieldType::Text && reference.match(f.name).hasMatch());
}

// The longest value each field's format allows for keys (a temporary registration's number with
// wide letters, a date in September of a four-digit year, at the last second of a day), a short
// value for every other field.
QVector<QVariant> templateLayoutLongestKeyRow(const ReportTemplate& t)
{
    QVector<QVariant> row(t.fields.size());
    for (int i = 0; i < t.fields.size(); ++i) {
        const FieldDef& f = t.fields.at(i);
        switch (f.type) {
        case FieldType::Date:
            row[i] = keytext::kLongestDate;
            break;
        case FieldType::DateTime:
            row[i] = keytext::kLongestDateTime;
            break;
        case FieldType::Int:
            row[i] = qlonglong(1);
            break;
        case FieldType::Number:
            row[i] = 1.5;
            break;
        case FieldType::Bool:
            row[i] = true;
            break;
        case FieldType::YesNo:
            row[i] = QStringLiteral("Y");
            break;
        case FieldType::Text:
            row[i] = templateLayoutIsKeyField(f) ? keytext::kLongestReference : QStringLiteral("x");
            break;
        }
    }
    return row;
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
            const QList<std::pair<QString, const Band*>> bands = templateLayoutBands(*t);
            for (const auto& [where, band] : bands)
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

    // Every reference, registration number and date that a template prints is read whole from
    // one line of the page, even with the longest value its format allows: a key broken over two
    // lines or cut off is not found by a search.
    void everyKeyPrintsWholeWithItsLongestValue()
    {
        QString error;
        const QList<ReportTemplate> templates = templateLayoutLoadShipped(&error);
        QVERIFY2(templates.size() >= 50, qPrintable(error));
        QStringList broken;
        int checked = 0;
        for (const ReportTemplate& t : templates) {
            const QVector<QVariant> row = templateLayoutLongestKeyRow(t);
            ReportDocument doc;
            QVERIFY2(layoutRows(t, {}, {row}, kTemplateLayoutPrintTime, &doc, &error), qPrintable(error));
            QStringList printed;
            for (int p = 0; p < doc.pageCount(); ++p)
                printed += doc.pageTexts(p);
            for (const auto& [where, band] : templateLayoutBands(t)) {
                if (!band->present || !band->visible || band == &t.noData)
                    continue;
                for (const Element& e : band->elements)
                    for (const Segment& s : e.segments) {
                        if (s.kind != Segment::Field || !templateLayoutIsKeyField(t.fields.at(s.index)))
                            continue;
                        ++checked;
                        const FieldDef& f = t.fields.at(s.index);
                        const QString value = formatValue(row.at(s.index), f.type, s.format);
                        const bool whole =
                            std::any_of(printed.cbegin(), printed.cend(),
                                        [&](const QString& text) { return text.contains(value); });
                        if (!whole)
                            broken << QStringLiteral("%1 %2 {%3}: \"%4\" not on one line")
                                          .arg(t.name, where, f.name, value);
                    }
            }
        }
        QVERIFY2(checked >= 90, qPrintable(QString::number(checked)));
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }

    // A report without rows prints its headings once: the no-data band says why the page is
    // empty and repeats nothing of the headers above it.
    void anEmptyReportShowsEachTextOnce()
    {
        QString error;
        const QList<ReportTemplate> templates = templateLayoutLoadShipped(&error);
        QVERIFY2(templates.size() >= 50, qPrintable(error));
        QStringList repeated;
        for (const ReportTemplate& t : templates) {
            ReportDocument doc;
            QVERIFY2(layoutRows(t, {}, {}, kTemplateLayoutPrintTime, &doc, &error), qPrintable(error));
            QCOMPARE(doc.pageCount(), 1);
            QStringList seen;
            static const QRegularExpression words(QStringLiteral("[A-Za-z]"));
            for (const QString& text : doc.pageTexts(0)) {
                // Totals of nothing ("0.00") may stand side by side.
                if (seen.contains(text) && text.contains(words))
                    repeated << QStringLiteral("%1: \"%2\"").arg(t.name, text);
                seen << text;
            }
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(u'\n')));
    }

    // A page header carries one print stamp: the date and time of printing once, not a print date
    // beside a server time.
    void everyPageHeaderCarriesOnePrintStamp()
    {
        QString error;
        const QList<ReportTemplate> templates = templateLayoutLoadShipped(&error);
        QVERIFY2(templates.size() >= 50, qPrintable(error));
        QStringList doubled;
        for (const ReportTemplate& t : templates) {
            for (const Band* band : {&t.pageHeader, &t.reportHeader}) {
                QStringList stamps;
                for (const Element& e : band->elements) {
                    const bool stamp =
                        std::any_of(e.segments.cbegin(), e.segments.cend(), [&](const Segment& s) {
                            return s.kind == Segment::PrintDate || s.kind == Segment::PrintTime ||
                                   (s.kind == Segment::Formula &&
                                    t.formulas.at(s.index).compare(QLatin1String("datetime"),
                                                                   Qt::CaseInsensitive) == 0);
                        });
                    if (stamp)
                        stamps << e.segments.constFirst().text;
                }
                if (stamps.size() > 1)
                    doubled << QStringLiteral("%1: %2").arg(t.name, stamps.join(QLatin1String(", ")));
            }
        }
        QVERIFY2(doubled.isEmpty(), qPrintable(doubled.join(u'\n')));
    }
};

VEK_TEST_MAIN(TestTemplateLayout)
#include "tst_templatelayout.moc"
