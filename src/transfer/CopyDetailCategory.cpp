/*
 * Describes, category by category, which columns and child tables a transfer copies, and carries
 * out the copying. The destination is first read as a set of queries with their rows; later, under
 * lock, the same queries show whether anything changed. A normal step then deletes the
 * destination's rows, inserts copies of the source's rows, and inserts the child rows under the
 * new parents' serials. Cash in bank instead updates the existing firm rows in place. A caller of
 * the checked copy must already have an open transaction, the locks and a passed check; the plain
 * copy does all of that itself for one category.
 */
#include "CopyDetailCategory.h"

#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"

#include <QSqlQuery>

namespace vek {

namespace {

// Makes entries for columns copied unchanged, for lists in which no column needs a form of its
// own.
QList<CopyColumn> stored(std::initializer_list<const char*> names)
{
    QList<CopyColumn> out;
    for (const char* n : names)
        out << CopyColumn{QString::fromLatin1(n), CopyForm::AsStored};
    return out;
}

CopyColumn col(const char* name, CopyForm form = CopyForm::AsStored)
{
    return CopyColumn{QString::fromLatin1(name), form};
}

constexpr CopyForm kTrim = CopyForm::Trimmed;

// Training and work experience hang on a parent's serial through nfkShareID; `whose` names the
// parents in words ("the key staff's").
QList<ChildCopySpec> trainingAndWork(const char* training, const char* work, const QString& whose)
{
    // The last field of each entry is the phrase used to name the rows when they are read: "the
    // key staff's" gives "the key staff's training", to which readDestination adds " of " and the
    // reference number.
    return {
        ChildCopySpec{QString::fromLatin1(training),
                      QStringLiteral("nfkShareID"),
                      QStringLiteral("vfkRefNo"),
                      {col("dFromDate"), col("dToDate"), col("vInstName", kTrim), col("vCertAward", kTrim)},
                      whose + QStringLiteral(" training")},
        ChildCopySpec{QString::fromLatin1(work),
                      QStringLiteral("nfkShareID"),
                      QStringLiteral("vfkRefNo"),
                      {col("dFromDate"), col("dToDate"), col("vEmployer", kTrim), col("vPosition", kTrim),
                       col("vDuties", kTrim)},
                      whose + QStringLiteral(" work experience")}};
}

QList<CategorySpec> makeSpecs()
{
    // The order of these entries is the order in which the steps run. Main details must stay ahead
    // of cash in bank, because the first can create the firm row that the second only updates.
    QList<CategorySpec> specs;
    // The two cash columns are written as zero, so copying the address never carries the source's
    // cash along; only the cash category does that. The flag set to true makes nCategoryId come
    // from the destination's application, not from the source's row.
    specs << CategorySpec{
        TransferCategory::FirmMainDetails,
        QStringLiteral("CopyFirmMainDetails"),
        QStringLiteral("Postal Address with all communications"),
        DetailTable::Profile,
        QStringLiteral("Postal Address Details Already exists"),
        stored({"vPostalAdd", "vTownVill", "nRegionID", "vTelePhone", "vTelex", "vEmail", "vFax", "vWebSite",
                "vCertIncNo", "dDateOfIncorp", "vCompRegStatus", "nRegCap", "nPaidUpCap", "nUpgrdClass",
                "nYearofReg", "vBusLicNo", "vPlaceissued", "dIssue_date", "nTotShare"}) +
            QList<CopyColumn>{col("nCashinBank", CopyForm::Zero), col("nStock_security", CopyForm::Zero)},
        true,
        {}};
    // The empty prompt line means no overwrite question is asked. copyCash names these two columns
    // itself and doesn't read this list, which still feeds excludedColumns, so a change of columns
    // has to be made in both places.
    specs << CategorySpec{TransferCategory::CashInBank,
                          QStringLiteral("CopyCashInBank"),
                          QStringLiteral("Cash in Bank"),
                          DetailTable::Profile,
                          QString(),
                          stored({"nCashinBank", "nStock_security"}),
                          false,
                          {}};
    specs << CategorySpec{TransferCategory::FixedAssets,
                          QStringLiteral("CopyFixedAssets"),
                          QStringLiteral("Fixed Asset"),
                          DetailTable::FixedAssets,
                          QStringLiteral("Fixed Asset Details Already exists"),
                          stored({"vAssetName", "nAssetVal", "vDocDtls"}),
                          false,
                          {}};
    specs << CategorySpec{TransferCategory::AnnualTurnover,
                          QStringLiteral("CopyAnnualTurnover"),
                          QStringLiteral("Average Annual Turnover"),
                          DetailTable::Turnover,
                          QStringLiteral("Average Annual Turnover Details Already exists"),
                          stored({"nYearDate", "nTurnOver", "vRemarks"}),
                          false,
                          {}};
    specs << CategorySpec{TransferCategory::PhysicalAddress,
                          QStringLiteral("CopyPhysicalAddress"),
                          QStringLiteral("Physical Address"),
                          DetailTable::Places,
                          QStringLiteral("Physical Address Details Already exists"),
                          {col("nLocId"), col("vLocAdd1", kTrim), col("vLocAdd2", kTrim),
                           col("vLocAdd3", kTrim), col("vLocAdd4", kTrim)},
                          false,
                          {}};
    specs << CategorySpec{TransferCategory::FirmExperience,
                          QStringLiteral("CopyFirmExperience"),
                          QStringLiteral("Firm Experience"),
                          DetailTable::FirmExp,
                          QStringLiteral("Firm Experience Details Already exists"),
                          {col("vProjName", kTrim), col("nLocId"), col("cMainCtr"), col("vClntName", kTrim),
                           col("vClntAdd", kTrim), col("nfkClientClassRec"), col("vConDtls", kTrim),
                           col("nfkConsClassRec"), col("nOrigSum"), col("nFinSum"), col("dProjStdate"),
                           col("dProjEndate"), col("nExtDays"), col("vRemarks", kTrim)},
                          false,
                          {}};
    // Three child tables hang on a shareholder's serial: personal details through npSno, training
    // and work experience through nfkShareID. Each spec therefore names its own link column, and
    // the delete, read and copy code relies on that name.
    specs << CategorySpec{
        TransferCategory::Shareholders,
        QStringLiteral("CopyShareholders"),
        QStringLiteral("Share Holder Info."),
        DetailTable::Shareholders,
        QStringLiteral("Share Holder Details Already exists"),
        {col("vFname", kTrim), col("vMname", kTrim), col("vSurName", kTrim), col("nfkQualifId"),
         col("nfkCountryId"), col("cTechDir"), col("nPerShares"), col("nNoOfShares")},
        false,
        QList<ChildCopySpec>{ChildCopySpec{
            QStringLiteral("regPBDtls"), QStringLiteral("npSno"), QStringLiteral("vfkRefNo"),
            stored({"dBirthDate", "vBirthPlace", "nCountryId", "vHouseNo", "vStreet", "nRACountryID",
                    "nRACity", "vTelNo", "vPoBoxNo", "nPoCountryId", "nPoCityId", "vPPortNo", "dPPortIDate",
                    "dPPortVDate", "nIssuePlace", "vPermitNo", "cQualified"}),
            QStringLiteral("the shareholders' personal details")}} +
            trainingAndWork("regPBTrgDtls", "regPBWorkexp", QStringLiteral("the shareholders'"))};
    // Remarks are the one staff column with a replacement for null. The child tables follow the
    // pattern of the shareholders, with staff tables of their own.
    specs << CategorySpec{
        TransferCategory::KeyStaff,
        QStringLiteral("CopyKeyStaff"),
        QStringLiteral("KeyStaff Info."),
        DetailTable::Staff,
        QStringLiteral("Key Staff Details Already exists"),
        {col("vStaffName", kTrim), col("nCountryId"), col("nQualifId"), col("nfkPosition"), col("nTotExp"),
         col("nNoYrs"), col("cPermanent"), col("vProfRegNo", kTrim), col("vRemarks", CopyForm::NAWhenNull),
         col("cWkExpStatus")},
        false,
        QList<ChildCopySpec>{ChildCopySpec{QStringLiteral("regStaffPbDtls"), QStringLiteral("npSno"),
                                           QStringLiteral("vfkRefNo"),
                                           stored({"vPPortNo", "dPPortIDate", "dPPortVDate", "nIssuePlace",
                                                   "vPermitNo", "nYrsExp", "nAvgSize", "nMaxSize"}),
                                           QStringLiteral("the key staff's personal details")}} +
            trainingAndWork("regStaffTrgDet", "regStaffWrkExp", QStringLiteral("the key staff's"))};
    specs << CategorySpec{
        TransferCategory::Referees,
        QStringLiteral("CopyReferees"),
        QStringLiteral("Referee Info."),
        DetailTable::Referees,
        QStringLiteral("Referee Details Already exists"),
        {col("nfkClassID"), col("vRefName", kTrim), col("vRefRegNo"), col("vRefAdd", kTrim)},
        false,
        {}};
    specs << CategorySpec{TransferCategory::OfficeFacilities,
                          QStringLiteral("CopyOfficeFacilities"),
                          QStringLiteral("Office&Service Facilities"),
                          DetailTable::Office,
                          QStringLiteral("Office Facility Details Already exists"),
                          stored({"nCritGrpDtlID", "nSize", "nRooms", "nActualSize", "nActualRooms"}),
                          false,
                          {}};
    specs << CategorySpec{TransferCategory::PlantAndEquipment,
                          QStringLiteral("CopyPlantAndEquipment"),
                          QStringLiteral("Plant and Equipment"),
                          DetailTable::Equipment,
                          QStringLiteral("Plant and Equipment Details Already exists"),
                          {col("nCritGrpDtlID"), col("vEqpType"), col("vEqpModel"), col("dEqpm_date"),
                           col("vEqpregNo"), col("nQty"), col("cOwned"), col("vRemarks", kTrim)},
                          false,
                          {}};
    return specs;
}

// Changes one value on its way from source to destination, for parent and child columns alike.
QVariant copyValue(const QVariant& value, CopyForm form)
{
    switch (form) {
    case CopyForm::AsStored:
        return value;
    case CopyForm::Trimmed:
        // A null stays null here; converting it to a string first would turn it into an empty
        // text.
        return value.isNull() ? value : QVariant(value.toString().trimmed());
    case CopyForm::NAWhenNull:
        // Only a null becomes "NA". A text of blanks is not null, so "  " is written as an empty
        // text, and " ok " as "ok".
        return value.isNull() ? QVariant(QStringLiteral("NA")) : QVariant(value.toString().trimmed());
    case CopyForm::Zero:
        return 0;
    }
    // Reached only for a form that has no case above; the value then passes through unchanged.
    return value;
}

// The condition on an application's rows at every location, for the table of `spec`.
QString anyLocationKey(const DetailTableSpec& spec, const QString& prefix = QString())
{
    // The three placeholders stand for contractor, reference and type, in that order, and
    // anyLocationValues has to bind them in the same order. The prefix is a table alias with its
    // dot, such as "p.", or empty for a query on one table.
    return QStringLiteral("%1%2 = ? AND %1%3 = ? AND %1%4 = ?")
        .arg(prefix, spec.ctrColumn, spec.refColumn, spec.typeColumn);
}

QVariantList anyLocationValues(const AppDetailKey& key)
{
    return {key.ctrId, key.refNo.trimmed(), key.applTypeId};
}

// The condition on the destination's rows: those of its location, contractor, reference and type.
QString destinationKey(const DetailTableSpec& spec, const QString& prefix = QString())
{
    // Puts the location in front of the shared condition, so the bound values run location,
    // contractor, reference, type. destinationValues builds exactly that list, and the two must be
    // changed together.
    return QStringLiteral("%1%2 = ? AND ").arg(prefix, spec.locColumn) + anyLocationKey(spec, prefix);
}

QVariantList destinationValues(const AppDetailKey& key)
{
    return QVariantList{key.locCode.trimmed()} + anyLocationValues(key);
}

// For database failures: the outcome keeps the error itself, which lets the run show it to the
// user as well as put its text in the closing message.
StepOutcome failed(const DbError& error)
{
    StepOutcome out;
    out.kind = StepOutcome::NotTransferred;
    out.error = error;
    out.reason = error.userText();
    return out;
}

// For refusals that aren't database failures: the error stays unset, so only the closing message
// tells the user.
StepOutcome refused(const QString& reason)
{
    StepOutcome out;
    out.kind = StepOutcome::NotTransferred;
    out.reason = reason;
    return out;
}

// Locks both applications and checks that their references are still the ones the user chose
// (another user may have renamed one while the question was open). Nullopt when they are; else the
// step's outcome: refused naming the reference, or failed.
std::optional<StepOutcome> lockApplications(Connection& cn, const AppDetailKey& source,
                                            const AppDetailKey& destination)
{
    DbError e;
    if (lockLoadedReferences(cn, {source, destination}, &e))
        return std::nullopt;
    return e.kind == DbErrorKind::Conflict ? refused(e.text) : failed(e);
}

} // namespace

// Lists the columns of the category's own table that the step leaves out, comparing names without
// regard to case. Child tables are not looked at.
QStringList CategorySpec::excludedColumns() const
{
    const DetailTableSpec& t = AppDetailTables::spec(table);
    QStringList out;
    for (const QString& c : t.itemColumns + t.columns) {
        // nCategoryId isn't among the copied columns but is still written when the destination
        // supplies it, so it must not be listed as left out.
        bool written =
            destinationCategory && c.compare(QStringLiteral("nCategoryId"), Qt::CaseInsensitive) == 0;
        for (const CopyColumn& cc : columns)
            written = written || cc.name.compare(c, Qt::CaseInsensitive) == 0;
        if (!written)
            out << c;
    }
    return out;
}

const QList<CategorySpec>& CopyDetailCategory::all()
{
    // Built once, on the first call, and kept until the program ends, so the references that all()
    // and spec() hand out stay valid.
    static const QList<CategorySpec> specs = makeSpecs();
    return specs;
}

const CategorySpec& CopyDetailCategory::spec(TransferCategory category)
{
    // An id without an entry gets the first spec, the firm's main details. A new category
    // therefore needs its entry in makeSpecs before anything asks for it.
    for (const CategorySpec& s : all())
        if (s.id == category)
            return s;
    return all().constFirst();
}

std::optional<bool> CopyDetailCategory::hasRows(TransferCategory category, const AppDetailKey& destination,
                                                DbError* error) const
{
    const DetailTableSpec& t = AppDetailTables::spec(spec(category).table);
    bool found = false;
    DbError e;
    // Only whether a row came back matters; the selected 1 is ignored. A failed query returns
    // nullopt, so it can't be mistaken for an empty destination.
    m_connection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(t.table, destinationKey(t)),
                        destinationValues(destination), &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

std::optional<DestinationAsRead> CopyDetailCategory::readDestination(TransferCategory category,
                                                                     const AppDetailKey& destination,
                                                                     DbError* error) const
{
    const CategorySpec& s = spec(category);
    const DetailTableSpec& t = AppDetailTables::spec(s.table);
    const QString of = QStringLiteral(" of ") + destination.refNo.trimmed();
    // The name is built in lower case from a trimmed reference, so different spellings of one
    // reference give one name. Table regPBDtls, contractor 12, reference " AB/7 " and type 3 give
    // "transfer:regpbdtls:12:ab/7:3".
    const auto lock = [&destination](const QString& table) {
        return QStringLiteral("transfer:%1:%2:%3:%4")
            .arg(table.toLower())
            .arg(destination.ctrId)
            .arg(destination.refNo.trimmed().toLower())
            .arg(destination.applTypeId);
    };
    DestinationAsRead read;
    read.category = category;
    // The category's rows: every column, the user and the stamp that end them aside.
    StoredSet own;
    // The scope is the destination's own location, the same one deleteDestination uses, so the
    // rows read and asked about are the rows that would be deleted.
    if (!AppDetailTables(m_connection)
             .selectQuery(s.table, destination, {}, LocationScope::KeyLocation, &own.select, &own.values,
                          error))
        return std::nullopt;
    own.lockName = lock(t.table);
    own.stamped = !t.userColumn.isEmpty() && !t.stampColumn.isEmpty();
    // The user and stamp columns are left out of the comparison count only when the table has
    // both: 12 columns give 10 compared with them and 12 without.
    own.compared = int(t.allColumns().size()) - (own.stamped ? 2 : 0);
    own.what = detailWords(s.table) + of;
    own.lockOf = QStringLiteral("t");
    read.sets << own;
    // The rows hanging on them, as the step deletes them: by their parent's serial.
    for (const ChildCopySpec& child : s.children) {
        // The link column comes first, then the columns the step copies. For training that is 1 +
        // 4 = 5 compared columns, and the user and the stamp follow them in the select as columns
        // 6 and 7.
        QStringList compared{QStringLiteral("c.") + child.linkColumn};
        for (const CopyColumn& c : child.columns)
            compared << QStringLiteral("c.") + c.name;
        StoredSet set;
        // Child rows are reached through their parent's serial, just as they are deleted, so the
        // destination condition applies to the parent p. Sorting by all compared columns gives
        // unchanged rows the same order on both reads.
        set.select =
            QStringLiteral("SELECT %1, c.vfkUserId, c.dLast_Update_date FROM %2 c JOIN %3 p ON p.%4 = "
                           "c.%5 WHERE %6 ORDER BY %1")
                .arg(compared.join(QStringLiteral(", ")), child.table, t.table, t.serialColumn,
                     child.linkColumn, destinationKey(t, QStringLiteral("p.")));
        set.values = destinationValues(destination);
        set.compared = int(compared.size());
        set.stamped = true;
        set.lockName = lock(child.table);
        set.what = child.words + of;
        // The alias of the child table in this query, not of the joined parent.
        set.lockOf = QStringLiteral("c");
        read.sets << set;
    }
    // Rows are appended in the order of the sets, so that sets and rows share an index;
    // destinationStillAsRead pairs them by it. One failed read gives up the whole result, because
    // a partial one could not be checked later.
    for (const StoredSet& set : std::as_const(read.sets)) {
        SetAsRead rows;
        if (!readSet(m_connection, set, &rows, error))
            return std::nullopt;
        read.rows << rows;
    }
    return read;
}

bool CopyDetailCategory::destinationStillAsRead(const DestinationAsRead& read, DbError* error) const
{
    // Stops at the first set that fails its check and leaves the reason in the error. It has to
    // run under the locks and before any write to these tables, or the caller's own changes would
    // be compared too.
    for (qsizetype i = 0; i < read.sets.size(); ++i)
        if (!checkSetStillAsRead(m_connection, read.sets.at(i), read.rows.value(i), error))
            return false;
    return true;
}

// Runs one category on its own, with the same sequence a whole transfer uses: transaction, locks,
// check against the earlier read, copy, commit.
StepOutcome CopyDetailCategory::copy(TransferCategory category, const AppDetailKey& source,
                                     const AppDetailKey& destination, const DestinationAsRead& read,
                                     const QString& userId, const QDate& stampDate) const
{
    // Unknown applications are turned away before a transaction is opened or anything is locked.
    if (!source.isValid() || !destination.isValid())
        return failed(DbError::make(DbErrorKind::Invalid,
                                    QStringLiteral("An application of the transfer is unknown.")));
    DbError e;
    Transaction tx(m_connection);
    if (!tx)
        return failed(tx.error());
    if (const auto refusal = lockApplications(m_connection, source, destination))
        return *refusal;
    if (!destinationStillAsRead(read, &e))
        return failed(e);
    const StepOutcome out = copyChecked(category, source, destination, read.hasRows(), userId, stampDate);
    // Only a copied outcome is committed. Otherwise the step's own outcome is returned with its
    // reason, and this transaction ends without a commit.
    if (out.kind == StepOutcome::Copied && !tx.commit(&e))
        return failed(e);
    return out;
}

// Relies on the caller for the open transaction, the locks and the check of the destination.
// destinationHadRows must come from the read that was checked: a wrong false would skip the delete
// and leave the old rows beside the copies.
StepOutcome CopyDetailCategory::copyChecked(TransferCategory category, const AppDetailKey& source,
                                            const AppDetailKey& destination, bool destinationHadRows,
                                            const QString& userId, const QDate& stampDate) const
{
    if (!source.isValid() || !destination.isValid())
        return failed(DbError::make(DbErrorKind::Invalid,
                                    QStringLiteral("An application of the transfer is unknown.")));
    // Cash goes its own way because it shares the profile row with the address details; deleting
    // and inserting that row would lose them.
    if (category == TransferCategory::CashInBank)
        return copyCash(source, destination, userId, stampDate);
    const CategorySpec& s = spec(category);
    // The stamp carries the given date at midnight, not the current time, so every row written by
    // the run gets the same value.
    const DetailStamp stamp{userId, QDateTime(stampDate, QTime(0, 0))};
    DbError e;
    // A savepoint of the caller's transaction: a failed step leaves the destination as it was.
    Transaction step(m_connection);
    if (!step)
        return failed(step.error());
    int copied = 0;
    // Delete, copy and commit run in this order, and the first failure stops the chain. Returning
    // before the commit leaves the savepoint uncommitted, so the deleted rows come back.
    if ((destinationHadRows && !deleteDestination(step, s, destination, &e)) ||
        !copyRows(step, s, source, destination, stamp, &copied, &e) || !step.commit(&e))
        return failed(e);
    StepOutcome out;
    // Counts the category's own rows; child rows are not included.
    out.rows = copied;
    return out;
}

bool CopyDetailCategory::deleteDestination(Transaction& tx, const CategorySpec& spec,
                                           const AppDetailKey& destination, DbError* error) const
{
    const DetailTableSpec& parent = AppDetailTables::spec(spec.table);
    // Children go first, because the subquery finds them through the parents' serials. With the
    // parents already deleted it would match nothing, and the child rows would stay behind.
    for (const ChildCopySpec& child : spec.children) {
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT p.%3 FROM %4 p WHERE %5)")
                                .arg(child.table, child.linkColumn, parent.serialColumn, parent.table,
                                     destinationKey(parent, QStringLiteral("p.")));
        if (!m_connection.exec(sql, destinationValues(destination), error))
            return false;
    }
    return AppDetailTables(m_connection)
        .deleteAll(tx, spec.table, destination, nullptr, error, LocationScope::KeyLocation);
}

bool CopyDetailCategory::copyRows(Transaction& tx, const CategorySpec& spec, const AppDetailKey& source,
                                  const AppDetailKey& destination, const DetailStamp& stamp, int* copied,
                                  DbError* error) const
{
    AppDetailTables tables(m_connection);
    const DetailTableSpec& table = AppDetailTables::spec(spec.table);
    QList<DetailRow> rows;
    // The source is read at any location, while the delete and the check are limited to the
    // destination's own.
    if (!tables.load(spec.table, source, &rows, error, {}, LocationScope::AnyLocation))
        return false;
    QVariant category;
    // Read once from the destination's application and given to every copied row, since the
    // source's category belongs to another application.
    if (spec.destinationCategory) {
        category = m_connection.scalar(
            QStringLiteral("SELECT nCategoryId FROM regProcessing WHERE npCtrId = ? AND npRegProcId = ?"),
            {destination.ctrId, destination.regProcId}, error);
        if (error && error->isError())
            return false;
    }
    QList<DetailRow> copies;
    QList<qint64> sourceSerials;
    // Only the columns of the spec are put into a copy, so the source's serial, user and stamp
    // don't travel with it. The source serials are gathered in the same order as the copies, which
    // the pairing in copyChildren depends on.
    for (const DetailRow& r : rows) {
        DetailRow c;
        c.state = DetailRowState::New;
        for (const CopyColumn& column : spec.columns)
            c.values.insert(column.name, copyValue(r.value(column.name), column.form));
        if (spec.destinationCategory)
            c.values.insert(QStringLiteral("nCategoryId"), category);
        copies << c;
        sourceSerials << r.serial(table);
    }
    QList<qint64> serials;
    // The parents have to be written first: this call fills in the new serials under which the
    // child rows are inserted.
    if (!tables.write(tx, spec.table, destination, copies, stamp, &serials, error))
        return false;
    for (const ChildCopySpec& child : spec.children)
        if (!copyChildren(child, sourceSerials, serials, destination, stamp, error))
            return false;
    *copied = int(copies.size());
    return true;
}

bool CopyDetailCategory::copyChildren(const ChildCopySpec& child, const QList<qint64>& sourceSerials,
                                      const QList<qint64>& copySerials, const AppDetailKey& destination,
                                      const DetailStamp& stamp, DbError* error) const
{
    // Without copied parents there are no children to fetch, and the IN list below would be empty,
    // which is not valid SQL in general.
    if (sourceSerials.isEmpty())
        return true;
    // Maps each source serial to the serial of its copy, by position. With source serials 11 and
    // 14 and new serials 52 and 53, a child linked to 14 is inserted under 53.
    QHash<qint64, qint64> copyOf;
    QStringList marks;
    QVariantList serialValues;
    for (int i = 0; i < sourceSerials.size(); ++i) {
        copyOf.insert(sourceSerials.at(i), copySerials.value(i));
        marks << QStringLiteral("?");
        serialValues << sourceSerials.at(i);
    }
    // The same name list serves the select and the insert, so the columns can't drift apart
    // between the two.
    QStringList names;
    for (const CopyColumn& c : child.columns)
        names << c.name;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4) ORDER BY %1")
                               .arg(child.linkColumn, names.join(QStringLiteral(", ")), child.table,
                                    marks.join(QLatin1Char(','))),
                           serialValues, error))
        return false;
    // All rows are collected before the first insert, so the select is finished on this connection
    // before writing to the same table.
    QList<QVariantList> inserts;
    while (q.next()) {
        // The values must follow the column list of the insert below: location, contractor,
        // reference, link, the copied columns, user, stamp.
        QVariantList values{destination.locCode, destination.ctrId, destination.refNo.trimmed(),
                            copyOf.value(q.value(0).toLongLong())};
        // Column 0 of the select is the link, so copied column c is found at c + 1.
        for (int c = 0; c < child.columns.size(); ++c)
            values << bindable(copyValue(q.value(c + 1), child.columns.at(c).form));
        values << stamp.userId << sqlDateTime(stamp.when);
        inserts << values;
    }
    q.finish();
    QStringList insertMarks;
    // The six extra placeholders are location, contractor, reference, link, user and stamp.
    // Training copies 4 columns and so needs 10.
    for (int i = 0; i < names.size() + 6; ++i)
        insertMarks << QStringLiteral("?");
    const QString sql =
        QStringLiteral(
            "INSERT INTO %1 (cpLocCode, npCtrId, %2, %3, %4, vfkUserId, dLast_Update_date) VALUES (%5)")
            .arg(child.table, child.refColumn, child.linkColumn, names.join(QStringLiteral(", ")),
                 insertMarks.join(QLatin1Char(',')));
    // A failed insert ends the copy at once; the caller then returns without committing its
    // savepoint, which takes back the parents and the children inserted so far.
    for (const QVariantList& values : inserts)
        if (!m_connection.exec(sql, values, error))
            return false;
    return true;
}

