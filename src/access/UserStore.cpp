/*
 * Keeps users, module rights, office locations and cashier receipts in database tables, and checks
 * the texts typed for them. The check functions return an empty string for acceptable input and
 * otherwise the message to show; apart from recordReceipt, the storing methods do not call them.
 * Ids and location codes pass through userKey and storedLocationCode on their way into a query, so
 * that what was stored is found again. Changes made of several statements run in a Transaction and
 * count only once commit succeeds. Results come back as a bool or an optional, with the reason for
 * a failure in `error`.
 */
#include "UserStore.h"

#include "AccessTexts.h"
#include "PasswordHash.h"
#include "platform/db/Amounts.h"
#include "platform/db/Keys.h"
#include "platform/db/SqlValues.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace vek::access {

// Surrounding blanks and case are ignored here, whereas the queries below leave the comparison of
// module ids to the database.
bool isKnownModule(const QString& module)
{
    for (const QString& m : {kRegistrationModule, kAdministrationModule, kFileMovementSupervisorModule})
        if (m.compare(module.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// The time is that of the machine running the program, not of the database server.
QVariant nowValue()
{
    return sqlDateTime(QDateTime::currentDateTime());
}

// The column is numeric, so the text is turned into a number: " 007 " becomes 7. A blank code
// becomes a null of the integer type, which requireEmployee takes to mean that no employee is
// named.
QVariant employeeValue(const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<qint64>());
    return t.toLongLong();
}

DbError noSuchUser()
{
    return DbError::make(DbErrorKind::Invalid, QStringLiteral("There is no user with this user ID."));
}

DbError cannotHash()
{
    return DbError::make(DbErrorKind::Other, QStringLiteral("Not enough memory to protect the password."));
}

// Whether the query finds a row; nothing (and `error` set) when it fails.
std::optional<bool> rowExists(Connection& cn, const QString& sql, const QVariantList& values, DbError* error)
{
    // The flag answers the question, not the value selected; a failed query must stay distinct
    // from "no row", hence the optional.
    bool found = false;
    DbError e;
    cn.scalar(sql, values, &e, &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

} // namespace

// Reads by position, so every query handed to it must select name, location code, location name,
// employee code and active flag in this order; further columns are the caller's to read, as
// authenticate does with the hash. The location name comes out empty when the LEFT JOIN found no
// location. The modules are not filled in here.
UserRecord userFromRow(const QSqlQuery& q)
{
    UserRecord user;
    user.userId = q.value(0).toString();
    user.locationCode = q.value(1).toString();
    user.locationName = q.value(2).toString();
    user.employeeCode = q.value(3).isNull() ? QString() : q.value(3).toString();
    user.active = q.value(4).toInt() == 1;
    return user;
}

namespace {

// Looks at the whole text, so a blank in the middle counts too; callers trim first, which leaves
// only inner ones to find. isSpace also covers Unicode blanks such as the no-break space.
bool hasControlOrBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Characters that hide what a text says or make two texts look alike: invisible format
// characters (zero-width ones, bidirectional overrides) and halves of surrogate pairs.
bool hasInvisible(const QString& text)
{
    // The loop sees single UTF-16 units. A character outside the basic plane, an emoji for
    // instance, is stored as two surrogates and is therefore refused even when the pair is
    // complete.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Format || c.category() == QChar::Other_Surrogate)
            return true;
    return false;
}

// Measures the trimmed text, and a text of exactly `limit` units still passes.
QString checkLength(const QString& text, int limit, const QString& what)
{
    return text.trimmed().size() > limit ? texts::kTextTooLong.arg(what, QString::number(limit)) : QString();
}

} // namespace

// The form in which an id is stored and looked up. Composing makes equal texts equal keys: "e"
// followed by a combining acute accent becomes the single character "é", so both ways of typing it
// name one user. Case is left as typed.
QString userKey(const QString& id)
{
    return id.trimmed().normalized(QString::NormalizationForm_C);
}

QString checkUserId(const QString& userId)
{
    // The limit applies to the composed key, since that is what gets stored; a decomposed id
    // longer than 64 units may still fit once composed.
    const QString t = userKey(userId);
    if (t.isEmpty() || t.size() > 64)
        return texts::kUserIdRequired;
    if (hasControlOrBlank(t))
        return texts::kUserIdBlanks;
    if (hasInvisible(t))
        return texts::kUserIdCharacters;
    return QString();
}

QString checkLocationName(const QString& name)
{
    return checkLength(name, 100, QStringLiteral("location name"));
}

QString checkReceipt(const Receipt& receipt)
{
    const QString number = receipt.receiptNo.trimmed();
    if (number.isEmpty() || number.size() > 30 || hasControlOrBlank(number) || hasInvisible(number))
        return texts::kReceiptNoRequired;
    // Whole cents only: a third decimal would be rounded away by the column, unseen.
    if (receipt.amount < 0 || amountValueTooLarge(receipt.amount) ||
        std::abs(receipt.amount * 100 - std::round(receipt.amount * 100)) >
            1e-6 * std::max(1.0, receipt.amount))
        return texts::kAmountInvalid;
    return checkLength(receipt.paidBy, 100, QStringLiteral("payer's name"));
}

// Takes digits with at most two decimals after a point: "12.5" and "7" are read, while "-5",
// "1,200", ".50" and "5." give nothing. The size is judged on the text, before it becomes a
// double.
std::optional<double> readAmount(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]{1,2})?$"));
    const QString t = text.trimmed();
    if (!plain.match(t).hasMatch() || amountTooLarge(t))
        return std::nullopt;
    return t.toDouble();
}

QString checkLocationCode(const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty() || t.size() > 10 || hasControlOrBlank(t))
        return texts::kLocationRequired;
    return QString();
}

