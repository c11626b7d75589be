#pragma once

#include <QString>

class QSqlDatabase;

namespace vek {

// The rule of the keys a clerk reads to tell applications and firms apart (an application's
// reference, a registration number): one text is one key as a clerk reads it, whatever was typed,
// pasted or stored. The office server keeps the same rule (vek_reference_trimmed, vek_reference_key,
// vek_key_refused_at, vek_key_mixes_scripts, vek_key_refusal): what the windows refuse, a user's
// own statements cannot store.
//   - Compatibility forms are folded (Unicode NFKC: a fullwidth "Ｖ" is "V"), and the dashes and the
//     minus sign that stand for a hyphen (U+2010, U+2012 to U+2015, U+2212) are the hyphen "-".
//   - The blanks at the ends are dropped (dialect::referenceBlanks, QString::trimmed).
//   - A key is refused when it is empty, when it holds an invisible or control character (Unicode
//     categories Cc, Cf, Co, Cn, Cs, and the line and paragraph separators), and when it mixes
//     Latin letters with Cyrillic or Greek ones (a look-alike letter makes another key).
//   - Two keys are one when their letters fold to the same small letters (Unicode's full mapping of
//     each letter alone, the final sigma as the other one), the same in every locale and on both
//     engines.

namespace keytext {
// What the words of a refusal name.
inline const QString kReference = QStringLiteral("The reference number");
inline const QString kRegistrationNumber = QStringLiteral("The registration number");
inline const QString kReceiptNumber = QStringLiteral("The receipt number");
// %1 what is refused (kReference, kRegistrationNumber).
inline const QString kBlank = QStringLiteral("%1 is blank: it names nothing.");
// %1 what, %2 the character's code point (U+200B), %3 where it stands (kAtStart, kAfter).
inline const QString kInvisible =
    QStringLiteral("%1 holds an invisible or control character (U+%2) %3: type it again without it.");
// %1 what, %2 the key, %3 the other alphabet (Cyrillic, Greek), %4 its first letter, %5 its code
// point, %6 where it stands (kAtStart, kAfter).
inline const QString kMixed = QStringLiteral(
    "%1 \"%2\" mixes Latin letters with %3 ones (the %3 \"%4\", U+%5, %6): type it again in one alphabet.");
inline const QString kAtStart = QStringLiteral("at its start");
// %1 the key up to the character.
inline const QString kAfter = QStringLiteral("after \"%1\"");
} // namespace keytext

// `typed` as it is stored: compatibility forms and dashes folded, without the blanks at its ends.
QString storedKey(const QString& typed);
// `typed` as two keys are compared: storedKey in small letters.
QString foldedKey(const QString& typed);
// Why `typed` is no key, in words that name it as `what` (keytext::kReference …) and say where the
// refused character stands in storedKey(typed); empty when it is one.
QString keyRefusal(const QString& what, const QString& typed);
// `text` with its compatibility forms and dashes folded, its blanks kept: what a box shows of a text
// typed or pasted into it.
QString foldedForms(const QString& text);

// Gives the SQLite database `db` the function vek_reference_key(text): foldedKey, as the office
// server's function of that name compares. False when the engine refuses it.
bool addSqliteKeyFunctions(const QSqlDatabase& db);

} // namespace vek
