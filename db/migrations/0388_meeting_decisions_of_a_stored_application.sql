-- A meeting's decision on an application is added by a user, on an office server, only for an
-- application stored at the decision's location (which is his, 0370) under its contractor and
-- serial: each location records the decisions on its own applications in its own meeting of the
-- date, and Management and Board Entry writes no decision on another location's application. So no
-- decision waits for an application received later, nor is recorded at one location on another's.
-- Decision rows stored before stay as they are; the list of an application's rows
-- (vek_application_ties, 0380) now holds the table's new rows, as ApplicationRows says.

--@postgresql
UPDATE vek_application_ties SET added_checked = true WHERE tbl = 'regmbmeetdtls';

--@postgresql
DO 'DECLARE
    r record;
BEGIN
    FOR r IN SELECT t.tbl, t.of_application,
                    array_to_string(ARRAY(SELECT format(''n.%I'', c) FROM unnest(ARRAY[t.ctr, t.serial, t.ref, t.typ]) c
                                          WHERE c IS NOT NULL), '', '') AS key, t.words
             FROM vek_application_ties t WHERE t.tbl = ''regmbmeetdtls'' LOOP
        EXECUTE format(''CREATE TRIGGER vek_rows_of_a_stored_application AFTER INSERT ON %I REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION vek_rows_of_a_stored_application(%L, %L, %L)'',
                       r.tbl, r.of_application, r.key, r.words);
    END LOOP;
END';
