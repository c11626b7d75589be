--@every upgrade
-- Run again by every upgrade: a guard row deleted under any earlier version comes back, whatever
-- version the database is upgraded from.
-- The guard of each fixed code the program names by id (0020) is whole again: a guard row that a
-- user could delete under an earlier version comes back for every such code still stored, so that
-- the code is refused a delete as any code in use is.
INSERT INTO vekFixedCodes (nCategoryId) SELECT c.npCategoryId FROM regContrCat c WHERE c.npCategoryId IN (1, 2)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nCategoryId = c.npCategoryId);
INSERT INTO vekFixedCodes (nApplTypeId) SELECT c.npApplTypeId FROM regApplTypes c WHERE c.npApplTypeId IN (11, 12, 13, 15)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nApplTypeId = c.npApplTypeId);
INSERT INTO vekFixedCodes (nStatusId) SELECT c.npRegStausID FROM regStatus c
    WHERE c.npRegStausID IN (11, 15, 20, 25, 30, 35, 40, 45)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nStatusId = c.npRegStausID);
INSERT INTO vekFixedCodes (nCtrStatusId) SELECT c.npCtrStausID FROM regCtrStatusMaster c WHERE c.npCtrStausID IN (15, 20, 25, 30)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nCtrStatusId = c.npCtrStausID);
INSERT INTO vekFixedCodes (nCritGrpId) SELECT c.npCritGrpId FROM regCritGrpMstr c WHERE c.npCritGrpId IN (32, 34, 35, 37, 39, 45)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nCritGrpId = c.npCritGrpId);
INSERT INTO vekFixedCodes (nCritDtlId) SELECT c.npCritDtlID FROM regCritGrpDtl c WHERE c.npCritDtlID IN (28, 29, 30, 37, 38, 39)
    AND NOT EXISTS (SELECT 1 FROM vekFixedCodes f WHERE f.nCritDtlId = c.npCritDtlID);
