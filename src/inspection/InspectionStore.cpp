/*
 * Reads, saves and deletes the inspection of one application, found by location, contractor and
 * reference. Header, workshop and project rows have tables of their own, while office, staff and
 * equipment findings are columns on the applicant's rows, so a full delete removes the former and
 * empties the latter. The load methods keep what they read in mutable members tagged with the
 * application key, and the writing methods compare it with the database inside their transaction.
 * A load must therefore come before the write it is to protect. A committed save or full delete
 * resets these members.
 */
#include "InspectionStore.h"

#include "intake/StatusHistory.h"
#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>
#include <algorithm>

namespace vek {

namespace {

// Null becomes an empty string, so the loaded structures carry no difference between a NULL column
// and one holding only spaces.
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The counterpart of textOf on the way out: a field that is empty after trimming goes to the
// database as NULL.
QVariant nullIfEmpty(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

bool blank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Zero counts as no id, and so does text that is no whole number, because toLongLong gives 0 for
// it. Thus "12" becomes 12, while 0, "" and "abc" all become NULL.
QVariant idOrNull(const QVariant& v)
{
    return blank(v) || v.toLongLong() == 0 ? QVariant() : QVariant(v.toLongLong());
}

// A number cell as stored: its leading number, 0 when blank.
double numberOf(const QVariant& v)
{
    // The blank test comes first so that an empty cell gives 0 without its text being parsed.
    return blank(v) ? 0.0 : leadingNumber(v.toString());
}

// A remark as stored: "NA" when blank.
QString remarkOf(const QVariant& v)
{
    return blank(v) ? QStringLiteral("NA") : v.toString().trimmed();
}

// The inspection's own tables: one key of location, contractor and reference.
const QString kOwnKey = QStringLiteral("cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ?");

// The order must follow the three placeholders of kOwnKey. Callers append further values behind
// these, such as a row's serial for "AND npSno = ?". The reference is trimmed here, so callers can
// pass it as loaded.
QVariantList ownKey(const AppDetailKey& key)
{
    return {key.locCode, key.ctrId, key.refNo.trimmed()};
}

// The columns of a project-inspection row a save compares, the serial first.
const QStringList kProjectColumns = {
    QStringLiteral("npSno"),         QStringLiteral("nfkProjID"),      QStringLiteral("nLocId"),
    QStringLiteral("vGenWkDes"),     QStringLiteral("vProjStatus"),    QStringLiteral("vProjQuality"),
    QStringLiteral("vProjQualityCom"), QStringLiteral("vSafCondition"), QStringLiteral("vClientOpinion"),
    QStringLiteral("vIntName"),      QStringLiteral("vIntPos"),        QStringLiteral("vIntOpinion")};

// The project-inspection rows of one application, compared whole.
StoredSet projectSet(const AppDetailKey& key)
{
    // The separator keeps neighbouring parts of the set's name apart: without it contractor 12
    // with reference "3" and contractor 1 with reference "23" would both contribute "123". The
    // column count passed below is 12, the size of kProjectColumns; the user and time columns
    // selected after those fall outside it.
    return StoredSet{QStringList{QStringLiteral("regfuprojinsp"), key.locCode.toLower(),
                                 QString::number(key.ctrId), key.refNo.trimmed().toLower()}
                         .join(QLatin1Char('\x1f')),
                     QStringLiteral("SELECT %1, vfkUserId, dLast_Update_date FROM regFUProjInsp WHERE %2 "
                                    "ORDER BY npSno")
                         .arg(kProjectColumns.join(QStringLiteral(", ")), kOwnKey),
                     ownKey(key),
                     int(kProjectColumns.size()),
                     true,
                     QStringLiteral("the project inspections of %1").arg(key.refNo.trimmed())};
}

// The inspection columns of the applicant's office, staff and equipment rows (the equipment table
// holds the safety gear too): what a delete of the inspection empties.
struct FigureTable
{
    // The column names differ from table to table (the staff table spells its user column
    // vkfUserId), so each entry carries its own spelling.
    const char* table;
    const char* rowKey; // the row's own key, compared first
    const char* type;   // the application type column
    const char* user;
    const char* stamp;
    // Contains %1, which figureSet replaces with the reference.
    const char* words;
    // These must stay the same columns that deleteInspection sets to NULL for this table;
    // otherwise the delete would empty a figure it had not compared.
    QStringList figures;
};

// The order matters: loadFigures stores its results by position, and deleteInspection and
// deleteRow look them up by the same position, 0 for office, 1 for staff and 2 for equipment with
// safety gear.
const QList<FigureTable>& figureTables()
{
    static const QList<FigureTable> tables = {
        {"regFUOffNService",
         "nCritGrpDtlID",
         "nfkApplId",
         "vfkUserId",
         "dLast_Update_Date",
         "the office facilities inspected for %1",
         {QStringLiteral("nActualSize"), QStringLiteral("nActualRooms"), QStringLiteral("vEqpcond")}},
        {"regFUStaff",
         "npSno",
         "nfkApplID",
         "vkfUserId",
         "dLast_Update_date",
         "the key staff inspected for %1",
         {QStringLiteral("nConfQlfId"), QStringLiteral("vEmpProof"), QStringLiteral("vPresDep"),
          QStringLiteral("vSP"), QStringLiteral("vWP"), QStringLiteral("cWPSO"), QStringLiteral("vWPNo"),
          QStringLiteral("vRegProof")}},
        {"regFUEquip",
         "npSNo",
         "nfkApplId",
         "vfkUserId",
         "dLast_Update_date",
         "the equipment inspected for %1",
         {QStringLiteral("nActualQty"), QStringLiteral("vEqpCond"), QStringLiteral("cSeen"),
          QStringLiteral("cOrigCard"), QStringLiteral("cVerified"), QStringLiteral("nEqpActage"),
          QStringLiteral("nEqpEstage"), QStringLiteral("cWorkGrd")}}};
    return tables;
}

// The rows of one of those tables of an application that hold some inspection figure, compared on
// their key and their figures: one read per table. A row without any figure is left out, so a row
// another user added or changed only in the applicant's own columns does not refuse the delete.
StoredSet figureSet(const FigureTable& t, const AppDetailKey& key)
{
    const QString table = QString::fromLatin1(t.table);
    // Joining the figures with " IS NOT NULL OR " leaves the last one bare, and the template
    // supplies its ending: for the office, "nActualSize IS NOT NULL OR nActualRooms IS NOT NULL OR
    // vEqpcond IS NOT NULL". The parentheses keep these ORs from escaping the key conditions. The
    // count is the figures plus the row key, 4 for the office, and the row key must stay the first
    // column because deleteRow finds rows by it.
    return StoredSet{QStringList{table.toLower(), key.locCode.toLower(), QString::number(key.ctrId),
                                 key.refNo.trimmed().toLower(), QString::number(key.applTypeId)}
                         .join(QLatin1Char('\x1f')),
                     QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE cpLocCode = ? AND npCtrId = ? AND "
                                    "vfkRefNo = ? AND %6 = ? AND (%7 IS NOT NULL) ORDER BY %1")
                         .arg(QString::fromLatin1(t.rowKey), t.figures.join(QStringLiteral(", ")),
                              QString::fromLatin1(t.user), QString::fromLatin1(t.stamp), table,
                              QString::fromLatin1(t.type),
                              t.figures.join(QStringLiteral(" IS NOT NULL OR "))),
                     QVariantList{key.locCode, key.ctrId, key.refNo.trimmed(), key.applTypeId},
                     int(t.figures.size()) + 1,
                     true,
                     QString::fromLatin1(t.words).arg(key.refNo.trimmed())};
}

} // namespace

// Decides whether save checks and writes project rows. deleteInspection does not ask it and
// removes project rows for every application type.
bool isProjectType(qint64 type)
{
    return appltype::isUpgrade(type);
}

// There are three kinds of result: nullopt with the error set when a read fails, a result with its
// initial outcome when no application matches, and otherwise the application with an outcome that
// depends on its technical directors.
std::optional<InspectionSearch> InspectionStore::search(const QString& refNo, const QString& locCode,
                                                        DbError* error) const
{
    InspectionSearch out;
    DbError e;
    const std::optional<ApplicationHeader> header = ApplicantDetailsStore(m_cn).search(refNo, locCode, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    // No match is not an error, so the untouched result goes back instead of nullopt.
    if (!header)
        return out;
    InspectedApplication& app = out.application;
    app.key = header->key;
    app.firmName = header->firmName;
    app.classApplied = header->classApplied;
    app.type = header->type;
    app.subType = header->subType;
    app.category = header->category;
    app.categoryId = header->categoryId;
    bool found = false;
    app.contractorTypeId =
        m_cn.scalar(QStringLiteral("SELECT nTypeId FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?"),
                    {app.key.ctrId, app.key.regProcId}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }

    // Shared by both queries below. Its one placeholder, the qualified flag, comes before anything
    // they append, so "Y" or "N" must be the first bound value. A shareholder and its details row
    // are paired on contractor, reference and serial, and trimming and capitals let a stored "y "
    // count as "Y".
    const QString join = QStringLiteral(
        "FROM regTFURegShareholders a JOIN regPBDtls b ON b.npCtrId = a.npCtrId AND b.vfkRefNo = a.vfkRefNo "
        "AND b.npSno = a.npSno WHERE UPPER(TRIM(a.cTechDir)) = 'Y' AND UPPER(TRIM(b.cQualified)) = ? ");
    // Asks by contractor alone, so a qualified technical director under any reference of this
    // contractor is enough.
    m_cn.scalar(QStringLiteral("SELECT 1 ") + join + QStringLiteral("AND a.npCtrId = ? LIMIT 1"),
                {QStringLiteral("Y"), app.key.ctrId}, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (found) {
        out.outcome = InspectionSearch::Outcome::Found;
        return out;
    }
    // From here the outcome is settled; the next query merely looks for a name to show. It is
    // narrowed to this reference and takes the lowest serial, and when it finds nobody the name
    // fields keep their initial values while the outcome stands.
    out.outcome = InspectionSearch::Outcome::TechDirNotQualified;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT a.vFname, a.vMname, a.vSurName ") + join +
                       QStringLiteral("AND a.npCtrId = ? AND a.vfkRefNo = ? ORDER BY a.npSno LIMIT 1"),
                   {QStringLiteral("N"), app.key.ctrId, app.key.refNo}, error))
        return std::nullopt;
    if (q.next()) {
        out.directorNamed = true;
        out.directorFirst = textOf(q.value(0));
        out.directorMiddle = textOf(q.value(1));
        out.directorLast = textOf(q.value(2));
    }
    return out;
}

// Returns nullopt both for a failed read and for an application without an inspection; the error
// tells them apart. In the second case the absence itself is remembered, which differs from having
// read nothing.
std::optional<InspectionHeader> InspectionStore::loadHeader(const AppDetailKey& key, DbError* error) const
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(
            q,
            QStringLiteral("SELECT i.vInspName1, i.vInspName2, i.vAppName1, i.vAppName2, i.vAppDesg1, "
                           "i.vAppDesg2, i.dDateofInsp, i.nLocId, r.Region_Name, i.vStreet, i.vBldDtls, "
                           "i.vDescrip, i.vProofofOwn FROM regAppInspection i "
                           "LEFT JOIN Region r ON r.Region_Code = i.nLocId "
                           "WHERE i.cpLocCode = ? AND i.npCtrId = ? AND i.vfkRefNo = ?"),
            ownKey(key), error))
        return std::nullopt;
    if (!q.next()) {
        m_headerRead = {key, RowAsRead::missing()};
        return std::nullopt;
    }
    // The raw column values are kept, not the trimmed texts put into the header below, so that
    // stored padding or a NULL shown as empty does not look like a change when the row is compared
    // at save.
    QVariantMap read;
    // The positions match the SELECT list. The nullptr stands at index 8 for r.Region_Name, which
    // comes from the joined table and is no column of the inspection row, so it must stay out of
    // the comparison. A column added to the SELECT needs its entry here at the same position.
    const char* const readColumns[] = {"vInspName1", "vInspName2",  "vAppName1", "vAppName2", "vAppDesg1",
                                       "vAppDesg2",  "dDateofInsp", "nLocId",    nullptr,     "vStreet",
                                       "vBldDtls",   "vDescrip",    "vProofofOwn"};
    for (int i = 0; i < int(std::size(readColumns)); ++i)
        if (readColumns[i])
            read.insert(QString::fromLatin1(readColumns[i]), q.value(i));
    m_headerRead = {key, RowAsRead::of(read)};
    InspectionHeader h;
    h.inspName1 = textOf(q.value(0));
    h.inspName2 = textOf(q.value(1));
    h.appName1 = textOf(q.value(2));
    h.appName2 = textOf(q.value(3));
    h.appDesg1 = textOf(q.value(4));
    h.appDesg2 = textOf(q.value(5));
    h.inspDate = toDate(q.value(6));
    h.townId = idOrNull(q.value(7));
    h.townName = h.townId.isNull() ? QString() : textOf(q.value(8));
    // A town id whose region is not found or has no name is dropped, so id and name are either
    // both present or both absent. For example, id 5 without a matching Region row loads as no
    // town.
    if (h.townName.isEmpty())
        h.townId = QVariant();
    h.street = textOf(q.value(9));
    h.building = textOf(q.value(10));
    h.description = textOf(q.value(11));
    h.proofOfOwn = textOf(q.value(12));
    return h;
}

