-- A location's checklists are its own, as its reference-number definitions are: the two masters that
-- number and list a location's applications, which each location keeps and sees alone (0377 keys a
-- checklist's versions by location). On an office server a user adds and changes only his own
-- location's checklists (regCheckList) and their marks (regCheckListDtl), as 0370 rules the rows of
-- the other tables kept by location; every user reads every location's. 0370's first comment counts
-- the checklist definitions among the masters the whole office shares: they are not, and the masters
-- the office shares are the others it names (contractor types, classes, categories, statuses,
-- documents, qualifications, criteria and their weights, conditions, requirements, countries,
-- regions). A mark is of its checklist's location: a user's new mark belongs to a checklist of his
-- location, so that none is added from one location to another's checklist under his own.

--@postgresql
DO 'DECLARE
    t text;
    own text := ''((SELECT w.anywhere FROM vek_writer() w) OR cpLocCode = (SELECT w.location FROM vek_writer() w))'';
BEGIN
    FOREACH t IN ARRAY ARRAY[''regchecklist'', ''regchecklistdtl''] LOOP
        EXECUTE format(''ALTER TABLE %I ENABLE ROW LEVEL SECURITY'', t);
        EXECUTE format(''CREATE POLICY vek_read ON %I FOR SELECT USING (true)'', t);
        EXECUTE format(''CREATE POLICY vek_own_location_insert ON %I FOR INSERT WITH CHECK %s'', t, own);
        EXECUTE format(''CREATE POLICY vek_own_location_update ON %I FOR UPDATE USING (true) WITH CHECK %s'', t, own);
        EXECUTE format(''CREATE POLICY vek_own_location_delete ON %I FOR DELETE USING %s'', t, own);
    END LOOP;
END';

--@postgresql
ALTER POLICY vek_own_location_insert ON regCheckListDtl WITH CHECK (
    ((SELECT w.anywhere FROM vek_writer() w) OR cpLocCode = (SELECT w.location FROM vek_writer() w))
    AND ((SELECT w.anywhere FROM vek_writer() w)
         OR EXISTS (SELECT 1 FROM regCheckList h WHERE h.npChkListId = regCheckListDtl.nfkChkListId
                    AND h.cpLocCode = regCheckListDtl.cpLocCode)));
