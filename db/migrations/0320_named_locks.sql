-- The program's named locks on a server are the owner's: no user takes the server's lock table
-- through pg_advisory_* (the superuser's set-up and upgrade take them from PUBLIC and leave the
-- transaction-level ones to the owner group), and every named lock of the program and of the
-- schema's triggers is taken through vek_lock_names (vek_lock_name for one), for the transaction
-- only.
--
-- A name's key is a hash of it in the two-number form (a kind of key of its own on the server: no
-- name reaches a lock of the single-number form, which the migration lock is). A transaction of a
-- user who is not of the owner group holds at most max_locks_per_transaction of them (the number of
-- locks per session the server sizes its lock table for), counted in pg_locks, where he can neither
-- hide nor release one: a new name beyond is refused, in words. One look at pg_locks serves all the
-- names of one call, which also tells whether the name `p_held` was held before it (what a
-- statement's own mark is read by).

--@postgresql
CREATE FUNCTION vek_lock_names(p_names text[], p_held text DEFAULT NULL) RETURNS boolean LANGUAGE plpgsql
SECURITY DEFINER AS '
DECLARE
    bounded boolean := NOT pg_has_role(session_user, current_user, ''USAGE'');
    bound integer := current_setting(''max_locks_per_transaction'')::integer;
    held bigint[] := ''{}'';
    taken integer := 0;
    was boolean := false;
    k bigint;
    n text;
BEGIN
    IF bounded OR p_held IS NOT NULL THEN
        SELECT COALESCE(array_agg((l.classid::bigint << 32) | l.objid::bigint) FILTER (WHERE l.objsubid = 2), ''{}''),
               count(*)
            INTO held, taken
            FROM pg_locks l WHERE l.locktype = ''advisory'' AND l.pid = pg_backend_pid();
    END IF;
    IF p_held IS NOT NULL THEN
        k := hashtextextended(p_held, 0);
        was := (((k >> 32) & 4294967295) << 32 | (k & 2147483647)) = ANY (held);
    END IF;
    FOREACH n IN ARRAY CASE WHEN p_held IS NULL THEN p_names ELSE p_names || p_held END LOOP
        k := hashtextextended(n, 0);
        IF bounded THEN
            CONTINUE WHEN (((k >> 32) & 4294967295) << 32 | (k & 2147483647)) = ANY (held);
            IF taken >= bound THEN
                RAISE EXCEPTION ''One transaction takes at most % of the program''''s named locks: this one takes no more.'',
                    bound USING ERRCODE = ''53400'';
            END IF;
            held := held || (((k >> 32) & 4294967295) << 32 | (k & 2147483647));
            taken := taken + 1;
        END IF;
        PERFORM pg_advisory_xact_lock((k >> 32)::integer, (k & 2147483647)::integer);
    END LOOP;
    RETURN was;
END';

--@postgresql
CREATE FUNCTION vek_lock_name(p_name text) RETURNS void LANGUAGE sql AS 'SELECT vek_lock_names(ARRAY[p_name])';

-- The lock the migration runner takes in each migration's transaction; the owner's alone.
--@postgresql
CREATE FUNCTION vek_migration_lock() RETURNS void LANGUAGE sql AS 'SELECT pg_advisory_xact_lock(6216457677376520193)';

--@postgresql
REVOKE ALL ON FUNCTION vek_migration_lock() FROM PUBLIC;

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_names(text[], text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_name(text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_migration_lock() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
