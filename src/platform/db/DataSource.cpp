#include "DataSource.h"

#include "platform/sys/DatabaseFiles.h"
#include "platform/sys/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace vek {

namespace {

// The client library's connection options a data source may carry, with the values each takes: a
// list of words, "number" (digits) or "text" (a file name or word without ';' or control
// characters). Passwords (password, sslpassword) and service files, which may hold one, are not
// among them, nor what the program sets itself (user, database, application name).
struct ServerOption
{
    const char* name;
    const char* values; // words separated by '|', or "number" or "text"
};
const ServerOption kServerOptions[] = {
    {"sslmode", "disable|allow|prefer|require|verify-ca|verify-full"},
    {"channel_binding", "disable|prefer|require"},
    {"sslrootcert", "text"},
    {"sslcert", "text"},
    {"sslkey", "text"},
    {"sslcrl", "text"},
    {"sslcrldir", "text"},
    {"sslsni", "0|1"},
    {"sslcompression", "0|1"},
    {"ssl_min_protocol_version", "TLSv1|TLSv1.1|TLSv1.2|TLSv1.3"},
    {"ssl_max_protocol_version", "TLSv1|TLSv1.1|TLSv1.2|TLSv1.3"},
    {"gssencmode", "disable|prefer|require"},
    {"krbsrvname", "text"},
    {"requirepeer", "text"},
    {"passfile", "text"},
    {"hostaddr", "text"},
    {"target_session_attrs", "any|read-write|read-only|primary|standby|prefer-standby"},
    {"connect_timeout", "number"},
    {"keepalives", "0|1"},
    {"keepalives_idle", "number"},
    {"keepalives_interval", "number"},
    {"keepalives_count", "number"},
    {"tcp_user_timeout", "number"},
};

// Why the option cannot be used; empty when it can.
QString checkServerOption(const QString& name, const QString& value)
{
    const ServerOption* known = nullptr;
    for (const ServerOption& o : kServerOptions)
        if (name == QLatin1String(o.name))
            known = &o;
    if (!known) {
        QStringList names;
        for (const ServerOption& o : kServerOptions)
            names << QLatin1String(o.name);
        return QStringLiteral("The PostgreSQL data source has an unknown option \"%1\"; it may set %2.")
            .arg(name, names.join(QStringLiteral(", ")));
    }
    const QString kind = QLatin1String(known->values);
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    bool fits = false;
    if (kind == QLatin1String("number"))
        fits = digits.match(value).hasMatch();
    else if (kind == QLatin1String("text"))
        fits = !value.isEmpty() && !value.contains(QLatin1Char(';')) &&
               std::none_of(value.cbegin(), value.cend(),
                            [](QChar c) { return c.category() == QChar::Other_Control; });
    else
        fits = kind.split(QLatin1Char('|')).contains(value);
    if (fits)
        return QString();
    return kind == QLatin1String("number") || kind == QLatin1String("text")
               ? QStringLiteral("The PostgreSQL data source option %1 has a value it cannot take.").arg(name)
               : QStringLiteral("The PostgreSQL data source option %1 must be one of %2.")
                     .arg(name, kind.split(QLatin1Char('|')).join(QStringLiteral(", ")));
}

} // namespace

