/*
 * Turns a field's value into the text a report prints. formatValue chooses by field type and hands
 * numbers to formatNumber, which cuts the pattern into leading text, digit pattern and trailing
 * text. The number is rounded once, as a whole count of its last decimal place, and the rest is
 * work on its digits as text. No state is kept between calls.
 */
#include "ReportFormat.h"

#include <QLocale>
#include <cmath>

namespace vek::report {

namespace {

bool isPatternChar(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in where a multiple of three digits remains: "1234567" gets one with 6 left
        // and one with 3 left, "1,234,567". The test on i keeps "123456" from starting with a
        // comma.
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(i));
    }
    return out;
}

} // namespace

QString formatNumber(double value, const QString& pattern)
{
    // In "(#,##0.00 shares)" the digit pattern starts at the first "#" and ends before the blank,
    // leaving "(" and " shares)" as the text around it.
    qsizetype start = 0;
    while (start < pattern.size() &&
           !(pattern.at(start) == QLatin1Char('#') || pattern.at(start) == QLatin1Char('0')))
        ++start;
    if (start >= pattern.size()) // no digits in the pattern: plain
        return QString::number(value, 'g', 15);
    qsizetype end = start;
    while (end < pattern.size() && isPatternChar(pattern.at(end)))
        ++end;
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(end);
    const QString body = pattern.mid(start, end - start);

    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString decPart = dot < 0 ? QString() : body.mid(dot + 1);
    const bool grouped = intPart.contains(QLatin1Char(','));
    // Each "0" is a digit that must be printed, each "#" after the point one that may be:
    // "#,##0.##" gives minInt 1, minDec 0 and maxDec 2.
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    const bool negative = value < 0;
    // Rounded half away from zero on the decimal value the number stands for: 0.995 is 1.00,
    // although its nearest double lies just below.
    const double scaled = QString::number(std::fabs(value) * std::pow(10.0, maxDec), 'g', 15).toDouble();
    // With two decimals 1234.5 becomes "123450" here; the point is put back by cutting the text.
    QString digits = QString::number(std::round(scaled), 'f', 0);
    // Leaves at least one digit before the point: 0.05 with two decimals is "5", padded to "005"
    // and cut into "0" and "05".
    while (digits.size() <= maxDec)
        digits.prepend(QLatin1Char('0'));
    QString whole = digits.left(digits.size() - maxDec);
    QString decimals = digits.right(maxDec);
    while (decimals.size() > minDec && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // "#.00" prints 0.5 as ".50". Without decimals the zero stays, or nothing would be printed.
    if (whole == QLatin1String("0") && minInt == 0 && !decimals.isEmpty())
        whole.clear();
    // Padding comes before grouping so that the added zeros are grouped too: 7 with "0,000" is
    // "0,007".
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouped)
        whole = groupThousands(whole);
    QString number = whole;
    if (!decimals.isEmpty())
        number += QLatin1Char('.') + decimals;
    if (number.isEmpty())
        number = QStringLiteral("0");
    // Judged on the finished text, because a negative value may round to zero: -0.004 with "0.00"
    // prints "0.00", without a minus.
    const bool isZero =
        number.count(QLatin1Char('0')) + number.count(QLatin1Char(',')) + number.count(QLatin1Char('.')) ==
        number.size();
    if (negative && !isZero)
        number.prepend(QLatin1Char('-'));
    return prefix + number + suffix;
}

QString formatValue(const QVariant& value, FieldType type, const QString& format)
{
    if (value.isNull() || !value.isValid())
        return {};
    const QLocale c = QLocale::c();
    switch (type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Int:
        // Without a pattern the integer is printed directly and keeps all its digits; with one it
        // passes through a double and is rounded to 15 significant digits.
        if (format.isEmpty())
            return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), format);
    case FieldType::Number:
        return formatNumber(value.toDouble(), format.isEmpty() ? QStringLiteral("#,##0.##") : format);
    case FieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (format.isEmpty() || format == QLatin1String("dd/MM/yyyy")) {
            // The format of nearly every date printed, written here digit by digit (a report
            // prints a date on each of thousands of rows); a year of other than four digits goes
            // to the locale.
            int year = 0, month = 0, day = 0;
            d.getDate(&year, &month, &day);
            // An invalid date gives year 0 and so goes to the locale, which returns an empty text
            // for it.
            if (year >= 1000 && year <= 9999) {
                const char16_t text[10] = {char16_t(u'0' + day / 10),
                                           char16_t(u'0' + day % 10),
                                           u'/',
                                           char16_t(u'0' + month / 10),
                                           char16_t(u'0' + month % 10),
                                           u'/',
                                           char16_t(u'0' + year / 1000),
                                           char16_t(u'0' + year / 100 % 10),
                                           char16_t(u'0' + year / 10 % 10),
                                           char16_t(u'0' + year % 10)};
                // The length is passed because the array has no terminator; QString copies the
                // characters, so the local array may go.
                return QString(reinterpret_cast<const QChar*>(text), 10);
            }
            return c.toString(d, QStringLiteral("dd/MM/yyyy"));
        }
        return c.toString(d, format);
    }
    case FieldType::DateTime: {
        const QDateTime d =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return c.toString(d, format.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm") : format);
    }
    case FieldType::Bool:
    case FieldType::YesNo: {
        QString pattern = format;
        if (pattern.isEmpty())
            pattern = type == FieldType::Bool ? QStringLiteral("Yes;No") : QStringLiteral("Y;N");
        // A pattern without ";" prints nothing for false, since value(1) is then empty. The value
        // must already be a normalised flag: toBool would read the text "N" as true.
        const QStringList parts = pattern.split(QLatin1Char(';'));
        return value.toBool() ? parts.value(0) : parts.value(1);
    }
    }
    return value.toString();
}

} // namespace vek::report
