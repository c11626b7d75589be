-- On an office server a user removes an application only where the receipt window would
-- (ReceiptStore::deleteApplication), and with it what the window removes with it:
--   - of an application's status history he removes only its received status (11), and only with
--     its application: at the end of his transaction the application is gone too;
--   - the application goes only when, after the statement that removes it, no status of it is left
--     (its received status went first) and no row of its own: no row of the tables that hold an
--     application's rows (ApplicationRows) ties to it that no other application shares. An
--     application past its receipt keeps its statuses and so is never removed; its details, its
--     biodata, its inspection, its checklists, its file, its board decisions and its contractor's
--     register stay with it.
-- The rule judges the application the statement removed against what is stored after the
-- statement, which holds one application's removal at most (0321). Whoever belongs to the schema's
-- owner group is not held, nor is what the owner's own functions write.

--@postgresql
CREATE FUNCTION vek_status_removed() RETURNS trigger LANGUAGE plpgsql AS '
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_status_removed runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF OLD.npStatusCode IS DISTINCT FROM 11 AND vek_rules_hold(TG_RELID) THEN
        RAISE EXCEPTION ''The status % of the application % at % is history: only the received status goes, with its application.'',
            OLD.npStatusCode, OLD.npCtrId || ''/'' || OLD.npRegProcId, OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    RETURN OLD;
END';

--@postgresql
CREATE TRIGGER vek_status_removed BEFORE DELETE ON regAppStatuses FOR EACH ROW EXECUTE FUNCTION vek_status_removed();

--@postgresql
CREATE FUNCTION vek_status_went_with_application() RETURNS trigger LANGUAGE plpgsql AS '
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_status_went_with_application runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF vek_rules_hold(TG_RELID) AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = OLD.cpLocCode
                                            AND p.npCtrId = OLD.npCtrId AND p.npRegProcId = OLD.npRegProcId) THEN
        RAISE EXCEPTION ''The received status of the application % at % goes only with the application.'',
            OLD.npCtrId || ''/'' || OLD.npRegProcId, OLD.cpLocCode USING ERRCODE = ''42501'';
    END IF;
    RETURN NULL;
END';

--@postgresql
CREATE CONSTRAINT TRIGGER vek_status_went_with_application AFTER DELETE ON regAppStatuses
DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION vek_status_went_with_application();

--@postgresql
CREATE FUNCTION vek_applications_removed() RETURNS trigger LANGUAGE plpgsql AS '
DECLARE
    o regProcessing;
    kept text;
