-- A program of release 2 states no release when it connects, and the server refuses every write of
-- such a session (0460): from here on the database is kept for release 3 or later, so that a program
-- of release 2 refuses it at its start rather than at its first save.
UPDATE vek_oldest_release SET release_no = 3 WHERE release_no < 3;
