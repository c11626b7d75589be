-- A save's named locks of one kind take a bounded number of the server's locks, whatever the
-- number of names: a save of many rows (the status events of many contractors) locks their names in
-- one call of vek_lock_kind_names. A few names (with those of the kind its transaction holds
-- already, at most eight) are each locked, under the kind's row of vek_named_lock_kinds locked in
-- share mode; more lock the kind's row alone, for update, which waits for every other transaction
-- that holds a name of the kind and makes every later one wait. So two transactions that lock one
-- name of a kind never go on together: both lock the name itself, or one of them holds the kind's row
-- for update, which the other's share lock conflicts with. A row lock is kept in the row, not in the
-- server's lock table; the names are kept there, at most eight of a kind per transaction, and a
-- user's transaction still holds at most max_locks_per_transaction of the program's named locks
-- (0320), in the same words. The kinds are the program's own, listed here: no user adds one.
--
-- A name's key is of the two-number form, the first its kind's hash, the second a negative number
-- from the hash of the kind and the name (vek_lock_names keeps the non-negative ones), so that the
-- names of a kind a transaction holds are read in pg_locks.

--@postgresql
CREATE TABLE vek_named_lock_kinds (kind text PRIMARY KEY);

--@postgresql
INSERT INTO vek_named_lock_kinds (kind) VALUES ('contractor status');

--@postgresql
CREATE FUNCTION vek_lock_kind_names(p_kind text, p_names text[]) RETURNS void LANGUAGE plpgsql
SECURITY DEFINER AS '
DECLARE
    bounded boolean := NOT pg_has_role(session_user, current_user, ''USAGE'');
    bound integer := current_setting(''max_locks_per_transaction'')::integer;
    one_by_one constant integer := 8;
    kind_key integer := (hashtextextended(p_kind, 0) >> 32)::integer;
    taken integer;
    held bigint[];
    wanted integer[];
    n integer;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM vek_named_lock_kinds k WHERE k.kind = p_kind) THEN
        RAISE EXCEPTION ''The program has no named locks of the kind %.'', p_kind USING ERRCODE = ''22023'';
    END IF;
    SELECT count(*),
           COALESCE(array_agg(l.objid::bigint) FILTER (WHERE l.objsubid = 2
               AND l.classid::bigint = (kind_key::bigint & 4294967295) AND l.objid::bigint >= 2147483648), ''{}'')
        INTO taken, held
        FROM pg_locks l WHERE l.locktype = ''advisory'' AND l.pid = pg_backend_pid();
    wanted := ARRAY(SELECT DISTINCT -2 - ((hashtextextended(p_kind || '':'' || x, 0) & 2147483647) % 2147483647)::integer
                    FROM unnest(p_names) x WHERE x IS NOT NULL ORDER BY 1);
    wanted := ARRAY(SELECT w FROM unnest(wanted) w WHERE (w::bigint & 4294967295) <> ALL (held) ORDER BY w);
    IF cardinality(wanted) = 0 THEN
        RETURN;
    END IF;
    IF cardinality(held) + cardinality(wanted) > one_by_one THEN
        PERFORM 1 FROM vek_named_lock_kinds k WHERE k.kind = p_kind FOR UPDATE;
        RETURN;
    END IF;
    IF bounded AND taken + cardinality(wanted) > bound THEN
        RAISE EXCEPTION ''One transaction takes at most % of the program''''s named locks: this one takes no more.'',
            bound USING ERRCODE = ''53400'';
    END IF;
    PERFORM 1 FROM vek_named_lock_kinds k WHERE k.kind = p_kind FOR SHARE;
    FOREACH n IN ARRAY wanted LOOP
        PERFORM pg_advisory_xact_lock(kind_key, n);
    END LOOP;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_kind_names(text, text[]) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
