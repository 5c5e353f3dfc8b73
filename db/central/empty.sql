-- The set-up loads only into an empty database of its own (run first, as the administrator): the
-- server's own databases (postgres, template0, template1: every database made afterwards would be
-- born with the program's tables, or the server's tools would lose their database) and template
-- databases stop it; so does a database that holds anything anyone made in it (another program's,
-- an earlier load of this one, or what a template database gave it: a table, view, function, type,
-- operator, cast, schema, extension, trigger, rule, policy, default privilege, event trigger...).
-- It is named, with nothing changed. Only what the server itself makes with every database is
-- allowed, and the temporary objects of other sessions (they go with those sessions).
DO $$
DECLARE
    found text;
BEGIN
    IF current_database() IN ('postgres', 'template0', 'template1')
       OR (SELECT d.datistemplate FROM pg_catalog.pg_database d WHERE d.datname = current_database()) THEN
        RAISE EXCEPTION 'database % is one of the server''s own or a template: the program is loaded only into an empty database made for it (CREATE DATABASE); nothing was changed',
            current_database();
    END IF;
    WITH made AS (
        -- Everything with an object number of a user's (the server's own stay below 16384) in the
        -- database's catalogs, but for the temporary schemas and what is in them.
        SELECT 'pg_catalog.pg_class'::regclass AS classid, c.oid AS objid, c.relnamespace AS nsp FROM pg_catalog.pg_class c WHERE c.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_proc'::regclass, p.oid, p.pronamespace FROM pg_catalog.pg_proc p WHERE p.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_type'::regclass, t.oid, t.typnamespace FROM pg_catalog.pg_type t WHERE t.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_namespace'::regclass, n.oid, n.oid FROM pg_catalog.pg_namespace n WHERE n.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_operator'::regclass, o.oid, o.oprnamespace FROM pg_catalog.pg_operator o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_collation'::regclass, o.oid, o.collnamespace FROM pg_catalog.pg_collation o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_conversion'::regclass, o.oid, o.connamespace FROM pg_catalog.pg_conversion o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_opfamily'::regclass, o.oid, o.opfnamespace FROM pg_catalog.pg_opfamily o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_ts_config'::regclass, o.oid, o.cfgnamespace FROM pg_catalog.pg_ts_config o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_ts_dict'::regclass, o.oid, o.dictnamespace FROM pg_catalog.pg_ts_dict o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_statistic_ext'::regclass, o.oid, o.stxnamespace FROM pg_catalog.pg_statistic_ext o WHERE o.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_constraint'::regclass, k.oid, k.connamespace FROM pg_catalog.pg_constraint k WHERE k.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_trigger'::regclass, t.oid, c.relnamespace FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid WHERE t.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_rewrite'::regclass, r.oid, c.relnamespace FROM pg_catalog.pg_rewrite r JOIN pg_catalog.pg_class c ON c.oid = r.ev_class WHERE r.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_policy'::regclass, p.oid, c.relnamespace FROM pg_catalog.pg_policy p JOIN pg_catalog.pg_class c ON c.oid = p.polrelid WHERE p.oid >= 16384
        -- a cast goes with the temporary type it casts (another session's)
        UNION ALL SELECT 'pg_catalog.pg_cast'::regclass, k.oid,
                         (SELECT t.typnamespace FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace
                          WHERE t.oid IN (k.castsource, k.casttarget) AND n.nspname ~ '^pg_(toast_)?temp_' LIMIT 1)
                  FROM pg_catalog.pg_cast k WHERE k.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_extension'::regclass, e.oid, NULL FROM pg_catalog.pg_extension e WHERE e.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_language'::regclass, l.oid, NULL FROM pg_catalog.pg_language l WHERE l.oid >= 16384
        UNION ALL SELECT 'pg_catalog.pg_default_acl'::regclass, a.oid, NULL FROM pg_catalog.pg_default_acl a
        UNION ALL SELECT 'pg_catalog.pg_event_trigger'::regclass, t.oid, NULL FROM pg_catalog.pg_event_trigger t
        UNION ALL SELECT 'pg_catalog.pg_foreign_data_wrapper'::regclass, w.oid, NULL FROM pg_catalog.pg_foreign_data_wrapper w
        UNION ALL SELECT 'pg_catalog.pg_foreign_server'::regclass, w.oid, NULL FROM pg_catalog.pg_foreign_server w
        UNION ALL SELECT 'pg_catalog.pg_publication'::regclass, w.oid, NULL FROM pg_catalog.pg_publication w
        UNION ALL SELECT 'pg_catalog.pg_transform'::regclass, w.oid, NULL FROM pg_catalog.pg_transform w
        UNION ALL SELECT 'pg_catalog.pg_am'::regclass, w.oid, NULL FROM pg_catalog.pg_am w WHERE w.oid >= 16384
    )
    -- named shortly: how many, and the first few (tables, views and sequences first)
    SELECT CASE WHEN count(*) > 5 THEN format('%s objects, among them %s', count(*), string_agg(d, ', ' ORDER BY n) FILTER (WHERE n <= 5))
                ELSE string_agg(d, ', ' ORDER BY n) END
    INTO found FROM (SELECT d, row_number() OVER (ORDER BY r DESC, d) AS n FROM (
        SELECT pg_catalog.pg_describe_object(m.classid, m.objid, 0) AS d, m.classid = 'pg_catalog.pg_class'::regclass AS r
        FROM made m LEFT JOIN pg_catalog.pg_namespace n ON n.oid = m.nsp
        WHERE n.nspname IS NULL OR n.nspname !~ '^pg_(toast_)?temp_'
        -- the objects that belong to a table, view or type are named with it
        EXCEPT
        SELECT pg_catalog.pg_describe_object(m.classid, m.objid, 0), m.classid = 'pg_catalog.pg_class'::regclass
        FROM made m JOIN pg_catalog.pg_depend e ON e.classid = m.classid AND e.objid = m.objid AND e.deptype IN ('i', 'a')
        WHERE m.classid IN ('pg_catalog.pg_type'::regclass, 'pg_catalog.pg_class'::regclass, 'pg_catalog.pg_constraint'::regclass)
    ) o) o;
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database % is not empty (%): the program is loaded only into an empty database; nothing was changed',
            current_database(), found
            USING HINT = CASE WHEN to_regclass('public.parametros') IS NOT NULL
                              THEN 'It may hold the program already: bring it to this version with scripts/dbupgrade, or put its roles and rights right with scripts/dbgrants.'
                              ELSE 'Load into a database made for the program from the server''s own clean template, CREATE DATABASE name TEMPLATE template0: one made from template1 (CREATE DATABASE name) holds what template1 holds, such as its extensions.' END;
    END IF;
END
$$;
