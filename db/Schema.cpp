#include "Schema.h"

#include <QDir>
#include <QFile>

namespace vek::schema {

QStringList migrationFolders()
{
    return {QStringLiteral(":/db/migrations")};
}

QStringList sessionScripts()
{
    QStringList out;
    const QDir dir(QStringLiteral(":/db/session"));
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(file.readAll());
    }
    return out;
}

} // namespace vek::schema
