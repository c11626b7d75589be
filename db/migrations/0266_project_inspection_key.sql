-- A project inspection names its project by the project's serial with a foreign key: a project
-- that an inspection points to cannot be deleted, by the whole-file Delete or by the project row's
-- Delete, so no inspection is left without the project the inspection window joins it to.
-- Stored rows are brought in line first: a 0 for "no project" becomes NULL, and an inspection whose
-- project is gone gets its project back, named "missing project <serial>", under the inspection's
-- own application (the application's type; an upgrading one when no application has the
-- reference any more), so that no inspection is lost.

UPDATE regFUProjInsp SET nfkProjID = NULL WHERE nfkProjID = 0;

INSERT INTO regFUFirmexp (npProjSno, vpRefNo, npCtrId, cpLocCode, vProjName, nfkApplId)
SELECT i.nfkProjID, i.vfkRefNo, i.npCtrId, i.cpLocCode, 'missing project ' || i.nfkProjID,
       COALESCE((SELECT MIN(p.npApplTypeId) FROM regProcessing p
                 WHERE p.vCtrRefNo = i.vfkRefNo AND p.npCtrId = i.npCtrId), 12)
FROM regFUProjInsp i
WHERE i.nfkProjID IS NOT NULL
  AND i.npSno = (SELECT MIN(j.npSno) FROM regFUProjInsp j WHERE j.nfkProjID = i.nfkProjID)
  AND NOT EXISTS (SELECT 1 FROM regFUFirmexp f WHERE f.npProjSno = i.nfkProjID);

ALTER TABLE regFUProjInsp ADD CONSTRAINT fk_regfuprojinsp_nfkprojid FOREIGN KEY (nfkProjID) REFERENCES regFUFirmexp (npProjSno);
