/*
 * Converts values between Qt types and the text that is bound to or read from the database. Going
 * out, bindable sends dates and times through sqlDate and sqlDateTime; coming back, toDate and
 * toDateTime accept either a typed value or ISO text, which isoDate and digits take apart by
 * position. Separately, leadingNumber reads a number out of typed text and fullNumberText writes
 * one. The functions share no state, and unreadable dates come back invalid.
 */
#include "SqlValues.h"

#include <QLocale>

namespace vek {

namespace {

// The number written with `count` ASCII digits at `from`; -1 when a character is not a digit.
int digits(const QString& text, int from, int count)
{
    // The caller must have checked that the text reaches from + count. Digits give no negative
    // result, so -1 cannot be mistaken for a number: "07" gives 7, "0x" gives -1.
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The calendar date "yyyy-MM-dd" at the start of `text` (at least 10 characters). Read digit by
// digit: a date is a calendar value, and the format parser would consult the time zone for it.
QDate isoDate(const QString& text)
{
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    const int y = digits(text, 0, 4);
    const int m = digits(text, 5, 2);
    const int d = digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d); // invalid for a day the calendar lacks
}

} // namespace

QVariant sqlDate(const QDate& date)
{
    // The null has the string type that a valid date's text has, so the bound type is the same in
    // both cases.
    if (!date.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant sqlDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Fractions of a second are dropped and no time zone is written.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate toDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Longer text is accepted and only its first ten characters count, so "2024-03-05 10:20:30"
    // gives 5 March 2024.
    if (text.size() < 10)
        return {};
    return isoDate(text);
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // startOfDay gives the first moment that exists on that day, which matters where a clock
        // change skips midnight.
        return value.toDate().startOfDay();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    if (text.size() == 10) {
        const QDate d = isoDate(text);
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    // The length check comes first because the positions after it are read unchecked. Whatever
    // follows the seconds is ignored: "2024-03-05 10:20:30.75" gives 10:20:30.
    if (text.size() < 19 || (text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T')) ||
        text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    const QDate d = isoDate(text);
    const int h = digits(text, 11, 2);
    const int m = digits(text, 14, 2);
    const int sec = digits(text, 17, 2);
    if (!d.isValid() || h < 0 || m < 0 || sec < 0 || !QTime::isValid(h, m, sec))
        return {};
    return QDateTime(d, QTime(h, m, sec));
}

QVariant bindable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return sqlDate(value.toDate());
    case QMetaType::QDateTime:
        return sqlDateTime(value.toDateTime());
    case QMetaType::Bool:
        // A null boolean stays null, as an integer, instead of turning into 0.
        return value.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

double leadingNumber(const QString& text, bool* found)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            compact.append(c);

    // Longest prefix that reads as a number: sign, digits (with separators between digits), fraction,
    // exponent.
    QString digits;
    int i = 0;
    const int n = compact.size();
    if (i < n && (compact[i] == QLatin1Char('-') || compact[i] == QLatin1Char('+')))
        digits.append(compact[i++]);
    bool any = false;
    while (i < n) {
        const QChar c = compact[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
            any = true;
            // Separators are dropped without checking groups of three, so "1,5" reads as 15, while
            // in "1,,5" the first comma ends the number at 1.
            ++i;
        } else if (c == QLatin1Char(',') && any && i + 1 < n && compact[i + 1].isDigit()) {
            ++i; // thousands separator
        } else {
            break;
        }
    }
    if (i < n && compact[i] == QLatin1Char('.')) {
        int j = i + 1;
        QString frac;
        while (j < n && compact[j].isDigit() && compact[j].unicode() < 128)
            frac.append(compact[j++]);
        // A point counts only beside a digit: ".5" is a number, "." alone is not.
        if (!frac.isEmpty() || any) {
            digits += QLatin1Char('.') + frac;
            any = any || !frac.isEmpty();
            i = j;
        }
    }
    if (any && i < n && (compact[i] == QLatin1Char('e') || compact[i] == QLatin1Char('E'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (compact[j] == QLatin1Char('-') || compact[j] == QLatin1Char('+')))
            exp.append(compact[j++]);
        const int start = j;
        while (j < n && compact[j].isDigit() && compact[j].unicode() < 128)
            exp.append(compact[j++]);
        // An exponent is added only when it has digits, so "5 eggs" stays 5 instead of failing to
        // convert.
        if (j > start)
            digits += exp;
    }
    // This lets the caller tell a typed "0" from text without a number, as both return 0.
    if (found)
        *found = any;
    if (!any)
        return 0.0;
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

QString fullNumberText(double value)
{
    // Shortest digits that read back as the same double: no exponent, no rounding to six digits.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace vek