// Follows loadHeader: nullopt with no error means there is no workshop row, which is remembered as
// missing, and an existing row is remembered with its raw values before they are trimmed for the
// caller.
std::optional<WorkshopLocation> InspectionStore::loadWorkshop(const AppDetailKey& key, DbError* error) const
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT vAdd1, vAdd2, vProof, vOthInfo FROM regAEIWrkLoc WHERE ") + kOwnKey,
                   ownKey(key), error))
        return std::nullopt;
    if (!q.next()) {
        m_workshopRead = {key, RowAsRead::missing()};
        return std::nullopt;
    }
    m_workshopRead = {key, RowAsRead::of({{QStringLiteral("vAdd1"), q.value(0)},
                                          {QStringLiteral("vAdd2"), q.value(1)},
                                          {QStringLiteral("vProof"), q.value(2)},
                                          {QStringLiteral("vOthInfo"), q.value(3)}})};
    return WorkshopLocation{textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3))};
}

// Loads no rows for display, for which projectQuery supplies the SQL; it records the set that
// save, deleteInspection and deleteRow compare. A failed read clears the record, so an older set
// is not mistaken for the current one.
bool InspectionStore::loadProjects(const AppDetailKey& key, DbError* error) const
{
    SetAsRead read;
    if (!readSet(m_cn, projectSet(key), &read, error)) {
        m_projectsRead = {};
        return false;
    }
    m_projectsRead = {key, read};
    return true;
}

