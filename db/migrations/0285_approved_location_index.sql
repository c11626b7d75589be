-- The registered list reads a location's approved applications (all but the temporary
-- registrations), with the keys it checks against the register and the name and reference it
-- shows. This index holds those applications alone with those columns, so the list reads neither
-- an undecided application nor the table itself: on SQLite it had walked every application of the
-- location to find the approved few.
CREATE INDEX ix_regprocessing_approved_cploccode
    ON regProcessing (cpLocCode, npCtrId, nTypeId, vCtrRefNo, vAppName)
    WHERE nClassApproved IS NOT NULL AND npApplTypeId <> 13;
