-- The scripts take every table and view of the schema public first (run as the administrator,
-- before anything is compared or changed; psql variable lockmode: ACCESS EXCLUSIVE for the
-- upgrade, the default; dbgrants and dbpasswords take SHARE UPDATE EXCLUSIVE, which lets the
-- program read and write rows but lets nobody make a trigger, rule, policy or default on them
-- until the script ends), waiting for each at most lock_timeout (30s unless the caller's
-- PGOPTIONS or KAVRO_LOCK_TIMEOUT say otherwise), so that it never waits without end behind a
-- transaction left open while every session of the program waits behind it. When a wait runs
-- out it stops, changes nothing, and names the sessions that hold the tables: process, user,
-- program and since when, so that the administrator can close them.
\if :{?lockmode} \else \set lockmode 'ACCESS EXCLUSIVE' \endif
SELECT set_config('kavro.lockmode', :'lockmode', false) \g /dev/null
DO $$
DECLARE
    relations text;
    holders text;
BEGIN
    SELECT string_agg(c.oid::regclass::text, ', ' ORDER BY c.relname) INTO relations
    FROM pg_catalog.pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm');
    IF relations IS NOT NULL THEN
        EXECUTE 'LOCK TABLE ' || relations || ' IN ' || current_setting('kavro.lockmode') || ' MODE';
    END IF;
EXCEPTION WHEN lock_not_available THEN
    SELECT string_agg(format('process %s, user %s, program "%s", since %s', a.pid, a.usename, a.application_name,
                             to_char(COALESCE(a.xact_start, a.backend_start), 'YYYY-MM-DD HH24:MI:SS')),
                      '; ' ORDER BY a.pid) INTO holders
    FROM pg_catalog.pg_stat_activity a
    WHERE a.pid <> pg_backend_pid()
      AND EXISTS (SELECT FROM pg_catalog.pg_locks l JOIN pg_catalog.pg_class c ON c.oid = l.relation
                  WHERE l.pid = a.pid AND l.granted AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d
                                                                       WHERE d.datname = current_database())
                    AND c.relnamespace = 'public'::regnamespace);
    RAISE EXCEPTION 'database %: other sessions hold its tables (waited %): %; nothing was changed',
        current_database(), current_setting('lock_timeout'), COALESCE(holders, 'they have ended since')
        USING HINT = 'Close those sessions (or end their transactions) and run the script again.';
END
$$;
