#pragma once

#include "AppDetailTables.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

// What the header of the applicant-details window shows of the application found: its key (as the
// application row gives it) and the descriptions of its codes (empty for a code without a row).
struct ApplicationHeader
{
    AppDetailKey key;
    QString firmName;
    QString classApplied;
    QString type;
    QString subType;
    QString category;
    QVariant categoryId;
    QVariant mainTypeId; // the contractor main type (nTypeId); null when the row has none
    QVariant subTypeId;  // nSubTypeId; null when the row has none
    QString approvedClass;
    QVariant approvedClassId; // nClassApproved; null until a class is approved
};

// The firm profile: the one regfUDtls row of an application. Ids are kept as ids (null: none),
// amounts as stored (a save writes whole units; a row written elsewhere may hold decimals), dates
// invalid when there is none.
struct FirmProfile
{
    QString postalAdd, town;
    QVariant regionId;
    QString telephone, telex, email, fax, webSite, certIncNo;
    QDate dateOfIncorp;
    QString regStatus;
    double regCapital = 0, paidUpCapital = 0;
    QVariant upgradeClass;
    int yearOfReg = 0;
    QString busLicNo, placeIssued;
    QDate issueDate;
    double cashInBank = 0, stockSecurity = 0;
    QVariant categoryId;
    // The firm's total of shares (null: none given); unset where the window shows no total, which
    // leaves the stored one as it is.
    std::optional<QVariant> totalShares;
    bool operator==(const FirmProfile&) const = default;
};

// One grid's share of a save: the table and its new, changed and deleted rows.
struct DetailChanges
{
    DetailTable table;
    QList<DetailRow> rows;
};

// A technical director of the same names found at the location: the stored last name and the
// name of the firm whose application holds the row.
struct TechDirNotice
{
    QString surname;
    QString firmName;
};

// The reads and the save of the first-registration and upgrading applicant details. No widgets;
// errors come back through DbError.
class ApplicantDetailsStore
{
public:
    explicit ApplicantDetailsStore(Connection& connection) : m_cn(connection), m_tables(connection) {}

    // The search: the application of `refNo` at `locCode` that is no temporary registration and
    // carries no stale status; the lowest serial wins. Its header descriptions come by outer joins.
    std::optional<ApplicationHeader> search(const QString& refNo, const QString& locCode,
                                            DbError* error = nullptr) const;
    // The header of the application `key` names (its descriptions by outer joins); nullopt when
    // the application is gone.
    std::optional<ApplicationHeader> header(const AppDetailKey& key, DbError* error = nullptr) const;
    // The application findApplication finds for `refNo` and `match`, with its header, in one statement.
    std::optional<ApplicationHeader> findWithHeader(const QString& refNo, const ApplicationMatch& match,
                                                    DbError* error = nullptr) const;
    // Whether the contractor of `refNo` (at any location) has an application with a serial above 1.
    bool hasSeveralApplications(const QString& refNo, const QString& locCode, DbError* error = nullptr) const;
    // Edit's check: some application of `refNo` at `locCode`, of any type or status.
    bool existsAtLocation(const QString& refNo, const QString& locCode, DbError* error = nullptr) const;

    // The open applications of one location, for the pick list: reference and name of each
    // application at the location bound to its one value (as search() takes it) of a type other
    // than 13 that has a status row, no stale status under its reference and no contractor status
    // 10 or 30 under it; each once, by name, then reference, without regard to case (as
    // dialect::distinctCaseInsensitive orders them on `engine`). Every reference it lists is one
    // search() finds at that location: the list never offers what the search then refuses.
    static QString openApplicationsQuery(Engine engine);

    // The profile of `key`; nullopt without a row (found false) or on an error. The store keeps
    // the row as read (or that none was stored): the next save of that key writes the profile only
    // while the stored row is still as read, and an insert only while none was stored meanwhile.
    std::optional<FirmProfile> loadProfile(const AppDetailKey& key, DbError* error = nullptr) const;

