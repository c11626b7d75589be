-- The biodata rows name their nationality, countries, towns and places of issue by id with a
-- foreign key, and "none" is NULL, never 0. Stored rows are brought in line first: a 0 becomes
-- NULL, and an id whose code is gone gets its code back named "missing ... <id>".

UPDATE regPBDtls SET nCountryId = NULL WHERE nCountryId = 0;
UPDATE regPBDtls SET nRACountryID = NULL WHERE nRACountryID = 0;
UPDATE regPBDtls SET nPoCountryId = NULL WHERE nPoCountryId = 0;
UPDATE regPBDtls SET nRACity = NULL WHERE nRACity = 0;
UPDATE regPBDtls SET nPoCityId = NULL WHERE nPoCityId = 0;
UPDATE regPBDtls SET nIssuePlace = NULL WHERE nIssuePlace = 0;
UPDATE regStaffPbDtls SET nIssuePlace = NULL WHERE nIssuePlace = 0;

INSERT INTO Country (CountryCode, CountryName)
SELECT DISTINCT x.c, 'missing country ' || x.c FROM (
    SELECT nCountryId AS c FROM regPBDtls
    UNION SELECT nRACountryID FROM regPBDtls
    UNION SELECT nPoCountryId FROM regPBDtls) x
WHERE x.c IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Country p WHERE p.CountryCode = x.c);

INSERT INTO region (Region_Code, Region_Name)
SELECT DISTINCT x.r, 'missing region ' || x.r FROM (
    SELECT nRACity AS r FROM regPBDtls
    UNION SELECT nPoCityId FROM regPBDtls
    UNION SELECT nIssuePlace FROM regPBDtls
    UNION SELECT nIssuePlace FROM regStaffPbDtls) x
WHERE x.r IS NOT NULL AND NOT EXISTS (SELECT 1 FROM region p WHERE p.Region_Code = x.r);

ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_ncountryid FOREIGN KEY (nCountryId) REFERENCES Country (CountryCode);
ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_nracountryid FOREIGN KEY (nRACountryID) REFERENCES Country (CountryCode);
ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_npocountryid FOREIGN KEY (nPoCountryId) REFERENCES Country (CountryCode);
ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_nracity FOREIGN KEY (nRACity) REFERENCES region (Region_Code);
ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_npocityid FOREIGN KEY (nPoCityId) REFERENCES region (Region_Code);
ALTER TABLE regPBDtls ADD CONSTRAINT fk_regpbdtls_nissueplace FOREIGN KEY (nIssuePlace) REFERENCES region (Region_Code);
ALTER TABLE regStaffPbDtls ADD CONSTRAINT fk_regstaffpbdtls_nissueplace FOREIGN KEY (nIssuePlace) REFERENCES region (Region_Code);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_ncountryid ON regPBDtls (nCountryId);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_nracountryid ON regPBDtls (nRACountryID);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_npocountryid ON regPBDtls (nPoCountryId);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_nracity ON regPBDtls (nRACity);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_npocityid ON regPBDtls (nPoCityId);
CREATE INDEX IF NOT EXISTS ix_regpbdtls_nissueplace ON regPBDtls (nIssuePlace);
CREATE INDEX IF NOT EXISTS ix_regstaffpbdtls_nissueplace ON regStaffPbDtls (nIssuePlace);
