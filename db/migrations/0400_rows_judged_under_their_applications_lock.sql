-- On an office server an application's rows are judged under the lock of the application they tie to,
-- the lock a rename of the application waits for (the rename's own statement locks the row more
-- strongly): no row lands, or stays, under a reference no application carries when its transaction
-- commits, whatever another session does at the same time.
--   - A user's new rows of an application (0380) first lock the applications they tie to (FOR
--     SHARE), then are judged against what those applications hold. A row written while a rename of
--     its application is open waits for the rename's end and is then judged against the reference
--     the application carries: a row under the old one is refused. A rename that meets such a row
--     waits for the end of its transaction, and the carry of 0390, a statement after the wait, then
--     finds the row committed and carries it. So is a row a user gives another reference (0370: the
--     temporary registration's bankers and shareholders that a deleted file hands to the contractor's
--     other application; a rename no longer needs the users to change a row's reference, 0390).
--   - A status of an application (which ties to it by its contractor and serial) names in its
--     document column the reference an application of its location and contractor carries, the
--     receipt number its application was received on, or "NA" (or nothing): a status the program
--     writes under the reference a list showed while another user renamed the application is
--     refused rather than left under a reference no application carries.
-- Whoever belongs to the schema's owner group is not held, nor is what the owner's own functions write
-- (the carry of a rename among them). The refusals name the application in words; the table goes into
-- their detail.

-- A user's new rows of the table (TG_ARGV: their ties as of_application writes them, the words of their
-- key, the words of their rows; then, where they differ from the ties, the applications the rows are
-- judged on, and what the rows must name of them), judged on the whole statement once the applications
-- they tie to are locked: each ties to an application stored at its location.
--@postgresql
CREATE OR REPLACE FUNCTION vek_rows_of_a_stored_application() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    loose text;
    locked bigint;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_rows_of_a_stored_application runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    -- A rename that came first has landed, and one that comes later waits for this transaction; the
    -- statements below then read the applications as they are stored.
    EXECUTE format(''SELECT count(*) FROM (SELECT 1 FROM regProcessing p WHERE EXISTS (SELECT 1 FROM new_rows n WHERE %s) ORDER BY p.npCtrId, p.npRegProcId, p.cpLocCode FOR SHARE OF p) l'',
                   COALESCE(TG_ARGV[3], TG_ARGV[0])) INTO locked;
    EXECUTE format(''SELECT concat_ws(''''/'''', n.cpLocCode, %s) FROM new_rows n WHERE NOT EXISTS (SELECT 1 FROM regProcessing p WHERE %s) LIMIT 1'',
                   TG_ARGV[1], TG_ARGV[0]) INTO loose;
    IF loose IS NOT NULL THEN
        RAISE EXCEPTION ''Rows of an application (%) are added only for an application stored at their location: none is stored as %.'',
            TG_ARGV[2], loose USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    IF TG_ARGV[4] IS NOT NULL THEN
        EXECUTE format(''SELECT format(''''of contractor %%s at %%s carries %%s'''', n.npCtrId, n.cpLocCode, quote_nullable(%s)) FROM new_rows n WHERE NOT (%s) LIMIT 1'',
                       TG_ARGV[5], TG_ARGV[4]) INTO loose;
        IF loose IS NOT NULL THEN
            RAISE EXCEPTION ''Rows of an application (%) name the reference their application carries: no application %.'',
                TG_ARGV[2], loose USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
        END IF;
    END IF;
    RETURN NULL;
END';

-- The status history: its rows tie by location, contractor and serial; they are judged on the
-- applications of their contractor at their location that they tie to or name, and each names the
-- reference one of them carries, its own application's receipt number, or "NA".
--@postgresql
DROP TRIGGER vek_rows_of_a_stored_application ON regAppStatuses;

--@postgresql
CREATE TRIGGER vek_rows_of_a_stored_application AFTER INSERT ON regAppStatuses
REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_rows_of_a_stored_application(
    'p.cpLocCode = n.cploccode AND p.npCtrId = n.npctrid AND p.npRegProcId = n.npregprocid',
    'n.npctrid, n.npregprocid',
    'statuses',
    'p.cpLocCode = n.cploccode AND p.npCtrId = n.npctrid AND (p.npRegProcId = n.npregprocid OR p.vCtrRefNo = n.vdocrefno)',
    'n.vdocrefno IS NULL OR upper(btrim(n.vdocrefno::text)) IN ('''', ''NA'') OR EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = n.cploccode AND p.npCtrId = n.npctrid AND (p.vCtrRefNo = n.vdocrefno OR (p.npRegProcId = n.npregprocid AND p.vReceiptNo = n.vdocrefno)))',
    'n.vdocrefno');

-- A row of an application takes a new reference only as its application gives it: the reference of
-- an application of the row's location (and of its contractor and serial, where the row names them),
-- locked as a rename of it waits for before the row is judged.
--@postgresql
CREATE OR REPLACE FUNCTION vek_reference_carried() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    n jsonb := to_jsonb(NEW);
    reference text := n ->> TG_ARGV[0];
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_reference_carried runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF reference IS NOT DISTINCT FROM to_jsonb(OLD) ->> TG_ARGV[0] OR NOT vek_rules_hold(TG_RELID) THEN
        RETURN NEW;
    END IF;
    PERFORM 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = reference::{{CITEXT}}
        AND (TG_ARGV[1] = '''' OR p.npCtrId = (n ->> TG_ARGV[1])::bigint)
        AND (TG_ARGV[2] = '''' OR p.npRegProcId = (n ->> TG_ARGV[2])::bigint)
        ORDER BY p.npCtrId, p.npRegProcId FOR SHARE OF p;
    IF reference IS NULL OR NOT EXISTS (
            SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = reference::{{CITEXT}}
            AND (TG_ARGV[1] = '''' OR p.npCtrId = (n ->> TG_ARGV[1])::bigint)
            AND (TG_ARGV[2] = '''' OR p.npRegProcId = (n ->> TG_ARGV[2])::bigint)) THEN
        RAISE EXCEPTION ''A record takes the reference of its application only: no application at % carries %.'',
            NEW.cpLocCode, quote_nullable(reference) USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    RETURN NEW;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_rows_of_a_stored_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_carried() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
