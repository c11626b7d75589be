-- On an office server a user adds, changes and removes only rows of his own location on the tables
-- whose rows the windows show by location: the applications and every row that hangs on them, the
-- status history, the meetings and their decisions, the file movements, the register and its
-- status events, and the three rule tables kept per location (the reference-number definitions,
-- the class limits, the directors' minimum qualification). His location and his id are those of
-- his row of security_users, found by his login role: the server takes them from there, never
-- from what the program sends. Every row stays readable to every user: the lists and reports read
-- as before.
--
-- The masters the whole board shares (contractor types, classes, categories, statuses, documents,
-- qualifications, criteria and their weights, conditions, requirements, checklist definitions,
-- countries, regions) keep no such rule, though some carry the location of the clerk who saved
-- them last: their windows show and change every location's rows.
--
-- Two windows write another location's rows, and the rule names each and allows only that:
--   - the start's sweep of stale applications (MarkStaleApplications) gives a stale application of
--     any location its stale status, a row of the application's own location;
--   - Change of Basic Info (frmChangeInfo) renames an application of any location: it changes the
--     application's reference, name, category and classes (the approved class only of a registered
--     contractor), carries the new reference into the rows of the application, and the register's
--     number, name, category, class and year, with the status events that follow the number. Of
--     another location's row it changes those columns and no other.
-- Whoever belongs to the schema's owner group is not held, nor is what the owner's own functions
-- write.

-- The session's writer: the location and the user id of his row of security_users, and whether he
-- belongs to the owner group (who writes anywhere). The row security rules read it once per
-- statement.
--@postgresql
CREATE FUNCTION vek_writer() RETURNS TABLE (location {{CITEXT}}, user_id {{CITEXT}}, anywhere boolean)
LANGUAGE sql STABLE SECURITY DEFINER AS '
SELECT (SELECT u.cpLocCode FROM security_users u WHERE lower(u.name::text) = session_user::text),
       (SELECT u.name FROM security_users u WHERE lower(u.name::text) = session_user::text),
       pg_has_role(session_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = ''regprocessing''::regclass),
                   ''USAGE'')';

-- Whether the rules of the users hold the statement writing to the table: not for the owner
-- group's members, nor inside the owner's functions (the current user is then the owner).
--@postgresql
CREATE FUNCTION vek_rules_hold(p_table oid) RETURNS boolean LANGUAGE sql STABLE AS '
SELECT NOT pg_has_role(current_user, c.relowner, ''USAGE'') AND NOT pg_has_role(session_user, c.relowner, ''USAGE'')
FROM pg_class c WHERE c.oid = p_table';

-- Each table of the rule: read by all, written at the writer's location.
--@postgresql
DO 'DECLARE
    t text;
    own text := ''((SELECT w.anywhere FROM vek_writer() w) OR cpLocCode = (SELECT w.location FROM vek_writer() w))'';
BEGIN
    FOREACH t IN ARRAY ARRAY[''regprocessing'', ''regappstatuses'', ''regtfuregbank'', ''regfudtls'',
            ''regtfuregshareholders'', ''regfubuslocdtls'', ''regfufinstatus'', ''regfufassets'', ''regfuoffnservice'',
            ''regfustaff'', ''regfuequip'', ''regfureferees'', ''regfusemdtls'', ''regfufirmexp'', ''regfubankdtls'',
            ''regtempregctrprj'', ''regtempregothprjcont'', ''regtempregstaffreq'', ''regtempregeqpdet'',
            ''regtempregprofile'', ''regtempregfirmexp'', ''regpbdtls'', ''regpbtrgdtls'', ''regpbworkexp'',
            ''regstaffpbdtls'', ''regstafftrgdet'', ''regstaffwrkexp'', ''regappinspection'', ''regfuprojinsp'',
            ''regaeiwrkloc'', ''regappchklstdtls'', ''regappchklstdtlsafterinsp'', ''regfilemvmtdtls'', ''regmbmeet'',
            ''regmbmeetdtls'', ''regcontractors'', ''regctrstatuses'', ''tblcontrolid'', ''regclasslimit'',
            ''regdirmintechqlf''] LOOP
        EXECUTE format(''ALTER TABLE %I ENABLE ROW LEVEL SECURITY'', t);
        EXECUTE format(''CREATE POLICY vek_read ON %I FOR SELECT USING (true)'', t);
        EXECUTE format(''CREATE POLICY vek_own_location_insert ON %I FOR INSERT WITH CHECK %s'', t, own);
        -- Every row may be locked as read (a save reads what it checks FOR UPDATE); a changed row
        -- is one of the writer location.
        EXECUTE format(''CREATE POLICY vek_own_location_update ON %I FOR UPDATE USING (true) WITH CHECK %s'', t, own);
        EXECUTE format(''CREATE POLICY vek_own_location_delete ON %I FOR DELETE USING %s'', t, own);
    END LOOP;
END';

