--@every upgrade
-- Run again by every upgrade, so that a table a later migration makes is held to it too.
-- Every session of the program and its tools states the release of the program that opened it, as
-- it connects (the setting vek.program_release). A write of a session that states none, or a release
-- below the database's mark (vek_oldest_release), is refused before it changes anything, on every
-- table of the schema and whatever the statement (INSERT, UPDATE, DELETE, COPY, TRUNCATE): a program
-- of an earlier release that signed in before the upgrade, or a psql session opened then, stores
-- nothing once the upgrade has raised the mark, whoever upgraded and whether or not its session was
-- ended. Whoever belongs to the schema's owner group (the owner, a superuser) is not held.
-- A session may state a release by hand (SET vek.program_release = N, or PGOPTIONS): the rule stops
-- the programs of earlier releases, which state theirs or none, not a user who states a release his
-- client is not.

--@postgresql
CREATE OR REPLACE FUNCTION vek_release_stated() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    stated text := current_setting(''vek.program_release'', true);
    mark integer;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_release_stated runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF pg_has_role(session_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = TG_RELID), ''USAGE'') THEN
        RETURN NULL;
    END IF;
    SELECT max(o.release_no) INTO mark FROM vek_oldest_release o;
    IF stated ~ ''^[0-9]{1,9}$'' AND stated::integer >= mark THEN
        RETURN NULL;
    END IF;
    IF stated ~ ''^[0-9]{1,9}$'' THEN
        RAISE EXCEPTION ''This database is kept for release % or later of the VEK Registration System, and this program is release %, which may no longer use it. Nothing was changed. Please install release % or later (ask the office''''s administrator).'',
            mark, stated::integer, mark USING ERRCODE = ''0A000'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    RAISE EXCEPTION ''This database is kept for release % or later of the VEK Registration System, and this program is of an earlier release, which may no longer use it. Nothing was changed. Please close it and install release % or later (ask the office''''s administrator).'',
        mark, mark USING ERRCODE = ''0A000'', DETAIL = ''Table: '' || TG_TABLE_NAME,
        HINT = ''A session of the database''''s own client states its release with SET vek.program_release.'';
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_release_stated() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';

-- Every table of the schema, once: the check runs once per statement, before its first row.
--@postgresql
DO 'DECLARE
    t text;
BEGIN
    FOR t IN SELECT c.relname::text FROM pg_class c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN (''r'', ''p'')
               AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = c.oid AND g.tgname = ''vek_release_stated'')
             ORDER BY 1 LOOP
        EXECUTE format(''CREATE TRIGGER vek_release_stated BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON %I FOR EACH STATEMENT EXECUTE FUNCTION vek_release_stated()'', t);
    END LOOP;
END';
