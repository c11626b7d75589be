#include "RoleStore.h"

#include "AccessTexts.h"
#include "platform/db/LockHolders.h"
#include "platform/db/OwnerFunctions.h"
#include "platform/db/ServerRoles.h"
#include "platform/db/Transaction.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace vek::access {

namespace {

// Whether the connection's user is a superuser and the office's groups (and the role `role`, unless
// blank) are set up: what an upgrade must be to renew what only a superuser may; nullopt on a
// failure, told in `error`.
std::optional<bool> superuserOfSetUpOffice(Connection& cn, const QString& role, DbError* error)
{
    const auto exist = roles::groupsExist(cn, error);
    if (!exist)
        return std::nullopt;
    if (!*exist)
        return false;
    DbError e;
    const QString superuser = QStringLiteral("(SELECT rolsuper FROM pg_roles WHERE rolname = current_user)");
    const bool may =
        role.isEmpty()
            ? cn.scalar(QStringLiteral("SELECT ") + superuser, {}, &e).toBool()
            : cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = ?) AND ") +
                            superuser,
                        {role}, &e)
                  .toBool();
    if (e) {
        if (error)
            *error = e;
        return std::nullopt;
    }
    return may;
}

DbError refused(const QString& text)
{
    return DbError::make(DbErrorKind::Invalid, text);
}

// An error of a statement that called the role keeper's functions, as the administrator is shown
// it: a refusal in the words the function gives (the rule it keeps), without the server's context
// lines and code; the functions of an earlier version, which lack what this tool calls (a
// function, or a column of one that returns a table), named as such. A lost connection, a lock wait or a
// statement that ran out of time, and the like, keep the plain words every other wait of the program has.
DbError keeperError(DbError e)
{
    if (e.databaseText.isEmpty() || e.kind == DbErrorKind::LostConnection ||
        e.kind == DbErrorKind::Conflict || e.kind == DbErrorKind::TimedOut)
        return e;
    e.text = e.number == QLatin1String("42883") || e.number == QLatin1String("42703") ? texts::kKeeperOutdated
                                                                                      : e.serverMessage();
    return e;
}

// What an administrator's change that gave up waiting for a lock (`e`, 55P03) waited for, in words:
// the rows of a table of the schema, or the server's own record that the server's context names
// (never by the catalogue's name), and whose open transaction holds it: the users whose sessions
// hold a lock beyond reading on that table, as the server's list of locks tells (asked once the
// change's transaction has ended). Another session, where the server tells no more.
DbError administratorLockWait(Connection& cn, const DbError& e)
{
    const QString table = lockedTable(e.databaseText);
    QString what = dbtext::kLockedAnything;
    if (table == QLatin1String("pg_authid"))
        what = texts::kLockedLoginRoles;
    else if (table == QLatin1String("pg_auth_members"))
        what = texts::kLockedMemberships;
    else if (isCatalogue(table))
        what = texts::kLockedServerRecords;
    else if (!table.isEmpty())
        what = dbtext::kLockedRows.arg(table);
    const QString holder = lockHolderWords(tableLockHolders(cn, table));
    DbError out = e;
    out.text = texts::kAdministratorLockWait.arg(dbtext::kLockWaitSeconds).arg(what, holder);
    return out;
}

// Runs `body` as the administrators' group role in one transaction, after taking the
// administrators' lock (the one row of vek_administrators_lock, which only the keeper's functions
// lock): administrators' changes of the users go one at a time, and no other role can hold them
// up. The group may not create or alter roles itself: login roles change only through the role
// keeper's functions (userFunctions). With `ownRights` the body keeps the administrator's own
// rights, for a row he changes that names what only another right of his reads (an employee).
bool asAdministrators(Connection& cn, const std::function<bool(DbError*)>& body, DbError* error,
                      bool ownRights = false)
{
    const auto g = roles::groups(cn, error);
    if (!g)
        return false;
    Transaction tx(cn);
    if (!tx)
        return setError(error, tx.error());
    if (!ownRights && !roles::execFormatted(cn, QStringLiteral("SET LOCAL ROLE %I"), {g->admins}, error))
        return false;
    DbError e;
    if (!cn.exec(QStringLiteral("SELECT vek_administrators_lock()"), {}, &e)) {
        if (e.number == QLatin1String("55P03"))
            return setError(error, refused(texts::kAdministratorsBusy.arg(dbtext::kLockWaitSeconds)));
        return setError(error, keeperError(e));
    }
    if (!body(&e)) {
        if (e.number != QLatin1String("55P03"))
            return setError(error, keeperError(e));
        tx.rollback();
        return setError(error, administratorLockWait(cn, e));
    }
    return tx.commit(error);
}

// A function that the role keeper owns and runs with its right to create roles.
struct UserFunction
{
    const char* name;
    const char* arguments; // as the server writes them (pg_get_function_identity_arguments)
    const char* declaration;
    const char* body;
};