-- The stale sweep at start-up (MarkStaleApplications): the stale status of an application of any
-- location, as the sweep writes it: status 45 of an undecided application other than a temporary
-- registration, received more than a year ago (a day's leeway for the workstation's clock), not a
-- registered contractor under its id, name, type and class, with a status of another stage, the
-- row of its location, contractor, type and serial carrying its reference, amount 0 and "N/A".
--@postgresql
CREATE POLICY vek_stale_sweep_insert ON regAppStatuses FOR INSERT WITH CHECK (
    npStatusCode = 45 AND nAmount = 0 AND vRemarks = 'N/A'
    AND EXISTS (SELECT 1 FROM regProcessing a
                WHERE a.cpLocCode = regAppStatuses.cpLocCode AND a.npCtrId = regAppStatuses.npCtrId
                  AND a.npRegProcId = regAppStatuses.npRegProcId
                  AND a.npApplTypeId IS NOT DISTINCT FROM regAppStatuses.nfkApplID
                  AND a.vCtrRefNo = regAppStatuses.vDocRefNo
                  AND a.nClassApproved IS NULL AND a.npApplTypeId <> 13
                  AND a.dAppRecptDate < current_date - 364
                  AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId
                              AND b.npRegProcId = a.npRegProcId AND b.npStatusCode <> 45)
                  AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = a.npCtrId
                                  AND upper(trim(c.vCtrName)) = upper(trim(a.vAppName))
                                  AND c.nfkTypeId = COALESCE(a.nTypeId, 0)
                                  AND c.nfkClassId = COALESCE(a.nClassApplied, 0))));

-- Change of Basic Info (frmChangeInfo) at another location: the tables it renames in; the trigger
-- below holds such a change to what the rename writes.
--@postgresql
DO 'DECLARE
    t text;
    other text := ''(NOT ((SELECT w.anywhere FROM vek_writer() w) OR cpLocCode = (SELECT w.location FROM vek_writer() w)))'';
BEGIN
    FOREACH t IN ARRAY ARRAY[''regprocessing'', ''regappstatuses'', ''regtfuregbank'', ''regfudtls'',
            ''regtfuregshareholders'', ''regfubuslocdtls'', ''regfufinstatus'', ''regfufassets'', ''regfuoffnservice'',
            ''regfustaff'', ''regfuequip'', ''regfureferees'', ''regfusemdtls'', ''regfufirmexp'', ''regfubankdtls'',
            ''regpbdtls'', ''regpbtrgdtls'', ''regpbworkexp'', ''regstaffpbdtls'', ''regstafftrgdet'', ''regstaffwrkexp'',
            ''regappinspection'', ''regfuprojinsp'', ''regaeiwrkloc'', ''regappchklstdtlsafterinsp'', ''regcontractors'',
            ''regctrstatuses''] LOOP
        EXECUTE format(''CREATE POLICY vek_renamed_elsewhere_update ON %I FOR UPDATE USING (true) WITH CHECK %s'',
                       t, other);
    END LOOP;
END';

-- A user's change of a row keeps the row at its location; of another location's row he changes
-- only what Change of Basic Info writes there (the columns the trigger names), and that only as the
-- rename writes it: the approved class and its date of a registered application alone, the
-- register's class as its application's, the status events' number as the register's, the firm
-- profile's category as its application's.
--@postgresql
CREATE FUNCTION vek_row_renamed_elsewhere() RETURNS trigger LANGUAGE plpgsql AS '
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
        RAISE EXCEPTION ''A row of % stays at its location %.'', TG_TABLE_NAME, OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    SELECT w.location INTO here FROM vek_writer() w;
    IF OLD.cpLocCode = here THEN
        RETURN NEW;
    END IF;
    n := to_jsonb(NEW);
    o := to_jsonb(OLD);
    changed := ARRAY(SELECT k FROM jsonb_object_keys(n) k WHERE n -> k IS DISTINCT FROM o -> k ORDER BY k);
    IF NOT changed <@ TG_ARGV THEN
        RAISE EXCEPTION ''A row of % at % is changed from another location only as a rename of its application (Change of Basic Info) changes it: not %.'',
            TG_TABLE_NAME, OLD.cpLocCode,
            array_to_string(ARRAY(SELECT c FROM unnest(changed) c WHERE c <> ALL (TG_ARGV)), '', '')
            USING ERRCODE = ''42501'';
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

