-- The file rule judged on the whole statement: whatever one statement does to applications (rows
-- of several applications, COPY, INSERT ... SELECT, MERGE, a writable WITH whose parts insert,
-- update and delete), what it changed of an application's file (its location and reference), key
-- or type is judged once, after the statement, from the rows it changed (the statement's
-- transition tables), never row by row against rows of the same statement.
--
-- A user who is not of the owner group changes one application per statement and one per request
-- to the server (a statement that reaches regProcessing through a function or a second part
-- counts with it): what more would do cannot be judged against what was stored before it, and the
-- program never does it. Each request's change takes a named lock of its own ("statement:" with
-- the session and the request's time), which no user can release before his transaction ends:
-- a second change in the same request finds it held. The one change is then judged against what
-- is stored after it, which is what was stored before it with that change made:
--   - a new application: as before (0310);
--   - a rename or move: as before (0310);
--   - a removed application: no file is left without an application; movements filed under its
--     reference in its location keep the application only while another there carries it.
-- An application's movements follow its renames, the owner's too, in one statement that moves
-- each file from the old reference to the new one as both stood before the statement; a file is
-- never parted between two new references. The file locks (0310's) are taken through
-- vek_lock_names, in one order, with the request's mark.

--@postgresql
DROP TRIGGER IF EXISTS vek_file_follows_application ON regProcessing;

--@postgresql
DROP FUNCTION IF EXISTS vek_file_follows_application();

--@postgresql
CREATE FUNCTION vek_applications_changed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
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
CREATE TRIGGER vek_applications_inserted AFTER INSERT ON regProcessing REFERENCING NEW TABLE AS new_rows
FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_changed();

--@postgresql
CREATE TRIGGER vek_applications_updated AFTER UPDATE ON regProcessing REFERENCING OLD TABLE AS old_rows
NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_changed();

--@postgresql
CREATE TRIGGER vek_applications_deleted AFTER DELETE ON regProcessing REFERENCING OLD TABLE AS old_rows
FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_changed();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_changed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
