/*
 * Supplies the migration folders and the text of the session scripts from the program's resources;
 * the extra folder sits in one static that the setter writes and each later listing reads.
 */
#include "Schema.h"

#include <QDir>
#include <QFile>

namespace vek::schema {

namespace {

QString& extraFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QStringList migrationFolders()
{
    QStringList folders{QStringLiteral(":/db/migrations")};
    if (!extraFolder().isEmpty())
        folders << extraFolder();
    return folders;
}

void setExtraMigrationFolder(const QString& folder)
{
    extraFolder() = folder;
}

QStringList sessionScripts()
{
    QStringList out;
    const QDir dir(QStringLiteral(":/db/session"));
    // Sorted by name as text, so "10.sql" comes before "2.sql".
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(file.readAll());
    }
    return out;
}

} // namespace vek::schema