bool InspectionStore::loadFigures(const AppDetailKey& key, DbError* error) const
{
    // Cleared first and filled after all tables were read, so a failure halfway leaves no partial
    // list whose positions would not match figureTables.
    m_figuresRead = {};
    if (!key.isValid())
        return true;
    QList<SetAsRead> read;
    for (const FigureTable& t : figureTables()) {
        SetAsRead one;
        if (!readSet(m_cn, figureSet(t, key), &one, error))
            return false;
        read << one;
    }
    m_figuresRead = {key, read};
    return true;
}

// The header row is the mark of an inspection: save writes it every time, even with all its fields
// blank, and deleteInspection removes it. On false, check the error before concluding that there
// is none.
bool InspectionStore::hasInspection(const AppDetailKey& key, DbError* error) const
{
    bool found = false;
    m_cn.scalar(QStringLiteral("SELECT 1 FROM regAppInspection WHERE ") + kOwnKey, ownKey(key), error,
                &found);
    return found;
}

// Equipment and safety gear share one table and are told apart by the criteria group of the item,
// as gridQuery does. Project rows do not go through the detail tables: save and deleteRow handle
// them on their own, so the value returned for them is just the fallback.
DetailTable InspectionStore::gridTable(InspectionGrid grid)
{
    switch (grid) {
    case InspectionGrid::Office:
        return DetailTable::Office;
    case InspectionGrid::Staff:
        return DetailTable::Staff;
    case InspectionGrid::Equipment:
    case InspectionGrid::SafetyGear:
    case InspectionGrid::Projects:
        break;
    }
    return DetailTable::Equipment;
}

