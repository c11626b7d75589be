-- A file's movements follow their application by the database's own hand: the statement that
-- renames an application's reference (or moves it to another location) moves the movements filed
-- under the old reference there with it, stamped with the day. On PostgreSQL nobody but the file
-- movement supervisors and the tables' owner writes a movement's file (its location and reference)
-- or an application's key (its location, contractor id, serial and type): column rights, which
-- vek_kept_columns lists for the grants. What a clerk's rename did is no longer recorded and judged
-- afterwards, so the record of renames and the functions that read it go.

--@postgresql
DROP TRIGGER IF EXISTS vek_file_follows_whole ON regFileMvmtDtls;

--@postgresql
DROP FUNCTION IF EXISTS vek_file_follows_whole();

--@postgresql
DROP TRIGGER IF EXISTS vek_reference_renamed ON regProcessing;

--@postgresql
DROP FUNCTION IF EXISTS vek_reference_renamed();

--@postgresql
DROP FUNCTION IF EXISTS vek_movement_follows(text, text, text);

--@postgresql
DROP TABLE IF EXISTS vek_reference_renames;

--@postgresql
DELETE FROM vek_table_rights WHERE table_name = 'vek_reference_renames';

-- The movement rights as they were before renames were recorded: the file of a movement is no
-- user's to change, and the column rights below keep it so; the owner and the supervisors pass.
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

-- The columns of the tables users write that only the owner, or the group named, may change:
-- users get the right to update every other column. A movement's file is the supervisors'; an
-- application's key, and the type that decides whether it shares its reference, the owner's.
--@postgresql
CREATE TABLE vek_kept_columns (
    table_name VARCHAR(63) NOT NULL,
    column_name VARCHAR(63) NOT NULL,
    writers VARCHAR(20) NOT NULL CHECK (writers IN ('owner', 'fmsupervisor')),
    PRIMARY KEY (table_name, column_name)
);

--@postgresql
INSERT INTO vek_kept_columns (table_name, column_name, writers) VALUES
    ('regprocessing', 'cploccode', 'owner'), ('regprocessing', 'npctrid', 'owner'),
    ('regprocessing', 'npregprocid', 'owner'), ('regprocessing', 'npappltypeid', 'owner'),
    ('regfilemvmtdtls', 'npfilemvmtid', 'owner'), ('regfilemvmtdtls', 'cploccode', 'fmsupervisor'),
    ('regfilemvmtdtls', 'vrefno', 'fmsupervisor');

-- The fixed codes' guard is read by users and written by the owner alone ('fixed').
--@postgresql
ALTER TABLE vek_table_rights DROP CONSTRAINT IF EXISTS ck_vek_table_rights_user_rights;

--@postgresql
ALTER TABLE vek_table_rights ADD CONSTRAINT ck_vek_table_rights_user_rights
    CHECK (user_rights IN ('read', 'users', 'keeper', 'none', 'fixed'));

--@postgresql
INSERT INTO vek_table_rights (table_name, user_rights) VALUES ('vekfixedcodes', 'fixed'), ('vek_kept_columns', 'none');

-- What follows an application's new reference or location, and the rules a user's change of an
-- application's reference keeps on the server (the owner is not held to them, but his renames take
-- the file along too):
--   - a rename takes no reference another application carries in the location, and none under
--     which movements are filed there: it never joins two files (an upgrading and a review share
--     their contractor's registration number, the reference of his first registration, and the
--     intake may give two applications one reference where two definitions of reference numbers
--     give the same number: neither a key nor a rename parts them);
--   - an upgrading's or review's reference, its contractor's registration number, is not renamed
--     by itself, nor a reference another application still carries in the location: the file
--     stays whole with the applications that share it;
--   - a new application takes no reference under which movements are filed in its location
--     unless an application of its contractor carries it (an upgrading of a registered
--     contractor), and an upgrading or review none that another contractor's application carries;
--   - the rename runs in a read committed transaction, so that what it checks is what other
--     sessions have committed; renames and new applications that touch one reference of a
--     location go one at a time (a transaction-level lock on that reference only), so that two
--     renames onto one reference at once find each other.
-- The movements of the old reference then follow in the same statement, stamped with the user and
-- the day, whatever the user may write himself.
--@postgresql
CREATE FUNCTION vek_file_follows_application() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    trusted boolean := pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'');
    new_key bigint := hashtextextended(''file:'' || lower(NEW.cpLocCode::text) || ''/'' || lower(NEW.vCtrRefNo::text), 0);
    old_key bigint;
    renamed boolean := false;