BEGIN
    IF (SELECT c.relnamespace FROM pg_class c WHERE c.oid = TG_RELID)
       IS DISTINCT FROM (SELECT c.relnamespace FROM pg_class c WHERE c.oid = ''regprocessing''::regclass) THEN
        RAISE EXCEPTION ''vek_applications_removed runs for the tables of the register only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    IF NOT vek_rules_hold(TG_RELID) THEN
        RETURN NULL;
    END IF;
    FOR o IN SELECT * FROM old_rows LOOP
        IF EXISTS (SELECT 1 FROM regAppStatuses s WHERE s.cpLocCode = o.cpLocCode AND s.npCtrId = o.npCtrId
                   AND s.npRegProcId = o.npRegProcId) THEN
            RAISE EXCEPTION ''The application % at % keeps its statuses: it is removed as the receipt window removes it, after its received status and with no later one.'',
                o.vCtrRefNo, o.cpLocCode USING ERRCODE = ''42501'';
        END IF;
        SELECT x.t INTO kept FROM (
            SELECT ''regfUDtls'' AS t FROM regfUDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vpRefNo = o.vCtrRefNo AND t.nfkApplID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vpRefNo AND p.npApplTypeId = t.nfkApplID)
            UNION ALL SELECT ''regTFUregBank'' FROM regTFUregBank t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.npApplTypeID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.npApplTypeID)
            UNION ALL SELECT ''regTFURegShareholders'' FROM regTFURegShareholders t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.vfkRefNo = o.vCtrRefNo AND t.nApplTypeID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nApplTypeID)
            UNION ALL SELECT ''regFUBusLocDtls'' FROM regFUBusLocDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vRefNo = o.vCtrRefNo AND t.nfkApplID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vRefNo AND p.npApplTypeId = t.nfkApplID)
            UNION ALL SELECT ''regFUFinStatus'' FROM regFUFinStatus t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUFAssets'' FROM regFUFAssets t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplID)
            UNION ALL SELECT ''regFUOffNService'' FROM regFUOffNService t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUStaff'' FROM regFUStaff t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplID)
            UNION ALL SELECT ''regFUEquip'' FROM regFUEquip t WHERE t.cpLocCode = o.cpLocCode AND t.npctrid = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npctrid
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUReferees'' FROM regFUReferees t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrID = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrID
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUSemDtls'' FROM regFUSemDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUFirmexp'' FROM regFUFirmexp t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vpRefNo = o.vCtrRefNo AND t.nfkApplId = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vpRefNo AND p.npApplTypeId = t.nfkApplId)
            UNION ALL SELECT ''regFUBankDtls'' FROM regFUBankDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo AND t.nfkApplID = o.npApplTypeId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo AND p.npApplTypeId = t.nfkApplID)
            UNION ALL SELECT ''regTempregCtrprj'' FROM regTempregCtrprj t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.npRegProcId = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.npRegProcId = t.npRegProcId)
            UNION ALL SELECT ''regTempregOthPrjcont'' FROM regTempregOthPrjcont t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.npRegProcId = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.npRegProcId = t.npRegProcId)
            UNION ALL SELECT ''regTempregStaffreq'' FROM regTempregStaffreq t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.npRegProcId = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.npRegProcId = t.npRegProcId)
            UNION ALL SELECT ''regTempregEqpdet'' FROM regTempregEqpdet t WHERE t.cpLocCode = o.cpLocCode
                AND t.npctrid = o.npCtrId AND t.npRegProcId = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npctrid
                                AND p.npRegProcId = t.npRegProcId)
            UNION ALL SELECT ''regTempregprofile'' FROM regTempregprofile t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId)
            UNION ALL SELECT ''regTempregFirmexp'' FROM regTempregFirmexp t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId)
            UNION ALL SELECT ''regPBDtls'' FROM regPBDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regPBTrgDtls'' FROM regPBTrgDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regPBWorkexp'' FROM regPBWorkexp t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regStaffPbDtls'' FROM regStaffPbDtls t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regStaffTrgDet'' FROM regStaffTrgDet t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regStaffWrkExp'' FROM regStaffWrkExp t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regAppInspection'' FROM regAppInspection t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regFUProjInsp'' FROM regFUProjInsp t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regAEIWrkLoc'' FROM regAEIWrkLoc t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regAppChkLstDtls'' FROM regAppChkLstDtls t WHERE t.cpLocCode = o.cpLocCode
                AND t.npCtrId = o.npCtrId AND t.npRegProcId = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId
                                AND p.npRegProcId = t.npRegProcId)
            UNION ALL SELECT ''regAppChkLstDtlsAfterInsp'' FROM regAppChkLstDtlsAfterInsp t WHERE t.cpLocCode = o.cpLocCode
                AND t.vfkRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.vCtrRefNo = t.vfkRefNo)
            UNION ALL SELECT ''regFileMvmtDtls'' FROM regFileMvmtDtls t WHERE t.cpLocCode = o.cpLocCode
                AND t.vRefNo = o.vCtrRefNo
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.vCtrRefNo = t.vRefNo)
            UNION ALL SELECT ''regMBMeetDtls'' FROM regMBMeetDtls t WHERE t.cpLocCode = o.cpLocCode AND t.nCtrId = o.npCtrId
                AND t.nRegProcID = o.npRegProcId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.nCtrId
                                AND p.npRegProcId = t.nRegProcID)
            UNION ALL SELECT ''regContractors'' FROM regContractors t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId)
            UNION ALL SELECT ''regCtrStatuses'' FROM regCtrStatuses t WHERE t.cpLocCode = o.cpLocCode AND t.npCtrId = o.npCtrId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = t.cpLocCode AND p.npCtrId = t.npCtrId)
            UNION ALL SELECT ''rndarfWkopp'' FROM rndarfWkopp t WHERE t.npCtrId = o.npCtrId
                AND NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.npCtrId = t.npCtrId)) x
        LIMIT 1;
        IF kept IS NOT NULL THEN
            RAISE EXCEPTION ''The application % at % keeps rows of its own in %: it is removed as the receipt window removes it, with none.'',
                o.vCtrRefNo, o.cpLocCode, kept USING ERRCODE = ''42501'';
        END IF;
    END LOOP;
    RETURN NULL;
END';

-- After the file rule of 0321 (vek_applications_deleted), which names a file left behind first.
--@postgresql
CREATE TRIGGER vek_applications_removed AFTER DELETE ON regProcessing REFERENCING OLD TABLE AS old_rows
FOR EACH STATEMENT EXECUTE FUNCTION vek_applications_removed();

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_status_removed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_status_went_with_application() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_applications_removed() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