// Gives the joined description columns, the joins and, for the two grids that share a table, the
// condition that splits its rows. The left joins keep a row visible even when its item or
// qualification no longer exists.
DetailQuery InspectionStore::gridQuery(InspectionGrid grid)
{
    const QString item = QStringLiteral("LEFT JOIN regCritGrpDtl d ON d.npCritDtlID = t.nCritGrpDtlID");
    switch (grid) {
    case InspectionGrid::Office:
        return {{QStringLiteral("d.vCritDetlDesc")}, item, {}, {}};
    case InspectionGrid::Staff:
        // The confirmed qualification's name is preferred; where there is none, the one the
        // applicant stated is shown, in line with the fallback savedRow applies to the id.
        return {
            {QStringLiteral("d.vCritDetlDesc"),
             QStringLiteral("COALESCE(cq.vProf_Qualify_Name, dq.vProf_Qualify_Name) AS vProf_Qualify_Name")},
            QStringLiteral("LEFT JOIN regCritGrpDtl d ON d.npCritDtlID = t.nfkPosition "
                           "LEFT JOIN regProfessional_Qualif cq ON cq.npProf_Qualify_Code = t.nConfQlfId "
                           "LEFT JOIN regProfessional_Qualif dq ON dq.npProf_Qualify_Code = t.nQualifId"),
            {},
            {}};
    // Together with the safety-gear condition this puts each row into exactly one grid: group 37
    // goes there, group 35 or any other comes here. The IS NULL part is needed because NULL <> 37
    // is not true in SQL, so a row without a matching item would otherwise appear in neither.
    case InspectionGrid::Equipment:
        return {{QStringLiteral("d.vCritDetlDesc")},
                item,
                QStringLiteral("d.nfkCritGrpId IS NULL OR d.nfkCritGrpId <> 37"),
                {}};
    case InspectionGrid::SafetyGear:
        return {{QStringLiteral("d.vCritDetlDesc")}, item, QStringLiteral("d.nfkCritGrpId = 37"), {}};
    case InspectionGrid::Projects:
        break;
    }
    return {};
}

// Left joins keep an inspection row whose project or country is not found. The three placeholders
// are bound for an invalid key too, so the statement can be run before an application is loaded.
void InspectionStore::projectQuery(const AppDetailKey& key, QString* sql, QVariantList* values)
{
    *sql = QStringLiteral(
        "SELECT p.npSno, p.nfkProjID, f.vProjName, p.nLocId, c.CountryName, p.vGenWkDes, p.vProjStatus, "
        "p.vProjQuality, p.vProjQualityCom, p.vSafCondition, p.vClientOpinion, p.vIntName, p.vIntPos, "
        "p.vIntOpinion FROM regFUProjInsp p LEFT JOIN regFUFirmexp f ON f.npProjSno = p.nfkProjID "
        "LEFT JOIN Country c ON c.CountryCode = p.nLocId "
        "WHERE p.cpLocCode = ? AND p.npCtrId = ? AND p.vfkRefNo = ? ORDER BY p.npSno");
    *values = key.isValid() ? ownKey(key) : QVariantList{QString(), 0, QString()};
}

// Expects the criteria group first and the type second. Items without a type are offered for every
// type. Ordering by id after the description gives items of equal description a fixed order.
QString InspectionStore::itemListQuery()
{
    return QStringLiteral("SELECT vCritDetlDesc, npCritDtlID FROM regCritGrpDtl WHERE nfkCritGrpId = ? "
                          "AND (nfkTypeID = ? OR nfkTypeID IS NULL) ORDER BY vCritDetlDesc, npCritDtlID");
}

QString InspectionStore::qualificationListQuery()
{
    return QStringLiteral("SELECT vProf_Qualify_Name, npProf_Qualify_Code FROM regProfessional_Qualif "
                          "ORDER BY vProf_Qualify_Name, npProf_Qualify_Code");
}

QString InspectionStore::countryListQuery()
{
    return QStringLiteral("SELECT CountryName, CountryCode FROM Country ORDER BY CountryName, CountryCode");
}

// Needs four values in the order of the placeholders: location, contractor, reference and
// nfkApplId. Here the reference column is vpRefNo, not vfkRefNo as in the inspection's own tables.
QString InspectionStore::projectListQuery()
{
    return QStringLiteral("SELECT vProjName, npProjSno FROM regFUFirmexp WHERE cpLocCode = ? AND npCtrId = ? "
                          "AND vpRefNo = ? AND nfkApplId = ? ORDER BY vProjName, npProjSno");
}

