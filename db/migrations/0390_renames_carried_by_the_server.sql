-- On an office server the rename of an application is carried into its rows by the server itself,
-- in the statement that renames it, as Change of Basic Info's rename writes them (RenameReferenceNo):
-- each table of vek_rename_carries takes the new reference in the rows that carried the old one at
-- the application's location, of its contractor (of its serial too, for the status history; by the
-- location alone, for the after-inspection answers, which name no contractor), and the status events
-- of a contractor take his register's new number. It does so at every location, whoever renames:
-- the program's own statements for those rows then find nothing left to change. The rows it carries
-- keep their stamps, as the program's statements leave them.
--
-- A user then changes no row of another location but those Change of Basic Info writes there as
-- him: the application it renames (its reference, name, category and classes, stamped), the
-- register's number, name, category, class and year, and the firm profile's category. The rule of
-- 0370 that let him change the reference of every row of another location's application goes from
-- the tables the server now carries, and so does the trigger that held such a change to the rename's
-- columns. What he still writes there is judged when his transaction commits:
--   - a register entry changes only in a transaction that wrote its application (of its location,
--     contractor, type and approved class), and each of its name, category, class and year that
--     changes takes the application's (the name, the category, the approved class, the approved
--     date): a value no application carries is refused;
--   - the approved class and date of a registered application change only together with its
--     register entry, to the same values;
--   - the firm profile's category changes only in a transaction that wrote its application, to the
--     application's category.
-- What a transaction wrote at another location is noted by the owner's trigger in
-- vek_changed_elsewhere, which no user reads or writes. Whoever belongs to the schema's owner group is
-- not held, nor is what the owner's own functions write. Refusals name the location and the
-- application or the registration in words; the table goes into their detail.

-- The rows a rename carries: the table, its column that takes the new value, and its columns that
-- tie a row to the renamed row (its location, contractor and serial), after the renamed table and
-- column whose new value it takes.
--@postgresql
CREATE TABLE vek_rename_carries (
    tbl text PRIMARY KEY,
    source text NOT NULL,
    source_column text NOT NULL,
    ref text NOT NULL,
    loc text,
    ctr text,
    serial text
);

