/*
 * Describes the detail tables of an application as data and reads, writes and deletes their rows
 * through one set of generic SQL builders. A list of specifications, built once, names the key
 * columns of each table, how its rows are numbered and which columns belong to it; the lookups and
 * statements below are put together from it. An application is first found by its reference, which
 * yields the key that load, write and the deletes take. Writes run inside the caller's
 * transaction, while deleteFile opens its own. Before a row that was read earlier is changed or
 * deleted, it is compared with the stored one, and a difference stops the call.
 */
#include "AppDetailTables.h"

#include "platform/db/Dialect.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Upsert.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace vek {

namespace {

// Column and table names in the specifications are plain ASCII, so Latin-1 decoding gives them
// unchanged.
QString text(const char* s)
{
    return QString::fromLatin1(s);
}

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromLatin1(s);
    return out;
}

// The temporary registration's tables, and the variants of the bankers and shareholders that
// find its type-13 rows by location, contractor and type.
void appendTemporarySpecs(QList<DetailTableSpec>& specs)
{
    // These names recur in most specifications; a table that spells its column otherwise gives its
    // own text instead.
    const QString loc = text("cpLocCode");
    const QString ctr = text("npCtrId");
    const QString proc = text("npRegProcId");
    const QString stamp = text("dLast_Update_date");
    // The initialisers follow the order of the fields, and an empty string says that the table has
    // no such column. Here neither a reference nor a type column is named, so the profile is found
    // by location and contractor alone.
    specs << DetailTableSpec{
        DetailTable::TempProfile,
        text("regTempregprofile"),
        loc,
        ctr,
        QString(),
        QString(),
        text("vfkUserId"),
        stamp,
        false,
        SerialKind::KeyOnly,
        QString(),
        {},
        texts({"vPostaladd_HO", "vTownVill_HO", "nCountryId_HO", "nRegionId_HO", "vTelePhone_HO", "vTelex",
               "vEmail", "vFax", "vWebSite", "vPhysicalAdd_LO", "vTownVill_LO", "vPostalAdd_LO",
               "nRegionID_LO", "vRepName", "vCertIncNo", "nCountryId", "vCertCompNo", "dCertCompDate"})};
    // Walks over a copy, because the loop appends to `specs` and that could move the list under
    // its own iterator. The bankers and shareholders must already be in it, so this function has
    // to run after they were added.
    for (const DetailTableSpec& shared : QList<DetailTableSpec>(specs)) {
        if (shared.id != DetailTable::Bankers && shared.id != DetailTable::Shareholders)
            continue;
        DetailTableSpec temp = shared;
        temp.id =
            shared.id == DetailTable::Bankers ? DetailTable::TempBankers : DetailTable::TempShareholders;
        // The reference is still written into new rows, but the conditions leave it out. A banker
        // row is thus found by location, contractor and type, whatever reference it carries.
        temp.stampOnly = QStringList{shared.refColumn};
        specs << temp;
    }
    // The last value makes the processing number part of the key, so that one contractor can hold
    // a project for each of several applications. write refuses such a table when the key has no
    // processing number.
    specs << DetailTableSpec{DetailTable::TempProject,
                             text("regTempregCtrprj"),
                             loc,
                             ctr,
                             QString(),
                             QString(),
                             text("vfkUserID"),
                             stamp,
                             false,
                             SerialKind::KeyOnly,
                             QString(),
                             {},
                             texts({"vProjName", "vWorkScope", "nfkLocCode", "nContVal", "vCurrencyType",
                                    "vAwardAuth", "dProjStDate", "dProjExpDate", "vClient"}),
                             proc};
    // Rows are numbered within npSno by the highest number plus one, and the processing number
    // keeps the parties of different applications apart.
    specs << DetailTableSpec{DetailTable::TempParties,
                             text("regTempregOthPrjcont"),
                             loc,
                             ctr,
                             QString(),
                             QString(),
                             text("vfkUserId"),
                             stamp,
                             false,
                             SerialKind::MaxPlusOne,
                             text("npSno"),
                             {},
                             texts({"nSourceTag", "vCtrRegNo", "vSourceName"}),
                             proc};
    specs << DetailTableSpec{DetailTable::TempStaff,
                             text("regTempregStaffreq"),
                             loc,
                             ctr,
                             QString(),
                             QString(),
                             text("vfkUserId"),
                             stamp,
                             false,
                             SerialKind::MaxPlusOne,
                             text("npSno"),
                             {},
                             texts({"vStaffName", "nfkQualifId", "nfkCountryId", "vPosition", "nTotExp",
                                    "nNoyrs", "cPermanent", "vRemarks"}),
                             proc};
    // The contractor column is spelt npctrid here. The name goes into the SQL as written, and
    // comparisons with it in this code ignore case.
    specs << DetailTableSpec{
        DetailTable::TempEquipment,
        text("regTempregEqpdet"),
        loc,
        text("npctrid"),
        QString(),
        QString(),
        text("vfkUserId"),
        stamp,
        false,
        SerialKind::MaxPlusOne,
        text("npSno"),
        {},
        texts({"nfkEqpId", "vEqpType", "vEqpModel", "dEqpm_date", "vEqpregNo", "cOwned", "vRemarks"}),
        proc};
    // Has no processing number in its key, unlike the four tables before it: the experience
    // belongs to the contractor at the location and is shared by his applications there.
    specs << DetailTableSpec{
        DetailTable::TempFirmExp,
        text("regTempregFirmexp"),
        loc,
        ctr,
        QString(),
        QString(),
        text("vfkUserId"),
        stamp,
        false,
        SerialKind::MaxPlusOne,
        text("npProjSno"),
        {},
        texts({"vProjName", "nfkLocCode", "cMainctr", "vClntName", "vClntAdd", "vConDtls", "nOrigSum",
               "nFinSum", "dProjStDate", "dProjEnDate", "nExtDays", "vRemarks"})};
}

