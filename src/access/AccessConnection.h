#pragma once

#include "platform/db/Connection.h"

#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vek {

// An error raised by the access-control component: its connection cannot open or a check cannot
// read its tables. The caller shows the message and gives up.
class AccessError : public std::runtime_error
{
public:
    explicit AccessError(const QString& message) : std::runtime_error(message.toStdString()) {}
    // The error in plain words (DbError::userText).
    explicit AccessError(const DbError& error) : AccessError(error.userText()) {}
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
    // AccessError when the database cannot be opened or a file its options name cannot be read. On PostgreSQL
    // a data source that names no user is opened by the sign-in (logIn) unless a user has signed in already.
    virtual QVariant OpenConnection(const QVariant& dataSource = QVariant(),
                                    const QVariant& options = QVariant());
    // Closes the connection; returns true.
    virtual QVariant CloseConnection();

    // The open connection, for the component's checks; nullptr while closed.
    Connection* connection();
    // The engine of the data source last opened.
    Engine engine() const { return m_source.engine; }

    // Opens the connection as the user's own server login (PostgreSQL): true when the server
    // accepted the user id and password, false when it refused them, nothing (and `error` set)
    // when it cannot be asked or the schema does not fit the program.
    std::optional<bool> logIn(const QString& userId, const QString& password, DbError* error);

private:
    std::unique_ptr<Connection> m_connection;
    DataSource m_source;
};

} // namespace vek