// Every query on a location code uses this form, so " ab1 " and "AB1" are the same location.
QString storedLocationCode(const QString& code)
{
    return code.trimmed().toUpper();
}

// The password is never trimmed for storing, so blanks at its ends are part of it. Eight blanks
// pass the length test and are caught by the second one; the length is counted in UTF-16 units.
QString checkNewPassword(const QString& password, const QString& confirmation)
{
    if (password.size() < 8)
        return texts::kPasswordTooShort;
    if (password.trimmed().isEmpty())
        return texts::kPasswordBlank;
    if (password != confirmation)
        return texts::kPasswordsDiffer;
    return QString();
}

// A failure gives nothing rather than 0, because createFirstAdministrator takes 0 as leave to
// create an administrator.
std::optional<qint64> UserStore::userCount(DbError* error)
{
    DbError e;
    const QVariant v = m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM security_users"), {}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.toLongLong();
}

// False covers both an unknown code and a failed query; `error` tells them apart.
bool UserStore::locationKnown(const QString& code, DbError* error)
{
    const QString loc = storedLocationCode(code);
    const auto found =
        rowExists(m_cn, QStringLiteral("SELECT 1 FROM acLocations WHERE cpLocCode = ?"), {loc}, error);
    if (!found)
        return false;
    // Relies on setError returning false, so one expression both reports the unknown code and
    // gives the result. requireUser and requireEmployee use the same form.
    return *found || setError(error, DbError::make(DbErrorKind::Invalid, texts::kUnknownLocation.arg(loc)));
}

// Makes sure a location row exists before a user is tied to it. A location already recorded keeps
// its name whatever `name` says. Between the look-up and the insert another session may add the
// same code; the insert then fails with a duplicate key, which addLocation handles.
bool UserStore::ensureLocation(const QString& code, const QString& name, DbError* error, bool mayBeNew)
{
    const QString loc = storedLocationCode(code);
    const auto found =
        rowExists(m_cn, QStringLiteral("SELECT 1 FROM acLocations WHERE cpLocCode = ?"), {loc}, error);
    if (!found)
        return false;
    if (*found)
        return true;
    if (!mayBeNew)
        return setError(error, DbError::make(DbErrorKind::Invalid, texts::kUnknownLocation.arg(loc)));
    // Without a name the code itself serves as the name.
    return m_cn.exec(
        QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName, dLast_Update_date) VALUES (?, ?, ?)"),
        {loc, name.trimmed().isEmpty() ? loc : name.trimmed(), nowValue()}, error);
}

