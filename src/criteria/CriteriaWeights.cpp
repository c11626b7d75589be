/*
 * Keeps the minimum criteria weights of a choice (contractor type, class, group and date) as one
 * header row with three child tables: item weights, condition values and qualification values.
 * Loading a choice finds its header, remembers the child rows as read in m_readSetId, m_read and
 * m_readAny, and builds the WeightSet to show. Saving and row deletion compare the stored rows
 * with that memory first, so a choice has to be loaded before a save can notice another user's
 * change. Both write inside a transaction, read the rows again before the commit and replace the
 * memory only after it. The lookups that fill the window's lists stand beside this, as do the
 * selection texts for the printed reports.
 */
#include "CriteriaWeights.h"

#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "platform/db/Upsert.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

namespace vek {

namespace {

// What two saves of one choice lock: the choice's type, class, group and date.
QString choiceLock(const WeightChoice& choice)
{
    // The bars keep the parts apart: type 1 with class 23 and type 12 with class 3 would otherwise
    // both begin with 123 and could block each other.
    return QStringLiteral("regMinCritWghts|%1|%2|%3|%4")
        .arg(choice.typeId)
        .arg(choice.classId)
        .arg(choice.groupId)
        .arg(choice.date.toString(Qt::ISODate));
}

// Expects the id in the first selected column and the text in the second. A failed query gives
// nullopt, while a query without rows gives an empty list, so callers can tell the two apart. A
// Null text becomes an empty one.
std::optional<QList<IdText>> idTexts(Connection& cn, const QString& sql, const QVariantList& values,
                                     DbError* error)
{
    QSqlQuery q(cn.database());
    if (!cn.exec(q, sql, values, error))
        return std::nullopt;
    QList<IdText> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QVariant numberOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}

} // namespace

// A main type is one whose nMainTypeId is 0; a row with Null there does not match. The id in the
// ordering settles types that share a description, so the list keeps its order between calls.
std::optional<QList<IdText>> CriteriaWeightStore::mainTypes(DbError* error) const
{
    return idTexts(
        m_connection,
        QStringLiteral("SELECT npTypeId, vTypeDesc FROM regContrTypes WHERE nMainTypeId = 0 ORDER BY "
                       "vTypeDesc, npTypeId"),
        {}, error);
}

std::optional<QList<IdText>> CriteriaWeightStore::distributionGroups(DbError* error) const
{
    return idTexts(
        m_connection,
        QStringLiteral("SELECT npCritGrpId, vCritGrpName FROM regCritGrpMstr WHERE cDistCrit = 'Y' "
                       "ORDER BY vCritGrpName, npCritGrpId"),
        {}, error);
}

std::optional<QList<IdText>> CriteriaWeightStore::activeClasses(DbError* error) const
{
    return idTexts(
        m_connection,
        QStringLiteral(
            "SELECT npClassId, vClassDesc FROM regContrClass WHERE bActive = 'Y' ORDER BY npClassId"),
        {}, error);
}

// Takes the labels from ConditionLabel, as load() does, so a condition reads the same in the list
// to choose from as in a loaded set. The id is the condition's serial number, the value stored as
// nfkExpId.
std::optional<QList<IdText>> CriteriaWeightStore::conditionList(DbError* error) const
{
    const std::optional<QList<ConditionRow>> rows = ConditionStore(m_connection).conditions(QString(), error);
    if (!rows)
        return std::nullopt;
    QList<IdText> out;
    for (const ConditionRow& r : *rows)
        out.append({r.condition.sno, ConditionLabel(r)});
    return out;
}

std::optional<QList<IdText>> CriteriaWeightStore::qualificationList(DbError* error) const
{
    return idTexts(
        m_connection,
        QStringLiteral("SELECT npProf_Qualify_Code, vProf_Qualify_Name FROM regProfessional_Qualif "
                       "ORDER BY vProf_Qualify_Name, npProf_Qualify_Code"),
        {}, error);
}

// The outer optional tells whether the query worked, the inner one whether the location has a
// header. Among the location's headers on its newest date the lowest id wins: of sets 4 and 7 on
// that date, 4 is returned.
std::optional<std::optional<WeightHeader>> CriteriaWeightStore::openingHeader(const QString& locCode,
                                                                              DbError* error) const
{
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npMinCrtrWtID, nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date "
                           "FROM regMinCritWghts WHERE cpLocCode = ? AND dwef_date = (SELECT "
                           "MAX(dwef_date) FROM regMinCritWghts WHERE cpLocCode = ?) ORDER BY "
                           "npMinCrtrWtID LIMIT 1"),
            {locCode, locCode}, error))
        return std::nullopt;
    // The inner type is spelled out on purpose: returning std::nullopt here would empty the outer
    // optional and report a location without weights as a failed query.
    if (!q.next())
        return std::optional<WeightHeader>();
    return std::optional<WeightHeader>(WeightHeader{q.value(0).toLongLong(), q.value(1).toLongLong(),
                                                    q.value(2).toLongLong(), q.value(3).toLongLong(),
                                                    toDate(q.value(4))});
}

