-- The evaluation's status row is history written once per application, as the checklist's and
-- the stale sweep's are.
CREATE UNIQUE INDEX ux_regappstatuses_evaluated_once ON regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode) WHERE npStatusCode = 20;
