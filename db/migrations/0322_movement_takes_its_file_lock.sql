-- A movement is filed under its reference as a rename takes it: under the lock of that file (0310,
-- 0321), so that a movement filed while another session's rename of the reference is open waits for
-- the rename, and one filed first is seen by the rename and follows it. After the wait a user files
-- a movement only under a reference an application carries in the movement's location, read as
-- committed then: a movement never stays behind on a reference its application has left.
-- A change of a movement's file takes the locks of both files. The owner is not held to the rule,
-- and a movement that follows its application's rename (moved by the owner's trigger, which holds
-- both locks already) neither waits nor is judged again.

--@postgresql
CREATE FUNCTION vek_movement_filed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    trusted boolean := pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'');
BEGIN
    IF TG_OP = ''UPDATE'' AND NEW.cpLocCode::text IS NOT DISTINCT FROM OLD.cpLocCode::text
       AND NEW.vRefNo::text IS NOT DISTINCT FROM OLD.vRefNo::text THEN
        RETURN NEW;
    END IF;
    IF trusted AND NOT pg_has_role(session_user, current_user, ''USAGE'') THEN
        RETURN NEW;
    END IF;
    PERFORM vek_lock_names(ARRAY(SELECT DISTINCT ''file:'' || lower(l::text) || ''/'' || lower(r::text)
        FROM (VALUES (NEW.cpLocCode, NEW.vRefNo), (CASE WHEN TG_OP = ''UPDATE'' THEN OLD.cpLocCode END,
                      CASE WHEN TG_OP = ''UPDATE'' THEN OLD.vRefNo END)) v(l, r)
        WHERE l IS NOT NULL AND r IS NOT NULL ORDER BY 1));
    IF NOT trusted THEN
        IF current_setting(''transaction_isolation'') NOT IN (''read committed'', ''read uncommitted'') THEN
            RAISE EXCEPTION ''A movement is filed only in a read committed transaction (the database''''s default), which sees what other users have renamed meanwhile.''
                USING ERRCODE = ''42501'';
        END IF;
        IF NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = NEW.vRefNo) THEN
            RAISE EXCEPTION ''No application at % carries the reference %: a movement is filed only under the reference of its application.'',
                NEW.cpLocCode, NEW.vRefNo USING ERRCODE = ''42501'';
        END IF;
    END IF;
    RETURN NEW;
END';

--@postgresql
CREATE TRIGGER vek_movement_filed BEFORE INSERT OR UPDATE OF cpLocCode, vRefNo ON regFileMvmtDtls
FOR EACH ROW EXECUTE FUNCTION vek_movement_filed();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_movement_filed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
