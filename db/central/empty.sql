-- The set-up loads only into an empty database (run first, as the administrator): a database that
-- holds tables, views, functions, types, schemas or extensions of its own (another program's, or
-- an earlier load of this one) stops it, named, with nothing changed.
DO $$
DECLARE
    found text;
BEGIN
    SELECT string_agg(d, ', ' ORDER BY d) INTO found FROM (
        SELECT format('%s %s', CASE WHEN c.relkind IN ('v', 'm') THEN 'view' ELSE 'table' END, c.oid::regclass) AS d
        FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')
          AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
        UNION ALL
        SELECT format('function %s', p.oid::regprocedure)
        FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
        WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
        UNION ALL
        SELECT format('schema %I', n.nspname) FROM pg_catalog.pg_namespace n
        WHERE n.nspname NOT IN ('public', 'pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
        UNION ALL
        SELECT format('extension %I', e.extname) FROM pg_catalog.pg_extension e WHERE e.extname <> 'plpgsql'
    ) o;
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database % is not empty (%): the program is loaded only into an empty database; nothing was changed',
            current_database(), found;
    END IF;
END
$$;
