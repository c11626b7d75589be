#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace vek {

// The control-number definitions of tblControlId: how the reference numbers of one contractor
// main type at one location are laid out, per module of numbers, and how many were issued.

// A module of numbers, as a definition is keyed by it.
struct ControlModule
{
    QString caption;   // what the user chooses
    QString moduleId;  // vModuleID
    QString tableName; // vTblName
};

// The modules a definition can be entered for: ordinary registrations first (the default), then
// temporary registrations. Both are the modules the reference-number generator reads.
const QList<ControlModule>& controlModules();

// The full key of a definition row.
struct ControlKey
{
    QString locCode;
    qint64 typeId = 0;
    QString cpType = QStringLiteral("T");
    QString moduleId;
    QString tableName;

    QVariant toVariant() const;
    static ControlKey fromVariant(const QVariant& value);
    bool isValid() const { return !locCode.isEmpty() && !moduleId.isEmpty() && !tableName.isEmpty(); }
};

struct ControlDefinition
{
    ControlKey key;
    int prePostFix = 0; // nPrePostFix: 0 none, 1 prefix, 2 postfix, 3 both
    QString prefix;     // stored trimmed
    QString postfix;    // stored trimmed
    bool dateIncluded = false;
    QString startNo; // nSqStartNo, digits kept as text (its length is the width)
    qint64 lastIncreNo = 0;
};

// A listed definition: the row's values as stored (Null kept as Null) and the type's description
// ("" when the type no longer exists).
struct ControlListRow
{
    ControlKey key;
    QString typeDesc;
    QVariant prePostFix;
    QVariant prefix;
    QVariant postfix;
    QVariant dateIncluded;
    QVariant startNo;
    QVariant lastIncreNo;
    // The definition's columns as read, the count of numbers issued included: a definition whose
    // numbers were issued since it was listed is not deleted unseen.
    RowAsRead read;
};

namespace controlidtext {
// A definition in words: %1 the type as the window names it (its description, else "type" and its
// id), %2 the module.
inline const QString kDefinition = QStringLiteral("the number definition of %1, module %2");
inline const QString kTypeById = QStringLiteral("type %1");
// A delete refused because another user issued a number of the definition since it was listed:
// %1 the definition, %2 the user, %3 the date of the last number.
inline const QString kIssuedMeanwhileBy = QStringLiteral(
    "Another user (%2) issued a number from %1 on %3 since you opened it. Nothing was deleted.");
inline const QString kIssuedMeanwhile =
    QStringLiteral("Another user issued a number from %1 since you opened it. Nothing was deleted.");
} // namespace controlidtext

// Whether a text is a non-empty run of decimal digits.
bool isDigitsOnly(const QString& text);

class ControlIdStore
{
public:
    explicit ControlIdStore(Connection& connection) : m_connection(connection) {}

    // The definitions of a location (cpType 'T', every module), by type id and module.
    QList<ControlListRow> list(const QString& locCode, DbError* error = nullptr);

    // Whether a definition with this key is stored; nullopt when the database could not be asked.
    std::optional<bool> exists(const ControlKey& key, DbError* error = nullptr);

    // Stores a new definition in one transaction. A definition with the same key is refused by the
    // primary key (DuplicateKey).
    bool insert(const ControlDefinition& definition, const QString& userId, const QDate& today,
                DbError* error = nullptr);

    // Deletes the one definition with this key, in one transaction: only while it is stored as
    // `read` (list()); one another user changed or deleted since is refused as a Conflict naming it
    // (its type by description, as the list shows it), and one of which a number was issued since
    // is refused as a Conflict saying so (controlidtext::kIssuedMeanwhile…).
    bool remove(const ControlKey& key, const RowAsRead& read = {}, DbError* error = nullptr);

private:
    // After a delete refused over the row as `read`: the refusal for a row whose count of numbers
    // issued alone moved (with its stamp), in the caller's transaction; nothing for another change.
    std::optional<QString> issuedMeanwhile(const ControlKey& key, const RowAsRead& read, const QString& what);

    Connection& m_connection;
};

} // namespace vek
