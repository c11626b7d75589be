/*
 * Finds a contractor's application by reference and location, reads its header and firm profile,
 * and saves or deletes its detail rows in transactions. A reference is first resolved to an
 * AppDetailKey, which the later reads, saves and deletes take. loadProfile() leaves the key and
 * the row as read in two mutable members, so const methods do change state here. save(),
 * deleteFile() and profileReadStored() compare that key with their own, so the profile has to be
 * loaded first for the stored-row check to have something to compare with. Detail tables go
 * through m_tables; the other queries run directly on the connection.
 */
#include "ApplicantDetailsStore.h"

#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace vek {

using detailvalue::idOf;
using detailvalue::nullIfEmpty;
using detailvalue::textOf;

namespace {

// The header of an application: the columns of its row `a` and of the tables the joins bring in,
// and the header they make, read from `first` on.
const QString kHeaderColumns = QStringLiteral(
    "a.vAppName, cl.vClassDesc, t.vTypeDesc, st.vTypeDesc, c.vCatDesc, a.nCategoryId, a.nTypeId, "
    "a.nSubTypeId, ca.vClassDesc, a.nClassApproved");
// Outer joins keep the application when a code is Null or has no row in its lookup table; an inner
// join would make it vanish from the search. Classes and types are joined twice because a row
// holds an applied and an approved class, and a main and a sub type.
const QString kHeaderJoins = QStringLiteral("LEFT JOIN regContrClass cl ON cl.npClassId = a.nClassApplied "
                                            "LEFT JOIN regContrClass ca ON ca.npClassId = a.nClassApproved "
                                            "LEFT JOIN regContrTypes t ON t.npTypeId = a.nTypeId "
                                            "LEFT JOIN regContrTypes st ON st.npTypeId = a.nSubTypeId "
                                            "LEFT JOIN regContrCat c ON c.npcategoryId = a.nCategoryId");

// Reads by position, so the offsets must follow kHeaderColumns exactly: a column added or moved
// there shifts the numbers here. `q` must already stand on a row. With `first` 5, the firm name is
// column 5 and the approved class id column 14.
ApplicationHeader headerOf(const QSqlQuery& q, const AppDetailKey& key, int first)
{
    ApplicationHeader h;
    h.key = key;
    h.firmName = textOf(q.value(first));
    h.classApplied = textOf(q.value(first + 1));
    h.type = textOf(q.value(first + 2));
    h.subType = textOf(q.value(first + 3));
    h.category = textOf(q.value(first + 4));
    // The ids do not run in the order of the descriptions above: those go type, sub type,
    // category, while these go category, main type, sub type.
    h.categoryId = idOf(q.value(first + 5));
    h.mainTypeId = idOf(q.value(first + 6));
    h.subTypeId = idOf(q.value(first + 7));
    h.approvedClass = textOf(q.value(first + 8));
    h.approvedClassId = idOf(q.value(first + 9));
    return h;
}

// A name compared as text: a missing name is the empty text (a null would match nothing).
QString emptyIfNull(const QString& text)
{
    // Null, "" and a text of blanks all end as "", so the three compare alike.
    return text.isNull() ? QStringLiteral("") : text.trimmed();
}

} // namespace

// Works in two statements, the match and then header(). Only the location is set on the match,
// which leaves the exclusions at their defaults, unlike contractorOf().
std::optional<ApplicationHeader> ApplicantDetailsStore::search(const QString& refNo, const QString& locCode,
                                                               DbError* error) const
{
    ApplicationMatch match;
    match.locCode = locCode;
    const std::optional<AppDetailKey> key = findApplication(m_cn, refNo, match, error);
    // Nullopt stands for both "not found" and "failed"; the caller tells them apart by `error`.
    if (!key)
        return std::nullopt;
    return header(*key, error);
}

std::optional<ApplicationHeader> ApplicantDetailsStore::header(const AppDetailKey& key, DbError* error) const
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT %1 FROM regProcessing a %2 "
                                  "WHERE a.cpLocCode = ? AND a.npCtrId = ? AND a.npRegProcId = ?")
                       .arg(kHeaderColumns, kHeaderJoins),
                   {key.locCode, key.ctrId, key.regProcId}, error))
        return std::nullopt;
    // The statement ran but the key has no row, so `error` is not set here.
    if (!q.next())
        return std::nullopt;
    return headerOf(q, key, 0);
}

