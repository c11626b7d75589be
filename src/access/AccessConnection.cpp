#include "AccessConnection.h"

#include "db/Schema.h"
#include "platform/db/Migrator.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/ServerRoles.h"

#include <atomic>

namespace vek {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("vekAccess_%1").arg(++counter);
}

bool migrate(Connection& connection, DbError* error)
{
    return Migrator(schema::migrationFolders()).migrate(connection, error);
}

} // namespace

AccessConnection::AccessConnection() = default;

AccessConnection::~AccessConnection()
{
    CloseConnection();
}

QVariant AccessConnection::OpenConnection(const QVariant& dataSource, const QVariant& options)
{
    Q_UNUSED(options);
    DataSource source = DataSource::resolve();
    if (dataSource.isNull() || dataSource.toString().trimmed().isEmpty()) {
        if (!source.isUsable())
            throw AccessError(source.problem);
    } else {
        QString why;
        const auto parsed = DataSource::parse(dataSource.toString(), &why);
        if (!parsed)
            throw AccessError(
                QStringLiteral("The data source of the access control is not valid: %1").arg(why));
        source = *parsed;
    }
    CloseConnection();
    m_source = source;
    // The files the data source names (the office's CA file above all) are checked before anyone
    // types a password, so that a missing one is not found only after the sign-in.
    if (const QString problem = optionFileProblem(source); !problem.isEmpty())
        throw AccessError(problem);
    // On the server each user logs in as himself: without a user there is nobody to log in yet.
    if (source.engine == Engine::PostgreSQL && source.user.isEmpty() && Connection::sessionUser().isEmpty())
        return true;
    auto connection = std::make_unique<Connection>(nextConnectionName(), source);
    connection->setOpenHook(&migrate);
    DbError error;
    if (!connection->open(&error))
        throw AccessError(error);
    m_connection = std::move(connection);
    return true;
}

std::optional<bool> AccessConnection::logIn(const QString& userId, const QString& password, DbError* error)
{
    CloseConnection();
    DataSource source = m_source;
    source.user = roles::roleName(userId);
    auto connection = std::make_unique<Connection>(nextConnectionName(), source);
    connection->setPassword(password);
    connection->setOpenHook(&migrate);
    DbError e;
    if (connection->open(&e)) {
        m_connection = std::move(connection);
        return true;
    }
    if (e.kind == DbErrorKind::LoginRefused)
        return false;
    setError(error, e);
    return std::nullopt;
}

QVariant AccessConnection::CloseConnection()
{
    m_connection.reset();
    return true;
}

Connection* AccessConnection::connection()
{
    return m_connection && m_connection->isOpen() ? m_connection.get() : nullptr;
}

} // namespace vek
