#pragma once

#include "InspectionRules.h"
#include "applicant/AppDetailTables.h"
#include "applicant/ApplicantDetailsStore.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace vek {

// The application an inspection is recorded for, as the search binds it: its key and what the
// header shows of it. `contractorTypeId` (regProcessing.nTypeId) filters the item pick lists.
// Whether applications of the type have their projects inspected (upgrading and review).
bool isProjectType(qint64 type);

struct InspectedApplication
{
    AppDetailKey key;
    QVariant contractorTypeId;
    QVariant categoryId; // regProcessing.nCategoryId: a local firm's town list leads with its own country
    QString firmName, classApplied, type, subType, category;
};

// What the search answers for a reference.
struct InspectionSearch
{
    enum class Outcome
    {
        Found,
        NotFound,            // not at the location, stale, temporary or unknown
        TechDirNotQualified, // no technical director found qualified under the contractor
    };
    Outcome outcome = Outcome::NotFound;
    InspectedApplication application;
    // The first technical director of the reference whose biodata says not qualified, when there
    // is one (each part empty when missing).
    bool directorNamed = false;
    QString directorFirst, directorMiddle, directorLast;
};

// The inspection header of one application (regAppInspection).
struct InspectionHeader
{
    QString inspName1, inspName2, appName1, appName2, appDesg1, appDesg2;
    QDate inspDate;
    QVariant townId; // Region_Code; null: none
    QString townName;
    QString street, building, description, proofOfOwn;
    bool operator==(const InspectionHeader&) const = default;
};

// The workshop location found at the inspection (regAEIWrkLoc).
struct WorkshopLocation
{
    QString add1, add2, proof, otherInfo;
    bool operator==(const WorkshopLocation&) const = default;
};

// One row of the project-inspection grid (regFUProjInsp) as a save takes it. `serial` is the
// stored serial (0 for a row added in the grid).
struct ProjectInspectionRow
{
    DetailRowState state = DetailRowState::New;
    qint64 serial = 0;
    QVariant projectId; // regFUFirmexp.npProjSno of the application's own project
    QVariant countryId; // Country.CountryCode
    QString genWkDes, projStatus, quality, qualityCom, safCondition, clientOpinion, intName, intPos,
        intOpinion;
};

// Everything one Save writes. The grid changes are the rows as the grids hold them (every field
// of the grid); the store writes of each only what the inspection owns (see savedRow).
struct InspectionChanges
{
    InspectionHeader header;
    WorkshopLocation workshop;
    QList<DetailRow> office, staff, equipment, safetyGear;
    QList<ProjectInspectionRow> projects;
};

// The reads and writes of the inspection window. No widgets; errors come back through DbError.
// Every row is found by the bound application's key: the inspection's own tables by location,
// contractor and reference, the applicant's detail tables by the whole key (with the type).
class InspectionStore
{
public:
    explicit InspectionStore(Connection& connection) : m_cn(connection), m_tables(connection) {}

    // The search: the application of `refNo` at `locCode` that is no temporary registration and
    // carries no stale status (the lowest serial wins), then the technical-director test: some
    // technical director of the same contractor (any application, any location) found qualified.
    // Nullopt only on an error.
    std::optional<InspectionSearch> search(const QString& refNo, const QString& locCode,
                                           DbError* error = nullptr) const;

    // The header and the workshop of `key`; nullopt without a row (or on an error, in `error`).
    // The store keeps each as read (a row or none): the next save of `key` writes them only while
    // they are stored so.
    std::optional<InspectionHeader> loadHeader(const AppDetailKey& key, DbError* error = nullptr) const;
    std::optional<WorkshopLocation> loadWorkshop(const AppDetailKey& key, DbError* error = nullptr) const;
    // The project-inspection rows of `key` as the project grid reads them, kept (like the header)
    // for the next save or delete of `key`: a save that writes project rows, and a delete, go on
    // only while the rows are stored as read. Called before the grid opens its rows, so that a
    // save between the two is refused rather than overwritten.
    bool loadProjects(const AppDetailKey& key, DbError* error = nullptr) const;
    // The inspection figures of the applicant's office, staff and equipment rows of `key` (the
    // columns a delete of the inspection empties), kept for that delete: it goes on only while
    // the rows holding figures are stored as read (one read per table). Called before the grids
    // open their rows, so that a save between the two is refused rather than emptied.
    bool loadFigures(const AppDetailKey& key, DbError* error = nullptr) const;
    // Whether `key` has an inspection header.
    bool hasInspection(const AppDetailKey& key, DbError* error = nullptr) const;

