-- The work on the program's own objects (tables, views, functions, rows), done as the owner role
-- (psql variable owner), so that a trigger, view or function of the database runs with the
-- owner's rights and never with the administrator's. Names are found in the schema public, after
-- the system catalog, and never among the session's temporary objects; nobody but the superusers
-- and the owner role can make anything there while the script runs (schema-check.sql).
SET ROLE :"owner";
SET search_path = public, pg_temp;
