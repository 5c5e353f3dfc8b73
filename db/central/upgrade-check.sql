-- Before an upgrade changes anything (run by scripts/dbupgrade as the administrator, after
-- central.sql; psql variables routines: the names of what routines.sql makes, ours and triggers as
-- for central.sql, and owner, app, employees, dropper). It only reads, and sets for the later steps:
--   drops        the statements that drop the views, server functions, types and kept-figure
--                tables routines.sql makes again (and the functions earlier versions made and this
--                one no longer does): views first, then functions, then tables and types;
--   kavro_site_grants  (a temporary table) the rights the site gave other roles on those views
--                and functions and on the views' columns, given again once routines.sql has made
--                them again (db/central/regrant.sql).
-- A site's own object made on them (a view on one of the program's views, a function, trigger or
-- column of one of their types) would go with them, and one made on what upgrade.sql drops or
-- changes in place on the tables (psql variables changed_columns and changed_constraints, as
-- table.name: an earlier version's column, such as Fin_Dia_Terminal.Tamano, or a key it makes
-- otherwise; a view, a function whose body reads it, a foreign key on it) would stop the upgrade,
-- and an index or statistics on such a column would go with it unsaid: it stops instead, before
-- any work, names each one and changes nothing, and the administrator drops it (to make it again
-- after the upgrade).
-- (The site's event triggers do not fire for the upgrade's changes: event-triggers.sql switched
-- them off for its transaction.)
DROP TABLE IF EXISTS pg_temp.kavro_dropped, pg_temp.kavro_site_grants;
CREATE TEMPORARY TABLE kavro_dropped AS
    SELECT CASE c.relkind WHEN 'v' THEN 1 WHEN 'm' THEN 1 ELSE 3 END AS step,
           CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE'
                          ELSE 'TABLE' END AS kind,
           c.oid::regclass::text AS object, 'pg_catalog.pg_class'::regclass AS classid, c.oid AS objid,
           c.relacl AS acl, 'r' AS code, c.relowner AS owner
    FROM pg_catalog.pg_class c
    WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
      AND c.relname::text = ANY (:'routines'::text[])
    UNION ALL
    SELECT 2, CASE p.prokind WHEN 'a' THEN 'AGGREGATE' WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END,
           p.oid::regprocedure::text, 'pg_catalog.pg_proc'::regclass, p.oid, p.proacl, 'f', p.proowner
    FROM pg_catalog.pg_proc p
    WHERE p.pronamespace = 'public'::regnamespace
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass
                                                          AND d.objid = p.oid AND d.deptype = 'e')
      AND p.proname::text = ANY (:'routines'::text[] || ARRAY['comandas_seccion_dia', 'lineas_periodo',
                                                              'procomparacionventamodificadores', 'rep_ventas_imp_mod'])
    UNION ALL
    SELECT 4, CASE t.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END, t.oid::regtype::text,
           'pg_catalog.pg_type'::regclass, t.oid, NULL, 't', t.typowner
    FROM pg_catalog.pg_type t
    WHERE t.typnamespace = 'public'::regnamespace AND t.typtype IN ('c', 'd', 'e', 'r')
      AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid) = 'c')
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_type'::regclass
                                                          AND d.objid = t.oid AND d.deptype = 'e')
      AND t.typname::text = ANY (:'routines'::text[]);
-- The rights the site gave other roles on the views and functions made again, and on the views'
-- columns (col: the column, which the view as this version makes it may lack), kept as values for
-- regrant.sql.
CREATE TEMPORARY TABLE kavro_site_grants AS
    SELECT x.code, x.object, a.privilege_type AS privilege, g.rolname AS grantee, a.is_grantable AS grantable, NULL::name AS col,
           pg_catalog.pg_get_userbyid(a.grantor) AS grantor, a.grantor = x.owner AS by_owner
    FROM pg_temp.kavro_dropped x CROSS JOIN LATERAL aclexplode(x.acl) a JOIN pg_catalog.pg_roles g ON g.oid = a.grantee
    WHERE x.code IN ('r', 'f') AND g.rolname NOT IN (:'owner', :'app', :'employees', :'dropper')
    UNION ALL
    SELECT x.code, x.object, a.privilege_type, g.rolname, a.is_grantable, c.attname,
           pg_catalog.pg_get_userbyid(a.grantor), a.grantor = x.owner
    FROM pg_temp.kavro_dropped x JOIN pg_catalog.pg_attribute c ON c.attrelid = x.objid AND c.attnum > 0 AND NOT c.attisdropped
    CROSS JOIN LATERAL aclexplode(c.attacl) a JOIN pg_catalog.pg_roles g ON g.oid = a.grantee
    WHERE x.code = 'r' AND g.rolname NOT IN (:'owner', :'app', :'employees', :'dropper');
