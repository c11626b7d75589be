-- On an office server a reference names one application as a clerk reads it: without the blanks at
-- its ends (spaces, tabs, line breaks, no-break and the other wide spaces, the set the program's own
-- trimming takes) and without regard to letter case.
--   - vek_reference_trimmed gives a reference without those blanks, vek_reference_key the same in
--     small letters: the form the rename's check compares and its named lock ("refno:" and the key)
--     is taken by, on both sides, the stored reference as well as the new one.
--   - An application's reference is stored trimmed, whoever writes it (a BEFORE trigger; the program
--     writes it so already), so that every search and rule that compares references as stored finds
--     it: a reference typed with a blank at an end by psql is stored without it.
--   - The rename's check (0405) compares the keys, so that no application is renamed onto a
--     reference another location's application carries with other blanks or in other letters, and
--     two renames onto one such reference take one lock and go in turn.
--   - The references stored with blanks at their ends are trimmed once, here, as a rename of the
--     owner: the statement that trims an application's reference carries the rows tied to it (its
--     details, biodata, inspection, statuses, checklist answers, its file's movements, a temporary
--     registration's status events: 0390, 0321, 0421) by the server's own hand, so every row keeps
--     its tie. Where trimming would give an application the reference that another application at
--     its location, or a file of movements there, carries in other text, their rows would run
--     together (the after-inspection answers tie by the reference alone): the upgrade is refused,
--     naming them, and stores nothing; the owner renames one of them and upgrades again.

-- Both are SQL of one expression, bound when they are made (every name they use is resolved then,
-- none when they run) and fixed to no search_path, so that the planner inlines them into the
-- statement that calls them; a reference of ASCII characters alone takes the short way (its blanks
-- are ASCII, its letters fold by the "C" rules in every locale). The index below and 0422's check
-- over every application cost well under a microsecond a row.
--@postgresql
CREATE FUNCTION vek_reference_trimmed(reference text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(reference) = pg_catalog.length(reference)
    THEN pg_catalog.btrim(reference, U&'\0009\000A\000B\000C\000D\0020')
    ELSE pg_catalog.btrim(reference, U&'\0009\000A\000B\000C\000D\0020\0085\00A0\1680\2000\2001\2002\2003\2004'
        || U&'\2005\2006\2007\2008\2009\200A\2028\2029\202F\205F\3000') END;

--@postgresql
CREATE FUNCTION vek_reference_key(reference text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
RETURN CASE WHEN pg_catalog.octet_length(reference) = pg_catalog.length(reference)
    THEN pg_catalog.lower(pg_catalog.btrim(reference, U&'\0009\000A\000B\000C\000D\0020') COLLATE pg_catalog."C")
        COLLATE pg_catalog."default"
    ELSE pg_catalog.lower(vek_reference_trimmed(reference)) COLLATE pg_catalog."default" END;

--@postgresql
CREATE INDEX ix_regprocessing_reference_key ON regProcessing (vek_reference_key(vCtrRefNo::text));

-- The reference of a new or renamed application, stored trimmed.
--@postgresql
CREATE FUNCTION vek_reference_stored_trimmed() RETURNS trigger LANGUAGE plpgsql AS '
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass THEN
        RAISE EXCEPTION ''vek_reference_stored_trimmed runs for the table regProcessing only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NEW.vCtrRefNo::text IS DISTINCT FROM vek_reference_trimmed(NEW.vCtrRefNo::text) THEN
        NEW.vCtrRefNo := vek_reference_trimmed(NEW.vCtrRefNo::text);
    END IF;
    RETURN NEW;
END';

--@postgresql
CREATE TRIGGER vek_reference_stored_trimmed BEFORE INSERT OR UPDATE OF vCtrRefNo ON regProcessing
FOR EACH ROW EXECUTE FUNCTION vek_reference_stored_trimmed();

--@postgresql
CREATE OR REPLACE FUNCTION vek_reference_of_one_application() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    renamed regProcessing[];
    n regProcessing;
    other regProcessing;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass THEN
        RAISE EXCEPTION ''vek_reference_of_one_application runs for the table regProcessing only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    IF (SELECT count(*) FROM old_rows) = 1 THEN
        renamed := ARRAY(SELECT ROW(s.*)::regProcessing FROM new_rows s, old_rows r
                         WHERE vek_reference_key(r.vCtrRefNo::text) IS DISTINCT FROM vek_reference_key(s.vCtrRefNo::text)
                           AND s.vCtrRefNo IS NOT NULL);
    ELSE
        renamed := ARRAY(SELECT ROW(s.*)::regProcessing FROM new_rows s
                         JOIN old_rows r ON r.npCtrId = s.npCtrId AND r.npRegProcId = s.npRegProcId
                         WHERE vek_reference_key(r.vCtrRefNo::text) IS DISTINCT FROM vek_reference_key(s.vCtrRefNo::text)
                           AND s.vCtrRefNo IS NOT NULL
                         ORDER BY s.npCtrId, s.npRegProcId);
    END IF;
    IF cardinality(renamed) = 0 THEN
        RETURN NULL;
    END IF;
    PERFORM vek_lock_names(ARRAY(SELECT DISTINCT ''refno:'' || vek_reference_key(a.vCtrRefNo::text)
                                 FROM unnest(renamed) a ORDER BY 1));
    FOREACH n IN ARRAY renamed LOOP
        SELECT * INTO other FROM regProcessing p
        WHERE vek_reference_key(p.vCtrRefNo::text) = vek_reference_key(n.vCtrRefNo::text) AND p.cpLocCode <> n.cpLocCode
        ORDER BY p.cpLocCode, p.npCtrId, p.npRegProcId LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION ''The reference % names the application of "%" at % already: an application is renamed only onto a reference that no application of another location carries.'',
                vek_reference_trimmed(n.vCtrRefNo::text), other.vAppName, other.cpLocCode USING ERRCODE = ''42501'',
                DETAIL = format(''Carried by %s/%s/%s'', other.cpLocCode, other.npCtrId, other.npRegProcId);
        END IF;
    END LOOP;
    RETURN NULL;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_stored_trimmed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_of_one_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
