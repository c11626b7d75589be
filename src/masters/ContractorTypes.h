#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vek {

// Contractor types come in two levels kept in the one table regContrTypes: main types
// (nMainTypeId 0) and the sub-types of a main type (nMainTypeId the main type's npTypeId).
// Every description is unique over the whole table, main types and sub-types alike.

struct ContractorSubType
{
    qint64 id = 0;        // npTypeId; 0 until the row is stored
    QString desc;         // vTypeDesc
    bool changed = false; // a stored row whose description was edited
    RowAsRead read;       // a stored row as the window read it (not known: not checked)
};

struct ContractorMainType
{
    qint64 id = 0; // npTypeId; 0 until the row is stored
    QString desc;
    int maxClasses = 0;
    bool active = false;
    bool hasSubTypes = false;
    RowAsRead read; // a stored row as the window read it (not known: not checked)
    // Its sub-types as the window read them (subTypeSet), for a delete (not known: not checked).
    SetAsRead subTypesRead;
};

// A save of a main type refused before anything was written, because a description is used
// twice.
struct DuplicateDescription
{
    enum class Where
    {
        None,
        MainType,
        SubType
    };
    Where where = Where::None;
    int subTypeIndex = -1; // the sub-type whose description is taken
    QString desc;
    explicit operator bool() const { return where != Where::None; }
};

// Writes main types and their sub-types. Each operation runs in one transaction: it lands whole
// or leaves the table as it was. New ids keep the table-wide maximum plus one, taken inside the
// transaction and guarded by the primary key, so two users saving at once never collide.
class ContractorTypeStore
{
public:
    explicit ContractorTypeStore(Connection& connection) : m_connection(connection) {}

    // The first description of the main type or of its sub-types (when `withSubTypes`) that
    // another stored row already has or that the save itself gives twice (trimmed, without regard
    // to case). The rows being saved are judged by their new descriptions, not their stored ones.
    DuplicateDescription findDuplicate(const ContractorMainType& main,
                                       const QList<ContractorSubType>& subTypes, bool withSubTypes,
                                       DbError* error = nullptr);

    // Inserts (id 0) or updates the main type and, when `withSubTypes`, inserts its new sub-types
    // and updates the edited ones (by id). New sub-types take the main type's number of classes,
    // are active and have no sub-types of their own. The audit stamp is `locCode`, `userId` and
    // `today`. On success the new ids are filled in; on failure nothing is written and the ids
    // stay 0.
    bool save(ContractorMainType& main, QList<ContractorSubType>& subTypes, bool withSubTypes,
              const QString& locCode, const QString& userId, const QDate& today, DbError* error = nullptr);

    // Deletes main types with all their sub-types: the sub-types first, then the main types. Each
    // main type and its set of sub-types must still be as the window read them (`read`,
    // `subTypesRead`); a type changed, deleted or given another sub-type meanwhile deletes nothing.
    bool deleteMainTypes(const QList<ContractorMainType>& types, DbError* error = nullptr);

    // Deletes one stored sub-type of a main type, while it is still as the window read it.
    bool deleteSubType(const ContractorSubType& subType, qint64 mainTypeId, DbError* error = nullptr);

    // The sub-types of a main type as a delete compares them: read from the window's rows
    // (`asRead`, each row's columns by name as read) or from the database.
    static StoredSet subTypeSet(qint64 mainTypeId);
    static SetAsRead subTypesAsRead(const QList<QVariantMap>& asRead);

    // The longest description vTypeDesc takes (its declared width, or what its index holds).
    int descriptionWidth(DbError* error = nullptr);

private:
    bool insertRow(qint64* id, const QString& locCode, const QString& desc, int subtypeFlag, int maxClasses,
                   const QString& active, qint64 mainTypeId, const QString& userId, const QDate& today,
                   DbError* error);

    Connection& m_connection;
};

} // namespace vek
