-- The start's stale sweep (MarkStaleApplications) writes another location's row only as the sweep
-- itself writes it: the stale status of an application the sweep marks on that day's data, dated
-- the day it runs. The workstation's date stands in the status date and in its stamp, where it has
-- one (the same day, a day's leeway either way of the server's date for the workstation's clock);
-- the
-- application is one the sweep takes: received more than 365 days before that date, undecided (no
-- approved class), no temporary registration, not a registered contractor under its id, name, type
-- and class, with a status of another stage and none that carries its reference (the sweep marks
-- an application once, and never one whose reference a status row carries already). The row is of
-- the application's location, contractor, type and serial, carries its reference, amount 0 and
-- "N/A".

--@postgresql
DROP POLICY vek_stale_sweep_insert ON regAppStatuses;

--@postgresql
CREATE POLICY vek_stale_sweep_insert ON regAppStatuses FOR INSERT WITH CHECK (
    npStatusCode = 45 AND nAmount = 0 AND vRemarks = 'N/A'
    AND dStatus_date BETWEEN current_date - 1 AND current_date + 1
    AND (dLast_Update_date IS NULL OR dLast_Update_date::date = dStatus_date)
    AND EXISTS (SELECT 1 FROM regProcessing a
                WHERE a.cpLocCode = regAppStatuses.cpLocCode AND a.npCtrId = regAppStatuses.npCtrId
                  AND a.npRegProcId = regAppStatuses.npRegProcId
                  AND a.npApplTypeId IS NOT DISTINCT FROM regAppStatuses.nfkApplID
                  AND a.vCtrRefNo = regAppStatuses.vDocRefNo
                  AND a.nClassApproved IS NULL AND a.npApplTypeId <> 13
                  AND a.dAppRecptDate < regAppStatuses.dStatus_date - 365
                  AND EXISTS (SELECT 1 FROM regAppStatuses b WHERE b.npCtrId = a.npCtrId
                              AND b.npRegProcId = a.npRegProcId AND b.npStatusCode <> 45)
                  AND NOT EXISTS (SELECT 1 FROM regAppStatuses d WHERE d.npCtrId = a.npCtrId
                                  AND d.npRegProcId = a.npRegProcId
                                  AND upper(trim(d.vDocRefNo)) = upper(trim(a.vCtrRefNo)))
                  AND NOT EXISTS (SELECT 1 FROM regContractors c WHERE c.npCtrId = a.npCtrId
                                  AND upper(trim(c.vCtrName)) = upper(trim(a.vAppName))
                                  AND c.nfkTypeId = COALESCE(a.nTypeId, 0)
                                  AND c.nfkClassId = COALESCE(a.nClassApplied, 0))));
