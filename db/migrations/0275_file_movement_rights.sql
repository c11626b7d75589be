-- On a shared server the file movement register's rights hold for every writer, not only for the
-- register's window: a user sends movements in his own name, changes the sending of a movement he
-- sent and the receipt of one he received, and removes only what he sent; a member of the file
-- movement supervisors' group may do all of it. The user is the security_users row of the login
-- role. Those who act as the table's owner (migrations, set-up, repairs) are not checked. On
-- SQLite one workstation keeps the database, and the window alone checks.

--@postgresql
CREATE FUNCTION vek_file_movement_rights() RETURNS trigger LANGUAGE plpgsql
SET search_path FROM CURRENT AS '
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
CREATE TRIGGER vek_file_movement_rights BEFORE INSERT OR UPDATE OR DELETE ON regFileMvmtDtls
FOR EACH ROW EXECUTE FUNCTION vek_file_movement_rights();
