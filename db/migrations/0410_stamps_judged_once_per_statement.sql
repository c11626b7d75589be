-- A stamp costs a bulk write nothing per row where the stamp is the writer's own. The rules are
-- those of 0372: a user's new row carries his own id in its stamp column, and a change of his that
-- writes the stamp writes his own id (compared trimmed and without regard to letter case), while a
-- change that leaves the stamp as it was stored is not refused; whoever belongs to the schema's
-- owner group is not held, nor is what the owner's own functions write. They are now judged where
-- each costs least:
--   - the new rows of a statement together, once the statement has written them: whether the rules
--     hold the writer is asked once, and only a user's statement reads its rows, for one whose stamp
--     is not his;
--   - a changed row only where its change writes a stamp that is not the writer's own: the
--     trigger's condition, which the server evaluates without calling the function.
-- The function finds its tables' schema without reading the catalogue, and converts a row to read
-- its stamp only where it refuses it. Called for a single row, it refuses it: only a trigger whose
-- condition passes it the rows to refuse calls it so.

--@postgresql
CREATE OR REPLACE FUNCTION vek_stamp_names_writer() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    stamp text;
    refused bigint;
BEGIN
    IF to_regclass(format(''%I.regprocessing'', TG_TABLE_SCHEMA)) IS DISTINCT FROM ''regprocessing''::regclass THEN
        RAISE EXCEPTION ''vek_stamp_names_writer runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NEW;
    END IF;
    IF TG_LEVEL = ''STATEMENT'' THEN
        EXECUTE format(''SELECT n.%1$I::text FROM new_rows n WHERE lower(btrim(n.%1$I::text)) IS DISTINCT FROM session_user::text LIMIT 1'',
                       TG_ARGV[0]) INTO stamp;
        GET DIAGNOSTICS refused = ROW_COUNT;
        IF refused = 0 THEN
            RETURN NULL;
        END IF;
    ELSE
        -- A row that the condition of its trigger passes: a change that writes a stamp other than
        -- the id of the writer.
        stamp := to_jsonb(NEW) ->> TG_ARGV[0];
    END IF;
    RAISE EXCEPTION ''A record is stamped with the user who writes it: % names another.'',
        quote_nullable(stamp) USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_stamp_names_writer() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';

-- Each stamped table (the tables of 0372, with the column each trigger names): its new rows judged
-- per statement, its changed rows where the change writes a stamp not the writer's own.
--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT c.relname::text AS tbl,
                    convert_from(substring(t.tgargs FROM 1 FOR position(''\x00''::bytea IN t.tgargs) - 1), ''UTF8'') AS stamp
             FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
             WHERE t.tgname = ''vek_stamp_names_writer'' AND c.relnamespace = current_schema()::regnamespace
             ORDER BY 1 LOOP
        EXECUTE format(''DROP TRIGGER vek_stamp_names_writer ON %I'', r.tbl);
        EXECUTE format(''CREATE TRIGGER vek_stamp_names_writer AFTER INSERT ON %I REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_stamp_names_writer(%L)'',
                       r.tbl, r.stamp);
        EXECUTE format(''CREATE TRIGGER vek_stamp_names_writer_update BEFORE UPDATE ON %1$I FOR EACH ROW WHEN (NEW.%2$I::text IS DISTINCT FROM OLD.%2$I::text AND lower(btrim(NEW.%2$I::text)) IS DISTINCT FROM session_user::text) EXECUTE FUNCTION vek_stamp_names_writer(%2$L)'',
                       r.tbl, r.stamp);
    END LOOP;
END';
