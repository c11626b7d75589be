-- Codes are referenced by id with a foreign key, and "none" is NULL, never 0: a code that any row
-- still uses cannot be deleted. Stored rows are brought in line first: a 0 where the column may be
-- empty becomes NULL, and an id whose code is gone (or a 0 where the column may not be empty) gets
-- its code back as an inactive row named "missing ... <id>", so that no stored row loses its value.
-- On SQLite the migration runner builds each table again to add its constraint.

-- 0 for "none" becomes NULL.
UPDATE regDirMinTechQlf SET nfkQlfId = NULL WHERE nfkQlfId = 0;
UPDATE regProcessing SET nCategoryId = NULL WHERE nCategoryId = 0;
UPDATE regProcessing SET nSubTypeId = NULL WHERE nSubTypeId = 0;
UPDATE tblFeeMaster SET nCategoryID = NULL WHERE nCategoryID = 0;
UPDATE tblFeeMaster SET nClassID = NULL WHERE nClassID = 0;
UPDATE tblFeeMaster SET nTypeID = NULL WHERE nTypeID = 0;
UPDATE regContractors SET nfkSubTypeId = NULL WHERE nfkSubTypeId = 0;
UPDATE regMBMeetDtls SET nClassApplied = NULL WHERE nClassApplied = 0;
UPDATE regMBMeetDtls SET nClassApproved = NULL WHERE nClassApproved = 0;
UPDATE regAppChkLstDtlsAfterInsp SET nfkCritGrpID = NULL WHERE nfkCritGrpID = 0;
UPDATE regCritDistCls7 SET nfkCritGrpId = NULL WHERE nfkCritGrpId = 0;
UPDATE regFUEquip SET nCritGrpDtlID = NULL WHERE nCritGrpDtlID = 0;
UPDATE regTempregEqpdet SET nfkEqpId = NULL WHERE nfkEqpId = 0;
UPDATE regFUStaff SET nQualifId = NULL WHERE nQualifId = 0;
UPDATE regFUStaff SET nConfQlfId = NULL WHERE nConfQlfId = 0;
UPDATE regTempregStaffreq SET nfkQualifId = NULL WHERE nfkQualifId = 0;
UPDATE regTFURegShareholders SET nfkQualifId = NULL WHERE nfkQualifId = 0;
UPDATE regfUDtls SET nCategoryId = NULL WHERE nCategoryId = 0;
UPDATE regfUDtls SET nUpgrdClass = NULL WHERE nUpgrdClass = 0;
UPDATE regfUDtls SET nRegionID = NULL WHERE nRegionID = 0;
UPDATE regTempregprofile SET nRegionId_HO = NULL WHERE nRegionId_HO = 0;
UPDATE regTempregprofile SET nRegionID_LO = NULL WHERE nRegionID_LO = 0;
UPDATE regFUReferees SET nfkClassID = NULL WHERE nfkClassID = 0;

