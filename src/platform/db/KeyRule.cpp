/*
 * Turns what a clerk types as a reference or number into the form that is stored, the form that is
 * compared, and the reason it is refused. Each form builds on the one before: foldedForms folds
 * the characters, storedKey trims that result, and foldedKey lowers it. keyRefusal judges the
 * stored form, so the positions it reports count from there and not from the typed text.
 * addSqliteKeyFunctions hands foldedKey to SQL, so that statements and C++ compare by one rule.
 */
#include "KeyRule.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace vek {

namespace {

bool refusedCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool latinLetter(char32_t c)
{
    return QChar::isLetter(c) && QChar::script(c) == QChar::Script_Latin;
}

bool greekOrCyrillicLetter(char32_t c)
{
    return QChar::isLetter(c) &&
           (QChar::script(c) == QChar::Script_Greek || QChar::script(c) == QChar::Script_Cyrillic);
}

QString codePoint(char32_t c)
{
    // Pads to at least four hex digits: a tab gives 0009, while a character above U+FFFF keeps its
    // five or six.
    return QStringLiteral("%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The first `n` code points as text (QString::fromUcs4 would take a zero-width no-break space first
// for a byte order mark and drop it).
QString textOf(const QList<char32_t>& points, qsizetype n)
{
    QString text;
    for (qsizetype i = 0; i < n; ++i)
        text += QStringView(QChar::fromUcs4(points.at(i)));
    return text;
}

QString whereItStands(const QList<char32_t>& points, qsizetype at)
{
    return at == 0 ? keytext::kAtStart : keytext::kAfter.arg(textOf(points, at));
}

QList<char32_t> codePoints(const QString& text)
{
    QList<char32_t> points;
    points.reserve(text.size());
    for (const uint c : text.toUcs4())
        points.append(char32_t(c));
    return points;
}

void sqliteFoldedKey(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its length: sqlite3_value_text may convert the value, and
    // sqlite3_value_bytes then counts the UTF-8 bytes of the result.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArray key = foldedKey(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

QString foldedForms(const QString& text)
{
    // Normalizing first lets the loop leave out U+2011, which NFKC has already made U+2010.
    QString folded = text.normalized(QString::NormalizationForm_KC);
    for (QChar& c : folded)
        if (c == u'\u2010' || (c >= u'\u2012' && c <= u'\u2015') || c == u'\u2212')
            c = u'-';
    return folded;
}

QString storedKey(const QString& typed)
{
    return foldedForms(typed).trimmed();
}

QString foldedKey(const QString& typed)
{
    // Small letters by Unicode's mapping of each letter alone (a capital I with a dot above is "i"
    // and the dot), and the final sigma as the other one: the office server folds by the same.
    return storedKey(typed).toLower().replace(u'\u03c2', u'\u03c3');
}

QString keyRefusal(const QString& what, const QString& typed)
{
    const QString key = storedKey(typed);
    if (key.isEmpty())
        return keytext::kBlank.arg(what);
    const QList<char32_t> points = codePoints(key);
    // The ends are already trimmed, so a tab there passes, while a tab between "A" and "B" is
    // refused as U+0009, after "A".
    for (qsizetype i = 0; i < points.size(); ++i)
        if (refusedCharacter(points.at(i)))
            return keytext::kInvisible.arg(what, codePoint(points.at(i)), whereItStands(points, i));
    // Without a Latin letter there is no mix to refuse, so a key of Greek and Cyrillic letters
    // passes.
    if (!std::any_of(points.cbegin(), points.cend(), latinLetter))
        return QString();
    const auto other = std::find_if(points.cbegin(), points.cend(), greekOrCyrillicLetter);
    if (other == points.cend())
        return QString();
    const char32_t c = *other;
    const QString alphabet =
        QChar::script(c) == QChar::Script_Greek ? QStringLiteral("Greek") : QStringLiteral("Cyrillic");
    return keytext::kMixed.arg(what, key, alphabet, QStringView(QChar::fromUcs4(c)).toString(), codePoint(c),
                               whereItStands(points, other - points.cbegin()));
}

bool addSqliteKeyFunctions(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    // The variant's type is checked before its data is read as a sqlite3 pointer; another driver's
    // handle ends here with false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    // SQLite keeps functions per connection, so each connection whose statements use
    // vek_reference_key needs this call.
    return connection &&
           sqlite3_create_function_v2(connection, "vek_reference_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, &sqliteFoldedKey, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace vek
