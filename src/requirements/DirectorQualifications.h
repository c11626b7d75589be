#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vek {

// A row of the directors' grid: a contractor main type or one of its sub-types.
struct QualificationTypeRow
{
    qint64 id = 0;
    QString desc;
    bool isMain = true;
};

// The grid's labels: a main type shows its description, each sub-type two blanks, its running
// number within the main type, " ) " and its description ("  2 ) Roads"); the number starts at 1
// after each main type.
QStringList numberedTypeLabels(const QList<QualificationTypeRow>& rows);

// A professional qualification of the location.
struct Qualification
{
    qint64 id = 0;
    QString name;
};

// The directors' minimum technical qualification (regDirMinTechQlf): one set per location and
// effective date, one row per contractor type or sub-type naming a qualification by id.
class DirectorQualificationStore
{
public:
    explicit DirectorQualificationStore(Connection& connection) : m_connection(connection) {}

    // Every contractor type, each main type (by id) followed by its sub-types (by id).
    QList<QualificationTypeRow> typeRows(DbError* error = nullptr);
    // The qualifications, every location's, by name.
    QList<Qualification> qualifications(DbError* error = nullptr);

    // The set of the location at `date`: the qualification (id and name) by type id. The store keeps
    // the set as read: the next save of that date and location writes only while it is stored so.
    std::optional<QHash<qint64, Qualification>> load(const QDate& date, const QString& locCode,
                                                     DbError* error = nullptr);

    // Writes the set of the location at `date` in one transaction: a type with a qualification
    // (an id above 0) is upserted on (location, type, date); a type listed with none (0) loses its
    // row at that date and location; types not listed are left alone. On failure nothing is written.
    // A set another user saved (changed, added to or emptied) since load() read it is refused as a
    // Conflict naming the set.
    bool save(const QDate& date, const QString& locCode, const QHash<qint64, qint64>& qualificationByType,
              const QString& userId, const QDate& today, DbError* error = nullptr);

private:
    static StoredSet storedSet(const QDate& date, const QString& locCode);

    Connection& m_connection;
    QDate m_readDate; // the set load() read last
    QString m_readLoc;
    SetAsRead m_read;
};

} // namespace vek
