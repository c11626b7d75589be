#pragma once

// A reply lost on the way back: the server runs a statement, then the session ends before the
// program reads the answer, as when the network fails at that moment.

#include "TestSupport.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <memory>

namespace vek::test {

// On PostgreSQL: the first statement of `cn` that starts with `prefix` is run on the session
// as it comes (a COMMIT stores the transaction), then the session is ended, so that the program's
// own run of it fails with a lost connection. Remove the hook with cn.setStatementHook({}).
inline void loseTheReplyOf(Connection& cn, const QString& prefix)
{
    const int pid = cn.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    auto fired = std::make_shared<bool>(false);
    cn.setStatementHook([&cn, pid, prefix, fired](const QString& sql) {
        if (*fired || !sql.startsWith(prefix))
            return;
        *fired = true;
        QSqlQuery ran(cn.database());
        ran.exec(sql);
        postgresAdmin()->exec(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
    });
}

} // namespace vek::test
