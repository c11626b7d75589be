-- No application received later takes an earlier one's rows or place, on an office server:
--   - a user's new application takes no reference that an application of another contractor
--     carries at its location (as the receipt window refuses it): what is tied to an application
--     by its location and reference alone (its after-inspection answers, its file) is never read
--     as two applicants' at once;
--   - an application removed as received (0374, 0380) leaves a row of its own only to an
--     application received before it of the same contractor: a contractor's serials grow in the
--     order of receipt, while contractor ids are given in the order applicants first come, so a
--     known applicant's next application (a smaller contractor id) may be received after an
--     application of a later applicant. A row tied to the removed application that only another
--     contractor's application also ties to keeps it from going.
-- Both rules are judged as before: after the statement, against what is stored besides it, and
-- not for whoever belongs to the schema's owner group or what the owner's functions write.
-- Refusals name the location, the application and the reference, never a table or a column.

--@postgresql
CREATE OR REPLACE FUNCTION vek_applications_keyed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    n regProcessing;
    known bigint;
    expected_ctr bigint;
    expected_serial bigint;
    number text;
    other regProcessing;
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

-- An application removed: its statuses first, then each row of the list tied to it that no
-- application of its contractor received before it ties to as well.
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
            EXECUTE format(''SELECT EXISTS (SELECT 1 FROM %I n WHERE %s AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE %s AND p.npCtrId = ($1).npCtrId AND p.npRegProcId < ($1).npRegProcId))'',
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
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_keyed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_removed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
