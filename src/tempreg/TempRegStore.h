#pragma once

#include <QMap>

#include "applicant/ApplicantDetailsStore.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

// Contractor category and application type of a temporary registration.
inline constexpr qint64 kForeignCategory = 2;

// The company profile of a temporary registration: the one regTempregprofile row of the
// contractor at the location. Ids are kept as ids (null: none); the date is invalid when there
// is none.
struct TempProfile
{
    QString postalAddHO, townHO;
    QVariant countryHO, regionHO;
    QString telephone, telex, email, fax, webSite;
    QString physicalAddLO, townLO, postalAddLO;
    QVariant regionLO;
    QString repName, certIncNo;
    QVariant countryInc;
    QString certCompNo;
    QDate certCompDate;
    bool operator==(const TempProfile&) const = default;
};

// The contracted project of a temporary registration: the one regTempregCtrprj row of the
// application. The region is kept as its id (null: none); the contract value as read from its text.
struct TempProject
{
    QString name, scope;
    QVariant regionId;
    double value = 0;
    QString currency, awardAuth, client;
    QDate start, expectedEnd;
    bool operator==(const TempProject&) const = default;
};

// The first check a project fails before it is saved, in the order: name, scope, region, awarding
// authority, client, dates (the expected completion must be later than the start).
enum class ProjectCheck
{
    Passed,
    Name,
    Scope,
    Region,
    AwardAuth,
    Client,
    Dates,
};
ProjectCheck checkTempProject(const TempProject& project);

// What a refused save says.
enum class TempSaveRefusal
{
    None,
    ApplicationGone, // the bound application is no longer stored
    Database,        // the database refused a statement (the error says why)
};

// The reads and the save of a temporary registration's file. No widgets; errors come back
// through DbError.
class TempRegStore
{
public:
    explicit TempRegStore(Connection& connection) : m_cn(connection), m_tables(connection) {}

    // The gate: the application of `refNo` (trimmed, any letter case) at `locCode` of a foreign
    // contractor (category 2) and of type 13; among several, the lowest serial. Its header comes
    // by outer joins, in the same statement. Nullopt when none fits (or on an error, which `error` then
    // holds).
    std::optional<ApplicationHeader> search(const QString& refNo, const QString& locCode,
                                            DbError* error = nullptr) const;
    // Edit's check: some application of `refNo` at `locCode`, of any category or type.
    bool existsAtLocation(const QString& refNo, const QString& locCode, DbError* error = nullptr) const;
    // The pick list: reference and name of each foreign temporary application at the location
    // (bound value: the location), by name.
    static QString pickListQuery(Engine engine);

    // The profile of the key's contractor at the key's location; nullopt without a row (or on an
    // error, which `error` then holds).
    std::optional<TempProfile> loadProfile(const AppDetailKey& key, DbError* error = nullptr) const;
    // The profile's values by the table's column names (texts trimmed, blanks Null).
    static DetailRow profileRow(const TempProfile& profile);

    // The project of the key's application; nullopt without a row (or on an error, which `error`
    // then holds).
    std::optional<TempProject> loadProject(const AppDetailKey& key, DbError* error = nullptr) const;
    // The project as the save writes it: one row by the application's key (an upsert).
    static DetailChanges projectChanges(const TempProject& project);

    // Writes the file in one transaction, under a named lock on the file's key: checks that the
    // bound application is still stored (ApplicationGone) and still carries the key's reference (a
    // Conflict naming it, referencetext::kNoLongerNamed, when another user renamed it), then writes the
    // profile and the project (by their key, only while they are stored as loadProfile and loadProject read
    // them: another user's save since, or a profile he added, refuses the save as a Conflict naming the
    // record) and each grid's changes in the order given. On a refusal nothing is written; `refusal` says
    // which.
    bool save(const AppDetailKey& key, const TempProfile& profile, const QList<DetailChanges>& grids,
              const DetailStamp& stamp, TempSaveRefusal* refusal = nullptr, DbError* error = nullptr) const;

    // Deletes the file of `key` in one transaction, under the save's lock: every row of the key
    // from the eight tables of fileTables() (the bankers and shareholders of type 13), whatever
    // codes they name. The rows the contractor's temporary applications at the location share (the
    // profile, bankers, shareholders and firm experience) stay while another of them still has a
    // file of its own (a project, party, staff or equipment row, or a banker or shareholder stamped
    // with its reference); only the application's own rows (project, parties, staff, equipment) go
    // then. The other application shows every banker and shareholder of the contractor, so none of
    // them goes with this one: those stamped with this reference are stamped with the other's (the
    // first received). `deleted`, when given, receives the number of rows removed. Only while the
    // file is stored as the window read it: the profile and the project as loadProfile and
    // loadProject read them and each grid as `grids` (AppDetailTables::deleteFile); another user's
    // save since refuses it as a Conflict naming what he saved. The contractor's applications at the
    // location are locked first, as a rename of one locks it (lockApplicationReference): a rename that
    // came first has landed (and one of this application refuses the delete as a Conflict naming its
    // reference), and one that comes later waits, so the other application's reference the shared rows
    // take is the one it carries. A row another table still
    // points at (a shareholder's biodata) refuses it with the database's ForeignKey error; any refusal leaves
    // every row stored. Nothing is deleted for an invalid key.
    bool deleteFile(const AppDetailKey& key, const QList<DetailAsRead>& grids, int* deleted = nullptr,
                    DbError* error = nullptr) const;
    // Whether the last loadProfile() of `key` found its profile: a file the window shows stored.
    bool profileReadStored(const AppDetailKey& key) const;
    // The profile, bankers, shareholders, project, project parties, staff, equipment and firm
    // experience, in the order the delete removes them.
    static const QList<DetailTable>& fileTables();

    // The name the save locks for a file.
    static QString lockNameOf(const AppDetailKey& key);

    // Whether the rows of `table` belong to one application (else to the contractor at the
    // location, shared by its temporary applications).
    static bool isOwnTable(DetailTable table);

private:
    // The reference of another temporary application of the key's contractor at its location that
    // has rows of its own (a project, party, staff or equipment row of its serial, or a banker or
    // shareholder stamped with its reference), the first received; empty when there is none.
    // Nullopt on an error.
    std::optional<QString> heirOfTheFile(const AppDetailKey& key, DbError* error) const;

    Connection& m_cn;
    AppDetailTables m_tables;
    // The profile and the project as loadProfile and loadProject read them last, with their key:
    // a save writes them only while they are stored so.
    mutable QMap<DetailTable, std::pair<AppDetailKey, RowAsRead>> m_read;
};

} // namespace vek
