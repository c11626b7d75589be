/*
 * Settles what type a template's type name stands for, where a field name sits in the catalogue
 * and what a database value becomes in its field's type. normaliseValue gives a value one form per
 * type, so later code need not care how the database delivered a date or a flag. Date texts first
 * take the short path of parseIsoText; what it rejects goes through toDate or toDateTime.
 */
#include "ReportFields.h"

#include "platform/db/SqlValues.h"

namespace vek::report {

bool parseFieldType(const QString& name, FieldType* type)
{
    static const QList<QPair<QString, FieldType>> names = {
        {QStringLiteral("text"), FieldType::Text},         {QStringLiteral("int"), FieldType::Int},
        {QStringLiteral("integer"), FieldType::Int},       {QStringLiteral("number"), FieldType::Number},
        {QStringLiteral("decimal"), FieldType::Number},    {QStringLiteral("date"), FieldType::Date},
        {QStringLiteral("datetime"), FieldType::DateTime}, {QStringLiteral("bool"), FieldType::Bool},
        {QStringLiteral("boolean"), FieldType::Bool},      {QStringLiteral("yesno"), FieldType::YesNo},
    };
    for (const auto& [text, value] : names) {
        if (name.compare(text, Qt::CaseInsensitive) == 0) {
            *type = value;
            return true;
        }
    }
    return false;
}

// These words are for reading, not for parsing back: "whole number" is no name parseFieldType
// knows, and both flag types share one word.
QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text:
        return QStringLiteral("text");
    case FieldType::Int:
        return QStringLiteral("whole number");
    case FieldType::Number:
        return QStringLiteral("number");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::DateTime:
        return QStringLiteral("date and time");
    case FieldType::Bool:
    case FieldType::YesNo:
        return QStringLiteral("flag");
    }
    return {};
}

void FieldCatalog::add(const FieldDef& field)
{
    // Fields are only appended, so an index stays good as the catalogue grows. A repeated name is
    // not refused; indexOf finds the first, and a later one is reached by index alone.
    m_fields.append(field);
}

int FieldCatalog::indexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Reads the ISO text that SQLite returns for dates ("yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", with a
// "T" or fractions of a second) without the cost of a general parser; false for anything else.
bool parseIsoText(const QString& text, QDate* date, QTime* time)
{
    // Does no length check of its own: the caller must know that from + count lies within the
    // text.
    auto digits = [&](qsizetype from, qsizetype count, int* out) {
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        *out = v;
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        !digits(0, 4, &y) || !digits(5, 2, &m) || !digits(8, 2, &d))
        return false;
    *date = QDate(y, m, d);
    *time = QTime(0, 0);
    // 19 is the length of "yyyy-MM-dd HH:mm:ss", so the reads up to index 18 stay inside the text.
    // Fractions after it are dropped: "2024-03-05 14:30:15.250" gives 14:30:15.
    if (text.size() >= 19 && (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T'))) {
        int hh = 0, mm = 0, ss = 0;
        if (text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':') || !digits(11, 2, &hh) ||
            !digits(14, 2, &mm) || !digits(17, 2, &ss))
            return false;
        *time = QTime(hh, mm, ss);
    }
    // Digits alone do not make a date: "2024-02-30" passes the checks above and is rejected here.
    return date->isValid() && time->isValid();
}

} // namespace

QVariant normaliseValue(const QVariant& value, FieldType type)
{
    // Must come before the conversions, which would turn Null into an empty text, 0 or false.
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Int:
        return value.toLongLong();
    case FieldType::Number:
        return value.toDouble();
    case FieldType::Date: {
        QDate date;
        QTime time;
        if (value.typeId() == QMetaType::QString && parseIsoText(value.toString(), &date, &time))
            return date;
        const QDate d = toDate(value);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QDate date;
        QTime time;
        if (value.typeId() == QMetaType::QString && parseIsoText(value.toString(), &date, &time))
            return QDateTime(date, time);
        const QDateTime d = toDateTime(value);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Bool: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0)
            return true;
        // A text that is no whole number converts to 0, so "f" and "false" come out false.
        return text.toLongLong() != 0;
    }
    case FieldType::YesNo:
        // Only "Y" or "y" is true; the text "1", true for Bool, is false here.
        return value.toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    }
    return value;
}

} // namespace vek::report
