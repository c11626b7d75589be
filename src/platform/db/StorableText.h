#pragma once

#include <QString>

namespace vek {

// False when `text` holds a NUL character (PostgreSQL refuses it, SQLite keeps it where other
// programs cut the text) or half of a surrogate pair (no character at all): Connection refuses
// such a text before it reaches the database.
bool storableText(const QString& text);

namespace dbtext {
// A box or cell named `field` whose text storableText refuses.
QString unstorableIn(const QString& field);
// A box named `field` whose text a search or a save could not use.
QString unusableIn(const QString& field);
} // namespace dbtext

} // namespace vek
