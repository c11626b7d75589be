-- Report work tables: temporary tables of each connection, so that two users printing at once
-- never see each other's rows.

CREATE TEMP TABLE IF NOT EXISTS tmpInspPts (
    ClassID BIGINT,
    CritGrpId BIGINT,
    CritDistId BIGINT,
    PtsScore NUMERIC(18,4),
    RecClsPtsSc NUMERIC(18,4)
);

CREATE TEMP TABLE IF NOT EXISTS tmpCalAvail (
    ClassId BIGINT,
    CritDtlID BIGINT,
    nAvailNo NUMERIC(18,4),
    fMrkAwarded NUMERIC(18,4)
);

CREATE TEMP TABLE IF NOT EXISTS tmpCalAvail2 (
    ClassId BIGINT,
    CritDtlID BIGINT,
    nAvailNo NUMERIC(18,4),
    fMrkAwarded NUMERIC(18,4)
);

CREATE TEMP TABLE IF NOT EXISTS tmpCalAvail1 (
    ClassId BIGINT,
    CritDtlId BIGINT,
    nAvailNo NUMERIC(18,4),
    fMrkAwarded NUMERIC(18,4)
);

CREATE TEMP TABLE IF NOT EXISTS tmpBrdSubDet (
    npCtrID BIGINT,
    vfkRefNo {{CITEXT}}
);

CREATE TEMP TABLE IF NOT EXISTS tmpRepPageNum (
    vKey {{CITEXT}},
    PageNum INTEGER
);

-- One detail text per key staff member; nStaffSno is the member's regFUStaff.npSno.
CREATE TEMP TABLE IF NOT EXISTS tmpStaffDetPRN (
    nfkCtrID BIGINT,
    vfkCtrRefNo {{CITEXT}},
    vfkStaffName {{CITEXT}},
    vDet {{CITEXT}},
    nStaffSno BIGINT
);

-- One letter per approved application, keyed by the application: several applications may bear
-- one reference.
CREATE TEMP TABLE IF NOT EXISTS tmpBrdGenLetter (
    vRefNo {{CITEXT}},
    nRegFees NUMERIC(18,2),
    nAnnualFees NUMERIC(18,2),
    cpLocCode {{CITEXT}},
    nCtrId BIGINT,
    nRegProcId BIGINT
);

CREATE TEMP TABLE IF NOT EXISTS tmpContrTypesRep (
    TypeDesc {{CITEXT}},
    SubType {{CITEXT}}
);

CREATE TEMP TABLE IF NOT EXISTS tmpAppQueryRep (
    npCtrId BIGINT,
    npRegProcId BIGINT,
    vCtrRefNo {{CITEXT}}
);

CREATE TEMP TABLE IF NOT EXISTS tRegSamp (
    npCtrID BIGINT,
    npRegProcId BIGINT,
    nCategoryId BIGINT,
    nClassApplied BIGINT,
    nRegionId BIGINT,
    nExp {{CITEXT}}
);

CREATE TEMP TABLE IF NOT EXISTS tmpWkOppQRCar (
    ClassId BIGINT,
    CarLocal INTEGER,
    CarFor INTEGER,
    TypeID BIGINT,
    TypeDesc {{CITEXT}}
);

CREATE TEMP TABLE IF NOT EXISTS tmpWkOppQRSe (
    ClassId BIGINT,
    CarLocal INTEGER,
    CarFor INTEGER,
    TypeID BIGINT,
    TypeDesc {{CITEXT}}
);
