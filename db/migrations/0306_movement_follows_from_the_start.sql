-- A file's movements follow a rename only from the reference the application carried when the
-- transaction began: an application that took the old reference in the same transaction (from
-- another application, or from movements whose application was removed) and then moved on to a
-- fresh one does not take that file's movements with it.

--@postgresql
CREATE OR REPLACE FUNCTION vek_movement_follows(p_location text, p_old text, p_new text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER AS '
BEGIN
    UPDATE vek_reference_renames r SET bFollowed = true
    WHERE r.xact = pg_current_xact_id() AND r.bFresh AND lower(r.cpLocCode) = lower(p_location)
      AND lower(r.vOldRefNo) = lower(p_old) AND lower(r.vNewRefNo) = lower(p_new)
      AND NOT EXISTS (SELECT 1 FROM vek_reference_renames e WHERE e.xact = r.xact
                      AND e.npCtrId = r.npCtrId AND e.npRegProcId = r.npRegProcId
                      AND lower(e.cpLocCode) = lower(r.cpLocCode) AND lower(e.vNewRefNo) = lower(r.vOldRefNo))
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
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_movement_follows(text, text, text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
