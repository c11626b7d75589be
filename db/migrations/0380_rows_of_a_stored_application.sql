-- The rows of an application on an office server, kept with their application:
--   - a status of an application, and a row of the tables that hang on an application (its
--     details, its temporary registration's file, the biodata, the inspection, the checklists),
--     is added by a user only for an application stored at the row's location (which is his, 0370)
--     under the columns that tie the row to it: no row waits for an application received later,
--     which would be born with it;
--   - an application is removed as received (0374) only when no row it leaves behind is its own:
--     a row that another application also ties to stays that other one's only when that other one
--     was received before it (a smaller contractor id and serial); an application received after
--     it under its reference, contractor and type (a twin) takes none of its rows, its file or its
--     biodata in its place.
-- The ties are one list, vek_application_ties, the tables of an application's rows (as the program
-- lists them in ApplicationRows) with the columns that tie a row to its application, and whether a
-- user's new row of the table is checked; the board's decisions (taken at one location on
-- another's applications), the register and its status events (a contractor's), what is kept of a
-- contractor at any location and the file movements (held by their own rule, 0322) are not.
-- Whoever belongs to the schema's owner group is not held, nor is what the owner's own functions
-- write. Refusals name the application and the kind of row in words; the table in their detail.

--@postgresql
CREATE TABLE vek_application_ties (
    tbl text PRIMARY KEY,
    loc text,
    ctr text,
    ref text,
    typ text,
    serial text,
    added_checked boolean NOT NULL,
    words text NOT NULL,
    -- The row of the table `n` tied to the application `p`, and to the application `$1`.
    of_application text,
    of_removed text
);

--@postgresql
INSERT INTO vek_application_ties (tbl, loc, ctr, ref, typ, serial, added_checked, words) VALUES
    ('regfudtls', 'cploccode', 'npctrid', 'vprefno', 'nfkapplid', NULL, true, 'the firm''s profile'),
    ('regtfuregbank', 'cploccode', 'npctrid', 'vfkrefno', 'npappltypeid', NULL, true, 'bankers'),
    ('regtfuregshareholders', 'cploccode', 'npctrid', 'vfkrefno', 'nappltypeid', NULL, true, 'shareholders'),
    ('regfubuslocdtls', 'cploccode', 'npctrid', 'vrefno', 'nfkapplid', NULL, true, 'places of business'),
    ('regfufinstatus', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'turnover'),
    ('regfufassets', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'fixed assets'),
    ('regfuoffnservice', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'office facilities'),
    ('regfustaff', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'key staff'),
    ('regfuequip', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'equipment'),
    ('regfureferees', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'referees'),
    ('regfusemdtls', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'seminars'),
    ('regfufirmexp', 'cploccode', 'npctrid', 'vprefno', 'nfkapplid', NULL, true, 'the firm''s experience'),
    ('regfubankdtls', 'cploccode', 'npctrid', 'vfkrefno', 'nfkapplid', NULL, true, 'bank details'),
    ('regtempregctrprj', 'cploccode', 'npctrid', NULL, NULL, 'npregprocid', true, 'the temporary registration''s project'),
    ('regtempregothprjcont', 'cploccode', 'npctrid', NULL, NULL, 'npregprocid', true, 'other projects'),
    ('regtempregstaffreq', 'cploccode', 'npctrid', NULL, NULL, 'npregprocid', true, 'staff required'),
    ('regtempregeqpdet', 'cploccode', 'npctrid', NULL, NULL, 'npregprocid', true, 'equipment required'),
    ('regtempregprofile', 'cploccode', 'npctrid', NULL, NULL, NULL, true, 'the temporary registration''s profile'),
    ('regtempregfirmexp', 'cploccode', 'npctrid', NULL, NULL, NULL, true, 'the temporary registration''s experience'),
    ('regpbdtls', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'personal biodata'),
    ('regpbtrgdtls', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'training of the directors'),
    ('regpbworkexp', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'work experience of the directors'),
    ('regstaffpbdtls', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'the key staff''s biodata'),
    ('regstafftrgdet', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'training of the key staff'),
    ('regstaffwrkexp', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'work experience of the key staff'),
    ('regappinspection', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'the inspection'),
    ('regfuprojinsp', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'projects inspected'),
    ('regaeiwrkloc', 'cploccode', 'npctrid', 'vfkrefno', NULL, NULL, true, 'the office inspected'),
    ('regappchklstdtls', 'cploccode', 'npctrid', NULL, NULL, 'npregprocid', true, 'checklist answers'),
    ('regappchklstdtlsafterinsp', 'cploccode', NULL, 'vfkrefno', NULL, NULL, true, 'after-inspection checklist answers'),
    ('regfilemvmtdtls', 'cploccode', NULL, 'vrefno', NULL, NULL, false, 'file movements'),
    ('regmbmeetdtls', 'cploccode', 'nctrid', NULL, NULL, 'nregprocid', false, 'board decisions'),
    ('regcontractors', 'cploccode', 'npctrid', NULL, NULL, NULL, false, 'a registration'),
    ('regctrstatuses', 'cploccode', 'npctrid', NULL, NULL, NULL, false, 'contractor status events'),
    ('rndarfwkopp', NULL, 'npctrid', NULL, NULL, NULL, false, 'work opportunities');