// Does the work of search() in one round trip, with the match rules left to the caller. The match
// query carries the header columns and joins along, so key and header come from the same row.
std::optional<ApplicationHeader> ApplicantDetailsStore::findWithHeader(const QString& refNo,
                                                                       const ApplicationMatch& match,
                                                                       DbError* error) const
{
    QVariantList values;
    const QString sql = applicationMatchQuery(refNo, match, kHeaderColumns, kHeaderJoins, &values);
    // An empty statement means there is nothing to look for; the database is not asked.
    if (sql.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, sql, values, error) || !q.next())
        return std::nullopt;
    // The header starts at column 5 because the match query puts five columns of its own ahead of
    // it. If that number changes, this 5 must change with it.
    return headerOf(q, matchedKey(q), 5);
}

std::optional<qint64> ApplicantDetailsStore::contractorOf(const QString& refNo, const QString& locCode,
                                                          DbError* error) const
{
    ApplicationMatch any;
    any.locCode = locCode;
    // The location no longer filters, but locCode is still passed so that the user's own location
    // can rank first. With both exclusions off, temporary and stale applications count too, since
    // any of them identifies the contractor.
    any.anyLocation = true;
    any.excludeTemporary = false;
    any.excludeStale = false;
    const std::optional<AppDetailKey> key = findApplication(m_cn, refNo, any, error);
    if (!key)
        return std::nullopt;
    return key->ctrId;
}

// Tests the serial, not a count: a contractor whose one application has serial 2 gives true, one
// with serial 1 alone gives false. False is also the answer for an unknown reference or an error.
bool ApplicantDetailsStore::hasSeveralApplications(const QString& refNo, const QString& locCode,
                                                   DbError* error) const
{
    const std::optional<qint64> ctrId = contractorOf(refNo, locCode, error);
    if (!ctrId)
        return false;
    QSqlQuery q(m_cn.database());
    return m_cn.exec(q,
                     QStringLiteral("SELECT 1 FROM regProcessing WHERE npRegProcId > 1 AND npCtrId = ? "
                                    "LIMIT 1"),
                     {*ctrId}, error) &&
           q.next();
}

QString ApplicantDetailsStore::multiApplicationsQuery()
{
    return QStringLiteral(
        "SELECT RefNo, RegNo, Name, Address, ApplTypes, Category, Type, ClsAppl, "
        "ClassAprove, CtrId FROM vMultiApplication WHERE CtrId = ? ORDER BY RefNo, ApplTypes");
}

bool ApplicantDetailsStore::existsAtLocation(const QString& refNo, const QString& locCode,
                                             DbError* error) const
{
    const QString ref = refNo.trimmed();
    // A blank reference is answered without a query, as "not there" rather than as an error.
    if (ref.isEmpty())
        return false;
    QSqlQuery q(m_cn.database());
    return m_cn.exec(
               q, QStringLiteral("SELECT 1 FROM regProcessing WHERE vCtrRefNo = ? AND cpLocCode = ? LIMIT 1"),
               {ref, locCode.trimmed()}, error) &&
           q.next();
}

