-- A cashier's receipt opens one application, at the location it was issued for. On an office
-- server a user's new application whose receipt is not marked manual (bManualRecpt 0 or empty, as
-- the receipt window writes a receipt it checked with the cashier's records) carries the number of
-- a receipt the cashier recorded for the application's location, which no other such application
-- of any location carries. A manual receipt, which the window takes unchecked, stays as it was:
-- its number is one application's at its location (the key of 0002) and nothing more. Users write
-- an application's receipt only when they add it (no right of theirs changes it later), so the
-- rule judges new applications, as 0376 judges them: after the statement, against what is stored
-- besides it; whoever belongs to the schema's owner group is not held, nor is what the owner's
-- own functions write. Refusals name the receipt and the locations, never a table or a column.
-- An application's receipt is looked up by its number alone, at every location: the number has an
-- index of its own.

CREATE INDEX ix_regprocessing_vreceiptno ON regProcessing (vReceiptNo);

--@postgresql
CREATE FUNCTION vek_receipt_opens_one_application() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    n regProcessing;
    issued text;
    used text;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_receipt_opens_one_application runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    FOR n IN SELECT * FROM new_rows r WHERE COALESCE(r.bManualRecpt, 0) = 0 LOOP
        SELECT r.cpLocCode::text INTO issued FROM acCashierReceipts r WHERE r.vReceiptNo = n.vReceiptNo;
        IF NOT FOUND THEN
            RAISE EXCEPTION ''The receipt % of the new application at % is not one the cashier recorded: an application is received on a cashier''''s receipt of its location, or on a manual receipt.'',
                quote_nullable(n.vReceiptNo), n.cpLocCode USING ERRCODE = ''42501'';
        END IF;
        IF issued IS NULL OR issued::{{CITEXT}} IS DISTINCT FROM n.cpLocCode THEN
            RAISE EXCEPTION ''The receipt % was issued for %: it opens an application there only, not at %.'',
                n.vReceiptNo, COALESCE(issued, ''no location''), n.cpLocCode USING ERRCODE = ''42501'';
        END IF;
        SELECT p.cpLocCode::text INTO used FROM regProcessing p
        WHERE p.vReceiptNo = n.vReceiptNo AND COALESCE(p.bManualRecpt, 0) = 0
          AND NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)
        ORDER BY p.cpLocCode, p.npCtrId, p.npRegProcId LIMIT 1;
        IF FOUND THEN
            RAISE EXCEPTION ''The receipt % opened an application at % already: one receipt opens one application.'',
                n.vReceiptNo, used USING ERRCODE = ''42501'';
        END IF;
    END LOOP;
    RETURN NULL;
END';

-- After the key rule of 0376 (vek_applications_keyed), which names a key of the clerk's choosing first.
--@postgresql
CREATE TRIGGER vek_receipt_opens_one_application AFTER INSERT ON regProcessing REFERENCING NEW TABLE AS new_rows
FOR EACH STATEMENT EXECUTE FUNCTION vek_receipt_opens_one_application();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_receipt_opens_one_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