// The profile must stay the first entry, because AppDetailTables::spec falls back to it for a
// table it does not find.
QList<DetailTableSpec> makeSpecs()
{
    const QString loc = text("cpLocCode");
    const QString ctr = text("npCtrId");
    const QString stamp = text("dLast_Update_date");
    QList<DetailTableSpec> specs;
    // Keyed by location, contractor, reference and application type, with no serial and no item
    // column: the four key values are all that names a row.
    specs << DetailTableSpec{
        DetailTable::Profile,
        text("regfUDtls"),
        loc,
        ctr,
        text("vpRefNo"),
        text("nfkApplID"),
        text("vfkUserId"),
        stamp,
        true,
        SerialKind::KeyOnly,
        QString(),
        {},
        texts({"nCategoryId",     "vPostalAdd",     "vTownVill",    "nRegionID",   "vTelePhone",
               "vTelex",          "vEmail",         "vFax",         "vWebSite",    "vCertIncNo",
               "dDateOfIncorp",   "vCompRegStatus", "nRegCap",      "nPaidUpCap",  "nUpgrdClass",
               "nYearofReg",      "vBusLicNo",      "vPlaceissued", "dIssue_date", "nCashinBank",
               "nStock_security", "nTotShare"})};
    // The database numbers these rows itself; write leaves npBankID out of the insert and reads
    // the number back with RETURNING.
    specs << DetailTableSpec{DetailTable::Bankers,
                             text("regTFUregBank"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("npApplTypeID"),
                             text("vfkUserID"),
                             stamp,
                             false,
                             SerialKind::Identity,
                             text("npBankID"),
                             {},
                             texts({"vBankName", "vBankAdd1", "vBankAdd2", "vBankAdd3", "vBankAdd4"})};
    // Numbered by the program and not by the database, so an insert goes through
    // insertWithNextKey.
    specs << DetailTableSpec{DetailTable::Shareholders,
                             text("regTFURegShareholders"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("nApplTypeID"),
                             text("vfkUserId"),
                             stamp,
                             false,
                             SerialKind::MaxPlusOne,
                             text("npSno"),
                             {},
                             texts({"vFname", "vMname", "vSurName", "nfkQualifId", "nfkCountryId",
                                    "nPerShares", "cTechDir", "nNoOfShares"})};
    specs << DetailTableSpec{DetailTable::Places,
                             text("regFUBusLocDtls"),
                             loc,
                             ctr,
                             text("vRefNo"),
                             text("nfkApplID"),
                             text("nfkUserId"),
                             stamp,
                             true,
                             SerialKind::MaxPlusOne,
                             text("npSno"),
                             {},
                             texts({"nLocId", "vLocAdd1", "vLocAdd2", "vLocAdd3", "vLocAdd4"})};
    specs << DetailTableSpec{DetailTable::Turnover,
                             text("regFUFinStatus"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("nfkApplId"),
                             text("vfkUserId"),
                             stamp,
                             true,
                             SerialKind::Identity,
                             text("npSno"),
                             {},
                             texts({"nYearDate", "nTurnOver", "vRemarks"})};
    specs << DetailTableSpec{DetailTable::FixedAssets,
                             text("regFUFAssets"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("nfkApplID"),
                             text("vfkUserID"),
                             text("dLast_update_date"),
                             true,
                             SerialKind::Identity,
                             text("npSno"),
                             {},
                             texts({"vAssetName", "nAssetVal", "vDocDtls"})};
    // Has no serial, but many rows may share a key: nCritGrpDtlID tells them apart. As an item
    // column and not a key column it can itself be changed, which is why load remembers the item
    // as it was stored.
    specs << DetailTableSpec{DetailTable::Office,
                             text("regFUOffNService"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("nfkApplId"),
                             text("vfkUserId"),
                             text("dLast_Update_Date"),
                             false,
                             SerialKind::KeyOnly,
                             QString(),
                             texts({"nCritGrpDtlID"}),
                             texts({"nSize", "nRooms", "nActualSize", "nActualRooms", "vEqpcond"})};
    // The user column is vkfUserId in this table. Such spellings go straight into the SQL, so they
    // must not be evened out with those of the other tables.
    specs << DetailTableSpec{
        DetailTable::Staff,
        text("regFUStaff"),
        loc,
        ctr,
        text("vfkRefNo"),
        text("nfkApplID"),
        text("vkfUserId"),
        stamp,
        false,
        SerialKind::MaxPlusOne,
        text("npSno"),
        {},
        texts({"vStaffName", "nQualifId", "nConfQlfId", "vPosition", "nTotExp", "nNoYrs", "vProfRegNo",
               "cPermanent", "vRemarks", "nCountryId", "vEmpProof", "vPresDep", "vSP", "vWP", "cWPSO",
               "vWPNo", "vRegProof", "nfkPosition", "cWkExpStatus"})};
    specs << DetailTableSpec{DetailTable::Equipment,
                             text("regFUEquip"),
                             loc,
                             text("npctrid"),
                             text("vfkRefNo"),
                             text("nfkApplId"),
                             text("vfkUserId"),
                             stamp,
                             false,
                             SerialKind::MaxPlusOne,
                             text("npSNo"),
                             {},
                             texts({"nCritGrpDtlID", "vEqpType", "vEqpModel", "dEqpm_date", "vEqpregNo",
                                    "nQty", "cOwned", "vRemarks", "nActualQty", "vEqpCond", "cSeen",
                                    "cOrigCard", "cVerified", "nEqpActage", "nEqpEstage", "cWorkGrd"})};
    specs << DetailTableSpec{DetailTable::Referees,
                             text("regFUReferees"),
                             loc,
                             text("npCtrID"),
                             text("vfkRefNo"),
                             text("nfkApplId"),
                             text("vfkUserId"),
                             stamp,
                             true,
                             SerialKind::Identity,
                             text("npSno"),
                             {},
                             texts({"nfkClassID", "vRefName", "vRefRegNo", "vRefAdd"})};
    specs << DetailTableSpec{DetailTable::Seminars,
                             text("regFUSemDtls"),
                             loc,
                             ctr,
                             text("vfkRefNo"),
                             text("nfkApplId"),
                             text("vfkUserId"),
                             stamp,
                             true,
                             SerialKind::Identity,
                             text("npSno"),
                             {},
                             texts({"vSemTheme", "nSemYear", "vSemOrg"})};
    specs << DetailTableSpec{
        DetailTable::FirmExp,
        text("regFUFirmexp"),
        loc,
        ctr,
        text("vpRefNo"),
        text("nfkApplId"),
        text("vfkUserId"),
        stamp,
        true,
        SerialKind::MaxPlusOne,
        text("npProjSno"),
        {},
        texts({"vProjName", "nLocId", "cMainCtr", "vClntName", "vClntAdd", "vConName", "nOrigSum", "nFinSum",
               "dProjStdate", "dProjeddate", "nExtDays", "vRemarks", "nfkClientClassRec", "vConDtls",
               "nfkConsClassRec", "dProjendate"})};
    // Must come last, as it copies the specifications of the bankers and the shareholders made
    // above.
    appendTemporarySpecs(specs);
    return specs;
}

// Column names differ in case from table to table, such as npCtrId and npctrid, and unquoted SQL
// names ignore case, so names are compared the same way here.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool listed(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// The condition on the application key, for the table aliased `alias` (empty: no alias).
QString keyCondition(const DetailTableSpec& spec, const AppDetailKey& key, LocationScope scope,
                     const QString& alias, QVariantList* values)
{
    // For the bankers under the alias t this gives "t.cpLocCode = ? AND t.npCtrId = ? AND
    // t.vfkRefNo = ? AND t.npApplTypeID = ?". Values are appended to the list and not set, so
    // those of an earlier part of the statement keep their place.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const QStringList columns = spec.filterColumns();
    // Asked for with the same omissions as filterColumns, so that column i and value i belong
    // together; a column left out of one list only would shift the bindings.
    const QVariantList keyValues = spec.keyValues(key, true);
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        // Skips the column together with its value, which keeps the placeholders and the bound
        // values equal in number.
        if (scope == LocationScope::AnyLocation && sameName(columns.at(i), spec.locColumn))
            continue;
        parts << p + columns.at(i) + QStringLiteral(" = ?");
        *values << keyValues.at(i);
    }
    return parts.join(QStringLiteral(" AND "));
}

// The columns of a row that a write stores: the table's own non-key columns that the row holds.
// False (Invalid) for a name the table does not have.
bool rowColumns(const DetailTableSpec& spec, const DetailRow& row, QStringList* columns, QVariantList* values,
                DbError* error)
{
    for (auto it = row.values.constBegin(); it != row.values.constEnd(); ++it) {
        // write supplies the key, the user, the stamp and the serial itself. A row that was loaded
        // holds them too, so they are passed over and not refused.
        const QString& name = it.key();
        if (listed(spec.keyColumns(), name) || sameName(name, spec.userColumn) ||
            sameName(name, spec.stampColumn) ||
            (!spec.serialColumn.isEmpty() && sameName(name, spec.serialColumn)))
            continue;
        // Names become part of the SQL text and cannot be bound, so each must be a plain
        // identifier that the table has. A column that load added from a join fails here, so the
        // caller must take it out of the row before writing.
        if (!isPlainIdentifier(name) || !spec.hasColumn(name))
            return setError(error,
                            DbError::make(DbErrorKind::Invalid,
                                          QStringLiteral("%1 has no column %2.").arg(spec.table, name)));
        *columns << name;
        *values << bindable(it.value());
    }
    return true;
}

// Leaves of `columns`, and of their `values`, those `keep` accepts.
void keepColumns(QStringList* columns, QVariantList* values, const std::function<bool(const QString&)>& keep)
{
    // Goes backwards, because removing an entry moves down those behind it: going forwards, the
    // one after a removed column would be skipped. Both lists lose the same index and stay paired.
    for (qsizetype i = columns->size() - 1; i >= 0; --i)
        if (!keep(columns->at(i))) {
            columns->removeAt(i);
            values->removeAt(i);
        }
}

// Of the columns `own` a write of `row` stores, those it writes over a stored row read as it is: not
// the kept ones, and of the others those whose value changes over what was read. A row not read as
// stored is written whole.
QStringList columnsChanged(const DetailRow& row, const QStringList& own)
{
    // Without a stored row to compare with, all the columns count as changed, the kept ones among
    // them. The profile branch of write therefore takes the kept ones out of its update once more.
    if (!row.read.known || !row.read.found)
        return own;
    QVariantMap written;
    // A kept column stays out of the comparison, so a difference in it alone does not cause a
    // write.
    for (const QString& c : own)
        if (!listed(row.kept, c))
            written.insert(c, row.value(c));
    const QVariantMap changed = changedColumns(written, row.read.values, row.typed);
    // The result is built from `own`, since the map is sorted by name. With vBankName and
    // vBankAdd1 in `own` and a new value in vBankAdd1, it is just vBankAdd1.
    QStringList out;
    for (const QString& c : own)
        if (changed.contains(c))
            out << c;
    return out;
}

// Some tables hold a date in their stamp and others a date with its time; a date loses the time of
// day here.
QVariant stampValue(const DetailTableSpec& spec, const QDateTime& when)
{
    return spec.stampIsDate ? sqlDate(when.date()) : sqlDateTime(when);
}

// Three gives "?,?,?" and zero an empty text, which inside IN () would not be valid SQL, so
// callers must not come with an empty list there.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// One row of a key in words: "the firm profile of HQ/REG/2022/000060", "a row of the bankers of …".
QString rowWords(const DetailTableSpec& spec, const AppDetailKey& key)
{
    // A key without a reference drops the " of …" part, so that the message does not end in the
    // middle of a phrase.
    const QString of = key.refNo.trimmed().isEmpty() ? QString() : QStringLiteral(" of ") + key.refNo.trimmed();
    return (spec.onePerKey() ? detailWords(spec.id) : QStringLiteral("a row of ") + detailWords(spec.id)) + of;
}

// The error for an update that met no row: somebody deleted it after it was read. It is also
// counted as a refusal for stale data.
DbError rowGone(const DetailTableSpec& spec, const AppDetailKey& key)
{
    countStaleRefusal();
    return savedMeanwhile(StoredRecord{spec.table, QString(), {}, rowWords(spec, key), QString(), QString()},
                          true, {});
}

// The stored row that `where` finds is still as `row` was read (its table's own columns). Who saved
// it last and when are not compared: a save that wrote the same values again (a profile saved with
// its bankers) takes nothing from a clerk who read them.
bool stillAsRead(Connection& cn, const DetailTableSpec& spec, const AppDetailKey& key, const QString& where,
                 const QVariantList& values, const DetailRow& row, DbError* error)
{
    // A row of which nothing is known from reading cannot be compared and passes. The check
    // depends on the caller having filled in `read`.
    if (!row.read.known)
        return true;
    RowAsRead read = row.read;
    // Works on a copy of what was read and takes out the columns of joined tables, which the
    // stored row does not have, along with the user and the stamp.
    read.values.removeIf([&spec](const auto& it) {
        return !spec.hasColumn(it.key()) || sameName(it.key(), spec.userColumn) ||
               sameName(it.key(), spec.stampColumn);
    });
    return checkStillAsRead(
        cn, StoredRecord{spec.table, where, values, rowWords(spec, key), spec.userColumn, spec.stampColumn},
        read, error);
}

} // namespace

// The words begin with "the", because rowWords and the messages put "a row of" in front or " of"
// and a reference behind. A temporary table shares its words with its permanent counterpart where
// the contents are the same kind.
QString detailWords(DetailTable table)
{
    switch (table) {
    case DetailTable::Profile:
        return QStringLiteral("the firm profile");
    case DetailTable::Bankers:
    case DetailTable::TempBankers:
        return QStringLiteral("the bankers");
    case DetailTable::Shareholders:
    case DetailTable::TempShareholders:
        return QStringLiteral("the shareholders and directors");
    case DetailTable::Places:
        return QStringLiteral("the places of business");
    case DetailTable::Turnover:
        return QStringLiteral("the turnover");
    case DetailTable::FixedAssets:
        return QStringLiteral("the fixed assets");
    case DetailTable::Office:
        return QStringLiteral("the office facilities");
    case DetailTable::Staff:
        return QStringLiteral("the key staff");
    case DetailTable::Equipment:
        return QStringLiteral("the equipment");
    case DetailTable::Referees:
        return QStringLiteral("the referees");
    case DetailTable::Seminars:
        return QStringLiteral("the seminars");
    case DetailTable::FirmExp:
    case DetailTable::TempFirmExp:
        return QStringLiteral("the firm's experience");
    case DetailTable::TempProfile:
        return QStringLiteral("the temporary registration profile");
    case DetailTable::TempProject:
        return QStringLiteral("the project");
    case DetailTable::TempParties:
        return QStringLiteral("the project's other parties");
    case DetailTable::TempStaff:
        return QStringLiteral("the staff required");
    case DetailTable::TempEquipment:
        return QStringLiteral("the equipment for the project");
    }
    // Reached only by a value that none of the cases names. The switch has no default label, so
    // compilers can warn when a new table is added without its words.
    return QStringLiteral("the application's details");
}

// Blank text is stored as NULL and other text trimmed: "  " gives NULL and " A " gives "A".
QVariant detailvalue::nullIfEmpty(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The way back from nullIfEmpty: NULL becomes an empty text, so that callers need not tell the two
// apart.
QString detailvalue::textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Zero counts as no choice and becomes NULL. Text that is not a number converts to zero and ends
// the same way.
QVariant detailvalue::idOf(const QVariant& value)
{
    return value.isNull() || value.toLongLong() == 0 ? QVariant() : QVariant(value.toLongLong());
}

// The order of location, contractor, reference, type and processing number is fixed, because
// keyValues returns its values in the same one. Change both together.
QStringList DetailTableSpec::keyColumns() const
{
    QStringList out;
    for (const QString& c : {locColumn, ctrColumn, refColumn, typeColumn, procColumn})
        if (!c.isEmpty())
            out << c;
    return out;
}

// The key columns that conditions use. They differ from keyColumns only where stampOnly names a
// column, as the reference does for the temporary bankers and shareholders.
QStringList DetailTableSpec::filterColumns() const
{
    QStringList out;
    for (const QString& c : keyColumns())
        if (!listed(stampOnly, c))
            out << c;
    return out;
}

// Gives the values for keyColumns, or with `filterOnly` those for filterColumns. For the temporary
// bankers that is four values for an insert and three for a condition, the reference being left
// out.
QVariantList DetailTableSpec::keyValues(const AppDetailKey& key, bool filterOnly) const
{
    QVariantList out;
    const auto add = [&](const QString& column, const QVariant& value) {
        // Repeats the tests of keyColumns and filterColumns, so that a column missing there has no
        // value here.
        if (!column.isEmpty() && !(filterOnly && listed(stampOnly, column)))
            out << value;
    };
    add(locColumn, key.locCode);
    add(ctrColumn, key.ctrId);
    add(refColumn, key.refNo.trimmed());
    add(typeColumn, key.applTypeId);
    add(procColumn, key.regProcId);
    return out;
}

// The order is relied on elsewhere: load reads the result by position, and fileStillAsRead cuts
// the user and the stamp off the end. A new kind of column has to go before those two.
QStringList DetailTableSpec::allColumns() const
{
    QStringList out;
    if (!serialColumn.isEmpty())
        out << serialColumn;
    out << keyColumns() << itemColumns << columns << userColumn << stampColumn;
    return out;
}

bool DetailTableSpec::hasColumn(const QString& column) const
{
    return listed(allColumns(), column);
}

// The map's own lookup minds case, so the entries are searched one by one. A column that the row
// lacks gives an invalid QVariant, which reads as zero or empty text.
QVariant DetailRow::value(const QString& column) const
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (sameName(it.key(), column))
            return it.value();
    return {};
}

// Zero means a table without serials or a row that was not stored yet; write passes over deletions
// and changes of such rows in numbered tables.
qint64 DetailRow::serial(const DetailTableSpec& spec) const
{
    return spec.serialColumn.isEmpty() ? 0 : value(spec.serialColumn).toLongLong();
}

// Built at the first call and then shared. The references that spec hands out point into this list
// and stay good because it is not changed afterwards.
const QList<DetailTableSpec>& AppDetailTables::all()
{
    static const QList<DetailTableSpec> specs = makeSpecs();
    return specs;
}

const DetailTableSpec& AppDetailTables::spec(DetailTable table)
{
    for (const DetailTableSpec& s : all())
        if (s.id == table)
            return s;
    // A table without a specification gets the first entry, the firm profile, so a new DetailTable
    // value needs its entry in makeSpecs before it is used.
    return all().constFirst();
}

// Builds the search for the applications that carry a reference and fills `out` in the order of
// the question marks. Values already in `out` stay in front, which suits placeholders in `columns`
// or `joins`. A blank reference gives an empty statement, and the caller must not run it.
QString applicationMatchQuery(const QString& refNo, const ApplicationMatch& match, const QString& columns,
                              const QString& joins, QVariantList* out)
{
    const QString ref = refNo.trimmed();
    if (ref.isEmpty())
        return QString();
    // matchedKey reads these five columns by position, so they stay first and in this order; the
    // caller's columns follow.
    QString sql = QStringLiteral("SELECT a.cpLocCode, a.npCtrId, a.vCtrRefNo, a.npApplTypeId, a.npRegProcId");
    if (!columns.isEmpty())
        sql += QStringLiteral(", ") + columns;
    sql += QStringLiteral(" FROM regProcessing a ");
    if (!joins.isEmpty())
        sql += joins + QLatin1Char(' ');
    sql += QStringLiteral("WHERE a.vCtrRefNo = ?");
    QVariantList& values = *out;
    values << ref;
    // With anyLocation the office is no condition but still has a part in the order below.
    if (!match.anyLocation) {
        sql += QStringLiteral(" AND a.cpLocCode = ?");
        values << match.locCode.trimmed();
    }
    if (match.excludeTemporary)
        sql += QStringLiteral(" AND a.npApplTypeId <> %1").arg(appltype::kTemporary);
    if (match.onlyType != 0) {
        sql += QStringLiteral(" AND a.npApplTypeId = ?");
        values << match.onlyType;
    }
    if (match.onlyCategory != 0) {
        sql += QStringLiteral(" AND a.nCategoryId = ?");
        values << match.onlyCategory;
    }
    // Leaves out a reference that has a row with status code 45, whichever application of that
    // reference the row was made for, since only the reference is compared.
    if (match.excludeStale)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.npStatusCode = 45"
                              " AND s.vDocRefNo = a.vCtrRefNo)");
    sql += QStringLiteral(" ORDER BY ");
    // Matches at the asked office come before the others. For HQ, an application there with
    // processing number 9 stands before one elsewhere with number 3. Its placeholder is the last
    // in the text, so its value is appended last.
    if (match.anyLocation) {
        sql += QStringLiteral("CASE WHEN a.cpLocCode = ? THEN 0 ELSE 1 END, ");
        values << match.locCode.trimmed();
    }
    // Settles ties by the lowest processing number, so that a caller who takes the first row gets
    // the same one each time.
    sql += QStringLiteral("a.npRegProcId, a.npCtrId, a.cpLocCode");
    return sql;
}

// Returns nothing in three cases: a blank reference, a failed query and no match. Only the failed
// query reports through `error`, so a caller who must tell them apart looks there. Of several
// matches the first in the order above is taken.
std::optional<AppDetailKey> findApplication(Connection& connection, const QString& refNo,
                                            const ApplicationMatch& match, DbError* error)
{
    QVariantList values;
    const QString sql = applicationMatchQuery(refNo, match, QString(), QString(), &values);
    if (sql.isEmpty())
        return std::nullopt;
    QSqlQuery q(connection.database());
    if (!connection.exec(q, sql, values, error))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    return matchedKey(q);
}

// The query must stand on a row whose first five columns are those of applicationMatchQuery.
// Location and reference are trimmed, so padding from the database does not get into the key.
AppDetailKey matchedKey(const QSqlQuery& q)
{
    AppDetailKey key;
    key.locCode = q.value(0).toString().trimmed();
    key.ctrId = q.value(1).toLongLong();
    key.refNo = q.value(2).toString().trimmed();
    key.applTypeId = q.value(3).toLongLong();
    key.regProcId = q.value(4).toLongLong();
    return key;
}

// Locks the reference of each application in turn and stops at the first that fails.
bool lockLoadedReferences(Connection& connection, const QList<AppDetailKey>& keys, DbError* error)
{
    // A lock lasts no longer than its transaction; without one it would be gone before the caller
    // writes.
    if (connection.transactionDepth() < 1)
        return setError(
            error, DbError::make(DbErrorKind::Invalid,
                                 QStringLiteral("The references are checked only inside a transaction.")));
    QList<AppDetailKey> ordered = keys;
    // Sorted by contractor and then processing number, so (5, 9) comes before (7, 1). Two callers
    // with the same applications thus ask for them in the same order and do not each wait for one
    // the other holds.
    std::sort(ordered.begin(), ordered.end(), [](const AppDetailKey& a, const AppDetailKey& b) {
        return std::pair(a.ctrId, a.regProcId) < std::pair(b.ctrId, b.regProcId);
    });
    for (const AppDetailKey& key : std::as_const(ordered))
        if (!lockApplicationReference(connection, {key.locCode, key.ctrId, key.regProcId, key.refNo}, error))
            return false;
    return true;
}

bool AppDetailTables::selectQuery(DetailTable table, const AppDetailKey& key, const DetailQuery& query,
                                  LocationScope scope, QString* sql, QVariantList* values,
                                  DbError* error) const
{
    Q_UNUSED(error);
    const DetailTableSpec& s = spec(table);
    // The table's own columns come first and the extra ones after them; load counts on that when
    // it reads by position.
    QStringList select;
    for (const QString& c : s.allColumns())
        select << QStringLiteral("t.") + c;
    select << query.extraColumns;
    *values = query.values;
    // The caller's condition is put in brackets, so that an OR in it cannot get round the key. Its
    // values, and those of the joins, go in front because their placeholders come earlier in the
    // text.
    QString where = query.where.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(query.where);
    if (key.isValid())
        where += keyCondition(s, key, scope, QStringLiteral("t"), values);
    else
        where += QStringLiteral("1 = 0");
    // Rows come by serial and then by item. A table with neither is ordered by its location
    // column, so that the ORDER BY is not left empty.
    QStringList order;
    if (!s.serialColumn.isEmpty())
        order << QStringLiteral("t.") + s.serialColumn;
    for (const QString& c : s.itemColumns)
        order << QStringLiteral("t.") + c;
    if (order.isEmpty())
        order << QStringLiteral("t.") + s.locColumn;
    *sql = QStringLiteral("SELECT %1 FROM %2 t %3 WHERE %4 ORDER BY %5")
               .arg(select.join(QStringLiteral(", ")), s.table, query.joins, where,
                    order.join(QStringLiteral(", ")));
    return true;
}

// Replaces the contents of `rows`. An incomplete key is no error: the list is then empty and the
// result true, as for an application without details.
bool AppDetailTables::load(DetailTable table, const AppDetailKey& key, QList<DetailRow>* rows, DbError* error,
                           const DetailQuery& query, LocationScope scope) const
{
    rows->clear();
    if (!key.isValid())
        return true;
    const DetailTableSpec& s = spec(table);
    const QStringList own = s.allColumns();
    QStringList extraNames;
    for (const QString& e : query.extraColumns) {
        // Finds the name under which an extra column is stored in the row: "q.vName AS vQualif"
        // gives vQualif and "c.vCountry" gives vCountry. Without a dot lastIndexOf returns -1, and
        // the whole text is taken.
        const qsizetype as = e.lastIndexOf(QStringLiteral(" AS "), -1, Qt::CaseInsensitive);
        const QString name = as >= 0 ? e.mid(as + 4) : e.mid(e.lastIndexOf(QLatin1Char('.')) + 1);
        extraNames << name.trimmed();
    }
    QString sql;
    QVariantList values;
    if (!selectQuery(table, key, query, scope, &sql, &values, error))
        return false;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q, sql, values, error))
        return false;
    while (q.next()) {
        DetailRow row;
        for (int i = 0; i < own.size(); ++i)
            row.values.insert(own.at(i), q.value(i));
        // The extra values start behind the table's own. One whose name is spelt like an own
        // column would replace it in the row, so extras need names of their own.
        for (int i = 0; i < extraNames.size(); ++i)
            row.values.insert(extraNames.at(i), q.value(int(own.size()) + i));
        // Remembers the item as stored. When the user then picks another one, write still finds
        // the row by the old value.
        for (const QString& c : s.itemColumns)
            row.storedItem << row.value(c);
        rows->append(row);
    }
    return true;
}

