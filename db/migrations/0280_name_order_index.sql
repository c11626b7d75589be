-- The lists of applications by name and reference (the reference pick list, the open
-- applications of the applicant and inspection windows) read regProcessing in that order without
-- regard to case, each pair once. On PostgreSQL an index on the same keys hands the server its
-- first rows without sorting every application first, so a long list shows at once. SQLite
-- already reads these lists in name order from the name index and sorts only the rows of one name
-- at a time; there an index on both keys would draw the location's lists (registered, temporary)
-- away from their location index into a scan of every application.

--@postgresql
CREATE INDEX ix_regprocessing_nocase_vappname_vctrrefno ON regProcessing ({{NOCASE:vAppName}}, {{NOCASE:vCtrRefNo}});
