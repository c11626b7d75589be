/*
 * Fills an empty database with contractors, their applications and the code tables these refer to,
 * drawing from random streams seeded by the options. run drives the work: code tables first, then
 * contractors and their events, then the applications in batches while the secondary indexes are
 * dropped, and last the steps that need the finished rows. Most rows pass through Batch, which
 * gathers them into multi-row inserts and needs a final flush. m_regNos and m_names hand the
 * contractors to the later steps, and m_meetings hands the meeting days to writeMeetings.
 * addTempProfiles stands apart and works on applications already present.
 */
#include "Generator.h"

#include "EvaluationRules.h"

#include "platform/db/Migrator.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace vek {

namespace {

// Must not exceed the number of entries in kTowns: region n is named by kTowns[n - 1], and the
// applications index kTowns with i % kRegions.
constexpr int kRegions = 6;
// Employee codes run from 1 to this number, and the file movements draw their senders and
// recipients from the same range.
constexpr int kEmployees = 20;
// The countries of a foreign contractor's temporary registration: the board's own (code 1, as the
// currencies have it) and the one of every head office, with a region of its own.
constexpr qint64 kHomeCountry = 1;
constexpr qint64 kForeignCountry = 2;
// One past the home regions, which makes it 7, so that it cannot collide with the regions numbered
// 1 to kRegions.
constexpr qint64 kForeignRegion = kRegions + 1;

// A main contractor type with its two sub types. The sub types have no ids of their own here: they
// take firstSubType and firstSubType + 1, so Civil with id 4 owns 5 and 6, and the next main type
// has to start after them.
struct MainType
{
    qint64 id;
    const char* name;
    qint64 firstSubType;
    const char* subTypes[2];
};

// The order matters as well as the ids: kTypeCodes is read by the position of a type in this
// array, so an entry added or moved here needs the same change there.
const MainType kTypes[] = {
    {1, "Building", 2, {"Building - General", "Building - Specialist"}},
    {4, "Civil", 5, {"Civil - Roads", "Civil - Water"}},
    {7, "Electrical", 8, {"Electrical - Installation", "Electrical - Power Lines"}},
    {10, "Mechanical", 11, {"Mechanical - Plant", "Mechanical - Ventilation"}},
};

const char* const kFirms[] = {"Acme",      "Baraka",   "Coastal", "Delta",   "Eagle",  "Frontier",
                              "Granite",   "Highland", "Imara",   "Jubilee", "Kilima", "Lakeside",
                              "Milestone", "Nyota",    "Orbit",   "Pioneer"};
const char* const kSuffix[] = {"Builders Ltd", "Construction Co.", "Engineering Ltd", "Contractors",
                               "Works Ltd"};
const char* const kTowns[] = {"Arusha", "Dodoma", "Mwanza", "Mbeya", "Tanga", "Moshi", "Iringa", "Morogoro"};
const char* const kPositions[] = {"Site Engineer", "Quantity Surveyor", "Foreman", "Architect",
                                  "Electrician"};
const char* const kEquipment[] = {"Excavator", "Concrete Mixer", "Tipper Lorry",
                                  "Roller",    "Generator",      "Crane"};
const char* const kSurnames[] = {"Mushi", "Kweka", "Mwita", "Kimaro", "Said", "Njau", "Massawe", "Temba"};
const char* const kOtherNames[] = {"Asha", "John", "Neema", "Juma", "Ann", "Baraka", "Rehema", "Peter"};
const char* const kDocuments[] = {"Application Form", "Evaluation Report", "Certificate"};
// The checklist group of the documents handed in with an application, and its items: every one
// asked of every application type, category and class.
constexpr qint64 kChecklistGroup = 50;
// Runs parallel to kChecklistItemNames, which is read with the index of this array, so both need
// the same length and order.
const int kChecklistItems[] = {1101, 1102, 1103};
const char* const kChecklistItemNames[] = {"Certificate of incorporation", "Tax clearance",
                                           "Audited accounts"};
// The items the inspectors check after the inspection, under the key staff and plant groups.
const std::pair<qint64, const char*> kAfterInspectionItems[] = {{34, "Staff certificates"},
                                                                {35, "Plant registration cards"}};
// The code of each main type that closes its reference numbers (HQ-3/000001/2026/BLD), as its
// definition issues them: the prefix and the class before the first "/".
const char* const kTypeCodes[] = {"BLD", "CIV", "ELE", "MEC"};

// The status path of an application: received, checklist complete, evaluated, submitted to the
// management, management decision, submitted to the board, board decision.
const int kPath[] = {11, 15, 20, 25, 30, 35, 40};

// Takes exactly one draw from the stream. bounded(N) gives 0 to N - 1, so the index stays inside
// the array, whose length the template reads from its type.
template <typename T, size_t N> const char* pick(QRandomGenerator& r, const T (&items)[N])
{
    return items[r.bounded(int(N))];
}

// Collects rows and writes them as multi-row inserts of a fixed size through one prepared
// statement; the last, shorter statement is prepared when flushed.
class Batch
{
public:
    // Every value of a row becomes a bound parameter, and databases cap the parameters of one
    // statement. The applicant profile binds 22 values a row, so a full statement already carries
    // 2,200 of them; keep the cap in mind before raising this.
    static constexpr int kRowsPerStatement = 100;

    // `head` is "INSERT INTO t (a, b, c)", `row` the values of one row, such as "(?, 'Y', ?)".
    Batch(Connection& cn, const QString& head, const QString& row)
        : m_cn(cn), m_head(head), m_row(row), m_full(cn.database())
    {
        // A failure to prepare is only remembered here, as a constructor has no result to return.
        // flush reports it when the first full statement is due; a batch that stays under 100 rows
        // does not use this statement at all.
        m_fullPrepared = m_full.prepare(statement(kRowsPerStatement));
    }

    // Rows that refer to the rows of `parent` (a foreign key): each flush writes the parent's
    // pending rows first.
    void refersTo(Batch* parent) { m_parent = parent; }

    // Success means that the row was accepted, not that it is in the database: up to 99 rows wait
    // in memory until flush is called. `values` must hold one entry for each question mark of the
    // row, in the same order, since the rows are joined into one flat list and a missing entry
    // would shift those after it.
    bool write(const QVariantList& values, DbError* error)
    {
        m_pending += values;
        return ++m_rows < kRowsPerStatement || flush(error);
    }

    bool flush(DbError* error)
    {
        // An empty batch returns before it looks at its parent, so flushing the child does not
        // replace the parent's own flush.
        if (m_rows == 0)
            return true;
        // If the parent fails, the rows of this batch stay pending and nothing of them is sent.
        if (m_parent && !m_parent->flush(error))
            return false;
        // The short statement depends on the number of rows left over, so it is prepared anew for
        // each such flush, while the full one is reused.
        QSqlQuery partial(m_cn.database());
        QSqlQuery& q = m_rows == kRowsPerStatement ? m_full : partial;
        const bool prepared =
            m_rows == kRowsPerStatement ? m_fullPrepared : partial.prepare(statement(m_rows));
        if (!prepared)
            return setError(error, DbError::fromSql(q.lastError(), m_cn.engine()));
        // The pending rows are dropped whether or not the statement worked, so a failed flush
        // cannot be repeated; the callers give up at once.
        const bool ok = m_cn.execPrepared(q, m_pending, error);
        m_pending.clear();
        m_rows = 0;
        return ok;
    }

private:
    // Repeats the row pattern: with the row "(?, 'Y', ?)" and two rows the text ends in " VALUES
    // (?, 'Y', ?), (?, 'Y', ?)".
    QString statement(int rows) const
    {
        QStringList all(rows, m_row);
        return m_head + QStringLiteral(" VALUES ") + all.join(QStringLiteral(", "));
    }

    // Held by reference, so the connection has to outlive the batch.
    Connection& m_cn;
    QString m_head, m_row;
    QSqlQuery m_full;
    bool m_fullPrepared = false;
    Batch* m_parent = nullptr;
    QVariantList m_pending;
    int m_rows = 0;
};

// Whether `table` holds no row yet (into `isEmpty`); false when it cannot be counted.
bool tableIsEmpty(Connection& cn, const char* table, bool* isEmpty, DbError* error)
{
    // A table name cannot be bound as a parameter, so it goes into the text itself; the callers
    // pass fixed names. As a count always yields a row, an invalid value can only mean a failed
    // query.
    const QVariant n =
        cn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, error);
    *isEmpty = n.isValid() && n.toInt() == 0;
    return n.isValid();
}