// Writes the user's row, active from the start, and then one row for each right. It opens no
// transaction of its own: a caller passing modules has to hold one, or a failure halfway would
// leave a user with only some of his rights. An empty hash is stored as NULL.
bool UserStore::insertUser(const NewUser& user, const QString& hash, const QString& byUser, DbError* error)
{
    const QString id = userKey(user.userId);
    DbError e;
    if (!m_cn.exec(
            QStringLiteral("INSERT INTO security_users (name, cEmp_Code, cpLocCode, vPasswordHash, bActive, "
                           "vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, 1, ?, ?)"),
            {id, employeeValue(user.employeeCode), storedLocationCode(user.locationCode),
             hash.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(hash), byUser, nowValue()},
            &e)) {
        // The id is the table's key: taken already, whether typed the same way or in another
        // normal form of the same text.
        if (e.kind == DbErrorKind::DuplicateKey)
            e = DbError::make(DbErrorKind::Invalid, texts::kUserIdTaken.arg(id));
        return setError(error, e);
    }
    for (const QString& module : user.modules)
        if (!m_cn.exec(
                QStringLiteral("INSERT INTO acModuleRights (name, vModuleId, vfkUserId, dLast_Update_date) "
                               "VALUES (?, ?, ?, ?)"),
                {id, module, byUser, nowValue()}, error))
            return false;
    return true;
}

// Succeeds without doing anything when there is a user already; `created` tells the two outcomes
// apart and turns true only after the commit. The password is hashed before the transaction
// begins, so the table lock is not held meanwhile.
bool UserStore::createFirstAdministrator(const QString& userId, const QString& locationCode,
                                         const QString& password, bool* created, DbError* error)
{
    *created = false;
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return setError(error, cannotHash());
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // Two first starts at the same moment: the second waits here and then finds the first's user.
    if (m_cn.engine() == Engine::PostgreSQL &&
        !m_cn.exec(QStringLiteral("LOCK TABLE security_users IN EXCLUSIVE MODE"), {}, error))
        return false;
    // Counting has to come after the lock. Counted before it, two first starts could both see 0
    // and both insert an administrator.
    const auto count = userCount(error);
    if (!count)
        return false;
    if (*count > 0)
        return true;
    NewUser admin{userId, locationCode, QString(), {kRegistrationModule, kAdministrationModule}};
    // The first administrator is recorded as his own creator, there being no other user to name.
    if (!ensureLocation(locationCode, QString(), error) || !insertUser(admin, hash, userKey(userId), error) ||
        !tx.commit(error))
        return false;
    *created = true;
    return true;
}

// A new location, the user's row and his rights stand or fall together: the commit is reached only
// when both steps before it succeeded. The hash is made first, so running out of memory for it
// leaves the database untouched.
bool UserStore::addUser(const NewUser& user, const QString& password, const QString& byUser, DbError* error)
{
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return setError(error, cannotHash());
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    return ensureLocation(user.locationCode, QString(), error, user.locationMayBeNew) &&
           insertUser(user, hash, byUser, error) && tx.commit(error);
}

// Writes a row with neither password hash nor rights, whatever `user.modules` holds. No
// transaction is opened here, so a caller who wants a new location undone when the user's row
// fails must hold one.
bool UserStore::addUserRow(const NewUser& user, const QString& byUser, DbError* error)
{
    NewUser row = user;
    row.modules.clear();
    return ensureLocation(user.locationCode, QString(), error, user.locationMayBeNew) &&
           insertUser(row, QString(), byUser, error);
}

// When another session inserts the code between the look-up and the insert, the duplicate key
// leads to a second call. That call finds the other session's row and refuses with the name
// recorded there, so the caller gets the same message as for a code known all along.
bool UserStore::addLocation(const QString& code, const QString& name, const QString& byUser, DbError* error)
{
    Q_UNUSED(byUser);
    // A code recorded already keeps its name: adding it again is refused rather than renaming it.
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, QStringLiteral("SELECT cpLocCode, vLocName FROM acLocations WHERE cpLocCode = ?"),
                   {storedLocationCode(code)}, error))
        return false;
    if (q.next())
        return setError(
            error, DbError::make(DbErrorKind::Invalid,
                                 texts::kLocationExists.arg(q.value(0).toString(), q.value(1).toString())));
    // Releases the result set before the same connection writes to the table.
    q.finish();
    DbError e;
    if (ensureLocation(code, name, &e))
        return true;
    // Another administrator added the same code meanwhile.
    if (e.kind == DbErrorKind::DuplicateKey)
        return addLocation(code, name, byUser, error);
    return setError(error, e);
}

// Needed before an UPDATE, which succeeds without complaint when no row matches; without this
// check a mistyped id would look like a change made.
bool UserStore::requireUser(const QString& userId, DbError* error)
{
    const auto found = rowExists(m_cn, QStringLiteral("SELECT 1 FROM security_users WHERE name = ?"),
                                 {userKey(userId)}, error);
    if (!found)
        return false;
    return *found || setError(error, noSuchUser());
}

