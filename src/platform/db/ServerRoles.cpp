#include "ServerRoles.h"

#include "OwnerFunctions.h"
#include "UserRights.h"

#include <QSqlQuery>

namespace vek::roles {

namespace {

std::optional<bool> ask(Connection& cn, const QString& sql, const QVariantList& values, DbError* error)
{
    DbError e;
    const QVariant v = cn.scalar(sql, values, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.toBool();
}

// The group roles when they are set up; nothing when they are not, or (with `error` set) when
// the server cannot be asked.
std::optional<Groups> setUpGroups(Connection& cn, DbError* error);

} // namespace

Groups groupsOf(const QString& databaseName)
{
    const QString base = databaseName.toLower();
    return Groups{base + QStringLiteral("_owner"), base + QStringLiteral("_reg"),
                  base + QStringLiteral("_admin"), base + QStringLiteral("_fmsupervisor"),
                  base + QStringLiteral("_rolekeeper")};
}

bool ensureGroup(Connection& cn, const QString& name, DbError* error)
{
    bool exists = false;
    DbError e;
    cn.scalar(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name}, &e, &exists);
    if (e)
        return setError(error, e);
    return exists || execFormatted(cn, QStringLiteral("CREATE ROLE %I NOLOGIN"), {name}, error);
}

std::optional<Groups> groups(Connection& cn, DbError* error)
{
    DbError e;
    const QVariant name = cn.scalar(QStringLiteral("SELECT current_database()"), {}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return groupsOf(name.toString());
}

QString roleName(const QString& userId)
{
    // One role whichever normal form the id was typed in, as the users' table keys it.
    return userId.trimmed().normalized(QString::NormalizationForm_C).toLower();
}

std::optional<bool> groupsExist(Connection& cn, DbError* error)
{
    const auto g = groups(cn, error);
    if (!g)
        return std::nullopt;
    // Roles of these names prove nothing (anyone who may create roles may have made them): the
    // owner group must also hold the migration table, which only a set-up hands to it.
    return ask(cn,
               QStringLiteral("SELECT COUNT(*) = 3 AND EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
                              "JOIN pg_catalog.pg_roles o ON o.oid = c.relowner WHERE c.oid = "
                              "COALESCE(pg_catalog.to_regclass(pg_catalog.format('%I.vek_migrations', "
                              "pg_catalog.current_schema())), "
                              "pg_catalog.to_regclass(pg_catalog.format('%I.vek_schema_version', "
                              "pg_catalog.current_schema()))) AND o.rolname = ?) "
                              "FROM pg_catalog.pg_roles WHERE rolname IN (?, ?, ?)"),
               {g->owner, g->owner, g->users, g->admins}, error);
}

std::optional<bool> ownsSchema(Connection& cn, DbError* error)
{
    return ask(
        cn,
        QStringLiteral("SELECT CASE WHEN t.oid IS NULL "
                       "THEN has_schema_privilege(current_schema(), 'CREATE') "
                       "ELSE pg_has_role((SELECT relowner FROM pg_class WHERE oid = t.oid), 'USAGE') END "
                       "FROM (SELECT COALESCE(to_regclass('vek_migrations'), "
                       "to_regclass('vek_schema_version')) AS oid) AS t"),
        {}, error);
}

bool execGenerated(Connection& cn, const QString& sql, const QVariantList& values, DbError* error)
{
    QSqlQuery q(cn.database());
    if (!cn.exec(q, sql, values, error))
        return false;
    QStringList statements;
    while (q.next())
        if (!q.value(0).isNull())
            statements << q.value(0).toString();
    q.finish();
    for (const QString& statement : std::as_const(statements))
        if (!cn.exec(statement, {}, error))
            return false;
    return true;
}

bool execFormatted(Connection& cn, const QString& format, const QStringList& arguments, DbError* error)
{
    QString call = QStringLiteral("SELECT format(?");
    QVariantList values{format};
    for (const QString& a : arguments) {
        call += QStringLiteral(", ?::text");
        values << a;
    }
    call += QLatin1Char(')');
    return execGenerated(cn, call, values, error);
}

namespace {

std::optional<Groups> setUpGroups(Connection& cn, DbError* error)
{
    const auto exist = groupsExist(cn, error);
    if (!exist || !*exist)
        return std::nullopt;
    return groups(cn, error);
}

} // namespace

namespace {

// The rights of tableRights() as lines the grants' statement reads: grantee, privilege, table and
// the columns (blank between), a tab between them.
QString rightsText()
{
    QStringList lines;
    for (const TableRight& r : tableRights()) {
        const char* grantee = r.grantee == Grantee::Users            ? "users"
                              : r.grantee == Grantee::Administrators ? "admins"
                                                                     : "keeper";
        lines << QStringList{QLatin1String(grantee), privilegeName(r.privilege), r.table,
                             r.columns.join(QLatin1Char(' '))}
                     .join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// The functions of ownerFunctions() that someone besides their owner runs, as lines: the grantee
// ("public", "users" or "admins") and the function's name, a tab between.
QString runnersText()
{
    QStringList lines;
    for (const OwnerFunction& f : ownerFunctions()) {
        if (f.runner == Runner::Owner)
            continue;
        const char* runner = f.runner == Runner::Everyone ? "public"
                             : f.runner == Runner::Users  ? "users"
                                                          : "admins";
        lines << QLatin1String(runner) + QLatin1Char('\t') + f.name;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

bool applyGrants(Connection& cn, DbError* error)
{
    DbError e;
    const auto set = setUpGroups(cn, &e);
    if (!set)
        return !e || setError(error, e);
    const Groups& g = *set;
    // First every right PUBLIC and the program's groups hold on the schema's tables, views and
    // sequences goes (a table-wide revoke takes the column rights with it); then each group that
    // exists gets what the list gives it on the tables and columns that exist now (a later
    // migration's table gets its rights when that migration is applied), the reading of the key
    // counter of each table it adds rows to, and the use of the schema where it lacks it (a grant
    // the owner group may not give is no warning then). Likewise every right to
    // run a function of the schema goes (the keeper's functions are the keeper's set-up's, and an
    // extension's keep theirs), and those ownerFunctions() gives to PUBLIC or a group that exists
    // are granted.
    const QString statements = QStringLiteral(R"(
WITH l AS (
    SELECT split_part(x, E'\t', 1) AS grantee, split_part(x, E'\t', 2) AS privilege,
           split_part(x, E'\t', 3) AS relname,
           string_to_array(NULLIF(split_part(x, E'\t', 4), ''), ' ') AS cols
    FROM regexp_split_to_table(?::text, E'\n') AS x
    WHERE split_part(x, E'\t', 2) IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE')),
g AS (
    SELECT v.grantee, v.rolname
    FROM (VALUES ('users', ?::text), ('admins', ?::text), ('keeper', ?::text)) AS v (grantee, rolname)
    WHERE EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = v.rolname)),
gone AS (
    SELECT string_agg(', ' || quote_ident(rolname), '' ORDER BY rolname) AS roles
    FROM pg_roles WHERE rolname IN (?::text, ?::text, ?::text, ?::text)),
t AS (
    SELECT c.oid, c.relname::text AS relname, c.relkind FROM pg_class c
    WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')),
r AS (
    SELECT split_part(x, E'\t', 1) AS runner, split_part(x, E'\t', 2) AS proname
    FROM regexp_split_to_table(?::text, E'\n') AS x),
f AS (
    SELECT p.oid, p.proname::text AS proname FROM pg_proc p
    WHERE p.pronamespace = current_schema()::regnamespace
      AND NOT EXISTS (SELECT 1 FROM pg_roles k WHERE k.oid = p.proowner AND k.rolname = ?::text)
      AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                      AND d.deptype = 'e'))
SELECT s FROM (
    SELECT 1 AS o, format('REVOKE ALL ON TABLE %s FROM PUBLIC%s',
                          string_agg(quote_ident(t.relname), ', ' ORDER BY t.relname), max(gone.roles)) AS s
    FROM t, gone WHERE t.relkind <> 'S' HAVING count(*) > 0
    UNION ALL
    SELECT 2, format('REVOKE ALL ON SEQUENCE %s FROM PUBLIC%s',
                     string_agg(quote_ident(t.relname), ', ' ORDER BY t.relname), max(gone.roles))
    FROM t, gone WHERE t.relkind = 'S' HAVING count(*) > 0
    UNION ALL
    SELECT 3, format('GRANT %s ON TABLE %s TO %I', l.privilege,
                     string_agg(quote_ident(t.relname), ', ' ORDER BY t.relname), g.rolname)
    FROM l JOIN g ON g.grantee = l.grantee JOIN t ON t.relname = l.relname AND t.relkind <> 'S'
    WHERE l.cols IS NULL GROUP BY l.privilege, g.rolname
    UNION ALL
    SELECT 4, format('GRANT %s (%s) ON TABLE %I TO %I', l.privilege,
                     string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum), t.relname, g.rolname)
    FROM l JOIN g ON g.grantee = l.grantee JOIN t ON t.relname = l.relname AND t.relkind <> 'S'
    JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped
                           AND a.attname = ANY (l.cols)
    WHERE l.cols IS NOT NULL GROUP BY l.privilege, t.relname, g.rolname
    UNION ALL
    SELECT DISTINCT 5, format('GRANT SELECT ON SEQUENCE %s TO %I',
                              pg_get_serial_sequence(quote_ident(t.relname), a.attname), g.rolname)
    FROM l JOIN g ON g.grantee = l.grantee JOIN t ON t.relname = l.relname AND t.relkind IN ('r', 'p')
    JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum > 0 AND a.attidentity <> ''
    WHERE l.privilege = 'INSERT'
    UNION ALL
    SELECT 6, format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), g.rolname) FROM g
    WHERE NOT has_schema_privilege(g.rolname, current_schema(), 'USAGE')
    UNION ALL
    SELECT 7, format('REVOKE ALL ON ROUTINE %s FROM PUBLIC%s',
                     string_agg(f.oid::regprocedure::text, ', ' ORDER BY f.oid::regprocedure::text), max(gone.roles))
    FROM f, gone HAVING count(*) > 0
    UNION ALL
    SELECT 8, format('GRANT EXECUTE ON ROUTINE %s TO %s',
                     string_agg(f.oid::regprocedure::text, ', ' ORDER BY f.oid::regprocedure::text),
                     CASE r.runner WHEN 'public' THEN 'PUBLIC' ELSE quote_ident(w.rolname) END)
    FROM f JOIN r ON r.proname = f.proname
    LEFT JOIN (VALUES ('users', ?::text), ('admins', ?::text)) AS w (runner, rolname) ON w.runner = r.runner
    WHERE r.runner = 'public' OR EXISTS (SELECT 1 FROM pg_roles x WHERE x.rolname = w.rolname)
    GROUP BY r.runner, w.rolname
) AS statements ORDER BY o, s)");
    return execGenerated(cn, statements,
                         {rightsText(), g.users, g.admins, g.roleKeeper, g.users, g.admins, g.fileSupervisors,
                          g.roleKeeper, runnersText(), g.roleKeeper, g.users, g.admins},
                         error);
}

bool actAsOwner(Connection& cn, bool* switched, DbError* error)
{
    *switched = false;
    DbError e;
    const auto set = setUpGroups(cn, &e);
    if (!set)
        return !e || setError(error, e);
    const Groups& g = *set;
    if (!execFormatted(cn, QStringLiteral("SET ROLE %I"), {g.owner}, error))
        return false;
    *switched = true;
    return true;
}

void resetRole(Connection& cn)
{
    if (cn.isOpen())
        cn.exec(QStringLiteral("RESET ROLE"));
}

bool keepServerResources(Connection& cn, const Groups& g, DbError* error)
{
    DbError e;
    const bool superuser =
        cn.scalar(QStringLiteral("SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user"), {},
                  &e)
            .toBool();
    if (e)
        return setError(error, e);
    if (!superuser)
        return true;
    // What a user made under an earlier version that outlives him: each large object of the database
    // that no superuser, nor the database's owner, nor a member of the owner group owns.
    if (!cn.exec(QStringLiteral(
                     "SELECT count(pg_catalog.lo_unlink(m.oid)) FROM pg_catalog.pg_largeobject_metadata m "
                     "JOIN pg_catalog.pg_roles r ON r.oid = m.lomowner WHERE NOT r.rolsuper "
                     "AND m.lomowner <> (SELECT d.datdba FROM pg_catalog.pg_database d "
                     "WHERE d.datname = pg_catalog.current_database()) "
                     "AND NOT pg_catalog.pg_has_role(m.lomowner, (SELECT o.oid FROM pg_catalog.pg_roles o "
                     "WHERE o.rolname = ?), 'USAGE')"),
                 {g.owner}, error))
        return false;
    // Every grantee of TEMP or CREATE on the database and of CREATE on a schema, PUBLIC (0)
    // included, but the owner group, the database's and the schema's owners: these rights go.
    return execGenerated(cn, QStringLiteral(R"(
WITH d AS (
    SELECT oid, datname, datdba, COALESCE(datacl, acldefault('d', datdba)) AS acl FROM pg_catalog.pg_database
    WHERE datname = pg_catalog.current_database()),
n AS (
    SELECT oid, nspname, nspowner, COALESCE(nspacl, acldefault('n', nspowner)) AS acl
    FROM pg_catalog.pg_namespace
    WHERE nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast')
      AND nspname !~ '^pg_(toast_)?temp_'),
o AS (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = ?::text)
SELECT s FROM (
    SELECT 1 AS k, format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', p.oid::regprocedure) AS s
    FROM pg_catalog.pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace
      AND (p.proname ~ '^pg_(try_)?advisory_' OR p.proname IN ('lo_create', 'lo_creat', 'lo_from_bytea', 'lo_import'))
    UNION ALL
    SELECT 2, format('GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(bigint), '
                     'pg_catalog.pg_advisory_xact_lock(integer, integer) TO %I', ?::text)
    UNION ALL
    SELECT DISTINCT 3, format('REVOKE %s ON DATABASE %I FROM %s', a.privilege_type, d.datname,
                              CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END)
    FROM d CROSS JOIN LATERAL aclexplode(d.acl) a LEFT JOIN pg_catalog.pg_roles r ON r.oid = a.grantee
    WHERE a.privilege_type IN ('TEMPORARY', 'CREATE') AND a.grantee <> d.datdba
      AND a.grantee NOT IN (SELECT oid FROM o)
    UNION ALL
    SELECT 4, format('GRANT TEMPORARY ON DATABASE %I TO %I', d.datname, ?::text) FROM d
    UNION ALL
    SELECT DISTINCT 5, format('REVOKE CREATE ON SCHEMA %I FROM %s', n.nspname,
                              CASE a.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(r.rolname) END)
    FROM n CROSS JOIN LATERAL aclexplode(n.acl) a LEFT JOIN pg_catalog.pg_roles r ON r.oid = a.grantee
    WHERE a.privilege_type = 'CREATE' AND a.grantee <> n.nspowner AND a.grantee NOT IN (SELECT oid FROM o)
) AS statements ORDER BY k, s)"),
                         {g.owner, g.owner, g.owner}, error);
}

} // namespace vek::roles
