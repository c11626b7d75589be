/*
 * Builds the comparison key and the lock name of a reference, and lets a save confirm within its
 * own transaction that the loaded application still carries its reference. Both sides of a
 * comparison go through referenceKey(), so they are folded alike.
 */
#include "ApplicationLock.h"

#include "platform/db/KeyRule.h"
#include "platform/db/Keys.h"

#include <QSqlQuery>

namespace vek {

QString referenceKey(const QString& refNo)
{
    return foldedKey(refNo);
}

QString referenceLockName(const QString& refNo)
{
    return QStringLiteral("refno:") + referenceKey(refNo);
}

bool lockApplicationReference(Connection& connection, const LoadedApplication& app, DbError* error)
{
    if (connection.transactionDepth() < 1)
        return setError(
            error, DbError::make(DbErrorKind::Invalid,
                                 QStringLiteral("The references are checked only inside a transaction.")));
    const QString ref = app.refNo.trimmed();
    // The serial's row; without one, every application of the contractor at the location.
    QString where = QStringLiteral("cpLocCode = ? AND npCtrId = ?");
    QVariantList values{app.locCode.trimmed(), app.ctrId};
    if (app.regProcId != 0) {
        where += QStringLiteral(" AND npRegProcId = ?");
        values << app.regProcId;
    }
    // Locking before reading matters: read first, and a rename could land between the two steps
    // unnoticed.
    if (!lockRow(connection, QStringLiteral("regProcessing"), where, values, error))
        return false;
    QSqlQuery q(connection.database());
    if (!connection.exec(q, QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE ") + where, values, error))
        return false;
    bool carried = false;
    // One matching row is enough when the serial is unknown. An empty loaded reference matches
    // nothing, so it ends as a conflict.
    while (!carried && q.next())
        carried = !ref.isEmpty() && referenceKey(q.value(0).toString()) == referenceKey(ref);
    if (!carried)
        return setError(error, DbError::make(DbErrorKind::Conflict, referencetext::kNoLongerNamed.arg(ref)));
    return true;
}

} // namespace vek
