-- The report work tables of a session on the server: users may not make tables of any kind (no
-- right to make temporary ones either), so a session has the program's fixed set made by this
-- function of the owner's, in the session's own temporary schema, where no other session sees
-- them, and its user is given on them what the program does with them (reads, adds, changes and
-- removes rows). The set is the one db/session makes on an embedded database. Called again, it
-- makes what is missing and gives the rights again. A user may not change a table he does not
-- own, so the program asks vek_work_table_analyse to refresh the planner's figures of a work
-- table it has filled: one of the set, of this session.

--@postgresql
CREATE FUNCTION vek_session_work_tables() RETURNS void LANGUAGE plpgsql SECURITY DEFINER AS '
BEGIN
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
    CREATE TEMP TABLE IF NOT EXISTS tmpStaffDetPRN (
        nfkCtrID BIGINT,
        vfkCtrRefNo {{CITEXT}},
        vfkStaffName {{CITEXT}},
        vDet {{CITEXT}},
        nStaffSno BIGINT
    );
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
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE pg_temp.tmpInspPts, pg_temp.tmpCalAvail, pg_temp.tmpCalAvail2,
        pg_temp.tmpCalAvail1, pg_temp.tmpBrdSubDet, pg_temp.tmpRepPageNum, pg_temp.tmpStaffDetPRN,
        pg_temp.tmpBrdGenLetter, pg_temp.tmpContrTypesRep, pg_temp.tmpAppQueryRep, pg_temp.tRegSamp,
        pg_temp.tmpWkOppQRCar, pg_temp.tmpWkOppQRSe TO SESSION_USER;
END';

--@postgresql
CREATE FUNCTION vek_work_table_analyse(p_table text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER AS '
BEGIN
    IF lower(p_table) NOT IN (''tmpinsppts'', ''tmpcalavail'', ''tmpcalavail2'', ''tmpcalavail1'', ''tmpbrdsubdet'',
                              ''tmpreppagenum'', ''tmpstaffdetprn'', ''tmpbrdgenletter'', ''tmpcontrtypesrep'',
                              ''tmpappqueryrep'', ''tregsamp'', ''tmpwkoppqrcar'', ''tmpwkoppqrse'')
       OR to_regclass(''pg_temp.'' || quote_ident(lower(p_table))) IS NULL THEN
        RAISE EXCEPTION ''% is none of this session''''s work tables.'', p_table USING ERRCODE = ''42501'';
    END IF;
    EXECUTE format(''ANALYZE pg_temp.%I'', lower(p_table));
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_session_work_tables() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
    EXECUTE format(''ALTER FUNCTION %I.vek_work_table_analyse(text) SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
