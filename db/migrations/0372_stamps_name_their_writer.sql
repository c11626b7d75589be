-- On an office server the user a row's stamp names is the user who wrote it: a user's new row
-- carries his own id in its stamp column, and a change of his that writes the stamp writes his
-- own id (user ids compare trimmed and without regard to letter case, as a user id names his login
-- role). A change that leaves the stamp as it was stored is not refused: a rename carries a
-- reference into rows without stamping them again, and so does the owner's trigger that moves a
-- file with its application. Whoever belongs to the schema's owner group is not held, nor is what
-- the owner's own functions write.

--@postgresql
CREATE FUNCTION vek_stamp_names_writer() RETURNS trigger LANGUAGE plpgsql AS '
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
    RAISE EXCEPTION ''A row of % is stamped with the user who writes it: % names another.'', TG_TABLE_NAME,
        quote_nullable(stamp) USING ERRCODE = ''42501'';
END';

-- Every table a user writes whose rows carry the writer's id, with the column that carries it.
--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            (''regaeiwrkloc'', ''vfkuserid''), (''regafterinspcritgrpdtl'', ''vfkuserid''),
            (''regappchklstdtls'', ''vfkuserid''), (''regappchklstdtlsafterinsp'', ''vfkuserid''),
            (''regappinspection'', ''vfkuserid''), (''regappstatuses'', ''vfkuserid''), (''regappltypes'', ''vfkuserid''),
            (''regchecklist'', ''vfkuserid''), (''regchecklistdtl'', ''vfkuserid''), (''regclasslimit'', ''vfkuserid''),
            (''regcontrcat'', ''vfkuserid''), (''regcontrclass'', ''vfkuserid''), (''regcontrtypes'', ''vfkuserid''),
            (''regcritgrpdtl'', ''vfkuserid''), (''regcritgrpmstr'', ''vfkuserid''), (''regctrstatusmaster'', ''vfkuserid''),
            (''regctrstatuses'', ''vfkuserid''), (''regdirmintechqlf'', ''vfkuserid''), (''regdoctypes'', ''vfkuserid''),
            (''regfubankdtls'', ''vfkuserid''), (''regfubuslocdtls'', ''nfkuserid''), (''regfuequip'', ''vfkuserid''),
            (''regfufassets'', ''vfkuserid''), (''regfufinstatus'', ''vfkuserid''), (''regfufirmexp'', ''vfkuserid''),
            (''regfuoffnservice'', ''vfkuserid''), (''regfuprojinsp'', ''vfkuserid''), (''regfureferees'', ''vfkuserid''),
            (''regfusemdtls'', ''vfkuserid''), (''regfustaff'', ''vkfuserid''), (''regfilemvmtdtls'', ''vfkuserid''),
            (''regfinexpreq'', ''vfkuserid''), (''regindexp'', ''vfkuserid''), (''regmbmeet'', ''vfkuserid''),
            (''regmbmeetdtls'', ''vfkuserid''), (''regmstatus'', ''vfkuserid''), (''regmincritwghtdtls'', ''vfkuserid''),
            (''regmincritwghts'', ''vfkuserid''), (''regmincritwtexp'', ''vfkuserid''), (''regmincritwtqual'', ''vfkuserid''),
            (''regpbdtls'', ''vfkuserid''), (''regpbtrgdtls'', ''vfkuserid''), (''regpbworkexp'', ''vfkuserid''),
            (''regprocessing'', ''vfkuserid''), (''regprofessional_qualif'', ''vfkuserid''), (''regstaffpbdtls'', ''vfkuserid''),
            (''regstafftrgdet'', ''vfkuserid''), (''regstaffwrkexp'', ''vfkuserid''), (''regstatus'', ''vfkuserid''),
            (''regtfuregshareholders'', ''vfkuserid''), (''regtfuregbank'', ''vfkuserid''), (''regtempregctrprj'', ''vfkuserid''),
            (''regtempregeqpdet'', ''vfkuserid''), (''regtempregfirmexp'', ''vfkuserid''),
            (''regtempregothprjcont'', ''vfkuserid''), (''regtempregstaffreq'', ''vfkuserid''),
            (''regtempregprofile'', ''vfkuserid''), (''regfudtls'', ''vfkuserid''), (''region'', ''user_id''),
            (''tblcontrolid'', ''vfkuserid'')) AS v(t, stamp) LOOP
        EXECUTE format(''CREATE TRIGGER vek_stamp_names_writer BEFORE INSERT OR UPDATE ON %I FOR EACH ROW EXECUTE FUNCTION vek_stamp_names_writer(%L)'',
                       r.t, r.stamp);
    END LOOP;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_stamp_names_writer() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
