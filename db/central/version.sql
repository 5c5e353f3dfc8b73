-- The version of the database's make-up, a number an upgrade reads to tell a database of an earlier
-- version (run as the owner role by scripts/dbload and scripts/dbupgrade after routines.sql). Raise
-- it whenever the make-up changes. The program itself compares the make-up's identity
-- (makeup.sql), which follows every change of the files that make the database.
CREATE OR REPLACE FUNCTION public.Version_Base() RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
RETURN 5;
