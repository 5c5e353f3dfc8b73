-- Before an upgrade changes anything (run by scripts/dbupgrade as the administrator, after
-- central.sql; psql variables routines: the names of what routines.sql makes, ours and triggers as
-- for central.sql, and owner, app, employees, dropper). It only reads, and sets for the later steps:
--   drops        the statements that drop the views, server functions, types and kept-figure
--                tables routines.sql makes again (and the functions earlier versions made and this
--                one no longer does): views first, then functions, then tables and types;
--   site_grants  the rights the site gave other roles on those views and functions, each line the
--                object's kind (r or f), its name and the GRANT that gives the right again once
--                routines.sql has made it again (db/central/regrant.sql).
-- A site's own object made on them (a view on one of the program's views, a function, trigger or
-- column of one of their types) would go with them: the upgrade stops instead, names each one and
-- changes nothing, and the administrator drops it (to make it again after the upgrade).
WITH dropped AS (
    SELECT CASE c.relkind WHEN 'v' THEN 1 WHEN 'm' THEN 1 ELSE 3 END AS step,
           CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE'
                          ELSE 'TABLE' END AS kind,
           c.oid::regclass::text AS object, 'pg_catalog.pg_class'::regclass AS classid, c.oid AS objid,
           c.relacl AS acl, 'r' AS code
    FROM pg_catalog.pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
      AND c.relname::text = ANY (:'routines'::text[])
    UNION ALL
    SELECT 2, CASE p.prokind WHEN 'a' THEN 'AGGREGATE' WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END,
           p.oid::regprocedure::text, 'pg_catalog.pg_proc'::regclass, p.oid, p.proacl, 'f'
    FROM pg_catalog.pg_proc p
    WHERE p.pronamespace = 'public'::regnamespace
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass
                                                          AND d.objid = p.oid AND d.deptype = 'e')
      AND p.proname::text = ANY (:'routines'::text[] || ARRAY['comandas_seccion_dia', 'lineas_periodo',
                                                              'procomparacionventamodificadores', 'rep_ventas_imp_mod'])
    UNION ALL
    SELECT 4, CASE t.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END, t.oid::regtype::text,
           'pg_catalog.pg_type'::regclass, t.oid, NULL, 't'
    FROM pg_catalog.pg_type t
    WHERE t.typnamespace = 'public'::regnamespace AND t.typtype IN ('c', 'd', 'e', 'r')
      AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid) = 'c')
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_type'::regclass
                                                          AND d.objid = t.oid AND d.deptype = 'e')
      AND t.typname::text = ANY (:'routines'::text[])
), dependent AS (
    SELECT DISTINCT CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN 'pg_catalog.pg_class'::regclass
                         ELSE d.classid END AS classid,
           CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN r.ev_class ELSE d.objid END AS objid
    FROM pg_catalog.pg_depend d JOIN dropped x ON x.classid = d.refclassid AND x.objid = d.refobjid
    LEFT JOIN pg_catalog.pg_rewrite r ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND r.oid = d.objid
    WHERE d.deptype = 'n'
), foreign_dependent AS (
    SELECT pg_describe_object(y.classid, y.objid, 0) AS d
    FROM dependent y
    WHERE NOT EXISTS (SELECT FROM dropped x WHERE x.classid = y.classid AND x.objid = y.objid)
      -- another session's temporary object goes with what it is made on (a session that uses it
      -- holds a lock the upgrade waits for, and is named then)
      AND COALESCE((pg_identify_object(y.classid, y.objid, 0)).schema,
                   (SELECT n.nspname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                    WHERE c.oid = CASE y.classid WHEN 'pg_catalog.pg_trigger'::regclass THEN (SELECT t.tgrelid FROM pg_catalog.pg_trigger t WHERE t.oid = y.objid)
                                                 WHEN 'pg_catalog.pg_attrdef'::regclass THEN (SELECT a.adrelid FROM pg_catalog.pg_attrdef a WHERE a.oid = y.objid)
                                                 WHEN 'pg_catalog.pg_policy'::regclass THEN (SELECT p.polrelid FROM pg_catalog.pg_policy p WHERE p.oid = y.objid) END),
                   '') !~ '^pg_(toast_)?temp_'
      -- the program's own triggers on its own tables, made again by routines.sql
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
                      WHERE y.classid = 'pg_catalog.pg_trigger'::regclass AND t.oid = y.objid
                        AND t.tgname::text = ANY (:'triggers'::text[])
                        AND c.relnamespace = 'public'::regnamespace AND c.relname::text = ANY (:'ours'::text[]))
), site_grant AS (
    SELECT concat_ws(E'\t', x.code, x.object,
                     format('GRANT %s ON %s %s TO %I%s', a.privilege_type, CASE x.code WHEN 'f' THEN 'FUNCTION' ELSE 'TABLE' END,
                            x.object, g.rolname, CASE WHEN a.is_grantable THEN ' WITH GRANT OPTION' ELSE '' END)) AS g
    FROM dropped x CROSS JOIN LATERAL aclexplode(x.acl) a JOIN pg_catalog.pg_roles g ON g.oid = a.grantee
    WHERE x.code IN ('r', 'f') AND g.rolname NOT IN (:'owner', :'app', :'employees', :'dropper')
)
SELECT COALESCE((SELECT string_agg(format('DROP %s IF EXISTS %s CASCADE', kind, object), E'\n' ORDER BY step, object)
                 FROM dropped), '') AS drops,
       COALESCE((SELECT string_agg(d, '; ' ORDER BY d) FROM foreign_dependent), '') AS site_dependents,
       COALESCE((SELECT string_agg(g, E'\n' ORDER BY g) FROM site_grant), '') AS site_grants
\gset
SELECT set_config('kavro.site_dependents', :'site_dependents', true) \g /dev/null
DO $$
BEGIN
    IF current_setting('kavro.site_dependents') <> '' THEN
        RAISE EXCEPTION 'database %: objects of the site are made on the views, functions or types the upgrade makes again, and would go with them: %; nothing was changed',
            current_database(), current_setting('kavro.site_dependents')
            USING HINT = 'Drop them (keep their definitions to make them again after the upgrade), then run the upgrade again.';
    END IF;
END
$$;
