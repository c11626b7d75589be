-- The program's named locks on a server are the owner's: no user takes the server's lock table
-- through pg_advisory_* (the superuser's set-up and upgrade take them from PUBLIC and leave the
-- transaction-level ones to the owner group), and every named lock of the program and of the
-- schema's triggers is taken through vek_lock_name, for the transaction only.
--
-- vek_lock_name hashes the name to a key of the two-number form (a key of its own kind on the
-- server: no name reaches a lock of the single-number form, which the migration lock is); a
-- transaction of a user who is not of the owner group holds at most max_locks_per_transaction of
-- them (the number of locks per session the server sizes its lock table for), counted in pg_locks,
-- where he can neither hide nor release one: the next new name is refused, in words.

--@postgresql
CREATE FUNCTION vek_lock_name(p_name text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    k bigint := hashtextextended(p_name, 0);
BEGIN
    IF NOT pg_has_role(session_user, current_user, ''USAGE'')
       AND (SELECT count(*) FROM pg_locks l WHERE l.locktype = ''advisory'' AND l.pid = pg_backend_pid())
           >= current_setting(''max_locks_per_transaction'')::integer
       AND NOT vek_named_lock_held(p_name) THEN
        RAISE EXCEPTION ''One transaction takes at most % of the program''''s named locks: this one takes no more.'',
            current_setting(''max_locks_per_transaction'') USING ERRCODE = ''53400'';
    END IF;
    PERFORM pg_advisory_xact_lock((k >> 32)::integer, (k & 2147483647)::integer);
END';

-- Whether this session holds the named lock: what a statement's own marks are read by.
--@postgresql
CREATE FUNCTION vek_named_lock_held(p_name text) RETURNS boolean LANGUAGE sql STABLE AS '
SELECT EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = ''advisory'' AND l.pid = pg_backend_pid()
               AND l.granted AND l.objsubid = 2
               AND l.classid = ((hashtextextended(p_name, 0) >> 32) & 4294967295)::oid
               AND l.objid = (hashtextextended(p_name, 0) & 2147483647)::oid)';

-- The lock the migration runner takes in each migration's transaction; the owner's alone.
--@postgresql
CREATE FUNCTION vek_migration_lock() RETURNS void LANGUAGE sql AS 'SELECT pg_advisory_xact_lock(6216457677376520193)';

--@postgresql
REVOKE ALL ON FUNCTION vek_migration_lock() FROM PUBLIC;

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_name(text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_named_lock_held(text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_migration_lock() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
