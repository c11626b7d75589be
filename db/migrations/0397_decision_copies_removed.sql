-- Decision rows that an earlier version's Management and Board Entry wrote in one location's
-- meeting for an application of another location (a row for each application its grid listed,
-- whatever its location, without a class) are removed. Such a row is one whose location, contractor
-- and serial are no application's while an application of that contractor and serial is stored at
-- another location (contractor ids and serials are given over every location). Each location
-- records the decisions on its own applications in its own meeting; no window shows, saves or
-- prints such a row, and a user adds none (0388). The meetings themselves, and decision rows of no
-- stored application at all, stay as they are.

DELETE FROM regMBMeetDtls
WHERE NOT EXISTS (SELECT 1 FROM regProcessing p WHERE p.cpLocCode = regMBMeetDtls.cpLocCode
                  AND p.npCtrId = regMBMeetDtls.nCtrId AND p.npRegProcId = regMBMeetDtls.nRegProcID)
  AND EXISTS (SELECT 1 FROM regProcessing p WHERE p.npCtrId = regMBMeetDtls.nCtrId
              AND p.npRegProcId = regMBMeetDtls.nRegProcID);
