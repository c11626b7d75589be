#pragma once

#include <QString>
#include <optional>

namespace vek {

enum class Engine { SQLite, PostgreSQL };

// Where the registration database lives. Written as text in two forms:
//   sqlite:PATH
//   postgresql://USER@HOST:PORT/DBNAME[?host=/socket/dir]
// A PostgreSQL password never appears in the text: the client library takes it from the
// user's password file.
struct DataSource
{
    Engine engine = Engine::SQLite;
    QString path;     // SQLite database file
    QString user;     // PostgreSQL role
    QString host;     // PostgreSQL host name, or a socket folder
    int port = 5432;  // PostgreSQL port
    QString dbName;   // PostgreSQL database

    static std::optional<DataSource> parse(const QString& text, QString* error = nullptr);

    // VEK_DATA_SOURCE, else the DataSource key of VEK/datasource.conf (the user's, then the
    // system's configuration folders), else the embedded database.
    static DataSource resolve(QString* origin = nullptr);
    static DataSource embeddedDefault();

    QString toString() const;
    bool operator==(const DataSource&) const = default;
};

} // namespace vek
