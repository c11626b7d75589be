#pragma once

#include "applicant/AppDetailTables.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace vek {

namespace renametext {
inline const QString kNoSlash = QStringLiteral("The reference number %1 holds no \"/\", so its new form "
                                               "cannot be made. The reference is left as it is.");
// Refusals because another user changed what the window read: each is a Conflict, and the window
// offers to read the application again.
inline const QString kChangedMeanwhile =
    QStringLiteral("Another user changed the reference number of this application, or removed the "
                   "application, since you opened it. Nothing was saved.");
inline const QString kPathChanged = QStringLiteral(
    "Another application was given this reference number since you opened it. Nothing was saved.");
inline const QString kReferenceUsed =
    QStringLiteral("The reference number %1 is already used by another application. Nothing was saved.");
inline const QString kReferenceFiled = QStringLiteral(
    "No application uses the reference number %1, but movements of a file are filed under it at "
    "this location: renamed to it, the application would take that file as its own. Nothing was "
    "saved; the file movement supervisor can tell whose file it is.");
inline const QString kNumberUsed =
    QStringLiteral("The registration number %1 is already used by another contractor. Nothing was saved.");
inline const QString kNumberBlank =
    QStringLiteral("The registration number cannot be blank. Nothing was saved.");
// %1 why the number typed is no key a clerk reads (keyRefusal).
inline const QString kNumberRefused = QStringLiteral("%1 Nothing was saved.");
inline const QString kNoRegister =
    QStringLiteral("The registration number %1 is no longer in the register: another user changed it since "
                   "you opened it. Nothing was saved.");
} // namespace renametext

// How a save changes an application: the whole reference with the basic information, or only
// the applied class (when an application of another type than a first registration carries the
// reference, at any location).
enum class RenamePath
{
    Full,
    ClassOnly,
};

// The changed basic information of the bound application, as the window hands it to the save.
struct BasicInfo
{
    AppDetailKey app; // the bound application: location, contractor, serial, reference, type
    RenamePath path = RenamePath::Full; // as the search decided it
    QString name;                       // trimmed
    qint64 categoryId = 0;
    qint64 classAppliedId = 0;
    bool registered = false;
    qint64 classApprovedId = 0; // registered only; 0: none chosen
    QDate approvalDate;         // registered only
    QString regNo;              // registered only: the number the user leaves
    QString oldRegNo;           // registered only: the number as loaded
    // The application row and the register row as the search read them: the save writes only
    // while they are stored so (not known: not checked).
    RowAsRead appRead;
    RowAsRead registerRead;
    // The categories of the firm profile's rows of the reference as the search read them
    // (RenameReferenceNo::profileSet): the profile's category is written only when it changes, and
    // then only while they are stored so. Not known: written to the rows whose category differs.
    SetAsRead profileRead;
    // Who saves and when: the application row keeps them.
    QString userId;
    QDateTime now;
    // The location of the clerk who saves (empty: the application's own).
    QString clerkLocation;
};

// What a save did.
struct RenameResult
{
    bool ok = false;
    QString newRefNo; // the application's reference after the save
    QString message;  // a refusal of ours (empty when the database refused: see `error`)
    // The database's refusal; a Conflict (counted as stale) when another user changed what the
    // window read: the reference, the applications carrying it, or the register row.
    DbError error;
};

// Who carries a rename into the rows that hold the old reference: the program's own statements, one a
// declared column (SQLite, where nothing else would), or the database itself in the statement that
// renames the application (the office server's triggers: the program then sends none of them, and
// has no right to).
enum class RenameCarry
{
    ByStatements,
    ByTheServer,
};

// One statement of a save, with its bound values.
struct RenameStatement
{
    QString sql;
    QVariantList values;
};

// The save of the change of a contractor's basic information: renames an application's
// reference over every declared reference column, in one transaction, or writes the applied
// class alone. No widgets; refusals are returned, never shown.
class RenameReferenceNo
{
public:
    explicit RenameReferenceNo(Connection& connection) : m_connection(connection) {}

    // The new reference: the prefix, the class part and everything of the old reference from its
    // first "/" on (after the prefix, when the prefix holds a "/" and the old reference starts with
    // it). Null when the old reference holds no "/" there.
    static QString newReference(const QString& prefix, const QString& classPart, const QString& oldRef);
    // The class part: the approved class's description when registered and not empty, else the
    // applied class's.
    static QString classPart(bool registered, const QString& approvedClass, const QString& appliedClass);

    // The path a reference takes: ClassOnly when an application of another type than a first
    // registration carries it (any location).
    std::optional<RenamePath> pathOf(const QString& refNo, DbError* error = nullptr) const;

    // The prefix of the reference-number definition of the application's main contractor type:
    // that of the application's location first, else the first by key; empty when there is none.
    std::optional<QString> prefixFor(const AppDetailKey& app, DbError* error = nullptr) const;
    // The description of a class id, trimmed (empty for 0 or an unknown id).
    std::optional<QString> classText(qint64 classId, DbError* error = nullptr) const;

    // The new reference the save would give (read outside a transaction, for the question); null
    // with `message` set when the reference holds no "/".
    std::optional<QString> proposedReference(const BasicInfo& info, QString* message,
                                             DbError* error = nullptr) const;

    // The firm profile's rows of the application's reference, as a search reads them and a save
    // checks them: their category, and who saved them last and when.
    static StoredSet profileSet(const AppDetailKey& app);
    // Whether the clerk changed the category the window showed (the register's when registered,
    // else the application's): the one chosen is not the one read, or it was not read.
    static bool categoryChanged(const BasicInfo& info);
    // Whether a full save of `info` writes the firm profile's category: the clerk changed the
    // category (categoryChanged), and the profile was not read or a row read holds another category
    // than the one chosen. A profile whose category differs from the one shown keeps it while the
    // clerk leaves the category as it was.
    static bool writesProfileCategory(const BasicInfo& info);

    // Saves: locks the application's row and the new reference's name, checks that reference
    // and path are still those the search found, that a registered contractor keeps a number
    // (not blanks) and that the new reference and number are free (no application carries the
    // reference, and no movement is filed under it at the application's location), then writes
    // the application (and the register when registered) and, on SQLite, every declared column: on
    // the office server the rows follow the application's row by the server's own triggers, as the
    // file's movements do on both. A save of the application's rows that holds its lock (one that
    // came first) is waited for, and its rows are then carried with the rest.
    RenameResult save(const BasicInfo& info) const;

    // The writes of a full save of `info` under the reference `newRef`, in the order the save
    // runs them once its checks have passed: the application's columns that change over the row
    // read (stamped with the user and the time; not written when none changes), then, when the
    // reference changes and `carry` is ByStatements, every declared reference column, the firm
    // profile's category where it changes (writesProfileCategory), and, when registered, the
    // register's columns that change and (ByStatements) the contractor's status events. The name, category
    // and approval date the window shows of a registered contractor are the register's: the application's
    // (and the register's) are written only when the clerk changed them. At another location than the
    // clerk's, a save that changes the register entry and nothing of the application stamps the application
    // all the same: the register keeps no stamp, the application's names the clerk who changed its
    // registration, and the office server takes a change of another location's register only with its
    // application's. The file's movements are none of them: the application's own statement takes them along,
    // and ByTheServer so do the rows of the reference and the status events.
    static QList<RenameStatement> fullWrites(const BasicInfo& info, const QString& newRef, RenameCarry carry);

private:
    bool saveFull(const BasicInfo& info, RenameResult* result) const;

    Connection& m_connection;
};

} // namespace vek
