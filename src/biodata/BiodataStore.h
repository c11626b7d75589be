#pragma once

#include "platform/db/Connection.h"
#include "platform/db/ReadCheck.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QSqlQuery;

namespace vek {

// The two kinds of persons whose biodata the program keeps: the directors, shareholders and
// partners of an application, and its key staff.
enum class PersonKind
{
    Director,
    Staff
};

// The two detail grids of a person.
enum class BiodataGrid
{
    Training,
    Work
};

// The tables of one kind of person.
struct BiodataTables
{
    QString persons;  // the persons the applicant-details windows entered
    QString biodata;  // one row per person and application
    QString training; // training and association memberships
    QString work;     // work experience
    // The grids show the rows of the application's reference only (directors); the staff grids
    // show every row of the location, contractor and person.
    bool gridsByReference = true;
};
const BiodataTables& biodataTables(PersonKind kind);

// The application a search bound: every later load, save and delete uses it, never the text then
// standing in the reference box.
struct BoundApplication
{
    QString locCode;
    qint64 ctrId = 0;
    QString refNo; // as stored
    QString appName;
    qint64 regProcId = 0; // its serial within the contractor
};

// One person of a biodata row: location, contractor and reference of the application and the
// person's serial, and the application's serial within its contractor (0: not known, when any
// application of the contractor at the location carrying the reference stands for it).
struct BiodataKey
{
    QString locCode;
    qint64 ctrId = 0;
    QString refNo;
    qint64 sno = 0;
    qint64 regProcId = 0;
};

// A person of the bound application, as the windows list and show it. The name joins the parts
// that are not null with single blanks (staff: the staff name).
struct PersonRow
{
    qint64 sno = 0;
    QString name;
    QString perShares;  // the number as the boxes show it (fullNumberText); empty when null
    QString noOfShares; // the number as the boxes show it (fullNumberText); empty when null
    std::optional<qint64> countryId;
    bool techDir = false; // the trimmed mark, upper-cased, is "Y"
};

// The biodata of a director, shareholder or partner. An id left empty is stored as NULL.
struct DirectorBiodata
{
    QDate birthDate;
    QString birthPlace;
    std::optional<qint64> countryId;
    QString houseNo;
    QString street;
    std::optional<qint64> raCountryId;
    std::optional<qint64> raCityId;
    QString telNo;
    QString poBoxNo;
    std::optional<qint64> poCountryId;
    std::optional<qint64> poCityId;
    QString passportNo;
    QDate passIssue;
    QDate passValid;
    std::optional<qint64> issuePlace;
    QString permitNo;
    bool qualified = false;
};

// The biodata of a key staff member. A text left empty and a figure not given are stored as no
// value (NULL), and read back so.
struct StaffBiodata
{
    QString passportNo;
    QDate passIssue;
    QDate passValid;
    std::optional<qint64> issuePlace;
    QString permitNo;
    std::optional<double> yrsExp;
    std::optional<double> avgSize;
    std::optional<double> maxSize;
};

// One row of a training or work grid: the two dates and the texts (training: institution and
// certificate; work: employer, position and duties). `rowNo` is the row's number in its table;
// empty for a row not yet stored.
struct BiodataGridRow
{
    std::optional<qint64> rowNo;
    QDate from;
    QDate to;
    QStringList texts;
    QVariantMap read; // a stored row's columns as the grid read them (empty: not checked)
};

// The text fields of a grid, in column order after the two dates.
QStringList gridTextFields(BiodataGrid grid);

// What a grid row check found: the first problem, with the grid column it concerns (0 Date From,
// 1 Date To, 2.. the texts) and the message to show.
struct GridRowProblem
{
    int column = 0;
    QString message;
    bool titled = true; // shown with the window's title (false: the program title)
};

// The checks of the grids, without a window:
//   - the dates: refused when both are given and Date From is on or after Date To; an empty date
//     skips the comparison;
//   - a text cell: refused when blank;
//   - the whole row, as at Save: the dates, then the last text column ("The following field(s)
//     cannot be blank: "), then the others in order.
std::optional<GridRowProblem> checkGridDates(const QDate& from, const QDate& to);
std::optional<GridRowProblem> checkGridText(BiodataGrid grid, int textIndex, const QString& text);
std::optional<GridRowProblem> checkGridRow(BiodataGrid grid, const BiodataGridRow& row);

// The "NA" rule of the optional texts: trimmed, "NA" when empty.
QString orNA(const QString& text);

// The SQL and decisions of the two biodata windows, on one connection. Nothing here shows a box;
// failures come back through DbError.
class BiodataStore
{
public:
    BiodataStore(Connection& connection, PersonKind kind);

