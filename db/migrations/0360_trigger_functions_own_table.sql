-- Each trigger function of the schema runs for its own table only: fired by a trigger on any other
-- table (one a user made himself, whose owner the function would trust), it refuses before it
-- reads or writes anything. Who may run which function is the program's list (the grants); no user
-- may attach these to a table of his own, and none may make a table.

--@postgresql
CREATE OR REPLACE FUNCTION vek_file_movement_rights() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    base text := lower(current_database());
    me bigint;
    sending boolean;
    receipt boolean;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regfilemvmtdtls''::regclass THEN
        RAISE EXCEPTION ''vek_file_movement_rights runs for the table regFileMvmtDtls only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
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
CREATE OR REPLACE FUNCTION vek_applications_changed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    trusted boolean := pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'');
    olds regProcessing[] := ''{}'';
    news regProcessing[] := ''{}'';
    changes integer;
    o regProcessing;
    n regProcessing;
    files text[];
    renamed boolean;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass THEN
        RAISE EXCEPTION ''vek_applications_changed runs for the table regProcessing only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF TG_OP = ''INSERT'' THEN
        news := ARRAY(SELECT ROW(r.*)::regProcessing FROM new_rows r);
    ELSIF TG_OP = ''DELETE'' THEN
        olds := ARRAY(SELECT ROW(r.*)::regProcessing FROM old_rows r);
    ELSIF (SELECT count(*) FROM old_rows) = 1 THEN
        SELECT * INTO o FROM old_rows;
        SELECT * INTO n FROM new_rows;
        IF o.cpLocCode::text IS DISTINCT FROM n.cpLocCode::text OR o.vCtrRefNo::text IS DISTINCT FROM n.vCtrRefNo::text
           OR o.npCtrId IS DISTINCT FROM n.npCtrId OR o.npRegProcId IS DISTINCT FROM n.npRegProcId
           OR o.npApplTypeId IS DISTINCT FROM n.npApplTypeId THEN
            olds := ARRAY[o];
            news := ARRAY[n];
        END IF;
    ELSE
        IF EXISTS (SELECT 1 FROM old_rows r WHERE NOT EXISTS (SELECT 1 FROM new_rows s
                   WHERE s.npCtrId = r.npCtrId AND s.npRegProcId = r.npRegProcId)) THEN
            RAISE EXCEPTION ''An application''''s key is changed one application at a time.'' USING ERRCODE = ''42501'';
        END IF;
        olds := ARRAY(SELECT ROW(r.*)::regProcessing FROM old_rows r JOIN new_rows s ON s.npCtrId = r.npCtrId AND s.npRegProcId = r.npRegProcId
                      WHERE r.cpLocCode::text IS DISTINCT FROM s.cpLocCode::text
                         OR r.vCtrRefNo::text IS DISTINCT FROM s.vCtrRefNo::text
                         OR r.npApplTypeId IS DISTINCT FROM s.npApplTypeId
                      ORDER BY r.npCtrId, r.npRegProcId);
        news := ARRAY(SELECT ROW(s.*)::regProcessing FROM old_rows r JOIN new_rows s ON s.npCtrId = r.npCtrId AND s.npRegProcId = r.npRegProcId
                      WHERE r.cpLocCode::text IS DISTINCT FROM s.cpLocCode::text
                         OR r.vCtrRefNo::text IS DISTINCT FROM s.vCtrRefNo::text
                         OR r.npApplTypeId IS DISTINCT FROM s.npApplTypeId
                      ORDER BY r.npCtrId, r.npRegProcId);
    END IF;
    changes := GREATEST(cardinality(olds), cardinality(news));
    IF changes = 0 THEN
        RETURN NULL;
    END IF;
    files := ARRAY(SELECT DISTINCT ''file:'' || lower(a.cpLocCode::text) || ''/'' || lower(a.vCtrRefNo::text)
                   FROM (SELECT * FROM unnest(olds) UNION ALL SELECT * FROM unnest(news)) a
                   WHERE a.cpLocCode IS NOT NULL AND a.vCtrRefNo IS NOT NULL ORDER BY 1);
    IF trusted THEN
        PERFORM vek_lock_names(files);
    ELSE
        IF current_setting(''transaction_isolation'') NOT IN (''read committed'', ''read uncommitted'') THEN
            RAISE EXCEPTION ''An application''''s reference is given or changed only in a read committed transaction (the database''''s default), which sees what other users have filed meanwhile.''
                USING ERRCODE = ''42501'';
        END IF;
        IF changes > 1 THEN
            RAISE EXCEPTION ''One statement changes one application at a time: this one changes %.'', changes
                USING ERRCODE = ''42501'';
        END IF;
        IF vek_lock_names(files, ''statement:'' || pg_backend_pid() || '':'' || statement_timestamp()) THEN
            RAISE EXCEPTION ''One request to the server changes one application at a time: this one changes another already.''
                USING ERRCODE = ''42501'';
        END IF;
        o := olds[1];
        n := news[1];
        IF TG_OP = ''INSERT'' THEN
            IF n.npApplTypeId IN (12, 15) AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = n.cpLocCode
                       AND p.vCtrRefNo = n.vCtrRefNo AND p.npCtrId IS DISTINCT FROM n.npCtrId) THEN
                RAISE EXCEPTION ''An application of another contractor at % carries the reference % already.'', n.cpLocCode,
                    n.vCtrRefNo USING ERRCODE = ''23505'';
            END IF;
            IF EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = n.cpLocCode AND m.vRefNo = n.vCtrRefNo)
               AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = n.cpLocCode AND p.vCtrRefNo = n.vCtrRefNo
                               AND p.npCtrId = n.npCtrId AND p.npRegProcId <> n.npRegProcId) THEN
                RAISE EXCEPTION ''Movements are filed under the reference % at % already: a new application does not take another''''s file.'',
                    n.vCtrRefNo, n.cpLocCode USING ERRCODE = ''42501'';
            END IF;
        ELSIF TG_OP = ''DELETE'' THEN
            IF EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = o.cpLocCode AND m.vRefNo = o.vCtrRefNo)
               AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = o.cpLocCode AND p.vCtrRefNo = o.vCtrRefNo) THEN
                RAISE EXCEPTION ''Movements are filed under the reference % at %: the application they belong to is not removed.'',
                    o.vCtrRefNo, o.cpLocCode USING ERRCODE = ''42501'';
            END IF;
        ELSE
            renamed := lower(o.cpLocCode::text) IS DISTINCT FROM lower(n.cpLocCode::text)
                OR lower(o.vCtrRefNo::text) IS DISTINCT FROM lower(n.vCtrRefNo::text);
            IF renamed THEN
                IF o.npApplTypeId IN (12, 15) THEN
                    RAISE EXCEPTION ''The reference % of an upgrading or review is its contractor''''s registration number: it is not renamed by itself.'',
                        o.vCtrRefNo USING ERRCODE = ''42501'';
                END IF;
                IF EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = o.cpLocCode AND p.vCtrRefNo = o.vCtrRefNo
                           AND NOT (p.npCtrId = o.npCtrId AND p.npRegProcId = o.npRegProcId)) THEN
                    RAISE EXCEPTION ''Another application at % carries the reference % too: the file stays with them, and the reference is not renamed.'',
                        o.cpLocCode, o.vCtrRefNo USING ERRCODE = ''42501'';
                END IF;
                IF EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = n.cpLocCode AND m.vRefNo = n.vCtrRefNo) THEN
                    RAISE EXCEPTION ''Movements are filed under the reference % at % already: an application is not renamed onto another file.'',
                        n.vCtrRefNo, n.cpLocCode USING ERRCODE = ''42501'';
                END IF;
                IF EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = n.cpLocCode AND p.vCtrRefNo = n.vCtrRefNo
                           AND NOT (p.npCtrId = n.npCtrId AND p.npRegProcId = n.npRegProcId)) THEN
                    RAISE EXCEPTION ''Another application at % carries the reference % already.'', n.cpLocCode, n.vCtrRefNo
                        USING ERRCODE = ''23505'';
                END IF;
            END IF;
        END IF;
    END IF;
    IF TG_OP = ''UPDATE'' THEN
        IF EXISTS (SELECT 1 FROM unnest(olds) WITH ORDINALITY a JOIN unnest(news) WITH ORDINALITY b ON b.ordinality = a.ordinality
                   WHERE EXISTS (SELECT 1 FROM regFileMvmtDtls m WHERE m.cpLocCode = a.cpLocCode AND m.vRefNo = a.vCtrRefNo)
                   GROUP BY lower(a.cpLocCode::text), lower(a.vCtrRefNo::text)
                   HAVING count(DISTINCT (lower(b.cpLocCode::text), lower(b.vCtrRefNo::text))) > 1) THEN
            RAISE EXCEPTION ''Applications that share a file are renamed apart: the file cannot follow both.''
                USING ERRCODE = ''42501'';
        END IF;
        UPDATE regFileMvmtDtls m SET cpLocCode = c.new_loc, vRefNo = c.new_ref,
            vfkUserId = COALESCE((SELECT u.name FROM security_users u WHERE lower(u.name::text) = session_user::text),
                                 session_user::text),
            dLast_Update_date = current_date
        FROM (SELECT DISTINCT ON (lower(a.cpLocCode::text), lower(a.vCtrRefNo::text)) a.cpLocCode AS old_loc,
                     a.vCtrRefNo AS old_ref, b.cpLocCode AS new_loc, b.vCtrRefNo AS new_ref
              FROM unnest(olds) WITH ORDINALITY a JOIN unnest(news) WITH ORDINALITY b ON b.ordinality = a.ordinality
              WHERE a.cpLocCode::text IS DISTINCT FROM b.cpLocCode::text OR a.vCtrRefNo::text IS DISTINCT FROM b.vCtrRefNo::text
              ORDER BY lower(a.cpLocCode::text), lower(a.vCtrRefNo::text)) c
        WHERE m.cpLocCode = c.old_loc AND m.vRefNo = c.old_ref;
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE OR REPLACE FUNCTION vek_movement_filed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    trusted boolean := pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), ''USAGE'');
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regfilemvmtdtls''::regclass THEN
        RAISE EXCEPTION ''vek_movement_filed runs for the table regFileMvmtDtls only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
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
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_file_movement_rights() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_changed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_movement_filed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