// In the NOT IN form both halves of the union drop Nulls, because one Null in that list would make
// the test unknown for every unmatched reference and empty the result. The separate IS NULL test
// keeps applications without a reference, as NOT EXISTS does. Both forms must stay equivalent when
// a closing status is added.
QString ApplicantDetailsStore::openApplicationsQuery(Engine engine)
{
    // An application is open while no status or contractor status closes its reference. On
    // PostgreSQL the closing references of both kinds (a few among many applications) are read
    // once into one hash, which each application is looked up in as the name index hands it
    // over: the list comes in its order from its first row, where the same test written as
    // anti-joins has the planner sort every application by reference first. A reference never
    // matches a Null, as with NOT EXISTS.
    const QString closed =
        engine == Engine::SQLite
            ? QStringLiteral(
                  "AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.npStatusCode = 45 AND "
                  "s.vDocRefNo = a.vCtrRefNo) "
                  "AND NOT EXISTS (SELECT 1 FROM regCtrStatuses c WHERE c.npCtrStatusID IN (10, 30) "
                  "AND c.vpRegNoID = a.vCtrRefNo)")
            : QStringLiteral(
                  "AND (a.vCtrRefNo IS NULL OR a.vCtrRefNo NOT IN (SELECT s.vDocRefNo FROM regAppStatuses s "
                  "WHERE s.npStatusCode = 45 AND s.vDocRefNo IS NOT NULL UNION ALL SELECT c.vpRegNoID FROM "
                  "regCtrStatuses c WHERE c.npCtrStatusID IN (10, 30) AND c.vpRegNoID IS NOT NULL))");
    // The location filters the rows as the name index hands them over. On SQLite, where an office's
    // applications are nearly all of one location, the location's own indexes would have the
    // planner read them all and sort them before the first row; "+" (which keeps the column's
    // collation) leaves it the name index.
    const QString location =
        engine == Engine::SQLite ? QStringLiteral("+a.cpLocCode = ?") : QStringLiteral("a.cpLocCode = ?");
    // The EXISTS test goes by contractor and serial, while the closing tests go by reference, so
    // one closing status shuts every application sharing that reference. A Null npApplTypeId also
    // drops out, since `<> 13` is then unknown. The sort list names the applicant first although
    // the select list starts with the reference.
    return dialect::distinctCaseInsensitive(
        engine, {QStringLiteral("a.vCtrRefNo"), QStringLiteral("a.vAppName")},
        QStringLiteral("FROM regProcessing a WHERE ") + location +
            QStringLiteral(" AND a.npApplTypeId <> 13 "
                           "AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId AND "
                           "b.npRegProcId = a.npRegProcId) ") +
            closed,
        {QStringLiteral("a.vAppName"), QStringLiteral("a.vCtrRefNo")});
}

std::optional<FirmProfile> ApplicantDetailsStore::loadProfile(const AppDetailKey& key, DbError* error) const
{
    QList<DetailRow> rows;
    // Cleared before the load, so that an invalid key or a failed read cannot leave the row of an
    // earlier application to be compared in the next save.
    m_profileKey = AppDetailKey();
    m_profileRead = RowAsRead();
    if (!key.isValid() || !m_tables.load(DetailTable::Profile, key, &rows, error))
        return std::nullopt;
    m_profileKey = key;
    // missing() records that the table was read and held no row, which differs from a default
    // RowAsRead, where nothing is known. The row remembered must be the one the profile is built
    // from below, hence constLast() in both places.
    m_profileRead = rows.isEmpty() ? RowAsRead::missing() : RowAsRead::of(rows.constLast().values);
    if (rows.isEmpty())
        return std::nullopt;
    const DetailRow& r = rows.constLast();
    FirmProfile p;
    p.categoryId = idOf(r.value(QStringLiteral("nCategoryId")));
    p.postalAdd = textOf(r.value(QStringLiteral("vPostalAdd")));
    p.town = textOf(r.value(QStringLiteral("vTownVill")));
    p.regionId = idOf(r.value(QStringLiteral("nRegionID")));
    p.telephone = textOf(r.value(QStringLiteral("vTelePhone")));
    p.telex = textOf(r.value(QStringLiteral("vTelex")));
    p.email = textOf(r.value(QStringLiteral("vEmail")));
    p.fax = textOf(r.value(QStringLiteral("vFax")));
    p.webSite = textOf(r.value(QStringLiteral("vWebSite")));
    p.certIncNo = textOf(r.value(QStringLiteral("vCertIncNo")));
    p.dateOfIncorp = toDate(r.value(QStringLiteral("dDateOfIncorp")));
    p.regStatus = textOf(r.value(QStringLiteral("vCompRegStatus")));
    // A Null amount turns into 0 here, so the profile cannot tell the two apart; the row kept in
    // m_profileRead still can.
    p.regCapital = r.value(QStringLiteral("nRegCap")).toDouble();
    p.paidUpCapital = r.value(QStringLiteral("nPaidUpCap")).toDouble();
    p.upgradeClass = idOf(r.value(QStringLiteral("nUpgrdClass")));
    // A Null year becomes 0, which profileRow() turns back into Null.
    p.yearOfReg = r.value(QStringLiteral("nYearofReg")).toInt();
    p.busLicNo = textOf(r.value(QStringLiteral("vBusLicNo")));
    p.placeIssued = textOf(r.value(QStringLiteral("vPlaceissued")));
    p.issueDate = toDate(r.value(QStringLiteral("dIssue_date")));
    p.cashInBank = r.value(QStringLiteral("nCashinBank")).toDouble();
    p.stockSecurity = r.value(QStringLiteral("nStock_security")).toDouble();
    // This sets the optional even when the stored value is Null. A window that shows no total has
    // to reset it, or the save will include the column.
    p.totalShares = r.value(QStringLiteral("nTotShare"));
    return p;
}

