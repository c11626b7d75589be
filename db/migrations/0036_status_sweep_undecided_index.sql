-- The stale sweep walks the undecided applications in key order: this index holds them alone (an
-- approved one leaves it) with every column the sweep reads, so the walk reads neither a decided
-- application nor the table itself, and its probes of the status rows follow one another.
CREATE INDEX ix_regprocessing_undecided_npctrid_npregprocid
    ON regProcessing (npCtrId, npRegProcId, vCtrRefNo, dAppRecptDate, cpLocCode, npApplTypeId, vAppName,
                      nTypeId, nClassApplied, nClassApproved)
    WHERE nClassApproved IS NULL AND npApplTypeId <> 13 AND vCtrRefNo IS NOT NULL;

-- The stale rows alone, in the same key order: PostgreSQL sets the applications against them in
-- one ordered pass instead of sorting both sides.
CREATE INDEX ix_regappstatuses_stale_npctrid_npregprocid_vdocrefno
    ON regAppStatuses (npCtrId, npRegProcId, vDocRefNo)
    WHERE npStatusCode = 45;
