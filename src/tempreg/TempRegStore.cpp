/*
 * Finds, loads, saves and deletes the records of a contractor's temporary registration. Column
 * lists pair each database column with a struct member and serve both reading and writing. Each
 * load of the profile or project remembers in m_read the key and the row as read, and a later save
 * or delete passes that on for comparison with what is stored. Save and delete each run in one
 * transaction under the same named lock. Bankers and shareholders can be shared with the
 * contractor's other applications, so a delete first looks for another application that still
 * needs them.
 */
#include "TempRegStore.h"

#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

using detailvalue::idOf;
using detailvalue::nullIfEmpty;
using detailvalue::textOf;

// Only the temporary type in the foreign category can match. The two exclusions are switched off,
// the first because it would work against the one type asked for.
std::optional<ApplicationHeader> TempRegStore::search(const QString& refNo, const QString& locCode,
                                                      DbError* error) const
{
    ApplicationMatch match;
    match.locCode = locCode;
    match.excludeTemporary = false;
    match.excludeStale = false;
    match.onlyType = appltype::kTemporary;
    match.onlyCategory = kForeignCategory;
    return ApplicantDetailsStore(m_cn).findWithHeader(refNo, match, error);
}

// Unlike search, this passes on no type or category, only the reference and the location.
bool TempRegStore::existsAtLocation(const QString& refNo, const QString& locCode, DbError* error) const
{
    return ApplicantDetailsStore(m_cn).existsAtLocation(refNo, locCode, error);
}

// The single placeholder takes the location code. Rows come by name, and by reference where names
// are equal; the reference is the first column and the name the second.
QString TempRegStore::pickListQuery(Engine engine)
{
    // A location's foreign temporary registrations are few among its applications: found by
    // location, category and type, then sorted.
    return QStringLiteral(
               "SELECT vCtrRefNo, vAppName FROM regProcessing WHERE cpLocCode = ? AND nCategoryId = 2 "
               "AND npApplTypeId = 13 ORDER BY %1, %2")
        .arg(dialect::sortOnlyKey(engine, QStringLiteral("vAppName")),
             dialect::sortOnlyKey(engine, QStringLiteral("vCtrRefNo")));
}

