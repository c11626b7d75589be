/*
 * Lists, looks up, adds and deletes the number definitions of tblControlId, each addressed by a
 * key of five columns. list also keeps every row's values as read, and remove takes them back to
 * make sure the row is unchanged before deleting it. When that comparison fails, issuedMeanwhile
 * finds out whether only the issue count moved, so that the refusal can say so. Insert and remove
 * each run in a transaction of their own.
 */
#include "ControlIds.h"

#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"
#include "shell/RefNo.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace vek {

namespace {

// The text starts with " WHERE ", seven characters, which remove cuts off with mid(7) where the
// bare condition is wanted. A change to that beginning has to be made there as well.
const QString kKeyWhere =
    QStringLiteral(" WHERE cpLocCode = ? AND npCtrlId = ? AND cpType = ? AND vModuleID = ? AND vTblName = ?");

// The order must follow the question marks of kKeyWhere, since the values are bound by position.
QVariantList keyValues(const ControlKey& key)
{
    return {key.locCode, key.typeId, key.cpType, key.moduleId, key.tableName};
}

} // namespace

const QList<ControlModule>& controlModules()
{
    // Built once, on the first call, so the returned reference stays valid afterwards. The ids and
    // table names come from RefNoModuleOf instead of being written here, which keeps the keys of
    // new definitions equal to those the generator uses.
    static const QList<ControlModule> modules = [] {
        const RefNoModule ordinary = RefNoModuleOf(0);
        const RefNoModule temporary = RefNoModuleOf(kTemporaryRegistrationType);
        return QList<ControlModule>{
            {QStringLiteral("Registrations"), ordinary.moduleId, ordinary.tableName},
            {QStringLiteral("Temporary Registrations"), temporary.moduleId, temporary.tableName},
        };
    }();
    return modules;
}

// fromVariant reads these five values back by position, so the order and number must change in
// both together.
QVariant ControlKey::toVariant() const
{
    return QVariantList{locCode, typeId, cpType, moduleId, tableName};
}

ControlKey ControlKey::fromVariant(const QVariant& value)
{
    const QVariantList v = value.toList();
    ControlKey k;
    // Anything but a list of five gives a default key, whose empty location, module and table make
    // isValid() false.
    if (v.size() != 5)
        return k;
    k.locCode = v.at(0).toString();
    k.typeId = v.at(1).toLongLong();
    k.cpType = v.at(2).toString();
    k.moduleId = v.at(3).toString();
    k.tableName = v.at(4).toString();
    return k;
}