// The codes a temporary registration's profile names, each written where its code is missing:
// the two countries and the head office's region. Keys given here are followed by the server's
// own key counters.
bool writeTempProfileCodes(Connection& cn, DbError* error)
{
    // Looks for one code and keeps two outcomes apart: `none` says that the row is absent, the
    // result says whether the query ran. After a failed query `none` is true as well, so the
    // callers test the result first and do not insert on the strength of an error.
    const auto missing = [&](const QString& table, const QString& key, qint64 code, bool* none) {
        bool found = false;
        DbError e;
        cn.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {code}, &e, &found);
        *none = !found;
        return !e || setError(error, e);
    };
    bool none = false;
    for (const auto& [code, name] :
         {std::pair{kHomeCountry, "Tanzania"}, std::pair{kForeignCountry, "United Kingdom"}}) {
        if (!missing(QStringLiteral("Country"), QStringLiteral("CountryCode"), code, &none))
            return false;
        if (none && !cn.exec(QStringLiteral("INSERT INTO Country (CountryCode, CountryName) VALUES (?, ?)"),
                             {code, QString::fromLatin1(name)}, error))
            return false;
    }
    // The region comes after the countries because its row names kForeignCountry.
    if (!missing(QStringLiteral("region"), QStringLiteral("Region_Code"), kForeignRegion, &none))
        return false;
    if (none &&
        !cn.exec(QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (?, "
                                "'London', ?)"),
                 {kForeignRegion, kForeignCountry}, error))
        return false;
    // Called even when no code was missing. The rows above were inserted with keys of their own,
    // and a counter left behind would later hand out a key already in use.
    return Migrator::syncIdentities(cn, error);
}

} // namespace

Generator::Generator(Connection& connection, GeneratorOptions options)
    : m_cn(connection), m_options(std::move(options))
{}

// Gives a head-office profile to contractors at the location that have a temporary application
// (type 13, category 2) and no profile yet. One INSERT ... SELECT does it, taking the highest
// contractor numbers first and at most `count` of them: if 5, 9 and 12 qualify, 9 has a profile
// and `count` is 1, contractor 12 gets one. `written` must not be null; it stays 0 unless the
// commit succeeds.
bool Generator::addTempProfiles(Connection& cn, const QString& location, const QString& userId, int count,
                                int* written, DbError* error)
{
    *written = 0;
    // PostgreSQL must be told the type of a value bound in a select list.
    const bool pg = cn.engine() == Engine::PostgreSQL;
    const QString date = pg ? QStringLiteral("CAST(? AS DATE)") : QStringLiteral("?");
    const QString stamp = pg ? QStringLiteral("CAST(? AS TIMESTAMP)") : QStringLiteral("?");
    const QString user = pg ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
    Transaction tx(cn);
    if (!writeTempProfileCodes(cn, error))
        return false;
    // The three-argument arg fills %1 to %3 in one go, and the two calls after it fill %4, in both
    // its places, and %5. The bound values follow the question marks in the text: date, user and
    // time stamp in the select list, then the location and the limit inside the subquery.
    QSqlQuery q(cn.database());
    if (!cn.exec(
            q,
            QStringLiteral(
                "INSERT INTO regTempregprofile (cpLocCode, npCtrId, vPostaladd_HO, vTownVill_HO, "
                "nCountryId_HO, nRegionId_HO, vTelePhone_HO, vEmail, vPhysicalAdd_LO, vTownVill_LO, "
                "nRegionID_LO, vRepName, vCertIncNo, nCountryId, vCertCompNo, dCertCompDate, vfkUserId, "
                "dLast_Update_date) "
                "SELECT c.cpLocCode, c.npCtrId, 'P.O. Box ' || c.npCtrId, 'Abroad ' || c.npCtrId, %4, %5, "
                "'+44 20 ' || c.npCtrId, 'office' || c.npCtrId || '@example.com', "
                "c.npCtrId || ' Harbour Road', 'Arusha', 1, 'Representative ' || c.npCtrId, "
                "'INC-' || c.npCtrId, %4, 'CC-' || c.npCtrId, %1, %2, %3 "
                "FROM (SELECT DISTINCT a.cpLocCode, a.npCtrId FROM regProcessing a WHERE a.cpLocCode = ? "
                "AND a.npApplTypeId = 13 AND a.nCategoryId = 2 AND NOT EXISTS (SELECT 1 FROM "
                "regTempregprofile p WHERE p.cpLocCode = a.cpLocCode AND p.npCtrId = a.npCtrId) "
                "ORDER BY a.npCtrId DESC LIMIT ?) c")
                .arg(date, user, stamp)
                .arg(kForeignCountry)
                .arg(kForeignRegion),
            {sqlDate(QDate(2010, 1, 1)), userId, sqlDateTime(QDateTime::currentDateTime()), location, count},
            error))
        return false;
    // Read before finish(), because an inactive QSqlQuery answers -1. finish() then ends the
    // statement ahead of the commit.
    const int rows = q.numRowsAffected();
    q.finish();
    if (!tx.commit(error))
        return false;
    *written = rows;
    return true;
}

// The steps commit one by one, and the applications once per batch, so a failure partway leaves
// the earlier steps in the database. `counts` may be null; the steps then count into a local
// object.
bool Generator::run(GeneratorCounts* counts, DbError* error)
{
    GeneratorCounts local;
    GeneratorCounts* c = counts ? counts : &local;
    *c = {};
    const QVariant existing = m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regProcessing"), {}, error);
    if (!existing.isValid())
        return false;
    // The generator gives its own running numbers to applications, staff, equipment and other
    // rows, starting from 1, which would collide with those of applications already there.
    if (existing.toLongLong() > 0) {
        if (error)
            *error = DbError::make(DbErrorKind::Invalid,
                                   QStringLiteral("The database already holds applications"));
        return false;
    }
    // A large page cache keeps the indexes of a growing SQLite file in memory while it fills.
    if (m_cn.engine() == Engine::SQLite &&
        !m_cn.exec(QStringLiteral("PRAGMA cache_size = -262144"), {}, error))
        return false;
    // The order carries dependencies: the contractor events read the registration numbers that
    // writeContractors leaves in m_regNos and copy rows it has put into regContractors.
    if (!writeCodes(error) || !writeReportCodes(error) || !writeIntakeCodes(error) ||
        !writeContractors(c, error) || !writeContractorEvents(c, error))
        return false;
    // Secondary indexes are built once after the load: far faster than keeping them up to date
    // row by row. They are rebuilt whether the load succeeded or not.
    QList<QPair<QString, QString>> indexes;
    if (!writeEvaluationItems(m_cn, m_options.location, error) || !dropSecondaryIndexes(&indexes, error))
        return false;
    // The outcome is kept instead of returned at once, so that the indexes are put back even after
    // a failed load. The rebuild writes into its own error object and cannot replace the reason
    // the load failed.
    const bool loaded = writeApplications(c, error);
    DbError rebuildError;
    const bool rebuilt = recreateIndexes(indexes, &rebuildError);
    // Only a rebuild that fails after a good load is reported from here. If both fail, the caller
    // gets the error of the load.
    if (loaded && !rebuilt)
        return setError(error, rebuildError);
    // Statistics for the planner, so that queries on the new rows take the plans they take on a
    // database that grew in use.
    // Keys were given above: every identity's counter is moved past its table's largest key, so
    // that the windows' first new rows take free keys.
    return loaded && rebuilt && writeMeetings(error) &&
           writeEvaluationRules(m_cn, m_options.location, error) && Migrator::syncIdentities(m_cn, error) &&
           analyzeOwnTables(error);
}

// On PostgreSQL, the tables of the database's own schema: an ANALYZE naming no table also takes
// the server's shared catalogs (its roles, its databases), and waits, until it gives up, for any
// session of any other database of the server that holds one of them, such as an ANALYZE there.
bool Generator::analyzeOwnTables(DbError* error)
{
    if (m_cn.engine() == Engine::SQLite)
        return m_cn.exec(QStringLiteral("ANALYZE"), {}, error);
    // The list of tables may rightly be NULL, when the schema holds none, so the error object
    // decides about failure and not the value.
    DbError e;
    const QVariant tables = m_cn.scalar(
        QStringLiteral("SELECT string_agg(format('%I.%I', n.nspname, c.relname), ', ' ORDER BY c.relname) "
                       "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')"),
        {}, &e);
    if (e.isError())
        return setError(error, e);
    // With no table there is nothing to do and the call succeeds. The guard also keeps a bare
    // ANALYZE from being sent, which would take in far more than the schema's own tables. Names
    // come quoted from format with %I, so they can be appended as they are.
    return tables.toString().isEmpty() ||
           m_cn.exec(QStringLiteral("ANALYZE ") + tables.toString(), {}, error);
}

namespace {

// Tables whose secondary indexes are dropped for the load. writeApplications also fills tables
// that are not listed, such as regAppChkLstDtls and regPBDtls; those keep their indexes
// throughout. A table added here has its indexes dropped and rebuilt without any other change.
const QStringList kLoadedTables = {
    QStringLiteral("regProcessing"),    QStringLiteral("regAppStatuses"),
    QStringLiteral("regfUDtls"),        QStringLiteral("regFUStaff"),
    QStringLiteral("regFUEquip"),       QStringLiteral("regTFURegShareholders"),
    QStringLiteral("regTFUregBank"),    QStringLiteral("regFUBusLocDtls"),
    QStringLiteral("regFUFinStatus"),   QStringLiteral("regFUFAssets"),
    QStringLiteral("regFUOffNService"), QStringLiteral("regFUReferees"),
    QStringLiteral("regFUSemDtls"),     QStringLiteral("regFUFirmexp")};

} // namespace

