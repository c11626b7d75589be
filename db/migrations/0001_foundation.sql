-- Foundation of the registration database.
-- Text that the board's staff type (codes, descriptions, names, reference numbers, user ids)
-- compares without regard to letter case; on PostgreSQL that is the citext type.

--@postgresql
CREATE EXTENSION IF NOT EXISTS citext;
