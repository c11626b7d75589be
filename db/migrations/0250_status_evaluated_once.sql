-- An application is evaluated once: one status 20 row, as it has one 15 and one 45. Rows that
-- repeat another status 20 row of the application in every column are removed first (the lowest
-- serial stays); they record nothing the kept row does not.
DELETE FROM regAppStatuses
WHERE npStatusCode = 20 AND cpLocCode IS NOT NULL AND npCtrId IS NOT NULL AND npRegProcId IS NOT NULL
  AND npAppStatusSno NOT IN (
      SELECT MIN(npAppStatusSno) FROM regAppStatuses
      WHERE npStatusCode = 20
      GROUP BY cpLocCode, npCtrId, npRegProcId, nfkApplID, dStatus_date, vDocRefNo, nAmount, vRemarks,
               vfkUserId, dLast_Update_date);

-- Status 20 rows of one application that differ (another date, type or user) are left for the
-- administrator to reconcile: this index then refuses them and the database stays as it was.
CREATE UNIQUE INDEX ux_regappstatuses_evaluated ON regAppStatuses (cpLocCode, npCtrId, npRegProcId, npStatusCode)
    WHERE npStatusCode = 20;