// Collects the name and the defining statement of each index before dropping it, as the statement
// is all that recreateIndexes has to build it again.
bool Generator::dropSecondaryIndexes(QList<QPair<QString, QString>>* indexes, DbError* error)
{
    QString sql;
    QVariantList values;
    QStringList marks;
    // Lower case on purpose: PostgreSQL folds unquoted names that way and lists them so in
    // pg_indexes, and the SQLite query lowers its side of the comparison.
    for (const QString& t : kLoadedTables) {
        marks << QStringLiteral("?");
        values << t.toLower();
    }
    // The name pattern limits the drop to indexes that begin with ix_; the escape is needed
    // because a bare underscore matches any character in LIKE. SQLite's automatic indexes behind
    // keys and unique constraints have no SQL text and cannot be dropped, so they are filtered out
    // too.
    if (m_cn.engine() == Engine::SQLite)
        sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                             "AND name LIKE 'ix!_%' ESCAPE '!' AND lower(tbl_name) IN (%1)");
    else
        sql = QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                             "AND indexname LIKE 'ix!_%' ESCAPE '!' AND tablename IN (%1)");
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, sql.arg(marks.join(QStringLiteral(", "))), values, error))
        return false;
    // The list is read to its end before the first DROP, since dropping changes the very catalogue
    // the query reads.
    while (q.next())
        indexes->append({q.value(0).toString(), q.value(1).toString()});
    // One transaction for all the drops: a failure returns ahead of the commit, so the set of
    // indexes is not left half dropped by a commit here.
    Transaction tx(m_cn);
    for (const auto& index : std::as_const(*indexes))
        if (!m_cn.exec(QStringLiteral("DROP INDEX %1").arg(index.first), {}, error))
            return false;
    return tx.commit(error);
}

// Runs the stored definitions as they are. An empty list is fine and leaves just an empty
// transaction.
bool Generator::recreateIndexes(const QList<QPair<QString, QString>>& indexes, DbError* error)
{
    Transaction tx(m_cn);
    for (const auto& index : indexes)
        if (!m_cn.exec(index.second, {}, error))
            return false;
    return tx.commit(error);
}

bool Generator::writeCodes(DbError* error)
{
    Transaction tx(m_cn);
    const QVariant loc = m_options.location, user = m_options.userId;
    const QVariant today = sqlDate(QDate::currentDate());
    // Classes and types are written only into empty tables, each judged by itself, so a database
    // that already has its own classes can still receive the types.
    const QVariant classes = m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regContrClass"), {}, error);
    if (!classes.isValid())
        return false;
    if (classes.toInt() == 0) {
        Batch insert(m_cn,
                     QStringLiteral("INSERT INTO regContrClass (cpLocCode, npClassId, vClassDesc, bActive, "
                                    "vfkUserId, dLast_Update_date)"),
                     QStringLiteral("(?, ?, ?, 'Y', ?, ?)"));
        for (int n = 1; n <= kContractorClasses; ++n)
            if (!insert.write({loc, n, QString::number(n), user, today}, error))
                return false;
        if (!insert.flush(error))
            return false;
    }
    const QVariant types = m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM regContrTypes"), {}, error);
    if (!types.isValid())
        return false;
    if (types.toInt() == 0) {
        Batch insert(m_cn,
                     QStringLiteral("INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, "
                                    "nMaxClasses, cActive, nMainTypeId, vfkUserId, dLast_update_date)"),
                     QStringLiteral("(?, ?, ?, ?, ?, 'Y', ?, ?, ?)"));
        for (const MainType& t : kTypes) {
            // A main type is stored with bSubtype 1 and nMainTypeId 0, its sub types with bSubtype
            // 0 and the id of the main type. Building thus gives row 1 pointing to 0, and rows 2
            // and 3 pointing to 1.
            if (!insert.write({loc, t.id, QString::fromLatin1(t.name), 1, kContractorClasses, 0, user, today},
                              error))
                return false;
            for (int s = 0; s < 2; ++s)
                if (!insert.write({loc, t.firstSubType + s, QString::fromLatin1(t.subTypes[s]), 0,
                                   kContractorClasses, t.id, user, today},
                                  error))
                    return false;
        }
        if (!insert.flush(error))
            return false;
    }
    // Runs inside the transaction opened above and opens none of its own, so these tables are
    // committed together with the classes and types.
    if (!writeOutsideTables(error))
        return false;
    return tx.commit(error);
}

bool Generator::writeOutsideTables(DbError* error)
{
    // Tables that other systems keep, filled only where they are empty: the currencies of the class
    // limits and of the financial requirements (code 1 is the board's country), and the factors
    // from which the requirements are derived, a row of each tag per class.
    const auto isEmpty = [&](const char* table, bool* empty) {
        const QVariant n =
            m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)), {}, error);
        *empty = n.isValid() && n.toInt() == 0;
        return n.isValid();
    };
    bool empty = false;
    if (!isEmpty("regCurrMast", &empty))
        return false;
    // Goes first because the rows of Country_Currency below use the same two currency codes.
    if (empty &&
        !m_cn.exec(QStringLiteral("INSERT INTO regCurrMast (pvCurrId) VALUES ('LKR'), ('USD')"), {}, error))
        return false;
    if (!isEmpty("Country_Currency", &empty))
        return false;
    if (empty &&
        !m_cn.exec(QStringLiteral("INSERT INTO Country_Currency (Currency_Code, Country_Curr_Code) VALUES "
                                  "('LKR', 1), ('USD', 2)"),
                   {}, error))
        return false;
    if (!isEmpty("regFinExpCal", &empty))
        return false;
    if (empty) {
        Batch insert(
            m_cn, QStringLiteral("INSERT INTO regFinExpCal (nfkClassId, nCalTag, nparam1, nparam2, nparam3)"),
            QStringLiteral("(?, ?, ?, ?, ?)"));
        // Two rows per class, told apart by nCalTag. The first is the same for every class; the
        // first parameter of the second falls from 7 in class 1 to 1 in class 7.
        for (int n = 1; n <= kContractorClasses; ++n)
            if (!insert.write({n, 1, 10, 20, 30}, error) ||
                !insert.write({n, 2, kContractorClasses + 1 - n, 40, 25}, error))
                return false;
        if (!insert.flush(error))
            return false;
    }
    return true;
}

bool Generator::writeContractors(GeneratorCounts* counts, DbError* error)
{
    // This step, the applications and the contractor events each have a stream of their own,
    // seeded with seed, seed + 1 and seed + 2. A draw added to one of them shifts what follows in
    // that step but leaves the other two as they were.
    QRandomGenerator r(m_options.seed);
    Transaction tx(m_cn);
    Batch insert(
        m_cn,
        QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, "
                       "nfkClassId, nfkCategoryId, bActive, nfkSubTypeId, dYearOfReg, nfkApplID)"),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 11)"));
    // One element more than there are contractors, because both lists are indexed by the
    // contractor number, which starts at 1. Element 0 stays empty, and the readers skip it.
    m_regNos = QVector<QString>(m_options.contractors + 1);
    m_names = QVector<QString>(m_options.contractors + 1);
    for (int i = 1; i <= m_options.contractors; ++i) {
        const MainType& t = kTypes[r.bounded(int(std::size(kTypes)))];
        // The contractor number at the end keeps the names apart, since 16 firm names and 5
        // suffixes give only 80 combinations.
        const QString name =
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromLatin1(pick(r, kFirms)), QString::fromLatin1(pick(r, kSuffix)))
                .arg(i);
        // Years run from 2000 to 2025. The day stops at 28 so that the date is valid in every
        // month.
        const QDate registered(2000 + r.bounded(26), 1 + r.bounded(12), 1 + r.bounded(28));
        // The running number is padded to five digits: contractor 42 registered in 2014 becomes
        // VEK/2014/00042.
        m_regNos[i] = QStringLiteral("VEK/%1/%2").arg(registered.year()).arg(i, 5, 10, QLatin1Char('0'));
        m_names[i] = name;
        // About one contractor in ten gets category 2 and one in twenty is inactive. Entries in
        // braces are evaluated from left to right, so the draws follow the order of the columns;
        // moving a column changes the generated data.
        if (!insert.write({m_options.location, m_regNos.at(i), i, name, t.id,
                           1 + r.bounded(kContractorClasses), r.bounded(10) == 0 ? 2 : 1,
                           r.bounded(20) == 0 ? 0 : 1, t.firstSubType + r.bounded(2), sqlDate(registered)},
                          error))
            return false;
        // Both counters rise here, but writeContractorEvents later raises registrations alone when
        // it adds second registrations.
        ++counts->contractors;
        ++counts->registrations;
    }
    return insert.flush(error) && tx.commit(error);
}

