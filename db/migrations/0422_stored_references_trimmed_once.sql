-- The references an office server stored with blanks at their ends (written with psql before 0420)
-- are trimmed once, as a rename of the owner: the statement carries each application's rows, its
-- file's movements and a temporary registration's status events to the trimmed reference (0390, 0321,
-- 0421). Refused, naming them, where a trimmed reference would be one that another application at the
-- same location, or a file of movements there, carries in other text: their rows would run together.
-- The owner then renames one of them (its rows follow) and upgrades again. Applications of two
-- locations may come to share a reference: their rows stay apart by their location, and Change of
-- Basic Info takes neither while they do.

--@postgresql
DO 'DECLARE
    clash text;
BEGIN
    -- The applications whose reference the trim changes, each found once; the others that their
    -- trimmed references name are looked up in the index of the keys, one by one. No statement of
    -- the upgrade is compiled to machine code first: that takes longer than a check over every
    -- application of a large office, whose functions the planner has inlined, runs.
    PERFORM pg_catalog.set_config(''jit'', ''off'', true);
    WITH a AS MATERIALIZED (
        SELECT p.cpLocCode, p.npCtrId, p.npRegProcId, p.vCtrRefNo FROM regProcessing p
        WHERE p.vCtrRefNo::text <> vek_reference_trimmed(p.vCtrRefNo::text))
    SELECT string_agg(c.words, ''; '' ORDER BY c.words) INTO clash FROM (
        SELECT format(''%s at %s (contractor %s, serial %s) and the application %s there (contractor %s, serial %s)'',
                      quote_literal(a.vCtrRefNo::text), a.cpLocCode, a.npCtrId, a.npRegProcId,
                      quote_literal(b.vCtrRefNo::text), b.npCtrId, b.npRegProcId) AS words
        FROM a CROSS JOIN LATERAL (
            SELECT o.vCtrRefNo, o.npCtrId, o.npRegProcId FROM regProcessing o
            WHERE vek_reference_key(o.vCtrRefNo::text) = vek_reference_key(a.vCtrRefNo::text)
              AND o.cpLocCode = a.cpLocCode AND o.vCtrRefNo <> a.vCtrRefNo OFFSET 0) b
        UNION
        SELECT format(''%s at %s (contractor %s, serial %s) and the file of movements %s there'',
                      quote_literal(a.vCtrRefNo::text), a.cpLocCode, a.npCtrId, a.npRegProcId,
                      quote_literal(m.vRefNo::text))
        FROM a JOIN regFileMvmtDtls m ON m.cpLocCode = a.cpLocCode AND m.vRefNo <> a.vCtrRefNo
            AND vek_reference_key(m.vRefNo::text) = vek_reference_key(a.vCtrRefNo::text)) c;
    IF clash IS NOT NULL THEN
        RAISE EXCEPTION ''References stored with blanks at their ends would, trimmed, name what another reference names at their location: %. Nothing was changed: rename one of each pair (its rows follow it) and upgrade again.'',
            clash USING ERRCODE = ''23505'';
    END IF;
    UPDATE regProcessing SET vCtrRefNo = vek_reference_trimmed(vCtrRefNo::text)
    WHERE vCtrRefNo::text <> vek_reference_trimmed(vCtrRefNo::text);
END';
