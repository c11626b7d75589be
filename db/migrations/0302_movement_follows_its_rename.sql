-- A file's movements follow its application only as part of the application's rename: the rename
-- of an application's reference records, for the transaction that makes it, the application and
-- its old and new reference; a user with the registration right may then move the movements of
-- the old reference in that location, all of them in one statement, to the new one, as long as the
-- renamed application alone carries the new reference there and none the old. The new reference
-- must have been a file of nobody (no other application, no movement) when the application took
-- it, and an application whose file followed it is not renamed again in the same transaction. The
-- movement that follows is stamped with the user who moved it and the day. Who may not follow a
-- rename changes the file of a movement only as its supervisor or the table's owner.
-- The record of the renames is written and read only by the functions below, which run as the
-- schema's owner: no user reads or writes it.

--@postgresql
CREATE TABLE vek_reference_renames (
    xact XID8 NOT NULL,
    cpLocCode TEXT NOT NULL,
    npCtrId BIGINT NOT NULL,
    npRegProcId BIGINT NOT NULL,
    vOldRefNo TEXT NOT NULL,
    vNewRefNo TEXT NOT NULL,
    bFresh BOOLEAN NOT NULL,
    bFollowed BOOLEAN NOT NULL DEFAULT false
);

--@postgresql
CREATE INDEX ix_vek_reference_renames_xact ON vek_reference_renames (xact);

--@postgresql
ALTER TABLE vek_table_rights DROP CONSTRAINT IF EXISTS ck_vek_table_rights_user_rights;

--@postgresql
ALTER TABLE vek_table_rights ADD CONSTRAINT ck_vek_table_rights_user_rights
    CHECK (user_rights IN ('read', 'users', 'keeper', 'none'));

--@postgresql
INSERT INTO vek_table_rights (table_name, user_rights) VALUES ('vek_reference_renames', 'none');

--@postgresql
CREATE FUNCTION vek_reference_renamed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
BEGIN
    DELETE FROM vek_reference_renames
        WHERE xact <> pg_current_xact_id() AND pg_xact_status(xact) IS DISTINCT FROM ''in progress'';
    IF EXISTS (SELECT 1 FROM vek_reference_renames r WHERE r.xact = pg_current_xact_id() AND r.bFollowed
               AND lower(r.cpLocCode) = lower(OLD.cpLocCode::text)
               AND lower(r.vNewRefNo) = lower(OLD.vCtrRefNo::text)) THEN
        RAISE EXCEPTION ''The file of % followed its application in this transaction: the application is not renamed again in it.'',
            OLD.vCtrRefNo USING ERRCODE = ''42501'';
    END IF;
    IF OLD.cpLocCode IS NOT NULL AND OLD.vCtrRefNo IS NOT NULL AND NEW.vCtrRefNo IS NOT NULL
       AND lower(OLD.cpLocCode::text) = lower(NEW.cpLocCode::text) THEN
        INSERT INTO vek_reference_renames (xact, cpLocCode, npCtrId, npRegProcId, vOldRefNo, vNewRefNo, bFresh)
        VALUES (pg_current_xact_id(), NEW.cpLocCode::text, NEW.npCtrId, NEW.npRegProcId, OLD.vCtrRefNo::text,
                NEW.vCtrRefNo::text,
                NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode
                            AND p.vCtrRefNo = NEW.vCtrRefNo
                            AND NOT (p.npCtrId = NEW.npCtrId AND p.npRegProcId = NEW.npRegProcId))
                AND NOT EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = NEW.cpLocCode
                                AND m.vRefNo = NEW.vCtrRefNo));
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_reference_renamed AFTER UPDATE OF vCtrRefNo ON regProcessing
FOR EACH ROW WHEN (OLD.vCtrRefNo IS DISTINCT FROM NEW.vCtrRefNo) EXECUTE FUNCTION vek_reference_renamed();

-- Whether a movement of the old reference in the location may follow to the new one in this
-- transaction (and notes that one did).
--@postgresql
CREATE FUNCTION vek_movement_follows(p_location text, p_old text, p_new text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER AS '
BEGIN
    UPDATE vek_reference_renames r SET bFollowed = true
    WHERE r.xact = pg_current_xact_id() AND r.bFresh AND lower(r.cpLocCode) = lower(p_location)
      AND lower(r.vOldRefNo) = lower(p_old) AND lower(r.vNewRefNo) = lower(p_new)
      AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.npCtrId = r.npCtrId AND p.npRegProcId = r.npRegProcId
                  AND lower(p.cpLocCode::text) = lower(r.cpLocCode) AND lower(p.vCtrRefNo::text) = lower(r.vNewRefNo))
      AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE lower(p.cpLocCode::text) = lower(r.cpLocCode)
                      AND lower(p.vCtrRefNo::text) = lower(r.vNewRefNo)
                      AND NOT (p.npCtrId = r.npCtrId AND p.npRegProcId = r.npRegProcId))
      AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE lower(p.cpLocCode::text) = lower(r.cpLocCode)
                      AND lower(p.vCtrRefNo::text) = lower(r.vOldRefNo));
    RETURN FOUND;
END';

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
       AND (to_jsonb(NEW) - ''vrefno'' - ''vfkuserid'' - ''dlast_update_date'')
           = (to_jsonb(OLD) - ''vrefno'' - ''vfkuserid'' - ''dlast_update_date'')
       AND EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = base || ''_reg''
                   AND pg_has_role(session_user, g.oid, ''MEMBER''))
       AND vek_movement_follows(OLD.cpLocCode::text, OLD.vRefNo::text, NEW.vRefNo::text) THEN
        NEW.vfkUserId := COALESCE((SELECT u.name FROM security_users u WHERE lower(u.name::text) = session_user::text),
                                  session_user::text);
        NEW.dLast_Update_date := current_date;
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

-- A file follows its application whole: a statement that moved movements of a reference in a
-- location leaves none behind there, unless its user may change the file of any movement.
--@postgresql
CREATE FUNCTION vek_file_follows_whole() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    base text := lower(current_database());
BEGIN
    IF pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'')
       OR EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = base || ''_fmsupervisor''
                  AND pg_has_role(session_user, g.oid, ''MEMBER'')) THEN
        RETURN NULL;
    END IF;
    IF EXISTS (SELECT 1 FROM moved_old o JOIN moved_new n ON n.npFileMvmtId = o.npFileMvmtId
               WHERE n.vRefNo IS DISTINCT FROM o.vRefNo
                 AND EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = o.cpLocCode
                             AND m.vRefNo = o.vRefNo)) THEN
        RAISE EXCEPTION ''A file''''s movements follow its application all together: movements of the old reference would be left behind.''
            USING ERRCODE = ''42501'';
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_file_follows_whole AFTER UPDATE ON regFileMvmtDtls
REFERENCING OLD TABLE AS moved_old NEW TABLE AS moved_new
FOR EACH STATEMENT EXECUTE FUNCTION vek_file_follows_whole();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_file_movement_rights() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_reference_renamed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_movement_follows(text, text, text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_file_follows_whole() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