std::optional<DataSource> DataSource::parse(const QString& raw, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<DataSource> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString text = raw.trimmed();
    if (text.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        DataSource ds;
        ds.engine = Engine::SQLite;
        ds.path = text.mid(7);
        if (ds.path.startsWith(QLatin1String("//"))) {
            ds.path = ds.path.mid(2);
            // sqlite://USER:PASSWORD@HOST/... is a server's address under the wrong scheme, not a
            // file: named nowhere, since it holds a password.
            const QString authority = ds.path.left(ds.path.indexOf(QLatin1Char('/')));
            const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
            if (at > 0 && authority.left(at).contains(QLatin1Char(':')))
                return fail(
                    QStringLiteral("The SQLite data source names a server with a password, not a file; "
                                   "write sqlite:PATH, or postgresql://USER@HOST:PORT/DBNAME without "
                                   "the password."));
        }
        if (ds.path.isEmpty())
            return fail(QStringLiteral("The SQLite data source names no file."));
        return ds;
    }
    if (text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        // QUrl's reason quotes the whole text, a password typed into it included.
        if (!url.isValid())
            return fail(QStringLiteral("The PostgreSQL data source is not a valid address."));
        if (!url.password().isEmpty())
            return fail(QStringLiteral(
                "The data source must not hold a password; use the PostgreSQL password file."));
        DataSource ds;
        ds.engine = Engine::PostgreSQL;
        ds.user = url.userName();
        ds.host = url.host();
        ds.port = url.port(5432);
        ds.dbName = url.path().mid(1);
        // An item without '=' is named nowhere: it may be a password pasted into the wrong place.
        const QStringList items = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts);
        if (std::any_of(items.cbegin(), items.cend(),
                        [](const QString& item) { return !item.contains(QLatin1Char('=')); }))
            return fail(QStringLiteral("The PostgreSQL data source has an option without a value; write "
                                       "each option as name=value."));
        const QUrlQuery query(url);
        QStringList seen;
        for (const auto& [rawName, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
            const QString name = rawName.trimmed().toLower();
            if (name.contains(QLatin1String("password")))
                return fail(QStringLiteral(
                    "The data source must not hold a password; use the PostgreSQL password file."));
            if (name != QLatin1String("host"))
                if (const QString why = checkServerOption(name, rawValue); !why.isEmpty())
                    return fail(why);
            // Given twice, the client library would take the last one: a later sslmode=disable
            // would undo the TLS that the first one requires.
            if (seen.contains(name))
                return fail(QStringLiteral("The PostgreSQL data source gives the option %1 more than once.")
                                .arg(name));
            seen << name;
            if (name == QLatin1String("host"))
                ds.host = rawValue;
            else
                ds.options.append({name, rawValue});
        }
        if (ds.dbName.isEmpty() || ds.dbName.contains(QLatin1Char('/')))
            return fail(QStringLiteral("The PostgreSQL data source names no database."));
        if (ds.host.isEmpty())
            ds.host = QStringLiteral("localhost");
        return ds;
    }
    // Only the scheme is named: the rest of a mistyped source may hold a password.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]{0,19}:"));
    const QRegularExpressionMatch named = scheme.match(text);
    return fail(
        QStringLiteral("Unknown data source%1: use sqlite:PATH or postgresql://USER@HOST:PORT/DBNAME.")
            .arg(named.hasMatch() ? QStringLiteral(" \"%1\"").arg(named.captured()) : QString()));
}

DataSource DataSource::embeddedDefault()
{
    const QString dir = embeddedDatabaseFolder();
    makePrivateFolder(dir);
    DataSource ds;
    ds.engine = Engine::SQLite;
    ds.path = QDir(dir).filePath(QStringLiteral("VEK.db"));
    return ds;
}

DataSource DataSource::resolve(QString* origin)
{
    auto refuse = [origin](const QString& where, const QString& why) {
        if (origin)
            *origin = where;
        DataSource bad;
        bad.problem = why;
        return bad;
    };
    auto from = [&](const QString& where, const QString& text) {
        QString why;
        if (auto ds = parse(text, &why)) {
            if (origin)
                *origin = where;
            return *ds;
        }
        return refuse(where, QStringLiteral("The data source in %1 is not valid: %2").arg(where, why));
    };
    const QString fromEnv = qEnvironmentVariable("VEK_DATA_SOURCE");
    if (!fromEnv.trimmed().isEmpty())
        return from(QStringLiteral("VEK_DATA_SOURCE"), fromEnv);
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& dir : dirs) {
        const QString file = QDir(dir).filePath(QStringLiteral("VEK/datasource.conf"));
        if (!QFileInfo::exists(file))
            continue;
        QSettings settings(file, QSettings::IniFormat);
        const QString text = settings.value(QStringLiteral("DataSource")).toString();
        if (settings.status() != QSettings::NoError || !QFileInfo(file).isReadable())
            return refuse(file, QStringLiteral("The data source file %1 cannot be read.").arg(file));
        if (text.trimmed().isEmpty())
            return refuse(file,
                          QStringLiteral("The data source file %1 has no DataSource setting.").arg(file));
        return from(file, text);
    }
    if (origin)
        *origin = QStringLiteral("embedded");
    return embeddedDefault();
}

QString DataSource::toString() const
{
    if (engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + path;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    QUrlQuery query;
    if (host.startsWith(QLatin1Char('/'))) {
        text += QStringLiteral("localhost:%1/%2").arg(port).arg(dbName);
        query.addQueryItem(QStringLiteral("host"), host);
    } else {
        text += QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(dbName);
    }
    for (const auto& [name, value] : options)
        query.addQueryItem(name, value);
    return query.isEmpty() ? text : text + QLatin1Char('?') + query.query(QUrl::FullyEncoded);
}

} // namespace vek
