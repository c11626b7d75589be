-- The tables and views of the registration database. Text columns compare without regard to
-- letter case; keys the database assigns are identity columns.

CREATE TABLE regBankMaster (
    npBankId {{IDENTITY}},
    vBankName {{CITEXT}} NOT NULL,
    vBranch {{CITEXT}}
);
CREATE UNIQUE INDEX ux_regbankmaster_vbankname_vbranch ON regBankMaster (vBankName, vBranch);

CREATE TABLE regFUBankDtls (
    npBankSno {{IDENTITY}},
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    vfkRefNo {{CITEXT}},
    nfkApplID BIGINT,
    vBankName {{CITEXT}},
    vBranch {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0)
);
CREATE INDEX ix_regfubankdtls_cploccode_npctrid_vfkrefno_nfkapplid ON regFUBankDtls (cpLocCode, npCtrId, vfkRefNo, nfkApplID);

CREATE TABLE regEmp (
    Emp_Code BIGINT NOT NULL,
    cpLocCode {{CITEXT}},
    vEmpName {{CITEXT}},
    PRIMARY KEY (Emp_Code)
);
CREATE INDEX ix_regemp_cploccode ON regEmp (cpLocCode);

CREATE TABLE regDocTypes (
    cpLocCode {{CITEXT}},
    npDocumentId {{IDENTITY}},
    vDocDesc {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_Date DATE
);
CREATE UNIQUE INDEX ux_regdoctypes_vdocdesc ON regDocTypes (vDocDesc);

CREATE TABLE regFileMvmtDtls (
    npFileMvmtId {{IDENTITY}},
    dSent_Date DATE,
    nfkSenderId BIGINT,
    vSenderRemarks {{CITEXT}},
    nfkSentto BIGINT,
    dRecd_Date DATE,
    vRemarks {{CITEXT}},
    cpLocCode {{CITEXT}} NOT NULL,
    vRefNo {{CITEXT}} NOT NULL,
    nDocumentID BIGINT,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    FOREIGN KEY (nDocumentID) REFERENCES regDocTypes (npDocumentId)
);
CREATE INDEX ix_regfilemvmtdtls_nfksenderid ON regFileMvmtDtls (nfkSenderId);
CREATE INDEX ix_regfilemvmtdtls_nfksentto ON regFileMvmtDtls (nfkSentto);
CREATE INDEX ix_regfilemvmtdtls_cploccode_vrefno_ndocumentid ON regFileMvmtDtls (cpLocCode, vRefNo, nDocumentID);
CREATE INDEX ix_regfilemvmtdtls_vrefno ON regFileMvmtDtls (vRefNo);
CREATE INDEX ix_regfilemvmtdtls_dsent_date ON regFileMvmtDtls (dSent_Date);
CREATE INDEX ix_regfilemvmtdtls_ndocumentid ON regFileMvmtDtls (nDocumentID);

CREATE TABLE regCtrStatusMaster (
    cpLocCode {{CITEXT}},
    npCtrStausID {{IDENTITY}},
    vCtrStatusDesc {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_Date DATE
);
CREATE UNIQUE INDEX ux_regctrstatusmaster_vctrstatusdesc ON regCtrStatusMaster (vCtrStatusDesc);

CREATE TABLE regCtrStatuses (
    npCtrStatusSno {{IDENTITY}},
    cpLocCode {{CITEXT}},
    vpRegNoId {{CITEXT}},
    npCtrId BIGINT,
    VRemarks {{CITEXT}},
    npCtrStatusID INTEGER,
    dStatus_date DATE,
    vDocRefNo {{CITEXT}},
    nAmount NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    FOREIGN KEY (npCtrStatusID) REFERENCES regCtrStatusMaster (npCtrStausID)
);
CREATE INDEX ix_regctrstatuses_cploccode_vpregnoid_npctrid ON regCtrStatuses (cpLocCode, vpRegNoId, npCtrId);
CREATE INDEX ix_regctrstatuses_npctrstatusid_vpregnoid ON regCtrStatuses (npCtrStatusID, vpRegNoID);
CREATE INDEX ix_regctrstatuses_dstatus_date_npctrstatusid ON regCtrStatuses (dStatus_date, npCtrStatusId);
CREATE INDEX ix_regctrstatuses_npctrid ON regCtrStatuses (npCtrId);
CREATE INDEX ix_regctrstatuses_npctrstatusid_dstatus_date ON regCtrStatuses (npCtrStatusId, dStatus_date);
CREATE INDEX ix_regctrstatuses_vpregnoid_dstatus_date ON regCtrStatuses (vpRegNoId, dStatus_date);
CREATE INDEX ix_regctrstatuses_cploccode_npctrstatusid_vpregnoid_npctrid ON regCtrStatuses (cpLocCode, npCtrStatusId, vpRegNoId, npCtrId);

CREATE TABLE regContrCat (
    cpLoccode {{CITEXT}},
    npCategoryId {{IDENTITY}},
    vCatDesc {{CITEXT}} NOT NULL,
    nMaxClasses INTEGER,
    cActive {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_update_date DATE
);
CREATE UNIQUE INDEX ux_regcontrcat_vcatdesc ON regContrCat (vCatDesc);
CREATE INDEX ix_regcontrcat_cploccode ON regContrCat (cpLoccode);
CREATE INDEX ix_regcontrcat_cactive ON regContrCat (cActive);

CREATE TABLE regContrTypes (
    cpLoccode {{CITEXT}},
    npTypeId BIGINT NOT NULL,
    vTypeDesc {{CITEXT}} NOT NULL,
    bSubtype SMALLINT,
    nMaxClasses INTEGER,
    cActive {{CITEXT}},
    nMainTypeId BIGINT,
    vfkUserId {{CITEXT}},
    dLast_update_date DATE,
    PRIMARY KEY (npTypeId)
);
CREATE UNIQUE INDEX ux_regcontrtypes_vtypedesc ON regContrTypes (vTypeDesc);
CREATE INDEX ix_regcontrtypes_nmaintypeid ON regContrTypes (nMainTypeId);
CREATE INDEX ix_regcontrtypes_cactive ON regContrTypes (cActive);
CREATE INDEX ix_regcontrtypes_cploccode_nmaintypeid ON regContrTypes (cpLocCode, nMainTypeId);

CREATE TABLE regContrClass (
    cpLocCode {{CITEXT}},
    npClassId {{IDENTITY}},
    vClassDesc {{CITEXT}} NOT NULL,
    bActive {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE
);
CREATE UNIQUE INDEX ux_regcontrclass_vclassdesc ON regContrClass (vClassDesc);
CREATE INDEX ix_regcontrclass_cploccode ON regContrClass (cpLocCode);
CREATE INDEX ix_regcontrclass_bactive ON regContrClass (bActive);

CREATE TABLE regApplTypes (
    cpLocCode {{CITEXT}},
    npApplTypeId {{IDENTITY}},
    vApplTypeDesc {{CITEXT}} NOT NULL,
    cActive {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE
);
CREATE UNIQUE INDEX ux_regappltypes_vappltypedesc ON regApplTypes (vApplTypeDesc);
CREATE INDEX ix_regappltypes_cactive ON regApplTypes (cActive);

CREATE TABLE regStatus (
    cpLocCode {{CITEXT}},
    npRegStausID {{IDENTITY}},
    vStatusDesc {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_Date DATE
);
CREATE UNIQUE INDEX ux_regstatus_vstatusdesc ON regStatus (vStatusDesc);

CREATE TABLE regMStatus (
    cpLocCode {{CITEXT}},
    npRegStatusID {{IDENTITY}},
    vRegStatusDesc {{CITEXT}} NOT NULL,
    bActive {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE
);
CREATE UNIQUE INDEX ux_regmstatus_vregstatusdesc ON regMStatus (vRegStatusDesc);
CREATE INDEX ix_regmstatus_bactive ON regMStatus (bActive);

CREATE TABLE regProfessional_Qualif (
    cpLocCode {{CITEXT}},
    npProf_Qualify_Code {{IDENTITY}},
    vProf_Qualify_Name {{CITEXT}} NOT NULL,
    vfkUserID {{CITEXT}},
    dLast_Update_Date DATE
);
CREATE UNIQUE INDEX ux_regprofessional_qualif_vprof_qualify_name ON regProfessional_Qualif (vProf_Qualify_Name);
CREATE INDEX ix_regprofessional_qualif_cploccode_vprof_qualify_name ON regProfessional_Qualif (cpLocCode, vProf_Qualify_Name);

CREATE TABLE Country (
    CountryCode {{IDENTITY}},
    CountryName {{CITEXT}} NOT NULL,
    CurrencyCode {{CITEXT}},
    Currency {{CITEXT}},
    ExchangeRate NUMERIC(18,4)
);
CREATE UNIQUE INDEX ux_country_countryname ON Country (CountryName);

CREATE TABLE region (
    Region_Code {{IDENTITY}},
    Region_Name {{CITEXT}},
    Country_Code BIGINT,
    User_Id {{CITEXT}},
    Last_Update_Date DATE,
    FOREIGN KEY (Country_Code) REFERENCES Country (CountryCode)
);
CREATE INDEX ix_region_region_name ON region (Region_Name);
CREATE INDEX ix_region_country_code_region_name ON region (country_code, Region_Name);

CREATE TABLE regCritGrpMstr (
    cpLocCode {{CITEXT}},
    npCritGrpId {{IDENTITY}},
    vCritGrpName {{CITEXT}} NOT NULL,
    cChkLstGrp {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    cDistCrit {{CITEXT}},
    fMarks NUMERIC(18,4)
);
CREATE UNIQUE INDEX ux_regcritgrpmstr_vcritgrpname ON regCritGrpMstr (vCritGrpName);
CREATE INDEX ix_regcritgrpmstr_cchklstgrp ON regCritGrpMstr (cChkLstGrp);
CREATE INDEX ix_regcritgrpmstr_cdistcrit ON regCritGrpMstr (cDistCrit);
CREATE INDEX ix_regcritgrpmstr_cploccode_npcritgrpid ON regCritGrpMstr (cpLocCode, npCritGrpId);

CREATE TABLE regAfterInspCritGrpDtl (
    cpLocCode {{CITEXT}},
    npCritGrpDtlID {{IDENTITY}},
    nfkCritGrpID BIGINT,
    vCritGrpDtlDesc {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    FOREIGN KEY (nfkCritGrpID) REFERENCES regCritGrpMstr (npCritGrpId)
);
CREATE INDEX ix_regafterinspcritgrpdtl_nfkcritgrpid ON regAfterInspCritGrpDtl (nfkCritGrpID);
CREATE INDEX ix_regafterinspcritgrpdtl_vcritgrpdtldesc ON regAfterInspCritGrpDtl (vCritGrpDtlDesc);
CREATE INDEX ix_regafterinspcritgrpdtl_cploccode ON regAfterInspCritGrpDtl (cpLocCode);

CREATE TABLE tblControlId (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrlId BIGINT NOT NULL,
    cpType {{CITEXT}} NOT NULL,
    vModuleID {{CITEXT}} NOT NULL,
    vTblName {{CITEXT}} NOT NULL,
    nPrePostFix INTEGER,
    vPreFixVal {{CITEXT}},
    vPostFixVal {{CITEXT}},
    bDateIncluded SMALLINT,
    nSqStartNo {{CITEXT}},
    nLastIncreNo BIGINT,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, npCtrlId, cpType, vModuleID, vTblName)
);
CREATE INDEX ix_tblcontrolid_cptype_npctrlid ON tblControlId (cpType, npCtrlId);

CREATE TABLE regCritDist (
    npSno BIGINT NOT NULL,
    nfkCritGrpId BIGINT,
    vDistDesc {{CITEXT}},
    fMarks NUMERIC(18,4),
    PRIMARY KEY (npSno),
    FOREIGN KEY (nfkCritGrpId) REFERENCES regCritGrpMstr (npCritGrpId)
);
CREATE INDEX ix_regcritdist_nfkcritgrpid_npsno ON regCritDist (nfkCritGrpId, npSno);
CREATE INDEX ix_regcritdist_vdistdesc ON regCritDist (vDistDesc);

CREATE TABLE regCritGrpDtl (
    cpLocCode {{CITEXT}},
    npCritDtlID {{IDENTITY}},
    nfkCritGrpId BIGINT,
    vCritDetlDesc {{CITEXT}} NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    nfkTypeID BIGINT,
    FOREIGN KEY (nfkCritGrpId) REFERENCES regCritGrpMstr (npCritGrpId),
    FOREIGN KEY (nfkTypeID) REFERENCES regContrTypes (npTypeId)
);
CREATE INDEX ix_regcritgrpdtl_cploccode ON regCritGrpDtl (cpLocCode);
CREATE INDEX ix_regcritgrpdtl_vcritdetldesc ON regCritGrpDtl (vCritDetlDesc);
CREATE INDEX ix_regcritgrpdtl_nfkcritgrpid_nfktypeid_cploccode ON regCritGrpDtl (nfkCritGrpId, nfkTypeID, cpLocCode);
CREATE INDEX ix_regcritgrpdtl_nfkcritgrpid_cploccode_nfktypeid ON regCritGrpDtl (nfkCritGrpId, cpLocCode, nfkTypeId);
CREATE INDEX ix_regcritgrpdtl_nfktypeid ON regCritGrpDtl (nfkTypeID);

CREATE TABLE regIndExp (
    npSno {{IDENTITY}},
    cpLocCode {{CITEXT}},
    nSymbolID1 BIGINT,
    nSymbolVal1 NUMERIC(18,4),
    nSymbolID2 BIGINT,
    nSymbolVal2 NUMERIC(18,4),
    vfkUserID {{CITEXT}},
    dLast_Update_Date DATE
);
CREATE INDEX ix_regindexp_cploccode ON regIndExp (cpLocCode);
CREATE INDEX ix_regindexp_nsymbolid1_nsymbolval1_nsymbolid2_nsymbolval2 ON regIndExp (nSymbolID1, nSymbolVal1, nSymbolID2, nSymbolVal2);

CREATE TABLE regMinCritWghts (
    npMinCrtrWtID BIGINT NOT NULL,
    cpLocCode {{CITEXT}},
    dwef_date DATE,
    nfkTypeId BIGINT,
    nfkClassId BIGINT,
    nfkCritGrpId BIGINT,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (npMinCrtrWtID),
    FOREIGN KEY (nfkTypeId) REFERENCES regContrTypes (npTypeId),
    FOREIGN KEY (nfkClassId) REFERENCES regContrClass (npClassId),
    FOREIGN KEY (nfkCritGrpId) REFERENCES regCritGrpMstr (npCritGrpId)
);
CREATE UNIQUE INDEX ux_regmincritwghts_cploccode_nfktypeid_nfkclassid__0505be86 ON regMinCritWghts (cpLocCode, nfkTypeId, nfkClassId, nfkCritGrpId, dwef_date);
CREATE UNIQUE INDEX ux_regmincritwghts_nfktypeid_nfkclassid_nfkcritgrp_cb404439 ON regMinCritWghts (nfkTypeId, nfkClassID, nfkCritGrpId, dwef_date);
CREATE INDEX ix_regmincritwghts_dwef_date ON regMinCritWghts (dwef_date);
CREATE INDEX ix_regmincritwghts_cploccode_dwef_date ON regMinCritWghts (cpLocCode, dwef_date);
CREATE INDEX ix_regmincritwghts_nfkcritgrpid_nfkclassid_nfktype_9efcb9f0 ON regMinCritWghts (nfkCritGrpId, nfkClassId, nfkTypeId, dwef_date);
CREATE INDEX ix_regmincritwghts_nfkclassid ON regMinCritWghts (nfkClassId);

CREATE TABLE regMinCritWghtDtls (
    nfkMinCrtrWtID BIGINT NOT NULL,
    npfkCrtrGrpDtlID BIGINT NOT NULL,
    nWeight NUMERIC(18,4),
    nValue NUMERIC(18,4),
    cpLocCode {{CITEXT}} NOT NULL,
    npMinWghtDtlsId BIGINT,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (nfkMinCrtrWtID, npfkCrtrGrpDtlID),
    FOREIGN KEY (nfkMinCrtrWtID) REFERENCES regMinCritWghts (npMinCrtrWtID) ON DELETE CASCADE,
    FOREIGN KEY (npfkCrtrGrpDtlID) REFERENCES regCritGrpDtl (npCritDtlID)
);
CREATE UNIQUE INDEX ux_regmincritwghtdtls_cploccode_nfkmincrtrwtid_npf_2fec11fd ON regMinCritWghtDtls (cpLocCode, nfkMinCrtrWtID, npfkCrtrGrpDtlID);
CREATE INDEX ix_regmincritwghtdtls_npfkcrtrgrpdtlid ON regMinCritWghtDtls (npfkCrtrGrpDtlID);

CREATE TABLE regMinCritWtExp (
    nfkMinCrtrWtID BIGINT NOT NULL,
    npfkCrtrGrpDtlID BIGINT NOT NULL,
    nfkExpId BIGINT NOT NULL,
    nValue NUMERIC(18,4),
    cpLocCode {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nfkExpId),
    FOREIGN KEY (nfkMinCrtrWtID) REFERENCES regMinCritWghts (npMinCrtrWtID) ON DELETE CASCADE,
    FOREIGN KEY (npfkCrtrGrpDtlID) REFERENCES regCritGrpDtl (npCritDtlID),
    FOREIGN KEY (nfkExpId) REFERENCES regIndExp (npSno)
);
CREATE INDEX ix_regmincritwtexp_cploccode ON regMinCritWtExp (cpLocCode);
CREATE INDEX ix_regmincritwtexp_nfkexpid ON regMinCritWtExp (nfkExpId);
CREATE INDEX ix_regmincritwtexp_npfkcrtrgrpdtlid ON regMinCritWtExp (npfkCrtrGrpDtlID);

CREATE TABLE regMinCritWtQual (
    nfkMinCrtrWtID BIGINT NOT NULL,
    npfkCrtrGrpDtlID BIGINT NOT NULL,
    nfkQualifID BIGINT NOT NULL,
    nValue NUMERIC(18,4),
    cpLocCode {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (nfkMinCrtrWtID, npfkCrtrGrpDtlID, nfkQualifID),
    FOREIGN KEY (nfkMinCrtrWtID) REFERENCES regMinCritWghts (npMinCrtrWtID) ON DELETE CASCADE,
    FOREIGN KEY (npfkCrtrGrpDtlID) REFERENCES regCritGrpDtl (npCritDtlID),
    FOREIGN KEY (nfkQualifID) REFERENCES regProfessional_Qualif (npProf_Qualify_Code)
);
CREATE INDEX ix_regmincritwtqual_cploccode ON regMinCritWtQual (cpLocCode);
CREATE INDEX ix_regmincritwtqual_nfkqualifid ON regMinCritWtQual (nfkQualifID);
CREATE INDEX ix_regmincritwtqual_npfkcrtrgrpdtlid ON regMinCritWtQual (npfkCrtrGrpDtlID);

CREATE TABLE regAppStatuses (
    npAppStatusSno {{IDENTITY}},
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    nfkApplID BIGINT,
    npRegProcId BIGINT,
    npStatusCode BIGINT,
    dStatus_date DATE,
    vDocRefNo {{CITEXT}},
    nAmount NUMERIC(18,2),
    vRemarks {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (nfkApplID) REFERENCES regApplTypes (npApplTypeId),
    FOREIGN KEY (npStatusCode) REFERENCES regStatus (npRegStausID)
);
CREATE UNIQUE INDEX ux_regappstatuses_cploccode_npctrid_npregprocid_npstatuscode ON regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode) WHERE npStatusCode IN (15, 45);
CREATE INDEX ix_regappstatuses_cploccode_npctrid_npregprocid ON regAppStatuses (cpLocCode, npCtrId, npRegProcId);
CREATE INDEX ix_regappstatuses_npstatuscode_vdocrefno ON regAppStatuses (npStatusCode, vDocRefNo);
CREATE INDEX ix_regappstatuses_cploccode_npctrid_nfkapplid_npre_553d0cd6 ON regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode);
CREATE INDEX ix_regappstatuses_vdocrefno_npstatuscode ON regAppStatuses (vDocRefNo, npStatusCode);
CREATE INDEX ix_regappstatuses_npctrid_npregprocid_dstatus_date ON regAppStatuses (npCtrId, npRegProcId, dStatus_date);
CREATE INDEX ix_regappstatuses_npstatuscode_dstatus_date ON regAppStatuses (npStatusCode, dStatus_date);
CREATE INDEX ix_regappstatuses_nfkapplid ON regAppStatuses (nfkApplID);

CREATE TABLE regProcessing (
    cpLocCode {{CITEXT}},
    npCtrId BIGINT NOT NULL,
    npRegProcId BIGINT NOT NULL,
    vCtrRefNo {{CITEXT}},
    vAppName {{CITEXT}},
    dAppRecptDate DATE,
    nTypeId BIGINT,
    npApplTypeId BIGINT,
    nClassApplied BIGINT,
    nClassApproved BIGINT,
    nCategoryId BIGINT,
    bManualRecpt SMALLINT,
    vReceiptNo {{CITEXT}},
    vAppAddress {{CITEXT}},
    vRemarks {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_Date TIMESTAMP(0),
    nSubTypeId BIGINT,
    dApprovedDate DATE,
    PRIMARY KEY (npCtrId, npRegProcId),
    FOREIGN KEY (nTypeId) REFERENCES regContrTypes (npTypeId),
    FOREIGN KEY (npApplTypeId) REFERENCES regApplTypes (npApplTypeId),
    FOREIGN KEY (nClassApplied) REFERENCES regContrClass (npClassId),
    FOREIGN KEY (nClassApproved) REFERENCES regContrClass (npClassId)
);
CREATE UNIQUE INDEX ux_regprocessing_cploccode_vreceiptno ON regProcessing (cpLocCode, vReceiptNo);
CREATE INDEX ix_regprocessing_vctrrefno ON regProcessing (vCtrRefNo);
CREATE INDEX ix_regprocessing_npappltypeid ON regProcessing (npApplTypeId);
CREATE INDEX ix_regprocessing_ntypeid ON regProcessing (nTypeId);
CREATE INDEX ix_regprocessing_nclassapplied ON regProcessing (nClassApplied);
CREATE INDEX ix_regprocessing_nclassapproved ON regProcessing (nClassApproved);
CREATE INDEX ix_regprocessing_cploccode_vctrrefno ON regProcessing (cpLocCode, vCtrRefNo);
CREATE INDEX ix_regprocessing_cploccode_vappname ON regProcessing (cpLocCode, vAppName);
CREATE INDEX ix_regprocessing_ncategoryid ON regProcessing (nCategoryId);
CREATE INDEX ix_regprocessing_nsubtypeid ON regProcessing (nSubTypeId);
CREATE INDEX ix_regprocessing_vappname ON regProcessing (vAppName);
CREATE INDEX ix_regprocessing_cploccode_npappltypeid_ncategoryid ON regProcessing (cpLocCode, npApplTypeId, nCategoryId);
CREATE INDEX ix_regprocessing_cploccode_ncategoryid_npappltypeid ON regProcessing (cpLocCode, nCategoryId, npApplTypeId);
CREATE INDEX ix_regprocessing_npctrid_npregprocid_nclassapplied ON regProcessing (npCtrId, npRegProcId, nClassApplied);
CREATE INDEX ix_regprocessing_dapprecptdate ON regProcessing (dAppRecptDate);

CREATE TABLE regContractors (
    cpLocCode {{CITEXT}},
    vpRegNoId {{CITEXT}} NOT NULL,
    npCtrId BIGINT,
    vCtrName {{CITEXT}},
    nfkTypeId BIGINT,
    nfkClassId BIGINT,
    nfkCategoryId BIGINT,
    bActive SMALLINT,
    nfkSubTypeId BIGINT,
    dYearOfReg DATE,
    nfkApplID INTEGER,
    PRIMARY KEY (vpRegNoID),
    FOREIGN KEY (nfkTypeId) REFERENCES regContrTypes (npTypeId),
    FOREIGN KEY (nfkClassId) REFERENCES regContrClass (npClassId),
    FOREIGN KEY (nfkCategoryId) REFERENCES regContrCat (npCategoryId)
);
CREATE INDEX ix_regcontractors_cploccode_nfktypeid_vctrname ON regContractors (cpLocCode, nfkTypeId, vCtrName);
CREATE INDEX ix_regcontractors_vctrname ON regContractors (vCtrName);
CREATE INDEX ix_regcontractors_npctrid_nfktypeid_nfkclassid_nfkapplid ON regContractors (npCtrId, nfkTypeId, nfkClassId, nfkApplID);
CREATE INDEX ix_regcontractors_nfkcategoryid_npctrid ON regContractors (nfkCategoryId, npCtrId);
CREATE INDEX ix_regcontractors_bactive_dyearofreg ON regContractors (bActive, dYearOfReg);
CREATE INDEX ix_regcontractors_nfktypeid ON regContractors (nfkTypeId);
CREATE INDEX ix_regcontractors_nfkclassid ON regContractors (nfkClassId);

CREATE TABLE tblFormulaConsts (
    npConstId BIGINT NOT NULL,
    vSymbol {{CITEXT}},
    vType {{CITEXT}},
    PRIMARY KEY (npConstId)
);
CREATE INDEX ix_tblformulaconsts_vtype ON tblFormulaConsts (vType);
CREATE INDEX ix_tblformulaconsts_vsymbol ON tblFormulaConsts (vSymbol);

CREATE TABLE regCountryMaster (
    npCountryId BIGINT NOT NULL,
    vCountryName {{CITEXT}},
    cpLocCode {{CITEXT}},
    PRIMARY KEY (npCountryId)
);
CREATE INDEX ix_regcountrymaster_cploccode ON regCountryMaster (cpLocCode);
CREATE INDEX ix_regcountrymaster_vcountryname ON regCountryMaster (vCountryName);

CREATE TABLE Employee (
    Emp_Code BIGINT NOT NULL,
    SurName {{CITEXT}},
    other_name {{CITEXT}},
    PRIMARY KEY (Emp_Code)
);
CREATE INDEX ix_employee_surname ON Employee (SurName);

CREATE TABLE Country_Currency (
    Currency_Code {{CITEXT}},
    Country_Curr_Code INTEGER
);
CREATE INDEX ix_country_currency_country_curr_code ON Country_Currency (Country_Curr_Code);

CREATE TABLE regTempregEqpdet (
    npctrid BIGINT,
    nfkEqpId BIGINT,
    vEqpType {{CITEXT}},
    vEqpModel {{CITEXT}},
    dEqpm_date DATE,
    vEqpregNo {{CITEXT}},
    cOwned {{CITEXT}},
    vRemarks {{CITEXT}},
    cpLocCode {{CITEXT}} NOT NULL,
    npSno BIGINT NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regtempregeqpdet_nfkeqpid ON regTempregEqpdet (nfkEqpId);
CREATE INDEX ix_regtempregeqpdet_cploccode_npctrid ON regTempregEqpdet (cpLocCode, npCtrId);
CREATE INDEX ix_regtempregeqpdet_npctrid ON regTempregEqpdet (npCtrId);

CREATE TABLE regTempregFirmexp (
    vProjName {{CITEXT}},
    nfkLocCode BIGINT,
    cMainctr {{CITEXT}},
    vClntName {{CITEXT}},
    vClntAdd {{CITEXT}},
    vConDtls {{CITEXT}},
    nOrigSum NUMERIC(18,2),
    nFinSum NUMERIC(18,2),
    dProjStDate DATE,
    dProjEnDate DATE,
    nExtDays INTEGER,
    vRemarks {{CITEXT}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npProjSno BIGINT NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npProjSno)
);
CREATE INDEX ix_regtempregfirmexp_nfkloccode ON regTempregFirmexp (nfkLocCode);
CREATE INDEX ix_regtempregfirmexp_cploccode_npctrid ON regTempregFirmexp (cpLocCode, npCtrId);
CREATE INDEX ix_regtempregfirmexp_npctrid ON regTempregFirmexp (npCtrId);

CREATE TABLE regFUBusLocDtls (
    npSno BIGINT NOT NULL,
    cpLocCode {{CITEXT}},
    nLocId BIGINT,
    vLocAdd1 {{CITEXT}},
    vLocAdd2 {{CITEXT}},
    vLocAdd3 {{CITEXT}},
    vLocAdd4 {{CITEXT}},
    npCtrId BIGINT NOT NULL,
    vRefNo {{CITEXT}} NOT NULL,
    nfkApplID BIGINT NOT NULL,
    nfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (npSno)
);
CREATE UNIQUE INDEX ux_regfubuslocdtls_cploccode_npctrid_vrefno_nfkapplid_nlocid ON regFUBusLocDtls (cpLocCode, npCtrId, vRefNo, nfkApplID, nLocID);
CREATE INDEX ix_regfubuslocdtls_cploccode_nlocid ON regFUBusLocDtls (cpLocCode, nLocId);
CREATE INDEX ix_regfubuslocdtls_npctrid_nfkapplid_vrefno ON regFUBusLocDtls (npCtrId, nfkApplID, vRefNo);
CREATE INDEX ix_regfubuslocdtls_nlocid ON regFUBusLocDtls (nLocID);
CREATE INDEX ix_regfubuslocdtls_vrefno ON regFUBusLocDtls (vRefNo);

CREATE TABLE regFUStaff (
    npSno BIGINT NOT NULL,
    cpLocCode {{CITEXT}},
    vStaffName {{CITEXT}},
    nQualifId BIGINT,
    nConfQlfId BIGINT,
    vPosition {{CITEXT}},
    nTotExp NUMERIC(18,2),
    nNoYrs NUMERIC(18,2),
    vProfRegNo {{CITEXT}},
    cPermanent {{CITEXT}},
    vRemarks {{CITEXT}},
    nCountryId BIGINT,
    vEmpProof {{CITEXT}},
    vPresDep {{CITEXT}},
    vSP {{CITEXT}},
    vWP {{CITEXT}},
    cWPSO {{CITEXT}},
    vWPNo {{CITEXT}},
    vRegProof {{CITEXT}},
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    nfkApplID BIGINT NOT NULL,
    nfkPosition BIGINT,
    cWkExpStatus {{CITEXT}},
    vkfUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regfustaff_nqualifid ON regFUStaff (nQualifId);
CREATE INDEX ix_regfustaff_cploccode_nconfqlfid ON regFUStaff (cpLocCode, nConfQlfId);
CREATE INDEX ix_regfustaff_ncountryid ON regFUStaff (nCountryId);
CREATE INDEX ix_regfustaff_cploccode_npctrid_vfkrefno_nfkapplid ON regFUStaff (cpLocCode, npCtrId, vfkRefNo, nfkApplID);
CREATE INDEX ix_regfustaff_npctrid_vfkrefno_nfkapplid ON regFUStaff (npCtrId, vfkRefNo, nfkApplID);
CREATE INDEX ix_regfustaff_nfkposition ON regFUStaff (nfkPosition);
CREATE INDEX ix_regfustaff_cploccode_npctrid_npsno ON regFUStaff (cpLocCode, npCtrId, npSno);
CREATE INDEX ix_regfustaff_npctrid_nfkposition ON regFUStaff (npCtrId, nfkPosition);
CREATE INDEX ix_regfustaff_vfkrefno_nfkposition ON regFUStaff (vfkRefNo, nfkPosition);

CREATE TABLE regFUEquip (
    npSNo BIGINT NOT NULL,
    npctrid BIGINT,
    cpLocCode {{CITEXT}},
    nCritGrpDtlID BIGINT,
    vEqpType {{CITEXT}},
    vEqpModel {{CITEXT}},
    dEqpm_date DATE,
    vEqpregNo {{CITEXT}},
    nQty NUMERIC(18,2),
    cOwned {{CITEXT}},
    vRemarks {{CITEXT}},
    nActualQty NUMERIC(18,2),
    vEqpCond {{CITEXT}},
    cSeen {{CITEXT}},
    cOrigCard {{CITEXT}},
    cVerified {{CITEXT}},
    nEqpActage NUMERIC(18,2),
    nEqpEstage NUMERIC(18,2),
    cWorkGrd {{CITEXT}},
    vfkRefNo {{CITEXT}} NOT NULL,
    nfkApplId BIGINT NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSNo)
);
CREATE INDEX ix_regfuequip_cploccode_ncritgrpdtlid ON regFUEquip (cpLocCode, nCritGrpDtlID);
CREATE INDEX ix_regfuequip_cploccode_npctrid_vfkrefno_nfkapplid ON regFUEquip (cpLocCode, npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfuequip_npctrid_vfkrefno_nfkapplid ON regFUEquip (npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfuequip_cploccode_npctrid_npsno ON regFUEquip (cpLocCode, npCtrId, npSNo);
CREATE INDEX ix_regfuequip_ncritgrpdtlid_npctrid_vfkrefno ON regFUEquip (nCritGrpDtlId, npCtrId, vfkRefNo);
CREATE INDEX ix_regfuequip_vfkrefno ON regFUEquip (vfkRefNo);

CREATE TABLE regFUFirmexp (
    npProjSno BIGINT NOT NULL,
    vpRefNo {{CITEXT}},
    npCtrId BIGINT,
    cpLocCode {{CITEXT}},
    vProjName {{CITEXT}},
    nLocId BIGINT,
    cMainCtr {{CITEXT}},
    vClntName {{CITEXT}},
    vClntAdd {{CITEXT}},
    vConName {{CITEXT}},
    nOrigSum NUMERIC(18,2),
    nFinSum NUMERIC(18,2),
    dProjStdate DATE,
    dProjeddate DATE,
    nExtDays NUMERIC(18,2),
    vRemarks {{CITEXT}},
    nfkApplId BIGINT NOT NULL,
    nfkClientClassRec BIGINT,
    vConDtls {{CITEXT}},
    nfkConsClassRec BIGINT,
    dProjendate DATE,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (npProjSno)
);
CREATE INDEX ix_regfufirmexp_vprefno_npctrid_cploccode_npprojsno ON regFUFirmexp (vpRefNo, npCtrId, cpLocCode, npProjSno);
CREATE INDEX ix_regfufirmexp_nlocid ON regFUFirmexp (nLocId);
CREATE INDEX ix_regfufirmexp_cploccode_npctrid_vprefno_nfkapplid ON regFUFirmexp (cpLocCode, npCtrId, vpRefNo, nfkApplId);
CREATE INDEX ix_regfufirmexp_npctrid_vprefno_nfkapplid ON regFUFirmexp (npCtrId, vpRefNo, nfkApplId);
CREATE INDEX ix_regfufirmexp_nfkclientclassrec ON regFUFirmexp (nfkClientClassRec);
CREATE INDEX ix_regfufirmexp_nfkconsclassrec ON regFUFirmexp (nfkConsClassRec);
CREATE INDEX ix_regfufirmexp_vprojname ON regFUFirmexp (vProjName);

CREATE TABLE regFUOffNService (
    cpLocCode {{CITEXT}} NOT NULL,
    nCritGrpDtlID BIGINT NOT NULL,
    nSize NUMERIC(18,2),
    nRooms NUMERIC(18,2),
    nActualSize NUMERIC(18,2),
    nActualRooms NUMERIC(18,2),
    vEqpcond {{CITEXT}},
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    nfkApplId BIGINT NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_Date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId, vfkRefNo, nCritGrpDtlID, nfkApplId)
);
CREATE INDEX ix_regfuoffnservice_cploccode_ncritgrpdtlid ON regFUOffNService (cpLocCode, nCritGrpDtlID);
CREATE INDEX ix_regfuoffnservice_npctrid_vfkrefno_nfkapplid ON regFUOffNService (npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfuoffnservice_ncritgrpdtlid_npctrid_vfkrefno ON regFUOffNService (nCritGrpDtlID, npCtrId, vfkRefNo);
CREATE INDEX ix_regfuoffnservice_vfkrefno ON regFUOffNService (vfkRefNo);

CREATE TABLE regFUProjInsp (
    npSno BIGINT NOT NULL,
    vfkRefNo {{CITEXT}},
    npCtrId BIGINT,
    cpLocCode {{CITEXT}},
    nfkProjID BIGINT,
    nLocId BIGINT,
    vGenWkDes {{CITEXT}},
    vProjStatus {{CITEXT}},
    vProjQuality {{CITEXT}},
    vProjQualityCom {{CITEXT}},
    vSafCondition {{CITEXT}},
    vClientOpinion {{CITEXT}},
    vIntName {{CITEXT}},
    vIntPos {{CITEXT}},
    vIntOpinion {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regfuprojinsp_vfkrefno_npctrid_cploccode_nfkprojid ON regFUProjInsp (vfkRefNo, npCtrId, cpLocCode, nfkProjID);
CREATE INDEX ix_regfuprojinsp_nlocid ON regFUProjInsp (nLocId);
CREATE INDEX ix_regfuprojinsp_cploccode_npctrid_vfkrefno ON regFUProjInsp (cpLocCode, npCtrId, vfkRefNo);
CREATE INDEX ix_regfuprojinsp_nfkprojid ON regFUProjInsp (nfkProjID);

CREATE TABLE regMBMeet (
    cpLocCode {{CITEXT}} NOT NULL,
    dMeetDate DATE NOT NULL,
    cpMeetType {{CITEXT}} NOT NULL,
    cBMMeetType {{CITEXT}},
    vMeetDtls {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_Date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, dMeetDate, cpMeetType)
);
CREATE INDEX ix_regmbmeet_cpmeettype_dmeetdate ON regMBMeet (cpMeetType, dMeetDate);

CREATE TABLE regMBMeetDtls (
    cpLocCode {{CITEXT}},
    dMeetDate DATE,
    cpMeetType {{CITEXT}},
    nCtrId BIGINT,
    nClassApplied BIGINT,
    nClassApproved BIGINT,
    nDecision INTEGER,
    vRemarks {{CITEXT}},
    npSNo BIGINT NOT NULL,
    nRegProcID BIGINT NOT NULL,
    vfkUserID {{CITEXT}},
    dLast_Update_Date TIMESTAMP(0),
    PRIMARY KEY (npSNo)
);
CREATE UNIQUE INDEX ux_regmbmeetdtls_cploccode_cpmeettype_dmeetdate_nc_e191efc4 ON regMBMeetDtls (cpLocCode, cpMeetType, dMeetDate, nCtrId, nRegProcID);
CREATE INDEX ix_regmbmeetdtls_cploccode_dmeetdate_cpmeettype ON regMBMeetDtls (cpLocCode, dMeetDate, cpMeetType);
CREATE INDEX ix_regmbmeetdtls_cpmeettype_dmeetdate ON regMBMeetDtls (cpMeetType, dMeetDate);
CREATE INDEX ix_regmbmeetdtls_nctrid_nregprocid_dmeetdate ON regMBMeetDtls (nCtrId, nRegProcID, dMeetDate);

CREATE TABLE regTFURegShareholders (
    npSno BIGINT NOT NULL,
    vFname {{CITEXT}},
    vMname {{CITEXT}},
    vSurName {{CITEXT}},
    nfkQualifId BIGINT,
    nfkCountryId BIGINT,
    nPerShares NUMERIC(18,4),
    cTechDir {{CITEXT}},
    nApplTypeID BIGINT,
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    nNoOfShares NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regtfuregshareholders_nfkqualifid ON regTFURegShareholders (nfkQualifId);
CREATE INDEX ix_regtfuregshareholders_nfkcountryid ON regTFURegShareholders (nfkCountryId);
CREATE INDEX ix_regtfuregshareholders_cploccode_npctrid_napplty_3dbd1ad3 ON regTFURegShareholders (cpLocCode, npCtrId, nApplTypeID, vfkRefNo);
CREATE INDEX ix_regtfuregshareholders_cploccode_vfname_vmname_v_c29fa240 ON regTFURegShareholders (cpLocCode, vFname, vMname, vSurName, cTechDir);
CREATE INDEX ix_regtfuregshareholders_npctrid_nappltypeid ON regTFURegShareholders (npCtrId, nApplTypeId);
CREATE INDEX ix_regtfuregshareholders_cploccode_npctrid_vfkrefn_050e0c14 ON regTFURegShareholders (cpLocCode, npCtrId, vfkRefNo, nApplTypeId);
CREATE INDEX ix_regtfuregshareholders_vfkrefno ON regTFURegShareholders (vfkRefNo);
CREATE INDEX ix_regtfuregshareholders_npctrid_ctechdir ON regTFURegShareholders (npCtrId, cTechDir);
CREATE INDEX ix_regtfuregshareholders_npctrid_vfkrefno ON regTFURegShareholders (npCtrId, vfkRefno);

CREATE TABLE regFinExpReq (
    cpLocCode {{CITEXT}} NOT NULL,
    nfkCntrClassId BIGINT NOT NULL,
    dWef_date DATE NOT NULL,
    nReqTag INTEGER NOT NULL,
    nfkTypeId BIGINT NOT NULL,
    vfkCurrency {{CITEXT}},
    nParam1 NUMERIC(18,4),
    nParam2 NUMERIC(18,2),
    nParam3 NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (nfkTypeId, nfkCntrClassId, nReqTag, dWef_date)
);
CREATE INDEX ix_regfinexpreq_cploccode_nreqtag_dwef_date ON regFinExpReq (cpLocCode, nReqTag, dWef_date);
CREATE INDEX ix_regfinexpreq_nreqtag_nfktypeid_dwef_date ON regFinExpReq (nReqTag, nfkTypeId, dWef_date);
CREATE INDEX ix_regfinexpreq_dwef_date_nreqtag ON regFinExpReq (dWef_date, nReqTag);
CREATE INDEX ix_regfinexpreq_nfkcntrclassid ON regFinExpReq (nfkCntrClassId);
CREATE INDEX ix_regfinexpreq_nreqtag_dwef_date ON regFinExpReq (nReqTag, dWef_date);
CREATE INDEX ix_regfinexpreq_nreqtag_nfkcntrclassid_nfktypeid_dwef_date ON regFinExpReq (nReqTag, nfkCntrClassId, nfkTypeId, dwef_date);

CREATE TABLE regDirMinTechQlf (
    cpLocCode {{CITEXT}} NOT NULL,
    npfkTypeId BIGINT NOT NULL,
    dpWef_date DATE NOT NULL,
    nfkQlfId BIGINT,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, npfkTypeId, dpWef_date)
);
CREATE INDEX ix_regdirmintechqlf_cploccode_dpwef_date ON regDirMinTechQlf (cpLocCode, dpWef_date);
CREATE INDEX ix_regdirmintechqlf_nfkqlfid ON regDirMinTechQlf (nfkQlfId);
CREATE INDEX ix_regdirmintechqlf_dpwef_date ON regDirMinTechQlf (dpWef_date);

CREATE TABLE regClassLimit (
    cpLocCode {{CITEXT}} NOT NULL,
    nfkCntrTypeId BIGINT NOT NULL,
    nfkCntrClassId BIGINT NOT NULL,
    dWef_date DATE NOT NULL,
    vfkCurrency {{CITEXT}},
    nLimitAmt NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, nfkCntrTypeId, nfkCntrClassId, dWef_date)
);
CREATE INDEX ix_regclasslimit_cploccode_dwef_date ON regClassLimit (cpLocCode, dWef_date);
CREATE INDEX ix_regclasslimit_dwef_date ON regClassLimit (dWef_date);
CREATE INDEX ix_regclasslimit_nfkcntrclassid ON regClassLimit (nfkCntrClassId);

CREATE TABLE regCheckList (
    cpLocCode {{CITEXT}} NOT NULL,
    npChkListId BIGINT NOT NULL,
    nfkApplTypeId BIGINT NOT NULL,
    nfkCategoryId BIGINT NOT NULL,
    nfkCritgrpId BIGINT NOT NULL,
    dWef_date DATE NOT NULL,
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (npChkListId)
);
CREATE UNIQUE INDEX ux_regchecklist_nfkappltypeid_nfkcategoryid_nfkcri_c9935768 ON regCheckList (nfkApplTypeId, nfkCategoryId, nfkCritgrpId, dWef_date);
CREATE INDEX ix_regchecklist_cploccode_dwef_date ON regCheckList (cpLocCode, dWef_date);
CREATE INDEX ix_regchecklist_cploccode_nfkappltypeid_nfkcategor_3e0551a5 ON regCheckList (cpLocCode, nfkApplTypeId, nfkCategoryId, dWef_date);

CREATE TABLE regCheckListDtl (
    cpLocCode {{CITEXT}} NOT NULL,
    npChkListDtlId BIGINT NOT NULL,
    nfkChkListId BIGINT NOT NULL,
    nfkCritDtlId BIGINT NOT NULL,
    nfkClassId BIGINT NOT NULL,
    bActive {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (nfkChkListId, npChkListDtlId)
);
CREATE UNIQUE INDEX ux_regchecklistdtl_nfkchklistid_nfkcritdtlid_nfkclassid ON regCheckListDtl (nfkChkListId, nfkCritDtlId, nfkClassId);
CREATE INDEX ix_regchecklistdtl_nfkcritdtlid ON regCheckListDtl (nfkCritDtlId);
CREATE INDEX ix_regchecklistdtl_nfkclassid ON regCheckListDtl (nfkClassId);
CREATE INDEX ix_regchecklistdtl_cploccode_nfkchklistid_nfkclassid ON regCheckListDtl (cpLocCode, nfkChkListId, nfkClassId);

CREATE TABLE regCurrMast (
    pvCurrId {{CITEXT}} NOT NULL,
    PRIMARY KEY (pvCurrId)
);

CREATE TABLE regAppChkLstDtls (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npRegProcId BIGINT NOT NULL,
    npChkLstNo BIGINT,
    nfkCritDtlId BIGINT NOT NULL,
    bSubmitted SMALLINT,
    dSub_Date DATE,
    vRemarks {{CITEXT}},
    vDetails {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, npCtrId, npRegProcId, nfkCritDtlId)
);
CREATE UNIQUE INDEX ux_regappchklstdtls_cploccode_npctrid_npregprocid_npchklstno ON regAppChkLstDtls (cpLocCode, npCtrId, npRegProcId, npChkLstNo);
CREATE INDEX ix_regappchklstdtls_npctrid_npregprocid_bsubmitted ON regAppChkLstDtls (npCtrId, npRegProcId, bSubmitted);
CREATE INDEX ix_regappchklstdtls_nfkcritdtlid ON regAppChkLstDtls (nfkCritDtlId);
CREATE INDEX ix_regappchklstdtls_bsubmitted ON regAppChkLstDtls (bSubmitted);

CREATE TABLE regTempregprofile (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vPostaladd_HO {{CITEXT}},
    vTownVill_HO {{CITEXT}},
    nCountryId_HO BIGINT,
    nRegionId_HO BIGINT,
    vTelePhone_HO {{CITEXT}},
    vTelex {{CITEXT}},
    vEmail {{CITEXT}},
    vFax {{CITEXT}},
    vWebSite {{CITEXT}},
    vPhysicalAdd_LO {{CITEXT}},
    vTownVill_LO {{CITEXT}},
    vPostalAdd_LO {{CITEXT}},
    nRegionID_LO BIGINT,
    vRepName {{CITEXT}},
    vCertIncNo {{CITEXT}},
    nCountryId BIGINT,
    vCertCompNo {{CITEXT}},
    dCertCompDate DATE,
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId)
);

CREATE TABLE regTFUregBank (
    npBankID {{IDENTITY}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npApplTypeID BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vBankName {{CITEXT}},
    vBankAdd1 {{CITEXT}},
    vBankAdd2 {{CITEXT}},
    vBankAdd3 {{CITEXT}},
    vBankAdd4 {{CITEXT}},
    vfkUserID {{CITEXT}},
    dLast_Update_date TIMESTAMP(0)
);
CREATE INDEX ix_regtfuregbank_cploccode_npctrid_vfkrefno_npappltypeid ON regTFUregBank (cpLocCode, npCtrId, vfkRefNo, npApplTypeID);
CREATE INDEX ix_regtfuregbank_vfkrefno ON regTFUregBank (vfkRefNo);
CREATE INDEX ix_regtfuregbank_cploccode_npctrid_npappltypeid ON regTFUregBank (cpLocCode, npCtrId, npApplTypeID);

CREATE TABLE regTempregCtrprj (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vProjName {{CITEXT}},
    vWorkScope {{CITEXT}},
    nfkLocCode BIGINT,
    nContVal NUMERIC(18,2),
    vCurrencyType {{CITEXT}},
    vAwardAuth {{CITEXT}},
    dProjStDate DATE,
    dProjExpDate DATE,
    vClient {{CITEXT}},
    vfkUserID {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId)
);

CREATE TABLE regTempregOthPrjcont (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npSno BIGINT NOT NULL,
    nSourceTag INTEGER NOT NULL,
    vCtrRegNo {{CITEXT}},
    vSourceName {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regtempregothprjcont_cploccode_npctrid_nsourcetag ON regTempregOthPrjcont (cpLocCode, npCtrId, nSourceTag);
CREATE INDEX ix_regtempregothprjcont_npctrid ON regTempregOthPrjcont (npCtrId);

CREATE TABLE regTempregStaffreq (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npSno BIGINT NOT NULL,
    vStaffName {{CITEXT}},
    nfkQualifId BIGINT,
    nfkCountryId BIGINT,
    vPosition {{CITEXT}},
    nTotExp NUMERIC(18,2),
    nNoyrs NUMERIC(18,2),
    cPermanent {{CITEXT}},
    vRemarks {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regtempregstaffreq_cploccode_npctrid ON regTempregStaffreq (cpLocCode, npCtrId);
CREATE INDEX ix_regtempregstaffreq_npctrid ON regTempregStaffreq (npCtrId);

CREATE TABLE regfUDtls (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vpRefNo {{CITEXT}} NOT NULL,
    nfkApplID BIGINT NOT NULL,
    nCategoryId BIGINT,
    vPostalAdd {{CITEXT}},
    vTownVill {{CITEXT}},
    nRegionID BIGINT,
    vTelePhone {{CITEXT}},
    vTelex {{CITEXT}},
    vEmail {{CITEXT}},
    vFax {{CITEXT}},
    vWebSite {{CITEXT}},
    vCertIncNo {{CITEXT}},
    dDateOfIncorp DATE,
    vCompRegStatus {{CITEXT}},
    nRegCap NUMERIC(18,2),
    nPaidUpCap NUMERIC(18,2),
    nUpgrdClass BIGINT,
    nYearofReg INTEGER,
    vBusLicNo {{CITEXT}},
    vPlaceissued {{CITEXT}},
    dIssue_date DATE,
    nCashinBank NUMERIC(18,2),
    nStock_security NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, npCtrId, vpRefNo, nfkApplID)
);
CREATE INDEX ix_regfudtls_vprefno ON regfUDtls (vpRefNo);
CREATE INDEX ix_regfudtls_npctrid_nfkapplid ON regfUDtls (npCtrId, nfkApplID);
CREATE INDEX ix_regfudtls_nregionid ON regfUDtls (nRegionID);
CREATE INDEX ix_regfudtls_npctrid_vprefno ON regfUDtls (npCtrId, vpRefNo);

CREATE TABLE regFUFinStatus (
    npSno {{IDENTITY}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    nYearDate INTEGER,
    nTurnOver NUMERIC(18,2),
    vRemarks {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    nfkApplId BIGINT NOT NULL
);
CREATE INDEX ix_regfufinstatus_cploccode_npctrid_vfkrefno_nfkapplid ON regFUFinStatus (cpLocCode, npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfufinstatus_vfkrefno ON regFUFinStatus (vfkRefNo);
CREATE INDEX ix_regfufinstatus_npctrid_vfkrefno ON regFUFinStatus (npCtrId, vfkRefNo);

CREATE TABLE regFUFAssets (
    npSno {{IDENTITY}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vAssetName {{CITEXT}},
    nAssetVal NUMERIC(18,2),
    vDocDtls {{CITEXT}},
    vfkUserID {{CITEXT}},
    dLast_update_date DATE,
    nfkApplID BIGINT NOT NULL
);
CREATE INDEX ix_regfufassets_cploccode_npctrid_vfkrefno_nfkapplid ON regFUFAssets (cpLocCode, npCtrId, vfkRefNo, nfkApplID);
CREATE INDEX ix_regfufassets_vfkrefno ON regFUFAssets (vfkRefNo);
CREATE INDEX ix_regfufassets_npctrid_vfkrefno ON regFUFAssets (npCtrId, vfkRefNo);

CREATE TABLE regFUSemDtls (
    npSno {{IDENTITY}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vSemTheme {{CITEXT}},
    nSemYear INTEGER,
    vSemOrg {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    nfkApplId BIGINT NOT NULL
);
CREATE INDEX ix_regfusemdtls_cploccode_npctrid_vfkrefno_nfkapplid ON regFUSemDtls (cpLocCode, npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfusemdtls_vfkrefno ON regFUSemDtls (vfkRefNo);

CREATE TABLE regFUReferees (
    npSno {{IDENTITY}},
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrID BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    nfkApplId BIGINT NOT NULL,
    nfkClassID BIGINT,
    vRefName {{CITEXT}},
    vRefRegNo {{CITEXT}},
    vRefAdd {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE
);
CREATE INDEX ix_regfureferees_cploccode_npctrid_nfkapplid_vfkrefno ON regFUReferees (cpLocCode, npCtrID, nfkApplId, vfkRefNo);
CREATE INDEX ix_regfureferees_nfkclassid ON regFUReferees (nfkClassID);
CREATE INDEX ix_regfureferees_cploccode_npctrid_vfkrefno_nfkapplid ON regFUReferees (cpLocCode, npCtrId, vfkRefNo, nfkApplId);
CREATE INDEX ix_regfureferees_vfkrefno ON regFUReferees (vfkRefNo);

CREATE TABLE regPBDtls (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npSno BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    dBirthDate DATE,
    vBirthPlace {{CITEXT}},
    nCountryId BIGINT,
    vHouseNo {{CITEXT}},
    vStreet {{CITEXT}},
    nRACountryID BIGINT,
    nRACity BIGINT,
    vTelNo {{CITEXT}},
    vPoBoxNo {{CITEXT}},
    nPoCountryId BIGINT,
    nPoCityId BIGINT,
    vPPortNo {{CITEXT}},
    dPPortIDate DATE,
    dPPortVDate DATE,
    nIssuePlace BIGINT,
    vPermitNo {{CITEXT}},
    cQualified {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId, vfkRefNo, npSno),
    FOREIGN KEY (npSno) REFERENCES regTFURegShareholders (npSno)
);
CREATE INDEX ix_regpbdtls_npctrid_vfkrefno_npsno ON regPBDtls (npCtrId, vfkRefNo, npSno);
CREATE INDEX ix_regpbdtls_npsno ON regPBDtls (npSno);
CREATE INDEX ix_regpbdtls_vfkrefno_npsno ON regPBDtls (vfkRefNo, npSno);

CREATE TABLE regPBTrgDtls (
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    vfkRefNo {{CITEXT}},
    nfkShareID BIGINT,
    npSNo {{IDENTITY}},
    dFromDate DATE,
    dToDate DATE,
    vInstName {{CITEXT}},
    vCertAward {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (nfkShareID) REFERENCES regTFURegShareholders (npSno)
);
CREATE INDEX ix_regpbtrgdtls_cploccode_npctrid_vfkrefno_nfkshareid ON regPBTrgDtls (cpLocCode, npCtrId, vfkRefNo, nfkShareID);
CREATE INDEX ix_regpbtrgdtls_nfkshareid ON regPBTrgDtls (nfkShareID);
CREATE INDEX ix_regpbtrgdtls_vfkrefno_nfkshareid ON regPBTrgDtls (vfkRefNo, nfkShareID);

CREATE TABLE regPBWorkexp (
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    vfkRefNo {{CITEXT}},
    nfkShareID BIGINT,
    npSNo {{IDENTITY}},
    dFromDate DATE,
    dToDate DATE,
    vEmployer {{CITEXT}},
    vPosition {{CITEXT}},
    vDuties {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (nfkShareID) REFERENCES regTFURegShareholders (npSno)
);
CREATE INDEX ix_regpbworkexp_cploccode_npctrid_vfkrefno_nfkshareid ON regPBWorkexp (cpLocCode, npCtrId, vfkRefNo, nfkShareID);
CREATE INDEX ix_regpbworkexp_nfkshareid ON regPBWorkexp (nfkShareID);
CREATE INDEX ix_regpbworkexp_vfkrefno_nfkshareid ON regPBWorkexp (vfkRefNo, nfkShareID);

CREATE TABLE regAppInspection (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vInspName1 {{CITEXT}},
    vInspName2 {{CITEXT}},
    vAppName1 {{CITEXT}},
    vAppName2 {{CITEXT}},
    vAppDesg1 {{CITEXT}},
    vAppDesg2 {{CITEXT}},
    dDateofInsp DATE,
    nLocId BIGINT,
    vStreet {{CITEXT}},
    vBldDtls {{CITEXT}},
    vDescrip {{CITEXT}},
    vProofofOwn {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId, vfkRefNo)
);
CREATE INDEX ix_regappinspection_vfkrefno ON regAppInspection (vfkRefNo);

CREATE TABLE regAEIWrkLoc (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vAdd1 {{CITEXT}},
    vAdd2 {{CITEXT}},
    vProof {{CITEXT}},
    vOthInfo {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId, vfkRefNo)
);
CREATE INDEX ix_regaeiwrkloc_vfkrefno ON regAEIWrkLoc (vfkRefNo);

CREATE TABLE regStaffTrgDet (
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    vfkRefNo {{CITEXT}},
    nfkShareID BIGINT,
    npSNo {{IDENTITY}},
    dFromDate DATE,
    dToDate DATE,
    vInstName {{CITEXT}},
    vCertAward {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (nfkShareID) REFERENCES regFUStaff (npSno)
);
CREATE INDEX ix_regstafftrgdet_cploccode_npctrid_nfkshareid ON regStaffTrgDet (cpLocCode, npCtrId, nfkShareID);
CREATE INDEX ix_regstafftrgdet_nfkshareid ON regStaffTrgDet (nfkShareID);
CREATE INDEX ix_regstafftrgdet_vfkrefno_nfkshareid ON regStaffTrgDet (vfkRefNo, nfkShareID);

CREATE TABLE regStaffWrkExp (
    cpLocCode {{CITEXT}},
    npCtrId BIGINT,
    vfkRefNo {{CITEXT}},
    nfkShareID BIGINT,
    npSNo {{IDENTITY}},
    dFromDate DATE,
    dToDate DATE,
    vEmployer {{CITEXT}},
    vPosition {{CITEXT}},
    vDuties {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    FOREIGN KEY (nfkShareID) REFERENCES regFUStaff (npSno)
);
CREATE INDEX ix_regstaffwrkexp_cploccode_npctrid_nfkshareid ON regStaffWrkExp (cpLocCode, npCtrId, nfkShareID);
CREATE INDEX ix_regstaffwrkexp_nfkshareid ON regStaffWrkExp (nfkShareID);
CREATE INDEX ix_regstaffwrkexp_vfkrefno_nfkshareid ON regStaffWrkExp (vfkRefNo, nfkShareID);

CREATE TABLE regStaffPbDtls (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    npSno BIGINT NOT NULL,
    vfkRefNo {{CITEXT}} NOT NULL,
    vPPortNo {{CITEXT}},
    dPPortIDate DATE,
    dPPortVDate DATE,
    nIssuePlace BIGINT,
    vPermitNo {{CITEXT}},
    nYrsExp NUMERIC(18,2),
    nAvgSize NUMERIC(18,2),
    nMaxSize NUMERIC(18,2),
    vfkUserId {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    PRIMARY KEY (cpLocCode, npCtrId, vfkRefNo, npSno),
    FOREIGN KEY (npSno) REFERENCES regFUStaff (npSno)
);
CREATE UNIQUE INDEX ux_regstaffpbdtls_cploccode_npctrid_npsno ON regStaffPbDtls (cpLocCode, npCtrId, npSno);
CREATE INDEX ix_regstaffpbdtls_npctrid_vfkrefno ON regStaffPbDtls (npCtrId, vfkRefNo);
CREATE INDEX ix_regstaffpbdtls_npsno ON regStaffPbDtls (npSno);
CREATE INDEX ix_regstaffpbdtls_vfkrefno_npsno ON regStaffPbDtls (vfkRefNo, npSno);

CREATE TABLE regAppChkLstDtlsAfterInsp (
    cpLocCode {{CITEXT}} NOT NULL,
    nfkCritGrpID BIGINT,
    vfkRefNo {{CITEXT}} NOT NULL,
    npChkLstNo BIGINT,
    nfkCritDtlId BIGINT NOT NULL,
    bSubmitted SMALLINT,
    dSub_Date DATE,
    vRemarks {{CITEXT}},
    vDetails {{CITEXT}},
    vfkUserId {{CITEXT}},
    dLast_Update_date DATE,
    PRIMARY KEY (cpLocCode, vfkRefNo, nfkCritDtlId)
);
CREATE UNIQUE INDEX ux_regappchklstdtlsafterinsp_cploccode_vfkrefno_npchklstno ON regAppChkLstDtlsAfterInsp (cpLocCode, vfkRefNo, npChkLstNo);
CREATE INDEX ix_regappchklstdtlsafterinsp_vfkrefno_bsubmitted ON regAppChkLstDtlsAfterInsp (vfkRefNo, bSubmitted);
CREATE INDEX ix_regappchklstdtlsafterinsp_nfkcritdtlid ON regAppChkLstDtlsAfterInsp (nfkCritDtlId);

CREATE TABLE regFinExpCal (
    nfkClassId BIGINT NOT NULL,
    nCalTag INTEGER NOT NULL,
    nparam1 NUMERIC(18,4),
    nparam2 NUMERIC(18,4),
    nparam3 NUMERIC(18,4)
);
CREATE INDEX ix_regfinexpcal_nfkclassid_ncaltag ON regFinExpCal (nfkClassId, nCalTag);

CREATE TABLE regCritDistCls7 (
    npSno BIGINT NOT NULL,
    nfkCritGrpId BIGINT,
    vDistDesc {{CITEXT}},
    fMarks NUMERIC(18,4),
    PRIMARY KEY (npSno)
);
CREATE INDEX ix_regcritdistcls7_nfkcritgrpid_npsno ON regCritDistCls7 (nfkCritGrpId, npSno);

CREATE TABLE tblFeeMaster (
    nFeeHdId INTEGER NOT NULL,
    nCategoryID INTEGER,
    nClassID BIGINT,
    nTypeID BIGINT,
    nValue NUMERIC(18,2)
);
CREATE INDEX ix_tblfeemaster_nfeehdid_ncategoryid_nclassid_ntypeid ON tblFeeMaster (nFeeHdId, nCategoryID, nClassID, nTypeID);

CREATE TABLE rndarfWkopp (
    npCtrId BIGINT,
    dProjStartDate DATE,
    dProjActDate DATE
);
CREATE INDEX ix_rndarfwkopp_npctrid ON rndarfWkopp (npCtrId);
CREATE INDEX ix_rndarfwkopp_dprojstartdate ON rndarfWkopp (dProjStartDate);

CREATE VIEW vMultiApplication AS
SELECT p.npCtrId AS CtrId, p.vCtrRefNo AS RefNo, (SELECT MAX(c.vpRegNoId) FROM regContractors c WHERE c.npCtrId = p.npCtrId) AS RegNo, p.vAppName AS Name, p.vAppAddress AS Address, a.vApplTypeDesc AS ApplTypes, k.vCatDesc AS Category, t.vTypeDesc AS Type, ca.vClassDesc AS ClsAppl, cp.vClassDesc AS ClassAprove FROM regProcessing p LEFT JOIN regApplTypes a ON a.npApplTypeId = p.npApplTypeId LEFT JOIN regContrCat k ON k.npCategoryId = p.nCategoryId LEFT JOIN regContrTypes t ON t.npTypeId = p.nTypeId LEFT JOIN regContrClass ca ON ca.npClassId = p.nClassApplied LEFT JOIN regContrClass cp ON cp.npClassId = p.nClassApproved;

CREATE VIEW vCritDistTot AS
SELECT nfkCritGrpId AS nfkCritGrpID, SUM(fMarks) AS TotCritMrk FROM regCritDistCls7 GROUP BY nfkCritGrpId;

CREATE VIEW vStaffSubDet AS
SELECT s.vfkRefNo AS vfkRefNo, s.vStaffName AS Name, 1 AS npSno, t.vCertAward AS vCertAward, t.vInstName AS vInstName, t.dToDate AS dToDate, s.cWkExpStatus AS cWkExpStatus, NULL AS vPosition, NULL AS vEmployer, NULL AS ExpFmDt, NULL AS ExpToDate FROM regFUStaff s INNER JOIN regStaffTrgDet t ON t.cpLocCode = s.cpLocCode AND t.npCtrId = s.npCtrId AND t.nfkShareID = s.npSno UNION ALL SELECT s.vfkRefNo, s.vStaffName, 2, NULL, NULL, NULL, s.cWkExpStatus, w.vPosition, w.vEmployer, w.dFromDate, w.dToDate FROM regFUStaff s INNER JOIN regStaffWrkExp w ON w.cpLocCode = s.cpLocCode AND w.npCtrId = s.npCtrId AND w.nfkShareID = s.npSno;

CREATE VIEW vApplicationSub AS
SELECT p.cpLocCode AS cpLocCode, p.npCtrId AS npCtrId, p.npRegProcId AS npRegProcId, p.npApplTypeId AS npApplTypeId, p.vCtrRefNo AS vCtrRefNo, p.vAppName AS vAppName, p.vAppAddress AS vAppAddress, p.nCategoryId AS nCategoryId, p.nTypeId AS nTypeId, p.nSubTypeId AS nSubTypeId, p.nClassApplied AS nClassApplied, p.nClassApproved AS nClassApproved, p.dAppRecptDate AS dAppRecptDate, p.dApprovedDate AS dApprovedDate FROM regProcessing p;

CREATE VIEW vApplSub AS
SELECT p.cpLocCode AS cpLocCode, p.npCtrId AS npCtrId, p.npRegProcId AS npRegProcId, p.npApplTypeId AS npApplTypeId, p.vCtrRefNo AS vCtrRefNo, p.vAppName AS vAppName, p.vAppAddress AS vAppAddress, p.nCategoryId AS nCategoryId, p.nTypeId AS nTypeId, p.nSubTypeId AS nSubTypeId, p.nClassApplied AS nClassApplied, p.nClassApproved AS nClassApproved, p.dAppRecptDate AS dAppRecptDate, p.dApprovedDate AS dApprovedDate FROM regProcessing p;

CREATE VIEW vTempRegCtr AS
SELECT p.cpLocCode AS cpLocCode, p.npCtrId AS npCtrId, p.npRegProcId AS npRegProcId, p.npApplTypeId AS npApplTypeId, p.vCtrRefNo AS vCtrRefNo, p.vAppName AS vAppName, p.vAppAddress AS vAppAddress, p.nCategoryId AS nCategoryId, p.nTypeId AS nTypeId, p.nSubTypeId AS nSubTypeId, p.nClassApplied AS nClassApplied, p.nClassApproved AS nClassApproved, p.dAppRecptDate AS dAppRecptDate, p.dApprovedDate AS dApprovedDate FROM regProcessing p WHERE p.npApplTypeId = 13;