// Stores a list of rows by their state within the caller's transaction, which it does not commit.
// After a failure some rows may already have been written, so the caller must not commit then.
// `serials` gets one number for each row, in the order of `rows`, and is filled only when all went
// well.
bool AppDetailTables::write(Transaction& transaction, DetailTable table, const AppDetailKey& key,
                            const QList<DetailRow>& rows, const DetailStamp& stamp, QList<qint64>* serials,
                            DbError* error) const
{
    const DetailTableSpec& s = spec(table);
    if (!key.isValid())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid,
                                      QStringLiteral("The application's key is incomplete (contractor, "
                                                     "reference and type); nothing was written to %1.")
                                          .arg(s.table)));
    // Tables with a processing number need one, or rows of different applications would fall
    // together under number 0.
    if (!s.procColumn.isEmpty() && key.regProcId == 0)
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("The application's key names no application; "
                                                            "nothing was written to %1.")
                                                 .arg(s.table)));
    if (!transaction.isActive())
        return setError(error, transaction.error());
    Connection& cn = transaction.connection();
    // One time serves all the rows of the call. Without one from the caller the database's clock
    // is asked, and a failed answer ends the call before anything is written.
    QDateTime when = stamp.when;
    if (!when.isValid()) {
        when = toDateTime(cn.scalar(QStringLiteral("SELECT ") + dialect::now(cn.engine()), {}, error));
        if (!when.isValid())
            return false;
    }
    // Starts with the numbers known so far: 0 for a deleted row and for one not stored yet.
    // Inserts fill in theirs at the same index.
    QList<qint64> stored;
    for (const DetailRow& r : rows)
        stored << (r.state == DetailRowState::Deleted ? 0 : r.serial(s));

    // A profile: one row per key, written by its key.
    if (s.onePerKey()) {
        for (const DetailRow& r : rows) {
            if (r.state == DetailRowState::Stored)
                continue;
            QVariantList keyValues;
            const QString where = keyCondition(s, key, LocationScope::KeyLocation, QString(), &keyValues);
            QStringList own;
            QVariantList ownValues;
            if (r.state != DetailRowState::Deleted && !rowColumns(s, r, &own, &ownValues, error))
                return false;
            // A row that changes nothing of the stored one is left as it is, whoever saved it since.
            const QStringList changed = columnsChanged(r, own);
            // A deletion is let through, since its column list was left empty on purpose.
            if (r.state != DetailRowState::Deleted && changed.isEmpty())
                continue;
            // Has to come before both the delete and the write, so that neither replaces what
            // somebody else saved in between.
            if (!stillAsRead(cn, s, key, where, keyValues, r, error))
                return false;
            if (r.state == DetailRowState::Deleted) {
                if (!deleteAll(transaction, table, key, nullptr, error))
                    return false;
                continue;
            }
            QStringList columns = s.keyColumns();
            QVariantList values = s.keyValues(key);
            // Only the changed columns are written, so columns that were not touched keep what is
            // stored.
            keepColumns(&own, &ownValues, [&changed](const QString& c) { return changed.contains(c); });
            QStringList updated = own;
            // Kept columns go into a new row but do not overwrite an existing one. If vTelex is
            // kept and the row was not read, an insert carries its value, while an update leaves
            // the stored vTelex alone.
            updated.removeIf([&r](const QString& c) { return listed(r.kept, c); });
            columns << own << s.userColumn << s.stampColumn;
            values << ownValues << stamp.userId << stampValue(s, when);
            // The row is matched on filterColumns, the same columns that the condition above uses.
            // User and stamp are renewed in either case.
            if (!upsertRows(cn, s.table, columns, s.filterColumns(),
                            updated + QStringList{s.userColumn, s.stampColumn}, {values}, error))
                return false;
        }
        if (serials)
            *serials = stored;
        return true;
    }

    // Deletes first, so a row deleted and added again under the same item lands.
    for (const DetailRowState pass :
         {DetailRowState::Deleted, DetailRowState::Changed, DetailRowState::New}) {
        // Each pass goes over the whole list and picks out its own state. The index is needed to
        // put a new serial at the right place in `stored`; rows in state Stored match no pass.
        for (int i = 0; i < rows.size(); ++i) {
            const DetailRow& r = rows.at(i);
            if (r.state != pass)
                continue;
            QVariantList keyValues;
            QString where = keyCondition(s, key, LocationScope::KeyLocation, QString(), &keyValues);
            if (pass != DetailRowState::New) {
                // Rows without a serial are found by their item as it was loaded. If item 12 was
                // changed to 15, the condition asks for 12 and the SET writes 15. A row that was
                // not loaded has no stored item and uses its current value.
                if (s.serialKind == SerialKind::KeyOnly) {
                    for (int c = 0; c < s.itemColumns.size(); ++c) {
                        const QVariant item =
                            c < r.storedItem.size() ? r.storedItem.at(c) : r.value(s.itemColumns.at(c));
                        where += QStringLiteral(" AND %1 = ?").arg(s.itemColumns.at(c));
                        keyValues << item;
                    }
                } else {
                    if (r.serial(s) == 0)
                        continue; // never stored: nothing to delete or update
                    where += QStringLiteral(" AND %1 = ?").arg(s.serialColumn);
                    keyValues << r.serial(s);
                }
            }
            QStringList own;
            QVariantList ownValues;
            if (pass != DetailRowState::Deleted && !rowColumns(s, r, &own, &ownValues, error))
                return false;
            // A changed row that writes back what was read is left as it is, whoever saved it since.
            const QStringList changed = columnsChanged(r, own);
            if (pass == DetailRowState::Changed && changed.isEmpty())
                continue;
            // A new row has nothing stored to compare with. For the others this stands before the
            // DELETE or UPDATE and uses the same condition.
            if (pass != DetailRowState::New && !stillAsRead(cn, s, key, where, keyValues, r, error))
                return false;
            if (pass == DetailRowState::Deleted) {
                if (!cn.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.table, where), keyValues, error))
                    return false;
                continue;
            }
            if (pass == DetailRowState::Changed) {
                // Cuts names and values down together, so that the SET list below and its bindings
                // still agree.
                keepColumns(&own, &ownValues, [&changed](const QString& c) { return changed.contains(c); });
                QStringList sets;
                for (const QString& c : own)
                    sets << c + QStringLiteral(" = ?");
                // User and stamp are added after the test for changes, so they alone do not make a
                // row count as changed.
                sets << s.userColumn + QStringLiteral(" = ?");
                ownValues << stamp.userId;
                sets << s.stampColumn + QStringLiteral(" = ?");
                ownValues << stampValue(s, when);
                QSqlQuery q(cn.database());
                if (!cn.exec(q,
                             QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                 .arg(s.table, sets.join(QStringLiteral(", ")), where),
                             ownValues + keyValues, error))
                    return false;
                // The statement ran, but no row matched. For a row that was not read, the
                // comparison above passed unseen, so this is where its absence shows.
                if (q.numRowsAffected() == 0)
                    return setError(error, rowGone(s, key));
                continue;
            }
            // A new row.
            QStringList columns = s.keyColumns() + own;
            columns << s.userColumn << s.stampColumn;
            // Takes the full key, including columns that are only stamped: a temporary banker gets
            // his reference here although no condition asks for it.
            QVariantList values = s.keyValues(key);
            values << ownValues << stamp.userId << stampValue(s, when);
            const QString marks = placeholders(int(columns.size()));
            if (s.serialKind == SerialKind::MaxPlusOne) {
                // insertWithNextKey hands the number to the callback, which does the insert. The
                // serial column stands first in the statement, so the number is put in front of
                // the other values.
                const auto serial = insertWithNextKey(
                    cn, s.table, s.serialColumn,
                    [&](qint64 k, DbError* e) {
                        return cn.exec(
                            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, %4)")
                                .arg(s.table, s.serialColumn, columns.join(QStringLiteral(", ")), marks),
                            QVariantList{k} + values, e);
                    },
                    error);
                if (!serial)
                    return false;
                stored[i] = *serial;
                continue;
            }
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(s.table, columns.join(QStringLiteral(", ")), marks);
            // Only a table numbered by the database has a number to give back; for the item tables
            // the entry in `stored` stays 0.
            if (s.serialKind == SerialKind::Identity)
                sql += QStringLiteral(" RETURNING ") + s.serialColumn;
            QSqlQuery q(cn.database());
            if (!cn.exec(q, sql, values, error))
                return false;
            if (s.serialKind == SerialKind::Identity && q.next())
                stored[i] = q.value(0).toLongLong();
        }
    }
    if (serials)
        *serials = stored;
    return true;
}

