-- The temporary registration names its countries and regions by id with a foreign key, and "none"
-- is NULL, never 0: the head office's country and the country of incorporation of the profile,
-- the staff member's nationality and the country of a project of the firm's experience; the region
-- of the contracted project. (The profile's two regions have theirs already.) Stored rows are
-- brought in line first: a 0 becomes NULL, and an id whose code is gone gets its code back named
-- "missing ... <id>", so that no stored row loses its value.

UPDATE regTempregprofile SET nCountryId_HO = NULL WHERE nCountryId_HO = 0;
UPDATE regTempregprofile SET nCountryId = NULL WHERE nCountryId = 0;
UPDATE regTempregStaffreq SET nfkCountryId = NULL WHERE nfkCountryId = 0;
UPDATE regTempregFirmexp SET nfkLocCode = NULL WHERE nfkLocCode = 0;
UPDATE regTempregCtrprj SET nfkLocCode = NULL WHERE nfkLocCode = 0;

INSERT INTO Country (CountryCode, CountryName)
SELECT DISTINCT x.c, 'missing country ' || x.c FROM (
    SELECT nCountryId_HO AS c FROM regTempregprofile
    UNION SELECT nCountryId FROM regTempregprofile
    UNION SELECT nfkCountryId FROM regTempregStaffreq
    UNION SELECT nfkLocCode FROM regTempregFirmexp) x
WHERE x.c IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Country p WHERE p.CountryCode = x.c);

INSERT INTO region (Region_Code, Region_Name)
SELECT DISTINCT x.nfkLocCode, 'missing region ' || x.nfkLocCode FROM regTempregCtrprj x
WHERE x.nfkLocCode IS NOT NULL AND NOT EXISTS (SELECT 1 FROM region p WHERE p.Region_Code = x.nfkLocCode);

ALTER TABLE regTempregprofile ADD CONSTRAINT fk_regtempregprofile_ncountryid_ho FOREIGN KEY (nCountryId_HO) REFERENCES Country (CountryCode);
CREATE INDEX IF NOT EXISTS ix_regtempregprofile_ncountryid_ho ON regTempregprofile (nCountryId_HO);
ALTER TABLE regTempregprofile ADD CONSTRAINT fk_regtempregprofile_ncountryid FOREIGN KEY (nCountryId) REFERENCES Country (CountryCode);
CREATE INDEX IF NOT EXISTS ix_regtempregprofile_ncountryid ON regTempregprofile (nCountryId);
ALTER TABLE regTempregStaffreq ADD CONSTRAINT fk_regtempregstaffreq_nfkcountryid FOREIGN KEY (nfkCountryId) REFERENCES Country (CountryCode);
CREATE INDEX IF NOT EXISTS ix_regtempregstaffreq_nfkcountryid ON regTempregStaffreq (nfkCountryId);
ALTER TABLE regTempregFirmexp ADD CONSTRAINT fk_regtempregfirmexp_nfkloccode FOREIGN KEY (nfkLocCode) REFERENCES Country (CountryCode);
CREATE INDEX IF NOT EXISTS ix_regtempregfirmexp_nfkloccode ON regTempregFirmexp (nfkLocCode);
ALTER TABLE regTempregCtrprj ADD CONSTRAINT fk_regtempregctrprj_nfkloccode FOREIGN KEY (nfkLocCode) REFERENCES region (Region_Code);
CREATE INDEX IF NOT EXISTS ix_regtempregctrprj_nfkloccode ON regTempregCtrprj (nfkLocCode);