// The user is looked up first, so an unknown id costs no hashing. The rules of checkNewPassword
// are not applied here; that is left to the caller.
bool UserStore::setPassword(const QString& userId, const QString& password, const QString& byUser,
                            DbError* error)
{
    if (!requireUser(userId, error))
        return false;
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return setError(error, cannotHash());
    return m_cn.exec(
        QStringLiteral("UPDATE security_users SET vPasswordHash = ?, vfkUserId = ?, dLast_Update_date = ? "
                       "WHERE name = ?"),
        {hash, byUser, nowValue(), userKey(userId)}, error);
}

bool UserStore::requireEmployee(const QString& code, DbError* error)
{
    const QVariant value = employeeValue(code);
    // The employee code is optional, so a blank one passes without a query.
    if (value.isNull())
        return true;
    const auto found =
        rowExists(m_cn, QStringLiteral("SELECT 1 FROM Employee WHERE Emp_Code = ?"), {value}, error);
    if (!found)
        return false;
    return *found || setError(error, DbError::make(DbErrorKind::Invalid,
                                                   texts::kNoSuchEmployee.arg(value.toLongLong())));
}

// A blank code clears the one recorded, since employeeValue turns it into NULL.
bool UserStore::setEmployeeCode(const QString& userId, const QString& code, const QString& byUser,
                                DbError* error)
{
    if (!requireUser(userId, error) || !requireEmployee(code, error))
        return false;
    return m_cn.exec(QStringLiteral("UPDATE security_users SET cEmp_Code = ?, vfkUserId = ?, "
                                    "dLast_Update_date = ? WHERE name = ?"),
                     {employeeValue(code), byUser, nowValue(), userKey(userId)}, error);
}

