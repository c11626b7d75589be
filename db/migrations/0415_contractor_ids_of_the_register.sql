-- A register entry ties to the firm it names, on an office server as in the receipt window
-- (ReceiptStore::insertApplication): a user's new application takes the key the receipt gives it,
-- checked as 0376 and 0395 check it, with two changes:
--   - a name the location does not know takes a contractor id above every contractor id of the
--     applications and of the register (regContractors), so that no new applicant takes the id of
--     a registered firm that the office entered without an application of its own;
--   - an upgrading (12) or a review (15) whose name the location's applications do not know takes
--     the contractor id of the register entry whose number it carries (the first by number of its
--     location, name and contractor type, active), and the next serial of that contractor over
--     every location; an entry that names no contractor id leaves it to the rule above.
-- Whoever belongs to the schema's owner group is not held, nor is what the owner's own functions
-- write, as before.

--@postgresql
CREATE OR REPLACE FUNCTION vek_applications_keyed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    n regProcessing;
    known bigint;
    expected_ctr bigint;
    expected_serial bigint;
    number text;
    other regProcessing;
    registered bigint;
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
            registered := NULL;
            IF n.npApplTypeId IN (12, 15) THEN
                SELECT c.npCtrId INTO registered FROM regContractors c
                WHERE c.cpLocCode = n.cpLocCode AND c.nfkTypeId = n.nTypeId AND c.vCtrName = n.vAppName AND c.bActive = 1
                ORDER BY c.vpRegNoId LIMIT 1;
            END IF;
            IF registered IS NOT NULL THEN
                expected_ctr := registered;
                expected_serial := COALESCE((SELECT max(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = registered
                                             AND NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)), 0) + 1;
            ELSE
                expected_ctr := GREATEST(COALESCE((SELECT max(p.npCtrId) FROM regProcessing p
                                                   WHERE NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)), 0),
                                         COALESCE((SELECT max(c.npCtrId) FROM regContractors c), 0)) + 1;
                expected_serial := 1;
            END IF;
        END IF;
        IF n.npCtrId IS DISTINCT FROM expected_ctr OR n.npRegProcId IS DISTINCT FROM expected_serial THEN
            RAISE EXCEPTION ''A new application at % takes the key the receipt gives it: %/% for %, not %/%.'',
                n.cpLocCode, expected_ctr, expected_serial, COALESCE(''"'' || n.vAppName || ''"'', ''an applicant without a name''),
                n.npCtrId, n.npRegProcId USING ERRCODE = ''42501'';
        END IF;
        SELECT * INTO other FROM regProcessing p
        WHERE p.cpLocCode = n.cpLocCode AND p.vCtrRefNo = n.vCtrRefNo AND p.npCtrId IS DISTINCT FROM n.npCtrId
        ORDER BY p.npCtrId, p.npRegProcId LIMIT 1;
        IF other.npCtrId IS NOT NULL THEN
            RAISE EXCEPTION ''A new application at % takes no reference of another applicant there: % is the reference of the application of "%".'',
                n.cpLocCode, n.vCtrRefNo, other.vAppName USING ERRCODE = ''42501'',
                DETAIL = format(''Carried by %s/%s'', other.npCtrId, other.npRegProcId);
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

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_keyed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