--@postgresql
UPDATE vek_application_ties SET
    of_application = array_to_string(ARRAY(
        SELECT format('p.%s = n.%I', v.app, v.col) FROM (VALUES
            (1, 'cpLocCode', loc), (2, 'npCtrId', ctr), (3, 'vCtrRefNo', ref), (4, 'npApplTypeId', typ),
            (5, 'npRegProcId', serial)) AS v(o, app, col) WHERE v.col IS NOT NULL ORDER BY v.o), ' AND '),
    of_removed = array_to_string(ARRAY(
        SELECT format('n.%I = ($1).%s', v.col, v.app) FROM (VALUES
            (1, 'cpLocCode', loc), (2, 'npCtrId', ctr), (3, 'vCtrRefNo', ref), (4, 'npApplTypeId', typ),
            (5, 'npRegProcId', serial)) AS v(o, app, col) WHERE v.col IS NOT NULL ORDER BY v.o), ' AND ');

-- A user's new rows of the table (TG_ARGV: its ties as of_application writes them, and the words
-- of its rows), judged on the whole statement: each ties to an application stored at its location.
--@postgresql
CREATE FUNCTION vek_rows_of_a_stored_application() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    loose text;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_rows_of_a_stored_application runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    EXECUTE format(''SELECT concat_ws(''''/'''', n.cpLocCode, %s) FROM new_rows n WHERE NOT EXISTS (SELECT 1 FROM regProcessing p WHERE %s) LIMIT 1'',
                   TG_ARGV[1], TG_ARGV[0]) INTO loose;
    IF loose IS NOT NULL THEN
        RAISE EXCEPTION ''Rows of an application (%) are added only for an application stored at their location: none is stored as %.'',
            TG_ARGV[2], loose USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    RETURN NULL;
END';

-- The triggers: each table of the list whose new rows are checked, and the status history (its
-- rows tie by location, contractor and serial).
--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT t.tbl, t.of_application,
                    array_to_string(ARRAY(SELECT format(''n.%I'', c) FROM unnest(ARRAY[t.ctr, t.serial, t.ref, t.typ]) c
                                          WHERE c IS NOT NULL), '', '') AS key, t.words
             FROM vek_application_ties t WHERE t.added_checked
             UNION ALL SELECT ''regappstatuses'', ''p.cpLocCode = n.cploccode AND p.npCtrId = n.npctrid AND p.npRegProcId = n.npregprocid'',
                              ''n.npctrid, n.npregprocid'', ''statuses'' LOOP
        EXECUTE format(''CREATE TRIGGER vek_rows_of_a_stored_application AFTER INSERT ON %I REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_rows_of_a_stored_application(%L, %L, %L)'',
                       r.tbl, r.of_application, r.key, r.words);
    END LOOP;
END';

-- An application removed (0374): its statuses first, then each row of the list tied to it that no
-- application received before it ties to as well.
--@postgresql
CREATE OR REPLACE FUNCTION vek_applications_removed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    o regProcessing;
    t vek_application_ties;
    kept boolean;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_applications_removed runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    FOR o IN SELECT * FROM old_rows LOOP
        IF EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.cpLocCode = o.cpLocCode AND s.npCtrId = o.npCtrId
                   AND s.npRegProcId = o.npRegProcId) THEN
            RAISE EXCEPTION ''The application % at % keeps its statuses: it is removed as the receipt window removes it, after its received status and with no later one.'',
                o.vCtrRefNo, o.cpLocCode USING ERRCODE = ''42501'';
        END IF;
        FOR t IN SELECT * FROM vek_application_ties ORDER BY tbl LOOP
            EXECUTE format(''SELECT EXISTS (SELECT 1 FROM %I n WHERE %s AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE %s AND (p.npCtrId, p.npRegProcId) < (($1).npCtrId, ($1).npRegProcId)))'',
                           t.tbl, t.of_removed, t.of_application) INTO kept USING o;
            IF kept THEN
                RAISE EXCEPTION ''The application % at % keeps rows of its own (%): it is removed as the receipt window removes it, with none, and no application received after it takes them in its place.'',
                    o.vCtrRefNo, o.cpLocCode, t.words USING ERRCODE = ''42501'', DETAIL = ''Table: '' || t.tbl;
            END IF;
        END LOOP;
    END LOOP;
    RETURN NULL;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_rows_of_a_stored_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_removed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