// Counts those who hold the administration right and are active as well; a disabled administrator
// keeps his rights row but does not count.
std::optional<qint64> UserStore::activeAdministrators(DbError* error)
{
    DbError e;
    const QVariant n =
        m_cn.scalar(QStringLiteral("SELECT COUNT(*) FROM security_users u JOIN acModuleRights r "
                                   "ON r.name = u.name WHERE r.vModuleId = ? AND u.bActive = 1"),
                    {kAdministrationModule}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return n.toLongLong();
}

// Runs one change, `sql`, and commits it only if it does not take away the last active
// administrator. The count is taken before and after within the same transaction, so the second
// one sees the change itself. Returning before the commit is what abandons a refused change.
bool UserStore::changeKeepingAnAdministrator(const QString& userId, const QString& sql,
                                             const QVariantList& values, DbError* error)
{
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // The lock must come before the first count. With two administrators disabling each other at
    // once, each would otherwise count 2 before and 1 after, and both commits would leave none.
    // Under the lock the second one counts 1 before and 0 after, and is refused.
    if (!lockName(m_cn, QStringLiteral("access administrators"), error) || !requireUser(userId, error))
        return false;
    const auto before = activeAdministrators(error);
    if (!before || !m_cn.exec(sql, values, error))
        return false;
    const auto after = activeAdministrators(error);
    if (!after)
        return false;
    // The condition on `before` lets changes through in a database that has no active
    // administrator to begin with; otherwise even enabling an ordinary user would be refused
    // there.
    if (*before > 0 && *after == 0)
        return setError(error, DbError::make(DbErrorKind::Invalid, texts::kLastAdministrator));
    return tx.commit(error);
}

// Enabling takes the same path as disabling; it cannot lower the count, so only disabling can meet
// the refusal.
bool UserStore::setActive(const QString& userId, bool active, const QString& byUser, DbError* error)
{
    return changeKeepingAnAdministrator(
        userId,
        QStringLiteral(
            "UPDATE security_users SET bActive = ?, vfkUserId = ?, dLast_update_date = ? WHERE name = ?"),
        {active ? 1 : 0, byUser, nowValue(), userKey(userId)}, error);
}

// Granting a right already held succeeds and leaves its row, with who granted it and when, as it
// was. Adding a right cannot cost an administrator, so the guard used by revoke is not needed.
bool UserStore::grant(const QString& userId, const QString& module, const QString& byUser, DbError* error)
{
    if (!requireUser(userId, error))
        return false;
    const auto found =
        rowExists(m_cn, QStringLiteral("SELECT 1 FROM acModuleRights WHERE name = ? AND vModuleId = ?"),
                  {userKey(userId), module.trimmed()}, error);
    if (!found)
        return false;
    if (*found)
        return true;
    return m_cn.exec(
        QStringLiteral("INSERT INTO acModuleRights (name, vModuleId, vfkUserId, dLast_Update_date) "
                       "VALUES (?, ?, ?, ?)"),
        {userKey(userId), module.trimmed(), byUser, nowValue()}, error);
}

// Revoking a right the user does not hold deletes nothing and still succeeds. The guard applies to
// every module, though only the administration right affects its count.
bool UserStore::revoke(const QString& userId, const QString& module, DbError* error)
{
    return changeKeepingAnAdministrator(
        userId, QStringLiteral("DELETE FROM acModuleRights WHERE name = ? AND vModuleId = ?"),
        {userKey(userId), module.trimmed()}, error);
}

// Gives the user's record, without his modules, when the password matches and he is active. An
// unknown user, a wrong password and a disabled user all give nothing with `error` left alone, so
// the caller cannot tell them apart; `error` is set only when the query fails.
std::optional<UserRecord> UserStore::authenticate(const QString& userId, const QString& password,
                                                  DbError* error)
{
    // The hash of no user is made before the user is looked up, so that its making (one hash, the
    // first time in a process) is paid by every sign-in alike, not only by an unknown user's.
    prepareDummyHash();
    QSqlQuery q(m_cn.database());
    DbError e;
    if (!m_cn.exec(
            q,
            QStringLiteral("SELECT u.name, u.cpLocCode, l.vLocName, u.cEmp_Code, u.bActive, u.vPasswordHash "
                           "FROM security_users u LEFT JOIN acLocations l ON l.cpLocCode = u.cpLocCode "
                           "WHERE u.name = ?"),
            {userKey(userId)}, &e)) {
        setError(error, e);
        // A password check is spent here and for an unknown user too, so that the time taken does
        // not show whether the id exists.
        verifyNothing(password);
        return std::nullopt;
    }
    if (!q.next()) {
        verifyNothing(password);
        return std::nullopt;
    }
    UserRecord user = userFromRow(q);
    const QString hash = q.value(5).toString();
    q.finish();
    // The hash is checked first, so a disabled user takes as long to refuse as any other.
    if (!verifyPassword(hash, password) || !user.active)
        return std::nullopt;
    // Only now is the plain password at hand and known to be right, so an outdated hash is
    // replaced here. The old hash in the WHERE clause keeps a password changed meanwhile from
    // being overwritten. The result is ignored on purpose: if the update fails, the sign-in still
    // stands and the old hash stays in use.
    if (needsRehash(hash)) {
        const QString renewed = hashPassword(password);
        if (!renewed.isEmpty())
            m_cn.exec(QStringLiteral(
                          "UPDATE security_users SET vPasswordHash = ? WHERE name = ? AND vPasswordHash = ?"),
                      {renewed, user.userId, hash});
    }
    return user;
}

// An inactive user has no right, even though his rights rows remain. A failed query also gives
// false, so `error` has to be looked at where the difference matters.
bool UserStore::hasRight(const QString& userId, const QString& module, DbError* error)
{
    return rowExists(m_cn,
                     QStringLiteral("SELECT 1 FROM acModuleRights r JOIN security_users u ON u.name = r.name "
                                    "WHERE r.name = ? AND r.vModuleId = ? AND u.bActive = 1"),
                     {userKey(userId), module}, error)
        .value_or(false);
}

// Goes through the whole list because users also gathers the modules, and compares ids without
// regard to case, unlike userKey alone.
std::optional<UserRecord> UserStore::user(const QString& userId, DbError* error)
{
    const QList<UserRecord> all = users(error);
    for (const UserRecord& u : all)
        if (u.userId.compare(userKey(userId), Qt::CaseInsensitive) == 0)
            return u;
    return std::nullopt;
}

// Reads users and rights with two queries and joins them in memory, so a user without rights is
// listed too. If the second query fails, the users come back without modules and `error` is set; a
// caller must check it before taking an empty module list at its word.
QList<UserRecord> UserStore::users(DbError* error)
{
    QList<UserRecord> out;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral(
                       "SELECT u.name, u.cpLocCode, l.vLocName, u.cEmp_Code, u.bActive FROM security_users u "
                       "LEFT JOIN acLocations l ON l.cpLocCode = u.cpLocCode ORDER BY u.name"),
                   {}, error))
        return out;
    // Maps the lower-case id to the user's position in `out`, so a right stored for "ANNA" reaches
    // the user "Anna".
    QHash<QString, int> index;
    while (q.next()) {
        const UserRecord u = userFromRow(q);
        index.insert(u.userId.toLower(), int(out.size()));
        out << u;
    }
    QSqlQuery r(m_cn.database());
    if (!m_cn.exec(r, QStringLiteral("SELECT name, vModuleId FROM acModuleRights ORDER BY name, vModuleId"),
                   {}, error))
        return out;
    while (r.next()) {
        const int i = index.value(r.value(0).toString().toLower(), -1);
        // A right whose name matches no user listed is passed over.
        if (i >= 0)
            out[i].modules << r.value(1).toString();
    }
    return out;
}

