-- The open applications' list of the applicant and inspection windows, and the reference pick
-- list, walk the name order index on PostgreSQL. With every column they read kept in the index
-- they read the index alone, instead of visiting each application's row in name order (most of
-- the time of a list of a hundred thousand).

--@postgresql
DROP INDEX ix_regprocessing_nocase_vappname_vctrrefno;

--@postgresql
CREATE INDEX ix_regprocessing_nocase_vappname_vctrrefno ON regProcessing ({{NOCASE:vAppName}}, {{NOCASE:vCtrRefNo}})
    INCLUDE (vCtrRefNo, vAppName, npCtrId, npRegProcId, npApplTypeId);
