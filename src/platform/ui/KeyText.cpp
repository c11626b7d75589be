/*
 * Tells from the form of a text whether it is a key, and works out how many pixels keys and other
 * texts need in cells, headings and text boxes. The widths all start from keyTextAdvance, which
 * measures in the widget's own font, and then add the margins of the place where the text is
 * drawn. They hold for the font and style at the time of the call, so a change of either calls for
 * a new one.
 */
#include "KeyText.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <cmath>

namespace vek {

KeyKind keyKindOfText(const QString& text)
{
    if (text.size() < 3 || text.size() > 40 || !text.contains(QLatin1Char('/')))
        return KeyKind::None;
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}(:\\d{2})?$"));
    static const QRegularExpression reference(
        QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*(/[A-Za-z0-9._-]+)+$"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    // Dates are tried first, because 28/09/2028 also fits the reference pattern. Only the form is
    // checked: 99/99/2028 counts as a date.
    if (date.match(text).hasMatch())
        return KeyKind::Date;
    if (dateTime.match(text).hasMatch())
        return KeyKind::DateTime;
    // The digit keeps ordinary words out: "and/or" fits the pattern but is no reference.
    if (reference.match(text).hasMatch() && text.contains(digit))
        return KeyKind::Reference;
    return KeyKind::None;
}

QString longestKeyText(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Date:
        return keytext::kLongestDate.toString(QStringLiteral("dd/MM/yyyy"));
    case KeyKind::DateTime:
        return keytext::kLongestDateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case KeyKind::Reference:
        return keytext::kLongestReference;
    case KeyKind::None:
        break;
    }
    return QString();
}

int keyTextAdvance(const QWidget* widget, const QString& text)
{
    return int(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(text)));
}

int keyColumnWidth(const QAbstractItemView* view, KeyKind kind)
{
    if (kind == KeyKind::None)
        return 0;
    // The item delegate keeps the focus frame's margin and one pixel more free on each side.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto* table = qobject_cast<const QTableView*>(view);
    const int gridLine = table && table->showGrid() ? 1 : 0;
    // With a text of 70 pixels, a focus margin of 2 and a grid shown, this is 70 + 2 * 3 + 1 = 77.
    return keyTextAdvance(view, longestKeyText(kind)) + 2 * margin + gridLine;
}

int cellTextWidth(const QAbstractItemView* view, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const auto* table = qobject_cast<const QTableView*>(view);
    const int gridLine = table && table->showGrid() ? 1 : 0;
    return keyTextAdvance(view, text) + 2 * margin + gridLine;
}

int headingTextWidth(const QHeaderView* header, const QString& text)
{
    // A blank heading asks for no width, not even its margins.
    if (text.trimmed().isEmpty())
        return 0;
    // The section's margin on each side and its frame.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return keyTextAdvance(header, text) + 2 * margin + 2;
}

int typicalValueWidth(const QAbstractItemView* view)
{
    // Measures a run of the letter n, so the width follows the view's font and not the values it
    // holds.
    return cellTextWidth(view, QString(kTypicalValueLetters, u'n'));
}

void fitReferenceBox(QLineEdit* box)
{
    // The box's frame and the line edit's own text margins, as QLineEdit lays its text out.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    // What the style takes from the box's width for its frame and padding, found as the difference
    // between the whole box and its contents.
    const int frame = option.rect.width() - contents.width();
    const QMargins margins = box->textMargins();
    // QLineEdit keeps two pixels of horizontal margin inside its contents and one for the cursor.
    const int width = keyTextAdvance(box, keytext::kLongestReference) + frame + margins.left() +
                      margins.right() + 2 * 2 + 1;
    // Only ever raises the minimum: a wider one set before stays, and a repeated call with the
    // same font and style changes nothing.
    box->setMinimumWidth(std::max(box->minimumWidth(), width));
}

} // namespace vek