// Sets the two cash columns on the destination's existing firm rows and leaves their other details
// alone.
StepOutcome CopyDetailCategory::copyCash(const AppDetailKey& source, const AppDetailKey& destination,
                                         const QString& userId, const QDate& stampDate) const
{
    Transaction step(m_connection);
    if (!step)
        return failed(step.error());
    AppDetailTables tables(m_connection);
    DbError e;
    QList<DetailRow> rows, held;
    if (!tables.load(DetailTable::Profile, source, &rows, &e, {}, LocationScope::AnyLocation) ||
        !tables.load(DetailTable::Profile, destination, &held, &e, {}, LocationScope::KeyLocation))
        return failed(e);
    StepOutcome out;
    if (rows.isEmpty())
        return out; // the source has no cash to give
    // This step never inserts, so it needs a firm row to update. When main details are ticked in
    // the same run, their step has already had its turn and its row is seen here.
    if (held.isEmpty())
        return refused(xtext::transfer::kNoFirmRow);
    // If the source has several firm rows, the last one loaded supplies the cash.
    const DetailRow& from = rows.constLast();
    const QVariantMap cash{
        {QStringLiteral("nCashinBank"), from.value(QStringLiteral("nCashinBank"))},
        {QStringLiteral("nStock_security"), from.value(QStringLiteral("nStock_security"))}};
    // The firm rows are written, and stamped with the clerk, only when the cash changes them.
    bool changes = false;
    // One row that differs is enough to update them all, since the statement below addresses the
    // destination's rows together.
    for (const DetailRow& r : std::as_const(held))
        changes = changes || !changedColumns(cash, r.values).isEmpty();
    // When the cash is already equal, the step ends here without a write and reports the rows
    // held; the count is replaced after a real update.
    out.rows = int(held.size());
    if (!changes)
        return out;
    const DetailTableSpec& t = AppDetailTables::spec(DetailTable::Profile);
    // The first four values fill the SET part in its written order, and the four key values
    // appended after them fill the WHERE part, eight in all. The stamp is bound as a date or a
    // date with time, as the table's spec says.
    QVariantList values{cash.value(QStringLiteral("nCashinBank")),
                        cash.value(QStringLiteral("nStock_security")), userId,
                        t.stampIsDate ? sqlDate(stampDate) : sqlDateTime(QDateTime(stampDate, QTime(0, 0)))};
    values << destinationValues(destination);
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("UPDATE %1 SET nCashinBank = ?, nStock_security = ?, %2 = ?, %3 = ? "
                           "WHERE %4")
                .arg(t.table, t.userColumn, t.stampColumn, destinationKey(t)),
            values, &e))
        return failed(e);
    if (!step.commit(&e))
        return failed(e);
    out.rows = q.numRowsAffected();
    return out;
}

} // namespace vek