// Deletes the rows under the key and leaves the commit to the caller. An incomplete key deletes
// nothing and still succeeds. The condition leaves out stamp-only columns, so temporary bankers go
// whatever their reference, and with AnyLocation the rows of the other offices go too.
bool AppDetailTables::deleteAll(Transaction& transaction, DetailTable table, const AppDetailKey& key,
                                int* deleted, DbError* error, LocationScope scope) const
{
    if (deleted)
        *deleted = 0;
    if (!key.isValid())
        return true;
    if (!transaction.isActive())
        return setError(error, transaction.error());
    const DetailTableSpec& s = spec(table);
    QVariantList values;
    const QString where = keyCondition(s, key, scope, QString(), &values);
    QSqlQuery q(transaction.connection().database());
    if (!transaction.connection().exec(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.table, where),
                                       values, error))
        return false;
    if (deleted)
        *deleted = q.numRowsAffected();
    return true;
}

// Turns one row read as a map of names into the form that fileStillAsRead compares, a set of rows
// in column order. A row known to be missing gives a known but empty set, so one added since is
// noticed; a row not known is marked so and skipped there.
DetailAsRead AppDetailTables::oneRowAsRead(DetailTable table, const RowAsRead& read)
{
    DetailAsRead out{table, {}, SetAsRead{read.known, {}}};
    if (!read.found)
        return out;
    QVariantList row;
    // The order is that of selectQuery, since the comparison goes by position. A column missing
    // from the map still gets an empty value, which keeps the later ones in their places.
    for (const QString& column : spec(table).allColumns()) {
        QVariant value;
        for (auto it = read.values.constBegin(); it != read.values.constEnd(); ++it)
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                value = it.value();
        row << value;
    }
    out.rows.rows << row;
    return out;
}