// Judges the characters, not a number: "0001" passes with its leading zeros and the length is not
// limited, while "", "-1" and "1 2" fail.
bool isDigitsOnly(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

QList<ControlListRow> ControlIdStore::list(const QString& locCode, DbError* error)
{
    // On a database error the list comes back empty, as it does for a location without
    // definitions; `error` tells which it was.
    QList<ControlListRow> rows;
    QSqlQuery q;
    // The LEFT JOIN keeps a definition whose contractor type is gone; its description is then Null
    // and becomes an empty string. The reads below go by position in this SELECT.
    if (!m_connection.exec(
            q,
            QStringLiteral(
                "SELECT c.cpLocCode, c.npCtrlId, c.cpType, c.vModuleID, c.vTblName, t.vTypeDesc, "
                "c.nPrePostFix, c.vPreFixVal, c.vPostFixVal, c.bDateIncluded, c.nSqStartNo, c.nLastIncreNo "
                "FROM tblControlId c LEFT JOIN regContrTypes t ON t.npTypeId = c.npCtrlId "
                "WHERE c.cpLocCode = ? AND c.cpType = 'T' ORDER BY c.npCtrlId, c.vModuleID, c.vTblName"),
            {locCode}, error))
        return rows;
    while (q.next()) {
        ControlListRow r;
        r.key.locCode = q.value(0).toString();
        r.key.typeId = q.value(1).toLongLong();
        r.key.cpType = q.value(2).toString();
        r.key.moduleId = q.value(3).toString();
        r.key.tableName = q.value(4).toString();
        r.typeDesc = q.value(5).toString();
        r.prePostFix = q.value(6);
        r.prefix = q.value(7);
        r.postfix = q.value(8);
        r.dateIncluded = q.value(9);
        r.startNo = q.value(10);
        r.lastIncreNo = q.value(11);
        // Kept under the column names because issuedMeanwhile looks the stored values up by them.
        // The key columns are left out, as the row is found by them.
        r.read = RowAsRead::of({{QStringLiteral("nPrePostFix"), r.prePostFix},
                                {QStringLiteral("vPreFixVal"), r.prefix},
                                {QStringLiteral("vPostFixVal"), r.postfix},
                                {QStringLiteral("bDateIncluded"), r.dateIncluded},
                                {QStringLiteral("nSqStartNo"), r.startNo},
                                {QStringLiteral("nLastIncreNo"), r.lastIncreNo}});
        rows << r;
    }
    return rows;
}

std::optional<bool> ControlIdStore::exists(const ControlKey& key, DbError* error)
{
    // A local error, because the caller's pointer may be null and a failed query must still be
    // told from a row not found.
    DbError e;
    bool found = false;
    m_connection.scalar(QStringLiteral("SELECT 1 FROM tblControlId") + kKeyWhere, keyValues(key), &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

bool ControlIdStore::insert(const ControlDefinition& d, const QString& userId, const QDate& today,
                            DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    // startNo is bound as text, since "0001" turned into a number would lose the zeros that give
    // the width.
    if (!m_connection.exec(
            QStringLiteral(
                "INSERT INTO tblControlId (cpLocCode, npCtrlId, cpType, vModuleID, vTblName, nPrePostFix, "
                "vPreFixVal, vPostFixVal, bDateIncluded, nSqStartNo, nLastIncreNo, vfkUserId, "
                "dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {d.key.locCode, d.key.typeId, d.key.cpType, d.key.moduleId, d.key.tableName, d.prePostFix,
             d.prefix.trimmed(), d.postfix.trimmed(), d.dateIncluded ? 1 : 0, d.startNo.trimmed(),
             d.lastIncreNo, userId, sqlDate(today)},
            error))
        return false;
    return tx.commit(error);
}

std::optional<QString> ControlIdStore::issuedMeanwhile(const ControlKey& key, const RowAsRead& read,
                                                       const QString& what)
{
    QSqlQuery q(m_connection.database());
    // Selects every column because the names to compare come from `read` at run time, and the
    // stamp is needed for the message. If the row cannot be read the result is empty, and the
    // caller's first refusal stands.
    if (!m_connection.exec(q, QStringLiteral("SELECT * FROM tblControlId") + kKeyWhere, keyValues(key)) || !q.next())
        return std::nullopt;
    // With 41 read and 42 stored in nLastIncreNo and the rest equal, `issued` becomes true. A
    // differing prefix as well ends the loop with no result, because more than the count has
    // changed.
    bool issued = false;
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        const bool same = sameStoredValue(q.value(it.key()), it.value());
        if (it.key().compare(QLatin1String("nLastIncreNo"), Qt::CaseInsensitive) == 0)
            issued = !same;
        else if (!same)
            return std::nullopt;
    }
    if (!issued)
        return std::nullopt;
    const QString user = q.value(QStringLiteral("vfkUserId")).toString().trimmed();
    const QDate on = toDate(q.value(QStringLiteral("dLast_Update_date")));
    // Without a user or a valid date the shorter wording is used. The arg call with three strings
    // replaces its places in one pass, so a "%2" inside a description is not taken for a place.
    return user.isEmpty() || !on.isValid()
               ? controlidtext::kIssuedMeanwhile.arg(what)
               : controlidtext::kIssuedMeanwhileBy.arg(what, user, on.toString(QStringLiteral("dd/MM/yyyy")));
}

bool ControlIdStore::remove(const ControlKey& key, const RowAsRead& read, DbError* error)
{
    Transaction tx(m_connection);
    if (!tx)
        return setError(error, tx.error());
    DbError e;
    const QString type = m_connection
                             .scalar(QStringLiteral("SELECT vTypeDesc FROM regContrTypes WHERE npTypeId = ?"),
                                     {key.typeId}, &e)
                             .toString()
                             .trimmed();
    if (e)
        return setError(error, e);
    // Falls back to the id, as in "type 12", when the type is gone or has a blank description.
    const QString what = controlidtext::kDefinition.arg(
        type.isEmpty() ? controlidtext::kTypeById.arg(key.typeId) : type, key.moduleId);
    // A refusal keeps its Conflict kind when a number was issued meanwhile; only the text is
    // replaced. That needs a row as read, for there is nothing to compare the stored one with
    // otherwise.
    if (!checkStillAsRead(m_connection,
                          StoredRecord{QStringLiteral("tblControlId"), kKeyWhere.mid(7), keyValues(key), what,
                                       QStringLiteral("vfkUserId"), QStringLiteral("dLast_Update_date")},
                          read, error)) {
        // A number issued since the list was read moves the count (and the stamp) alone: said so.
        if (error && error->kind == DbErrorKind::Conflict && read.known && read.found)
            if (const std::optional<QString> issued = issuedMeanwhile(key, read, what))
                error->text = *issued;
        return false;
    }
    // Runs in the same transaction as the check, and by the full key, so no other module's
    // definition of the type is touched.
    if (!m_connection.exec(QStringLiteral("DELETE FROM tblControlId") + kKeyWhere, keyValues(key), error))
        return false;
    return tx.commit(error);
}

} // namespace vek