-- The columns Change of Basic Info writes in each table, in the order its rename writes them.
--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            (''regprocessing'', ARRAY[''vctrrefno'', ''vappname'', ''ncategoryid'', ''nclassapplied'', ''nclassapproved'',
                                    ''dapproveddate'', ''vfkuserid'', ''dlast_update_date'']),
            (''regtfuregbank'', ARRAY[''vfkrefno'']), (''regfudtls'', ARRAY[''vprefno'', ''ncategoryid'', ''vfkuserid'', ''dlast_update_date'']),
            (''regtfuregshareholders'', ARRAY[''vfkrefno'']), (''regfubuslocdtls'', ARRAY[''vrefno'']),
            (''regfufassets'', ARRAY[''vfkrefno'']), (''regfustaff'', ARRAY[''vfkrefno'']), (''regfuequip'', ARRAY[''vfkrefno'']),
            (''regfufinstatus'', ARRAY[''vfkrefno'']), (''regfufirmexp'', ARRAY[''vprefno'']),
            (''regfuprojinsp'', ARRAY[''vfkrefno'']), (''regfuoffnservice'', ARRAY[''vfkrefno'']),
            (''regfureferees'', ARRAY[''vfkrefno'']), (''regfusemdtls'', ARRAY[''vfkrefno'']),
            (''regstaffpbdtls'', ARRAY[''vfkrefno'']), (''regstafftrgdet'', ARRAY[''vfkrefno'']),
            (''regstaffwrkexp'', ARRAY[''vfkrefno'']), (''regpbdtls'', ARRAY[''vfkrefno'']), (''regpbtrgdtls'', ARRAY[''vfkrefno'']),
            (''regpbworkexp'', ARRAY[''vfkrefno'']), (''regappinspection'', ARRAY[''vfkrefno'']),
            (''regappstatuses'', ARRAY[''vdocrefno'']), (''regaeiwrkloc'', ARRAY[''vfkrefno'']),
            (''regappchklstdtlsafterinsp'', ARRAY[''vfkrefno'']), (''regfubankdtls'', ARRAY[''vfkrefno'']),
            (''regcontractors'', ARRAY[''vpregnoid'', ''nfkcategoryid'', ''nfkclassid'', ''vctrname'', ''dyearofreg'']),
            (''regctrstatuses'', ARRAY[''vpregnoid''])) AS v(t, kept) LOOP
        EXECUTE format(''CREATE TRIGGER vek_row_renamed_elsewhere BEFORE UPDATE ON %I FOR EACH ROW EXECUTE FUNCTION vek_row_renamed_elsewhere(%s)'',
                       r.t, array_to_string(ARRAY(SELECT quote_literal(k) FROM unnest(r.kept) k), '', ''));
    END LOOP;
END';

-- A row of an application takes a new reference only as its application's rename gives it: the
-- reference of an application of the row's location (and of its contractor and serial, where the
-- row names them). A rename writes the application first; no user leaves a row under a reference
-- no application carries.
--@postgresql
CREATE FUNCTION vek_reference_carried() RETURNS trigger LANGUAGE plpgsql AS '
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
        RAISE EXCEPTION ''A row of % takes the reference of its application only: no application at % carries %.'',
            TG_TABLE_NAME, NEW.cpLocCode, quote_nullable(reference) USING ERRCODE = ''42501'';
    END IF;
    RETURN NEW;
END';

-- The reference column of each table a rename writes, and the columns of its contractor and serial.
--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            (''regtfuregbank'', ''vfkrefno'', ''npctrid'', ''''), (''regfudtls'', ''vprefno'', ''npctrid'', ''''),
            (''regtfuregshareholders'', ''vfkrefno'', ''npctrid'', ''''), (''regfubuslocdtls'', ''vrefno'', ''npctrid'', ''''),
            (''regfufassets'', ''vfkrefno'', ''npctrid'', ''''), (''regfustaff'', ''vfkrefno'', ''npctrid'', ''''),
            (''regfuequip'', ''vfkrefno'', ''npctrid'', ''''), (''regfufinstatus'', ''vfkrefno'', ''npctrid'', ''''),
            (''regfufirmexp'', ''vprefno'', ''npctrid'', ''''), (''regfuprojinsp'', ''vfkrefno'', ''npctrid'', ''''),
            (''regfuoffnservice'', ''vfkrefno'', ''npctrid'', ''''), (''regfureferees'', ''vfkrefno'', ''npctrid'', ''''),
            (''regfusemdtls'', ''vfkrefno'', ''npctrid'', ''''), (''regstaffpbdtls'', ''vfkrefno'', ''npctrid'', ''''),
            (''regstafftrgdet'', ''vfkrefno'', ''npctrid'', ''''), (''regstaffwrkexp'', ''vfkrefno'', ''npctrid'', ''''),
            (''regpbdtls'', ''vfkrefno'', ''npctrid'', ''''), (''regpbtrgdtls'', ''vfkrefno'', ''npctrid'', ''''),
            (''regpbworkexp'', ''vfkrefno'', ''npctrid'', ''''), (''regappinspection'', ''vfkrefno'', ''npctrid'', ''''),
            (''regappstatuses'', ''vdocrefno'', ''npctrid'', ''npregprocid''), (''regaeiwrkloc'', ''vfkrefno'', ''npctrid'', ''''),
            (''regappchklstdtlsafterinsp'', ''vfkrefno'', '''', ''''), (''regfubankdtls'', ''vfkrefno'', ''npctrid'', ''''))
            AS v(t, ref, ctr, serial) LOOP
        EXECUTE format(''CREATE TRIGGER vek_reference_carried BEFORE UPDATE OF %I ON %I FOR EACH ROW EXECUTE FUNCTION vek_reference_carried(%L, %L, %L)'',
                       r.ref, r.t, r.ref, r.ctr, r.serial);
    END LOOP;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_writer() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_rules_hold(oid) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_row_renamed_elsewhere() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_carried() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
