-- On an office server a temporary registration's status events (Deletion of Temporary Contractors
-- writes them under the registration's reference, its location and contractor) follow its reference
-- when it is renamed, by the server's own hand in the statement that renames it, as its bankers and its
-- other rows do (0390): whoever renames it (no window does; a user may with psql, and the owner), the
-- events window still lists them under the reference it carries. A row of vek_rename_carries may now
-- hold for one type of application alone (appl_type; none: every type): the status events of a
-- registered contractor carry his registration number, which an upgrading or review carries as its
-- reference too, and they follow the register, not the application.

--@postgresql
ALTER TABLE vek_rename_carries ADD COLUMN appl_type bigint;

--@postgresql
ALTER TABLE vek_rename_carries DROP CONSTRAINT vek_rename_carries_pkey;

--@postgresql
ALTER TABLE vek_rename_carries ADD PRIMARY KEY (tbl, source);

--@postgresql
INSERT INTO vek_rename_carries (tbl, source, source_column, ref, loc, ctr, serial, appl_type) VALUES
    ('regctrstatuses', 'regprocessing', 'vctrrefno', 'vpregnoid', 'cploccode', 'npctrid', NULL, 13);

-- The rename carried: the rows of each table of the list, in its order, that carried the renamed row's
-- old value under its ties take its new one (a new value in other letters too), for the renamed row's
-- type of application where the list names one. Runs as the owner, for the renamed tables only.
--@postgresql
CREATE OR REPLACE FUNCTION vek_rename_carried() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS '
DECLARE
    o jsonb := to_jsonb(OLD);
    n jsonb := to_jsonb(NEW);
    c vek_rename_carries;
BEGIN
    IF TG_RELID IS DISTINCT FROM ''regprocessing''::regclass AND TG_RELID IS DISTINCT FROM ''regcontractors''::regclass THEN
        RAISE EXCEPTION ''vek_rename_carried runs for the tables regProcessing and regContractors only, not for %.%.'', TG_TABLE_SCHEMA, TG_TABLE_NAME
            USING ERRCODE = ''42501'';
    END IF;
    FOR c IN SELECT * FROM vek_rename_carries r WHERE r.source = TG_TABLE_NAME
             AND (o ->> r.source_column) IS DISTINCT FROM (n ->> r.source_column)
             AND (r.appl_type IS NULL OR r.appl_type = (o ->> ''npappltypeid'')::bigint) ORDER BY r.tbl LOOP
        EXECUTE format(''UPDATE %I SET %I = $1::{{CITEXT}} WHERE %I = $2::{{CITEXT}}'', c.tbl, c.ref, c.ref)
                || CASE WHEN c.loc IS NULL THEN '''' ELSE format('' AND %I = $3::{{CITEXT}}'', c.loc) END
                || CASE WHEN c.ctr IS NULL THEN '''' ELSE format('' AND %I = $4'', c.ctr) END
                || CASE WHEN c.serial IS NULL THEN '''' ELSE format('' AND %I = $5'', c.serial) END
            USING n ->> c.source_column, o ->> c.source_column, o ->> ''cploccode'', (o ->> ''npctrid'')::bigint,
                  (o ->> ''npregprocid'')::bigint;
    END LOOP;
    RETURN NULL;
END';

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_rename_carried() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