    // The load query of a detail grid and its bound values (the key's rows in serial order).
    bool gridQuery(DetailTable table, const AppDetailKey& key, const DetailQuery& extra, QString* sql,
                   QVariantList* values, DbError* error = nullptr) const;

    // Profile columns this store's saves never write (a window that does not show them): an update
    // leaves them as stored, an insert leaves them empty.
    void setUntouchedProfileColumns(const QStringList& columns) { m_untouchedProfile = columns; }

    // Writes the profile and then each grid's changes, in the order given, in one transaction; a
    // failure rolls back all of it. The profile, and every changed or deleted grid row, is written
    // only while it is stored as it was read (loadProfile; DetailRow::read): another user's save
    // since then refuses the whole save as a Conflict that names the record. First the reference is checked
    // under the application's lock (lockLoadedReferences): a save whose reference was renamed meanwhile is
    // refused, so no row lands under the old reference. Without a profile (nullopt) the profile row is left
    // as stored. A profile loadProfile() read stored is written in the columns it changes only
    // (AppDetailTables::write), and not at all, keeping its user and stamp, when it changes none (a save of
    // grid rows alone); the columns `kept` names (shown, but no one can change them in the window) keep what
    // they hold. A file's grids then refuse and name only the rows another user changed.
    bool save(const AppDetailKey& key, const std::optional<FirmProfile>& profile,
              const QList<DetailChanges>& grids, const DetailStamp& stamp, DbError* error = nullptr,
              const QStringList& kept = {}) const;

    // Deletes one stored row of `key` by its serial (or its one item), at once, in its own
    // transaction; only while it is stored as `read` (when known) holds it, else a Conflict.
    bool deleteRow(DetailTable table, const AppDetailKey& key, qint64 serial, DbError* error = nullptr,
                   const RowAsRead& read = RowAsRead()) const;

    // Whether the last loadProfile() of `key` found its profile: a file the window shows stored.
    bool profileReadStored(const AppDetailKey& key) const;
    // Deletes every row of `key` (at the key's location) from the twelve detail tables, the
    // profile first and then in save order, in one transaction; `deleted`, when given, receives the
    // number of rows removed. Only while the file is stored as the window read it: the profile as
    // loadProfile() read it and each grid as `grids` (AppDetailTables::deleteFile); another user's
    // save since refuses it as a Conflict naming what he saved. Rows of other tables that point at a
    // detail row (the biodata of a shareholder or staff member, the inspection of a project) refuse
    // it: nothing is deleted and `error` holds the database's ForeignKey error. Any other failure
    // also rolls back all of it.
    bool deleteFile(const AppDetailKey& key, const QList<DetailAsRead>& grids, int* deleted = nullptr,
                    DbError* error = nullptr) const;
    // The twelve detail tables of a first-registration, upgrading or review file, in save order.
    static const QList<DetailTable>& fileTables();

    // The contractor of `refNo`, at any location (the user's location first); nullopt when no
    // application carries the reference (or on an error, which `error` then holds).
    std::optional<qint64> contractorOf(const QString& refNo, const QString& locCode,
                                       DbError* error = nullptr) const;
    // The contractor's applications of every location, as the multiple-applications list shows
    // them: the ten fields of vMultiApplication, by reference number; one bound value.
    static QString multiApplicationsQuery();

    // A technical director of these names at the location (the lowest serial), with the name of
    // the firm of its contractor's first application.
    std::optional<TechDirNotice> techDirElsewhere(const QString& locCode, const QString& first,
                                                  const QString& middle, const QString& last,
                                                  DbError* error = nullptr) const;

    // The profile's values by the table's column names.
    static DetailRow profileRow(const FirmProfile& profile);

private:
    Connection& m_cn;
    AppDetailTables m_tables;
    QStringList m_untouchedProfile;
    mutable AppDetailKey m_profileKey;                  // the key whose profile was read last
    mutable RowAsRead m_profileRead;                    // that profile row as read
};

} // namespace vek