    PersonKind kind() const { return m_kind; }
    Connection& connection() const { return m_connection; }
    const BiodataTables& tables() const { return biodataTables(m_kind); }

    // The reference pick list: the applications of the location that are not temporary
    // registrations and are local (category 1), by applicant name (then reference and key, so that
    // every run of the list gives the same order); columns reference and name.
    // One value: the location.
    static QString referenceListSql();
    // The person pick list of the application: name and serial. Values: location, contractor,
    // reference.
    QString personListSql() const;
    static QVariantList personListValues(const BoundApplication& application);

    // The application of `refNo` (trimmed, any case) at `locCode`, whatever its type or status, as
    // the applicant detail tables find it. Empty when there is none (`error` tells a failure apart).
    std::optional<BoundApplication> findApplication(const QString& locCode, const QString& refNo,
                                                    DbError* error = nullptr) const;
    // The application of `locCode`, `ctrId` and `regProcId` under `refNo` (the reference it carries
    // now), with its name as stored. Empty when there is none.
    std::optional<BoundApplication> applicationByKey(const QString& locCode, qint64 ctrId, qint64 regProcId,
                                                     const QString& refNo, DbError* error = nullptr) const;
    // The persons of the application, by serial.
    bool listPersons(const BoundApplication& application, QList<PersonRow>* persons,
                     DbError* error = nullptr) const;

    // The stored biodata of a person; `found` false (and the value untouched) when none is stored.
    // Directors are found by the whole key, staff by location, contractor and serial. The store
    // keeps the row as read (or that none was stored): the next save or delete of that person
    // writes only while it is stored so.
    bool loadDirector(const BiodataKey& key, DirectorBiodata* data, bool* found,
                      DbError* error = nullptr) const;
    bool loadStaff(const BiodataKey& key, StaffBiodata* data, bool* found, DbError* error = nullptr) const;

    // The rows of a person's grid, in row-number order, and the statement that reads them.
    bool loadGrid(BiodataGrid grid, const BiodataKey& key, QList<BiodataGridRow>* rows,
                  DbError* error = nullptr) const;
    QString gridSql(BiodataGrid grid) const;
    QVariantList gridValues(const BiodataKey& key) const;

    // What a save writes into a grid: the new rows and the changed stored rows.
    struct GridChanges
    {
        QList<BiodataGridRow> rows;
    };

    // Saves a person in one transaction: the biodata row (inserted or updated under its key; a
    // staff row under its location, contractor and serial; a staff member without a stored row
    // and with every field left empty gets none), then the new and changed training
    // rows, then the work rows. New grid rows get the person's key, the user and today; changed
    // rows get the user and today and keep their key columns. A refused step rolls the whole save
    // back; nothing is left written. The biodata row (as loadDirector or loadStaff read it) and each
    // changed grid row (BiodataGridRow::read) are written only while they are stored as read:
    // another user's save since refuses the whole save as a Conflict naming the person. First the
    // application's rows of the location and contractor are locked as a rename of the reference
    // locks them (lockApplicationReference): when none carries the key's reference any more (another
    // user renamed or removed it since the search), nothing is written and the save is refused as a
    // Conflict naming the reference.
    bool saveDirector(const BiodataKey& key, const DirectorBiodata& data, const GridChanges& training,
                      const GridChanges& work, const QString& userId, DbError* error = nullptr);
    bool saveStaff(const BiodataKey& key, const StaffBiodata& data, const GridChanges& training,
                   const GridChanges& work, const QString& userId, DbError* error = nullptr);

