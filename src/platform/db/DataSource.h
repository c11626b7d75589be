#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace vek {

enum class Engine
{
    SQLite,
    PostgreSQL
};

// Where the registration database lives. Written as text in two forms:
//   sqlite:PATH
//   postgresql://USER@HOST:PORT/DBNAME[?host=/socket/dir][&OPTION=VALUE...]
// A PostgreSQL password never appears in the text: the client library takes it from the
// user's password file. The options are the client library's connection settings that a
// workstation may choose (TLS, channel binding, time-outs; see kServerOptions in the source);
// any other name, and a value the library would not take, makes the text invalid.
struct DataSource
{
    Engine engine = Engine::SQLite;
    QString path;    // SQLite database file
    QString user;    // PostgreSQL role
    QString host;    // PostgreSQL host name, or a socket folder
    int port = 5432; // PostgreSQL port
    QString dbName;  // PostgreSQL database
    // PostgreSQL connection options as written (names in lower case), passed to the client library.
    QList<QPair<QString, QString>> options;
    // Why the configured data source cannot be used; a connection to it refuses to open.
    QString problem;

    static std::optional<DataSource> parse(const QString& text, QString* error = nullptr);

    // VEK_DATA_SOURCE when it is set and not empty, else the DataSource key of the first
    // VEK/datasource.conf found (the user's, then the system's configuration folders), else the
    // embedded database. Only the absence of every setting selects the embedded database: a
    // setting that is present but invalid (or a file that cannot be read or names no data source)
    // gives a source whose `problem` names the setting and the reason, and creates no file.
    static DataSource resolve(QString* origin = nullptr);
    // SQLite at the program's data folder (~/.local/share/VEK/VEK/VEK.db); the folder is created.
    static DataSource embeddedDefault();
    bool isUsable() const { return problem.isEmpty(); }

    QString toString() const;
    bool operator==(const DataSource&) const = default;
};

} // namespace vek
