-- One transaction of a user holds at most 64 of the program's named locks (0320 bounded them by
-- max_locks_per_transaction, the share of the lock table the server keeps for a session, which the
-- relations a session may read already take): a session's locks, whatever it reads and names,
-- then fit the share README's sizing gives it. A new name beyond is refused, in the same words.

--@postgresql
CREATE OR REPLACE FUNCTION vek_lock_names(p_names text[], p_held text DEFAULT NULL) RETURNS boolean LANGUAGE plpgsql
SECURITY DEFINER AS '
DECLARE
    bounded boolean := NOT pg_has_role(session_user, current_user, ''USAGE'');
    bound constant integer := 64;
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
        PERFORM vek_named_lock(n, k);
    END LOOP;
    RETURN was;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_names(text[], text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
