-- On an office server a contractor's status event is added only under a number that a row of its
-- location and contractor carries then: the registration number of a register row (Contractor Status)
-- or the reference of a temporary registration, a type-13 application (Deletion of Temporary
-- Contractors). The rule is judged on the whole statement once those rows are locked as a rename of
-- them locks them: an event written while its number is renamed waits for the rename's end and is then
-- judged against the number carried then, so none lands under a number nothing carries; an event
-- written first holds the rename back, and the rename then carries it (0390, 0421). A user changes no
-- event's number, location or contractor (his rights name none of them). Whoever belongs to the
-- schema's owner group is not held, nor is what the owner's own functions write. The refusal names the
-- location, the contractor and the number in words; the table goes into its detail. On one workstation
-- (SQLite) the status windows' own check is the rule: they make it inside their write transaction,
-- which holds the database against every other writer, after the renames that came first.

--@postgresql
CREATE OR REPLACE FUNCTION vek_events_of_a_carried_number() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    locked bigint;
    loose text;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regctrstatuses''::regclass THEN
        RAISE EXCEPTION ''vek_events_of_a_carried_number runs for the table regCtrStatuses only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    -- The rows a rename of the numbers locks, in the order the status events window locks them: a
    -- rename that came first has landed, and one that comes later waits for this transaction.
    SELECT count(*) INTO locked FROM (SELECT 1 FROM regContractors c WHERE EXISTS (
        SELECT 1 FROM new_rows n WHERE c.cpLocCode = n.cpLocCode AND c.npCtrId = n.npCtrId AND c.vpRegNoId = n.vpRegNoId)
        ORDER BY c.cpLocCode, c.vpRegNoId, c.npCtrId FOR SHARE OF c) l;
    SELECT count(*) INTO locked FROM (SELECT 1 FROM regProcessing p WHERE p.npApplTypeId = 13 AND EXISTS (
        SELECT 1 FROM new_rows n WHERE p.cpLocCode = n.cpLocCode AND p.npCtrId = n.npCtrId AND p.vCtrRefNo = n.vpRegNoId)
        ORDER BY p.cpLocCode, p.npCtrId, p.npRegProcId FOR SHARE OF p) l;
    SELECT format(''%s at %s: %s'', COALESCE(n.npCtrId::text, ''no contractor''), COALESCE(n.cpLocCode::text, ''no location''),
                  quote_nullable(n.vpRegNoId)) INTO loose
    FROM new_rows n
    WHERE NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.cpLocCode = n.cpLocCode AND c.npCtrId = n.npCtrId
                      AND c.vpRegNoId = n.vpRegNoId)
      AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = n.cpLocCode AND p.npCtrId = n.npCtrId
                      AND p.npApplTypeId = 13 AND p.vCtrRefNo = n.vpRegNoId)
    LIMIT 1;
    IF loose IS NOT NULL THEN
        RAISE EXCEPTION ''A status event is recorded only under the registration number, or the temporary registration''''s reference, that its contractor carries at its location: nothing carries the number of contractor %.'',
            loose USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    RETURN NULL;
END';

--@postgresql
DROP TRIGGER IF EXISTS vek_events_of_a_carried_number ON regCtrStatuses;

--@postgresql
CREATE TRIGGER vek_events_of_a_carried_number AFTER INSERT ON regCtrStatuses
REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_events_of_a_carried_number();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_events_of_a_carried_number() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