    enum class DeleteOutcome
    {
        NoRow,   // the person has no biodata row: nothing deleted
        Deleted, // the biodata row and the person's training and work rows of the reference
        Failed   // `error` says why; nothing deleted
    };
    // Whether the last load of `key` (loadDirector, loadStaff) found a stored biodata row: what a
    // Delete of the person shown deletes.
    bool readStored(const BiodataKey& key) const;
    // Deletes a person's biodata row and the person's training and work rows of the reference in
    // one transaction, only while they are stored as the window read them: the biodata row as the
    // last load of `key` read it, the grid rows as `training` and `work` (the rows of gridSql() as
    // the grids read them). A row another user saved, added or deleted since is refused as a
    // Conflict naming the person (Failed); nothing is deleted. NoRow when the last load found no
    // biodata row of the person.
    DeleteOutcome deletePerson(const BiodataKey& key, const SetAsRead& training, const SetAsRead& work,
                               DbError* error = nullptr);
    // Deletes one stored grid row of the person at once, in a transaction of its own; with `read`
    // (the row as the grid read it), only while it is stored so.
    bool deleteGridRow(BiodataGrid grid, const BiodataKey& key, qint64 rowNo, DbError* error = nullptr,
                       const QVariantMap& read = {});

    // The code lists of the windows: (name, id) pairs by name. Countries; every region; the
    // regions of one country.
    bool listCountries(QList<QPair<QString, QVariant>>* items, DbError* error = nullptr) const;
    bool listRegions(QList<QPair<QString, QVariant>>* items, DbError* error = nullptr) const;
    bool listRegionsOf(qint64 countryId, QList<QPair<QString, QVariant>>* items,
                       DbError* error = nullptr) const;

private:
    bool upsertBiodata(const BiodataKey& key, const QStringList& columns, const QVariantList& values,
                       DbError* error);
    // The person's row, then the training and the work rows, in one transaction.
    // With `blank` (every value of the person's row empty), a staff member without a stored row
    // gets none.
    bool saveAll(const BiodataKey& key, const QStringList& columns, const QVariantList& values,
                 const GridChanges& training, const GridChanges& work, const QString& userId, DbError* error,
                 bool blank = false);
    bool writeGrid(BiodataGrid grid, const BiodataKey& key, const GridChanges& changes, const QString& userId,
                   DbError* error);
    // Keeps the row a load's query stands on as read for `key` (null: no row was stored).
    void remember(const BiodataKey& key, const QSqlQuery* row) const;
    bool isRemembered(const BiodataKey& key) const;
    // "<rows> of <person's name> (<reference>)", read when a refusal names the person.
    QString personWords(const BiodataKey& key, const QString& rows) const;
    QString gridWords(BiodataGrid grid, const BiodataKey& key) const;
    StoredRecord personRecord(const BiodataKey& key) const;
    // The person's rows of a grid as gridSql() reads them, named by `words`.
    StoredSet gridSet(BiodataGrid grid, const BiodataKey& key, const QString& words) const;
    // In the save's transaction: the person's row (grid row) is stored as read.
    bool personStillAsRead(const BiodataKey& key, DbError* error) const;
    bool gridRowStillAsRead(BiodataGrid grid, const BiodataKey& key, qint64 rowNo, const QVariantMap& read,
                            DbError* error) const;
    QString gridTable(BiodataGrid grid) const;
    // The filter of a person's rows in a grid table ("cpLocCode = ? AND ...") and its values.
    QString gridFilter() const;

    Connection& m_connection;
    PersonKind m_kind;
    mutable BiodataKey m_personKey;  // the person whose row was read last
    mutable RowAsRead m_personRead;  // that row as read
};

} // namespace vek
