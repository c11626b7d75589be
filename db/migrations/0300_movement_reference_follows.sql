-- The change of a contractor's basic information renames an application's reference, and the file's
-- movements keep the file under that reference: any user with the registration right may let a
-- movement's reference follow its application, and change nothing else about the movement. The
-- reference follows only an application renamed in the same location: the new reference is an
-- application's there and the old one no longer is (the application row is renamed first). Every
-- other rule of the movement rights stays as it was.

--@postgresql
CREATE OR REPLACE FUNCTION vek_file_movement_rights() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    base text := lower(current_database());
    me bigint;
    sending boolean;
    receipt boolean;
BEGIN
    IF pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'')
       OR EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = base || ''_fmsupervisor''
                  AND pg_has_role(session_user, g.oid, ''MEMBER'')) THEN
        RETURN CASE WHEN TG_OP = ''DELETE'' THEN OLD ELSE NEW END;
    END IF;
    IF TG_OP = ''UPDATE'' AND NEW.vRefNo IS DISTINCT FROM OLD.vRefNo
       AND (to_jsonb(NEW) - ''vrefno'') = (to_jsonb(OLD) - ''vrefno'')
       AND EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = base || ''_reg''
                   AND pg_has_role(session_user, g.oid, ''MEMBER''))
       AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = NEW.vRefNo)
       AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = OLD.cpLocCode
                       AND p.vCtrRefNo = OLD.vRefNo) THEN
        RETURN NEW;
    END IF;
    SELECT u.cEmp_Code INTO me FROM security_users u WHERE lower(u.name::text) = session_user::text;
    IF TG_OP = ''INSERT'' THEN
        IF me IS NULL OR NEW.nfkSenderId IS DISTINCT FROM me THEN
            RAISE EXCEPTION ''A movement is sent in the name of the user who sends it.''
                USING ERRCODE = ''42501'';
        END IF;
        RETURN NEW;
    END IF;
    IF TG_OP = ''DELETE'' THEN
        IF me IS NULL OR OLD.nfkSenderId IS DISTINCT FROM me THEN
            RAISE EXCEPTION ''Only the sender of a movement may remove it.'' USING ERRCODE = ''42501'';
        END IF;
        RETURN OLD;
    END IF;
    IF NEW.npFileMvmtId IS DISTINCT FROM OLD.npFileMvmtId OR NEW.nfkSenderId IS DISTINCT FROM OLD.nfkSenderId
       OR NEW.cpLocCode IS DISTINCT FROM OLD.cpLocCode OR NEW.vRefNo IS DISTINCT FROM OLD.vRefNo
       OR NEW.nDocumentID IS DISTINCT FROM OLD.nDocumentID THEN
        RAISE EXCEPTION ''Only the file movement supervisor changes the sender or the file of a movement.''
            USING ERRCODE = ''42501'';
    END IF;
    sending := NEW.dSent_Date IS DISTINCT FROM OLD.dSent_Date
        OR btrim(NEW.vSenderRemarks::text) IS DISTINCT FROM btrim(OLD.vSenderRemarks::text)
        OR NEW.nfkSentto IS DISTINCT FROM OLD.nfkSentto;
    receipt := NEW.dRecd_Date IS DISTINCT FROM OLD.dRecd_Date
        OR COALESCE(btrim(NEW.vRemarks::text), ''NA'') IS DISTINCT FROM COALESCE(btrim(OLD.vRemarks::text), ''NA'');
    IF me IS NULL OR (OLD.nfkSenderId IS DISTINCT FROM me AND OLD.nfkSentto IS DISTINCT FROM me)
       OR (sending AND OLD.nfkSenderId IS DISTINCT FROM me) OR (receipt AND OLD.nfkSentto IS DISTINCT FROM me) THEN
        RAISE EXCEPTION ''Only the sender changes the sending of a movement, and only its receiver the receipt.''
            USING ERRCODE = ''42501'';
    END IF;
    RETURN NEW;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_file_movement_rights() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