// Turns a grid row into what the detail-table writer gets: the row's identity and state plus just
// the columns an inspection may write. A changed row thus leaves the applicant's own columns
// alone, while a new row also needs values for those, some taken from the grid and some fixed.
DetailRow InspectionStore::savedRow(InspectionGrid grid, const DetailRow& row, const QDate& today)
{
    DetailRow out;
    out.state = row.state;
    out.storedItem = row.storedItem;
    // A stored row is checked on the columns the inspection writes of it (below); a delete on all
    // it read.
    out.read = row.read;
    out.typed = row.typed;
    const DetailTableSpec& spec = AppDetailTables::spec(gridTable(grid));
    // Set before the early return below, since a deleted row is still identified by its serial.
    if (!spec.serialColumn.isEmpty())
        out.values.insert(spec.serialColumn, row.value(spec.serialColumn));
    if (row.state == DetailRowState::Deleted || row.state == DetailRowState::Stored)
        return out;
    const bool added = row.state == DetailRowState::New;
    QVariantMap& v = out.values;
    const auto text = [&row](const char* field) { return textOf(row.value(QString::fromLatin1(field))); };
    const auto number = [&row](const char* field) { return numberOf(row.value(QString::fromLatin1(field))); };
    switch (grid) {
    case InspectionGrid::Office:
        // An office row is identified by its item, not a serial. When a row that is not new
        // arrives without its stored item, the item now in the row is used to find it; a new row
        // has no stored item to find.
        if (spec.itemColumns.size() == 1 && out.storedItem.isEmpty() && !added)
            out.storedItem << row.value(spec.itemColumns.constFirst());
        v.insert(QStringLiteral("nActualSize"), number("nActualSize"));
        v.insert(QStringLiteral("nActualRooms"), number("nActualRooms"));
        v.insert(QStringLiteral("vEqpcond"), text("vEqpcond"));
        // The inspector adds a facility the applicant did not list, so the item and the
        // applicant's size and rooms come from the grid as well.
        if (added) {
            v.insert(QStringLiteral("nCritGrpDtlID"), idOrNull(row.value(QStringLiteral("nCritGrpDtlID"))));
            v.insert(QStringLiteral("nSize"), number("nSize"));
            v.insert(QStringLiteral("nRooms"), number("nRooms"));
        }
        break;
    case InspectionGrid::Staff: {
        // Without a confirmed qualification the stated one counts as confirmed: an empty
        // nConfQlfId beside nQualifId 12 stores 12. For a new row the result also goes into
        // nQualifId, so a confirmed 7 is written to both columns.
        QVariant confirmed = idOrNull(row.value(QStringLiteral("nConfQlfId")));
        if (confirmed.isNull())
            confirmed = idOrNull(row.value(QStringLiteral("nQualifId")));
        v.insert(QStringLiteral("nConfQlfId"), confirmed);
        for (const char* f : {"vEmpProof", "vPresDep", "vSP", "vWP", "cWPSO", "vWPNo", "vRegProof"})
            v.insert(QString::fromLatin1(f), text(f));
        v.insert(QStringLiteral("vRemarks"), remarkOf(row.value(QStringLiteral("vRemarks"))));
        if (added) {
            v.insert(QStringLiteral("vStaffName"), text("vStaffName"));
            v.insert(QStringLiteral("nQualifId"), confirmed);
            v.insert(QStringLiteral("nfkPosition"), idOrNull(row.value(QStringLiteral("nfkPosition"))));
            // From here on the values are fixed: a new staff row gets them whatever the grid row
            // holds in these columns.
            v.insert(QStringLiteral("nCountryId"), QVariant());
            v.insert(QStringLiteral("nTotExp"), 0);
            v.insert(QStringLiteral("nNoYrs"), 0);
            v.insert(QStringLiteral("cPermanent"), QStringLiteral("Y"));
            v.insert(QStringLiteral("vProfRegNo"), QStringLiteral("-"));
            v.insert(QStringLiteral("cWkExpStatus"), QStringLiteral("N"));
        }
        break;
    }
    case InspectionGrid::Equipment:
    case InspectionGrid::SafetyGear: {
        v.insert(QStringLiteral("nActualQty"), number("nActualQty"));
        for (const char* f : {"vEqpCond", "cSeen", "cOrigCard", "cVerified", "cWorkGrd"})
            v.insert(QString::fromLatin1(f), text(f));
        v.insert(QStringLiteral("nEqpActage"), number("nEqpActage"));
        v.insert(QStringLiteral("nEqpEstage"), number("nEqpEstage"));
        v.insert(QStringLiteral("vRemarks"), remarkOf(row.value(QStringLiteral("vRemarks"))));
        if (added) {
            // A new safety-gear row stores "-" for type, model and registration number instead of
            // the row's values; equipment stores what was entered. The other columns are filled
            // alike for both grids.
            const bool gear = grid == InspectionGrid::SafetyGear;
            v.insert(QStringLiteral("nCritGrpDtlID"), idOrNull(row.value(QStringLiteral("nCritGrpDtlID"))));
            v.insert(QStringLiteral("vEqpType"), gear ? QStringLiteral("-") : text("vEqpType"));
            v.insert(QStringLiteral("vEqpModel"), gear ? QStringLiteral("-") : text("vEqpModel"));
            v.insert(QStringLiteral("vEqpregNo"), gear ? QStringLiteral("-") : text("vEqpregNo"));
            // The date part of the save's own time stamp, so it agrees with the update time
            // written to the same row.
            v.insert(QStringLiteral("dEqpm_date"), today);
            v.insert(QStringLiteral("nQty"), 0);
            v.insert(QStringLiteral("cOwned"), QStringLiteral("Y"));
        }
        break;
    }
    case InspectionGrid::Projects:
        break;
    }
    // The names are compared without regard to case: PostgreSQL names the columns of a row read in
    // lower case.
    if (out.read.known)
        out.read.values.removeIf([&v](const auto& it) {
            return std::none_of(v.keyBegin(), v.keyEnd(), [&it](const QString& written) {
                return written.compare(it.key(), Qt::CaseInsensitive) == 0;
            });
        });
    return out;
}

