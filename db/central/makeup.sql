-- The identity of the database's make-up: the digest of the files that make it (schema.sql,
-- routines.sql, version.sql and logins.sql: SHA-256 of their SHA-256 digests, one a line, in that
-- order), psql variable makeup, computed by scripts/dbroles from the files it runs and by the
-- program's build from the same files (src/shell/CMakeLists.txt). The program works only on a
-- database whose identity is its own, and names scripts/dbupgrade otherwise (run as the owner role
-- by scripts/dbload and scripts/dbupgrade after version.sql).
CREATE OR REPLACE FUNCTION public.Huella_Base() RETURNS text
LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp
RETURN :'makeup';
