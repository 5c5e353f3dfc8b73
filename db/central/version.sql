-- The version of the database's make-up: the program refuses to work on a database whose version
-- is lower than its own, naming scripts/dbupgrade (run as the owner role by scripts/dbload and
-- scripts/dbupgrade after routines.sql). Raise the number whenever the make-up changes: the
-- program's build reads it from this file (src/shell/CMakeLists.txt).
CREATE OR REPLACE FUNCTION public.Version_Base() RETURNS integer
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
RETURN 4;
