-- After an upgrade's work, before its commit (run by scripts/dbupgrade as the administrator, after
-- privileges.sql and regrant.sql): the database is compared with what db/central makes as
-- dbgrants compares it (identity.sql), both ways and in full, so that an upgrade never ends on a
-- database dbgrants would refuse. What an earlier version made is what the upgrade turns into
-- this version's make-up; anything else left (a unique index, foreign key, column, disabled
-- trigger or changed column no version made) is named and the upgrade stops, with nothing
-- changed. On a database that was already of this version, what the upgrade made again because
-- it was missing or made otherwise (identity.sql noted it before the work) is named in a warning;
-- on one of an earlier version (whatever its version function says), the functions among them,
-- which an earlier version's form cannot be told from a change made since.
\set upgrade 0
\set upgraded 1
\ir identity.sql
DO $$
DECLARE
    remade text;
    functions text;
BEGIN
    SELECT string_agg(format('%s %s', u.kind, u.identity), '; ' ORDER BY u.kind, u.identity),
           string_agg(format('%s %s', u.kind, u.identity), '; ' ORDER BY u.kind, u.identity)
               FILTER (WHERE u.kind = 'function' AND u.identity NOT IN ('public.version_base()', 'public.huella_base()'))
      INTO remade, functions
    FROM pg_temp.kavro_unlike u;
    IF current_setting('kavro.this_version', true) = 'true' AND remade IS NOT NULL THEN
        RAISE WARNING 'database % lacked these, or held them otherwise than db/central makes them: made again: %',
            current_database(), remade;
    ELSIF functions IS NOT NULL THEN
        RAISE WARNING 'database %: functions of the program that were not as this version of db/central makes them (as an earlier version made them, or changed since) were made again: %',
            current_database(), functions;
    END IF;
END
$$;