-- Codes that stored rows name but that are gone come back, inactive.
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.nfkTypeId, 'missing type ' || x.nfkTypeId, 'N', 0, 0 FROM regFinExpReq x
WHERE x.nfkTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.nfkTypeId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nfkCntrClassId, 'missing class ' || x.nfkCntrClassId, 'N' FROM regFinExpReq x
WHERE x.nfkCntrClassId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nfkCntrClassId);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.nfkCntrTypeId, 'missing type ' || x.nfkCntrTypeId, 'N', 0, 0 FROM regClassLimit x
WHERE x.nfkCntrTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.nfkCntrTypeId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nfkCntrClassId, 'missing class ' || x.nfkCntrClassId, 'N' FROM regClassLimit x
WHERE x.nfkCntrClassId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nfkCntrClassId);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.npfkTypeId, 'missing type ' || x.npfkTypeId, 'N', 0, 0 FROM regDirMinTechQlf x
WHERE x.npfkTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.npfkTypeId);
INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name)
SELECT DISTINCT x.nfkQlfId, 'missing qualification ' || x.nfkQlfId FROM regDirMinTechQlf x
WHERE x.nfkQlfId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProfessional_Qualif p WHERE p.npProf_Qualify_Code = x.nfkQlfId);
INSERT INTO regContrCat (npCategoryId, vCatDesc, cActive)
SELECT DISTINCT x.nCategoryId, 'missing category ' || x.nCategoryId, 'N' FROM regProcessing x
WHERE x.nCategoryId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrCat p WHERE p.npCategoryId = x.nCategoryId);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.nSubTypeId, 'missing type ' || x.nSubTypeId, 'N', 0, 0 FROM regProcessing x
WHERE x.nSubTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.nSubTypeId);
INSERT INTO regApplTypes (npApplTypeId, vApplTypeDesc, cActive)
SELECT DISTINCT x.nfkApplTypeId, 'missing application type ' || x.nfkApplTypeId, 'N' FROM regCheckList x
WHERE x.nfkApplTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regApplTypes p WHERE p.npApplTypeId = x.nfkApplTypeId);
INSERT INTO regContrCat (npCategoryId, vCatDesc, cActive)
SELECT DISTINCT x.nfkCategoryId, 'missing category ' || x.nfkCategoryId, 'N' FROM regCheckList x
WHERE x.nfkCategoryId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrCat p WHERE p.npCategoryId = x.nfkCategoryId);
INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName)
SELECT DISTINCT x.nfkCritgrpId, 'missing criteria group ' || x.nfkCritgrpId FROM regCheckList x
WHERE x.nfkCritgrpId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpMstr p WHERE p.npCritGrpId = x.nfkCritgrpId);
INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc)
SELECT DISTINCT x.nfkCritDtlId, 'missing criteria item ' || x.nfkCritDtlId FROM regCheckListDtl x
WHERE x.nfkCritDtlId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpDtl p WHERE p.npCritDtlID = x.nfkCritDtlId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nfkClassId, 'missing class ' || x.nfkClassId, 'N' FROM regCheckListDtl x
WHERE x.nfkClassId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nfkClassId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nfkClassId, 'missing class ' || x.nfkClassId, 'N' FROM regFinExpCal x
WHERE x.nfkClassId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nfkClassId);
INSERT INTO regContrCat (npCategoryId, vCatDesc, cActive)
SELECT DISTINCT x.nCategoryID, 'missing category ' || x.nCategoryID, 'N' FROM tblFeeMaster x
WHERE x.nCategoryID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrCat p WHERE p.npCategoryId = x.nCategoryID);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nClassID, 'missing class ' || x.nClassID, 'N' FROM tblFeeMaster x
WHERE x.nClassID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nClassID);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.nTypeID, 'missing type ' || x.nTypeID, 'N', 0, 0 FROM tblFeeMaster x
WHERE x.nTypeID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.nTypeID);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.nfkSubTypeId, 'missing type ' || x.nfkSubTypeId, 'N', 0, 0 FROM regContractors x
WHERE x.nfkSubTypeId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.nfkSubTypeId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nClassApplied, 'missing class ' || x.nClassApplied, 'N' FROM regMBMeetDtls x
WHERE x.nClassApplied IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nClassApplied);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nClassApproved, 'missing class ' || x.nClassApproved, 'N' FROM regMBMeetDtls x
WHERE x.nClassApproved IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nClassApproved);
INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, bSubtype, nMainTypeId)
SELECT DISTINCT x.npCtrlId, 'missing type ' || x.npCtrlId, 'N', 0, 0 FROM tblControlId x
WHERE x.npCtrlId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrTypes p WHERE p.npTypeId = x.npCtrlId);
INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc)
SELECT DISTINCT x.nfkCritDtlId, 'missing criteria item ' || x.nfkCritDtlId FROM regAppChkLstDtls x
WHERE x.nfkCritDtlId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpDtl p WHERE p.npCritDtlID = x.nfkCritDtlId);
INSERT INTO regAfterInspCritGrpDtl (npCritGrpDtlID, vCritGrpDtlDesc)
SELECT DISTINCT x.nfkCritDtlId, 'missing checklist item ' || x.nfkCritDtlId FROM regAppChkLstDtlsAfterInsp x
WHERE x.nfkCritDtlId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regAfterInspCritGrpDtl p WHERE p.npCritGrpDtlID = x.nfkCritDtlId);
INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName)
SELECT DISTINCT x.nfkCritGrpID, 'missing criteria group ' || x.nfkCritGrpID FROM regAppChkLstDtlsAfterInsp x
WHERE x.nfkCritGrpID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpMstr p WHERE p.npCritGrpId = x.nfkCritGrpID);
INSERT INTO regCritGrpMstr (npCritGrpId, vCritGrpName)
SELECT DISTINCT x.nfkCritGrpId, 'missing criteria group ' || x.nfkCritGrpId FROM regCritDistCls7 x
WHERE x.nfkCritGrpId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpMstr p WHERE p.npCritGrpId = x.nfkCritGrpId);
INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc)
SELECT DISTINCT x.nCritGrpDtlID, 'missing criteria item ' || x.nCritGrpDtlID FROM regFUEquip x
WHERE x.nCritGrpDtlID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpDtl p WHERE p.npCritDtlID = x.nCritGrpDtlID);
INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc)
SELECT DISTINCT x.nCritGrpDtlID, 'missing criteria item ' || x.nCritGrpDtlID FROM regFUOffNService x
WHERE x.nCritGrpDtlID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpDtl p WHERE p.npCritDtlID = x.nCritGrpDtlID);
INSERT INTO regCritGrpDtl (npCritDtlID, vCritDetlDesc)
SELECT DISTINCT x.nfkEqpId, 'missing criteria item ' || x.nfkEqpId FROM regTempregEqpdet x
WHERE x.nfkEqpId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regCritGrpDtl p WHERE p.npCritDtlID = x.nfkEqpId);
INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name)
SELECT DISTINCT x.nQualifId, 'missing qualification ' || x.nQualifId FROM regFUStaff x
WHERE x.nQualifId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProfessional_Qualif p WHERE p.npProf_Qualify_Code = x.nQualifId);
INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name)
SELECT DISTINCT x.nConfQlfId, 'missing qualification ' || x.nConfQlfId FROM regFUStaff x
WHERE x.nConfQlfId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProfessional_Qualif p WHERE p.npProf_Qualify_Code = x.nConfQlfId);
INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name)
SELECT DISTINCT x.nfkQualifId, 'missing qualification ' || x.nfkQualifId FROM regTempregStaffreq x
WHERE x.nfkQualifId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProfessional_Qualif p WHERE p.npProf_Qualify_Code = x.nfkQualifId);
INSERT INTO regProfessional_Qualif (npProf_Qualify_Code, vProf_Qualify_Name)
SELECT DISTINCT x.nfkQualifId, 'missing qualification ' || x.nfkQualifId FROM regTFURegShareholders x
WHERE x.nfkQualifId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regProfessional_Qualif p WHERE p.npProf_Qualify_Code = x.nfkQualifId);
INSERT INTO regContrCat (npCategoryId, vCatDesc, cActive)
SELECT DISTINCT x.nCategoryId, 'missing category ' || x.nCategoryId, 'N' FROM regfUDtls x
WHERE x.nCategoryId IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrCat p WHERE p.npCategoryId = x.nCategoryId);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nUpgrdClass, 'missing class ' || x.nUpgrdClass, 'N' FROM regfUDtls x
WHERE x.nUpgrdClass IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nUpgrdClass);
INSERT INTO region (Region_Code, Region_Name)
SELECT DISTINCT x.nRegionID, 'missing region ' || x.nRegionID FROM regfUDtls x
WHERE x.nRegionID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM region p WHERE p.Region_Code = x.nRegionID);
INSERT INTO region (Region_Code, Region_Name)
SELECT DISTINCT x.nRegionId_HO, 'missing region ' || x.nRegionId_HO FROM regTempregprofile x
WHERE x.nRegionId_HO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM region p WHERE p.Region_Code = x.nRegionId_HO);
INSERT INTO region (Region_Code, Region_Name)
SELECT DISTINCT x.nRegionID_LO, 'missing region ' || x.nRegionID_LO FROM regTempregprofile x
WHERE x.nRegionID_LO IS NOT NULL AND NOT EXISTS (SELECT 1 FROM region p WHERE p.Region_Code = x.nRegionID_LO);
INSERT INTO regContrClass (npClassId, vClassDesc, bActive)
SELECT DISTINCT x.nfkClassID, 'missing class ' || x.nfkClassID, 'N' FROM regFUReferees x
WHERE x.nfkClassID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM regContrClass p WHERE p.npClassId = x.nfkClassID);