// What administrators may do to login roles and the users' rows, and nothing more. The users of
// the database are the login roles the keeper made or adopted (vek_is_user: a member of no role but
// the program's groups, without any attribute beyond LOGIN, with no member but the keeper); each
// has one row of security_users, which only these functions write, in step with his role. Each
// function acts only on such a user, grants and revokes only the program's groups, refuses every
// other name, and refuses a change that would leave the database without an active administrator
// (a user who may log in and is a member of the administrators' group); those that change the
// users first lock the administrators' row, so that two administrators, from the tool or psql,
// change the users one after the other. Identifiers reach the DDL through format('%I') and
// verifiers through format('%L'). Each runs with a fixed search_path that names pg_catalog first
// and the session's temporary schema last, so that no temporary table of the caller stands in for
// a catalog or a table the function reads.
const QList<UserFunction>& userFunctions()
{
    static const QList<UserFunction> functions{
        {"vek_is_user", "p_role text", "RETURNS boolean LANGUAGE sql STABLE",
         R"(SELECT EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = p_role
    AND NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls)
    AND EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles k ON k.oid = m.member
                WHERE m.roleid = r.oid AND k.rolname = lower(current_database()) || '_rolekeeper')
    AND NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles k ON k.oid = m.member
                    WHERE m.roleid = r.oid AND k.rolname <> lower(current_database()) || '_rolekeeper')
    AND NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                    WHERE m.member = r.oid AND g.rolname NOT IN (lower(current_database()) || '_reg',
                        lower(current_database()) || '_admin', lower(current_database()) || '_fmsupervisor'))))"},
        {"vek_user_role", "p_role text", "RETURNS oid LANGUAGE plpgsql STABLE",
         R"(BEGIN
    IF NOT vek_is_user(p_role) THEN
        RAISE EXCEPTION 'The role % is not a user of this database.', p_role USING ERRCODE = '42501';
    END IF;
    RETURN (SELECT oid FROM pg_roles WHERE rolname = p_role);
END)"},
        // A user id as the tool writes it: trimmed of every kind of space (the no-break ones
        // too) and in Unicode's composed form (NFC).
        {"vek_user_id", "p_user text", "RETURNS text LANGUAGE plpgsql STABLE",
         R"(DECLARE
    v text := regexp_replace(p_user,
        '^[\s\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+|[\s\u0085\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000]+$',
        '', 'g');
BEGIN
    IF v IS NOT NULL AND getdatabaseencoding() = 'UTF8' THEN
        v := normalize(v, NFC);
    END IF;
    RETURN v;
END)"},
        // The login role of a user id by the tool's case rule, whatever the database's character
        // type: each character on its own in Unicode's lower case (ICU's, where the server has
        // it). Nothing where the server has no rule for letters beyond ASCII (no ICU, and a
        // character type of C).
        {"vek_user_key", "p_user text", "RETURNS text LANGUAGE plpgsql STABLE",
         R"(DECLARE
    v text := vek_user_id(p_user);
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu' AND collprovider = 'i') THEN
        RETURN (SELECT COALESCE(string_agg(lower(c COLLATE pg_catalog."und-x-icu"), '' ORDER BY n), '')
                FROM regexp_split_to_table(v, '') WITH ORDINALITY AS t (c, n));
    END IF;
    IF v ~ '[^\x01-\x7F]' AND (SELECT datctype FROM pg_database WHERE datname = current_database()) IN ('C', 'POSIX') THEN
        RETURN NULL;
    END IF;
    RETURN (SELECT COALESCE(string_agg(lower(c), '' ORDER BY n), '')
            FROM regexp_split_to_table(v, '') WITH ORDINALITY AS t (c, n));
END)"},
        // A name a user's login role may have: one the server keeps whole (at most
        // max_identifier_length bytes), the tool's key of itself, which the server's own lower
        // case leaves as it is (so that a row finds its role), without a space or an invisible
        // character anywhere, none of the server's own (pg_…, the names that stand for a
        // role in its commands, the usual name of its first superuser) and none of the program's
        // group roles of any database, so that no user takes the place of a group that a database
        // set up later would make.
        {"vek_user_name_allowed", "p_role text", "RETURNS boolean LANGUAGE sql STABLE",
         R"(SELECT p_role IS NOT NULL AND length(p_role) >= 1
    AND octet_length(p_role) <= current_setting('max_identifier_length')::integer
    AND p_role = lower(p_role) AND COALESCE(p_role = vek_user_key(p_role), false)
    AND p_role !~ '[[:cntrl:]\s\u0085\u00A0\u00AD\u1680\u180E\u2000-\u200F\u2028-\u202F\u205F-\u206F\u3000\uFEFF]'
    AND left(p_role, 3) <> 'pg_'
    AND p_role !~ '_(owner|reg|admin|fmsupervisor|rolekeeper)$'
    AND p_role NOT IN ('public', 'none', 'current_role', 'current_user', 'session_user', 'user', 'postgres'))"},
        // The sessions a user may hold at once: at most 10, and never more than half of those the
        // server gives to others than its superusers, so that one user's sessions always leave
        // room for the administrators and everybody else.
        {"vek_user_connection_limit", "", "RETURNS integer LANGUAGE sql STABLE",
         R"(SELECT LEAST(10, GREATEST(1, (current_setting('max_connections')::integer
    - current_setting('superuser_reserved_connections')::integer) / 2)))"},
        // A user's limits, whichever client he uses: his sessions at once, how long one statement
        // of his may run, and how long his session may leave a transaction idle (holding what it
        // locked) before the server ends it. The figures are the program's (installUserFunctions).
        // Every default of his role goes first, for every database and for each one (a role may
        // set its own, and one set for a database outranks the role's): the program's bounds are
        // then the only ones his next session starts with.
        {"vek_user_limit", "p_role text", "RETURNS void LANGUAGE plpgsql",
         R"(DECLARE
    v_database text;
BEGIN
    FOR v_database IN SELECT d.datname FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole
                      JOIN pg_database d ON d.oid = s.setdatabase WHERE r.rolname = p_role ORDER BY 1 LOOP
        EXECUTE format('ALTER ROLE %I IN DATABASE %I RESET ALL', p_role, v_database);
    END LOOP;
    EXECUTE format('ALTER ROLE %I RESET ALL', p_role);
    EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', p_role, vek_user_connection_limit());
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', p_role, '{{STATEMENT_MS}}');
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', p_role, '{{IDLE_MS}}');
END)"},
        // What of a user's bounds is not the program's (vek_user_limit), in the server's words: each
        // default of his role for one database, each default for every database but the program's
        // two, a bound of the program's that his role lacks, and a limit of sessions other than
        // the keeper's; nothing when there is none.
        {"vek_user_own_bounds", "p_role text", "RETURNS text LANGUAGE sql STABLE",
         R"(SELECT NULLIF(concat_ws(', ',
    (SELECT string_agg(c || ' in database ' || d.datname, ', ' ORDER BY d.datname, c)
     FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase, unnest(s.setconfig) c
     WHERE s.setrole = r.oid),
    (SELECT string_agg(c, ', ' ORDER BY c) FROM pg_db_role_setting s, unnest(s.setconfig) c
     WHERE s.setrole = r.oid AND s.setdatabase = 0
       AND c NOT IN ('statement_timeout={{STATEMENT_MS}}', 'idle_in_transaction_session_timeout={{IDLE_MS}}')),
    (SELECT string_agg(b || ' not set', ', ' ORDER BY b)
     FROM unnest(ARRAY['idle_in_transaction_session_timeout', 'statement_timeout']) b
     WHERE NOT EXISTS (SELECT 1 FROM pg_db_role_setting s, unnest(s.setconfig) c
                       WHERE s.setrole = r.oid AND s.setdatabase = 0 AND split_part(c, '=', 1) = b)),
    CASE WHEN r.rolconnlimit <> vek_user_connection_limit() THEN 'connection limit ' || r.rolconnlimit END), '')
FROM pg_roles r WHERE r.rolname = p_role)"},
        // Ends the user's sessions but the caller's (with `p_changing`, only those that hold a change
        // open, which alone may hold a row his change waits for), waiting for each to end (so that
        // what it held is let go) for at most {{LOCK_WAIT_S}} seconds in all; how many ended.
        {"vek_user_sessions_stop", "p_role text, p_changing boolean", "RETURNS integer LANGUAGE plpgsql",
         R"(DECLARE
    v_until timestamptz := clock_timestamp() + interval '{{LOCK_WAIT_S}} seconds';
    v_pid integer;
    v_ended integer := 0;
BEGIN
    FOR v_pid IN SELECT a.pid FROM pg_stat_activity a WHERE a.usename = p_role AND a.pid <> pg_backend_pid()
                     AND (NOT p_changing OR a.backend_xid IS NOT NULL) LOOP
        IF pg_terminate_backend(v_pid,
               GREATEST(1, (EXTRACT(EPOCH FROM v_until - clock_timestamp()) * 1000)::bigint)) THEN
            v_ended := v_ended + 1;
        END IF;
    END LOOP;
    RETURN v_ended;
END)"},
        // The administrators' lock, held to the end of the caller's transaction. An update rather
        // than a read for update, so that a transaction that read the users before another
        // administrator's change was committed fails rather than deciding on what it read.
        {"vek_administrators_lock", "", "RETURNS void LANGUAGE plpgsql",
         R"(BEGIN
    INSERT INTO vek_administrators_lock (id, dLast_Update_date) VALUES (1, localtimestamp(0))
    ON CONFLICT (id) DO UPDATE SET dLast_Update_date = EXCLUDED.dLast_Update_date;
END)"},
        // The users who may log in and administer, but `p_except`: a role whose password has
        // expired (VALID UNTIL) logs in no more.
        {"vek_active_administrators", "p_except text", "RETURNS bigint LANGUAGE sql STABLE",
         R"(SELECT COUNT(*) FROM pg_auth_members m
    JOIN pg_roles g ON g.oid = m.roleid AND g.rolname = lower(current_database()) || '_admin'
    JOIN pg_roles r ON r.oid = m.member
    WHERE r.rolcanlogin AND (r.rolvaliduntil IS NULL OR r.rolvaliduntil > now())
      AND r.rolname <> p_except AND vek_is_user(r.rolname))"},
        // Refuses to take the last active administrator away: called under the administrators'
        // lock before a user is disabled or loses the administrators' group.
        {"vek_keep_an_administrator", "p_role text", "RETURNS void LANGUAGE plpgsql",
         R"(BEGIN
    IF EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
               JOIN pg_roles r ON r.oid = m.member
               WHERE r.rolname = p_role AND r.rolcanlogin
                 AND (r.rolvaliduntil IS NULL OR r.rolvaliduntil > now())
                 AND g.rolname = lower(current_database()) || '_admin')
       AND vek_active_administrators(p_role) = 0 THEN
        RAISE EXCEPTION 'At least one active administrator must remain.' USING ERRCODE = '55000';
    END IF;
