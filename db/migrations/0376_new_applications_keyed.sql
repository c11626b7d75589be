-- On an office server a user's new application takes its key as the receipt window gives it
-- (ReceiptStore::insertApplication), checked by the server after the statement that adds it
-- (one application at most, 0321), against what is stored besides it:
--   - its location is his (0370);
--   - an applicant the location knows by name (the first application there of that name, by key)
--     keeps his contractor id, and the application takes the next serial of that contractor over
--     every location; a name the location does not know takes the next contractor id over every
--     location, and serial 1;
--   - an upgrading (12) or a review (15) carries the registration number of the active register
--     entry of its location that has its name and contractor type (the first by number); blanks
--     around either number aside, as the receipt window carries the number trimmed.
-- What the server cannot know is whether the name the clerk typed is the applicant's: the name
-- decides the contractor id, and an upgrading's id is that of the location's first application of
-- the name, which the server does not compare with the register entry's contractor. Whoever belongs
-- to the schema's owner group is not held, nor is what the owner's own functions write.

--@postgresql
CREATE FUNCTION vek_applications_keyed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    n regProcessing;
    known bigint;
    expected_ctr bigint;
    expected_serial bigint;
    number text;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_applications_keyed runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    FOR n IN SELECT * FROM new_rows LOOP
        SELECT p.npCtrId INTO known FROM regProcessing p
        WHERE p.cpLocCode = n.cpLocCode AND p.vAppName = n.vAppName
          AND NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)
        ORDER BY p.npCtrId, p.npRegProcId LIMIT 1;
        IF known IS NOT NULL THEN
            expected_ctr := known;
            expected_serial := COALESCE((SELECT max(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = known
                                         AND NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)), 0) + 1;
        ELSE
            expected_ctr := COALESCE((SELECT max(p.npCtrId) FROM regProcessing p
                                      WHERE NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)), 0) + 1;
            expected_serial := 1;
        END IF;
        IF n.npCtrId IS DISTINCT FROM expected_ctr OR n.npRegProcId IS DISTINCT FROM expected_serial THEN
            RAISE EXCEPTION ''A new application at % takes the key the receipt gives it: %/% for %, not %/%.'',
                n.cpLocCode, expected_ctr, expected_serial, COALESCE(''"'' || n.vAppName || ''"'', ''an applicant without a name''),
                n.npCtrId, n.npRegProcId USING ERRCODE = ''42501'';
        END IF;
        IF n.npApplTypeId IN (12, 15) THEN
            SELECT c.vpRegNoId INTO number FROM regContractors c
            WHERE c.cpLocCode = n.cpLocCode AND c.nfkTypeId = n.nTypeId AND c.vCtrName = n.vAppName AND c.bActive = 1
            ORDER BY c.vpRegNoId LIMIT 1;
            IF number IS NULL OR btrim(n.vCtrRefNo::text)::{{CITEXT}} IS DISTINCT FROM btrim(number)::{{CITEXT}} THEN
                RAISE EXCEPTION ''An upgrading or review at % carries the registration number of its applicant: %, not %.'',
                    n.cpLocCode, COALESCE(number, ''none registered there under that name and type''),
                    quote_nullable(n.vCtrRefNo) USING ERRCODE = ''42501'';
            END IF;
        END IF;
    END LOOP;
    RETURN NULL;
END';

-- After the file rule of 0321 (vek_applications_inserted), which judges the statement first.
--@postgresql
CREATE TRIGGER vek_applications_keyed AFTER INSERT ON regProcessing REFERENCING NEW TABLE AS new_rows
FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_keyed();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_keyed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