namespace {

// The columns of a table of one row per file and the members of its struct they hold: texts, ids
// (Null: none) and dates (invalid: none).
template <typename T> struct OneRowColumns
{
    // Each entry pairs a column name with a pointer to member, so one loop can fill or read every
    // field of that kind. A column added to a list is both loaded and saved.
    QList<std::pair<QString, QString T::*>> texts;
    QList<std::pair<QString, QVariant T::*>> ids;
    QList<std::pair<QString, QDate T::*>> dates;
};

// Built once, on the first call, and then shared by reference between loadProfile and profileRow.
const OneRowColumns<TempProfile>& profileColumns()
{
    using P = TempProfile;
    static const OneRowColumns<P> columns{{{QStringLiteral("vPostaladd_HO"), &P::postalAddHO},
                                           {QStringLiteral("vTownVill_HO"), &P::townHO},
                                           {QStringLiteral("vTelePhone_HO"), &P::telephone},
                                           {QStringLiteral("vTelex"), &P::telex},
                                           {QStringLiteral("vEmail"), &P::email},
                                           {QStringLiteral("vFax"), &P::fax},
                                           {QStringLiteral("vWebSite"), &P::webSite},
                                           {QStringLiteral("vPhysicalAdd_LO"), &P::physicalAddLO},
                                           {QStringLiteral("vTownVill_LO"), &P::townLO},
                                           {QStringLiteral("vPostalAdd_LO"), &P::postalAddLO},
                                           {QStringLiteral("vRepName"), &P::repName},
                                           {QStringLiteral("vCertIncNo"), &P::certIncNo},
                                           {QStringLiteral("vCertCompNo"), &P::certCompNo}},
                                          {{QStringLiteral("nCountryId_HO"), &P::countryHO},
                                           {QStringLiteral("nRegionId_HO"), &P::regionHO},
                                           {QStringLiteral("nRegionID_LO"), &P::regionLO},
                                           {QStringLiteral("nCountryId"), &P::countryInc}},
                                          {{QStringLiteral("dCertCompDate"), &P::certCompDate}}};
    return columns;
}

// The contract value is a number and fits none of the three lists, so loadProject and
// projectChanges handle nContVal themselves.
const OneRowColumns<TempProject>& projectColumns()
{
    using P = TempProject;
    static const OneRowColumns<P> columns{
        {{QStringLiteral("vProjName"), &P::name},
         {QStringLiteral("vWorkScope"), &P::scope},
         {QStringLiteral("vCurrencyType"), &P::currency},
         {QStringLiteral("vAwardAuth"), &P::awardAuth},
         {QStringLiteral("vClient"), &P::client}},
        {{QStringLiteral("nfkLocCode"), &P::regionId}},
        {{QStringLiteral("dProjStDate"), &P::start}, {QStringLiteral("dProjExpDate"), &P::expectedEnd}}};
    return columns;
}

// The one row of `table` for the key, read into its struct; nullopt without a row or a valid key
// (or on an error, which `error` then holds).
template <typename T>
std::optional<T> readOneRow(const AppDetailTables& tables, DetailTable table, const OneRowColumns<T>& columns,
                            const AppDetailKey& key, DetailRow* row, DbError* error)
{
    QList<DetailRow> rows;
    // With an invalid key or a failed load, `row` is left untouched, so its reading stays as the
    // caller made it and the caller can tell that nothing was read.
    if (!key.isValid() || !tables.load(table, key, &rows, error))
        return std::nullopt;
    // The reading is set even when there is no row: "looked and found none" is recorded as
    // missing, which differs from never having looked.
    row->read = rows.isEmpty() ? RowAsRead::missing() : RowAsRead::of(rows.constFirst().values);
    if (rows.isEmpty())
        return std::nullopt;
    // Assigning the whole row replaces its reading too, so the reading is kept aside and put back
    // afterwards.
    const RowAsRead read = row->read;
    *row = rows.constFirst();
    row->read = read;
    T out;
    for (const auto& [column, member] : columns.texts)
        out.*member = textOf(row->value(column));
    for (const auto& [column, member] : columns.ids)
        out.*member = idOf(row->value(column));
    for (const auto& [column, member] : columns.dates)
        out.*member = toDate(row->value(column));
    return out;
}

// The row a save writes from a struct: texts as `text` gives them, ids (0: none) and dates bound.
template <typename T>
DetailRow oneRowOf(const T& in, const OneRowColumns<T>& columns, QVariant (*text)(const QString&))
{
    // The row has no reading of the stored record yet; save adds it from m_read. The `text`
    // function decides how texts are stored: the profile passes nullIfEmpty, the project passes
    // trimmed.
    DetailRow row;
    row.state = DetailRowState::New;
    for (const auto& [column, member] : columns.texts)
        row.values.insert(column, text(in.*member));
    for (const auto& [column, member] : columns.ids)
        row.values.insert(column, idOf(in.*member));
    for (const auto& [column, member] : columns.dates)
        row.values.insert(column, sqlDate(in.*member));
    return row;
}

// Has the signature oneRowOf expects of its text function: " Abc " is stored as "Abc".
QVariant trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

std::optional<TempProfile> TempRegStore::loadProfile(const AppDetailKey& key, DbError* error) const
{
    DetailRow row;
    // The earlier reading is dropped before the load, so a load that fails leaves none behind for
    // save to compare with.
    m_read.remove(DetailTable::TempProfile);
    auto out = readOneRow(m_tables, DetailTable::TempProfile, profileColumns(), key, &row, error);
    // The test is on the reading and not on `out`, so that a record found to be missing can be
    // remembered as well.
    if (row.read.known)
        m_read.insert(DetailTable::TempProfile, {key, row.read});
    return out;
}

DetailRow TempRegStore::profileRow(const TempProfile& p)
{
    return oneRowOf(p, profileColumns(), &nullIfEmpty);
}

// Gives the first failure in a fixed order: with both name and client blank the answer is Name,
// and Client comes up only once the name is filled in. Texts of blanks alone count as empty.
// Currency and value are not checked.
ProjectCheck checkTempProject(const TempProject& p)
{
    if (p.name.trimmed().isEmpty())
        return ProjectCheck::Name;
    if (p.scope.trimmed().isEmpty())
        return ProjectCheck::Scope;
    if (p.regionId.isNull())
        return ProjectCheck::Region;
    if (p.awardAuth.trimmed().isEmpty())
        return ProjectCheck::AwardAuth;
    if (p.client.trimmed().isEmpty())
        return ProjectCheck::Client;
    // The end must be later than the start: 1 March to 1 March fails, 1 March to 2 March passes.
    if (!p.start.isValid() || !p.expectedEnd.isValid() || p.expectedEnd <= p.start)
        return ProjectCheck::Dates;
    return ProjectCheck::Passed;
}

std::optional<TempProject> TempRegStore::loadProject(const AppDetailKey& key, DbError* error) const
{
    DetailRow row;
    m_read.remove(DetailTable::TempProject);
    std::optional<TempProject> p =
        readOneRow(m_tables, DetailTable::TempProject, projectColumns(), key, &row, error);
    if (row.read.known)
        m_read.insert(DetailTable::TempProject, {key, row.read});
    // A Null contract value is read as 0.
    if (p)
        p->value = row.value(QStringLiteral("nContVal")).toDouble();
    return p;
}

// The project travels to save as one of its `grids`, a change set of a single row, while the
// profile is passed separately.
DetailChanges TempRegStore::projectChanges(const TempProject& p)
{
    // An empty text is stored empty.
    DetailRow row = oneRowOf(p, projectColumns(), &trimmed);
    row.values.insert(QStringLiteral("nContVal"), p.value);
    return {DetailTable::TempProject, {row}};
}

// Both heirOfTheFile and deleteFile walk this list, so a table added here is considered in the
// search for another owner as well as in the delete.
const QList<DetailTable>& TempRegStore::fileTables()
{
    static const QList<DetailTable> tables = {DetailTable::TempProfile,      DetailTable::TempBankers,
                                              DetailTable::TempShareholders, DetailTable::TempProject,
                                              DetailTable::TempParties,      DetailTable::TempStaff,
                                              DetailTable::TempEquipment,    DetailTable::TempFirmExp};
    return tables;
}

// A table with a column for the application's serial belongs to one application. The others are
// found by location and contractor, and their rows can serve several applications.
bool TempRegStore::isOwnTable(DetailTable table)
{
    return !AppDetailTables::spec(table).procColumn.isEmpty();
}

// The result has three forms: nullopt on an error, an empty text when no other application has
// rows, else that application's reference. When several qualify the lowest serial wins: of 7 and
// 9, it is 7.
std::optional<QString> TempRegStore::heirOfTheFile(const AppDetailKey& key, DbError* error) const
{
    // Another application's own rows: those of its serial, and the bankers and shareholders
    // stamped with its reference.
    QStringList owned;
    // In the order of the query's placeholders; the last one keeps this application out. The
    // EXISTS parts compare columns only, so four values suffice for any number of tables.
    QVariantList values{key.locCode.trimmed(), key.ctrId, appltype::kTemporary, key.regProcId};
    for (const DetailTable table : fileTables()) {
        const DetailTableSpec& s = AppDetailTables::spec(table);
        QString mine;
        // Own rows are matched by serial. Shared rows count for the application whose reference
        // and type they are stamped with, and a table with neither means of matching is passed
        // over.
        if (isOwnTable(table))
            mine = QStringLiteral("t.%1 = p.npRegProcId").arg(s.procColumn);
        else if (!s.refColumn.isEmpty() && !s.typeColumn.isEmpty())
            mine =
                QStringLiteral("t.%1 = p.vCtrRefNo AND t.%2 = p.npApplTypeId").arg(s.refColumn, s.typeColumn);
        else
            continue;
        owned << QStringLiteral("EXISTS (SELECT 1 FROM %1 t WHERE t.%2 = p.cpLocCode AND t.%3 = p.npCtrId "
                                "AND %4)")
                     .arg(s.table, s.locColumn, s.ctrColumn, mine);
    }
    DbError e;
    bool found = false;
    const QVariant ref =
        m_cn.scalar(QStringLiteral("SELECT p.vCtrRefNo FROM regProcessing p WHERE p.cpLocCode = ? "
                                   "AND p.npCtrId = ? AND p.npApplTypeId = ? AND p.npRegProcId <> ? AND (%1) "
                                   "ORDER BY p.npRegProcId")
                        .arg(owned.join(QStringLiteral(" OR "))),
                    values, &e, &found);
    // A failed query must not look like "no other application", which would let deleteFile remove
    // the shared rows.
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found ? detailvalue::textOf(ref) : QString();
}

// True only when the last profile load was for this very key and found a row. A successful save
// clears the readings, so the answer is then false until the profile is loaded again.
bool TempRegStore::profileReadStored(const AppDetailKey& key) const
{
    const auto read = m_read.constFind(DetailTable::TempProfile);
    return key.isValid() && read != m_read.constEnd() && read->first == key && read->second.found;
}

// Deletes the application's file in one transaction. Without an heir every table of the file is
// cleared; with one, only the application's own tables are, and its shared rows are restamped. The
// locks come before the search for the heir, so that the answer still holds when the rows are
// changed.
bool TempRegStore::deleteFile(const AppDetailKey& key, const QList<DetailAsRead>& grids, int* deleted,
                              DbError* error) const
{
    // Zero from the start and set to the total only after the commit, so a failed delete reports
    // no rows.
    if (deleted)
        *deleted = 0;
    // Without a valid key there is nothing to delete, which counts as success.
    if (!key.isValid())
        return true;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // The save's lock: a save of the contractor's other application has landed, or waits.
    if (!lockName(m_cn, lockNameOf(key), error))
        return false;
    // The contractor's applications at the location, as a rename locks them: the reference of the one
    // that takes the shared rows is read as it stands, and holds until the commit.
    if (!lockApplicationReference(m_cn, {key.locCode, key.ctrId, 0, key.refNo}, error))
        return false;
    const std::optional<QString> heir = heirOfTheFile(key, error);
    // Tests for nullopt, the error. An empty text is a valid answer and means that nothing is
    // shared.
    if (!heir)
        return false;
    const bool shared = !heir->isEmpty();
    QList<DetailTable> tables = fileTables();
    if (shared)
        tables.removeIf([](DetailTable t) { return !isOwnTable(t); });
    // What the window read of the file, the profile and the project with the grids.
    QList<DetailAsRead> read = grids;
    for (const DetailTable one : {DetailTable::TempProfile, DetailTable::TempProject}) {
        const auto r = m_read.constFind(one);
        // A reading made for another application must not be compared with this one's rows, so the
        // key has to match.
        if (r != m_read.constEnd() && r->first == key)
            read.prepend(AppDetailTables::oneRowAsRead(one, r->second));
    }
    // In a savepoint of this transaction, which keeps the lock until the commit.
    int total = 0;
    if (!m_tables.deleteFile(tables, key, read, &total, error))
        return false;
    // The other application shows the contractor's bankers and shareholders, this one's too: they
    // stay, and those stamped with this reference take the other's, so that this application is
    // left with nothing of its own.
    for (const DetailTable table : fileTables()) {
        const DetailTableSpec& s = AppDetailTables::spec(table);
        // When nothing is shared, these rows have already gone with the delete above.
        if (!shared || isOwnTable(table) || s.refColumn.isEmpty() || s.typeColumn.isEmpty())
            continue;
        // %2, the reference column, is used twice: set to the heir's reference and matched against
        // this one's. With this file "A1" and heir "B2", rows stamped "A1" become "B2" and others
        // stay. Restamped rows are not part of `total`.
        if (!m_cn.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ? AND %2 = ? AND %5 = ?")
                           .arg(s.table, s.refColumn, s.locColumn, s.ctrColumn, s.typeColumn),
                       {*heir, key.locCode.trimmed(), key.ctrId, key.refNo.trimmed(), appltype::kTemporary},
                       error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    if (deleted)
        *deleted = total;
    return true;
}

// The serial is left out on purpose of sharing: all applications of one contractor at a location
// take the same lock. Trimming and upper case make " ab1 " and "AB1" with contractor 42 both give
// "regTempreg:AB1:42".
QString TempRegStore::lockNameOf(const AppDetailKey& key)
{
    return QStringLiteral("regTempreg:%1:%2").arg(key.locCode.trimmed().toUpper()).arg(key.ctrId);
}

// Writes the profile and the grids together or not at all. The order is lock, references, check
// that the application is still stored, writes, commit; the check holds for the writes because it
// is made inside the same transaction.
bool TempRegStore::save(const AppDetailKey& key, const TempProfile& profile,
                        const QList<DetailChanges>& grids, const DetailStamp& stamp, TempSaveRefusal* refusal,
                        DbError* error) const
{
    TempSaveRefusal dummy;
    TempSaveRefusal& why = refusal ? *refusal : dummy;
    // Set first, so that each early return reports a database refusal unless a more exact reason
    // has replaced it.
    why = TempSaveRefusal::Database;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    if (!lockName(m_cn, lockNameOf(key), error))
        return false;
    // The bankers and shareholders carry the reference: a rename that came first has landed.
    DbError renamed;
    // A conflict is held back instead of returned at once: the application may be gone altogether,
    // and that is reported first. An invalid key skips this step and is refused by the check
    // below.
    const bool carried = !key.isValid() || lockLoadedReferences(m_cn, {key}, &renamed);
    if (!carried && renamed.kind != DbErrorKind::Conflict)
        return setError(error, renamed);
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT 1 FROM regProcessing WHERE cpLocCode = ? AND npCtrId = ? "
                                  "AND npRegProcId = ? AND npApplTypeId = ?"),
                   {key.locCode, key.ctrId, key.regProcId, appltype::kTemporary}, error))
        return false;
    if (!key.isValid() || !q.next()) {
        why = TempSaveRefusal::ApplicationGone;
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("The application is no longer stored.")));
    }
    // Releases the result set before further statements run on the connection.
    q.finish();
    // Stored, under another reference now: refused in words that say so.
    if (!carried)
        return setError(error, renamed);
    // The one-row records are written only while they are stored as this store read them.
    const auto asRead = [&](DetailTable table, DetailRow row) {
        // A reading for another key is ignored, and the row then goes on with the reading it came
        // with.
        const auto it = m_read.constFind(table);
        if (it != m_read.constEnd() && it->first == key)
            row.read = it->second;
        return row;
    };
    if (!m_tables.write(tx, DetailTable::TempProfile, key,
                        {asRead(DetailTable::TempProfile, profileRow(profile))}, stamp, nullptr, error))
        return false;
    for (const DetailChanges& g : grids) {
        QList<DetailRow> rows = g.rows;
        // One-row tables such as the project get their reading from m_read; the rows of other
        // grids keep the reading the caller gave them.
        if (AppDetailTables::spec(g.table).onePerKey())
            for (DetailRow& r : rows)
                r = asRead(g.table, r);
        if (!rows.isEmpty() && !m_tables.write(tx, g.table, key, rows, stamp, nullptr, error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    // The stored rows have changed, so the old readings no longer describe them. They are cleared
    // only after the commit: a save that fails can be tried again with the same readings.
    m_read.clear();
    why = TempSaveRefusal::None;
    return true;
}

} // namespace vek
