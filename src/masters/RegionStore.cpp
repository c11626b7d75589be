/*
 * Writes region rows inside a transaction and reports why a write was refused. save() runs through
 * the rows in order: a row without a code is inserted, any other is first compared with what the
 * window read and then updated. remove() makes the same comparison before its delete. Every
 * failure returns before commit(), so the steps must stay between the opening of the transaction
 * and its commit.
 */
#include "RegionStore.h"

#include "platform/db/Keys.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

namespace {

// A stored region, named by its name as read.
StoredRecord regionRecord(const QVariant& code, const QString& name)
{
    return StoredRecord{QStringLiteral("region"), QStringLiteral("Region_Code = ?"), {code},
                        QStringLiteral("the region %1").arg(name.trimmed()), QStringLiteral("User_Id"),
                        QStringLiteral("Last_Update_Date")};
}

// The region's name as read (the column's spelling as the engine returned it).
QString nameRead(const RowAsRead& read)
{
    // The key is compared without regard to case; a row that was not read gives an empty name.
    for (auto it = read.values.constBegin(); it != read.values.constEnd(); ++it)
        if (it.key().compare(QStringLiteral("Region_Name"), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return {};
}

} // namespace

bool RegionStore::save(const QVariant& countryCode, const QList<RegionRow>& rows, DbError* error,
                       int* failedRow)
{
    int current = -1;
    // Pointing at a local spares the loop a null test when the caller does not ask for the row.
    if (!failedRow)
        failedRow = &current;
    *failedRow = -1;
    Connection& cn = m_connection;
    Transaction tx(cn);
    if (!tx)
        return setError(error, tx.error());
    const auto info = tableInfo(cn, QStringLiteral("region"), error);
    if (!info)
        return false;
    // Decides how new rows get their code: the database numbers an identity column itself,
    // otherwise insertWithNextKey() supplies the number.
    const bool identity =
        info->identityColumn.compare(QStringLiteral("Region_Code"), Qt::CaseInsensitive) == 0;
    for (const RegionRow& r : rows) {
        // Counted before any work on the row, so each return below leaves the right index: a
        // failure on the third row reports 2.
        ++*failedRow;
        const QString name = r.name.trimmed();
        if (r.code.isNull()) {
            if (identity) {
                if (!cn.exec(QStringLiteral(
                                 "INSERT INTO region (Region_Name, Country_Code, User_Id, Last_Update_Date) "
                                 "VALUES (?, ?, ?, ?)"),
                             {name, countryCode, r.userId, r.updateDate}, error))
                    return false;
                continue;
            }
            const auto key = insertWithNextKey(
                cn, QStringLiteral("region"), QStringLiteral("Region_Code"),
                [&](qint64 k, DbError* e) {
                    // The key k is handed in by insertWithNextKey(); the other values are those of
                    // the current row.
                    return cn.exec(
                        QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code, "
                                       "User_Id, Last_Update_Date) VALUES (?, ?, ?, ?, ?)"),
                        {k, name, countryCode, r.userId, r.updateDate}, e);
                },
                error);
            if (!key)
                return false;
            continue;
        }
        // Compared inside the transaction, before the update overwrites the user and date columns.
        if (!checkStillAsRead(cn, regionRecord(r.code, nameRead(r.read)),
                              r.read, error))
            return false;
        QSqlQuery q;
        if (!cn.exec(q,
                     QStringLiteral("UPDATE region SET Region_Name = ?, User_Id = ?, Last_Update_Date = ? "
                                    "WHERE Country_Code = ? AND Region_Code = ?"),
                     {name, r.userId, r.updateDate, countryCode, r.code}, error))
            return false;
        // An update that matches no row is not an SQL error, so the count has to be tested.
        // Returning here also gives up the rows written earlier in the loop.
        if (q.numRowsAffected() == 0)
            return setError(error,
                            DbError::make(DbErrorKind::Conflict,
                                          QStringLiteral("Another user deleted the region \"%1\" meanwhile; "
                                                         "nothing was saved.")
                                              .arg(name)));
    }
    if (!tx.commit(error))
        return false;
    *failedRow = -1;
    return true;
}

bool RegionStore::remove(const QVariant& regionCode, const RowAsRead& read, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // The check and the delete share one transaction, and a refused check returns before anything
    // is deleted.
    if (!checkStillAsRead(m_connection,
                          regionRecord(regionCode, nameRead(read)), read,
                          error))
        return false;
    if (!m_connection.exec(QStringLiteral("DELETE FROM region WHERE Region_Code = ?"), {regionCode}, error))
        return false;
    return tx.commit(error);
}

} // namespace vek
