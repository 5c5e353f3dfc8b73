-- The server's event triggers, read before anything else (run as the administrator by dbgrants,
-- dbupgrade and dbpasswords right after the session began, before their first statement that can
-- fire one: a temporary table of their own fires them too). It only reads the system catalog,
-- which fires no trigger; a database that holds an event trigger that could run code that is not
-- the administrator's with the administrator's rights stops the script here, named with what to
-- do, before any code of it ran and with nothing changed.
-- An event trigger passes when it does not fire in this session (switched off, or ENABLE REPLICA
-- while the session's session_replication_role is not replica, and the other way round), or when
-- its function
--   * belongs to a superuser (a function of another role is that role's code: it can rewrite it
--     at any moment, and it would run with the administrator's rights, or its own, at the
--     administrator's command: one of a role that is not a superuser stops the script even
--     switched off, as a superuser may switch it on),
--   * runs with its owner's rights (SECURITY DEFINER: a SECURITY INVOKER function runs with the
--     rights of whoever changes the structure, which in these scripts is the administrator or the
--     owner role, not what it has for the site's own changes), and
--   * finds names by a search_path of its own (ALTER FUNCTION ... SET search_path): the scripts'
--     sessions find names in the system catalog first and in nothing of the database's, so a
--     function that finds its log table by the session's path would fail there.
--   * names in its body no table or view of a role that is not a superuser, nor one on which
--     hangs code of such a role (a trigger, rule, default, policy or constraint that runs a
--     function of that role): writing there, it would run that code with a superuser's rights.
--     Its body's words and quoted names are read (as they are by upgrade-check.sql): what it
--     reaches otherwise (through a statement it builds, a function it calls) is not, and is its
--     author's to keep a superuser's.
-- A superuser's function is the administrator's own code, as the administrator's own changes run
-- it: what it calls is its author's choice.
SET search_path = pg_catalog, pg_temp;
DO $$
DECLARE
    found text;
    trigger_name text;
    function_name text;
BEGIN
    SELECT string_agg(pg_catalog.format('%I (on %s, runs %s of %s: %s)', t.evtname, t.evtevent, t.evtfoid::pg_catalog.regprocedure,
                                        pg_catalog.pg_get_userbyid(p.proowner), w.why), ', ' ORDER BY t.evtname),
           (pg_catalog.array_agg(t.evtname::text ORDER BY t.evtname))[1],
           (pg_catalog.array_agg(t.evtfoid::pg_catalog.regprocedure::text ORDER BY t.evtname))[1]
    INTO found, trigger_name, function_name
    FROM pg_catalog.pg_event_trigger t
    JOIN pg_catalog.pg_proc p ON p.oid = t.evtfoid
    CROSS JOIN LATERAL (SELECT r.rolsuper AS super FROM pg_catalog.pg_roles r WHERE r.oid = p.proowner) o
    CROSS JOIN LATERAL (SELECT CASE t.evtenabled WHEN 'A' THEN true
                                                 WHEN 'O' THEN current_setting('session_replication_role') <> 'replica'
                                                 WHEN 'R' THEN current_setting('session_replication_role') = 'replica'
                                                 ELSE false END AS fires) f
    -- the tables and views its body names (a word of its text, or a quoted name) that are not a
    -- superuser's, or carry code of a role that is not one
    CROSS JOIN LATERAL (
        SELECT pg_catalog.string_agg(DISTINCT pg_catalog.format('%s (%s)', c.oid::pg_catalog.regclass,
                   CASE WHEN NOT u.rolsuper THEN pg_catalog.format('of %s, a role that is not a superuser', u.rolname)
                        ELSE pg_catalog.format('%s runs %s of %s, a role that is not a superuser',
                                               pg_catalog.pg_describe_object(h.classid, h.objid, 0), h.fn::pg_catalog.regprocedure,
                                               pg_catalog.pg_get_userbyid(h.fowner)) END), ', ') AS names
        FROM pg_catalog.pg_class c
        JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        JOIN pg_catalog.pg_roles u ON u.oid = c.relowner
        LEFT JOIN LATERAL (
            SELECT d.classid, d.objid, q.oid AS fn, q.proowner AS fowner
            FROM pg_catalog.pg_depend d
            JOIN pg_catalog.pg_depend r ON r.classid = d.classid AND r.objid = d.objid
                                       AND r.refclassid = 'pg_catalog.pg_proc'::pg_catalog.regclass
            JOIN pg_catalog.pg_proc q ON q.oid = r.refobjid
            JOIN pg_catalog.pg_roles qo ON qo.oid = q.proowner
            WHERE d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refobjid = c.oid
              AND d.classid IN ('pg_catalog.pg_trigger'::pg_catalog.regclass, 'pg_catalog.pg_rewrite'::pg_catalog.regclass,
                                'pg_catalog.pg_attrdef'::pg_catalog.regclass, 'pg_catalog.pg_policy'::pg_catalog.regclass,
                                'pg_catalog.pg_constraint'::pg_catalog.regclass)
              AND NOT qo.rolsuper
            ORDER BY d.classid, d.objid LIMIT 1) h ON true
        WHERE f.fires AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
          AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
          AND (NOT u.rolsuper OR h.fn IS NOT NULL)
          AND (c.relname::text IN (SELECT x FROM pg_catalog.regexp_split_to_table(pg_catalog.lower(p.prosrc), '[^[:alnum:]_$]+') x)
               OR pg_catalog.strpos(p.prosrc, pg_catalog.format('"%s"', pg_catalog.replace(c.relname, '"', '""'))) > 0)
    ) b
    CROSS JOIN LATERAL (SELECT pg_catalog.concat_ws('; ',
                            CASE WHEN NOT o.super THEN 'a role that is not a superuser' END,
                            CASE WHEN f.fires AND NOT p.prosecdef THEN 'SECURITY INVOKER' END,
                            CASE WHEN f.fires AND NOT EXISTS (SELECT FROM pg_catalog.unnest(p.proconfig) c WHERE c LIKE 'search\_path=%')
                                 THEN 'no search_path of its own' END,
                            'its body names ' || b.names) AS why) w
    WHERE w.why <> '';
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database %: event triggers fire for the script''s changes and could run code that is not the administrator''s with the administrator''s rights, or fail on the script''s search path: %; nothing was changed',
            pg_catalog.current_database(), found
            USING HINT = pg_catalog.format('As the administrator, in this database (psql -d %s), for each of them: a function of a role that is not a superuser is that role''s code, which it can change at any moment: read it, then give it to a superuser (ALTER FUNCTION %s OWNER TO ...) or drop the trigger; let the function run with its owner''s rights and find its names by a path of its own (ALTER FUNCTION %s SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp; there, the schemas of its tables); give the tables and views it writes to a superuser, with nothing of another role''s hanging on them (ALTER TABLE ... OWNER TO ...; DROP TRIGGER ...), and keep so all else it reaches, which the check cannot read from its text (a statement it builds, a function it calls); or switch the trigger off for the run (ALTER EVENT TRIGGER %I DISABLE; run the script; ALTER EVENT TRIGGER %I ENABLE). Then run the script again.',
                                           pg_catalog.quote_ident(pg_catalog.current_database()), function_name, function_name,
                                           trigger_name, trigger_name);
    END IF;
END
$$;
