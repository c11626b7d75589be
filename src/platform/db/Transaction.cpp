/*
 * Guards a database transaction, nested ones being savepoints inside the outermost. The
 * constructor opens the connection and begins, commit or rollback finishes, and the destructor
 * rolls back what is still active. The depth kept on the connection ties nested guards together,
 * so they must end innermost first. Each guard also remembers the session it began on, so that it
 * sends nothing to a later one.
 */
#include "Transaction.h"

#include "CommitOutcome.h"
#include "Dialect.h"

namespace vek {

namespace {
QString savepointName(int level)
{
    return QStringLiteral("vek_sp_%1").arg(level);
}

thread_local int tUnknownCommits = 0;
} // namespace

int commitsOfUnknownOutcome()
{
    return tUnknownCommits;
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    if (!m_connection.open(&m_error))
        return;
    // At depth 0 this begins a transaction as level 1; at depth 1 it sets savepoint vek_sp_2 as
    // level 2.
    const int depth = m_connection.transactionDepth();
    const QString sql = depth == 0 ? dialect::beginTransaction(m_connection.engine())
                                   : QStringLiteral("SAVEPOINT ") + savepointName(depth + 1);
    if (!m_connection.exec(sql, {}, &m_error))
        return;
    m_level = depth + 1;
    m_openCount = m_connection.openCount();
    m_connection.setTransactionDepth(m_level);
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::commit(DbError* error)
{
    // A guard that failed to begin reports the constructor's error here.
    if (!m_active)
        return setError(
            error, m_error.isError()
                       ? m_error
                       : DbError::make(DbErrorKind::Other, QStringLiteral("The transaction is not active.")));
    if (sessionLost()) {
        end();
        m_error = DbError::make(
            DbErrorKind::LostConnection,
            QStringLiteral("The connection was lost before the transaction could be committed."));
        return setError(error, m_error);
    }
    const QString sql = m_level == 1 ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_level);
    if (!m_connection.exec(sql, {}, &m_error)) {
        // A COMMIT the server refused leaves nothing written; one whose connection was lost may
        // have been stored before the reply was lost. A failed RELEASE leaves the savepoint to the
        // outer guard.
        if (m_level == 1 && m_connection.isOpen())
            m_connection.exec(QStringLiteral("ROLLBACK"));
        if (m_level == 1 && m_error.kind == DbErrorKind::LostConnection) {
            m_error.text = dbtext::kCommitUnknown;
            ++tUnknownCommits;
        }
        end();
        return setError(error, m_error);
    }
    end(true);
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    if (!sessionLost()) {
        if (m_level == 1) {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } else if (m_connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(m_level))) {
            // ROLLBACK TO undoes the work but keeps the savepoint itself, so it must be released
            // as well.
            m_connection.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_level));
        }
    }
    end();
}

bool Transaction::sessionLost() const
{
    // Being open is not enough: a connection opened again is a new session, without this guard's
    // transaction.
    return m_connection.openCount() != m_openCount || !m_connection.isOpen();
}

void Transaction::end(bool committed)
{
    // Cleared on every way out, so the destructor does not roll back a second time.
    m_active = false;
    m_connection.transactionEnded(m_level, committed && !sessionLost());
    // On a lost session only the outermost guard may end the transaction: the inner ones leave
    // the connection refusing statements until then.
    if (m_level == 1 || !sessionLost()) {
        m_connection.setTransactionDepth(m_level - 1);
        m_connection.releaseTransactionStatements();
    }
}

bool withSavepoint(Connection& connection, const std::function<bool(DbError*)>& body, DbError* error)
{
    Transaction sp(connection);
    if (!sp)
        return setError(error, sp.error());
    DbError inner;
    if (!body(&inner)) {
        // Rolling back before returning keeps the body's own error as the one reported.
        sp.rollback();
        return setError(error, inner);
    }
    return sp.commit(error);
}

} // namespace vek
