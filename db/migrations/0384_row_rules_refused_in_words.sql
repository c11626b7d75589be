-- The refusals of the row rules in words a clerk can read: they name the location, the
-- application, the reference or the user, never a table or a column, which go into the refusal's
-- detail for the administrator. The rules themselves are as before (0370, 0372).

--@postgresql
CREATE OR REPLACE FUNCTION vek_row_renamed_elsewhere() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    here {{CITEXT}};
    changed text[];
    n jsonb;
    o jsonb;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_row_renamed_elsewhere runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NEW;
    END IF;
    IF NEW.cpLocCode::text IS DISTINCT FROM OLD.cpLocCode::text THEN
        RAISE EXCEPTION ''A record stays at its location %.'', OLD.cpLocCode
            USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
    END IF;
    SELECT w.location INTO here FROM vek_writer() w;
    IF OLD.cpLocCode = here THEN
        RETURN NEW;
    END IF;
    n := to_jsonb(NEW);
    o := to_jsonb(OLD);
    changed := ARRAY(SELECT k FROM jsonb_object_keys(n) k WHERE n -> k IS DISTINCT FROM o -> k ORDER BY k);
    IF NOT changed <@ TG_ARGV THEN
        RAISE EXCEPTION ''A record at % is changed from another location only as a rename of its application (Change of Basic Info) changes it.'',
            OLD.cpLocCode USING ERRCODE = ''42501'', DETAIL = format(''Table: %s; not renamed: %s'', TG_TABLE_NAME,
            array_to_string(ARRAY(SELECT c FROM unnest(changed) c WHERE c <> ALL (TG_ARGV)), '', ''));
    END IF;
    IF TG_TABLE_NAME = ''regprocessing'' AND (''nclassapproved'' = ANY (changed) OR ''dapproveddate'' = ANY (changed))
       AND NOT (n ->> ''nclassapproved'' IS NOT NULL
                AND EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = (o ->> ''npctrid'')::bigint
                            AND c.nfkTypeId = (o ->> ''ntypeid'')::bigint
                            AND c.nfkClassId = (o ->> ''nclassapproved'')::bigint)) THEN
        RAISE EXCEPTION ''The application % at % is not a registered contractor: its approved class is the board''''s to give, at its location.'',
            o ->> ''vctrrefno'', OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    IF TG_TABLE_NAME = ''regcontractors''
       AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.npCtrId = (n ->> ''npctrid'')::bigint
                       AND p.nTypeId = (n ->> ''nfktypeid'')::bigint
                       AND p.nClassApproved = (n ->> ''nfkclassid'')::bigint) THEN
        RAISE EXCEPTION ''The register of % at % follows an application of its contractor, type and class only.'',
            o ->> ''vpregnoid'', OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    IF TG_TABLE_NAME = ''regctrstatuses''
       AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = (n ->> ''npctrid'')::bigint
                       AND c.vpRegNoId = (n ->> ''vpregnoid'')::{{CITEXT}}) THEN
        RAISE EXCEPTION ''A status event at % follows the number of its contractor''''s register only: % is not it.'',
            OLD.cpLocCode, n ->> ''vpregnoid'' USING ERRCODE = ''42501'';
    END IF;
    IF TG_TABLE_NAME = ''regfudtls'' AND ''ncategoryid'' = ANY (changed)
       AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = OLD.cpLocCode
                       AND p.npCtrId = (n ->> ''npctrid'')::bigint AND p.vCtrRefNo = (n ->> ''vprefno'')::{{CITEXT}}
                       AND p.nCategoryId IS NOT DISTINCT FROM (n ->> ''ncategoryid'')::bigint) THEN
        RAISE EXCEPTION ''The firm profile of % at % takes the category of its application only.'',
            n ->> ''vprefno'', OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    RETURN NEW;
END';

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
CREATE OR REPLACE FUNCTION vek_stamp_names_writer() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    stamp text := to_jsonb(NEW) ->> TG_ARGV[0];
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_stamp_names_writer runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF lower(btrim(stamp)) = session_user::text
       OR (TG_OP = ''UPDATE'' AND stamp IS NOT DISTINCT FROM to_jsonb(OLD) ->> TG_ARGV[0])
       OR NOT vek_rules_hold(TG_RELID) THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION ''A record is stamped with the user who writes it: % names another.'',
        quote_nullable(stamp) USING ERRCODE = ''42501'', DETAIL = ''Table: '' || TG_TABLE_NAME;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_row_renamed_elsewhere() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_carried() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_stamp_names_writer() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