bool Generator::writeReportCodes(DbError* error)
{
    Transaction tx(m_cn);
    const auto empty = [&](const char* table, bool* isEmpty) {
        return tableIsEmpty(m_cn, table, isEmpty, error);
    };
    // Emptiness is tested before writeTempProfileCodes runs, because that function puts the
    // foreign region into the same table. Tested afterwards, the table would not look empty and
    // the home regions would be left out.
    bool none = false;
    if (!empty("region", &none))
        return false;
    // The countries first: every region lies in one.
    if (!writeTempProfileCodes(m_cn, error))
        return false;
    if (none) {
        Batch insert(m_cn, QStringLiteral("INSERT INTO region (Region_Code, Region_Name, Country_Code)"),
                     QStringLiteral("(?, ?, %1)").arg(kHomeCountry));
        for (int n = 1; n <= kRegions; ++n)
            if (!insert.write({n, QString::fromLatin1(kTowns[n - 1])}, error))
                return false;
        if (!insert.flush(error))
            return false;
    }
    if (!empty("regDocTypes", &none))
        return false;
    if (none) {
        // Document ids start at 1 and follow the order of kDocuments. The file movements draw from
        // 1 to the length of that array, so both grow together.
        Batch insert(m_cn, QStringLiteral("INSERT INTO regDocTypes (cpLocCode, npDocumentId, vDocDesc)"),
                     QStringLiteral("(?, ?, ?)"));
        for (int n = 0; n < int(std::size(kDocuments)); ++n)
            if (!insert.write({m_options.location, n + 1, QString::fromLatin1(kDocuments[n])}, error))
                return false;
        if (!insert.flush(error))
            return false;
    }
    if (!empty("Employee", &none))
        return false;
    if (none) {
        Batch insert(m_cn, QStringLiteral("INSERT INTO Employee (Emp_Code, SurName, other_name)"),
                     QStringLiteral("(?, ?, ?)"));
        // The surname changes with each employee and the other name after every eight, so employee
        // 1 is Kweka, Asha and employee 9 is Kweka, John. The pair would repeat only after 64
        // employees.
        for (int n = 1; n <= kEmployees; ++n)
            if (!insert.write(
                    {n, QString::fromLatin1(kSurnames[n % std::size(kSurnames)]),
                     QString::fromLatin1(kOtherNames[(n / std::size(kSurnames)) % std::size(kOtherNames)])},
                    error))
                return false;
        if (!insert.flush(error))
            return false;
    }
    return tx.commit(error);
}

bool Generator::writeIntakeCodes(DbError* error)
{
    const QVariant loc = m_options.location, user = m_options.userId;
    const QVariant today = sqlDate(QDate::currentDate());
    Transaction tx(m_cn);
    const auto empty = [&](const char* table, bool* isEmpty) {
        return tableIsEmpty(m_cn, table, isEmpty, error);
    };
    bool none = false;
    if (!empty("tblControlId", &none))
        return false;
    if (none) {
        // Writes one numbering definition for each main type and module, eight rows in all. The
        // last number issued is set to the number of applications: with 100,000 of them the
        // references end at 100000, and the next one taken from the definition can follow on.
        Batch insert(
            m_cn,
            QStringLiteral("INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, "
                           "nPrePostFix, vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, "
                           "nLastIncreNo, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, 'T', ?, ?, 3, ?, ?, 1, '000001', ?, ?, ?)"));
        for (int t = 0; t < int(std::size(kTypes)); ++t)
            for (const auto& [module, table] :
                 {std::pair{"REG", "regProcessing"}, std::pair{"TMP", "regTemporary"}})
                if (!insert.write({loc, kTypes[t].id, QString::fromLatin1(module), QString::fromLatin1(table),
                                   m_options.location + QLatin1Char('-'), QString::fromLatin1(kTypeCodes[t]),
                                   // the numbers of the generated applications are taken
                                   m_options.applications, user, today},
                                  error))
                    return false;
        if (!insert.flush(error))
            return false;
    }
    if (!empty("regCheckList", &none))
        return false;
    if (none) {
        // cDistCrit is 'N' here, while writeEvaluationRules sets it to 'Y' for the groups that
        // carry marks, so this group stays apart from the scored ones. The group is written before
        // its items, which name it.
        if (!m_cn.exec(QStringLiteral("INSERT INTO regCritGrpMstr (npCritGrpId, cpLocCode, vCritGrpName, "
                                      "cChkLstGrp, cDistCrit, vfkUserId, dLast_Update_date) VALUES (?, ?, "
                                      "'documents', 'Y', 'N', ?, ?)"),
                       {kChecklistGroup, loc, user, today}, error))
            return false;
        for (int k = 0; k < int(std::size(kChecklistItems)); ++k)
            if (!m_cn.exec(
                    QStringLiteral("INSERT INTO regCritGrpDtl (npCritDtlID, cpLocCode, nfkCritGrpId, "
                                   "vCritDetlDesc) VALUES (?, ?, ?, ?)"),
                    {kChecklistItems[k], loc, kChecklistGroup, QString::fromLatin1(kChecklistItemNames[k])},
                    error))
                return false;
        Batch header(m_cn,
                     QStringLiteral("INSERT INTO regCheckList (cpLocCode, npChkListId, nfkApplTypeId, "
                                    "nfkCategoryId, nfkCritgrpId, dWef_date, vfkUserId, dLast_Update_date)"),
                     QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)"));
        Batch mark(m_cn,
                   QStringLiteral("INSERT INTO regCheckListDtl (cpLocCode, npChkListDtlId, nfkChkListId, "
                                  "nfkCritDtlId, nfkClassId, bActive, vfkUserId, dLast_Update_date)"),
                   QStringLiteral("(?, ?, ?, ?, ?, 'Y', ?, ?)"));
        // Headers fill far more slowly than marks. When the hundredth mark forces a flush only
        // five headers are waiting, well short of a full batch, and without this link the marks
        // would arrive before the headers they name.
        mark.refersTo(&header);
        qint64 id = 0;
        // The four application types are the ones writeApplications draws. With two categories
        // each they make 8 checklists, and 3 items in 7 classes give every checklist 21 marks, 168
        // altogether.
        for (int applType : {11, 12, 13, 15})
            for (int category : {1, 2}) {
                if (!header.write({loc, ++id, applType, category, kChecklistGroup, sqlDate(QDate(2000, 1, 1)),
                                   user, today},
                                  error))
                    return false;
                // Starts again for every checklist, so npChkListDtlId runs from 1 to 21 and
                // identifies a mark only together with the checklist id.
                int serial = 0;
                for (int item : kChecklistItems)
                    for (int cls = 1; cls <= kContractorClasses; ++cls)
                        if (!mark.write({loc, ++serial, id, item, cls, user, today}, error))
                            return false;
            }
        // Also writes the headers still waiting: 68 marks are left over from the full statement,
        // and flushing them sends the parent's rows first.
        if (!mark.flush(error))
            return false;
    }
    if (!empty("regAfterInspCritGrpDtl", &none))
        return false;
    if (none)
        for (const auto& [group, name] : kAfterInspectionItems)
            if (!m_cn.exec(
                    QStringLiteral("INSERT INTO regAfterInspCritGrpDtl (cpLocCode, nfkCritGrpID, "
                                   "vCritGrpDtlDesc, vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?)"),
                    {loc, group, QString::fromLatin1(name), user, today}, error))
                return false;
    return tx.commit(error);
}

