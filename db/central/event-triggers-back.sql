-- The database's event triggers put back in the modes they had (enabled, replica, always) before
-- the script's commit (run as the administrator, last of all; event-triggers.sql switched them
-- off), and named: they did not fire for the script's changes, so that a site that audits its
-- changes through them can note the run in its audit.
RESET ROLE;
SET search_path = pg_catalog, pg_temp;
SELECT pg_catalog.format('ALTER EVENT TRIGGER %I %s', t.name,
                         CASE t.mode WHEN 'R' THEN 'ENABLE REPLICA' WHEN 'A' THEN 'ENABLE ALWAYS' ELSE 'ENABLE' END)
FROM pg_catalog.json_array_elements(pg_catalog.current_setting('kavro.event_triggers')::json) e
CROSS JOIN LATERAL (SELECT e ->> 0 AS name, e ->> 1 AS mode) t
WHERE EXISTS (SELECT FROM pg_catalog.pg_event_trigger x WHERE x.evtname = t.name) \gexec
DO $$
DECLARE
    skipped text := (SELECT pg_catalog.string_agg(pg_catalog.format('%I (%s)', e ->> 0,
                                                  CASE e ->> 1 WHEN 'R' THEN 'ENABLE REPLICA' WHEN 'A' THEN 'ENABLE ALWAYS' ELSE 'ENABLE' END), ', ')
                     FROM pg_catalog.json_array_elements(pg_catalog.current_setting('kavro.event_triggers')::json) e);
BEGIN
    IF skipped IS NOT NULL THEN
        RAISE WARNING 'database %: these event triggers did not fire for the script''s changes (switched off in its transaction alone, and put back as they were): %; note the run in the site''s audit',
            pg_catalog.current_database(), skipped;
    END IF;
END
$$;
