-- On an office server a user's rename gives an application no reference that an application of
-- another location carries, as Change of Basic Info refuses it (0321 refuses one carried at the
-- application's own location): one reference names one application across the office, and the
-- window that finds an application by its reference finds that one. Two sessions that rename
-- applications of two locations onto one reference at once go in turn: each takes the reference's
-- named lock, the one Change of Basic Info takes before it looks ("refno:" and the reference in
-- small letters), and the one that comes second judges after the first has ended, seeing what it
-- stored. Judged after the statement, against what is stored then; whoever belongs to the schema's
-- owner group is not held, nor is what the owner's own functions write. Its trigger fires before the
-- file rule's (vek_applications_updated: triggers of one event fire in the order of their names), so
-- a rename takes the reference's lock before the locks of its files, in the order the program takes
-- them. A new application is not held by it: the receipt window numbers an application by its
-- location's own definition, which may give a number another location's definition gave too.

--@postgresql
CREATE FUNCTION vek_reference_of_one_application() RETURNS trigger LANGUAGE plpgsql AS '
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
                         WHERE lower(btrim(r.vCtrRefNo::text)) IS DISTINCT FROM lower(btrim(s.vCtrRefNo::text))
                           AND s.vCtrRefNo IS NOT NULL);
    ELSE
        renamed := ARRAY(SELECT ROW(s.*)::regProcessing FROM new_rows s
                         JOIN old_rows r ON r.npCtrId = s.npCtrId AND r.npRegProcId = s.npRegProcId
                         WHERE lower(btrim(r.vCtrRefNo::text)) IS DISTINCT FROM lower(btrim(s.vCtrRefNo::text))
                           AND s.vCtrRefNo IS NOT NULL
                         ORDER BY s.npCtrId, s.npRegProcId);
    END IF;
    IF cardinality(renamed) = 0 THEN
        RETURN NULL;
    END IF;
    PERFORM vek_lock_names(ARRAY(SELECT DISTINCT ''refno:'' || lower(btrim(a.vCtrRefNo::text))
                                 FROM unnest(renamed) a ORDER BY 1));
    FOREACH n IN ARRAY renamed LOOP
        SELECT * INTO other FROM regProcessing p
        WHERE p.vCtrRefNo IN (n.vCtrRefNo, btrim(n.vCtrRefNo::text)::{{CITEXT}}) AND p.cpLocCode <> n.cpLocCode
        ORDER BY p.cpLocCode, p.npCtrId, p.npRegProcId LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION ''The reference % names the application of "%" at % already: an application is renamed only onto a reference that no application of another location carries.'',
                btrim(n.vCtrRefNo::text), other.vAppName, other.cpLocCode USING ERRCODE = ''42501'',
                DETAIL = format(''Carried by %s/%s/%s'', other.cpLocCode, other.npCtrId, other.npRegProcId);
        END IF;
    END LOOP;
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_applications_renamed_apart AFTER UPDATE ON regProcessing REFERENCING OLD TABLE AS old_rows
NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_reference_of_one_application();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_of_one_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
