#include "Migrator.h"

#include "Dialect.h"
#include "LockHolders.h"
#include "ServerRoles.h"
#include "SqlValues.h"
#include "Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace vek {

namespace {

// The migration runner's lock (vek_migration_lock, migration 0320): a key of the single-number
// form, which no named lock reaches; earlier versions held it for the whole run.
constexpr qint64 kMigrationLock = 0x56454b5245470001LL;

// "ALTER TABLE t ADD [CONSTRAINT c] FOREIGN KEY ...": SQLite cannot add a constraint to a table,
// so there the table is built again with it.
const QRegularExpression& addForeignKey()
{
    static const QRegularExpression re(
        QStringLiteral(
            "^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(?:CONSTRAINT\\s+\\w+\\s+)?(FOREIGN\\s+KEY\\b.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString withoutLeadingComments(const QString& statement)
{
    QStringList lines = statement.split(QLatin1Char('\n'));
    while (!lines.isEmpty() &&
           (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

// Whether `statement`, read up to a semicolon, is an SQLite trigger whose BEGIN ... END body has not
// ended yet: the semicolons of the body's statements belong to it.
bool inTriggerBody(const QString& statement)
{
    static const QRegularExpression head(
        QStringLiteral("^CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b.*\\bBEGIN\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression ended(QStringLiteral("\\bEND$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString text = withoutLeadingComments(statement).trimmed();
    return head.match(text).hasMatch() && !ended.match(text).hasMatch();
}

// Builds the SQLite table `table` again with `clause` added to its constraints: a new table from
// the stored definition, the rows copied, the old table dropped and the new one renamed; its
// indexes and triggers, and every view, are created again from their stored text. Runs inside
// the migration's transaction with the foreign keys switched off (see Migrator::migrate).
bool rebuildWithConstraint(Connection& cn, const QString& table, const QString& clause, DbError* error)
{
    QSqlQuery q;
    if (!cn.exec(q,
                 QStringLiteral(
                     "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
                 {table}, error))
        return false;
    if (!q.next())
        return setError(error,
                        DbError::make(DbErrorKind::Invalid, QStringLiteral("No table named %1.").arg(table)));
    const QString name = q.value(0).toString();
    QString create = q.value(1).toString();
    const qsizetype close = create.lastIndexOf(QLatin1Char(')'));
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"?\\w+\"?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(create);
    if (close < 0 || !m.hasMatch())
        return setError(error, DbError::make(DbErrorKind::Invalid,
                                             QStringLiteral("Cannot read the definition of %1.").arg(name)));
    create.insert(close, QStringLiteral(",\n    ") + clause.trimmed());
    const QString temp = QStringLiteral("vek_rebuild_") + name.toLower();
    create.replace(m.capturedStart(1), m.capturedLength(1), temp);

    QStringList dependants; // indexes and triggers of the table
    if (!cn.exec(q,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                "AND lower(tbl_name) = lower(?) AND sql IS NOT NULL ORDER BY rowid"),
                 {name}, error))
        return false;
    while (q.next())
        dependants << q.value(0).toString();
    QStringList viewNames, views;
    if (!cn.exec(q, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' ORDER BY rowid"),
                 {}, error))
        return false;
    while (q.next()) {
        viewNames << q.value(0).toString();
        views << q.value(1).toString();
    }
    q.finish();

    QStringList steps;
    for (const QString& v : viewNames)
        steps << QStringLiteral("DROP VIEW \"%1\"").arg(v);
    steps << create << QStringLiteral("INSERT INTO %1 SELECT * FROM \"%2\"").arg(temp, name)
          << QStringLiteral("DROP TABLE \"%1\"").arg(name)
          << QStringLiteral("ALTER TABLE %1 RENAME TO \"%2\"").arg(temp, name);
    steps += dependants;
    steps += views;
    for (const QString& step : steps)
        if (!cn.exec(step, {}, error))
            return false;
    return true;
}

// Every row of the database names an existing row through its foreign keys (SQLite checks them
// here after a migration that ran with the checks switched off).
bool checkForeignKeys(Connection& cn, DbError* error)
{
    QSqlQuery q;
    if (!cn.exec(q, QStringLiteral("PRAGMA foreign_key_check"), {}, error))
        return false;
    if (!q.next())
        return true;
    return setError(error, DbError::make(DbErrorKind::ForeignKey,
                                         QStringLiteral("Rows of %1 name missing rows of %2.")
                                             .arg(q.value(0).toString(), q.value(2).toString())));
}

bool ensureVersionTable(Connection& cn, DbError* error)
{
    return cn.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vek_schema_version ("
                                  "version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied TEXT NOT NULL)"),
                   {}, error);
}

// The versions vek_schema_version holds.
bool readRecorded(Connection& cn, QSet<int>* recorded, DbError* error)
{
    QSqlQuery q(cn.database());
    if (!cn.exec(q, QStringLiteral("SELECT version FROM vek_schema_version"), {}, error))
        return false;
    while (q.next())
        recorded->insert(q.value(0).toInt());
    return true;
}

// Whether the schema has the function that tells the versions recorded; nothing on an error.
std::optional<bool> hasVersionFunction(Connection& cn, DbError* error)
{
    DbError e;
    bool found = false;
    cn.scalar(QStringLiteral("SELECT 1 WHERE to_regprocedure('vek_schema_versions()') IS NOT NULL"), {}, &e,
              &found);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return found;
}

// The versions recorded, read through a function of the schema's owner, so that users who may not
// read the migration table can still tell whether their program fits the database.
bool ensureVersionFunction(Connection& cn, DbError* error)
{
    const auto found = hasVersionFunction(cn, error);
    if (!found)
        return false;
    if (*found)
        return true;
    DbError e;
    const QString schemaName = cn.scalar(QStringLiteral("SELECT current_schema()"), {}, &e).toString();
    if (e)
        return setError(error, e);
    return roles::execFormatted(
        cn,
        QStringLiteral("CREATE FUNCTION %1$I.vek_schema_versions() RETURNS SETOF integer LANGUAGE sql STABLE "
                       "SECURITY DEFINER SET search_path = %1$I, pg_temp AS %2$L"),
        {schemaName, QStringLiteral("SELECT version FROM vek_schema_version")}, error);
}

// What an upgrade that gave up waiting for the migration lock (`e`, 55P03) is told: who holds the
// lock, as the server's list of locks and sessions names him (asked once the waiting transaction
// has ended), or another session where it does not tell.
DbError migrationLockWait(Connection& cn, const DbError& e)
{
    DbError out = e;
    out.text = dbtext::kUpgradeLockWait.arg(dbtext::kLockWaitSeconds)
                   .arg(lockHolderWords(advisoryLockHolders(cn, kMigrationLock)));
    return out;
}

// Takes the migration lock for the rest of `tx`: through the owner's function where the schema has
// it, directly on a schema older than that function (the upgrade's first migrations). A wait that
// runs out ends `tx` and is told in the words of migrationLockWait.
bool takeMigrationLock(Connection& cn, Transaction& tx, DbError* error)
{
    DbError e;
    bool owned = false;
    cn.scalar(QStringLiteral("SELECT 1 WHERE to_regprocedure('vek_migration_lock()') IS NOT NULL"), {}, &e,
              &owned);
    if (e)
        return setError(error, e);
    if (owned ? cn.exec(QStringLiteral("SELECT vek_migration_lock()"), {}, &e)
              : cn.exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock}, &e))
        return true;
    if (e.number != QLatin1String("55P03"))
        return setError(error, e);
    tx.rollback();
    return setError(error, migrationLockWait(cn, e));
}

} // namespace

const QString& schemaOutdatedText()
{
    static const QString text =
        QStringLiteral("The database must be upgraded by the administrator before this version can be used.");
    return text;
}

Migrator::Migrator(QStringList folders)
{
    static const QRegularExpression fileName(QStringLiteral("^(\\d+)_([A-Za-z0-9_]+)\\.sql$"));
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            const auto m = fileName.match(f);
            if (!m.hasMatch())
                continue;
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            m_migrations.append({m.captured(1).toInt(), m.captured(2), QString::fromUtf8(file.readAll())});
        }
    }
    std::sort(m_migrations.begin(), m_migrations.end(),
              [](const Migration& a, const Migration& b) { return a.version < b.version; });
}

int Migrator::latestVersion() const
{
    return m_migrations.isEmpty() ? 0 : m_migrations.constLast().version;
}

int Migrator::currentVersion(Connection& cn, DbError* error)
{
    if (!ensureVersionTable(cn, error))
        return -1;
    DbError e;
    const QVariant v =
        cn.scalar(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM vek_schema_version"), {}, &e);
    if (e) {
        setError(error, e);
        return -1;
    }
    return v.toInt();
}

QStringList Migrator::statements(const QString& script, Engine engine)
{
    QStringList out;
    QString current;
    auto flush = [&]() {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        // The engine tag is one of the comment lines that lead the statement.
        for (const QString& line : stmt.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
                break;
            if (!t.startsWith(QLatin1String("--@")))
                continue;
            const QString tag = t.mid(3).trimmed().toLower();
            if ((tag == QLatin1String("sqlite") && engine != Engine::SQLite) ||
                (tag == QLatin1String("postgresql") && engine != Engine::PostgreSQL))
                return;
        }
        // Drop statements that hold nothing but comments.
        bool onlyComments = true;
        for (const QString& line : stmt.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) {
                onlyComments = false;
                break;
            }
        }
        if (!onlyComments)
            out << stmt;
    };
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (script.at(i) == c) {
                    if (i + 1 < n && script.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            current += script.mid(start, i - start + 1);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (inTriggerBody(current))
                current += c;
            else
                flush();
            continue;
        }
        current += c;
    }
    flush();
    return out;
}

bool Migrator::runScript(Connection& cn, const QString& script, DbError* error)
{
    const QString text = dialect::translate(script, cn.engine());
    for (const QString& stmt : statements(text, cn.engine())) {
        DbError e;
        const auto fk = cn.engine() == Engine::SQLite ? addForeignKey().match(withoutLeadingComments(stmt))
                                                      : QRegularExpressionMatch();
        if (fk.hasMatch() ? !rebuildWithConstraint(cn, fk.captured(1), fk.captured(2), &e)
                          : !cn.exec(stmt, {}, &e)) {
            e.text += QStringLiteral("\nIn statement: ") + stmt.left(300);
            return setError(error, e);
        }
    }
    return true;
}

bool Migrator::runBatch(Connection& cn, const QStringList& scripts, DbError* error)
{
    const Engine engine = cn.engine();
    static const QString tag = QStringLiteral("$vek_batch$");
    QStringList all;
    for (const QString& script : scripts)
        all += statements(dialect::translate(script, engine), engine);
    const bool quotable =
        std::none_of(all.cbegin(), all.cend(), [](const QString& s) { return s.contains(tag); });
    if (engine != Engine::PostgreSQL || !quotable) {
        for (const QString& script : scripts)
            if (!runScript(cn, script, error))
                return false;
        return true;
    }
    if (all.isEmpty())
        return true;
    // Each statement ends on a line of its own, so that a comment that ends one cannot swallow
    // the semicolon after it.
    return cn.exec(QStringLiteral("DO %1 BEGIN\n%2\n;\nEND %1").arg(tag, all.join(QStringLiteral("\n;\n"))),
                   {}, error);
}

namespace {

// Moves the generators of the schema's identity columns that the condition on the table's name
// (`c.relname`) picks.
bool syncIdentitiesWhere(Connection& cn, const QString& tableCondition, DbError* error)
{
    return cn.exec(
        QStringLiteral(
            "DO $$ DECLARE r record; BEGIN "
            "FOR r IN SELECT c.relname AS tbl, a.attname AS col, "
            "pg_get_serial_sequence(quote_ident(n.nspname) || '.' || quote_ident(c.relname), a.attname) AS "
            "seq "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
            "c.relnamespace "
            "WHERE a.attidentity <> '' AND NOT a.attisdropped AND n.nspname = current_schema() AND %1 LOOP "
            "EXECUTE format('SELECT setval(%L, GREATEST(COALESCE((SELECT MAX(%I) FROM %I), 0) + 1, "
            "(SELECT CASE WHEN is_called THEN last_value + 1 ELSE last_value END FROM %s)), false)', r.seq, "
            "r.col, r.tbl, r.seq); "
            "END LOOP; END $$")
            .arg(tableCondition),
        {}, error);
}

} // namespace

bool Migrator::syncIdentities(Connection& cn, DbError* error)
{
    if (cn.engine() != Engine::PostgreSQL)
        return true;
    return syncIdentitiesWhere(cn, QStringLiteral("true"), error);
}

bool Migrator::syncIdentities(Connection& cn, const QStringList& tables, DbError* error)
{
    if (cn.engine() != Engine::PostgreSQL || tables.isEmpty())
        return true;
    QStringList names;
    for (const QString& table : tables) {
        if (!isPlainIdentifier(table))
            return setError(
                error, DbError::make(DbErrorKind::Invalid, QStringLiteral("Not a table name: ") + table));
        names << QLatin1Char('\'') + table.toLower() + QLatin1Char('\'');
    }
    return syncIdentitiesWhere(cn, QStringLiteral("c.relname IN (%1)").arg(names.join(QLatin1Char(','))),
                               error);
}

bool Migrator::checkRecorded(Connection& cn, DbError* error) const
{
    const auto found = hasVersionFunction(cn, error);
    if (!found)
        return false;
    QSet<int> recorded;
    if (*found) {
        QSqlQuery q(cn.database());
        if (!cn.exec(q, QStringLiteral("SELECT v FROM vek_schema_versions() AS v"), {}, error))
            return false;
        while (q.next())
            recorded.insert(q.value(0).toInt());
    }
    for (const Migration& m : m_migrations)
        if (!recorded.contains(m.version))
            return setError(error, DbError::make(DbErrorKind::SchemaOutdated, schemaOutdatedText()));
    return true;
}

bool Migrator::isRunByEveryUpgrade(const Migration& migration)
{
    static const QRegularExpression marker(QStringLiteral("^--@every upgrade\\s*$"),
                                           QRegularExpression::MultilineOption);
    return marker.match(migration.text).hasMatch();
}

bool Migrator::runEveryUpgrade(Connection& cn, const QSet<int>& among, DbError* error) const
{
    const bool pg = cn.engine() == Engine::PostgreSQL;
    for (const Migration& m : m_migrations) {
        if (!among.contains(m.version) || !isRunByEveryUpgrade(m))
            continue;
        Transaction tx(cn);
        if (!tx)
            return setError(error, tx.error());
        DbError e;
        if ((pg && !takeMigrationLock(cn, tx, &e)) || !runScript(cn, m.text, &e) || !tx.commit(&e)) {
            e.text = QStringLiteral("Migration %1_%2, which every upgrade runs, failed: ")
                         .arg(m.version, 4, 10, QLatin1Char('0'))
                         .arg(m.name) +
                     e.text;
            return setError(error, e);
        }
    }
    return true;
}

bool Migrator::runEveryUpgrade(Connection& cn, DbError* error) const
{
    if (!cn.open(error))
        return false;
    QSet<int> recorded;
    if (!ensureVersionTable(cn, error) || !readRecorded(cn, &recorded, error))
        return false;
    return runEveryUpgrade(cn, recorded, error);
}

bool Migrator::migrate(Connection& cn, DbError* error) const
{
    if (!cn.open(error))
        return false;
    const bool pg = cn.engine() == Engine::PostgreSQL;
    if (pg) {
        // Only the schema's owner changes it; anyone else works on a schema that is up to date.
        const auto owner = roles::ownsSchema(cn, error);
        if (!owner)
            return false;
        if (!*owner)
            return checkRecorded(cn, error);
    }
    if (!ensureVersionTable(cn, error))
        return false;
    // The versions recorded, read once: a start on an up-to-date database ends here after a few
    // statements. What was read as pending is checked again inside its own transaction below,
    // since another program may have applied it meanwhile.
    QSet<int> recorded;
    if (!readRecorded(cn, &recorded, error))
        return false;
    const bool pending =
        std::any_of(m_migrations.cbegin(), m_migrations.cend(),
                    [&recorded](const Migration& m) { return !recorded.contains(m.version); });
    if (!pending) {
        if (!pg)
            return true;
        const auto found = hasVersionFunction(cn, error);
        if (!found)
            return false;
        if (*found)
            return true;
    }
    // The migrations run as the owner group, each in a transaction that holds the migration lock:
    // two upgrades at once apply each migration once, in order.
    bool asOwner = false;
    if (pg && !roles::actAsOwner(cn, &asOwner, error))
        return false;
    // SQLite builds a table again to add a constraint; its foreign keys are switched off meanwhile
    // (outside a transaction, where SQLite allows it) and checked before each migration commits.
    if (!pg && !cn.exec(QStringLiteral("PRAGMA foreign_keys = OFF"), {}, error))
        return false;
    bool ok = true;
    int applied = 0;
    for (const Migration& m : m_migrations) {
        if (recorded.contains(m.version))
            continue;
        Transaction tx(cn);
        if (!tx) {
            ok = setError(error, tx.error());
            break;
        }
        DbError e;
        if (pg && !takeMigrationLock(cn, tx, &e)) {
            ok = setError(error, e);
            break;
        }
        bool found = false;
        cn.scalar(QStringLiteral("SELECT 1 FROM vek_schema_version WHERE version = ?"), {m.version}, &e,
                  &found);
        if (e) {
            ok = setError(error, e);
            break;
        }
        if (found)
            continue;
        if (!runScript(cn, m.text, &e)) {
            e.text = QStringLiteral("Migration %1_%2 failed: ")
                         .arg(m.version, 4, 10, QLatin1Char('0'))
                         .arg(m.name) +
                     e.text;
            ok = setError(error, e);
            break;
        }
        if ((!pg && !checkForeignKeys(cn, &e)) || !syncIdentities(cn, &e) ||
            (pg && !roles::applyGrants(cn, &e)) ||
            !cn.exec(
                QStringLiteral("INSERT INTO vek_schema_version (version, name, applied) VALUES (?, ?, ?)"),
                {m.version, m.name, sqlDateTime(QDateTime::currentDateTime())}, &e) ||
            !tx.commit(&e)) {
            ok = setError(error, e);
            break;
        }
        ++applied;
    }
    // An upgrade runs again what every upgrade runs, the migrations it applied apart.
    if (ok && applied > 0)
        ok = runEveryUpgrade(cn, recorded, error);
    if (ok && pg) {
        Transaction tx(cn);
        ok = tx ? takeMigrationLock(cn, tx, error) && ensureVersionFunction(cn, error) && tx.commit(error)
                : setError(error, tx.error());
    }
    if (asOwner)
        roles::resetRole(cn);
    if (!pg && cn.isOpen() && !cn.exec(QStringLiteral("PRAGMA foreign_keys = ON"), {}, ok ? error : nullptr))
        ok = false;
    return ok;
}

} // namespace vek
