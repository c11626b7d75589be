-- The weight rows of a criteria weight set take their own number as the table-wide maximum plus one;
-- the unique index is the guard that lets two clerks saving at once retry instead of sharing one.
CREATE UNIQUE INDEX ux_regmincritwghtdtls_npminwghtdtlsid ON regMinCritWghtDtls (npMinWghtDtlsId);

-- An item text is named once among the items of one group for one contractor type.
CREATE UNIQUE INDEX ux_regcritgrpdtl_nfkcritgrpid_nfktypeid_vcritdetldesc
    ON regCritGrpDtl (nfkCritGrpId, nfkTypeID, vCritDetlDesc);

-- The comparison symbols of the experience conditions.
INSERT INTO tblFormulaConsts (npConstId, vSymbol, vType)
SELECT 1, '<', 'SYMBOL' WHERE NOT EXISTS (SELECT 1 FROM tblFormulaConsts WHERE npConstId = 1 OR vSymbol = '<');
INSERT INTO tblFormulaConsts (npConstId, vSymbol, vType)
SELECT 2, '>', 'SYMBOL' WHERE NOT EXISTS (SELECT 1 FROM tblFormulaConsts WHERE npConstId = 2 OR vSymbol = '>');