// Compares whole sets of rows, so rows added or removed by others count as well as changed ones.
// Stops at the first table that differs.
bool AppDetailTables::fileStillAsRead(const AppDetailKey& key, const QList<DetailAsRead>& read,
                                      DbError* error) const
{
    for (const DetailAsRead& r : read) {
        if (!r.rows.known)
            continue;
        const DetailTableSpec& s = spec(r.table);
        StoredSet set;
        // Built with the query the rows were read with, so that the columns and their order match
        // those kept in `r.rows`.
        if (!selectQuery(r.table, key, r.query, LocationScope::KeyLocation, &set.select, &set.values, error))
            return false;
        // Names the set by table and key, with text in lower case so that two spellings of a key
        // give one name, such as "file:regtfuregbank:hq:60:hq/reg/2022/000060:1".
        set.lockName = QStringLiteral("file:%1:%2:%3:%4:%5")
                           .arg(s.table.toLower(), key.locCode.trimmed().toLower())
                           .arg(key.ctrId)
                           .arg(key.refNo.trimmed().toLower())
                           .arg(key.applTypeId);
        // The table's own columns are compared, but for the user and the stamp that end them (they
        // name who saved); the columns a grid joins from other tables after them are not.
        set.stamped = !s.userColumn.isEmpty() && !s.stampColumn.isEmpty();
        // The bankers have 12 columns: the serial, four of the key, five of their own, the user
        // and the stamp. Ten are compared.
        set.compared = int(s.allColumns().size()) - (set.stamped ? 2 : 0);
        const QString of =
            key.refNo.trimmed().isEmpty() ? QString() : QStringLiteral(" of ") + key.refNo.trimmed();
        set.what = detailWords(r.table) + of;
        // The alias that selectQuery gives the detail table itself, as against those of joined
        // tables.
        set.lockOf = QStringLiteral("t");
        if (!checkSetStillAsRead(m_connection, set, r.rows, error))
            return false;
    }
    return true;
}