END)"},
        // A location of acLocations, or a refusal that says how to add it.
        {"vek_user_location", "p_location text", "RETURNS text LANGUAGE plpgsql STABLE",
         R"(DECLARE
    found text;
BEGIN
    SELECT l.cpLocCode::text INTO found FROM acLocations l WHERE upper(l.cpLocCode::text) = upper(btrim(p_location));
    IF found IS NULL THEN
        RAISE EXCEPTION 'There is no location %: add it first with "vekreg-admin add-location % NAME", or check the code.',
            upper(btrim(p_location)), upper(btrim(p_location)) USING ERRCODE = '23503';
    END IF;
    RETURN found;
END)"},
        // A new user: his login role (his user id in lower case, by the tool's rule) and his row,
        // or the role for a row that has none (the row keeps its name and takes the office and
        // employee code given). The id is written as the tool writes it.
        {"vek_user_create", "p_user text, p_verifier text, p_location text, p_employee bigint",
         "RETURNS void LANGUAGE plpgsql",
         R"(DECLARE
    base text := lower(current_database());
    v_name text := vek_user_id(p_user);
    v_role text := lower(vek_user_id(p_user));
    v_location text;
BEGIN
    PERFORM vek_administrators_lock();
    IF v_role IS DISTINCT FROM vek_user_key(v_name) THEN
        RAISE EXCEPTION 'The database server writes the user ID % in lower case otherwise than this program, so that it could not sign him in. Choose another user ID.',
            v_name USING ERRCODE = '42501';
    END IF;
    IF NOT vek_user_name_allowed(v_role) THEN
        RAISE EXCEPTION 'The user ID % cannot be a login role: a login role has at most % bytes and no blank, and is named neither like one of the server''s (pg_..., postgres, public) nor like a group of the program (..._owner, ..._reg, ..._admin, ..._fmsupervisor, ..._rolekeeper).',
            v_name, current_setting('max_identifier_length') USING ERRCODE = '42501';
    END IF;
    IF p_verifier IS NULL OR left(p_verifier, 14) <> 'SCRAM-SHA-256$' THEN
        RAISE EXCEPTION 'A password reaches the server only as a SCRAM verifier.' USING ERRCODE = '22023';
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_role) THEN
        IF vek_is_user(v_role) THEN
            RAISE EXCEPTION 'The user ID % is taken already; choose another.', v_name USING ERRCODE = '23505';
        END IF;
        RAISE EXCEPTION 'The server already has a login role %, which is no user of this database; choose another user ID.',
            v_role USING ERRCODE = '42710';
    END IF;
    v_location := vek_user_location(p_location);
    EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L', v_role, p_verifier);
    EXECUTE format('GRANT %I TO %I', v_role, base || '_rolekeeper');
    PERFORM vek_user_limit(v_role);
    UPDATE security_users SET cpLocCode = v_location, cEmp_Code = p_employee, bActive = 1,
        vfkUserId = session_user::text, dLast_Update_date = localtimestamp(0)
        WHERE lower(name::text) = v_role;
    IF NOT FOUND THEN
        INSERT INTO security_users (name, cEmp_Code, cpLocCode, bActive, vfkUserId, dLast_Update_date)
        VALUES (v_name, p_employee, v_location, 1, session_user::text, localtimestamp(0));
    END IF;
END)"},
        // The row of a user whose login role has none.
        {"vek_user_row", "p_user text, p_location text, p_employee bigint", "RETURNS void LANGUAGE plpgsql",
         R"(DECLARE
    v_role text := lower(vek_user_id(p_user));
    v_location text;
BEGIN
    PERFORM vek_administrators_lock();
    PERFORM vek_user_role(v_role);
    IF EXISTS (SELECT 1 FROM security_users WHERE lower(name::text) = v_role) THEN
        RAISE EXCEPTION 'The user % has his row already.', vek_user_id(p_user) USING ERRCODE = '23505';
    END IF;
    v_location := vek_user_location(p_location);
    INSERT INTO security_users (name, cEmp_Code, cpLocCode, bActive, vfkUserId, dLast_Update_date)
    SELECT vek_user_id(p_user), p_employee, v_location, CASE WHEN r.rolcanlogin THEN 1 ELSE 0 END,
           session_user::text, localtimestamp(0)
    FROM pg_roles r WHERE r.rolname = v_role;
    PERFORM vek_user_limit(v_role);
END)"},
        // Removes a row that names no user of this database (a user's row goes with his role).
        {"vek_user_row_remove", "p_user text", "RETURNS void LANGUAGE plpgsql",
         R"(DECLARE
    v_role text := lower(vek_user_id(p_user));
BEGIN
    PERFORM vek_administrators_lock();
    IF NOT EXISTS (SELECT 1 FROM security_users WHERE lower(name::text) = v_role) THEN
        RAISE EXCEPTION 'There is no row of a user %.', btrim(p_user) USING ERRCODE = '02000';
    END IF;
    IF vek_is_user(v_role) THEN
        RAISE EXCEPTION 'The row of % is that of a user of this database, which stays as long as his login role: disable him instead.',
            btrim(p_user) USING ERRCODE = '55000';
    END IF;
    DELETE FROM acModuleRights WHERE lower(name::text) = v_role;
    DELETE FROM security_users WHERE lower(name::text) = v_role;
END)"},
        {"vek_user_password", "p_role text, p_verifier text", "RETURNS void LANGUAGE plpgsql",
         R"(BEGIN
    PERFORM vek_user_role(p_role);
    IF p_verifier IS NULL OR left(p_verifier, 14) <> 'SCRAM-SHA-256$' THEN
        RAISE EXCEPTION 'A password reaches the server only as a SCRAM verifier.' USING ERRCODE = '22023';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', p_role, p_verifier);
    PERFORM vek_user_limit(p_role);
END)"},
        // Disables the user: his role may no longer log in, his bounds are the program's and his row
        // is marked inactive. His sessions that hold a change open are ended first (one may hold
        // his own login role, changed, which barring him waits for); the rest end once this is
        // committed (vek_user_sessions_end), when no new one can begin. How many ended here.
        {"vek_user_disable", "p_role text", "RETURNS integer LANGUAGE plpgsql",
         R"(DECLARE
    v_ended integer;
BEGIN
    PERFORM vek_administrators_lock();
    PERFORM vek_user_role(p_role);
    PERFORM vek_keep_an_administrator(p_role);
    UPDATE security_users SET bActive = 0, vfkUserId = session_user::text, dLast_Update_date = localtimestamp(0)
        WHERE lower(name::text) = p_role;
    v_ended := vek_user_sessions_stop(p_role, true);
    EXECUTE format('ALTER ROLE %I NOLOGIN', p_role);
    PERFORM vek_user_limit(p_role);
    RETURN v_ended;
END)"},
        // Lets the user log in (an expiry of his password taken away), or disables him
        // (vek_user_disable).
        {"vek_user_login", "p_role text, p_may boolean", "RETURNS void LANGUAGE plpgsql",
         R"(BEGIN
    PERFORM vek_administrators_lock();
    PERFORM vek_user_role(p_role);
    IF p_may IS NULL THEN
        RAISE EXCEPTION 'Say whether the user % may log in.', p_role USING ERRCODE = '22004';
    END IF;
    IF NOT p_may THEN
        PERFORM vek_user_disable(p_role);
        RETURN;
    END IF;
    EXECUTE format('ALTER ROLE %I LOGIN VALID UNTIL ''infinity''', p_role);
    PERFORM vek_user_limit(p_role);
    UPDATE security_users SET bActive = 1, vfkUserId = session_user::text,
        dLast_Update_date = localtimestamp(0) WHERE lower(name::text) = p_role;
END)"},
        // Ends the sessions of a user who may no longer log in: those that began before his
        // disabling was committed. A session whose check of his login came just before that shows
        // in the server's list of sessions only once it has started, a moment later: the sessions
        // starting at the first look (in the server's list of locks, not yet in that of sessions;
        // one that starts later reads that he may not log in) are waited for first, for at most a
        // second (one that waits for its client's password all that time has not been checked).
        {"vek_user_sessions_end", "p_role text", "RETURNS integer LANGUAGE plpgsql",
         R"(DECLARE
    v_until timestamptz := clock_timestamp() + interval '1 second';
    v_starting integer[];
BEGIN
    PERFORM vek_user_role(p_role);
    IF (SELECT rolcanlogin FROM pg_roles WHERE rolname = p_role) THEN
        RAISE EXCEPTION 'The user % may still log in.', p_role USING ERRCODE = '42501';
    END IF;
    LOOP
        PERFORM pg_stat_clear_snapshot();
        SELECT array_agg(l.pid) INTO v_starting FROM pg_locks l
            WHERE l.locktype = 'virtualxid' AND l.pid <> pg_backend_pid()
              AND (v_starting IS NULL OR l.pid = ANY (v_starting))
              AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = l.pid);
        EXIT WHEN v_starting IS NULL OR clock_timestamp() >= v_until;
        PERFORM pg_sleep(0.01);
    END LOOP;
    RETURN vek_user_sessions_stop(p_role, false);
