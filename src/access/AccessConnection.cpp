#include "AccessConnection.h"

#include "db/Schema.h"
#include "platform/db/Migrator.h"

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
    auto connection = std::make_unique<Connection>(nextConnectionName(), source);
    connection->setOpenHook(&migrate);
    DbError error;
    if (!connection->open(&error))
        throw AccessError(error.message());
    m_connection = std::move(connection);
    return true;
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
