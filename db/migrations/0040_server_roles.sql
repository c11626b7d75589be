-- On PostgreSQL the server signs each user in with his own login role and keeps the rights as
-- memberships of group roles: the user table keeps no password hash there, and hashes stored
-- before are dropped.

--@postgresql
ALTER TABLE security_users ALTER COLUMN vPasswordHash DROP NOT NULL;

--@postgresql
UPDATE security_users SET vPasswordHash = NULL;

--@postgresql
ALTER TABLE security_users ADD CONSTRAINT ck_security_users_no_hash CHECK (vPasswordHash IS NULL);

-- The tables users may only read (administrators write them); every other table of the schema
-- users may read and write. The migration runner grants by this list.
--@postgresql
CREATE TABLE vek_table_rights (
    table_name VARCHAR(63) NOT NULL PRIMARY KEY,
    user_rights VARCHAR(10) NOT NULL CHECK (user_rights IN ('read'))
);

--@postgresql
INSERT INTO vek_table_rights (table_name, user_rights) VALUES
    ('aclocations', 'read'), ('security_users', 'read'), ('acmodulerights', 'read'), ('accashierreceipts', 'read');
