-- A wait for one of the program's named locks that runs out (the session's lock_timeout) names
-- who holds the lock, where the server's lists of locks and sessions tell: the users whose
-- sessions hold it in this database, in the refusal's detail ("Held by: user, user"), which the
-- program turns into its own words; the refusal tells to ask that user or an administrator. Each
-- name is taken through vek_named_lock, which only the owner's functions run.

--@postgresql
CREATE FUNCTION vek_named_lock(p_name text, p_key bigint) RETURNS void LANGUAGE plpgsql AS '
DECLARE
    holders text;
BEGIN
    PERFORM pg_advisory_xact_lock((p_key >> 32)::integer, (p_key & 2147483647)::integer);
EXCEPTION WHEN lock_not_available THEN
    SELECT string_agg(DISTINCT a.usename::text, '', '' ORDER BY a.usename::text) INTO holders
        FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid
        WHERE l.locktype = ''advisory'' AND l.granted AND l.objsubid = 2
          AND l.classid::bigint = ((p_key >> 32) & 4294967295) AND l.objid::bigint = (p_key & 2147483647)
          AND l.database = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database())
          AND l.pid <> pg_backend_pid() AND a.usename IS NOT NULL;
    IF holders IS NULL THEN
        RAISE EXCEPTION ''The program''''s named lock % was waited for % and is held by another session.'',
            p_name, current_setting(''lock_timeout'') USING ERRCODE = ''55P03'';
    END IF;
    RAISE EXCEPTION ''The program''''s named lock % was waited for % and is held by a session of %.'',
        p_name, current_setting(''lock_timeout''), holders USING ERRCODE = ''55P03'', DETAIL = ''Held by: '' || holders,
        HINT = ''Ask that user to finish his work, or an administrator, who may end his sessions.'';
END';

--@postgresql
CREATE OR REPLACE FUNCTION vek_lock_names(p_names text[], p_held text DEFAULT NULL) RETURNS boolean LANGUAGE plpgsql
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
        PERFORM vek_named_lock(n, k);
    END LOOP;
    RETURN was;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_named_lock(text, bigint) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_lock_names(text[], text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
