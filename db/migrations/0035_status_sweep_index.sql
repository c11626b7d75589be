-- The stale sweep's tests on an application's status rows (by contractor, application, status and
-- document reference) are answered from this index alone.
CREATE INDEX ix_regappstatuses_npctrid_npregprocid_npstatuscode_vdocrefno
    ON regAppStatuses (npCtrId, npRegProcId, npStatusCode, vDocRefNo);
