#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

namespace vek::access {

// The module rights the component knows: the registration program, the administration of users
// (vekreg-admin), and the supervision of the file movement register (every movement may be
// entered and changed).
inline const QString kRegistrationModule = QStringLiteral("REG");
inline const QString kAdministrationModule = QStringLiteral("ADMIN");
inline const QString kFileMovementSupervisorModule = QStringLiteral("FMSUPERVISOR");
// Whether a module name is one of them (compared without regard to case).
bool isKnownModule(const QString& module);

struct UserRecord
{
    QString userId;
    QString locationCode;
    QString locationName;
    QString employeeCode; // empty when none is recorded
    bool active = true;
    QStringList modules;
    // On PostgreSQL, where the users are login roles: false for a row of security_users that names
    // no user's login role, and (`recorded`) for a user's login role that has no row.
    bool loginRole = true;
    bool recorded = true;
    // False for a login role that holds a right of the program but is none of the keeper's users;
    // `mend`: the statements by which the database's owner ends that.
    bool kept = true;
    QString mend;
    // On PostgreSQL: the user's bounds that are not the program's, in the server's words (his
    // own defaults of statement_timeout and the like); empty when they are the program's.
    QString ownBounds;
};

struct NewUser
{
    QString userId;
    QString locationCode;
    QString employeeCode; // digits, or empty
    QStringList modules;  // rights granted at once
    // False: a location not recorded yet is refused (texts::kUnknownLocation) rather than added,
    // so that a mistyped code makes no new location.
    bool locationMayBeNew = true;
};

struct Receipt
{
    QString receiptNo;
    QString locationCode;
    double amount = 0;
    QDate date;
    QString paidBy;
};

// Reads a user from the columns name, cpLocCode, vLocName, cEmp_Code, bActive (in this order).
UserRecord userFromRow(const QSqlQuery& query);

// Checks of what a user types, shared by the dialogs and the admin tool: the message to show, or
// an empty text when the value is acceptable.
QString checkUserId(const QString& userId);
QString checkLocationCode(const QString& code);
QString checkNewPassword(const QString& password, const QString& confirmation);
// A location's name: at most 100 characters.
QString checkLocationName(const QString& name);
// A receipt: a number of 1 to 30 characters without hidden characters, an amount in whole cents from
// 0 to the program's one limit of amounts (kMaxAmount), a payer of at most 100 characters.
QString checkReceipt(const Receipt& receipt);
// An amount typed for a receipt: digits with one or two decimals or without, within the program's
// one limit of amounts; nothing for any other text (a third decimal, a sign, an exponent, words).
std::optional<double> readAmount(const QString& text);

// A user id as it is stored and compared: trimmed, in Unicode normal form C, so that an accented
// letter typed as one character or as a letter and an accent is the same id.
QString userKey(const QString& userId);
// A location code as it is stored: trimmed, in capitals.
QString storedLocationCode(const QString& code);

// The component's tables: users, their offices, module rights and cashier receipts. Every
// method reports a database error through `error`; user ids, location codes and receipt numbers
// are trimmed and compare without regard to letter case.
class UserStore
{
public:
    explicit UserStore(Connection& connection) : m_cn(connection) {}

    std::optional<qint64> userCount(DbError* error = nullptr);

    // Creates the first administrator (rights to the program and to administration) when the
    // database has no user yet; `created` is false when another start created one first.
    bool createFirstAdministrator(const QString& userId, const QString& locationCode, const QString& password,
                                  bool* created, DbError* error = nullptr);

