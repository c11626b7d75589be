-- A save of contractors' status events locks the contractors it touches by their own rows (their
-- register rows and temporary registrations), which a bulk save of one location holds for no
-- other contractor: the named locks of a kind (0350), whose bulk form locked the whole kind and
-- held up every save of every location, are no longer the program's, and go.

--@postgresql
DROP FUNCTION vek_lock_kind_names(text, text[]);

--@postgresql
DROP TABLE vek_named_lock_kinds;