bool Generator::writeContractorEvents(GeneratorCounts* counts, DbError* error)
{
    // The events have their own stream, so contractors and applications do not change when this
    // step draws more or less.
    QRandomGenerator r(m_options.seed + 2);
    const QVariant loc = m_options.location, user = m_options.userId;
    const QVariant today = sqlDate(QDate::currentDate());
    Transaction tx(m_cn);
    Batch events(
        m_cn,
        QStringLiteral("INSERT INTO regCtrStatuses (cpLocCode, vpRegNoId, npCtrId, VRemarks, "
                       "npCtrStatusID, dStatus_date, vDocRefNo, nAmount, vfkUserId, dLast_Update_date)"),
        QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"));
    Batch opportunities(m_cn,
                        QStringLiteral("INSERT INTO rndarfWkopp (npCtrId, dProjStartDate, dProjActDate)"),
                        QStringLiteral("(?, ?, ?)"));
    // Copies a registration inside the database and replaces just the number, the class and the
    // active flag. It is prepared once and run for every fifth contractor; the fourth value bound
    // is the number of the registration to copy.
    QSqlQuery copy(m_cn.database());
    if (!copy.prepare(
            QStringLiteral("INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, "
                           "nfkTypeId, nfkClassId, nfkCategoryId, bActive, nfkSubTypeId, dYearOfReg, "
                           "nfkApplID) SELECT cpLocCode, ?, npCtrId, vCtrName, nfkTypeId, ?, "
                           "nfkCategoryId, ?, nfkSubTypeId, dYearOfReg, nfkApplID FROM regContractors "
                           "WHERE vpRegNoId = ?")))
        return setError(error, DbError::fromSql(copy.lastError(), m_cn.engine()));
    // Starts at 1 because element 0 of m_regNos belongs to no contractor.
    for (int i = 1; i < m_regNos.size(); ++i) {
        const QString& regNo = m_regNos.at(i);
        // A second registration in another class; every other one is no longer active.
        if (i % 5 == 0) {
            // Contractor 5 gets an active second registration whose number ends in /2, contractor
            // 10 an inactive one. The class is drawn without regard to the first, so it can turn
            // out the same.
            if (!m_cn.execPrepared(copy,
                                   {regNo + QStringLiteral("/2"), 1 + r.bounded(kContractorClasses),
                                    i % 10 == 0 ? 0 : 1, regNo},
                                   error))
                return false;
            ++counts->registrations;
        }
        const QDate first(2012 + r.bounded(12), 1 + r.bounded(12), 1 + r.bounded(28));
        // Gathers the contractor's events in order of date. Every tenth contractor has 15 and then
        // 20 within 60 to 149 days; the later event, 400 or 200 days after the first date, falls
        // after both.
        QList<QPair<int, QDate>> happened;
        if (i % 10 == 0)
            happened << qMakePair(15, first) << qMakePair(20, first.addDays(60 + r.bounded(90)));
        // The multiples of 15 are tested first, so contractor 60 gets event 30 and not 25.
        // Contractor 30 ends up with 15, 20 and 30, contractor 20 with 15, 20 and 25, and
        // contractor 15 with 30 alone.
        if (i % 15 == 0)
            happened << qMakePair(30, first.addDays(400));
        else if (i % 20 == 0)
            happened << qMakePair(25, first.addDays(200));
        for (const auto& [code, day] : std::as_const(happened)) {
            if (!events.write({loc, regNo, i, QStringLiteral("event %1").arg(code), code, sqlDate(day),
                               QStringLiteral("EV/%1/%2").arg(i).arg(code), user, today},
                              error))
                return false;
            ++counts->statusEvents;
        }
        if (i % 20 == 0) {
            // The draw stands in the loop's start and is made once, which gives one to three rows.
            // About a quarter of them have no actual date; the others have one 200 to 699 days
            // after the start.
            for (int k = 1 + r.bounded(3); k > 0; --k) {
                const QDate start(2010 + r.bounded(15), 1 + r.bounded(12), 1 + r.bounded(28));
                if (!opportunities.write(
                        {i, sqlDate(start),
                         r.bounded(4) == 0 ? QVariant() : sqlDate(start.addDays(200 + r.bounded(500)))},
                        error))
                    return false;
                ++counts->opportunities;
            }
        }
    }
    // Both batches still hold rows at this point, and rows not flushed before the commit would be
    // lost without an error.
    return events.flush(error) && opportunities.flush(error) && tx.commit(error);
}

bool Generator::writeMeetings(DbError* error)
{
    Transaction tx(m_cn);
    Batch insert(
        m_cn,
        QStringLiteral("INSERT INTO regMBMeet (cpLocCode, dMeetDate, cpMeetType, vMeetDtls, vfkUserId)"),
        QStringLiteral("(?, ?, ?, ?, ?)"));
    // The days were gathered while the applications were written, which is why this step follows
    // them. Type 'M' is a management meeting, and any other value is written as a board meeting.
    for (const auto& [day, type] : std::as_const(m_meetings))
        if (!insert.write({m_options.location, sqlDate(day), QString(type),
                           type == QLatin1Char('M') ? QStringLiteral("Management meeting")
                                                    : QStringLiteral("Board meeting"),
                           m_options.userId},
                          error))
            return false;
    return insert.flush(error) && tx.commit(error);
}

// Writes the applications with all their detail rows, one transaction per batch. For each
// application the main row, the status path and the profile come first, then whatever depends on
// its type or stage, then the details that every application has. Several later values rest on
// draws made at the top of the loop, so the order of the draws is part of the result.
bool Generator::writeApplications(GeneratorCounts* counts, DbError* error)
{
    QRandomGenerator r(m_options.seed + 1);
    const QVariant loc = m_options.location, user = m_options.userId;
    const QDateTime stamp = QDateTime::currentDateTime();
    // bounded needs a range of at least one. With no contractors at all each application goes to
    // number 1, which has no entry in m_regNos or m_names; the size checks further down cover that
    // case.
    const int contractors = qMax(1, m_options.contractors);
    // Declared outside the batch loop, like the counters and sets below, so that numbering and the
    // once-per-contractor rules carry on from one batch to the next.
    QHash<int, int> serials; // applications so far per contractor
    QHash<int, int> carried; // per contractor: 1 its upgrading, 2 its review carries the registration number
    QSet<int> tempProfiled;  // contractors whose temporary registration profile is written
    qint64 staffSno = 0, equipSno = 0, holderSno = 0, placeSno = 0, projectSno = 0;
    // Meeting rows may exist although there are no applications, so their numbers continue after
    // the largest one found. On an empty table MAX is NULL, which turns into 0.
    const QVariant lastMeetRow =
        m_cn.scalar(QStringLiteral("SELECT MAX(npSNo) FROM regMBMeetDtls"), {}, error);
    // NULL is a normal answer to MAX, so failure is read from the error object and not from the
    // value.
    if (error && *error)
        return false;
    qint64 meetSno = lastMeetRow.toLongLong();

    // batchSize must be above zero, as it is the step of the loop. With 2,500 applications and a
    // batch size of 1,000 the ranges are 0 to 999, 1000 to 1999 and 2000 to 2499.
    for (int start = 0; start < m_options.applications; start += m_options.batchSize) {
        Transaction tx(m_cn);
        // In this and the following batches, columns with the same value in every row are literals
        // in the row pattern. The lists passed to write skip them, so a literal turned into a
        // question mark needs a new entry at the same place in that list.
        Batch application(
            m_cn,
            QStringLiteral("INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, "
                           "dAppRecptDate, nTypeId, npApplTypeId, nClassApplied, nClassApproved, "
                           "nCategoryId, bManualRecpt, vReceiptNo, vAppAddress, vRemarks, vfkUserId, "
                           "dLast_Update_Date, nSubTypeId, dApprovedDate)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 'NA', ?, ?, ?, ?)"));
        // The column order differs from regProcessing: nfkApplID takes the application type and
        // stands before npRegProcId, which takes the contractor's serial. Both are small integers,
        // so a swap would go unnoticed. This batch also fills sooner than that of the
        // applications, and its rows can be sent before the application they belong to.
        Batch status(
            m_cn,
            QStringLiteral(
                "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, "
                "dStatus_date, vDocRefNo, nAmount, vRemarks, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 0, 'NA', ?, ?)"));
        Batch profile(
            m_cn,
            QStringLiteral("INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, "
                           "nCategoryId, vPostalAdd, vTownVill, vTelePhone, vEmail, nRegCap, "
                           "nPaidUpCap, nYearofReg, nCashinBank, vfkUserId, dLast_Update_date, nRegionID, "
                           "vCompRegStatus, vCertIncNo, dDateOfIncorp, nUpgrdClass, vBusLicNo, vPlaceissued, "
                           "dIssue_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Limited', ?, ?, ?, ?, ?, ?)"));
        // %1 stands in two places, for the head office's country and the second country column,
        // and one arg call fills both.
        Batch tempProfile(
            m_cn,
            QStringLiteral(
                "INSERT INTO regTempregprofile (cpLocCode, npCtrId, vPostaladd_HO, vTownVill_HO, "
                "nCountryId_HO, nRegionId_HO, vTelePhone_HO, vEmail, vPhysicalAdd_LO, vTownVill_LO, "
                "nRegionID_LO, vRepName, vCertIncNo, nCountryId, vCertCompNo, dCertCompDate, "
                "vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, %1, %2, ?, ?, ?, ?, ?, ?, ?, %1, ?, ?, ?, ?)")
                .arg(kForeignCountry)
                .arg(kForeignRegion));
        Batch tempProject(
            m_cn,
            QStringLiteral(
                "INSERT INTO regTempregCtrprj (cpLocCode, npCtrId, npRegProcId, vProjName, vWorkScope, "
                "nfkLocCode, nContVal, vCurrencyType, vAwardAuth, dProjStDate, dProjExpDate, vClient, "
                "vfkUserID, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, 'Construction of offices', ?, ?, 'USD', 'Ministry of Works', ?, ?, "
                           "'City council', ?, ?)"));
        Batch checklist(
            m_cn,
            QStringLiteral("INSERT INTO regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo, "
                           "nfkCritDtlId, bSubmitted, dSub_Date, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Batch movement(
            m_cn,
            QStringLiteral("INSERT INTO regFileMvmtDtls (dSent_Date, nfkSenderId, vSenderRemarks, "
                           "nfkSentto, dRecd_Date, vRemarks, cpLocCode, vRefNo, nDocumentID, vfkUserId, "
                           "dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Batch meeting(m_cn,
                      QStringLiteral("INSERT INTO regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType, nCtrId, "
                                     "nClassApplied, nClassApproved, nDecision, vRemarks, npSNo, nRegProcID, "
                                     "vfkUserID, dLast_Update_Date)"),
                      QStringLiteral("(?, ?, ?, ?, ?, ?, 1, 'NA', ?, ?, ?, ?)"));
        // The position id, the qualification id and the registration number are left out on
        // purpose: writeEvaluationRules sets them for all staff rows after the load.
        Batch staff(
            m_cn,
            QStringLiteral(
                "INSERT INTO regFUStaff (npSno, cpLocCode, vStaffName, vPosition, nTotExp, nNoYrs, "
                "cPermanent, npCtrId, vfkRefNo, nfkApplID, cWkExpStatus, vkfUserId, dLast_Update_date, "
                "nCountryId)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?, 'N', ?, ?, %1)").arg(kHomeCountry));
        // nCritGrpDtlID stays NULL here. That is how the closing update of writeEvaluationRules
        // recognises the machines to which it has to give an item and an age.
        Batch equipment(
            m_cn,
            QStringLiteral("INSERT INTO regFUEquip (npSNo, npctrid, cpLocCode, vEqpType, vEqpModel, nQty, "
                           "cOwned, nActualQty, vfkRefNo, nfkApplId, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?, ?, ?)"));
        // Goes to the same table as the machines, but with its item already set, so the later
        // update passes these rows over. A separate batch is needed because the column list
        // differs.
        Batch safetyGear(
            m_cn,
            QStringLiteral(
                "INSERT INTO regFUEquip (npSNo, npctrid, cpLocCode, nCritGrpDtlID, vEqpType, vEqpModel,"
                " nQty, cOwned, nActualQty, vfkRefNo, nfkApplId, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 'Y', ?, ?, ?, ?, ?)"));
        // Each of the two holders has 50 as its share percentage and 500 shares, so the pair makes
        // up the whole of the firm.
        Batch holder(
            m_cn,
            QStringLiteral("INSERT INTO regTFURegShareholders (npSno, cpLocCode, npCtrId, vfkRefNo, "
                           "nApplTypeID, vFname, vMname, vSurName, cTechDir, nPerShares, nNoOfShares, "
                           "vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, '', ?, ?, 50, 500, ?, ?)"));
        // A temporary application's directors' biodata: born, living and posted abroad, as the
        // biodata window asks for it.
        Batch directorBiodata(
            m_cn,
            QStringLiteral(
                "INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo, dBirthDate, vBirthPlace, "
                "nCountryId, vHouseNo, vStreet, nRACountryID, nRACity, vTelNo, vPoBoxNo, "
                "nPoCountryId, nPoCityId, vPPortNo, dPPortIDate, dPPortVDate, nIssuePlace, "
                "vPermitNo, cQualified, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, 'Abroad', %1, ?, 'Harbour Road', %1, %2, ?, ?, %1, %2, ?, ?, ?, "
                           "%2, ?, 'Y', ?, ?)")
                .arg(kForeignCountry)
                .arg(kForeignRegion));
        // A biodata row repeats the npSno of its shareholder. Local and foreign biodata both name
        // the same parent, so whichever fills up first sends the waiting holders ahead of its own
        // rows.
        directorBiodata.refersTo(&holder);
        // The biodata of a local application's technical director, found qualified, as the
        // inspection asks of every contractor: born and living at home.
        Batch localDirectorBiodata(
            m_cn,
            QStringLiteral(
                "INSERT INTO regPBDtls (cpLocCode, npCtrId, npSno, vfkRefNo, dBirthDate, vBirthPlace, "
                "nCountryId, vHouseNo, vStreet, nRACountryID, nRACity, vTelNo, vPoBoxNo, "
                "nPoCountryId, nPoCityId, vPPortNo, cQualified, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, %1, ?, 'Main Road', %1, ?, ?, ?, %1, ?, 'NA', 'Y', ?, ?)")
                .arg(kHomeCountry));
        localDirectorBiodata.refersTo(&holder);
        // The other detail tables: a row or two of each for every application, drawn from the
        // application's number alone (no draw of the random stream).
        const QString stampText = sqlDateTime(stamp).toString();
        Batch bank(m_cn,
                   QStringLiteral("INSERT INTO regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID, "
                                  "vBankName, vBankAdd1, vBankAdd2, vBankAdd3, vBankAdd4, vfkUserID, "
                                  "dLast_Update_date)"),
                   QStringLiteral("(?, ?, ?, ?, ?, 'P.O. Box 1', 'NA', 'NA', 'NA', ?, ?)"));
        Batch place(
            m_cn,
            QStringLiteral("INSERT INTO regFUBusLocDtls (npSno, cpLocCode, npCtrId, vRefNo, nfkApplID, "
                           "nLocId, vLocAdd1, vLocAdd2, vLocAdd3, vLocAdd4, nfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, 'Main Road', 'NA', 'NA', 'NA', ?, ?)"));
        Batch turnover(m_cn,
                       QStringLiteral("INSERT INTO regFUFinStatus (cpLocCode, npCtrId, vfkRefNo, nfkApplId, "
                                      "nYearDate, nTurnOver, vRemarks, vfkUserId, dLast_Update_date)"),
                       QStringLiteral("(?, ?, ?, ?, ?, ?, 'NA', ?, ?)"));
        Batch asset(
            m_cn,
            QStringLiteral("INSERT INTO regFUFAssets (cpLocCode, npCtrId, vfkRefNo, nfkApplID, vAssetName, "
                           "nAssetVal, vDocDtls, vfkUserID, dLast_update_date)"),
            QStringLiteral("(?, ?, ?, ?, 'Office building', ?, 'Title deed', ?, ?)"));
        Batch office(m_cn,
                     QStringLiteral("INSERT INTO regFUOffNService (cpLocCode, npCtrId, vfkRefNo, nfkApplId, "
                                    "nCritGrpDtlID, nSize, nRooms, nActualSize, nActualRooms, vfkUserId, "
                                    "dLast_Update_Date)"),
                     QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        Batch referee(
            m_cn,
            QStringLiteral("INSERT INTO regFUReferees (cpLocCode, npCtrID, vfkRefNo, nfkApplId, nfkClassID, "
                           "vRefName, vRefRegNo, vRefAdd, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 'P.O. Box 2', ?, ?)"));
        Batch seminar(
            m_cn,
            QStringLiteral("INSERT INTO regFUSemDtls (cpLocCode, npCtrId, vfkRefNo, nfkApplId, vSemTheme, "
                           "nSemYear, vSemOrg, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, 'Site safety', ?, 'The board', ?, ?)"));
        Batch project(
            m_cn,
            QStringLiteral("INSERT INTO regFUFirmexp (npProjSno, cpLocCode, npCtrId, vpRefNo, nfkApplId, "
                           "vProjName, nLocId, cMainCtr, vClntName, vClntAdd, nfkClientClassRec, "
                           "vConDtls, nfkConsClassRec, nOrigSum, nFinSum, dProjStdate, dProjendate, "
                           "nExtDays, vRemarks, vfkUserId, dLast_Update_date)"),
            QStringLiteral("(?, ?, ?, ?, ?, ?, 1, 'Y', 'City council', 'P.O. Box 3', ?, 'Consulting "
                           "Engineers', ?, ?, ?, ?, ?, 0, 'NA', ?, ?)"));
        // The last batch may be shorter than the others.
        const int end = qMin(m_options.applications, start + m_options.batchSize);
        for (int i = start; i < end; ++i) {
            // Contractors are drawn with equal chance, so some may have no application while
            // others have many.
            const int ctr = 1 + r.bounded(contractors);
            const int serial = ++serials[ctr];
            // A contractor's first application is of type 11. Later ones are of type 13 in one
            // case out of ten, and the rest split evenly between 12 and 15. The number of draws
            // depends on the branch taken.
            const int type = serial == 1 ? 11 : (r.bounded(10) == 0 ? 13 : (r.bounded(2) ? 12 : 15));
            // Has to remain a reference into kTypes: the position of the type's code is worked out
            // below as &t - kTypes, which a copy would break.
            const MainType& t = kTypes[r.bounded(int(std::size(kTypes)))];
            // Covers 4,000 days from the start of 2015, which ends in December 2025.
            const QDate received = QDate(2015, 1, 1).addDays(r.bounded(4000));
            // A contractor's first upgrading and first review carry its registration number.
            const int carries = type == 12 ? 1 : (type == 15 ? 2 : 0);
            // The two kinds are kept as bits: after the first upgrading the contractor's value is
            // 1, and after the first review as well it is 3. A second upgrading finds its bit set
            // and takes a reference of its own.
            const bool carried_ = carries && !(carried.value(ctr) & carries) && ctr < m_regNos.size();
            if (carried_)
                carried[ctr] |= carries;
            // The firm's name is the registered contractor's, so that the register and its
            // applications name one firm (the names drawn keep the random stream as it was).
            const QString drawnName =
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromLatin1(pick(r, kFirms)), QString::fromLatin1(pick(r, kSuffix)))
                    .arg(ctr);
            // The drawn name serves only when the contractor has no entry in m_names.
            const QString name = ctr < m_names.size() ? m_names.at(ctr) : drawnName;
            const int classApplied = 1 + r.bounded(kContractorClasses);
            // Any other reference is the one the office's definition of the main type issued: the
            // prefix and the class applied for, the running number, the year and the type's code
            // (and a temporary registration's month and year), so that a change of class renames
            // it as the program renames the references it issues.
            QString ref = carried_ ? m_regNos.at(ctr)
                                   : QStringLiteral("%1-%2/%3/%4/%5")
                                         .arg(m_options.location)
                                         .arg(classApplied)
                                         .arg(i + 1, 6, 10, QLatin1Char('0'))
                                         .arg(received.year())
                                         .arg(QString::fromLatin1(kTypeCodes[&t - kTypes]));
            // The month is not padded and the year has two digits, so a temporary registration
            // received in March 2021 ends in /3/21 after the type's code.
            if (!carried_ && type == 13)
                ref += QStringLiteral("/%1/%2")
                           .arg(received.month())
                           .arg(received.year() % 100, 2, 10, QLatin1Char('0'));
            // Equal chances for the seven stages, so about one application in seven reaches the
            // last one and counts as decided.
            const int stage = r.bounded(int(std::size(kPath))); // how far along the path
            const bool decided = stage == int(std::size(kPath)) - 1;
            // A decided application cannot go stale, and because of the short-circuit it does not
            // use up a draw here either.
            const bool stale = !decided && r.bounded(8) == 0;
            // The class approved is the one applied for or the next number up, capped at 7: class
            // 3 gives 3 or 4, and class 7 remains 7. It is NULL while there is no decision.
            const QVariant approvedClass =
                decided ? QVariant(qMin(kContractorClasses, classApplied + r.bounded(2))) : QVariant();
            const QDate approved = decided ? received.addDays(60 + r.bounded(120)) : QDate();
            // A temporary registration is a foreign contractor's.
            const int drawnCategory = r.bounded(10) == 0 ? 2 : 1;
            // The category is drawn even for type 13, where it is then overruled, so that the
            // later draws do not depend on this choice.
            const int category = type == 13 ? 2 : drawnCategory;
            if (!application.write({loc, ctr, serial, ref, name, sqlDate(received), t.id, type, classApplied,
                                    approvedClass, category, QStringLiteral("R%1").arg(i + 1),
                                    QStringLiteral("P.O. Box %1, %2")
                                        .arg(100 + r.bounded(9000))
                                        .arg(QString::fromLatin1(pick(r, kTowns))),
                                    user, sqlDateTime(stamp), t.firstSubType + r.bounded(2),
                                    decided ? sqlDate(approved) : QVariant()},
                                   error))
                return false;
            ++counts->applications;
            QDate day = received;
            // Filled up to the stage reached; the entries beyond it remain invalid dates. The
            // checklist and meeting rows below therefore test the stage before they read an entry.
            QDate stageDays[std::size(kPath)];
            for (int s = 0; s <= stage; ++s) {
                stageDays[s] = day;
                const QString doc = s == 0 ? QStringLiteral("R%1").arg(i + 1) : QStringLiteral("NA");
                if (!status.write(
                        {loc, ctr, type, serial, kPath[s], sqlDate(day), doc, user, sqlDateTime(stamp)},
                        error))
                    return false;
                ++counts->statuses;
                // Each step comes 3 to 22 days after the one before. Received on 1 March with
                // draws of 5 and 0, the application reaches stage 1 on 9 March and stage 2 on 12
                // March. After the loop `day` is already past the last status.
                day = day.addDays(3 + r.bounded(20));
            }
            // Closes the path with status 45, at least 183 days after the last status, because
            // `day` was moved on once more at the end of the loop. Its document reference is the
            // application's own.
            if (stale) {
                if (!status.write({loc, ctr, type, serial, 45, sqlDate(day.addDays(180)), ref, user,
                                   sqlDateTime(stamp)},
                                  error))
                    return false;
                ++counts->statuses;
            }
            // From 1 to 500 million in whole millions, so the half and the quarter taken from it
            // below are exact.
            const qint64 capital = 1000000LL * (1 + r.bounded(500));
            // The year of registration lies 0 to 19 years before the receipt and the incorporation
            // 20 years before it, so the incorporation comes first. Class, licence number, place
            // and issue date are filled for upgradings and reviews and are NULL for the other
            // types.
            if (!profile.write({loc, ctr, ref, type, r.bounded(10) == 0 ? 2 : 1,
                                QStringLiteral("P.O. Box %1").arg(100 + r.bounded(9000)),
                                QString::fromLatin1(pick(r, kTowns)),
                                QStringLiteral("+255 22 %1").arg(1000000 + r.bounded(8999999)),
                                QStringLiteral("info%1@example.com").arg(ctr), capital, capital / 2,
                                received.year() - r.bounded(20), capital / 4, user, sqlDate(received),
                                1 + r.bounded(kRegions),
                                // The registration status, certificate and dates the applicant window
                                // asks for, and an upgrading's or review's class and licence (no draw).
                                QStringLiteral("CI-%1").arg(ctr), sqlDate(QDate(received.year() - 20, 1, 1)),
                                carries ? QVariant(classApplied) : QVariant(),
                                carries ? QVariant(QStringLiteral("BL-%1").arg(i + 1)) : QVariant(),
                                carries ? QVariant(QString::fromLatin1(kTowns[i % kRegions])) : QVariant(),
                                carries ? sqlDate(received.addYears(-1)) : QVariant()},
                               error))
                return false;
            ++counts->profiles;
            // A foreign contractor's temporary registration: the company profile of its head office,
            // one per contractor at the location, drawn from the application's number alone.
            if (type == 13 && category == 2 && !tempProfiled.contains(ctr)) {
                // Marks the contractor in the set that outlives the batch, so a second temporary
                // application, even in a later batch, does not add another profile for the same
                // contractor.
                tempProfiled.insert(ctr);
                if (!tempProfile.write({loc, ctr, QStringLiteral("P.O. Box %1").arg(1000 + i % 9000),
                                        QStringLiteral("Abroad %1").arg(1 + i % 50),
                                        QStringLiteral("+44 20 %1").arg(7000000 + i),
                                        QStringLiteral("office%1@example.com").arg(ctr),
                                        QStringLiteral("%1 Harbour Road").arg(1 + i % 200),
                                        QString::fromLatin1(kTowns[i % kRegions]), 1 + i % kRegions,
                                        QStringLiteral("Representative %1").arg(ctr),
                                        QStringLiteral("INC-%1").arg(ctr), QStringLiteral("CC-%1").arg(ctr),
                                        sqlDate(received.addYears(-5)), user, stampText},
                                       error))
                    return false;
                ++counts->tempProfiles;
            }
            // The contracted project a temporary registration is for, as its window asks for it
            // (no draw of the random stream).
            if (type == 13) {
                if (!tempProject.write({loc, ctr, serial, QStringLiteral("Project %1").arg(i + 1),
                                        1 + i % kRegions, 5000000 + i, sqlDate(received),
                                        sqlDate(received.addYears(2)), user, stampText},
                                       error))
                    return false;
            }
            // Checklist answers once the checklist is complete; now and then an item not handed in.
            if (stage >= 1) {
                // Items are numbered from 1 within the application, and about one in six is marked
                // as not handed in. Both dates are those of stage 1, the moment the checklist was
                // complete.
                for (int k = 0; k < int(std::size(kChecklistItems)); ++k) {
                    if (!checklist.write({loc, ctr, serial, k + 1, kChecklistItems[k],
                                          r.bounded(6) == 0 ? 0 : 1, sqlDate(stageDays[1]), user,
                                          sqlDate(stageDays[1])},
                                         error))
                        return false;
                    ++counts->checklist;
                }
            }
            // Every tenth file moves between two employees; some are not received yet.
            if (i % 10 == 0) {
                // Sent 2 to 11 days after the receipt. Four files out of five arrive, 1 to 5 days
                // later; for the rest the date of receipt and the remark stay NULL.
                const QDate sent = received.addDays(2 + r.bounded(10));
                const bool arrived = r.bounded(5) != 0;
                if (!movement.write({sqlDate(sent), 1 + r.bounded(kEmployees), QStringLiteral("for action"),
                                     1 + r.bounded(kEmployees),
                                     arrived ? sqlDate(sent.addDays(1 + r.bounded(5))) : QVariant(),
                                     arrived ? QVariant(QStringLiteral("received")) : QVariant(), loc, ref,
                                     1 + r.bounded(int(std::size(kDocuments))), user, sqlDate(sent)},
                                    error))
                    return false;
                ++counts->movements;
            }
            // The management meeting of the decision at 30 and the board meeting of the one at 40.
            for (const auto& [at, type] : {qMakePair(4, QChar(u'M')), qMakePair(6, QChar(u'B'))}) {
                // The numbers are positions in kPath: 4 is status 30 and 6 is status 40. Stages 4
                // and 5 give a management meeting alone, stage 6 gives both. Inside this loop
                // `type` is the kind of meeting and hides the application type.
                if (stage < at)
                    continue;
                if (!meeting.write({loc, sqlDate(stageDays[at]), QString(type), ctr, classApplied,
                                    approvedClass, ++meetSno, serial, user, sqlDateTime(stamp)},
                                   error))
                    return false;
                // Only the day and the kind are kept, as decisions on many applications can fall
                // to the same meeting. writeMeetings makes the meeting rows from them once the
                // load is over.
                m_meetings.insert(qMakePair(stageDays[at], type));
                ++counts->meetings;
            }
            // Two shareholders, the same two persons in every application of a contractor; the
            // first is the technical director. No draw of the random stream: the rest of the
            // data stays as it was.
            for (int k = 0; k < 2; ++k) {
                // The names depend on the contractor number alone, which keeps the persons the
                // same across applications, while holderSno gives each row a new key. The biodata
                // below reads holderSno after this increment, so it must come after this write and
                // before the next holder.
                if (!holder.write({++holderSno, loc, ctr, ref, type,
                                   QString::fromLatin1(kFirms[(ctr + k) % int(std::size(kFirms))]),
                                   QStringLiteral("Holder %1-%2").arg(ctr).arg(k + 1),
                                   k == 0 ? QStringLiteral("Y") : QStringLiteral("N"), user,
                                   sqlDateTime(stamp)},
                                  error))
                    return false;
                ++counts->shareholders;
                if (type == 13) {
                    // The passport was issued two years before the receipt and is valid for ten,
                    // so eight years are left when the application arrives.
                    const QDate issued = received.addYears(-2);
                    // Both directors of a temporary application get biodata, with telephone
                    // numbers kept apart by i * 2 + k. Birth years run from 1960 to 1989 by
                    // contractor, with 1 January for the first director and 1 February for the
                    // second.
                    if (!directorBiodata.write(
                            {loc, ctr, holderSno, ref, sqlDate(QDate(1960 + ctr % 30, 1 + k, 1)),
                             QString::number(1 + i % 200),
                             QStringLiteral("+44 20 %1").arg(8000000 + i * 2 + k),
                             QStringLiteral("P.O. Box %1").arg(2000 + i % 9000),
                             QStringLiteral("PP-%1-%2").arg(ctr).arg(k + 1), sqlDate(issued),
                             sqlDate(issued.addYears(10)), QStringLiteral("WP-%1-%2").arg(ctr).arg(k + 1),
                             user, stampText},
                            error))
                        return false;
                    ++counts->otherDetails;
                } else if (k == 0) {
                    // Serves both as region code and, less one, as index into kTowns, so the place
                    // of birth and the region codes name the same town.
                    const int town = 1 + i % kRegions;
                    if (!localDirectorBiodata.write(
                            {loc, ctr, holderSno, ref, sqlDate(QDate(1960 + ctr % 30, 1, 1)),
                             QString::fromLatin1(kTowns[town - 1]), QString::number(1 + i % 200), town,
                             QStringLiteral("+255 22 %1").arg(2000000 + i),
                             QStringLiteral("P.O. Box %1").arg(3000 + i % 9000), town, user, stampText},
                            error))
                        return false;
                    ++counts->otherDetails;
                }
            }
            for (int k = 0; k < 2; ++k) {
                const int years = 1 + r.bounded(30);
                // Years with the firm are capped by the total years of experience. The two rows
                // take consecutive numbers, one odd and one even, and writeEvaluationRules relies
                // on that to make one a site engineer and the other a foreman.
                if (!staff.write({++staffSno, loc, QStringLiteral("Staff %1-%2").arg(i + 1).arg(k + 1),
                                  QString::fromLatin1(pick(r, kPositions)), years,
                                  qMin(years, 1 + r.bounded(10)), ctr, ref, type, user, sqlDateTime(stamp)},
                                 error))
                    return false;
                const int qty = 1 + r.bounded(5);
                // The same quantity is written as declared and as found. An application uses three
                // equipment numbers, two for machines and one for helmets: the first takes 1, 2
                // and 3, the second 4, 5 and 6. The two machines are thus one odd and one even,
                // and the later update gives them different items.
                if (!equipment.write({++equipSno, ctr, loc, QString::fromLatin1(pick(r, kEquipment)),
                                      QStringLiteral("M-%1").arg(r.bounded(900) + 100), qty, qty, ref, type,
                                      user, sqlDateTime(stamp)},
                                     error))
                    return false;
                ++counts->staff;
                ++counts->equipment;
            }
            // The safety gear: helmets, as many found at the inspection as declared. No draw of the
            // random stream.
            const int helmets = 2 + i % 9;
            // The count runs from 2 to 10. The rules ask 5 helmets from class 5 on and 10 in
            // classes 1 to 4, so i % 9 = 3 just gives the lower number and only i % 9 = 8 gives
            // the higher.
            if (!safetyGear.write({++equipSno, ctr, loc, kHelmetsItem, kSafetyGearType,
                                   QStringLiteral("H-%1").arg(100 + i % 900), helmets, helmets, ref, type,
                                   user, sqlDateTime(stamp)},
                                  error))
                return false;
            ++counts->equipment;
            const int cls = 1 + i % kContractorClasses;
            const QDate begun = received.addYears(-3);
            // Nine rows, two of them turnovers, joined so that the first failure stops the chain
            // and leaves its error. The office measures 40 to 99 while the rules ask 50 from class
            // 5 on and 100 in classes 1 to 4, so some offices meet the first figure and none the
            // second. The project ended two years before the receipt.
            const bool written =
                bank.write({loc, ctr, ref, type, QStringLiteral("Bank %1").arg(1 + i % 9), user, stampText},
                           error) &&
                place.write({++placeSno, loc, ctr, ref, type, 1 + i % kRegions, user, sqlDate(received)},
                            error) &&
                turnover.write(
                    {loc, ctr, ref, type, received.year() - 1, 1000000 + i, user, sqlDate(received)},
                    error) &&
                turnover.write(
                    {loc, ctr, ref, type, received.year() - 2, 900000 + i, user, sqlDate(received)}, error) &&
                asset.write({loc, ctr, ref, type, 500000 + i, user, sqlDate(received)}, error) &&
                office.write({loc, ctr, ref, type, kOfficeSpaceItem, 40 + i % 60, 1 + i % 8, 40 + i % 60,
                              1 + i % 8, user, stampText},
                             error) &&
                referee.write({loc, ctr, ref, type, cls, QStringLiteral("Referee %1").arg(i + 1),
                               QStringLiteral("RR-%1").arg(i + 1), user, sqlDate(received)},
                              error) &&
                seminar.write({loc, ctr, ref, type, received.year() - 1, user, sqlDate(received)}, error) &&
                project.write({++projectSno, loc, ctr, ref, type, QStringLiteral("Project %1").arg(i + 1),
                               cls, cls, 2000000 + i, 2100000 + i, sqlDate(begun), sqlDate(begun.addYears(1)),
                               user, sqlDate(received)},
                              error);
            if (!written)
                return false;
            // Has to match the number of writes in the chain above; the directors' biodata are
            // added to this counter separately.
            counts->otherDetails += 9;
        }
        // Every batch declared above has to appear in this list, or its last rows, up to 99 of
        // them, are lost without an error. The holders stand ahead of both biodata batches, which
        // depend on them.
        for (Batch* b : {&application, &status,    &profile,         &tempProfile, &tempProject,
                         &staff,       &equipment, &safetyGear,      &checklist,   &movement,
                         &meeting,     &holder,    &directorBiodata, &bank,        &localDirectorBiodata,
                         &place,       &turnover,  &asset,           &office,      &referee,
                         &seminar,     &project})
            if (!b->flush(error))
                return false;
        if (!tx.commit(error))
            return false;
        // Called after the commit with the running total, so the number reported is already
        // stored.
        if (m_progress)
            m_progress(counts->applications);
    }
    return true;
}

} // namespace vek
