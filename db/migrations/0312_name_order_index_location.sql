-- The open applications' list of the applicant and inspection windows lists the applications of
-- the user's location only. On PostgreSQL it walks the name order index; with the location kept in
-- the index too the walk still reads the index alone, leaving out other locations' rows there.

--@postgresql
DROP INDEX ix_regprocessing_nocase_vappname_vctrrefno;

--@postgresql
CREATE INDEX ix_regprocessing_nocase_vappname_vctrrefno ON regProcessing ({{NOCASE:vAppName}}, {{NOCASE:vCtrRefNo}})
    INCLUDE (vCtrRefNo, vAppName, npCtrId, npRegProcId, npApplTypeId, cpLocCode);
