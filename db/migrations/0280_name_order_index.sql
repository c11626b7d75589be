-- The lists of applications by name and reference (the reference pick list, the open
-- applications of the applicant and inspection windows) read regProcessing in that order without
-- regard to case, each pair once. An index on the same keys hands the server its first rows
-- without sorting every application first, so a long list shows at once.

CREATE INDEX ix_regprocessing_nocase_vappname_vctrrefno ON regProcessing ({{NOCASE:vAppName}}, {{NOCASE:vCtrRefNo}});
