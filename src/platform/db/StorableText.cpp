/*
 * Checks text for characters the database cannot take and words the messages that name the field
 * holding them.
 */
#include "StorableText.h"

namespace vek {

bool storableText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull() || c.isLowSurrogate())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            // Steps over the low half just checked; the next turn would otherwise refuse it as a
            // lone half, and with it every valid pair.
            ++i;
        }
    }
    return true;
}

QString dbtext::unstorableIn(const QString& field)
{
    return QStringLiteral(
               "%1 holds a character that cannot be stored (a NUL character or half of a character "
               "pair). Please remove it and try again.")
        .arg(field);
}

QString dbtext::unusableIn(const QString& field)
{
    return QStringLiteral(
               "%1 holds a character that cannot be used (a NUL character or half of a character pair). "
               "Please remove it from the box and try again.")
        .arg(field);
}

} // namespace vek
