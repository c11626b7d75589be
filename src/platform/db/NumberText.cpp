/*
 * Reads a typed number in one pass from left to right, where a shared index consumes sign, comma
 * groups, point and fraction in turn and the digits, gathered without their commas, are converted
 * last.
 */
#include "NumberText.h"

#include <QList>

namespace vek {

namespace {

// ASCII digits alone; QChar::isDigit() would also take those of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

TypedNumber readTypedNumber(const QString& text)
{
    TypedNumber r;
    QString t;
    t.reserve(text.size());
    for (const QChar c : text)
        if (!isBlank(c))
            t.append(c);
    if (t.isEmpty())
        return r;
    const int n = int(t.size());
    int i = 0;
    QString digits;
    if (t.at(i) == u'-' || t.at(i) == u'+') {
        r.negative = t.at(i) == u'-';
        digits.append(t.at(i++));
    }
    // The digits before the point, in groups between commas; a comma before the first digit is
    // no part of the number.
    QList<int> groups;
    int group = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (isDigit(c)) {
            digits.append(c);
            ++group;
            ++r.wholeDigits;
        } else if (c == u',' && r.wholeDigits > 0) {
            groups << group;
            group = 0;
        } else {
            break;
        }
        ++i;
    }
    // Closes the last group even when it is empty: "5," gives the groups 1 and 0, and the 0 fails
    // the test of three below.
    if (r.wholeDigits > 0)
        groups << group;
    bool thousands = true;
    for (int g = 1; g < groups.size(); ++g)
        thousands = thousands && groups.at(g) == 3;
    if (groups.size() > 1 && (groups.constFirst() > 3 || !thousands)) {
        r.shape = TypedNumber::Shape::BadComma;
        r.tail = t.mid(i);
        return r;
    }
    if (i < n && t.at(i) == u'.') {
        r.point = true;
        digits.append(t.at(i++));
        while (i < n && isDigit(t.at(i))) {
            digits.append(t.at(i++));
            ++r.fractionDigits;
        }
    }
    r.tail = t.mid(i);
    if (r.wholeDigits == 0 && r.fractionDigits == 0) {
        r.shape = TypedNumber::Shape::NoNumber;
        return r;
    }
    r.shape = TypedNumber::Shape::Number;
    bool ok = false;
    r.value = digits.toDouble(&ok);
    if (!ok)
        r.value = 0;
    return r;
}

QString notANumberText(const QString& caption, const QString& typed)
{
    // One arg() call with both texts fills them in together, so a "%2" inside the caption stays as
    // it is.
    return numbertext::kNotANumber.arg(caption, typed.trimmed());
}

} // namespace vek