-- The foreign keys, and an index for each so that the check on a delete of a code is quick.
ALTER TABLE regFinExpReq ADD CONSTRAINT fk_regfinexpreq_nfktypeid FOREIGN KEY (nfkTypeId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_regfinexpreq_nfktypeid ON regFinExpReq (nfkTypeId);
ALTER TABLE regFinExpReq ADD CONSTRAINT fk_regfinexpreq_nfkcntrclassid FOREIGN KEY (nfkCntrClassId) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regfinexpreq_nfkcntrclassid ON regFinExpReq (nfkCntrClassId);
ALTER TABLE regClassLimit ADD CONSTRAINT fk_regclasslimit_nfkcntrtypeid FOREIGN KEY (nfkCntrTypeId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_regclasslimit_nfkcntrtypeid ON regClassLimit (nfkCntrTypeId);
ALTER TABLE regClassLimit ADD CONSTRAINT fk_regclasslimit_nfkcntrclassid FOREIGN KEY (nfkCntrClassId) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regclasslimit_nfkcntrclassid ON regClassLimit (nfkCntrClassId);
ALTER TABLE regDirMinTechQlf ADD CONSTRAINT fk_regdirmintechqlf_npfktypeid FOREIGN KEY (npfkTypeId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_regdirmintechqlf_npfktypeid ON regDirMinTechQlf (npfkTypeId);
ALTER TABLE regDirMinTechQlf ADD CONSTRAINT fk_regdirmintechqlf_nfkqlfid FOREIGN KEY (nfkQlfId) REFERENCES regProfessional_Qualif (npProf_Qualify_Code);
CREATE INDEX IF NOT EXISTS ix_regdirmintechqlf_nfkqlfid ON regDirMinTechQlf (nfkQlfId);
ALTER TABLE regProcessing ADD CONSTRAINT fk_regprocessing_ncategoryid FOREIGN KEY (nCategoryId) REFERENCES regContrCat (npCategoryId);
CREATE INDEX IF NOT EXISTS ix_regprocessing_ncategoryid ON regProcessing (nCategoryId);
ALTER TABLE regProcessing ADD CONSTRAINT fk_regprocessing_nsubtypeid FOREIGN KEY (nSubTypeId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_regprocessing_nsubtypeid ON regProcessing (nSubTypeId);
ALTER TABLE regCheckList ADD CONSTRAINT fk_regchecklist_nfkappltypeid FOREIGN KEY (nfkApplTypeId) REFERENCES regApplTypes (npApplTypeId);
CREATE INDEX IF NOT EXISTS ix_regchecklist_nfkappltypeid ON regCheckList (nfkApplTypeId);
ALTER TABLE regCheckList ADD CONSTRAINT fk_regchecklist_nfkcategoryid FOREIGN KEY (nfkCategoryId) REFERENCES regContrCat (npCategoryId);
CREATE INDEX IF NOT EXISTS ix_regchecklist_nfkcategoryid ON regCheckList (nfkCategoryId);
ALTER TABLE regCheckList ADD CONSTRAINT fk_regchecklist_nfkcritgrpid FOREIGN KEY (nfkCritgrpId) REFERENCES regCritGrpMstr (npCritGrpId);
CREATE INDEX IF NOT EXISTS ix_regchecklist_nfkcritgrpid ON regCheckList (nfkCritgrpId);
ALTER TABLE regCheckListDtl ADD CONSTRAINT fk_regchecklistdtl_nfkcritdtlid FOREIGN KEY (nfkCritDtlId) REFERENCES regCritGrpDtl (npCritDtlID);
CREATE INDEX IF NOT EXISTS ix_regchecklistdtl_nfkcritdtlid ON regCheckListDtl (nfkCritDtlId);
ALTER TABLE regCheckListDtl ADD CONSTRAINT fk_regchecklistdtl_nfkclassid FOREIGN KEY (nfkClassId) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regchecklistdtl_nfkclassid ON regCheckListDtl (nfkClassId);
ALTER TABLE regFinExpCal ADD CONSTRAINT fk_regfinexpcal_nfkclassid FOREIGN KEY (nfkClassId) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regfinexpcal_nfkclassid ON regFinExpCal (nfkClassId);
ALTER TABLE tblFeeMaster ADD CONSTRAINT fk_tblfeemaster_ncategoryid FOREIGN KEY (nCategoryID) REFERENCES regContrCat (npCategoryId);
CREATE INDEX IF NOT EXISTS ix_tblfeemaster_ncategoryid ON tblFeeMaster (nCategoryID);
ALTER TABLE tblFeeMaster ADD CONSTRAINT fk_tblfeemaster_nclassid FOREIGN KEY (nClassID) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_tblfeemaster_nclassid ON tblFeeMaster (nClassID);
ALTER TABLE tblFeeMaster ADD CONSTRAINT fk_tblfeemaster_ntypeid FOREIGN KEY (nTypeID) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_tblfeemaster_ntypeid ON tblFeeMaster (nTypeID);
ALTER TABLE regContractors ADD CONSTRAINT fk_regcontractors_nfksubtypeid FOREIGN KEY (nfkSubTypeId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_regcontractors_nfksubtypeid ON regContractors (nfkSubTypeId);
ALTER TABLE regMBMeetDtls ADD CONSTRAINT fk_regmbmeetdtls_nclassapplied FOREIGN KEY (nClassApplied) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regmbmeetdtls_nclassapplied ON regMBMeetDtls (nClassApplied);
ALTER TABLE regMBMeetDtls ADD CONSTRAINT fk_regmbmeetdtls_nclassapproved FOREIGN KEY (nClassApproved) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regmbmeetdtls_nclassapproved ON regMBMeetDtls (nClassApproved);
ALTER TABLE tblControlId ADD CONSTRAINT fk_tblcontrolid_npctrlid FOREIGN KEY (npCtrlId) REFERENCES regContrTypes (npTypeId);
CREATE INDEX IF NOT EXISTS ix_tblcontrolid_npctrlid ON tblControlId (npCtrlId);
ALTER TABLE regAppChkLstDtls ADD CONSTRAINT fk_regappchklstdtls_nfkcritdtlid FOREIGN KEY (nfkCritDtlId) REFERENCES regCritGrpDtl (npCritDtlID);
CREATE INDEX IF NOT EXISTS ix_regappchklstdtls_nfkcritdtlid ON regAppChkLstDtls (nfkCritDtlId);
ALTER TABLE regAppChkLstDtlsAfterInsp ADD CONSTRAINT fk_regappchklstdtlsafterinsp_nfkcritdtlid FOREIGN KEY (nfkCritDtlId) REFERENCES regAfterInspCritGrpDtl (npCritGrpDtlID);
CREATE INDEX IF NOT EXISTS ix_regappchklstdtlsafterinsp_nfkcritdtlid ON regAppChkLstDtlsAfterInsp (nfkCritDtlId);
ALTER TABLE regAppChkLstDtlsAfterInsp ADD CONSTRAINT fk_regappchklstdtlsafterinsp_nfkcritgrpid FOREIGN KEY (nfkCritGrpID) REFERENCES regCritGrpMstr (npCritGrpId);
CREATE INDEX IF NOT EXISTS ix_regappchklstdtlsafterinsp_nfkcritgrpid ON regAppChkLstDtlsAfterInsp (nfkCritGrpID);
ALTER TABLE regCritDistCls7 ADD CONSTRAINT fk_regcritdistcls7_nfkcritgrpid FOREIGN KEY (nfkCritGrpId) REFERENCES regCritGrpMstr (npCritGrpId);
CREATE INDEX IF NOT EXISTS ix_regcritdistcls7_nfkcritgrpid ON regCritDistCls7 (nfkCritGrpId);
ALTER TABLE regFUEquip ADD CONSTRAINT fk_regfuequip_ncritgrpdtlid FOREIGN KEY (nCritGrpDtlID) REFERENCES regCritGrpDtl (npCritDtlID);
CREATE INDEX IF NOT EXISTS ix_regfuequip_ncritgrpdtlid ON regFUEquip (nCritGrpDtlID);
ALTER TABLE regFUOffNService ADD CONSTRAINT fk_regfuoffnservice_ncritgrpdtlid FOREIGN KEY (nCritGrpDtlID) REFERENCES regCritGrpDtl (npCritDtlID);
CREATE INDEX IF NOT EXISTS ix_regfuoffnservice_ncritgrpdtlid ON regFUOffNService (nCritGrpDtlID);
ALTER TABLE regTempregEqpdet ADD CONSTRAINT fk_regtempregeqpdet_nfkeqpid FOREIGN KEY (nfkEqpId) REFERENCES regCritGrpDtl (npCritDtlID);
CREATE INDEX IF NOT EXISTS ix_regtempregeqpdet_nfkeqpid ON regTempregEqpdet (nfkEqpId);
ALTER TABLE regFUStaff ADD CONSTRAINT fk_regfustaff_nqualifid FOREIGN KEY (nQualifId) REFERENCES regProfessional_Qualif (npProf_Qualify_Code);
CREATE INDEX IF NOT EXISTS ix_regfustaff_nqualifid ON regFUStaff (nQualifId);
ALTER TABLE regFUStaff ADD CONSTRAINT fk_regfustaff_nconfqlfid FOREIGN KEY (nConfQlfId) REFERENCES regProfessional_Qualif (npProf_Qualify_Code);
CREATE INDEX IF NOT EXISTS ix_regfustaff_nconfqlfid ON regFUStaff (nConfQlfId);
ALTER TABLE regTempregStaffreq ADD CONSTRAINT fk_regtempregstaffreq_nfkqualifid FOREIGN KEY (nfkQualifId) REFERENCES regProfessional_Qualif (npProf_Qualify_Code);
CREATE INDEX IF NOT EXISTS ix_regtempregstaffreq_nfkqualifid ON regTempregStaffreq (nfkQualifId);
ALTER TABLE regTFURegShareholders ADD CONSTRAINT fk_regtfuregshareholders_nfkqualifid FOREIGN KEY (nfkQualifId) REFERENCES regProfessional_Qualif (npProf_Qualify_Code);
CREATE INDEX IF NOT EXISTS ix_regtfuregshareholders_nfkqualifid ON regTFURegShareholders (nfkQualifId);
ALTER TABLE regfUDtls ADD CONSTRAINT fk_regfudtls_ncategoryid FOREIGN KEY (nCategoryId) REFERENCES regContrCat (npCategoryId);
CREATE INDEX IF NOT EXISTS ix_regfudtls_ncategoryid ON regfUDtls (nCategoryId);
ALTER TABLE regfUDtls ADD CONSTRAINT fk_regfudtls_nupgrdclass FOREIGN KEY (nUpgrdClass) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regfudtls_nupgrdclass ON regfUDtls (nUpgrdClass);
ALTER TABLE regfUDtls ADD CONSTRAINT fk_regfudtls_nregionid FOREIGN KEY (nRegionID) REFERENCES region (Region_Code);
CREATE INDEX IF NOT EXISTS ix_regfudtls_nregionid ON regfUDtls (nRegionID);
ALTER TABLE regTempregprofile ADD CONSTRAINT fk_regtempregprofile_nregionid_ho FOREIGN KEY (nRegionId_HO) REFERENCES region (Region_Code);
CREATE INDEX IF NOT EXISTS ix_regtempregprofile_nregionid_ho ON regTempregprofile (nRegionId_HO);
ALTER TABLE regTempregprofile ADD CONSTRAINT fk_regtempregprofile_nregionid_lo FOREIGN KEY (nRegionID_LO) REFERENCES region (Region_Code);
CREATE INDEX IF NOT EXISTS ix_regtempregprofile_nregionid_lo ON regTempregprofile (nRegionID_LO);
ALTER TABLE regFUReferees ADD CONSTRAINT fk_regfureferees_nfkclassid FOREIGN KEY (nfkClassID) REFERENCES regContrClass (npClassId);
CREATE INDEX IF NOT EXISTS ix_regfureferees_nfkclassid ON regFUReferees (nfkClassID);

-- The fixed codes that the program names by id: each row here uses one, so none of them can be
-- deleted while the program relies on it (the same refusal as any code in use).
CREATE TABLE vekFixedCodes (
    nCategoryId BIGINT REFERENCES regContrCat (npCategoryId),
    nApplTypeId BIGINT REFERENCES regApplTypes (npApplTypeId),
    nStatusId BIGINT REFERENCES regStatus (npRegStausID),
    nCtrStatusId BIGINT REFERENCES regCtrStatusMaster (npCtrStausID),
    nCritGrpId BIGINT REFERENCES regCritGrpMstr (npCritGrpId),
    nCritDtlId BIGINT REFERENCES regCritGrpDtl (npCritDtlID)
);
INSERT INTO vekFixedCodes (nCategoryId) SELECT npCategoryId FROM regContrCat WHERE npCategoryId IN (1, 2);
INSERT INTO vekFixedCodes (nApplTypeId) SELECT npApplTypeId FROM regApplTypes WHERE npApplTypeId IN (11, 12, 13, 15);
INSERT INTO vekFixedCodes (nStatusId) SELECT npRegStausID FROM regStatus WHERE npRegStausID IN (11, 15, 20, 25, 30, 35, 40, 45);
INSERT INTO vekFixedCodes (nCtrStatusId) SELECT npCtrStausID FROM regCtrStatusMaster WHERE npCtrStausID IN (15, 20, 25, 30);
INSERT INTO vekFixedCodes (nCritGrpId) SELECT npCritGrpId FROM regCritGrpMstr WHERE npCritGrpId IN (32, 34, 35, 37, 39, 45);
INSERT INTO vekFixedCodes (nCritDtlId) SELECT npCritDtlID FROM regCritGrpDtl WHERE npCritDtlID IN (28, 29, 30, 37, 38, 39);
CREATE INDEX ix_vekfixedcodes_ncategoryid ON vekFixedCodes (nCategoryId);
CREATE INDEX ix_vekfixedcodes_nappltypeid ON vekFixedCodes (nApplTypeId);
CREATE INDEX ix_vekfixedcodes_nstatusid ON vekFixedCodes (nStatusId);
CREATE INDEX ix_vekfixedcodes_nctrstatusid ON vekFixedCodes (nCtrStatusId);
CREATE INDEX ix_vekfixedcodes_ncritgrpid ON vekFixedCodes (nCritGrpId);
CREATE INDEX ix_vekfixedcodes_ncritdtlid ON vekFixedCodes (nCritDtlId);
