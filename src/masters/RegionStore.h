#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace vek {

// A region of a country as the region window saves it.
struct RegionRow
{
    QVariant code;       // Region_Code; null for a region not yet stored
    QString name;        // Region_Name, stored trimmed
    QVariant userId;     // User_Id
    QVariant updateDate; // Last_Update_Date
    RowAsRead read;      // a stored region as the window read it (not known: not checked)
};

// Writes the regions of a country. Regions are shared by every location: no location is written.
class RegionStore
{
public:
    explicit RegionStore(Connection& connection) : m_connection(connection) {}

    // Inserts the regions without a code and renames the others, all in one transaction: it lands
    // whole or writes nothing. A new code is the database's own (an identity column) or the
    // table-wide maximum plus one, taken inside the transaction. A stored region that another user
    // deleted or saved since it was read (`read`) fails the save with a Conflict error naming it. `failedRow` is set to the
    // index of the row being written when the save failed (-1 when none).
    bool save(const QVariant& countryCode, const QList<RegionRow>& rows, DbError* error = nullptr,
              int* failedRow = nullptr);
    // Deletes one region at once, in one transaction, only while it is stored as `read` (another
    // user's change or delete since is refused as a Conflict naming it); false with the reason.
    bool remove(const QVariant& regionCode, const RowAsRead& read = {}, DbError* error = nullptr);

private:
    Connection& m_connection;
};

} // namespace vek
