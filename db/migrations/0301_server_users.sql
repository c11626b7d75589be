-- On PostgreSQL the users are the login roles the role keeper made, and their rows of
-- security_users are written only by the keeper's functions, in step with the roles: users read the
-- table, administrators read it and change a user's office and employee code. Administrators
-- serialise their changes of the users on the one row of vek_administrators_lock, which only the
-- keeper's functions lock: no other role may read or lock it.

--@postgresql
ALTER TABLE vek_table_rights DROP CONSTRAINT IF EXISTS vek_table_rights_user_rights_check;

--@postgresql
ALTER TABLE vek_table_rights ADD CONSTRAINT ck_vek_table_rights_user_rights
    CHECK (user_rights IN ('read', 'users', 'keeper'));

--@postgresql
UPDATE vek_table_rights SET user_rights = 'users' WHERE table_name = 'security_users';

--@postgresql
CREATE TABLE vek_administrators_lock (
    id SMALLINT NOT NULL PRIMARY KEY CHECK (id = 1),
    dLast_Update_date TIMESTAMP(0)
);

--@postgresql
INSERT INTO vek_administrators_lock (id) VALUES (1);

--@postgresql
INSERT INTO vek_table_rights (table_name, user_rights) VALUES ('vek_administrators_lock', 'keeper');