// Everything happens in one transaction, and each failure returns before the commit, so the parts
// are stored together or not at all. The order is fixed by need: lock the application, check the
// date, settle the time stamp, compare with what was loaded, and then write.
bool InspectionStore::save(const AppDetailKey& key, const InspectionChanges& c, const DetailStamp& given,
                           DbError* error, QDate* statusDate) const
{
    // Cleared at the start, so a valid date afterwards means the save was refused for an
    // inspection date that is too early.
    if (statusDate)
        *statusDate = QDate();
    if (!key.isValid())
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("No application is loaded; nothing was saved.")));
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // The inspection's rows carry the reference: a rename that came first has landed. The check
    // also locks the application's row, under which its latest status is read.
    if (!lockLoadedReferences(m_cn, {key}, error))
        return false;
    DbError e;
    const std::optional<LatestStatus> before =
        latestStatus(m_cn, key.ctrId, key.regProcId, kEvaluatedStatus, &e);
    if (e)
        return setError(error, e);
    // The comparison is strict: with a latest status of 10 May, an inspection on 9 May is refused
    // and one on 10 May passes. A missing inspection date or an application without such a status
    // is not checked here.
    if (before && c.header.inspDate.isValid() && c.header.inspDate < before->date) {
        if (statusDate)
            *statusDate = before->date;
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("The inspection date is earlier than the "
                                                            "application's latest status date; nothing "
                                                            "was saved.")));
    }
    DetailStamp stamp = given;
    // Without a time from the caller the database clock is read once, and that single value stamps
    // all rows of this save. If it cannot be read, nothing is written.
    if (!stamp.when.isValid()) {
        stamp.when =
            toDateTime(m_cn.scalar(QStringLiteral("SELECT ") + dialect::now(m_cn.engine()), {}, error));
        if (!stamp.when.isValid())
            return false;
    }
    const QDate today = stamp.when.date();

    const InspectionHeader& h = c.header;
    const QStringList headerColumns = {
        QStringLiteral("vInspName1"),  QStringLiteral("vInspName2"),       QStringLiteral("vAppName1"),
        QStringLiteral("vAppName2"),   QStringLiteral("vAppDesg1"),        QStringLiteral("vAppDesg2"),
        QStringLiteral("dDateofInsp"), QStringLiteral("nLocId"),           QStringLiteral("vStreet"),
        QStringLiteral("vBldDtls"),    QStringLiteral("vDescrip"),         QStringLiteral("vProofofOwn"),
        QStringLiteral("vfkUserId"),   QStringLiteral("dLast_Update_date")};
    const QStringList keyColumns = {QStringLiteral("cpLocCode"), QStringLiteral("npCtrId"),
                                    QStringLiteral("vfkRefNo")};
    // The values must follow keyColumns + headerColumns exactly: 3 key values, 12 fields, then
    // user and time, 17 in all. A column added to headerColumns needs its value at the same place
    // here.
    QVariantList headerRow = ownKey(key);
    headerRow << nullIfEmpty(h.inspName1) << nullIfEmpty(h.inspName2) << nullIfEmpty(h.appName1)
              << nullIfEmpty(h.appName2) << nullIfEmpty(h.appDesg1) << nullIfEmpty(h.appDesg2)
              << sqlDate(h.inspDate) << idOrNull(h.townId) << nullIfEmpty(h.street) << nullIfEmpty(h.building)
              << nullIfEmpty(h.description) << nullIfEmpty(h.proofOfOwn) << stamp.userId
              << sqlDateTime(stamp.when);
    // Project rows are written only for upgrading and review, and compared only when some are.
    bool writesProjects = false;
    for (const ProjectInspectionRow& r : c.projects)
        writesProjects = writesProjects || r.state != DetailRowState::Stored;
    // Has to run before the first write: the upserts below change the very rows it compares, and
    // afterwards the save would collide with its own changes.
    if (!stillAsRead(key, isProjectType(key.applTypeId) && writesProjects, error))
        return false;
    // Inserts the header on the first save and updates it on later ones, so no separate test for
    // an existing inspection is needed.
    if (!upsertRows(m_cn, QStringLiteral("regAppInspection"), keyColumns + headerColumns, keyColumns,
                    headerColumns, {headerRow}, error))
        return false;

    // Reduces the rows with savedRow and writes them within the open transaction. Equipment and
    // safety gear each make their own call, though both land in the same table.
    const auto writeGrid = [&](InspectionGrid grid, const QList<DetailRow>& rows) {
        QList<DetailRow> saved;
        for (const DetailRow& r : rows)
            saved << savedRow(grid, r, today);
        return m_tables.write(tx, gridTable(grid), key, saved, stamp, nullptr, error);
    };
    if (!writeGrid(InspectionGrid::Office, c.office))
        return false;

    const WorkshopLocation& w = c.workshop;
    const QStringList workshopColumns = {QStringLiteral("vAdd1"),     QStringLiteral("vAdd2"),
                                         QStringLiteral("vProof"),    QStringLiteral("vOthInfo"),
                                         QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")};
    // Nine values: the key, four texts, user and time, in the order of keyColumns +
    // workshopColumns. The row is written even when all four texts are blank; they are then stored
    // as NULL.
    QVariantList workshopRow = ownKey(key);
    workshopRow << nullIfEmpty(w.add1) << nullIfEmpty(w.add2) << nullIfEmpty(w.proof)
                << nullIfEmpty(w.otherInfo) << stamp.userId << sqlDateTime(stamp.when);
    if (!upsertRows(m_cn, QStringLiteral("regAEIWrkLoc"), keyColumns + workshopColumns, keyColumns,
                    workshopColumns, {workshopRow}, error))
        return false;

    if (!writeGrid(InspectionGrid::Staff, c.staff) || !writeGrid(InspectionGrid::Equipment, c.equipment) ||
        !writeGrid(InspectionGrid::SafetyGear, c.safetyGear))
        return false;
    // For any other application type the project rows handed in are ignored.
    if (isProjectType(key.applTypeId) && !writeProjects(tx, key, c.projects, stamp, error))
        return false;
    if (!tx.commit(error))
        return false;
    // What this save wrote is read again before the next one is checked.
    m_headerRead = {};
    m_workshopRead = {};
    m_projectsRead = {};
    m_figuresRead = {};
    return true;
}

