#pragma once

// Contractors, applications, registrations and projects the query windows and the status viewer
// are tested on.
//   Alpha Builders (100): three applications (first registration, upgrading, review) in two
//     regions and two categories; registered 31 Dec 2003 (R/100/A) and in 2004 (R/100/B).
//   Alpha Builders (500): another firm of the same name; its application has a Null category,
//     a Null sub type and a Null application type.
//   Beta Works (200): registered 2002, inactive.
//   O'Hara & Sons (300): applications in two regions; registered 2002 (R/300, upgrading, class
//     Three, foreign, Civil Works) and earlier inactive (R/300/OLD).
//   Gamma Ltd (400): registered under an application type no table knows, active flag Null.  Delta Co (600):
//   an application, no registration. Theta Ltd (700): registered as local and as foreign in 2005.
// Projects: Alpha (local, R/100/A class One) begun 2003 and finished 2004; O'Hara (foreign, class
// Three) begun and finished 2003; Theta begun 2004, finished 2005; contractor 800 has no
// registration.
inline const char* kQueryFixture =
    "INSERT INTO regContrTypes (npTypeId, vTypeDesc, cActive, nMainTypeId) VALUES"
    " (1, 'Building Works', 'Y', 0), (2, 'Civil Works', 'Y', 0), (3, 'Electrical', 'Y', 1);"
    "INSERT INTO regContrClass (npClassId, vClassDesc, bActive) VALUES (1, 'One', 'Y'), (2, 'Two', 'Y'),"
    " (3, 'Three', 'Y'), (4, 'Old', 'N');"
    "INSERT INTO Country (CountryCode, CountryName) VALUES (1, 'Tanzania');"
    "INSERT INTO region (Region_Code, Region_Name, Country_Code) VALUES (1, 'Northern', 1), (2, 'Coastal', "
    "1);"
    "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, vAppAddress, "
    "dAppRecptDate,"
    " nTypeId, nSubTypeId, npApplTypeId, nClassApplied, nCategoryId) VALUES"
    " ('LOC1', 100, 1, 'A/100/1', 'Alpha Builders', 'Arusha', '2003-01-10', 1, 1, 11, 1, 1),"
    " ('LOC1', 100, 2, 'A/100/2', 'Alpha Builders', 'Arusha', '2003-06-01', 1, 1, 12, 2, 1),"
    " ('LOC1', 100, 3, 'A/100/3', 'Alpha Builders', 'Arusha', '2004-02-01', 1, 1, 15, 3, 2),"
    " ('LOC1', 500, 1, 'X/500/1', 'Alpha Builders', 'Moshi', '2003-03-01', 2, NULL, NULL, 2, NULL),"
    " ('LOC1', 300, 1, 'O/300/1', 'O''Hara & Sons', 'Tanga', '2001-01-01', 2, 2, 11, 3, 2),"
    " ('LOC1', 300, 2, 'O/300/2', 'O''Hara & Sons', 'Tanga', '2002-02-02', 2, 2, 12, 3, 2),"
    " ('LOC1', 600, 1, 'D/600/1', 'Delta Co', 'Dodoma', '2003-04-04', 3, 3, 11, 1, 1);"
    "INSERT INTO regfUDtls (cpLocCode, npCtrId, vpRefNo, nfkApplID, nRegionID, vPostalAdd, vTownVill) VALUES"
    " ('LOC1', 100, 'A/100/1', 11, 1, 'P.O. Box 1', 'Arusha'), ('LOC1', 100, 'A/100/2', 12, 2, 'P.O. Box 1',"
    " 'Arusha'), ('LOC1', 100, 'A/100/3', 15, 2, 'P.O. Box 1', 'Arusha'),"
    " ('LOC1', 300, 'O/300/1', 11, 1, 'P.O. Box 3', 'Tanga'), ('LOC1', 300, 'O/300/2', 12, 2, 'P.O. Box 3',"
    " 'Tanga');"
    "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkApplID, nfkTypeId, nfkSubTypeId,"
    " nfkClassId, nfkCategoryId, bActive, dYearOfReg) VALUES"
    " ('LOC1', 'R/100/A', 100, 'Alpha Builders', 11, 1, 1, 1, 1, 1, '2003-12-31'),"
    " ('LOC1', 'R/100/B', 100, 'Alpha Builders', 12, 1, 1, 2, 1, 1, '2004-01-01'),"
    " ('LOC1', 'R/200', 200, 'Beta Works', 11, 2, 2, 2, 2, 0, '2002-05-01'),"
    " ('LOC1', 'R/300', 300, 'O''Hara & Sons', 12, 2, 2, 3, 2, 1, '2002-03-03'),"
    " ('LOC1', 'R/300/OLD', 300, 'O''Hara & Sons', 11, 2, 2, 2, 2, 0, '2001-06-06'),"
    " ('LOC1', 'R/400', 400, 'Gamma Ltd', 99, 1, NULL, 1, NULL, NULL, '2001-01-01'),"
    " ('LOC1', 'R/700/L', 700, 'Theta Ltd', 11, 2, 2, 2, 1, 1, '2005-01-01'),"
    " ('LOC1', 'R/700/F', 700, 'Theta Ltd', 11, 2, 2, 2, 2, 1, '2005-01-01');"
    "INSERT INTO regAppStatuses (cpLocCode, npCtrId, nfkApplID, npRegProcId, npStatusCode, dStatus_date) "
    "VALUES"
    " ('LOC1', 100, 11, 1, 11, '2003-01-10'), ('LOC1', 100, 11, 1, 15, '2003-01-20'),"
    " ('LOC1', 100, 11, 1, 20, '2003-02-01'), ('LOC1', 100, 11, 1, 25, '2003-03-01'),"
    " ('LOC1', 100, 11, 1, 35, '2003-04-01'), ('LOC1', 100, 11, 1, 40, '2003-05-01'),"
    " ('LOC1', 100, 12, 2, 11, '2003-06-01'), ('LOC1', 100, 12, 2, 15, '2003-06-20'),"
    " ('LOC1', 500, 11, 1, 11, '2003-03-01'), ('LOC1', 600, 11, 1, 11, '2003-04-04');"
    "INSERT INTO rndarfWkopp (npCtrId, dProjStartDate, dProjActDate) VALUES"
    " (100, '2003-03-01', '2004-05-01'), (300, '2003-06-01', '2003-12-01'), (700, '2004-02-01', "
    "'2005-01-01'),"
    " (800, '2003-01-01', '2005-01-01')";