// The reverse of loadProfile(): each column read there needs its counterpart here, under the same
// name. The row is marked New whether or not one is stored; save() adds the row as read.
DetailRow ApplicantDetailsStore::profileRow(const FirmProfile& p)
{
    DetailRow row;
    row.state = DetailRowState::New;
    QVariantMap& v = row.values;
    v.insert(QStringLiteral("nCategoryId"), p.categoryId);
    v.insert(QStringLiteral("vPostalAdd"), nullIfEmpty(p.postalAdd));
    v.insert(QStringLiteral("vTownVill"), nullIfEmpty(p.town));
    v.insert(QStringLiteral("nRegionID"), p.regionId);
    v.insert(QStringLiteral("vTelePhone"), nullIfEmpty(p.telephone));
    v.insert(QStringLiteral("vTelex"), nullIfEmpty(p.telex));
    v.insert(QStringLiteral("vEmail"), nullIfEmpty(p.email));
    v.insert(QStringLiteral("vFax"), nullIfEmpty(p.fax));
    v.insert(QStringLiteral("vWebSite"), nullIfEmpty(p.webSite));
    v.insert(QStringLiteral("vCertIncNo"), nullIfEmpty(p.certIncNo));
    v.insert(QStringLiteral("dDateOfIncorp"), sqlDate(p.dateOfIncorp));
    v.insert(QStringLiteral("vCompRegStatus"), nullIfEmpty(p.regStatus));
    v.insert(QStringLiteral("nRegCap"), p.regCapital);
    v.insert(QStringLiteral("nPaidUpCap"), p.paidUpCapital);
    v.insert(QStringLiteral("nUpgrdClass"), p.upgradeClass);
    // A year of 0 or less means none was given and is stored as Null: 1998 is written as 1998, 0
    // as Null.
    v.insert(QStringLiteral("nYearofReg"), p.yearOfReg > 0 ? QVariant(p.yearOfReg) : QVariant());
    v.insert(QStringLiteral("vBusLicNo"), nullIfEmpty(p.busLicNo));
    v.insert(QStringLiteral("vPlaceissued"), nullIfEmpty(p.placeIssued));
    v.insert(QStringLiteral("dIssue_date"), sqlDate(p.issueDate));
    v.insert(QStringLiteral("nCashinBank"), p.cashInBank);
    v.insert(QStringLiteral("nStock_security"), p.stockSecurity);
    // This tests whether the optional is set, not whether its value is Null. A set Null puts the
    // column in the row with a Null value; an unset one leaves the column out altogether.
    if (p.totalShares)
        v.insert(QStringLiteral("nTotShare"), *p.totalShares);
    return row;
}

// Only builds the statement and its values; the caller runs it. KeyLocation keeps the rows to the
// location in the key.
bool ApplicantDetailsStore::gridQuery(DetailTable table, const AppDetailKey& key, const DetailQuery& extra,
                                      QString* sql, QVariantList* values, DbError* error) const
{
    return m_tables.selectQuery(table, key, extra, LocationScope::KeyLocation, sql, values, error);
}

