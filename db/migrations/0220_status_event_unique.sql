-- A contractor has at most one event of a kind on a day at a location. Events recorded twice
-- before are brought in line first: of such a pair the later row stays.

DELETE FROM regCtrStatuses
WHERE cpLocCode IS NOT NULL AND npCtrId IS NOT NULL AND vpRegNoId IS NOT NULL
  AND npCtrStatusID IS NOT NULL AND dStatus_date IS NOT NULL
  AND EXISTS (SELECT 1 FROM regCtrStatuses b
              WHERE b.cpLocCode = regCtrStatuses.cpLocCode AND b.npCtrId = regCtrStatuses.npCtrId
                AND b.vpRegNoId = regCtrStatuses.vpRegNoId AND b.npCtrStatusID = regCtrStatuses.npCtrStatusID
                AND b.dStatus_date = regCtrStatuses.dStatus_date
                AND b.npCtrStatusSno > regCtrStatuses.npCtrStatusSno);

CREATE UNIQUE INDEX ux_regctrstatuses_event ON regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date);
