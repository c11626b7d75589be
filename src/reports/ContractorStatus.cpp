/*
 * Reads one applicant name's applications and registrations, and one application's status history,
 * as rows of text cells for the viewer's grids. Each list function pairs one fixed SQL statement
 * with a lambda that turns the current row into cells, and hands both to a shared reader that runs
 * the query with bound values. The lambdas pick columns by position, so a change to a SELECT list
 * must be matched in the lambda below it. The contractor id and application serial that the
 * history needs are the last two cells of an application row.
 */
#include "ContractorStatus.h"

#include "platform/db/SqlValues.h"

#include <QSqlQuery>

namespace vek {

namespace ctrstatus {

namespace {

// Null and blank text both end up as an empty cell, since the text is trimmed.
QString textCell(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Runs `sql` and turns each row into cells; `cell` fills one row from the query (serial from 1).
template <typename Fill>
bool readRows(Connection& connection, const QString& sql, const QVariantList& values,
              QList<QStringList>* rows, DbError* error, Fill fill)
{
    // Cleared before the query runs, so a failed call leaves an empty list and not the rows of an
    // earlier name.
    rows->clear();
    QSqlQuery q(connection.database());
    q.setForwardOnly(true);
    if (!connection.exec(q, sql, values, error))
        return false;
    // The serial is the row count before the append plus one: the first row gets 1, the second 2.
    while (q.next())
        rows->append(fill(q, int(rows->size()) + 1));
    return true;
}

} // namespace

QString namesSql()
{
    return QStringLiteral("SELECT DISTINCT vAppName, vAppName FROM regProcessing WHERE vAppName IS NOT NULL"
                          " ORDER BY vAppName");
}

// A time of exactly 00:00 counts as a date without time: 1 July 2003 00:00 gives "01/07/2003",
// while 14:05 on that day gives "01/07/2003 14:05:00". A value that does not convert to a valid
// date gives an empty cell, as Null does.
QString dateCell(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QDateTime at = toDateTime(value);
    if (!at.isValid())
        return {};
    return at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("dd/MM/yyyy"))
                                    : at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

bool applicationsOf(Connection& connection, const QString& name, QList<QStringList>* rows, DbError* error)
{
    // The last two columns exist for the follow-up call to statusHistory, which takes them in the
    // opposite order: contractor id first, then application serial.
    static const QString sql =
        QStringLiteral("SELECT a.vApplTypeDesc, p.vCtrRefNo, p.dAppRecptDate, t.vTypeDesc, g.vCatDesc, "
                       "p.npRegProcId, p.npCtrId"
                       " FROM regProcessing p LEFT JOIN regApplTypes a ON a.npApplTypeId = p.npApplTypeId"
                       " LEFT JOIN regContrTypes t ON t.npTypeId = p.nSubTypeId"
                       " LEFT JOIN regContrCat g ON g.npCategoryId = p.nCategoryId"
                       " WHERE p.vAppName = ? ORDER BY p.dAppRecptDate, p.npCtrId, p.npRegProcId");
    return readRows(connection, sql, {name}, rows, error, [](const QSqlQuery& q, int serial) {
        return QStringList{QString::number(serial), textCell(q.value(0)), textCell(q.value(1)),
                           dateCell(q.value(2)),    textCell(q.value(3)), textCell(q.value(4)),
                           textCell(q.value(5)),    textCell(q.value(6))};
    });
}

bool registrationsOf(Connection& connection, const QString& name, QList<QStringList>* rows, DbError* error)
{
    static const QString sql =
        QStringLiteral("SELECT a.vApplTypeDesc, c.vpRegNoId, c.dYearOfReg, t.vTypeDesc, g.vCatDesc, c.bActive"
                       " FROM regContractors c LEFT JOIN regApplTypes a ON a.npApplTypeId = c.nfkApplID"
                       " LEFT JOIN regContrTypes t ON t.npTypeId = c.nfkSubTypeId"
                       " LEFT JOIN regContrCat g ON g.npCategoryId = c.nfkCategoryId"
                       " WHERE c.vCtrName = ? ORDER BY c.dYearOfReg, c.npCtrId, c.vpRegNoId");
    return readRows(connection, sql, {name}, rows, error, [](const QSqlQuery& q, int serial) {
        const QVariant active = q.value(5);
        // Only a stored 0 makes a row inactive; a Null flag counts as active and shows "Y".
        const bool inactive = !active.isNull() && active.toInt() == 0;
        return QStringList{QString::number(serial),
                           textCell(q.value(0)),
                           textCell(q.value(1)),
                           dateCell(q.value(2)),
                           textCell(q.value(3)),
                           textCell(q.value(4)),
                           inactive ? QStringLiteral("N") : QStringLiteral("Y"),
                           QString()};
    });
}

// Both ids are needed to pick one application. They are bound in the order of the placeholders,
// and the lambda ignores the serial because this grid has no serial column.
bool statusHistory(Connection& connection, qint64 ctrId, qint64 regProcId, QList<QStringList>* rows,
                   DbError* error)
{
    static const QString sql =
        QStringLiteral("SELECT s.npStatusCode, st.vStatusDesc, s.dStatus_date, s.npRegProcId"
                       " FROM regAppStatuses s LEFT JOIN regStatus st ON st.npRegStausID = s.npStatusCode"
                       " WHERE s.npCtrId = ? AND s.npRegProcId = ? ORDER BY s.dStatus_date, s.npStatusCode");
    return readRows(connection, sql, {ctrId, regProcId}, rows, error, [](const QSqlQuery& q, int) {
        return QStringList{textCell(q.value(0)), textCell(q.value(1)), dateCell(q.value(2)),
                           textCell(q.value(3))};
    });
}

} // namespace ctrstatus

} // namespace vek