--@postgresql
INSERT INTO vek_rename_carries (tbl, source, source_column, ref, loc, ctr, serial) VALUES
    ('regtfuregbank', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfudtls', 'regprocessing', 'vctrrefno', 'vprefno', 'cploccode', 'npctrid', NULL),
    ('regtfuregshareholders', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfubuslocdtls', 'regprocessing', 'vctrrefno', 'vrefno', 'cploccode', 'npctrid', NULL),
    ('regfufassets', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfustaff', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfuequip', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfufinstatus', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfufirmexp', 'regprocessing', 'vctrrefno', 'vprefno', 'cploccode', 'npctrid', NULL),
    ('regfuprojinsp', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfuoffnservice', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfureferees', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regfusemdtls', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regstaffpbdtls', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regstafftrgdet', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regstaffwrkexp', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regpbdtls', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regpbtrgdtls', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regpbworkexp', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regappinspection', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regappstatuses', 'regprocessing', 'vctrrefno', 'vdocrefno', 'cploccode', 'npctrid', 'npregprocid'),
    ('regaeiwrkloc', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regappchklstdtlsafterinsp', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', NULL, NULL),
    ('regfubankdtls', 'regprocessing', 'vctrrefno', 'vfkrefno', 'cploccode', 'npctrid', NULL),
    ('regctrstatuses', 'regcontractors', 'vpregnoid', 'vpregnoid', NULL, 'npctrid', NULL);

-- The rename carried: the rows of each table of the list, in its order, that carried the renamed row's
-- old value under its ties take its new one (a new value in other letters too). Runs as the owner, for
-- the renamed tables only.
--@postgresql
CREATE FUNCTION vek_rename_carried() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    o jsonb := to_jsonb(OLD);
    n jsonb := to_jsonb(NEW);
    c vek_rename_carries;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass AND TG_RELID IS DISTINCT FROM ''regcontractors''::regclass THEN
        RAISE EXCEPTION ''vek_rename_carried runs for the tables regProcessing and regContractors only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    FOR c IN SELECT * FROM vek_rename_carries r WHERE r.source = TG_TABLE_NAME
             AND (o ->> r.source_column) IS DISTINCT FROM (n ->> r.source_column) ORDER BY r.tbl LOOP
        EXECUTE format(''UPDATE %I SET %I = $1::{{CITEXT}} WHERE %I = $2::{{CITEXT}}'', c.tbl, c.ref, c.ref)
                || CASE WHEN c.loc IS NULL THEN '''' ELSE format('' AND %I = $3::{{CITEXT}}'', c.loc) END
                || CASE WHEN c.ctr IS NULL THEN '''' ELSE format('' AND %I = $4'', c.ctr) END
                || CASE WHEN c.serial IS NULL THEN '''' ELSE format('' AND %I = $5'', c.serial) END
            USING n ->> c.source_column, o ->> c.source_column, o ->> ''cploccode'', (o ->> ''npctrid'')::bigint,
                  (o ->> ''npregprocid'')::bigint;
    END LOOP;
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_rename_carried AFTER UPDATE OF vCtrRefNo ON regProcessing FOR EACH ROW
EXECUTE FUNCTION vek_rename_carried();

--@postgresql
CREATE TRIGGER vek_rename_carried AFTER UPDATE OF vpRegNoId ON regContractors FOR EACH ROW
EXECUTE FUNCTION vek_rename_carried();

-- A user's reference of another location's rows is the server's to carry: the rename's exception
-- stays on the application, the register and the firm profile only, which the rename still writes
-- as the user; of the firm profile he changes the category (stamped), no longer the reference.
--@postgresql
DO 'DECLARE
    t text;
BEGIN
    FOR t IN SELECT r.tbl FROM vek_rename_carries r WHERE r.tbl <> ''regfudtls'' ORDER BY r.tbl LOOP
        EXECUTE format(''DROP POLICY vek_renamed_elsewhere_update ON %I'', t);
        EXECUTE format(''DROP TRIGGER vek_row_renamed_elsewhere ON %I'', t);
    END LOOP;
END';

--@postgresql
DROP TRIGGER vek_row_renamed_elsewhere ON regfUDtls;

--@postgresql
CREATE TRIGGER vek_row_renamed_elsewhere BEFORE UPDATE ON regfUDtls FOR EACH ROW
EXECUTE FUNCTION vek_row_renamed_elsewhere('ncategoryid', 'vfkuserid', 'dlast_update_date');

-- What a user's transaction changed at another location: the applications and the register entries
-- it wrote, each by its location, contractor, type and serial. A row written as it was stored counts:
-- the same clerk's stamp of the same day is written again unchanged.
--@postgresql
CREATE TABLE vek_changed_elsewhere (
    xact XID8 NOT NULL,
    tbl text NOT NULL,
    loc text NOT NULL,
    npCtrId bigint,
    nTypeId bigint,
    npRegProcId bigint
);

--@postgresql
CREATE INDEX ix_vek_changed_elsewhere_xact ON vek_changed_elsewhere (xact, tbl);

-- Notes the changed row of another location than the user's for his transaction, once; the notes of
-- transactions that ended go (without waiting for one that another session is taking away). It runs as
-- the owner, so it asks the session's user whether he is held (no owner's function writes these
-- tables).
--@postgresql
CREATE FUNCTION vek_changed_elsewhere_noted() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    o jsonb := to_jsonb(OLD);
    here text;
    anywhere boolean;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass AND TG_RELID IS DISTINCT FROM ''regcontractors''::regclass THEN
        RAISE EXCEPTION ''vek_changed_elsewhere_noted runs for the tables regProcessing and regContractors only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    SELECT w.location::text, w.anywhere INTO here, anywhere FROM vek_writer() w;
    IF anywhere OR lower(OLD.cpLocCode::text) IS NOT DISTINCT FROM lower(here) THEN
        RETURN NULL;
    END IF;
    DELETE FROM vek_changed_elsewhere x WHERE x.ctid IN (SELECT y.ctid FROM vek_changed_elsewhere y
        WHERE y.xact <> pg_current_xact_id() FOR UPDATE SKIP LOCKED);
    INSERT INTO vek_changed_elsewhere (xact, tbl, loc, npCtrId, nTypeId, npRegProcId)
    SELECT pg_current_xact_id(), TG_TABLE_NAME, lower(COALESCE(OLD.cpLocCode::text, '''')), (o ->> ''npctrid'')::bigint,
           COALESCE(o ->> ''ntypeid'', o ->> ''nfktypeid'')::bigint, (o ->> ''npregprocid'')::bigint
    WHERE NOT EXISTS (SELECT 1 FROM vek_changed_elsewhere x WHERE x.xact = pg_current_xact_id()
                      AND x.tbl = TG_TABLE_NAME AND x.loc = lower(COALESCE(OLD.cpLocCode::text, ''''))
                      AND x.npCtrId IS NOT DISTINCT FROM (o ->> ''npctrid'')::bigint
                      AND x.nTypeId IS NOT DISTINCT FROM COALESCE(o ->> ''ntypeid'', o ->> ''nfktypeid'')::bigint
                      AND x.npRegProcId IS NOT DISTINCT FROM (o ->> ''npregprocid'')::bigint);
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_changed_elsewhere_noted AFTER UPDATE ON regProcessing FOR EACH ROW
EXECUTE FUNCTION vek_changed_elsewhere_noted();

--@postgresql
CREATE TRIGGER vek_changed_elsewhere_noted AFTER UPDATE ON regContractors FOR EACH ROW
EXECUTE FUNCTION vek_changed_elsewhere_noted();

-- At the commit of a user's transaction, each change of his of another location's application,
-- register entry or firm profile's category, judged against what is stored then and what the
-- transaction changed. It runs as the owner and asks the session's user whether he is held: of what
-- the owner's functions write in these tables (the firm profile's reference a rename carries) it
-- judges nothing.
--@postgresql
CREATE FUNCTION vek_changed_as_its_application() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    o jsonb := to_jsonb(OLD);
    n jsonb := to_jsonb(NEW);
    here text;
    anywhere boolean;
    p regProcessing;
    changed text[];
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass AND TG_RELID IS DISTINCT FROM ''regcontractors''::regclass
       AND TG_RELID IS DISTINCT FROM ''regfudtls''::regclass THEN
        RAISE EXCEPTION ''vek_changed_as_its_application runs for the tables regProcessing, regContractors and regfUDtls only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    SELECT w.location::text, w.anywhere INTO here, anywhere FROM vek_writer() w;
    IF anywhere OR lower(OLD.cpLocCode::text) IS NOT DISTINCT FROM lower(here) THEN
        RETURN NULL;
    END IF;
    changed := ARRAY(SELECT k FROM jsonb_object_keys(n) k WHERE n -> k IS DISTINCT FROM o -> k ORDER BY k);
    IF TG_TABLE_NAME = ''regprocessing'' THEN
        IF NOT changed && ARRAY[''nclassapproved'', ''dapproveddate''] THEN
            RETURN NULL;
        END IF;
        SELECT * INTO p FROM regProcessing a WHERE a.cpLocCode = OLD.cpLocCode AND a.npCtrId = (o ->> ''npctrid'')::bigint
            AND a.npRegProcId = (o ->> ''npregprocid'')::bigint;
        IF FOUND AND NOT EXISTS (
                SELECT 1 FROM regContractors c WHERE c.cpLocCode = p.cpLocCode AND c.npCtrId = p.npCtrId
                AND c.nfkTypeId = p.nTypeId AND c.nfkClassId = p.nClassApproved
                AND (NOT ''dapproveddate'' = ANY (changed) OR c.dYearOfReg = p.dApprovedDate)
                AND EXISTS (SELECT 1 FROM vek_changed_elsewhere x WHERE x.xact = pg_current_xact_id()
                            AND x.tbl = ''regcontractors'' AND x.loc = lower(c.cpLocCode::text)
                            AND x.npCtrId = c.npCtrId AND x.nTypeId IS NOT DISTINCT FROM c.nfkTypeId)) THEN
            RAISE EXCEPTION ''The approved class and date of the application % at % change from another location only with its registration, to the same class and date, as a rename of the application (Change of Basic Info) changes them.'',
                p.vCtrRefNo, p.cpLocCode USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
        END IF;
        RETURN NULL;
    END IF;
    IF TG_TABLE_NAME = ''regcontractors'' THEN
        IF NOT changed && ARRAY[''vpregnoid'', ''vctrname'', ''nfkcategoryid'', ''nfkclassid'', ''dyearofreg''] THEN
            RETURN NULL;
        END IF;
        IF NOT EXISTS (
                SELECT 1 FROM regProcessing a WHERE a.cpLocCode = OLD.cpLocCode AND a.npCtrId = (n ->> ''npctrid'')::bigint
                AND a.nTypeId = (n ->> ''nfktypeid'')::bigint AND a.nClassApproved = (n ->> ''nfkclassid'')::bigint
                AND (NOT ''vctrname'' = ANY (changed) OR btrim(a.vAppName::text)::{{CITEXT}} = btrim(n ->> ''vctrname'')::{{CITEXT}})
                AND (NOT ''nfkcategoryid'' = ANY (changed) OR a.nCategoryId IS NOT DISTINCT FROM (n ->> ''nfkcategoryid'')::bigint)
                AND (NOT ''dyearofreg'' = ANY (changed) OR a.dApprovedDate = (n ->> ''dyearofreg'')::date)
                AND EXISTS (SELECT 1 FROM vek_changed_elsewhere x WHERE x.xact = pg_current_xact_id()
                            AND x.tbl = ''regprocessing'' AND x.loc = lower(a.cpLocCode::text)
                            AND x.npCtrId = a.npCtrId AND x.npRegProcId = a.npRegProcId)) THEN
            RAISE EXCEPTION ''The registration % at % changes from another location only with its application''''s rename (Change of Basic Info), and only to what the application holds.'',
                o ->> ''vpregnoid'', OLD.cpLocCode USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
        END IF;
        RETURN NULL;
    END IF;
    IF NOT ''ncategoryid'' = ANY (changed) THEN
        RETURN NULL;
    END IF;
    IF NOT EXISTS (
            SELECT 1 FROM regProcessing a WHERE a.cpLocCode = OLD.cpLocCode AND a.npCtrId = (n ->> ''npctrid'')::bigint
            AND a.vCtrRefNo = (n ->> ''vprefno'')::{{CITEXT}}
            AND a.nCategoryId IS NOT DISTINCT FROM (n ->> ''ncategoryid'')::bigint
            AND EXISTS (SELECT 1 FROM vek_changed_elsewhere x WHERE x.xact = pg_current_xact_id()
                        AND x.tbl = ''regprocessing'' AND x.loc = lower(a.cpLocCode::text)
                        AND x.npCtrId = a.npCtrId AND x.npRegProcId = a.npRegProcId)) THEN
        RAISE EXCEPTION ''The firm profile of % at % changes from another location only with its application''''s rename (Change of Basic Info), and only to what the application holds.'',
            n ->> ''vprefno'', OLD.cpLocCode USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE CONSTRAINT TRIGGER vek_changed_as_its_application AFTER UPDATE ON regProcessing
DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
EXECUTE FUNCTION vek_changed_as_its_application();

--@postgresql
CREATE CONSTRAINT TRIGGER vek_changed_as_its_application AFTER UPDATE ON regContractors
DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
EXECUTE FUNCTION vek_changed_as_its_application();

--@postgresql
CREATE CONSTRAINT TRIGGER vek_changed_as_its_application AFTER UPDATE ON regfUDtls
DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
EXECUTE FUNCTION vek_changed_as_its_application();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_rename_carried() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_changed_elsewhere_noted() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_changed_as_its_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
