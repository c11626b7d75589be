#pragma once

#include "platform/db/Connection.h"

#include <QVariant>
#include <memory>
#include <stdexcept>

namespace vek {

// An error raised by the access-control component: its connection cannot open or a check cannot
// read its tables. The caller shows the message and gives up.
class AccessError : public std::runtime_error
{
public:
    explicit AccessError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The access-control component's own connection to the database that holds its tables (the
// registration database, reached through its configured data source).
class AccessConnection
{
public:
    AccessConnection();
    virtual ~AccessConnection();
    AccessConnection(const AccessConnection&) = delete;
    AccessConnection& operator=(const AccessConnection&) = delete;

    // Opens the connection. `dataSource` (text, optional) names the database; omitted, the
    // program's configured data source is used. `options` is reserved. Returns true; raises
    // AccessError when the database cannot be opened.
    virtual QVariant OpenConnection(const QVariant& dataSource = QVariant(),
                                    const QVariant& options = QVariant());
    // Closes the connection; returns true.
    virtual QVariant CloseConnection();

    // The open connection, for the component's checks; nullptr while closed.
    Connection* connection();

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace vek
