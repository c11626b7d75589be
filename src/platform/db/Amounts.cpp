/*
 * Checks typed amounts against the program's limit and rounds amounts to cents. Text is judged
 * first by its count of whole digits, then by its value. Rounding works on decimal digits, which
 * avoids the error of multiplying a double.
 */
#include "Amounts.h"

#include "SqlValues.h"

#include <QLocale>
#include <cmath>

namespace vek {

namespace {
// The digits before the point of the number at the start of `text`, leading zeros dropped, blanks
// and thousands separators skipped as leadingNumber skips them.
int wholeDigitsOfAmount(const QString& text)
{
    // For "-0,012,345.67" the sign, commas and leading zeros are not counted and the point ends
    // the scan, giving 5.
    int digits = 0;
    bool started = false;
    bool signSeen = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            continue;
        if (!started && !signSeen && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            signSeen = true;
            continue;
        }
        if (c.isDigit() && c.unicode() < 128) {
            if (digits > 0 || c != QLatin1Char('0'))
                ++digits;
            started = true;
        } else if (!(c == QLatin1Char(',') && started)) {
            break;
        }
    }
    return digits;
}
} // namespace

bool amountTooLarge(const QString& text)
{
    if (wholeDigitsOfAmount(text) > 15)
        return true;
    return amountValueTooLarge(leadingNumber(text));
}

bool amountValueTooLarge(double value)
{
    // The half unit applies the rounding: 999999999999999.25 passes, 999999999999999.5 does not.
    return !std::isfinite(value) || std::fabs(value) >= double(kMaxAmount) + 0.5;
}

QString amountTooLargeText(const QString& field)
{
    return QStringLiteral("%1 must not be more than %2. Nothing was saved.")
        .arg(field, QLocale(QLocale::English, QLocale::UnitedStates).toString(kMaxAmount));
}

double roundedToCents(double value)
{
    // Below 1e16 the cents stay under 1e18, which fits qint64.
    if (!std::isfinite(value) || std::fabs(value) >= 1e16)
        return value;
    const QString digits = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    if (point < 0 || digits.size() - point <= 3)
        return value;
    // 12.345 gives 1200 + 34 = 1234, and the third decimal, 5, raises it to 1235.
    qint64 cents = digits.left(point).toLongLong() * 100 + digits.mid(point + 1, 2).toLongLong();
    if (digits.at(point + 3) >= QLatin1Char('5'))
        ++cents;
    return std::copysign(double(cents) / 100.0, value);
}

} // namespace vek
