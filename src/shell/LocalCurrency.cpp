/*
 * Reads one text value from the database; an invalid or null result becomes an empty string
 * through toString() and trimmed().
 */
#include "LocalCurrency.h"

namespace vek {

QString localCurrencyCode(Connection& connection, DbError* error)
{
    return connection
        .scalar(QStringLiteral("SELECT Currency_Code FROM Country_Currency WHERE Country_Curr_Code = 1 "
                               "AND Currency_Code IS NOT NULL ORDER BY Currency_Code LIMIT 1"),
                {}, error)
        .toString()
        .trimmed();
}

} // namespace vek