    // True when the location is recorded; false with `error` saying so (Invalid,
    // texts::kUnknownLocation) or giving the database's reason.
    bool locationKnown(const QString& code, DbError* error = nullptr);
    // Adds a user with a password and rights; the office is added when it is new and the user
    // allows it (locationMayBeNew), else refused.
    bool addUser(const NewUser& user, const QString& password, const QString& byUser,
                 DbError* error = nullptr);
    // Adds the user's row, and his office when it is new, with no password hash and no module
    // rights: on PostgreSQL the server keeps both. Runs in the caller's transaction.
    bool addUserRow(const NewUser& user, const QString& byUser, DbError* error = nullptr);
    // A new location (its name the code when none is given); refused (Invalid, texts::kLocationExists)
    // for a code recorded already, which keeps its name.
    bool addLocation(const QString& code, const QString& name, const QString& byUser,
                     DbError* error = nullptr);
    // Adds the location (named `name`, else by its code) unless it is recorded; when `mayBeNew` is
    // false a location not recorded is refused (Invalid, texts::kUnknownLocation). Runs in the
    // caller's transaction.
    bool ensureLocation(const QString& code, const QString& name, DbError* error = nullptr,
                        bool mayBeNew = true);
    // The following report a user that does not exist as an Invalid error.
    bool setPassword(const QString& userId, const QString& password, const QString& byUser,
                     DbError* error = nullptr);
    // Disabling a user and revoking a right each run in one transaction that refuses (Invalid,
    // texts::kLastAdministrator) a change that would leave no active user with the
    // administration right where there was one; two administrators removing each other at once
    // are taken in turn.
    bool setActive(const QString& userId, bool active, const QString& byUser, DbError* error = nullptr);
    // Gives an existing user his employee code (an empty code removes it); one statement. A code
    // that names no row of Employee is refused (Invalid, texts::kNoSuchEmployee).
    bool setEmployeeCode(const QString& userId, const QString& code, const QString& byUser,
                         DbError* error = nullptr);
    bool grant(const QString& userId, const QString& module, const QString& byUser, DbError* error = nullptr);
    bool revoke(const QString& userId, const QString& module, DbError* error = nullptr);

    // The active user whose password matches; nothing for an unknown, disabled or wrong one
    // (which take the same time). A hash made at an outdated cost is renewed.
    std::optional<UserRecord> authenticate(const QString& userId, const QString& password,
                                           DbError* error = nullptr);

    // True when the user is active and holds the right.
    bool hasRight(const QString& userId, const QString& module, DbError* error = nullptr);

    std::optional<UserRecord> user(const QString& userId, DbError* error = nullptr);
    QList<UserRecord> users(DbError* error = nullptr);

    // Stores the receipt (checkReceipt: whole cents only) under its location, which must be
    // recorded (Invalid, texts::kUnknownLocation); one statement.
    bool recordReceipt(const Receipt& receipt, const QString& byUser, DbError* error = nullptr);
    // The receipt with this number; nothing when the cashier has not recorded it.
    std::optional<Receipt> receipt(const QString& receiptNo, DbError* error = nullptr);
    // On PostgreSQL, run by the schema's owner after the migrations: the receipts stored at a
    // location that is not recorded (number and location code, by number), which the key from
    // receipts to locations leaves as they were; when there is none, the key is checked over the
    // stored receipts too, so that the server counts on it. Nothing is changed otherwise.
    std::optional<QList<Receipt>> receiptsAtUnknownLocations(DbError* error = nullptr);

private:
    bool insertUser(const NewUser& user, const QString& hash, const QString& byUser, DbError* error);

    bool requireUser(const QString& userId, DbError* error);
    // True when `code` is empty or names a row of Employee; else Invalid (texts::kNoSuchEmployee).
    bool requireEmployee(const QString& code, DbError* error);

    // The number of active users with the administration right.
    std::optional<qint64> activeAdministrators(DbError* error);
    // Runs `sql` on the user in one transaction, under a lock on the administrators; refused (and
    // rolled back) when it leaves no active administrator where there was one.
    bool changeKeepingAnAdministrator(const QString& userId, const QString& sql, const QVariantList& values,
                                      DbError* error);

    Connection& m_cn;
};

} // namespace vek::access