END)"},
        // Puts the program's bounds back on a user (vek_user_limit), for a change of him that
        // touches only his row.
        {"vek_user_bounds_restore", "p_role text", "RETURNS void LANGUAGE plpgsql",
         R"(BEGIN
    PERFORM vek_administrators_lock();
    PERFORM vek_user_role(p_role);
    PERFORM vek_user_limit(p_role);
END)"},
        {"vek_user_right", "p_role text, p_group text, p_granted boolean", "RETURNS void LANGUAGE plpgsql",
         R"(DECLARE
    base text := lower(current_database());
BEGIN
    PERFORM vek_administrators_lock();
    PERFORM vek_user_role(p_role);
    IF p_group IS NULL OR p_group NOT IN (base || '_reg', base || '_admin', base || '_fmsupervisor')
       OR EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_group AND (rolcanlogin OR rolsuper
                  OR rolcreaterole OR rolcreatedb OR rolreplication OR rolbypassrls)) THEN
        RAISE EXCEPTION 'The role % is not a right of this database.', p_group USING ERRCODE = '42501';
    END IF;
    IF p_granted IS NULL THEN
        RAISE EXCEPTION 'Say whether the right % is granted to %.', p_group, p_role USING ERRCODE = '22004';
    END IF;
    IF NOT p_granted AND p_group = base || '_admin' THEN
        PERFORM vek_keep_an_administrator(p_role);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_group) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', p_group);
    END IF;
    EXECUTE format(CASE WHEN p_granted THEN 'GRANT %I TO %I' ELSE 'REVOKE %I FROM %I' END, p_group, p_role);
    PERFORM vek_user_limit(p_role);
END)"},
        // The users as the server knows them: every user's login role with his row, every row
        // without such a role (a row that names no user), every user's role without a row, and
        // every other login role that holds a right of the program, as a member of its groups
        // directly or through other roles: not `kept`, with the statements by which the
        // database's owner ends that (his memberships of other roles, when the keeper made him;
        // else the program's groups taken from him and from the roles he holds them through).
        // A right is a group's membership, directly or through other roles. A user's bounds that
        // are not the program's, in words (vek_user_own_bounds).
        {"vek_user_list", "",
         "RETURNS TABLE (user_id text, role_name text, location text, location_name text, employee bigint, "
         "may_log_in boolean, row_active smallint, administers boolean, registers boolean, supervises "
         "boolean, kept boolean, mend text, own_bounds text) "
         "LANGUAGE sql STABLE",
         R"(WITH RECURSIVE b AS (SELECT lower(current_database()) AS base),
     grp AS (SELECT g.oid, g.rolname::text AS rolname FROM pg_roles g, b
             WHERE g.rolname IN (b.base || '_reg', b.base || '_admin', b.base || '_fmsupervisor')),
     down (member, grp) AS (SELECT m.member, m.roleid FROM pg_auth_members m JOIN grp ON grp.oid = m.roleid
                            UNION SELECT m.member, d.grp FROM pg_auth_members m JOIN down d ON m.roleid = d.member),
     rights AS (SELECT d.member, grp.rolname FROM down d JOIN grp ON grp.oid = d.grp),
     u AS (SELECT r.oid, r.rolname::text AS rolname, r.rolcanlogin, vek_is_user(r.rolname::text) AS kept,
                  EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles k ON k.oid = m.member, b
                          WHERE m.roleid = r.oid AND k.rolname = b.base || '_rolekeeper') AS made
           FROM pg_roles r, b
           WHERE vek_is_user(r.rolname::text)
              OR (r.rolcanlogin AND NOT r.rolsuper AND EXISTS (SELECT 1 FROM rights WHERE rights.member = r.oid
                      AND rights.rolname IN (b.base || '_reg', b.base || '_admin'))))
SELECT COALESCE(s.name::text, u.rolname), u.rolname, s.cpLocCode::text, l.vLocName::text, s.cEmp_Code,
       COALESCE(u.rolcanlogin, false), s.bActive,
       EXISTS (SELECT 1 FROM rights, b WHERE rights.member = u.oid AND rights.rolname = b.base || '_admin'),
       EXISTS (SELECT 1 FROM rights, b WHERE rights.member = u.oid AND rights.rolname = b.base || '_reg'),
       EXISTS (SELECT 1 FROM rights, b WHERE rights.member = u.oid AND rights.rolname = b.base || '_fmsupervisor'),
       COALESCE(u.kept, true),
       CASE WHEN u.oid IS NULL OR u.kept THEN NULL
            WHEN u.made THEN (SELECT string_agg(format('REVOKE %I FROM %I', o.rolname, u.rolname), '; '
                                                ORDER BY o.rolname)
                              FROM pg_auth_members m JOIN pg_roles o ON o.oid = m.roleid
                              WHERE m.member = u.oid AND o.oid NOT IN (SELECT oid FROM grp))
            ELSE (SELECT string_agg(format('REVOKE %I FROM %I', grp.rolname, x.rolname), '; '
                                    ORDER BY x.rolname, grp.rolname)
                  FROM pg_auth_members m JOIN grp ON grp.oid = m.roleid JOIN pg_roles x ON x.oid = m.member
                  WHERE x.oid = u.oid OR (pg_has_role(u.oid, x.oid, 'MEMBER') AND NOT vek_is_user(x.rolname::text)))
       END,
       CASE WHEN u.kept THEN vek_user_own_bounds(u.rolname) END
