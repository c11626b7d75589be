#pragma once

#include "Connection.h"

namespace vek {

// A transaction on a connection that ends with the guard: rolled back unless committed.
// Guards nest: an inner guard is a savepoint of the outer transaction, so a helper that needs a
// transaction of its own can run inside a caller's save.
//
// When the session is lost during the transaction, every later statement of it fails with the
// lost-connection error (see Connection) and commit() reports it; the server has rolled the
// transaction back. Once the outermost guard has ended, the next statement opens a new session.
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin; error() says why.
    bool isActive() const { return m_active; }
    explicit operator bool() const { return m_active; }
    const DbError& error() const { return m_error; }

    bool commit(DbError* error = nullptr);
    void rollback();

    Connection& connection() { return m_connection; }

private:
    bool sessionLost() const;
    void end(bool committed = false);

    Connection& m_connection;
    DbError m_error;
    int m_level = 0; // 1 for the outer transaction, more for savepoints
    int m_openCount = 0;
    bool m_active = false;
};

// Runs `body` in a savepoint of the current transaction: when it fails the savepoint is rolled
// back and the transaction goes on. Used where one statement may fail and be retried.
bool withSavepoint(Connection& connection, const std::function<bool(DbError*)>& body, DbError* error);

} // namespace vek