WITH dropped AS (
    SELECT * FROM pg_temp.kavro_dropped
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
), changed AS (
    -- what upgrade.sql drops or changes in place, where the database holds it otherwise than
    -- db/central makes it (so that the upgrade does change it): columns, and keys with their index
    SELECT 'pg_catalog.pg_class'::regclass AS classid, a.attrelid AS objid, a.attnum AS objsubid,
           pg_catalog.format('column %s.%I', a.attrelid::regclass, a.attname) AS what
    FROM pg_catalog.unnest(:'changed_columns'::text[]) AS x(name)
    JOIN pg_catalog.pg_attribute a ON a.attrelid = pg_catalog.to_regclass('public.' || split_part(x.name, '.', 1))
                                   AND a.attname::text = split_part(x.name, '.', 2) AND NOT a.attisdropped
    WHERE NOT EXISTS (SELECT FROM pg_temp.kavro_expected e
                      WHERE e.kind = 'column' AND e.identity = pg_catalog.format('%s.%I', a.attrelid::regclass, a.attname)
                        AND e.definition = (SELECT o.definition FROM pg_temp.kavro_objects o
                                            WHERE o.kind = 'column' AND o.identity = e.identity))
    UNION ALL
    SELECT u.classid, u.objid, 0, pg_catalog.format('key %I on %s', k.conname, k.conrelid::regclass)
    FROM pg_catalog.unnest(:'changed_constraints'::text[]) AS x(name)
    JOIN pg_catalog.pg_constraint k ON k.conrelid = pg_catalog.to_regclass('public.' || split_part(x.name, '.', 1))
                                   AND k.conname::text = split_part(x.name, '.', 2)
    CROSS JOIN LATERAL (VALUES ('pg_catalog.pg_constraint'::regclass, k.oid), ('pg_catalog.pg_class'::regclass, k.conindid)) u(classid, objid)
    WHERE u.objid <> 0
      AND NOT EXISTS (SELECT FROM pg_temp.kavro_expected e
                      WHERE e.kind = 'constraint' AND e.identity = pg_catalog.format('%I on %s', k.conname, k.conrelid::regclass)
                        AND e.definition = pg_catalog.pg_get_constraintdef(k.oid))
), changed_dependent AS (
    SELECT DISTINCT pg_catalog.format('%s (made on %s, which the upgrade drops or makes otherwise)',
                                      pg_describe_object(CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN 'pg_catalog.pg_class'::regclass ELSE d.classid END,
                                                         CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN r.ev_class ELSE d.objid END, 0),
                                      c.what) AS d
    FROM pg_catalog.pg_depend d JOIN changed c ON c.classid = d.refclassid AND c.objid = d.refobjid
                                              AND (c.objsubid = 0 OR d.refobjsubid = c.objsubid)
    LEFT JOIN pg_catalog.pg_rewrite r ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND r.oid = d.objid
    -- what is made on them (a view, an SQL-standard body, a foreign key), and what goes with them
    -- unasked (an index, statistics, a sequence owned by the column; not the column's own default)
    WHERE (d.deptype = 'n' OR (d.deptype = 'a' AND d.classid <> 'pg_catalog.pg_attrdef'::regclass))
      -- what the upgrade drops first (the program's views and functions it makes again)
      AND NOT EXISTS (SELECT FROM dropped x
                      WHERE x.classid = CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN 'pg_catalog.pg_class'::regclass ELSE d.classid END
                        AND x.objid = CASE WHEN d.classid = 'pg_catalog.pg_rewrite'::regclass THEN r.ev_class ELSE d.objid END)
), body_dependent AS (
    -- A function whose body is text (PL/pgSQL, or SQL not written in the standard's form) records
    -- nothing of what it reads: one of the site's that names both the table and the column the
    -- upgrade drops or makes otherwise would break once it is done. (Their names are words: what
    -- upgrade.sql names, \w+.)
    SELECT DISTINCT pg_catalog.format('%s (its body names %s, which the upgrade drops or makes otherwise)',
                                      pg_describe_object('pg_catalog.pg_proc'::regclass, p.oid, 0), c.what) AS d
    FROM changed c
    JOIN pg_catalog.pg_attribute a ON c.classid = 'pg_catalog.pg_class'::regclass AND c.objsubid > 0
                                   AND a.attrelid = c.objid AND a.attnum = c.objsubid
    JOIN pg_catalog.pg_class t ON t.oid = a.attrelid
    CROSS JOIN pg_catalog.pg_proc p
    JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
    JOIN pg_catalog.pg_language l ON l.oid = p.prolang
    WHERE l.lanname NOT IN ('internal', 'c') AND p.prosqlbody IS NULL
      AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
      AND p.prosrc ~* ('\m' || t.relname || '\M') AND p.prosrc ~* ('\m' || a.attname || '\M')
      -- the program's own: made again, or as db/central makes them
      AND NOT EXISTS (SELECT FROM dropped x WHERE x.classid = 'pg_catalog.pg_proc'::regclass AND x.objid = p.oid)
      AND NOT EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'function' AND e.identity = p.oid::regprocedure::text)
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass
                                                          AND d.objid = p.oid AND d.deptype = 'e')
)
SELECT COALESCE((SELECT string_agg(format('DROP %s IF EXISTS %s CASCADE', kind, object), E'\n' ORDER BY step, object)
                 FROM dropped), '') AS drops,
       COALESCE((SELECT string_agg(d, '; ' ORDER BY d)
                 FROM (SELECT d FROM foreign_dependent UNION ALL SELECT d FROM changed_dependent
                       UNION ALL SELECT d FROM body_dependent) a), '') AS site_dependents
\gset
SELECT set_config('kavro.site_dependents', :'site_dependents', true) \g /dev/null
DO $$
BEGIN
    IF current_setting('kavro.site_dependents') <> '' THEN
        RAISE EXCEPTION 'database %: objects of the site are made on the views, functions or types the upgrade makes again, or on the columns and keys it drops or makes otherwise, and would go with them or stop it: %; nothing was changed',
            current_database(), current_setting('kavro.site_dependents')
            USING HINT = 'Drop them (keep their definitions to make them again after the upgrade, without the columns it drops), then run the upgrade again.';
    END IF;
END
$$;
