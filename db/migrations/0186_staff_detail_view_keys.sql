-- The staff detail view names the staff member and the row it comes from, so that two people
-- of one name keep their own detail texts and the rows come in one order on every engine.
DROP VIEW IF EXISTS vStaffSubDet;

CREATE VIEW vStaffSubDet AS
SELECT s.vfkRefNo AS vfkRefNo, s.vStaffName AS Name, 1 AS npSno, t.vCertAward AS vCertAward, t.vInstName AS vInstName, t.dToDate AS dToDate, s.cWkExpStatus AS cWkExpStatus, NULL AS vPosition, NULL AS vEmployer, NULL AS ExpFmDt, NULL AS ExpToDate, s.npSno AS nStaffSno, t.npSNo AS nRowSno FROM regFUStaff s INNER JOIN regStaffTrgDet t ON t.cpLocCode = s.cpLocCode AND t.npCtrId = s.npCtrId AND t.nfkShareID = s.npSno UNION ALL SELECT s.vfkRefNo, s.vStaffName, 2, NULL, NULL, NULL, s.cWkExpStatus, w.vPosition, w.vEmployer, w.dFromDate, w.dToDate, s.npSno, w.npSNo FROM regFUStaff s INNER JOIN regStaffWrkExp w ON w.cpLocCode = s.cpLocCode AND w.npCtrId = s.npCtrId AND w.nfkShareID = s.npSno;