FROM u FULL JOIN security_users s ON lower(s.name::text) = u.rolname
LEFT JOIN acLocations l ON l.cpLocCode = s.cpLocCode
ORDER BY lower(COALESCE(s.name::text, u.rolname)))"}};
    return functions;
}

// Creates (or replaces) the user functions in the schema, hands them to the role keeper and lets
// only the administrators' group run those the list of functions gives it (roles::ownerFunctions),
// whatever PUBLIC and the program's groups held before; a function of the same name with other
// arguments (an earlier version's) is dropped, and so is one that returns a table, whose columns
// may have changed. Run by a superuser, who sets the server up, once the groups exist.
bool installUserFunctions(Connection& cn, const roles::Groups& g, const QString& schemaName, DbError* error)
{
    for (const UserFunction& f : userFunctions()) {
        const QString name = QString::fromLatin1(f.name);
        const QString arguments = QString::fromLatin1(f.arguments);
        if (!roles::execGenerated(
                cn,
                QStringLiteral("SELECT format('DROP FUNCTION %s', p.oid::regprocedure) FROM pg_proc p "
                               "WHERE p.pronamespace = ?::regnamespace AND p.proname = ? "
                               "AND (pg_get_function_identity_arguments(p.oid) <> ? OR ?::integer = 1)"),
                {schemaName, name, arguments,
                 QString::fromLatin1(f.declaration).startsWith(QLatin1String("RETURNS TABLE")) ? 1 : 0},
                error) ||
            !roles::execFormatted(
                cn,
                QStringLiteral("CREATE OR REPLACE FUNCTION %1$I.%2$I(%3$s) %4$s SECURITY DEFINER "
                               "SET search_path = pg_catalog, %1$I, pg_temp AS %5$L"),
                {schemaName, name, arguments, QString::fromLatin1(f.declaration),
                 QString::fromUtf8(f.body)
                     .replace(QLatin1String("{{STATEMENT_MS}}"),
                              QString::number(dbtext::kStatementSeconds * 1000))
                     .replace(QLatin1String("{{IDLE_MS}}"),
                              QString::number(dbtext::kIdleTransactionSeconds * 1000))
                     .replace(QLatin1String("{{LOCK_WAIT_S}}"), QString::number(dbtext::kLockWaitSeconds))},
                error) ||
            !roles::execGenerated(
                cn,
                QStringLiteral(
                    "WITH f AS (SELECT p.oid::regprocedure::text AS sig FROM pg_proc p "
                    "WHERE p.pronamespace = ?::regnamespace AND p.proname = ?) "
                    "SELECT format('ALTER FUNCTION %s OWNER TO %I', sig, ?::text) FROM f "
                    "UNION ALL SELECT format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, %I, %I, %I', sig, "
                    "?::text, ?::text, ?::text) FROM f "
                    "UNION ALL SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I', sig, ?::text) "
                    "FROM f WHERE ?::integer = 1"),
                {schemaName, name, g.roleKeeper, g.users, g.admins, g.fileSupervisors, g.admins,
                 roles::runnerOf(name) == roles::Runner::Administrators ? 1 : 0},
                error))
            return false;
    }
    return true;
}

// Puts the keeper's limits (vek_user_limit) on every user's login role (one the owner took away
// too), in place of every default of his own.
bool limitUsersSessions(Connection& cn, DbError* error)
{
    return cn.exec(QStringLiteral("SELECT vek_user_limit(r.rolname::text) FROM pg_catalog.pg_roles r "
                                  "WHERE vek_is_user(r.rolname::text) ORDER BY r.rolname"),
                   {}, error);
}

// The server's longest name of a role (max_identifier_length, in bytes).
std::optional<int> longestName(Connection& cn, DbError* error)
{
    DbError e;
    const QVariant v =
        cn.scalar(QStringLiteral("SELECT current_setting('max_identifier_length')::integer"), {}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.toInt();
}

// Refuses a user id whose login role the server would cut to its longest name, or whose lower case
// the server would make otherwise than the program (the role would then not be found by it).
bool checkRoleName(Connection& cn, const QString& userId, DbError* error)
{
    const auto longest = longestName(cn, error);
    if (!longest)
        return false;
    const QString role = roles::roleName(userId);
    if (role.toUtf8().size() > *longest)
        return setError(error, refused(texts::kUserIdTooLongForServer.arg(userKey(userId)).arg(*longest)));
    DbError e;
    const bool same =
        cn.scalar(QStringLiteral("SELECT lower(?::text) = ?::text"), {userKey(userId), role}, &e).toBool();
    if (e)
        return setError(error, e);
    return same || setError(error, refused(texts::kUserIdCaseDiffers.arg(userKey(userId))));
}

QVariant employeeOf(const NewUser& user)
{
    const QString code = user.employeeCode.trimmed();
    return code.isEmpty() ? QVariant(QMetaType::fromType<qint64>()) : QVariant(code.toLongLong());
}

} // namespace