    // What the office, staff, equipment and safety-gear grids read beside the table's own
    // columns: item, position and qualification descriptions by outer joins (no stored row is
    // left out for its code), the safety-gear items (group 37) apart from all other equipment.
    // The staff grid's vProf_Qualify_Name is the confirmed qualification when one is stored,
    // else the declared one.
    static DetailQuery gridQuery(InspectionGrid grid);
    static DetailTable gridTable(InspectionGrid grid);
    // The query of the project grid of `key` (one query), in serial order.
    static void projectQuery(const AppDetailKey& key, QString* sql, QVariantList* values);

    // The pick lists of the button cells: description first, id second, with their bound values.
    // Items of a criteria group for a contractor type (a seeded item without a type belongs to every
    // one) and the qualifications: the rows every location shares, whichever location saved them
    // last.
    static QString itemListQuery();
    static QString qualificationListQuery();
    static QString countryListQuery();
    // The application's own declared projects.
    static QString projectListQuery();

    // What a save writes of a grid row: a stored row only its inspection columns (the applicant's
    // declared columns stay as they are), a row added in the grid its declared columns with the
    // defaults of a row the inspection inserts. `today` is the server's date of the save.
    static DetailRow savedRow(InspectionGrid grid, const DetailRow& row, const QDate& today);

    // Save: in one transaction, the header (insert or update on its key), the office rows, the
    // workshop (insert or update on its key), the staff rows, the equipment rows, the safety-gear
    // rows and, for upgrading and review applications, the project rows. New staff, equipment and
    // project rows take the table-wide maximum plus one inside the transaction. First the key's
    // reference is checked under the application's lock (lockLoadedReferences): when another user
    // renamed it since the search, nothing is written. A failure rolls back all of it.
    // The inspection date may not be earlier than the latest status the application reached
    // before its evaluation (received, checklist complete): the status the evaluation writes
    // carries that date and would not follow them. Such a save is refused under the lock of the
    // application's row: nothing is written and `statusDate` gets that latest date.
    // The header and the workshop are written only while they are stored as loadHeader and
    // loadWorkshop read them, and each stored grid row only while the columns it writes are stored
    // as read: another user's save (or delete, or a header he entered) since refuses the save as a
    // Conflict naming the record. A save that writes project rows compares the project rows as
    // loadProjects read them, all of them: a row another user changed, added or deleted since
    // refuses it.
    bool save(const AppDetailKey& key, const InspectionChanges& changes, const DetailStamp& stamp,
              DbError* error = nullptr, QDate* statusDate = nullptr) const;

    // Delete of the inspection, in one transaction: the header, the workshop and the project rows
    // are deleted; the applicant's office, staff and equipment rows stay, with their inspection
    // columns emptied. A failure changes nothing. The header, the workshop and the project rows
    // must be stored as loadHeader, loadWorkshop and loadProjects read them, and the inspection
    // figures of the office, staff and equipment rows as loadFigures read them: another user's save
    // (or delete, or an inspection he entered) since refuses the delete as a Conflict.
    bool deleteInspection(const AppDetailKey& key, DbError* error = nullptr) const;

    // The row menu's delete of one stored row, at once, in its own transaction: an office row by
    // its item, a staff or equipment row by its serial (only while it is stored as `read` holds it,
    // when known), a project row by its serial (only while it is stored as loadProjects read it,
    // when it did).
    bool deleteRow(InspectionGrid grid, const AppDetailKey& key, const QVariant& rowKey,
                   DbError* error = nullptr, const RowAsRead& read = RowAsRead()) const;

private:
    // The header, the workshop (and the project rows, with `projects`) still as read, in the
    // caller's transaction.
    bool stillAsRead(const AppDetailKey& key, bool projects, DbError* error) const;
    bool writeProjects(Transaction& tx, const AppDetailKey& key, const QList<ProjectInspectionRow>& rows,
                       const DetailStamp& stamp, DbError* error) const;

    Connection& m_cn;
    AppDetailTables m_tables;
    // The header and the workshop as loadHeader and loadWorkshop read them last, with their key.
    mutable std::pair<AppDetailKey, RowAsRead> m_headerRead, m_workshopRead;
    // The project rows as loadProjects read them last, with their key.
    mutable std::pair<AppDetailKey, SetAsRead> m_projectsRead;
    // The inspection figures as loadFigures read them last (office, staff, equipment), with their key.
    mutable std::pair<AppDetailKey, QList<SetAsRead>> m_figuresRead;
};

} // namespace vek
