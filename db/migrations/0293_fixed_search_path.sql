-- The file movement rights run in the writer's own session. They find the tables and catalogs
-- they read in pg_catalog and in the schema only, never among the session's temporary tables,
-- which PostgreSQL searches first unless the path names them (and then where it names them).

--@postgresql
DO 'BEGIN
    EXECUTE format(''ALTER FUNCTION %I.vek_file_movement_rights() SET search_path = pg_catalog, %I, pg_temp'',
                   current_schema(), current_schema());
END';
