/*
 * Stores contractor types and their sub-types in one table and refuses writes over rows another
 * user has changed. save does not compare descriptions with one another, so findDuplicate has to
 * be asked before it. save and the two deletes open a transaction, compare stored rows with what
 * the window read, write, and commit last; a failure on the way returns before the commit.
 * subTypeSet and subTypesAsRead build the two sides of one comparison, so their columns and row
 * order must stay alike.
 */
#include "ContractorTypes.h"

#include "platform/db/Keys.h"
#include "platform/db/ReadCheck.h"
#include "platform/db/SchemaInfo.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace vek {

namespace {

// The SQL texts below spell the table and column names out again, so renaming either constant
// alone would split the key and check helpers from the statements.
const QString kTable = QStringLiteral("regContrTypes");
const QString kKey = QStringLiteral("npTypeId");

// "?, ?, ?" for n values.
QString marks(qsizetype n)
{
    // For n = 0 the result is empty, which would leave "IN ()" in the statement; callers therefore
    // make sure their list has entries first.
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// Statements that must change exactly one row: none means another user deleted it meanwhile.
bool execOne(Connection& connection, const QString& sql, const QVariantList& values, const QString& what,
             DbError* error)
{
    QSqlQuery q;
    if (!connection.exec(q, sql, values, error))
        return false;
    // An UPDATE whose WHERE matches no row is no database error, so the count has to be looked at
    // to notice the lost row. Only 0 is refused: Qt gives -1 when the driver cannot tell the
    // number, and that passes.
    if (q.numRowsAffected() == 0)
        return setError(error,
                        DbError::make(DbErrorKind::Conflict,
                                      QStringLiteral("%1 was deleted by another user meanwhile.").arg(what)));
    return true;
}

// The columns of a sub-type a delete compares, in the order subTypeSet reads them.
const QStringList kSubTypeColumns{QStringLiteral("npTypeId"), QStringLiteral("vTypeDesc"),
                                  QStringLiteral("bSubtype"), QStringLiteral("nMaxClasses"),
                                  QStringLiteral("cActive")};

// Scans instead of using value(), because the map's keys are case-sensitive while the spelling of
// a column name may differ between the reader and this code. A missing column gives an invalid
// QVariant, which readDesc treats like Null.
QVariant columnOf(const QVariantMap& row, const QString& column)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Named as the window read it.
QString readDesc(const RowAsRead& read, const QString& typed)
{
    const QVariant desc = columnOf(read.values, QStringLiteral("vTypeDesc"));
    return desc.isNull() ? typed.trimmed() : desc.toString().trimmed();
}

// npTypeId alone finds the row, for main types and sub-types alike. The last two names are the
// columns of the audit stamp, kept apart from the compared data.
StoredRecord typeRecord(qint64 id, const QString& what)
{
    return StoredRecord{kTable, QStringLiteral("npTypeId = ?"), {id},
                        what,   QStringLiteral("vfkUserId"),    QStringLiteral("dLast_update_date")};
}

} // namespace

DuplicateDescription ContractorTypeStore::findDuplicate(const ContractorMainType& main,
                                                        const QList<ContractorSubType>& subTypes,
                                                        bool withSubTypes, DbError* error)
{
    // The descriptions of the save, the main type's first; and the ids whose stored descriptions
    // the save replaces.
    QStringList descs{main.desc.trimmed()};
    // Without these exclusions a row saved with its description untouched would be reported as a
    // duplicate of itself.
    QVariantList ownIds;
    if (main.id > 0)
        ownIds << main.id;
    if (withSubTypes) {
        for (const ContractorSubType& s : subTypes) {
            descs << s.desc.trimmed();
            if (s.id > 0)
                ownIds << s.id;
        }
    }

    // Index 0 of descs is the main type, so sub-type n sits at n + 1. For i = 3 the result is
    // SubType with subTypeIndex 2; for i = 0 it is MainType and the index stays -1.
    auto found = [&](int i) {
        DuplicateDescription d;
        d.where = i == 0 ? DuplicateDescription::Where::MainType : DuplicateDescription::Where::SubType;
        d.subTypeIndex = i - 1;
        d.desc = descs.at(i);
        return d;
    };

    // Twice within the save itself.
    QSet<QString> seen;
    // The later of two equal descriptions is reported. With main type "Civil" and sub-types
    // "Roads" and "civil ", the trimmed, upper-cased third entry meets the first, and the result
    // points at sub-type index 1.
    for (int i = 0; i < descs.size(); ++i) {
        const QString key = descs.at(i).toUpper();
        if (seen.contains(key))
            return found(i);
        seen.insert(key);
    }

    // Already stored under another id.
    QVariantList values;
    // Values are bound by position: the descriptions fill the UPPER(?) marks of the IN list, and
    // the ids appended further down fill the NOT IN marks after them.
    for (const QString& d : descs)
        values << d;
    QStringList upper;
    for (qsizetype i = 0; i < descs.size(); ++i)
        upper << QStringLiteral("UPPER(?)");
    QString sql = QStringLiteral("SELECT UPPER(vTypeDesc) FROM regContrTypes WHERE UPPER(vTypeDesc) IN (%1)")
                      .arg(upper.join(QStringLiteral(", ")));
    if (!ownIds.isEmpty()) {
        sql += QStringLiteral(" AND npTypeId NOT IN (%1)").arg(marks(ownIds.size()));
        values += ownIds;
    }
    QSqlQuery q;
    // A failed query gives the same empty result as no duplicate, so a caller tells the two apart
    // by `error`.
    if (!m_connection.exec(q, sql, values, error))
        return {};
    QSet<QString> taken;
    while (q.next())
        taken.insert(q.value(0).toString());
    // Walks the save's own order rather than the order of the rows found, so the main type is
    // named before its sub-types when several descriptions are taken.
    for (int i = 0; i < descs.size(); ++i)
        if (taken.contains(descs.at(i).toUpper()))
            return found(i);
    return {};
}

bool ContractorTypeStore::insertRow(qint64* id, const QString& locCode, const QString& desc, int subtypeFlag,
                                    int maxClasses, const QString& active, qint64 mainTypeId,
                                    const QString& userId, const QDate& today, DbError* error)
{
    // insertWithNextKey chooses the key and hands it to the lambda as k, so the INSERT must bind
    // that value and not one worked out beforehand. `id` is written only after the insert
    // succeeded.
    const std::optional<qint64> key = insertWithNextKey(
        m_connection, kTable, kKey,
        [&](qint64 k, DbError* e) {
            return m_connection.exec(
                QStringLiteral(
                    "INSERT INTO regContrTypes (cpLoccode, npTypeId, vTypeDesc, bSubtype, nMaxClasses, "
                    "cActive, nMainTypeId, vfkUserId, dLast_update_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {locCode, k, desc, subtypeFlag, maxClasses, active, mainTypeId, userId, sqlDate(today)}, e);
        },
        error);
    if (!key)
        return false;
    *id = *key;
    return true;
}

// Works in a fixed order: check the rows as read, move descriptions aside, write the main type,
// write the sub-types, commit, and only then update the caller's objects. The main type comes
// before its sub-types because a new one has no id for their nMainTypeId until it is inserted.
bool ContractorTypeStore::save(ContractorMainType& main, QList<ContractorSubType>& subTypes,
                               bool withSubTypes, const QString& locCode, const QString& userId,
                               const QDate& today, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());

    const QString desc = main.desc.trimmed();
    const QString active = main.active ? QStringLiteral("Y") : QStringLiteral("N");
    // A local copy, so that main.id is still 0 if a step after the insert fails and nothing is
    // committed.
    qint64 mainId = main.id;

    // The stored rows this save writes are still as the window read them.
    const auto stillAsRead = [&](qint64 id, const QString& what, const RowAsRead& read) {
        return checkStillAsRead(m_connection, typeRecord(id, what), read, error);
    };
    // These checks must run before moveAside, which overwrites vTypeDesc and would make the save's
    // own change look like another user's.
    if (mainId > 0 &&
        !stillAsRead(mainId, QStringLiteral("the contractor type %1").arg(readDesc(main.read, desc)), main.read))
        return false;
    if (withSubTypes) {
        for (const ContractorSubType& s : subTypes)
            if (s.id > 0 && s.changed &&
                !stillAsRead(s.id, QStringLiteral("the sub-type %1").arg(readDesc(s.read, s.desc)), s.read))
                return false;
    }

    // Descriptions may pass between the rows of one save (B to X, then A to B): every stored row
    // whose description the save writes first takes a text of its own, then its final text.
    auto moveAside = [&](qint64 id, const QString& what) {
        // The placeholder is built from the table and the row's id, so rows moved aside in one
        // save do not collide with each other.
        return execOne(m_connection,
                       QStringLiteral("UPDATE regContrTypes SET vTypeDesc = ? WHERE npTypeId = ?"),
                       {uniquePlaceholder(kTable, {id}), id}, what, error);
    };
    // A stored type whose description is written back as read keeps it (and moves nothing aside).
    const auto descChanges = [](const RowAsRead& read, const QString& text) {
        // Must judge the text as updateChanged does further down. If a row were moved aside here
        // but its description then counted as unchanged, the placeholder would stay in the table.
        // With no row read there is nothing to compare, and the full UPDATE writes the description
        // anyway.
        return !read.found || !changedColumns({{QStringLiteral("vTypeDesc"), text}}, read.values).isEmpty();
    };
    if (mainId > 0 && descChanges(main.read, desc) &&
        !moveAside(mainId, QStringLiteral("The contractor type")))
        return false;
    if (withSubTypes) {
        // Every edited sub-type is moved aside before the first final text is written; doing both
        // row by row would let a new text meet an old one not yet moved.
        for (const ContractorSubType& s : subTypes)
            if (s.id > 0 && s.changed &&
                !moveAside(s.id, QStringLiteral("The sub-type %1").arg(s.desc.trimmed())))
                return false;
    }
    // Three ways to write the main type: a new one is inserted with nMainTypeId 0, a stored one
    // without a row as read gets all its columns written, and one with such a row gets only the
    // columns that differ, with the stamp.
    if (mainId == 0) {
        if (!insertRow(&mainId, locCode, desc, main.hasSubTypes ? 1 : 0, main.maxClasses, active, 0, userId,
                       today, error))
            return false;
    } else if (!main.read.found) {
        if (!execOne(m_connection,
                     QStringLiteral("UPDATE regContrTypes SET cpLoccode = ?, vTypeDesc = ?, bSubtype = ?, "
                                    "nMaxClasses = ?, cActive = ?, nMainTypeId = 0, vfkUserId = ?, "
                                    "dLast_update_date = ? WHERE npTypeId = ?"),
                     {locCode, desc, main.hasSubTypes ? 1 : 0, main.maxClasses, active, userId,
                      sqlDate(today), mainId},
                     QStringLiteral("The contractor type"), error))
            return false;
    } else if (!updateChanged(m_connection, typeRecord(mainId, QString()), main.read,
                              {{QStringLiteral("cpLoccode"), locCode},
                               {QStringLiteral("vTypeDesc"), desc},
                               {QStringLiteral("bSubtype"), main.hasSubTypes ? 1 : 0},
                               {QStringLiteral("nMaxClasses"), main.maxClasses},
                               {QStringLiteral("cActive"), active},
                               {QStringLiteral("nMainTypeId"), 0}},
                              {{QStringLiteral("vfkUserId"), userId},
                               {QStringLiteral("dLast_update_date"), sqlDate(today)}},
                              nullptr, error)) {
        return false;
    }

    // Runs parallel to subTypes, 0 meaning not inserted. For sub-type ids 12, 0, 0 it could end as
    // 0, 31, 32; the ids are held here until the commit succeeds.
    QList<qint64> newIds(subTypes.size(), 0);
    if (withSubTypes) {
        for (qsizetype i = 0; i < subTypes.size(); ++i) {
            const ContractorSubType& s = subTypes.at(i);
            if (s.id == 0) {
                // The parent is mainId and not main.id, which is still 0 at this point for a main
                // type inserted by this save.
                if (!insertRow(&newIds[i], locCode, s.desc.trimmed(), 0, main.maxClasses, QStringLiteral("Y"),
                               mainId, userId, today, error))
                    return false;
            } else if (s.changed &&
                       !execOne(
                           m_connection,
                           QStringLiteral("UPDATE regContrTypes SET vTypeDesc = ?, vfkUserId = ?, "
                                          "dLast_update_date = ? WHERE npTypeId = ? AND nMainTypeId = ?"),
                           {s.desc.trimmed(), userId, sqlDate(today), s.id, mainId},
                           QStringLiteral("The sub-type %1").arg(s.desc.trimmed()), error)) {
                return false;
            }
        }
    }
    if (!tx.commit(error))
        return false;

    // From here on the rows are committed, so the caller's objects may take the ids and trimmed
    // texts as stored.
    main.id = mainId;
    main.desc = desc;
    for (qsizetype i = 0; i < subTypes.size(); ++i) {
        if (newIds.at(i) != 0)
            subTypes[i].id = newIds.at(i);
        subTypes[i].desc = subTypes.at(i).desc.trimmed();
        subTypes[i].changed = false;
    }
    return true;
}

// The caller sets `what`, the words for messages, as deleteMainTypes does.
StoredSet ContractorTypeStore::subTypeSet(qint64 mainTypeId)
{
    StoredSet set;
    set.lockName = QStringLiteral("regContrTypes/%1").arg(mainTypeId);
    set.select = QStringLiteral("SELECT %1, vfkUserId, dLast_update_date FROM regContrTypes"
                                " WHERE nMainTypeId = ? ORDER BY npTypeId")
                     .arg(kSubTypeColumns.join(QStringLiteral(", ")));
    set.values = {mainTypeId};
    // The first five selected columns are the compared data; the user and date selected after them
    // are the stamp. A column added to kSubTypeColumns therefore enters the SELECT, this count and
    // subTypesAsRead together.
    set.compared = int(kSubTypeColumns.size());
    set.stamped = true;
    return set;
}

SetAsRead ContractorTypeStore::subTypesAsRead(const QList<QVariantMap>& asRead)
{
    QList<QVariantMap> rows = asRead;
    // Sorts by id as a number to match ORDER BY npTypeId in subTypeSet: 9 comes before 10, which a
    // text comparison would reverse.
    std::sort(rows.begin(), rows.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return columnOf(a, kKey).toLongLong() < columnOf(b, kKey).toLongLong();
    });
    SetAsRead read;
    // Set for an empty list too: "no sub-types" is then a known state, and a sub-type added
    // meanwhile counts as a difference.
    read.known = true;
    for (const QVariantMap& row : std::as_const(rows)) {
        QVariantList values;
        for (const QString& column : kSubTypeColumns)
            values << columnOf(row, column);
        read.rows << values;
    }
    return read;
}

bool ContractorTypeStore::deleteMainTypes(const QList<ContractorMainType>& types, DbError* error)
{
    if (types.isEmpty())
        return true;
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    QVariantList values;
    // Every type and its set are checked before the first DELETE, so one stale type in the list
    // stops the deletion of all of them.
    for (const ContractorMainType& t : types) {
        const QString what = QStringLiteral("the contractor type %1").arg(readDesc(t.read, t.desc));
        if (!checkStillAsRead(m_connection, typeRecord(t.id, what), t.read, error))
            return false;
        StoredSet subs = subTypeSet(t.id);
        subs.what = QStringLiteral("the sub-types of %1").arg(what);
        if (!checkSetStillAsRead(m_connection, subs, t.subTypesRead, error))
            return false;
        values << t.id;
    }
    const QString in = marks(values.size());
    // Sub-types go first and by parent id, while the same id list then serves for the main types.
    // The condition nMainTypeId = 0 in the second statement keeps it to main types.
    if (!m_connection.exec(QStringLiteral("DELETE FROM regContrTypes WHERE nMainTypeId IN (%1)").arg(in),
                           values, error))
        return false;
    if (!m_connection.exec(
            QStringLiteral("DELETE FROM regContrTypes WHERE npTypeId IN (%1) AND nMainTypeId = 0").arg(in),
            values, error))
        return false;
    return tx.commit(error);
}

bool ContractorTypeStore::deleteSubType(const ContractorSubType& subType, qint64 mainTypeId, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    const QString what = QStringLiteral("the sub-type %1").arg(readDesc(subType.read, subType.desc));
    // This check is what reports a row changed or gone meanwhile; the DELETE after it does not
    // look at the number of rows affected.
    if (!checkStillAsRead(m_connection, typeRecord(subType.id, what), subType.read, error))
        return false;
    if (!m_connection.exec(QStringLiteral("DELETE FROM regContrTypes WHERE npTypeId = ? AND nMainTypeId = ?"),
                           {subType.id, mainTypeId}, error))
        return false;
    return tx.commit(error);
}

int ContractorTypeStore::descriptionWidth(DbError* error)
{
    return textWidth(m_connection, kTable, QStringLiteral("vTypeDesc"), error);
}

} // namespace vek