// Compares the header, the workshop and, if asked, the project rows with what was loaded. The
// checks are chained, so the first one that fails sets the error and the rest are not run.
bool InspectionStore::stillAsRead(const AppDetailKey& key, bool projects, DbError* error) const
{
    // A record kept for another application is replaced by an empty one, which means "not read"
    // and is not checked. That way the rows of one application are not compared with those of
    // another.
    const auto asRead = [&key](const std::pair<AppDetailKey, RowAsRead>& kept) {
        return kept.first == key ? kept.second : RowAsRead();
    };
    const QString of = key.refNo.trimmed();
    return checkStillAsRead(m_cn,
                            StoredRecord{QStringLiteral("regAppInspection"), kOwnKey, ownKey(key),
                                         QStringLiteral("the inspection of %1").arg(of), QStringLiteral("vfkUserId"),
                                         QStringLiteral("dLast_Update_date")},
                            asRead(m_headerRead), error) &&
           checkStillAsRead(m_cn,
                            StoredRecord{QStringLiteral("regAEIWrkLoc"), kOwnKey, ownKey(key),
                                         QStringLiteral("the workshop location of %1").arg(of),
                                         QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
                            asRead(m_workshopRead), error) &&
           (!projects || checkSetStillAsRead(m_cn, projectSet(key),
                                             m_projectsRead.first == key ? m_projectsRead.second : SetAsRead(),
                                             error));
}

// Works on the connection whose transaction the caller has open and does not commit. Stored rows
// are skipped, deleted ones removed, changed ones with a serial updated, and all others inserted,
// including a changed row whose serial is still 0.
bool InspectionStore::writeProjects(Transaction& tx, const AppDetailKey& key,
                                    const QList<ProjectInspectionRow>& rows, const DetailStamp& stamp,
                                    DbError* error) const
{
    Q_UNUSED(tx);
    const QStringList columns = {QStringLiteral("nfkProjID"),        QStringLiteral("nLocId"),
                                 QStringLiteral("vGenWkDes"),        QStringLiteral("vProjStatus"),
                                 QStringLiteral("vProjQuality"),     QStringLiteral("vProjQualityCom"),
                                 QStringLiteral("vSafCondition"),    QStringLiteral("vClientOpinion"),
                                 QStringLiteral("vIntName"),         QStringLiteral("vIntPos"),
                                 QStringLiteral("vIntOpinion"),      QStringLiteral("vfkUserId"),
                                 QStringLiteral("dLast_Update_date")};
    for (const ProjectInspectionRow& r : rows) {
        if (r.state == DetailRowState::Stored)
            continue;
        if (r.state == DetailRowState::Deleted) {
            // A serial of 0 means the row was added and removed in the grid without reaching the
            // database, so there is nothing to delete.
            if (r.serial != 0 && !m_cn.exec(QStringLiteral("DELETE FROM regFUProjInsp WHERE ") + kOwnKey +
                                                QStringLiteral(" AND npSno = ?"),
                                            ownKey(key) << r.serial, error))
                return false;
            continue;
        }
        // Must match the order of columns above: two ids, nine texts, user and time, 13 values.
        // The country goes into nLocId, which in this table refers to Country, whereas the
        // header's nLocId refers to Region.
        QVariantList values{idOrNull(r.projectId), idOrNull(r.countryId)};
        for (const QString& t : {r.genWkDes, r.projStatus, r.quality, r.qualityCom, r.safCondition,
                                 r.clientOpinion, r.intName, r.intPos, r.intOpinion})
            values << t.trimmed();
        values << stamp.userId << sqlDateTime(stamp.when);
        if (r.state == DetailRowState::Changed && r.serial != 0) {
            QSqlQuery q(m_cn.database());
            // Joining with " = ?, " leaves the last name bare and the template adds its " = ?", so
            // columns a and b would give "a = ?, b = ?". The bound values are the 13 new ones, the
            // three key values and the serial, in that order.
            if (!m_cn.exec(q,
                           QStringLiteral("UPDATE regFUProjInsp SET %1 = ? WHERE %2 AND npSno = ?")
                               .arg(columns.join(QStringLiteral(" = ?, ")), kOwnKey),
                           values + ownKey(key) << r.serial, error))
                return false;
            // An update that finds no row raises no SQL error, so the count of affected rows is
            // what reveals that the row is gone. Returning false here makes save leave without a
            // commit.
            if (q.numRowsAffected() == 0)
                return setError(error,
                                DbError::make(DbErrorKind::Conflict,
                                              QStringLiteral("A project inspection row was deleted by "
                                                             "another user meanwhile; nothing was saved.")));
            continue;
        }
        const QVariantList all = ownKey(key) + values;
        // insertWithNextKey supplies the serial k and the lambda inserts with it. The statement
        // has four placeholders written out and 13 repeated, matching k, the three key values and
        // the 13 column values.
        const auto serial = insertWithNextKey(
            m_cn, QStringLiteral("regFUProjInsp"), QStringLiteral("npSno"),
            [&](qint64 k, DbError* e) {
                return m_cn.exec(
                    QStringLiteral("INSERT INTO regFUProjInsp (npSno, cpLocCode, npCtrId, vfkRefNo, "
                                   "%1) VALUES (?, ?, ?, ?%2)")
                        .arg(columns.join(QStringLiteral(", ")),
                             QStringLiteral(", ?").repeated(int(columns.size()))),
                    QVariantList{k} + all, e);
            },
            error);
        if (!serial)
            return false;
    }
    return true;
}

// Removes the inspection but not the applicant's data: rows in the shared tables stay, including
// those the inspector added, and lose just their inspection figures. An invalid key has nothing to
// delete and counts as success.
bool InspectionStore::deleteInspection(const AppDetailKey& key, DbError* error) const
{
    if (!key.isValid())
        return true;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // Projects are compared whatever the application type, since the delete below removes them
    // without asking for the type either.
    if (!stillAsRead(key, true, error))
        return false;
    // The figures the delete empties are still those the grids read.
    if (m_figuresRead.first == key) {
        // The position in figureTables selects the matching set from loadFigures. If the figures
        // were not loaded for this application, this comparison is skipped as a whole.
        for (qsizetype i = 0; i < figureTables().size(); ++i)
            if (!checkSetStillAsRead(m_cn, figureSet(figureTables().at(i), key),
                                     m_figuresRead.second.value(i), error))
                return false;
    }
    for (const char* table : {"regAppInspection", "regAEIWrkLoc", "regFUProjInsp"}) {
        if (!m_cn.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(QString::fromLatin1(table)) + kOwnKey,
                       ownKey(key), error))
            return false;
    }
    // Unlike the inspection's own tables, the shared ones are also keyed by application type, so
    // the figures of another type under the same reference are left alone.
    const QVariantList detailKey{key.locCode, key.ctrId, key.refNo.trimmed(), key.applTypeId};
    // Each list repeats the figures of the same table in figureTables. Change both together, since
    // that list decides what is compared before these columns are emptied.
    const QList<std::pair<QString, QString>> clears = {
        {QStringLiteral("regFUOffNService"), QStringLiteral("nActualSize = NULL, nActualRooms = NULL, "
                                                            "vEqpcond = NULL")},
        {QStringLiteral("regFUStaff"),
         QStringLiteral("nConfQlfId = NULL, vEmpProof = NULL, vPresDep = NULL, vSP = NULL, vWP = NULL, "
                        "cWPSO = NULL, vWPNo = NULL, vRegProof = NULL")},
        {QStringLiteral("regFUEquip"),
         QStringLiteral(
             "nActualQty = NULL, vEqpCond = NULL, cSeen = NULL, cOrigCard = NULL, cVerified = NULL, "
             "nEqpActage = NULL, nEqpEstage = NULL, cWorkGrd = NULL")}};
    for (const auto& [table, sets] : clears) {
        const QString type =
            table == QLatin1String("regFUStaff") ? QStringLiteral("nfkApplID") : QStringLiteral("nfkApplId");
        if (!m_cn.exec(QStringLiteral("UPDATE %1 SET %2 WHERE cpLocCode = ? AND npCtrId = ? AND vfkRefNo = ? "
                                      "AND %3 = ?")
                           .arg(table, sets, type),
                       detailKey, error))
            return false;
    }
    if (!tx.commit(error))
        return false;
    m_headerRead = {};
    m_workshopRead = {};
    m_projectsRead = {};
    m_figuresRead = {};
    return true;
}

