#include "ServerRoles.h"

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
                              "pg_catalog.to_regclass(pg_catalog.format('%I.vek_schema_version', "
                              "pg_catalog.current_schema())) AND o.rolname = ?) "
                              "FROM pg_catalog.pg_roles WHERE rolname IN (?, ?, ?)"),
               {g->owner, g->owner, g->users, g->admins}, error);
}

std::optional<bool> ownsSchema(Connection& cn, DbError* error)
{
    return ask(cn,
               QStringLiteral("SELECT CASE WHEN to_regclass('vek_schema_version') IS NULL "
                              "THEN has_schema_privilege(current_schema(), 'CREATE') "
                              "ELSE pg_has_role((SELECT relowner FROM pg_class "
                              "WHERE oid = to_regclass('vek_schema_version')), 'USAGE') END"),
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

// The columns of the tables users write that vek_kept_columns keeps from them: users may update
// every other column of such a table, the group a kept column names (the file movement
// supervisors, once their group exists) that column, the owner all of them. `tables` is the grants'
// statement head that names the schema's tables and their rights (t) and the keeper (k). Nothing
// on a database whose migrations have not made vek_kept_columns yet.
bool applyColumnRights(Connection& cn, const Groups& g, const QString& tables, DbError* error)
{
    DbError e;
    const bool kept =
        !cn.scalar(QStringLiteral("SELECT to_regclass('vek_kept_columns')::text"), {}, &e).isNull();
    if (e)
        return setError(error, e);
    if (!kept)
        return true;
    const QString statements =
        tables +
        QStringLiteral(
            ", c AS (SELECT t.relname, a.attname, a.attnum, "
            "(SELECT kc.writers FROM vek_kept_columns kc WHERE kc.table_name = lower(t.relname) "
            "AND kc.column_name = lower(a.attname)) AS writers FROM t JOIN pg_attribute a "
            "ON a.attrelid = format('%I.%I', current_schema(), t.relname)::regclass "
            "WHERE t.rights = 'write' AND a.attnum > 0 AND NOT a.attisdropped "
            "AND EXISTS (SELECT 1 FROM vek_kept_columns kc WHERE kc.table_name = lower(t.relname))) "
            "SELECT format('REVOKE UPDATE ON %I FROM %I', relname, ?::text) FROM c GROUP BY relname "
            "UNION ALL SELECT format('GRANT UPDATE (%s) ON %I TO %I', string_agg(quote_ident(attname), ', ' "
            "ORDER BY attnum), relname, ?::text) FROM c WHERE writers IS NULL GROUP BY relname "
            "UNION ALL SELECT format('REVOKE UPDATE ON %I FROM %I', relname, ?::text) FROM c "
            "WHERE EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ?::text) GROUP BY relname "
            "UNION ALL SELECT format('GRANT UPDATE (%s) ON %I TO %I', string_agg(quote_ident(attname), ', ' "
            "ORDER BY attnum), relname, ?::text) FROM c WHERE writers = 'fmsupervisor' "
            "AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ?::text) GROUP BY relname");
    return execGenerated(cn, statements,
                         {g.roleKeeper, g.users, g.users, g.fileSupervisors, g.fileSupervisors,
                          g.fileSupervisors, g.fileSupervisors},
                         error);
}

} // namespace

bool applyGrants(Connection& cn, DbError* error)
{
    DbError e;
    const auto set = setUpGroups(cn, &e);
    if (!set)
        return !e || setError(error, e);
    const Groups& g = *set;
    // The tables of the schema and how users may use each: 'none' for the migration runner's own
    // tables, what vek_table_rights names for the tables it lists ('read', 'users', 'keeper',
    // 'fixed'), 'write' for the rest.
    const QString tables = QStringLiteral(
        "WITH t AS (SELECT c.relname, CASE WHEN lower(c.relname) IN ('vek_schema_version', "
        "'vek_table_rights') THEN 'none' WHEN to_regclass('vek_table_rights') IS NOT NULL THEN "
        "COALESCE((SELECT max(r.user_rights) FROM vek_table_rights r WHERE lower(r.table_name) = "
        "lower(c.relname)), 'write') ELSE 'write' END AS rights FROM pg_class c "
        "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm')), "
        "k AS (SELECT 1 FROM pg_roles WHERE rolname = ?::text) ");
    // What each group gets: users read the component's tables and write the rest; administrators
    // write the component's tables but the users' rows, whose office and employee code alone they
    // change; the role keeper (once there is one) writes the users' rows and locks the
    // administrators' row for its functions, which nobody else may touch.
    const QString statements =
        tables +
        QStringLiteral(
            "SELECT format('REVOKE ALL ON %s FROM PUBLIC, %I, %I', string_agg(quote_ident(relname), ', '), "
            "?::text, ?::text) FROM t WHERE rights <> 'write' HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO %I', "
            "string_agg(quote_ident(relname), ', '), ?::text) FROM t WHERE rights = 'write' HAVING COUNT(*) "
            "> 0 "
            "UNION ALL SELECT format('GRANT SELECT ON %s TO %I', string_agg(quote_ident(relname), ', '), "
            "?::text) FROM t WHERE rights IN ('read', 'users', 'fixed') HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO %I', "
            "string_agg(quote_ident(relname), ', '), ?::text) FROM t WHERE rights = 'read' HAVING COUNT(*) > "
            "0 "
            "UNION ALL SELECT format('GRANT SELECT, UPDATE (cpLocCode, cEmp_Code, vfkUserId, "
            "dLast_Update_date) ON %s TO %I', string_agg(quote_ident(relname), ', '), ?::text) FROM t "
            "WHERE rights = 'users' HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('REVOKE ALL ON %s FROM %I', string_agg(quote_ident(relname), ', '), "
            "?::text) FROM t WHERE rights <> 'write' AND EXISTS (SELECT 1 FROM k) HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT SELECT, DELETE ON %s TO %I', string_agg(quote_ident(relname), "
            "', '), ?::text) FROM t WHERE rights = 'read' AND EXISTS (SELECT 1 FROM k) HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT SELECT, INSERT, UPDATE, DELETE ON %s TO %I', "
            "string_agg(quote_ident(relname), ', '), ?::text) FROM t WHERE rights = 'users' "
            "AND EXISTS (SELECT 1 FROM k) HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT SELECT, INSERT, UPDATE ON %s TO %I', "
            "string_agg(quote_ident(relname), "
            "', '), ?::text) FROM t WHERE rights = 'keeper' AND EXISTS (SELECT 1 FROM k) HAVING COUNT(*) > 0 "
            "UNION ALL SELECT format('GRANT USAGE ON SCHEMA %I TO %I', current_schema(), ?::text) "
            "WHERE EXISTS (SELECT 1 FROM k) "
            "UNION ALL SELECT format('GRANT USAGE ON SCHEMA %I TO %I, %I', current_schema(), ?::text, "
            "?::text) "
            "UNION ALL SELECT format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I', "
            "current_schema(), "
            "?::text)");
    if (!execGenerated(cn, statements,
                       {g.roleKeeper, g.users, g.admins, g.users, g.users, g.admins, g.admins, g.roleKeeper,
                        g.roleKeeper, g.roleKeeper, g.roleKeeper, g.roleKeeper, g.users, g.admins, g.users},
                       error))
        return false;
    return applyColumnRights(cn, g, tables, error);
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

bool keepServerLocks(Connection& cn, const Groups& g, DbError* error)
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
    return execGenerated(
        cn,
        QStringLiteral(
            "SELECT format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', p.oid::regprocedure) "
            "FROM pg_catalog.pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace "
            "AND p.proname ~ '^pg_(try_)?advisory_' "
            "UNION ALL SELECT format('GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(bigint), "
            "pg_catalog.pg_advisory_xact_lock(integer, integer) TO %I', ?::text)"),
        {g.owner}, error);
}

} // namespace vek::roles