std::optional<QString> RoleStore::verifier(const QString& role, const QString& password, DbError* error)
{
    // The server's own client library makes the SCRAM verifier here, so the password never
    // leaves the program in clear.
    if (!m_cn.open(error))
        return std::nullopt;
    PGconn* conn = serverSessionOf(m_cn);
    if (!conn) {
        setError(error, DbError::make(DbErrorKind::LostConnection, QStringLiteral("No server connection.")));
        return std::nullopt;
    }
    QByteArray secret = password.toUtf8();
    char* made = PQencryptPasswordConn(conn, secret.constData(), role.toUtf8().constData(), "scram-sha-256");
    secret.fill('\0');
    if (!made) {
        setError(error, DbError::make(DbErrorKind::Other, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
        return std::nullopt;
    }
    const QString out = QString::fromLatin1(made);
    PQfreemem(made);
    return out;
}

std::optional<QString> RoleStore::groupOf(const QString& module, DbError* error)
{
    const auto g = roles::groups(m_cn, error);
    if (!g)
        return std::nullopt;
    if (module.compare(kRegistrationModule, Qt::CaseInsensitive) == 0)
        return g->users;
    if (module.compare(kAdministrationModule, Qt::CaseInsensitive) == 0)
        return g->admins;
    if (module.compare(kFileMovementSupervisorModule, Qt::CaseInsensitive) == 0)
        return g->fileSupervisors;
    setError(error, refused(QStringLiteral("Unknown module %1 (REG, ADMIN or FMSUPERVISOR).").arg(module)));
    return std::nullopt;
}

bool RoleStore::requireUser(const QString& userId, DbError* error)
{
    bool found = false;
    DbError e;
    m_cn.scalar(QStringLiteral("SELECT 1 FROM vek_user_list() WHERE role_name = ? AND kept"),
                {roles::roleName(userId)}, &e, &found);
    if (e)
        return setError(error, keeperError(e));
    return found || setError(error, refused(QStringLiteral("There is no user with this user ID.")));
}

bool RoleStore::checkGroups(const roles::Groups& g, bool setUpBefore, DbError* error)
{
    // A role of a group's name that this program did not make, or that someone else has made a
    // member of, would hand the database to its maker: refused before anything is made. Only a
    // superuser grants the owners and the keeper; the users' groups also get members from the
    // keeper and, before there was a keeper, from the administrators' group.
    const int before = setUpBefore ? 1 : 0;
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(
            q,
            QStringLiteral(
                "SELECT r.rolname, CASE WHEN r.rolcanlogin THEN 1 WHEN ?::integer = 0 THEN 2 ELSE 3 END "
                "FROM pg_catalog.pg_roles r WHERE r.rolname IN (?, ?, ?, ?, ?) "
                "AND (r.rolcanlogin OR ?::integer = 0 OR EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m "
                "JOIN pg_catalog.pg_roles gr ON gr.oid = m.grantor WHERE m.roleid = r.oid "
                "AND NOT gr.rolsuper AND NOT (r.rolname IN (?, ?, ?) AND gr.rolname IN (?, ?)))) "
                "ORDER BY r.rolname LIMIT 1"),
            {before, g.owner, g.users, g.admins, g.fileSupervisors, g.roleKeeper, before, g.users, g.admins,
             g.fileSupervisors, g.roleKeeper, g.admins},
            error))
        return false;
    if (!q.next())
        return true;
    const int why = q.value(1).toInt();
    return setError(error, refused(texts::kGroupRefused.arg(q.value(0).toString(),
                                                            why == 1   ? texts::kGroupLogsIn
                                                            : why == 2 ? texts::kGroupNotMade
                                                                       : texts::kGroupForeignMember)));
}

bool RoleStore::carryOver(const roles::Groups& g, const QString& adminRole, SetUpReport* report,
                          DbError* error)
{
    QSqlQuery old(m_cn.database());
    if (!m_cn.exec(
            old,
            QStringLiteral(
                "SELECT u.name, u.bActive, "
                "EXISTS (SELECT 1 FROM acModuleRights m WHERE m.name = u.name AND m.vModuleId = ?), "
                "EXISTS (SELECT 1 FROM acModuleRights m WHERE m.name = u.name AND m.vModuleId = ?), "
                "NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = lower(u.name::text)) "
                "AND vek_user_name_allowed(lower(u.name::text)) FROM security_users u ORDER BY u.name"),
            {kRegistrationModule, kAdministrationModule}, error))
        return false;
    struct Old
    {
        QString name;
        bool active, reg, admin, free;
    };
    QList<Old> olds;
    while (old.next())
        olds << Old{old.value(0).toString(), old.value(1).toInt() == 1, old.value(2).toBool(),
                    old.value(3).toBool(), old.value(4).toBool()};
    old.finish();
    for (const Old& o : std::as_const(olds)) {
        const QString role = roles::roleName(o.name);
        if (role == adminRole)
            continue;
        if (!o.free) {
            if (report)
                report->leftOut << o.name;
            continue;
        }
        if (!roles::execFormatted(m_cn,
                                  o.active ? QStringLiteral("CREATE ROLE %I LOGIN PASSWORD NULL")
                                           : QStringLiteral("CREATE ROLE %I NOLOGIN PASSWORD NULL"),
                                  {role}, error) ||
            !roles::execFormatted(m_cn, QStringLiteral("GRANT %I TO %I"), {role, g.roleKeeper}, error) ||
            (o.reg &&
             !roles::execFormatted(m_cn, QStringLiteral("GRANT %I TO %I"), {g.users, role}, error)) ||
            (o.admin &&
             !roles::execFormatted(m_cn, QStringLiteral("GRANT %I TO %I"), {g.admins, role}, error)))
            return false;
        if (report)
            report->carriedOver << o.name;
    }
    return true;
}

bool RoleStore::makeFirstAdministrator(const roles::Groups& g, const QString& adminRole,
                                       const QString& secret, DbError* error)
{
    QSqlQuery q(m_cn.database());
    // Whether his role exists, is a user of this database already, may be one by its name, and is
    // a plain login role: no power, no member, no membership but of this database's rights.
    if (!m_cn.exec(
            q,
            QStringLiteral(
                "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?), vek_is_user(?), "
                "vek_user_name_allowed(?), EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = ? "
                "AND NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR "
                "r.rolbypassrls) "
                "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m WHERE m.roleid = r.oid) "
                "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles o "
                "ON o.oid = m.roleid WHERE m.member = r.oid AND o.rolname NOT IN (?, ?, ?)))"),
            {adminRole, adminRole, adminRole, adminRole, g.users, g.admins, g.fileSupervisors}, error))
        return false;
    if (!q.next())
        return setError(error, DbError::make(DbErrorKind::Other,
                                             QStringLiteral("No answer about the role %1.").arg(adminRole)));
    const bool exists = q.value(0).toBool(), user = q.value(1).toBool(), allowed = q.value(2).toBool(),
               plain = q.value(3).toBool();
    q.finish();
    if (!user && !allowed)
        return setError(error, refused(texts::kNotALoginRole.arg(adminRole)));
    if (exists && !user && !plain)
        return setError(error, refused(texts::kRoleOfAnother.arg(adminRole)));
    return roles::execFormatted(m_cn,
                                exists
                                    ? QStringLiteral("ALTER ROLE %I LOGIN PASSWORD %L VALID UNTIL 'infinity'")
                                    : QStringLiteral("CREATE ROLE %I LOGIN PASSWORD %L"),
                                {adminRole, secret}, error) &&
           roles::execFormatted(m_cn, QStringLiteral("GRANT %I, %I TO %I"), {g.users, g.admins, adminRole},
                                error) &&
           (user ||
            roles::execFormatted(m_cn, QStringLiteral("GRANT %I TO %I"), {adminRole, g.roleKeeper}, error));
}

bool RoleStore::setUp(const NewUser& admin, const QString& password, SetUpReport* report, DbError* error)
{
    const auto g = roles::groups(m_cn, error);
    if (!g)
        return false;
    const QString adminRole = roles::roleName(admin.userId);
    // Names the server would cut to its longest name would not be found again: the groups of a
    // database of a long name, and a long user id (a letter such as é takes two bytes).
    const auto longest = longestName(m_cn, error);
    if (!longest)
        return false;
    QString longestGroup;
    for (const QString& group : {g->owner, g->users, g->admins, g->fileSupervisors, g->roleKeeper})
        if (group.toUtf8().size() > longestGroup.toUtf8().size())
            longestGroup = group;
    if (const qsizetype bytes = longestGroup.toUtf8().size(); bytes > *longest) {
        const QString database = m_cn.scalar(QStringLiteral("SELECT current_database()")).toString();
        const qsizetype suffix = bytes - database.toLower().toUtf8().size();
        return setError(error, refused(texts::kDatabaseNameTooLong.arg(database, longestGroup)
                                           .arg(bytes)
                                           .arg(*longest)
                                           .arg(*longest - suffix)));
    }
    if (!checkRoleName(m_cn, admin.userId, error))
        return false;
    const auto secret = verifier(adminRole, password, error);
    if (!secret)
        return false;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    // What was set up before: the groups (their owner group holds the migration table, which only
    // a set-up hands to it), and the keeper.
    const auto setUpBefore = roles::groupsExist(m_cn, error);
    if (!setUpBefore)
        return false;
    bool keeperBefore = false;
    DbError e;
    m_cn.scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {g->roleKeeper}, &e,
                &keeperBefore);
    if (e)
        return setError(error, e);
    if (!checkGroups(*g, *setUpBefore, error))
        return false;
    // The group roles, once.
    const QList<QPair<QString, QString>> groups{
        {g->owner, QStringLiteral("CREATE ROLE %I NOLOGIN")},
        {g->users, QStringLiteral("CREATE ROLE %I NOLOGIN")},
        {g->admins, QStringLiteral("CREATE ROLE %I NOLOGIN")},
        {g->fileSupervisors, QStringLiteral("CREATE ROLE %I NOLOGIN")},
        {g->roleKeeper, QStringLiteral("CREATE ROLE %I NOLOGIN CREATEROLE")}};
    for (const auto& [name, create] : groups) {
        bool exists = false;
        m_cn.scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = ?"), {name}, &e,
                    &exists);
        if (e)
            return setError(error, e);
        if (!exists && !roles::execFormatted(m_cn, create, {name}, error))
            return false;
    }
    // Administrators manage login roles only through the keeper's functions (a database set up
    // before gave their group the right to create roles).
    if (!roles::execFormatted(m_cn, QStringLiteral("ALTER ROLE %I NOCREATEROLE"), {g->admins}, error) ||
        !roles::execFormatted(m_cn, QStringLiteral("ALTER ROLE %I NOLOGIN CREATEROLE"), {g->roleKeeper},
                              error))
        return false;
    // The schema's objects belong to the owner group, whose members alone create more; the one
    // who sets up is one of them.
    const QString schemaName = m_cn.scalar(QStringLiteral("SELECT current_schema()")).toString();
    if (!roles::execFormatted(m_cn, QStringLiteral("GRANT %I TO CURRENT_USER"), {g->owner}, error) ||
        !roles::execFormatted(m_cn, QStringLiteral("REVOKE CREATE ON SCHEMA %I FROM PUBLIC"), {schemaName},
                              error) ||
        !roles::execFormatted(m_cn, QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %I TO %I"),
                              {schemaName, g->owner}, error))
        return false;
    // Every login role reads its own row through this function, also one without a right to
    // the program (whose sign-in then ends at the module right).
    if (!roles::execFormatted(
            m_cn,
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION %1$I.vek_signed_in_user() RETURNS TABLE (name TEXT, "
                "cpLocCode TEXT, vLocName TEXT, cEmp_Code BIGINT, bActive SMALLINT) LANGUAGE sql STABLE "
                "SECURITY DEFINER SET search_path = pg_catalog, %1$I, pg_temp AS %2$L"),
            {schemaName,
             QStringLiteral("SELECT u.name::text, u.cpLocCode::text, l.vLocName::text, u.cEmp_Code, "
                            "u.bActive FROM security_users u LEFT JOIN acLocations l "
                            "ON l.cpLocCode = u.cpLocCode WHERE lower(u.name::text) = session_user")},
            error))
        return false;
    QSqlQuery owned(m_cn.database());
    if (!m_cn.exec(
            owned,
            QStringLiteral(
                "SELECT format('ALTER %s %I.%I OWNER TO %I', CASE c.relkind WHEN 'S' THEN 'SEQUENCE' "
                "WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' ELSE 'TABLE' END, "
                "n.nspname, c.relname, ?::text) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                "c.relnamespace "
                "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'S') "
                "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype IN ('a', 'i') "
                "AND c.relkind = 'S') "
                "UNION ALL SELECT format('ALTER FUNCTION %I.%I(%s) OWNER TO %I', n.nspname, p.proname, "
                "pg_get_function_identity_arguments(p.oid), ?::text) FROM pg_proc p "
                "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema() "
                "AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = p.oid AND d.deptype = 'e') "
                "AND p.proowner NOT IN (SELECT oid FROM pg_roles WHERE rolname = ?)"),
            {g->owner, g->owner, g->roleKeeper}, error))
        return false;
    QStringList alterations;
    while (owned.next())
        alterations << owned.value(0).toString();
    owned.finish();
    for (const QString& sql : std::as_const(alterations))
        if (!m_cn.exec(sql, {}, error))
            return false;
    if (!roles::applyGrants(m_cn, error) || !installUserFunctions(m_cn, *g, schemaName, error) ||
        !roles::keepServerResources(m_cn, *g, error))
        return false;

    // The users of the program's own table, when the database moves to the server's roles: each a
    // login role made here, which is what proves him a user of this database later.
    if (!*setUpBefore && !carryOver(*g, adminRole, report, error))
        return false;
    if (!m_cn.exec(QStringLiteral("DELETE FROM acModuleRights"), {}, error))
        return false;

    // The first administrator.
    UserStore rows(m_cn);
    bool known = false;
    m_cn.scalar(QStringLiteral("SELECT 1 FROM security_users WHERE name = ?"), {admin.userId.trimmed()}, &e,
                &known);
    if (e)
        return setError(error, e);
    if (!known && !rows.addUserRow(admin, adminRole, error))
        return false;
    if (known && !m_cn.exec(QStringLiteral("UPDATE security_users SET bActive = 1 WHERE name = ?"),
                            {admin.userId.trimmed()}, error))
        return false;
    if (!makeFirstAdministrator(*g, adminRole, *secret, error))
        return false;
    // A database set up before there was a keeper: its administrators made the users' login roles
    // themselves, and the keeper takes them over once, those of the rows recorded without any
    // power beyond logging in, without a member and a member of nothing but the program's groups.
    // Later set-ups take over nobody: a row an administrator writes proves nothing.
    if (*setUpBefore && !keeperBefore &&
        !roles::execGenerated(
            m_cn,
            QStringLiteral(
                "SELECT format('GRANT %I TO %I', r.rolname, ?::text) FROM security_users u "
                "JOIN pg_catalog.pg_roles r ON r.rolname = lower(u.name::text) "
                "WHERE NOT (r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR "
                "r.rolbypassrls) AND vek_user_name_allowed(r.rolname::text) "
                "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles o "
                "ON o.oid = m.roleid WHERE m.member = r.oid AND o.rolname NOT IN (?, ?, ?)) "
                "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m WHERE m.roleid = r.oid) ORDER BY "
                "1"),
            {g->roleKeeper, g->users, g->admins, g->fileSupervisors}, error))
        return false;
    if (!limitUsersSessions(m_cn, error))
        return false;
    return tx.commit(error);
}