// Items without a type belong to every type: for type 3 the list holds the group's items of type 3
// and those with Null, but not those of type 5.
std::optional<QList<IdText>> CriteriaWeightStore::items(qint64 groupId, qint64 typeId, DbError* error) const
{
    return idTexts(
        m_connection,
        QStringLiteral("SELECT npCritDtlID, vCritDetlDesc FROM regCritGrpDtl WHERE nfkCritGrpId = ? "
                       "AND (nfkTypeID = ? OR nfkTypeID IS NULL) ORDER BY vCritDetlDesc, npCritDtlID"),
        {groupId, typeId}, error);
}

// Looks across locations, unlike openingHeader(). MAX over no rows still gives one row holding
// Null, so a choice without a header is not an error here.
std::optional<QDate> CriteriaWeightStore::latestDate(qint64 typeId, qint64 classId, qint64 groupId,
                                                     DbError* error) const
{
    // A Null result can mean either a failure or no date, so the error is caught in a local
    // variable that can be tested even when the caller passed no error pointer.
    DbError e;
    const QVariant v =
        m_connection.scalar(QStringLiteral("SELECT MAX(dwef_date) FROM regMinCritWghts WHERE "
                                           "nfkClassId = ? AND nfkTypeId = ? AND nfkCritGrpId = ?"),
                            {classId, typeId, groupId}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return toDate(v);
}

// Returns 0 when the choice has no set and nullopt when the query failed; callers have to test
// both. If several headers match, the lowest id is taken, so repeated calls settle on the same
// set.
std::optional<qint64> CriteriaWeightStore::setAt(const WeightChoice& choice, DbError* error) const
{
    DbError e;
    const QVariant v = m_connection.scalar(
        QStringLiteral("SELECT npMinCrtrWtID FROM regMinCritWghts WHERE dwef_date = ? AND nfkTypeId = ? AND "
                       "nfkCritGrpId = ? AND nfkClassId = ? ORDER BY npMinCrtrWtID LIMIT 1"),
        {sqlDate(choice.date), choice.typeId, choice.groupId, choice.classId}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.isNull() ? 0 : v.toLongLong();
}

// Describes the child rows of a set in a fixed order: weights, conditions, qualifications.
// checkAsRead() pairs these with m_read by position, so a change of order here must apply to
// reading and checking alike. The rows are selected by setId alone; the date only goes into the
// words that name the set.
QList<StoredSet> CriteriaWeightStore::storedSets(qint64 setId, const QString& lockName, const QDate& date)
{
    const QString what = QStringLiteral("the minimum criteria weights dated %1")
                             .arg(date.toString(QStringLiteral("dd/MM/yyyy")));
    const auto of = [&](const QString& table, const QString& idColumn) {
        // The ordering matters: without it the database may return unchanged rows in another
        // sequence, and two reads of the same set would not give the same list.
        return StoredSet{
            lockName,
            QStringLiteral("SELECT %2, npfkCrtrGrpDtlID, nValue, vfkUserId, dLast_Update_date FROM %1 "
                           "WHERE nfkMinCrtrWtID = ? ORDER BY %2, npfkCrtrGrpDtlID")
                .arg(table, idColumn),
            {setId},
            3,
            true,
            what};
    };
    // The weights table also holds nWeight, so its select is replaced as a whole. It keeps the
    // shape of the other two, three columns followed by user and date, and sorts by item first.
    StoredSet weights = of(QStringLiteral("regMinCritWghtDtls"), QStringLiteral("npMinWghtDtlsId"));
    weights.select =
        QStringLiteral("SELECT npfkCrtrGrpDtlID, nWeight, nValue, vfkUserId, dLast_Update_date FROM "
                       "regMinCritWghtDtls WHERE nfkMinCrtrWtID = ? ORDER BY npfkCrtrGrpDtlID, "
                       "npMinWghtDtlsId");
    return {weights, of(QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId")),
            of(QStringLiteral("regMinCritWtQual"), QStringLiteral("nfkQualifID"))};
}

// Fills the list in the order of storedSets(). After a failure it may hold only the first sets,
// which is why save() and deleteRow() read into a local list and not straight into m_read.
bool CriteriaWeightStore::readSets(qint64 setId, const QString& lockName, const QDate& date,
                                   QList<SetAsRead>* read, DbError* error) const
{
    read->clear();
    for (const StoredSet& set : storedSets(setId, lockName, date)) {
        SetAsRead rows;
        if (!readSet(m_connection, set, &rows, error))
            return false;
        *read << rows;
    }
    return true;
}

std::optional<WeightSet> CriteriaWeightStore::loadChoice(const WeightChoice& choice, DbError* error) const
{
    const std::optional<qint64> setId = setAt(choice, error);
    if (!setId)
        return std::nullopt;
    if (*setId != 0)
        return load(*setId, error);
    // Remembers that the choice was looked up and had no set. With m_readAny true and id 0,
    // checkAsRead() later insists that no rows have appeared, so a set another user creates
    // meanwhile is not overwritten.
    m_readSetId = 0;
    m_read.clear();
    m_readAny = true;
    return WeightSet{};
}

// Compares the stored rows of setId with what this store last read, and fails with the error of
// the first set that differs. Which comparison applies depends on whether setId is the remembered
// set, nothing was read, or something else was read.
bool CriteriaWeightStore::checkAsRead(const WeightChoice& choice, qint64 setId, DbError* error)
{
    const QString lock = choiceLock(choice);
    const QList<StoredSet> sets = storedSets(setId, lock, choice.date);
    // Id 0 stands for "no set remembered" and must not count as a match.
    if (m_readSetId != 0 && m_readSetId == setId) {
        for (qsizetype i = 0; i < sets.size() && i < m_read.size(); ++i)
            if (!checkSetStillAsRead(m_connection, sets.at(i), m_read.at(i), error))
                return false;
        return true;
    }
    // Without an earlier read there is nothing to compare with, so the write goes ahead.
    if (!m_readAny)
        return true;
    // The choice was read without a set, or the window shows the set of another choice (its date
    // was changed since): the window showed nothing of a set stored now for this choice, so it
    // must still have no rows.
    const SetAsRead none{true, {}};
    // Example: set 12 was loaded, then the date was changed to one that has set 15. As 15 is not
    // 12, set 15 must be without rows. A header that headerFor() has just inserted has none and
    // passes.
    for (const StoredSet& stored : sets)
        if (!checkSetStillAsRead(m_connection, stored, none, error))
            return false;
    return true;
}

// Forgets the previous set before reading. If reading the rows fails, the id stays 0 and a later
// save cannot be checked against a half-read set.
std::optional<WeightSet> CriteriaWeightStore::load(qint64 setId, DbError* error) const
{
    m_readSetId = 0;
    m_read.clear();
    m_readAny = true;
    // The rows for the check are read before the rows to show. A change saved between the two
    // reads then makes the next save fail the check; in the opposite order the window could show
    // old values while the memory held the new ones, and the save would overwrite them unnoticed.
    if (!readSets(setId, QString(), QDate(), &m_read, error))
        return std::nullopt;
    m_readSetId = setId;
    WeightSet set;
    set.setId = setId;
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(q,
                           QStringLiteral("SELECT npfkCrtrGrpDtlID, nWeight, nValue FROM regMinCritWghtDtls "
                                          "WHERE nfkMinCrtrWtID = ?"),
                           {setId}, error))
        return std::nullopt;
    while (q.next())
        set.weights.insert(q.value(0).toLongLong(), {numberOrNull(q.value(1)), numberOrNull(q.value(2))});

    // The left joins keep a value row even when its condition or one of its symbols is not found,
    // so stored values do not drop out of the window.
    QSqlQuery e(m_connection.database());
    if (!m_connection.exec(
            e,
            QStringLiteral("SELECT x.nfkExpId, x.npfkCrtrGrpDtlID, x.nValue, i.npSno, i.nSymbolVal1, "
                           "i.nSymbolID2, i.nSymbolVal2, s1.vSymbol, s2.vSymbol "
                           "FROM regMinCritWtExp x LEFT JOIN regIndExp i ON i.npSno = x.nfkExpId "
                           "LEFT JOIN tblFormulaConsts s1 ON s1.npConstId = i.nSymbolID1 "
                           "LEFT JOIN tblFormulaConsts s2 ON s2.npConstId = i.nSymbolID2 "
                           "WHERE x.nfkMinCrtrWtID = ? ORDER BY x.nfkExpId, x.npfkCrtrGrpDtlID"),
            {setId}, error))
        return std::nullopt;
    // Relies on the ordering by condition: a new row starts when the id changes. The pairs (5,
    // item 28), (5, item 29), (7, item 28) give two rows, the first with two values. Unordered
    // input would split a condition into several rows.
    while (e.next()) {
        const qint64 id = e.value(0).toLongLong();
        if (set.conditions.isEmpty() || set.conditions.constLast().id != id) {
            WeightRow row;
            row.id = id;
            // A Null npSno means the join found no condition, so the label falls back to its
            // number, such as "(condition 5)". A second symbol that is Null reads as 0 and so
            // counts as no second comparison.
            row.label = e.value(3).isNull() ? QStringLiteral("(condition %1)").arg(id)
                                            : ConditionLabel(e.value(7).toString(), e.value(4).toDouble(),
                                                             e.value(8).toString(), e.value(6).toDouble(),
                                                             e.value(5).toLongLong() != 0);
            set.conditions.append(row);
        }
        set.conditions.last().values.insert(e.value(1).toLongLong(), e.value(2).toDouble());
    }

    QSqlQuery p(m_connection.database());
    if (!m_connection.exec(
            p,
            QStringLiteral("SELECT x.nfkQualifID, x.npfkCrtrGrpDtlID, x.nValue, "
                           "q.vProf_Qualify_Name FROM regMinCritWtQual x LEFT JOIN "
                           "regProfessional_Qualif q ON q.npProf_Qualify_Code = x.nfkQualifID "
                           "WHERE x.nfkMinCrtrWtID = ? ORDER BY x.nfkQualifID, x.npfkCrtrGrpDtlID"),
            {setId}, error))
        return std::nullopt;
    // Groups by adjacent ids like the conditions above, but a qualification that is not found gets
    // an empty label, not a numbered one. Null values become 0 here too.
    while (p.next()) {
        const qint64 id = p.value(0).toLongLong();
        if (set.qualifications.isEmpty() || set.qualifications.constLast().id != id)
            set.qualifications.append({id, p.value(3).toString(), {}});
        set.qualifications.last().values.insert(p.value(1).toLongLong(), p.value(2).toDouble());
    }
    return set;
}

// Finds the header of the choice or inserts one, and returns its id. It is called within the
// transaction of save(), so a header inserted here lasts only if that save commits.
std::optional<qint64> CriteriaWeightStore::headerFor(const WeightChoice& choice, const QString& locCode,
                                                     const QString& userId, const QDate& today,
                                                     DbError* error)
{
    const std::optional<qint64> found = setAt(choice, error);
    if (!found || *found != 0)
        return found;
    std::optional<qint64> key;
    DbError e;
    // The savepoint confines a refused insert, so the surrounding transaction can go on and look
    // for the other clerk's header. The error stays in a local variable because a duplicate key
    // may still end in success.
    const bool inserted = withSavepoint(
        m_connection,
        [&](DbError* inner) {
            key = insertWithNextKey(
                m_connection, QStringLiteral("regMinCritWghts"), QStringLiteral("npMinCrtrWtID"),
                [&](qint64 k, DbError* ie) {
                    return m_connection.exec(
                        QStringLiteral("INSERT INTO regMinCritWghts (cpLocCode, npMinCrtrWtID, dwef_date, "
                                       "nfkTypeId, nfkClassID, nfkCritGrpId, vfkUserId, dLast_Update_date) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {locCode, k, sqlDate(choice.date), choice.typeId, choice.classId, choice.groupId,
                         userId.trimmed(), sqlDate(today)},
                        ie);
                },
                inner);
            return key.has_value();
        },
        &e);
    if (inserted)
        return key;
    // Another clerk stored the header of this choice first: the set is theirs and ours.
    if (e.kind == DbErrorKind::DuplicateKey) {
        // If the choice still has no header, the duplicate concerned something else, and the
        // insert's own error is reported below.
        const std::optional<qint64> again = setAt(choice, error);
        if (again && *again != 0)
            return again;
    }
    setError(error, e);
    return std::nullopt;
}

// Adds and updates rows but deletes none: an item, condition or qualification left out of the
// input keeps its stored rows. An early return leaves before the commit.
bool CriteriaWeightStore::save(const WeightChoice& choice, const WeightSetInput& input,
                               const QString& locCode, const QString& userId, const QDate& today,
                               qint64* setId, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // Clerks saving one choice at once take their turns.
    const QString lock = choiceLock(choice);
    // The lock has to come before the header is looked up. Otherwise two clerks saving a new
    // choice could both find no set and both try to insert one.
    if (!lockName(m_connection, lock, error))
        return false;
    // The check needs the set's id, so it follows the header, and it comes before the child rows
    // are touched. A refusal therefore changes none of them.
    const std::optional<qint64> set = headerFor(choice, locCode, userId, today, error);
    if (!set || !checkAsRead(choice, *set, error))
        return false;
    const QString user = userId.trimmed();
    const QVariant stamp = sqlDate(today);

    // Item weights: stored rows are updated, the others inserted with a number of their own.
    QSqlQuery q(m_connection.database());
    if (!m_connection.exec(
            q,
            QStringLiteral("SELECT npfkCrtrGrpDtlID, nWeight, nValue FROM regMinCritWghtDtls WHERE "
                           "nfkMinCrtrWtID = ?"),
            {*set}, error))
        return false;
    QSet<qint64> stored;
    QHash<qint64, std::pair<QVariant, QVariant>> held; // the weight and value each stored item holds
    while (q.next()) {
        stored.insert(q.value(0).toLongLong());
        held.insert(q.value(0).toLongLong(), {q.value(1), q.value(2)});
    }
    // Ends the reading before further statements run on the same connection.
    q.finish();
    for (const WeightSetInput::Item& item : input.items) {
        if (item.itemId == 0)
            continue;
        if (stored.contains(item.itemId)) {
            // An item written back as stored keeps its stamp.
            const auto& [weight, value] = held.value(item.itemId);
            // Both values must be unchanged to skip the write: weight 10 with its prorata changed
            // from 4 to 5 is still updated and stamped.
            if (sameWrittenValue(item.weight, weight) && sameWrittenValue(item.prorata, value))
                continue;
            if (!m_connection.execKept(
                    QStringLiteral("UPDATE regMinCritWghtDtls SET nWeight = ?, nValue = ?, vfkUserId = ?, "
                                   "dLast_Update_date = ? WHERE nfkMinCrtrWtID = ? AND npfkCrtrGrpDtlID = ?"),
                    {item.weight, item.prorata, user, stamp, *set, item.itemId}, error))
                return false;
            continue;
        }
        // The row's own number comes from insertWithNextKey, which hands it to the lambda as k.
        // The item and set ids are ordinary columns of the row.
        const std::optional<qint64> key = insertWithNextKey(
            m_connection, QStringLiteral("regMinCritWghtDtls"), QStringLiteral("npMinWghtDtlsId"),
            [&](qint64 k, DbError* e) {
                return m_connection.execKept(
                    QStringLiteral(
                        "INSERT INTO regMinCritWghtDtls (cpLocCode, npfkCrtrGrpDtlID, npMinWghtDtlsId, "
                        "nfkMinCrtrWtID, nWeight, nValue, vfkUserId, dLast_Update_date) VALUES (?, "
                        "?, ?, ?, ?, ?, ?, ?)"),
                    {locCode, item.itemId, k, *set, item.weight, item.prorata, user, stamp}, e);
            },
            error);
        if (!key)
            return false;
        // Should the input name the item again, it now takes the branch for stored items and is
        // not inserted twice.
        stored.insert(item.itemId);
    }

    // Condition and qualification values: one row per row and item, written by their key.
    const auto writeRows = [&](const QString& table, const QString& idColumn, const QList<WeightRow>& rows) {
        // Holds pointers into `rows`, which belong to the input and outlive this call. Rows with
        // id 0 have nothing chosen yet and are left out.
        QMap<qint64, const WeightRow*> byId; // a row named twice: the later one counts
        for (const WeightRow& r : rows)
            if (r.id != 0)
                byId.insert(r.id, &r);
        QList<QVariantList> values;
        // Writes a row for each pairing with the input's items: 2 conditions and 3 items give 6
        // rows. An item the row has no value for is stored as 0, and values for items outside
        // input.items are not written.
        for (auto it = byId.constBegin(); it != byId.constEnd(); ++it)
            for (const WeightSetInput::Item& item : input.items)
                if (item.itemId != 0)
                    values.append({*set, item.itemId, it.key(), it.value()->values.value(item.itemId, 0.0),
                                   locCode, user, stamp});
        if (values.isEmpty())
            return true;
        // The set, item and row id form the key. The location is given for new rows but is not in
        // the list of columns to update, so an existing row keeps its own.
        return upsertRows(
            m_connection, table,
            {QStringLiteral("nfkMinCrtrWtID"), QStringLiteral("npfkCrtrGrpDtlID"), idColumn,
             QStringLiteral("nValue"), QStringLiteral("cpLocCode"), QStringLiteral("vfkUserId"),
             QStringLiteral("dLast_Update_date")},
            {QStringLiteral("nfkMinCrtrWtID"), QStringLiteral("npfkCrtrGrpDtlID"), idColumn},
            {QStringLiteral("nValue"), QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
            values, error);
    };
    if (!writeRows(QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId"), input.conditions) ||
        !writeRows(QStringLiteral("regMinCritWtQual"), QStringLiteral("nfkQualifID"), input.qualifications))
        return false;
    // What the next save is checked against: the set as this save leaves it.
    QList<SetAsRead> saved;
    // Read within the transaction, while the clerks' turn is still held. Read after the commit,
    // the rows could already include another clerk's change, which the next save would then take
    // as seen.
    if (!readSets(*set, lock, choice.date, &saved, error))
        return false;
    if (!tx.commit(error))
        return false;
    // Set only after the commit succeeded, so a failed save leaves the memory at what the window
    // last read.
    m_readSetId = *set;
    m_read = saved;
    if (setId)
        *setId = *set;
    return true;
}

// The table and column names are put into the SQL text and cannot be bound, so callers must pass
// fixed names, as the two methods below do. The ids are bound as values.
bool CriteriaWeightStore::deleteRow(const WeightChoice& choice, const QString& table, const QString& column,
                                    qint64 id, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    const std::optional<qint64> set = setAt(choice, error);
    if (!set)
        return false;
    // Without a stored set the row exists only in the window, so there is nothing to delete and
    // that counts as success.
    if (*set == 0)
        return true;
    // A row of a set another user saved since it was read is not deleted by its key alone.
    const bool wasRead = m_readSetId == *set;
    if (!checkAsRead(choice, *set, error))
        return false;
    // Removes the row's values for all items of the set, as the item is not part of the filter. If
    // no row matches, the call still succeeds.
    if (!m_connection.exec(
            QStringLiteral("DELETE FROM %1 WHERE nfkMinCrtrWtID = ? AND %2 = ?").arg(table, column),
            {*set, id}, error))
        return false;
    QList<SetAsRead> left;
    // The memory must lose the deleted rows too; otherwise the next save would compare against
    // them and be refused because of this user's own deletion.
    if (wasRead && !readSets(*set, QString(), choice.date, &left, error))
        return false;
    if (!tx.commit(error))
        return false;
    // If another set was remembered, m_read describes that one and has to stay as it is.
    if (wasRead)
        m_read = left;
    return true;
}

// Deletes only the values the set holds for the condition; the condition itself stays in regIndExp
// and can be chosen again.
bool CriteriaWeightStore::deleteConditionRow(const WeightChoice& choice, qint64 conditionId, DbError* error)
{
    return deleteRow(choice, QStringLiteral("regMinCritWtExp"), QStringLiteral("nfkExpId"), conditionId,
                     error);
}

bool CriteriaWeightStore::deleteQualificationRow(const WeightChoice& choice, qint64 qualificationId,
                                                 DbError* error)
{
    return deleteRow(choice, QStringLiteral("regMinCritWtQual"), QStringLiteral("nfkQualifID"),
                     qualificationId, error);
}

namespace weightprint {

// Pairs each report with the filter that limits it to one date and one set. The condition and
// qualification reports also leave out values of 0, which save() stores for items without a value.
QList<WeightReport> reports(const QDate& date, qint64 setId)
{
    // The bracket after Date is left open here and closed by the text each report adds. For set 12
    // the first filter ends in ") and {regMinCritWghtDtls.nfkMinCrtrWtID}=12".
    const QString term =
        QStringLiteral("{regMinCritWghts.dwef_date}=Date (") + date.toString(QStringLiteral("yyyy, MM, dd"));
    const QString id = QString::number(setId);
    return {
        {QStringLiteral("\\Reports\\MMinCritWts.rpt"),
         term + QStringLiteral(") and {regMinCritWghtDtls.nfkMinCrtrWtID}=") + id},
        {QStringLiteral("\\Reports\\MMinCritWtsExp.rpt"),
         term + QStringLiteral(") and {regMinCritWtExp.nValue}<>0 and {regMinCritWtExp.nfkMinCrtrWtID}=") +
             id},
        {QStringLiteral("\\Reports\\MMinCritWtsqual.rpt"),
         term + QStringLiteral(") and {regMinCritWtqual.nValue}<>0 and {regMinCritWtqual.nfkMinCrtrWtID}=") +
             id}};
}

} // namespace weightprint

} // namespace vek