// Deletes one grid row in a transaction of its own. The row key is the item id for the office grid
// and the serial for the others. The read argument is used for the detail tables; a project row is
// compared with what loadProjects kept instead.
bool InspectionStore::deleteRow(InspectionGrid grid, const AppDetailKey& key, const QVariant& rowKey,
                                DbError* error, const RowAsRead& read) const
{
    // A row without a key has not been stored, so there is nothing to remove and the call
    // succeeds.
    if (!key.isValid() || blank(rowKey))
        return true;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    bool ok = false;
    switch (grid) {
    case InspectionGrid::Office: {
        // Office rows are found by their item, so the delete goes through the general write with a
        // row marked Deleted, while the grids with serials can use deleteRows.
        DetailRow r;
        r.state = DetailRowState::Deleted;
        r.storedItem << rowKey.toLongLong();
        r.read = read;
        ok = m_tables.write(tx, DetailTable::Office, key, {r}, {}, nullptr, error);
        break;
    }
    case InspectionGrid::Staff:
    case InspectionGrid::Equipment:
    case InspectionGrid::SafetyGear:
        ok = m_tables.deleteRows(tx, gridTable(grid), key, {rowKey.toLongLong()}, error, {read});
        break;
    case InspectionGrid::Projects: {
        // The row as loadProjects read it (none read: not checked).
        const qint64 serial = rowKey.toLongLong();
        // Hides the parameter of the same name, so within this case the comparison uses the kept
        // project rows.
        RowAsRead read;
        qsizetype readAt = -1;
        if (m_projectsRead.first == key && m_projectsRead.second.known) {
            // Once the set is known, a serial not found in it counts as missing at the time of
            // reading, which is different from a set that was not loaded and leaves the row
            // unchecked.
            read = RowAsRead::missing();
            const QList<QVariantList>& rows = m_projectsRead.second.rows;
            for (qsizetype i = 0; i < rows.size() && readAt < 0; ++i) {
                // Column 0 is the serial because npSno comes first in kProjectColumns; the loop
                // below relies on the same order to put the names back on the values.
                if (rows.at(i).value(0).toLongLong() != serial)
                    continue;
                readAt = i;
                QVariantMap values;
                for (int c = 0; c < kProjectColumns.size(); ++c)
                    values.insert(kProjectColumns.at(c), rows.at(i).value(c));
                read = RowAsRead::of(values);
            }
        }
        const QString where = kOwnKey + QStringLiteral(" AND npSno = ?");
        // Comparison, delete and commit are chained, so each runs only if the one before
        // succeeded. As the commit happens here, this case returns by itself and does not reach
        // the commit after the switch.
        ok = checkStillAsRead(m_cn,
                              StoredRecord{QStringLiteral("regFUProjInsp"), where, ownKey(key) << serial,
                                           QStringLiteral("a project inspection of %1").arg(key.refNo.trimmed()),
                                           QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
                              read, error) &&
             m_cn.exec(QStringLiteral("DELETE FROM regFUProjInsp WHERE ") + where, ownKey(key) << serial, error) &&
             tx.commit(error);
        // The rows kept for the next save are the grid's: the deleted one is gone from both.
        if (ok && readAt >= 0)
            m_projectsRead.second.rows.removeAt(readAt);
        return ok;
    }
    }
    // The office, staff, equipment and safety-gear cases commit here, and the kept figures are
    // adjusted after that succeeds.
    if (!ok || !tx.commit(error))
        return false;
    // The figures kept for the delete of the inspection are the grids': the deleted row is gone
    // from both.
    if (m_figuresRead.first == key) {
        // The position in figureTables; equipment and safety gear both use 2 because they share a
        // table.
        const qsizetype table = grid == InspectionGrid::Office ? 0 : grid == InspectionGrid::Staff ? 1 : 2;
        QList<QVariantList>& rows = m_figuresRead.second[table].rows;
        // Column 0 is the row key that figureSet selects first. A row that held no inspection
        // figure is not in the set, in which case nothing is removed.
        rows.removeIf(
            [&rowKey](const QVariantList& r) { return r.value(0).toLongLong() == rowKey.toLongLong(); });
    }
    return true;
}

} // namespace vek