bool ApplicantDetailsStore::save(const AppDetailKey& key, const std::optional<FirmProfile>& profile,
                                 const QList<DetailChanges>& grids, const DetailStamp& stamp, DbError* error,
                                 const QStringList& kept) const
{
    // Every early return below leaves `tx` uncommitted, and that is what undoes the writes already
    // made.
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // Must come before the first write: the lock keeps the reference from being renamed between
    // this check and the commit.
    if (!lockLoadedReferences(m_cn, {key}, error))
        return false;
    // The profile as read: what it does not change (the kept columns among them) stays as stored.
    if (profile) {
        DetailRow row = profileRow(*profile);
        // When another key's profile was read last, or none, `read` stays at its default and that
        // other row is not used for the comparison.
        if (m_profileKey == key)
            row.read = m_profileRead;
        row.kept = kept;
        // Removes the columns from the row instead of setting them to Null, which would write over
        // them. Case is ignored, so "vtelex" in the list also takes out vTelex.
        row.values.removeIf(
            [this](const auto& it) { return m_untouchedProfile.contains(it.key(), Qt::CaseInsensitive); });
        if (!m_tables.write(tx, DetailTable::Profile, key, {row}, stamp, nullptr, error))
            return false;
    }
    for (const DetailChanges& g : grids) {
        // A grid without changes is skipped; the others are written in the caller's order, and the
        // first failure ends the save.
        if (!g.rows.isEmpty() && !m_tables.write(tx, g.table, key, g.rows, stamp, nullptr, error))
            return false;
    }
    // The row as read is dropped only after the commit succeeds, so a refused or failed save can
    // be tried again against the same row.
    if (!tx.commit(error))
        return false;
    // What is stored now is the save's own: the window reads it again before the next save.
    m_profileRead = RowAsRead();
    return true;
}

bool ApplicantDetailsStore::deleteRow(DetailTable table, const AppDetailKey& key, qint64 serial,
                                      DbError* error, const RowAsRead& read) const
{
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // The serial and the row as read are passed as two lists of one element each, matched by
    // position.
    if (!m_tables.deleteRows(tx, table, key, {serial}, error, {read}))
        return false;
    return tx.commit(error);
}

const QList<DetailTable>& ApplicantDetailsStore::fileTables()
{
    // The order matters: deleteFile() passes this list on as it stands. The list is built on the
    // first call and lives until the program ends, so the returned reference stays valid.
    static const QList<DetailTable> tables = {
        DetailTable::Profile,   DetailTable::Bankers,     DetailTable::Shareholders, DetailTable::Places,
        DetailTable::Turnover,  DetailTable::FixedAssets, DetailTable::Office,       DetailTable::Staff,
        DetailTable::Equipment, DetailTable::Referees,    DetailTable::Seminars,     DetailTable::FirmExp};
    return tables;
}

bool ApplicantDetailsStore::profileReadStored(const AppDetailKey& key) const
{
    // The validity test is needed because m_profileKey is a default key before the first load and
    // after a failed one, and a default `key` could otherwise equal it.
    return key.isValid() && m_profileKey == key && m_profileRead.found;
}

bool ApplicantDetailsStore::deleteFile(const AppDetailKey& key, const QList<DetailAsRead>& grids,
                                       int* deleted, DbError* error) const
{
    QList<DetailAsRead> read = grids;
    // The caller hands over only its grids; the store adds the profile it read itself, and only if
    // that was this key's. It goes in front, as in fileTables().
    if (m_profileKey == key)
        read.prepend(AppDetailTables::oneRowAsRead(DetailTable::Profile, m_profileRead));
    // No transaction is opened here, unlike in deleteRow(): m_tables.deleteFile() runs its own.
    return m_tables.deleteFile(fileTables(), key, read, deleted, error);
}

// The values are bound in the order location, first, middle, last. COALESCE lets a stored Null
// middle or last name equal a missing one: "Ann", null, "Lee" binds "Ann", "", "Lee" and finds a
// row whose vMname is Null or empty. vFname is compared bare, so a row with a Null first name does
// not match. The inner SELECT takes the firm from the contractor's lowest serial at any location.
std::optional<TechDirNotice>
ApplicantDetailsStore::techDirElsewhere(const QString& locCode, const QString& first, const QString& middle,
                                        const QString& last, DbError* error) const
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT s.vSurName, (SELECT p.vAppName FROM regProcessing p "
                                  "WHERE p.npCtrId = s.npCtrId ORDER BY p.npRegProcId LIMIT 1) "
                                  "FROM regTFURegShareholders s WHERE s.cpLocCode = ? AND s.vFname = ? "
                                  "AND COALESCE(s.vMname, '') = ? AND COALESCE(s.vSurName, '') = ? "
                                  "AND s.cTechDir = 'Y' "
                                  "ORDER BY s.npSno LIMIT 1"),
                   {locCode.trimmed(), emptyIfNull(first), emptyIfNull(middle), emptyIfNull(last)}, error))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    return TechDirNotice{textOf(q.value(0)), textOf(q.value(1))};
}

} // namespace vek
