-- On PostgreSQL each group of users holds, table by table and column by column, what the program's
-- own statements need as such a user: the program keeps that list with the reason for each right
-- and grants it at every set-up and upgrade, taking away whatever was granted before. The tables
-- from which the grants were made until now go.

--@postgresql
DROP TABLE IF EXISTS vek_kept_columns;

--@postgresql
DROP TABLE IF EXISTS vek_table_rights;
