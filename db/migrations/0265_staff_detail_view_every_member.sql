-- Every key staff member of an application is in the staff detail view, so that the submission
-- details name him: one with neither a training nor a work-experience row gives a single row of
-- kind 1 that holds nothing to print (an empty detail text). Work experience stays an inner join:
-- an experience row without an experience would print an empty dated line or the short form.
DROP VIEW IF EXISTS vStaffSubDet;

CREATE VIEW vStaffSubDet AS
SELECT s.vfkRefNo AS vfkRefNo, s.vStaffName AS Name, 1 AS npSno, t.vCertAward AS vCertAward, t.vInstName AS vInstName, t.dToDate AS dToDate, s.cWkExpStatus AS cWkExpStatus, NULL AS vPosition, NULL AS vEmployer, NULL AS ExpFmDt, NULL AS ExpToDate, s.npSno AS nStaffSno, t.npSNo AS nRowSno FROM regFUStaff s LEFT JOIN regStaffTrgDet t ON t.cpLocCode = s.cpLocCode AND t.npCtrId = s.npCtrId AND t.nfkShareID = s.npSno WHERE t.npSNo IS NOT NULL OR NOT EXISTS (SELECT 1 FROM regStaffWrkExp x WHERE x.cpLocCode = s.cpLocCode AND x.npCtrId = s.npCtrId AND x.nfkShareID = s.npSno) UNION ALL SELECT s.vfkRefNo, s.vStaffName, 2, NULL, NULL, NULL, s.cWkExpStatus, w.vPosition, w.vEmployer, w.dFromDate, w.dToDate, s.npSno, w.npSNo FROM regFUStaff s INNER JOIN regStaffWrkExp w ON w.cpLocCode = s.cpLocCode AND w.npCtrId = s.npCtrId AND w.nfkShareID = s.npSno;
