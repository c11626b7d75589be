-- Each temporary registration of a contractor keeps its own contracted project, project parties,
-- staff required and equipment: those rows name the application (its serial within the
-- contractor, npRegProcId). Stored rows go to their contractor's latest temporary application
-- (the highest serial), the one at the row's location first. The profile and the firm's
-- experience stay the firm's.

ALTER TABLE regTempregCtrprj ADD COLUMN npRegProcId BIGINT;
ALTER TABLE regTempregOthPrjcont ADD COLUMN npRegProcId BIGINT;
ALTER TABLE regTempregStaffreq ADD COLUMN npRegProcId BIGINT;
ALTER TABLE regTempregEqpdet ADD COLUMN npRegProcId BIGINT;

UPDATE regTempregCtrprj SET npRegProcId = COALESCE(
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregCtrprj.npCtrId
        AND p.npApplTypeId = 13 AND p.cpLocCode = regTempregCtrprj.cpLocCode),
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregCtrprj.npCtrId AND p.npApplTypeId = 13));
UPDATE regTempregOthPrjcont SET npRegProcId = COALESCE(
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregOthPrjcont.npCtrId
        AND p.npApplTypeId = 13 AND p.cpLocCode = regTempregOthPrjcont.cpLocCode),
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregOthPrjcont.npCtrId AND p.npApplTypeId = 13));
UPDATE regTempregStaffreq SET npRegProcId = COALESCE(
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregStaffreq.npCtrId
        AND p.npApplTypeId = 13 AND p.cpLocCode = regTempregStaffreq.cpLocCode),
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregStaffreq.npCtrId AND p.npApplTypeId = 13));
UPDATE regTempregEqpdet SET npRegProcId = COALESCE(
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregEqpdet.npctrid
        AND p.npApplTypeId = 13 AND p.cpLocCode = regTempregEqpdet.cpLocCode),
    (SELECT MAX(p.npRegProcId) FROM regProcessing p WHERE p.npCtrId = regTempregEqpdet.npctrid AND p.npApplTypeId = 13));

-- The project is one row per application, no longer one per contractor.
--@postgresql
ALTER TABLE regTempregCtrprj DROP CONSTRAINT regtempregctrprj_pkey;

--@sqlite
CREATE TABLE regTempregCtrprj_rekeyed (
    cpLocCode {{CITEXT}} NOT NULL,
    npCtrId BIGINT NOT NULL,
    vProjName {{CITEXT}},
    vWorkScope {{CITEXT}},
    nfkLocCode BIGINT,
    nContVal NUMERIC(18,2),
    vCurrencyType {{CITEXT}},
    vAwardAuth {{CITEXT}},
    dProjStDate DATE,
    dProjExpDate DATE,
    vClient {{CITEXT}},
    vfkUserID {{CITEXT}},
    dLast_Update_date TIMESTAMP(0),
    npRegProcId BIGINT
);
--@sqlite
INSERT INTO regTempregCtrprj_rekeyed (cpLocCode, npCtrId, vProjName, vWorkScope, nfkLocCode, nContVal,
    vCurrencyType, vAwardAuth, dProjStDate, dProjExpDate, vClient, vfkUserID, dLast_Update_date, npRegProcId)
SELECT cpLocCode, npCtrId, vProjName, vWorkScope, nfkLocCode, nContVal, vCurrencyType, vAwardAuth,
    dProjStDate, dProjExpDate, vClient, vfkUserID, dLast_Update_date, npRegProcId FROM regTempregCtrprj;
--@sqlite
DROP TABLE regTempregCtrprj;
--@sqlite
ALTER TABLE regTempregCtrprj_rekeyed RENAME TO regTempregCtrprj;

CREATE UNIQUE INDEX ux_regtempregctrprj_cploccode_npctrid_npregprocid
    ON regTempregCtrprj (cpLocCode, npCtrId, npRegProcId);
CREATE INDEX ix_regtempregothprjcont_cploccode_npctrid_npregprocid
    ON regTempregOthPrjcont (cpLocCode, npCtrId, npRegProcId);
CREATE INDEX ix_regtempregstaffreq_cploccode_npctrid_npregprocid
    ON regTempregStaffreq (cpLocCode, npCtrId, npRegProcId);
CREATE INDEX ix_regtempregeqpdet_cploccode_npctrid_npregprocid
    ON regTempregEqpdet (cpLocCode, npctrid, npRegProcId);
