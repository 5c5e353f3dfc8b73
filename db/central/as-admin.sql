-- The administrator's own part of a set-up session (roles, grants, settings, extensions): the
-- session's own role and a search_path of the system catalog alone, so that nothing a database,
-- a role or an object of the database holds decides what a name means here.
RESET ROLE;
SET search_path = pg_catalog, pg_temp;
-- The psql command the hints print (psql variable psql, scripts/dbroles: quoted for a shell).
\if :{?psql}
SELECT pg_catalog.set_config('kavro.psql', :'psql', false) \g /dev/null
\endif