// Deletes the details of one application from several tables in a transaction of its own, so that
// they go together or, on an error, the commit is not reached.
bool AppDetailTables::deleteFile(const QList<DetailTable>& tables, const AppDetailKey& key,
                                 const QList<DetailAsRead>& read, int* deleted, DbError* error) const
{
    if (deleted)
        *deleted = 0;
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // Checked inside the transaction and before the first delete. Later it would find rows missing
    // that this call had removed itself.
    if (key.isValid() && !fileStillAsRead(key, read, error))
        return false;
    int total = 0;
    for (const DetailTable table : tables) {
        int n = 0;
        if (!deleteAll(tx, table, key, &n, error))
            return false;
        total += n;
    }
    if (!tx.commit(error))
        return false;
    // Set only after the commit; until then it is 0, so a failed call does not report rows as
    // deleted.
    if (deleted)
        *deleted = total;
    return true;
}

bool AppDetailTables::deleteRows(Transaction& transaction, DetailTable table, const AppDetailKey& key,
                                 const QList<qint64>& serials, DbError* error,
                                 const QList<RowAsRead>& read) const
{
    const DetailTableSpec& s = spec(table);
    // The column that names a row: the serial or, in a table without one, its single item column.
    // For the office facilities `serials` therefore holds values of nCritGrpDtlID.
    const QString by =
        s.serialColumn.isEmpty() && s.itemColumns.size() == 1 ? s.itemColumns.constFirst() : s.serialColumn;
    if (by.isEmpty())
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("%1 has no serial to delete by.").arg(s.table)));
    // An empty list returns before the statement is built, because IN () is not valid SQL.
    if (!key.isValid() || serials.isEmpty())
        return true;
    if (!transaction.isActive())
        return setError(error, transaction.error());
    QVariantList values;
    QString where = keyCondition(s, key, LocationScope::KeyLocation, QString(), &values);
    // Entry i of `read` belongs to entry i of `serials`. When `read` is shorter, the remaining
    // rows are deleted without a comparison.
    for (qsizetype i = 0; i < serials.size() && i < read.size(); ++i) {
        // A bare row that only carries what was read, as stillAsRead takes a DetailRow and looks
        // at nothing else in it.
        DetailRow row;
        row.read = read.at(i);
        if (!stillAsRead(transaction.connection(), s, key, where + QStringLiteral(" AND %1 = ?").arg(by),
                         values + QVariantList{serials.at(i)}, row, error))
            return false;
    }
    where += QStringLiteral(" AND %1 IN (%2)").arg(by, placeholders(int(serials.size())));
    // Added after the values of the key, in the order of the placeholders. Serials 3 and 7 give
    // "IN (?,?)" with 3 and 7 bound last. A serial that matches no row is not reported.
    for (qint64 serial : serials)
        values << serial;
    return transaction.connection().exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.table, where),
                                         values, error);
}

} // namespace vek