bool RoleStore::addUser(const NewUser& user, const QString& password, DbError* error)
{
    const QString role = roles::roleName(user.userId);
    if (!checkRoleName(m_cn, user.userId, error))
        return false;
    const auto secret = verifier(role, password, error);
    if (!secret)
        return false;
    QStringList groups;
    for (const QString& module : user.modules) {
        const auto group = groupOf(module, error);
        if (!group)
            return false;
        groups << *group;
    }
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            if (user.locationMayBeNew && !UserStore(m_cn).ensureLocation(user.locationCode, QString(), e))
                return false;
            if (!m_cn.exec(
                    QStringLiteral("SELECT vek_user_create(?, ?, ?, ?)"),
                    {userKey(user.userId), *secret, storedLocationCode(user.locationCode), employeeOf(user)},
                    e))
                return false;
            for (const QString& group : std::as_const(groups))
                if (!m_cn.exec(QStringLiteral("SELECT vek_user_right(?, ?, true)"), {role, group}, e))
                    return false;
            return true;
        },
        error);
}

bool RoleStore::recordRow(const NewUser& user, DbError* error)
{
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            return m_cn.exec(QStringLiteral("SELECT vek_user_row(?, ?, ?)"),
                             {userKey(user.userId), storedLocationCode(user.locationCode), employeeOf(user)},
                             e);
        },
        error);
}

bool RoleStore::removeRow(const QString& userId, DbError* error)
{
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            return m_cn.exec(QStringLiteral("SELECT vek_user_row_remove(?)"), {userKey(userId)}, e);
        },
        error);
}

