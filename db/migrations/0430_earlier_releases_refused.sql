-- The programs of the first release write what the rules of this release refuse or undo (a meeting
-- of the Management or the Board saved back unchanged sets an application's approved class and
-- date back over a rename or a later decision): from here on the database is kept for release 2 or
-- later, and every program of an earlier release refuses it.
UPDATE vek_oldest_release SET release_no = 2 WHERE release_no < 2;