BEGIN
    IF TG_OP = ''UPDATE'' THEN
        old_key := hashtextextended(''file:'' || lower(OLD.cpLocCode::text) || ''/'' || lower(OLD.vCtrRefNo::text), 0);
        renamed := lower(OLD.cpLocCode::text) IS DISTINCT FROM lower(NEW.cpLocCode::text)
            OR lower(OLD.vCtrRefNo::text) IS DISTINCT FROM lower(NEW.vCtrRefNo::text);
    END IF;
    PERFORM pg_advisory_xact_lock(LEAST(old_key, new_key));
    IF old_key <> new_key THEN
        PERFORM pg_advisory_xact_lock(GREATEST(old_key, new_key));
    END IF;
    IF NOT trusted AND (TG_OP = ''INSERT'' OR renamed) THEN
        IF current_setting(''transaction_isolation'') NOT IN (''read committed'', ''read uncommitted'') THEN
            RAISE EXCEPTION ''An application''''s reference is given or changed only in a read committed transaction (the database''''s default), which sees what other users have filed meanwhile.''
                USING ERRCODE = ''42501'';
        END IF;
        IF TG_OP = ''UPDATE'' THEN
            IF OLD.npApplTypeId IN (12, 15) THEN
                RAISE EXCEPTION ''The reference % of an upgrading or review is its contractor''''s registration number: it is not renamed by itself.'',
                    OLD.vCtrRefNo USING ERRCODE = ''42501'';
            END IF;
            IF EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = OLD.cpLocCode AND p.vCtrRefNo = OLD.vCtrRefNo
                       AND NOT (p.npCtrId = OLD.npCtrId AND p.npRegProcId = OLD.npRegProcId)) THEN
                RAISE EXCEPTION ''Another application at % carries the reference % too: the file stays with them, and the reference is not renamed.'',
                    OLD.cpLocCode, OLD.vCtrRefNo USING ERRCODE = ''42501'';
            END IF;
            IF EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = NEW.cpLocCode AND m.vRefNo = NEW.vCtrRefNo) THEN
                RAISE EXCEPTION ''Movements are filed under the reference % at % already: an application is not renamed onto another file.'',
                    NEW.vCtrRefNo, NEW.cpLocCode USING ERRCODE = ''42501'';
            END IF;
            IF EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = NEW.vCtrRefNo
                       AND NOT (p.npCtrId = NEW.npCtrId AND p.npRegProcId = NEW.npRegProcId)) THEN
                RAISE EXCEPTION ''Another application at % carries the reference % already.'', NEW.cpLocCode, NEW.vCtrRefNo
                    USING ERRCODE = ''23505'';
            END IF;
        ELSE
            IF NEW.npApplTypeId IN (12, 15) AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode
                       AND p.vCtrRefNo = NEW.vCtrRefNo AND p.npCtrId IS DISTINCT FROM NEW.npCtrId) THEN
                RAISE EXCEPTION ''An application of another contractor at % carries the reference % already.'', NEW.cpLocCode,
                    NEW.vCtrRefNo USING ERRCODE = ''23505'';
            END IF;
            IF EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = NEW.cpLocCode AND m.vRefNo = NEW.vCtrRefNo)
               AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = NEW.cpLocCode AND p.vCtrRefNo = NEW.vCtrRefNo
                               AND p.npCtrId = NEW.npCtrId AND p.npRegProcId <> NEW.npRegProcId) THEN
                RAISE EXCEPTION ''Movements are filed under the reference % at % already: a new application does not take another''''s file.'',
                    NEW.vCtrRefNo, NEW.cpLocCode USING ERRCODE = ''42501'';
            END IF;
        END IF;
    END IF;
    IF TG_OP = ''UPDATE'' AND (renamed OR OLD.vCtrRefNo::text IS DISTINCT FROM NEW.vCtrRefNo::text) THEN
        UPDATE regFileMvmtDtls SET cpLocCode = NEW.cpLocCode, vRefNo = NEW.vCtrRefNo,
            vfkUserId = COALESCE((SELECT u.name FROM security_users u WHERE lower(u.name::text) = session_user::text),
                                 session_user::text),
            dLast_Update_date = current_date
        WHERE cpLocCode = OLD.cpLocCode AND vRefNo = OLD.vCtrRefNo;
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE TRIGGER vek_file_follows_application AFTER INSERT OR UPDATE OF cpLocCode, vCtrRefNo ON regProcessing
FOR EACH ROW EXECUTE FUNCTION vek_file_follows_application();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_file_movement_rights() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_file_follows_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';

-- One workstation keeps an embedded database: the movements follow there too, and a rename onto a
-- reference under which movements are filed is refused; the window checks the rest.
--@sqlite
CREATE TRIGGER vek_file_follows_application_refused BEFORE UPDATE OF cpLocCode, vCtrRefNo ON regProcessing
FOR EACH ROW WHEN lower(OLD.cpLocCode) IS NOT lower(NEW.cpLocCode) OR lower(OLD.vCtrRefNo) IS NOT lower(NEW.vCtrRefNo)
BEGIN
    SELECT RAISE(ABORT, 'Movements are filed under the new reference in that location already: an application is not renamed onto another file.')
    WHERE EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = NEW.cpLocCode AND m.vRefNo = NEW.vCtrRefNo);
END;

--@sqlite
CREATE TRIGGER vek_file_follows_application AFTER UPDATE OF cpLocCode, vCtrRefNo ON regProcessing
FOR EACH ROW WHEN OLD.cpLocCode IS NOT NEW.cpLocCode COLLATE BINARY OR OLD.vCtrRefNo IS NOT NEW.vCtrRefNo COLLATE BINARY
BEGIN
    UPDATE regFileMvmtDtls SET cpLocCode = NEW.cpLocCode, vRefNo = NEW.vCtrRefNo, vfkUserId = NEW.vfkUserId,
        dLast_Update_date = date('now', 'localtime')
    WHERE cpLocCode = OLD.cpLocCode AND vRefNo = OLD.vCtrRefNo;
END;