bool RoleStore::setPassword(const QString& userId, const QString& password, DbError* error)
{
    if (!requireUser(userId, error))
        return false;
    const QString role = roles::roleName(userId);
    const auto secret = verifier(role, password, error);
    if (!secret)
        return false;
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            return m_cn.exec(QStringLiteral("SELECT vek_user_password(?, ?)"), {role, *secret}, e);
        },
        error);
}

bool RoleStore::setActive(const QString& userId, bool active, DbError* error, int* sessionsEnded)
{
    if (sessionsEnded)
        *sessionsEnded = 0;
    if (!requireUser(userId, error))
        return false;
    const QString role = roles::roleName(userId);
    // Disabling bars him (vek_user_disable, which first ends the sessions holding a change open),
    // then, once no session of his can begin, ends those that began before (vek_user_sessions_end);
    // each counts those it ended.
    int ended = 0;
    const auto run = [&](const QString& sql) {
        return asAdministrators(
            m_cn,
            [&](DbError* e) {
                DbError failed;
                const QVariant n = m_cn.scalar(sql, {role}, &failed);
                if (failed)
                    return setError(e, failed);
                ended += n.toInt();
                return true;
            },
            error);
    };
    const bool done = active ? run(QStringLiteral("SELECT vek_user_login(?, true)"))
                             : run(QStringLiteral("SELECT vek_user_disable(?)")) &&
                                   run(QStringLiteral("SELECT vek_user_sessions_end(?)"));
    if (sessionsEnded)
        *sessionsEnded = ended;
    return done;
}

bool RoleStore::setEmployeeCode(const QString& userId, const QString& code, const QString& byUser,
                                DbError* error)
{
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            return UserStore(m_cn).setEmployeeCode(userId, code, byUser, e) &&
                   m_cn.exec(QStringLiteral("SELECT vek_user_bounds_restore(role_name) FROM vek_user_list() "
                                            "WHERE role_name = ? AND kept"),
                             {roles::roleName(userId)}, e);
        },
        error, true);
}

bool RoleStore::grant(const QString& userId, const QString& module, DbError* error)
{
    return setRight(userId, module, true, error);
}

bool RoleStore::revoke(const QString& userId, const QString& module, DbError* error)
{
    return setRight(userId, module, false, error);
}

bool RoleStore::setRight(const QString& userId, const QString& module, bool granted, DbError* error)
{
    const auto group = groupOf(module, error);
    if (!group || !requireUser(userId, error))
        return false;
    return asAdministrators(
        m_cn,
        [&](DbError* e) {
            // The keeper makes a right's group that a database set up before the right existed
            // does not have yet, and keeps the last active administrator.
            return m_cn.exec(QStringLiteral("SELECT vek_user_right(?, ?, ?::integer = 1)"),
                             {roles::roleName(userId), *group, granted ? 1 : 0}, e);
        },
        error);
}

bool RoleStore::hasRight(const QString& userId, const QString& module, DbError* error)
{
    const auto exist = roles::groupsExist(m_cn, error);
    if (!exist || !*exist)
        return false;
    const auto group = groupOf(module, error);
    if (!group)
        return false;
    bool found = false;
    DbError e;
    m_cn.scalar(QStringLiteral("SELECT 1 FROM pg_roles r WHERE r.rolname = ? AND r.rolcanlogin "
                               "AND EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = ?) "
                               "AND pg_has_role(r.oid, ?::name, 'MEMBER')"),
                {roles::roleName(userId), *group, *group}, &e, &found);
    if (e)
        return setError(error, e);
    return found;
}

std::optional<UserRecord> RoleStore::signedInUser(DbError* error)
{
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q, QStringLiteral("SELECT * FROM vek_signed_in_user()"), {}, error) || !q.next())
        return std::nullopt;
    return userFromRow(q);
}

std::optional<bool> RoleStore::connectedAsAdministrator(DbError* error)
{
    const auto exist = roles::groupsExist(m_cn, error);
    if (!exist)
        return std::nullopt;
    if (!*exist)
        return false;
    const auto g = roles::groups(m_cn, error);
    DbError e;
    const QVariant v =
        m_cn.scalar(QStringLiteral("SELECT pg_has_role(current_user, ?::name, 'MEMBER')"), {g->admins}, &e);
    if (e) {
        setError(error, e);
        return std::nullopt;
    }
    return v.toBool();
}

QList<UserRecord> RoleStore::users(DbError* error)
{
    QList<UserRecord> out;
    QSqlQuery q(m_cn.database());
    DbError e;
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT user_id, location, location_name, employee, "
                                  "CASE WHEN may_log_in AND COALESCE(row_active, 1) = 1 THEN 1 ELSE 0 END, "
                                  "administers, supervises, registers, role_name IS NOT NULL, "
                                  "row_active IS NOT NULL, kept, mend, own_bounds FROM vek_user_list()"),
                   {}, &e)) {
        setError(error, keeperError(e));
        return out;
    }
    while (q.next()) {
        UserRecord u = userFromRow(q);
        const QStringList modules{kAdministrationModule, kFileMovementSupervisorModule, kRegistrationModule};
        for (int i = 0; i < modules.size(); ++i)
            if (q.value(5 + i).toBool())
                u.modules << modules.at(i);
        u.loginRole = q.value(8).toBool();
        u.recorded = q.value(9).toBool();
        u.kept = q.value(10).toBool();
        u.mend = q.value(11).toString();
        u.ownBounds = q.value(12).toString();
        out << u;
    }
    return out;
}

bool RoleStore::renewKeeper(bool* renewed, DbError* error)
{
    *renewed = false;
    const auto g = roles::groups(m_cn, error);
    if (!g)
        return false;
    const auto may = superuserOfSetUpOffice(m_cn, g->roleKeeper, error);
    if (!may)
        return false;
    if (!*may)
        return true;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    const QString schemaName = m_cn.scalar(QStringLiteral("SELECT current_schema()")).toString();
    // The supervisors' group holds the right to a movement's file: made here when no grant made it.
    if (!roles::ensureGroup(m_cn, g->fileSupervisors, error) || !roles::applyGrants(m_cn, error) ||
        !installUserFunctions(m_cn, *g, schemaName, error) || !roles::keepServerResources(m_cn, *g, error) ||
        !tx.commit(error))
        return false;
    *renewed = true;
    return true;
}

bool RoleStore::putBoundsBack(QList<std::pair<QString, QString>>* putBack, DbError* error)
{
    putBack->clear();
    const auto may = superuserOfSetUpOffice(m_cn, QString(), error);
    if (!may)
        return false;
    if (!*may)
        return true;
    Transaction tx(m_cn);
    if (!tx)
        return setError(error, tx.error());
    QSqlQuery q(m_cn.database());
    if (!m_cn.exec(q,
                   QStringLiteral("SELECT user_id, own_bounds FROM vek_user_list() WHERE kept "
                                  "AND role_name IS NOT NULL AND own_bounds IS NOT NULL ORDER BY 1"),
                   {}, error))
        return false;
    QList<std::pair<QString, QString>> found;
    while (q.next())
        found << std::pair{q.value(0).toString(), q.value(1).toString()};
    q.finish();
    if (!limitUsersSessions(m_cn, error) || !tx.commit(error))
        return false;
    *putBack = found;
    return true;
}

bool holdsRight(Connection& connection, const QString& userId, const QString& module, DbError* error)
{
    return connection.engine() == Engine::PostgreSQL ? RoleStore(connection).hasRight(userId, module, error)
                                                     : UserStore(connection).hasRight(userId, module, error);
}

} // namespace vek::access