bool UserStore::recordReceipt(const Receipt& receipt, const QString& byUser, DbError* error)
{
    if (const QString problem = checkReceipt(receipt); !problem.isEmpty())
        return setError(error, DbError::make(DbErrorKind::Invalid, problem));
    // A receipt under a location that is not recorded would be found by no window. Locations are
    // never removed, so the check before the insert holds.
    if (receipt.locationCode.trimmed().isEmpty())
        return setError(error, DbError::make(DbErrorKind::Invalid, texts::kReceiptLocationRequired));
    if (!locationKnown(receipt.locationCode, error))
        return false;
    // Rounding removes the tiny remainder checkReceipt tolerates, so 0.30000000000000004 is stored
    // as 0.30. A receipt without a valid date gets today's.
    return m_cn.exec(
        QStringLiteral(
            "INSERT INTO acCashierReceipts (vReceiptNo, cpLocCode, nAmount, dReceiptDate, vPaidBy, "
            "vfkUserId, dLast_Update_date) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {receipt.receiptNo.trimmed(), storedLocationCode(receipt.locationCode),
         roundedToCents(receipt.amount),
         sqlDate(receipt.date.isValid() ? receipt.date : QDate::currentDate()), receipt.paidBy.trimmed(),
         byUser, nowValue()},
        error);
}

// Nothing with `error` unset means that no such receipt is recorded.
std::optional<Receipt> UserStore::receipt(const QString& receiptNo, DbError* error)
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral(
                       "SELECT vReceiptNo, cpLocCode, nAmount, dReceiptDate, vPaidBy FROM acCashierReceipts "
                       "WHERE vReceiptNo = ?"),
                   {receiptNo.trimmed()}, error))
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    Receipt r;
    r.receiptNo = q.value(0).toString();
    r.locationCode = q.value(1).toString();
    r.amount = q.value(2).toDouble();
    r.date = toDate(q.value(3));
    r.paidBy = q.value(4).toString();
    return r;
}

// Lists the receipts whose location is not recorded, with only number and location code filled in,
// and once there are none has the database validate the foreign key on them. Receipts without a
// location are left out, as a foreign key lets NULL through. The catalogue query and the
// validation are PostgreSQL's own.
std::optional<QList<Receipt>> UserStore::receiptsAtUnknownLocations(DbError* error)
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT r.vReceiptNo, r.cpLocCode FROM acCashierReceipts r "
                                  "WHERE r.cpLocCode IS NOT NULL AND NOT EXISTS (SELECT 1 FROM acLocations l "
                                  "WHERE l.cpLocCode = r.cpLocCode) ORDER BY r.vReceiptNo"),
                   {}, error))
        return std::nullopt;
    QList<Receipt> out;
    while (q.next()) {
        Receipt r;
        r.receiptNo = q.value(0).toString();
        r.locationCode = q.value(1).toString();
        out << r;
    }
    q.finish();
    // Validation checks the existing rows and would fail on these, so they are reported first and
    // the constraint stays as it is.
    if (!out.isEmpty())
        return out;
    bool unchecked = false;
    DbError e;
    // Finds a row only when the constraint exists and is still marked NOT VALID; a missing or
    // already validated one needs nothing. The name is in lower case because PostgreSQL folds
    // unquoted names that way.
    m_cn.scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_constraint WHERE conname = "
                               "'fk_accashierreceipts_location' AND NOT convalidated "
                               "AND conrelid = 'acCashierReceipts'::regclass"),
                {}, &e, &unchecked);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    if (unchecked && !m_cn.exec(QStringLiteral("ALTER TABLE acCashierReceipts VALIDATE CONSTRAINT "
                                               "fk_accashierreceipts_location"),
                                {}, error))
        return std::nullopt;
    return out;
}

} // namespace vek::access
