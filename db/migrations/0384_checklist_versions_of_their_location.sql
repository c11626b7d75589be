-- A location keeps its own checklist versions: two locations may each hold a version of one
-- application type, category, checklist group and date, and a location holds at most one.
DROP INDEX ux_regchecklist_nfkappltypeid_nfkcategoryid_nfkcri_c9935768;
CREATE UNIQUE INDEX ux_regchecklist_location_version ON regCheckList (cpLocCode, nfkApplTypeId, nfkCategoryId, nfkCritgrpId, dWef_date);
