-- Every object of a central database that the program's roles own, that is made in the schema
-- public or that hangs on those objects (their comments among them), one row each in the
-- temporary table kavro_objects, described in full by what it is and does, never by its name
-- alone (run as the administrator; psql variables owner and app). It changes nothing in the
-- database. The scripts run it on a scratch database into which db/central alone was loaded (what
-- this version makes: scripts/dbroles, snapshot) and on the database they work on, and
-- identity.sql compares the two both ways.
--
-- Columns: kind; identity (what names the object: a function by its argument list, a column,
-- trigger, constraint or index by its table, a comment by what it is on); definition (what it is
-- and does: a function's kind, security, language, volatility, result, arguments with their
-- defaults, settings and body, whatever its form (an SQL-standard body, RETURN or BEGIN ATOMIC,
-- leaves prosrc empty: its parsed form is compared); a relation's kind, persistence, options,
-- inheritance, view query or sequence range; a column's type, collation, NOT NULL and identity
-- with its sequence; a trigger's definition with its enabled state; a policy's, rule's,
-- default's, constraint's or index's definition; a comment's text); loose (an upgrade may find it
-- in the form an earlier version made: it makes it again, or it runs no code of anyone's, as a
-- key, an index on columns alone, a constant default, a comment or a column of a built-in type:
-- its definition is not compared before the upgrade's work, only after it); parent (the relation
-- or function it hangs on); owned (it, or what it hangs on, belongs to the owner role or the
-- login).
-- The session's temporary objects and those of other sessions (schemas pg_temp_N) are nobody's
-- set-up and are not listed; nor are the objects of extensions the roles do not own (made by the
-- administrator: citext); an extension of the roles' is listed, and so is what is in it.
-- Names are read with the system catalog first, so that nothing the database holds decides what
-- the reading means.
SET search_path = pg_catalog, pg_temp;
SELECT set_config('kavro.owner', :'owner', false), set_config('kavro.app', :'app', false) \g /dev/null
DROP TABLE IF EXISTS pg_temp.kavro_objects;
CREATE TEMPORARY TABLE kavro_objects (kind text, identity text, definition text, loose boolean, parent text, owned boolean);
INSERT INTO pg_temp.kavro_objects
WITH roles AS (
    SELECT r.oid FROM pg_catalog.pg_roles r
    WHERE r.rolname IN (pg_catalog.current_setting('kavro.owner'), pg_catalog.current_setting('kavro.app'))
), ns AS (
    SELECT n.oid, n.nspname FROM pg_catalog.pg_namespace n
    WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
), ext AS (
    -- the members of extensions, but for those of an extension the roles own (what they add to it
    -- is theirs, and is compared as theirs)
    SELECT d.classid, d.objid FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_extension x ON x.oid = d.refobjid
    WHERE d.deptype = 'e' AND d.refclassid = 'pg_catalog.pg_extension'::pg_catalog.regclass
      AND x.extowner NOT IN (SELECT oid FROM roles)
), rels AS (
    SELECT c.oid, c.relkind, c.relname, c.relrowsecurity, c.relforcerowsecurity, c.relpersistence, c.relam, c.reloptions,
           c.relreplident, c.relpartbound, c.relowner IN (SELECT oid FROM roles) AS owned
    FROM pg_catalog.pg_class c JOIN ns ON ns.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')
      AND (ns.nspname = 'public' OR c.relowner IN (SELECT oid FROM roles))
      AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND ext.objid = c.oid)
      AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
                                                          AND d.objid = c.oid AND d.deptype IN ('i', 'a') AND c.relkind = 'S')
)
-- Relations (tables, views, sequences of their own): what the others hang on, with their kind,
-- persistence (an unlogged table loses its rows in a crash), storage, a view's options
-- (check_option, security_barrier, security_invoker; a table's storage settings, which a site may
-- tune, change nothing the program reads or writes), the tables they inherit from or are a
-- partition of, a view's query and a sequence's range. A view is made again by an upgrade.
SELECT 'relation', c.oid::pg_catalog.regclass::text,
       pg_catalog.concat_ws(' ', c.relkind, c.relpersistence, (SELECT m.amname FROM pg_catalog.pg_am m WHERE m.oid = c.relam),
                            CASE WHEN c.relkind IN ('v', 'm') THEN c.reloptions::text END,
                            CASE WHEN c.relkind = 'p' THEN pg_catalog.pg_get_partkeydef(c.oid) END,
                            pg_catalog.pg_get_expr(c.relpartbound, c.oid),
                            (SELECT 'INHERITS ' || pg_catalog.string_agg(i.inhparent::pg_catalog.regclass::text, ', ' ORDER BY i.inhseqno)
                             FROM pg_catalog.pg_inherits i WHERE i.inhrelid = c.oid),
                            CASE WHEN c.relkind IN ('v', 'm') THEN 'AS ' || pg_catalog.md5(pg_catalog.pg_get_viewdef(c.oid)) END,
                            (SELECT pg_catalog.format('AS %s START %s INCREMENT %s MINVALUE %s MAXVALUE %s CACHE %s%s',
                                                      q.seqtypid::pg_catalog.regtype, q.seqstart, q.seqincrement, q.seqmin,
                                                      q.seqmax, q.seqcache, CASE WHEN q.seqcycle THEN ' CYCLE' END)
                             FROM pg_catalog.pg_sequence q WHERE q.seqrelid = c.oid)),
       c.relkind IN ('v', 'm'), NULL::text, c.owned
FROM rels c
UNION ALL
-- The columns of the tables (by name: an upgrade adds columns at the end), with their types,
-- collations, NOT NULL, identity and the sequence they draw from, and whether they are inherited.
-- One whose type runs no code of anyone's (not a domain of a user's) an upgrade may find in the
-- form an earlier version made (it puts the program's columns right).
SELECT 'column', pg_catalog.format('%s.%I', c.oid::pg_catalog.regclass, a.attname),
       pg_catalog.concat_ws(' ', pg_catalog.format_type(a.atttypid, a.atttypmod),
                            CASE WHEN a.attcollation <> t.typcollation THEN 'COLLATE ' || a.attcollation::pg_catalog.regcollation::text END,
                            CASE WHEN a.attnotnull THEN 'NOT NULL' END,
                            CASE a.attidentity WHEN 'a' THEN 'GENERATED ALWAYS AS IDENTITY' WHEN 'd' THEN 'GENERATED BY DEFAULT AS IDENTITY' END,
                            (SELECT pg_catalog.string_agg(pg_catalog.format('(sequence %s AS %s START %s INCREMENT %s MINVALUE %s MAXVALUE %s CACHE %s%s)',
                                                                            q.seqrelid::pg_catalog.regclass, q.seqtypid::pg_catalog.regtype,
                                                                            q.seqstart, q.seqincrement, q.seqmin, q.seqmax, q.seqcache,
                                                                            CASE WHEN q.seqcycle THEN ' CYCLE' END), ' ')
                             FROM pg_catalog.pg_depend d JOIN pg_catalog.pg_sequence q ON q.seqrelid = d.objid
                             WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
                               AND d.refobjid = c.oid AND d.refobjsubid = a.attnum AND d.deptype IN ('i', 'a')),
                            CASE WHEN a.attinhcount > 0 THEN 'INHERITED' END),
       t.typtype <> 'd' OR t.oid < 16384, c.oid::pg_catalog.regclass::text, c.owned
FROM rels c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
WHERE c.relkind IN ('r', 'p', 'f')
UNION ALL
-- A table that inherits from another, or is its partition (its rows are read with the other's):
-- by both, hanging on the one inherited from. The temporary tables of other sessions are left out
-- (their rows are read in their own session alone).
SELECT 'inherits', pg_catalog.format('%s inherits %s', i.inhrelid::pg_catalog.regclass, i.inhparent::pg_catalog.regclass), '',
       false, i.inhparent::pg_catalog.regclass::text, c.relowner IN (SELECT oid FROM roles)
FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class c ON c.oid = i.inhrelid JOIN ns ON ns.oid = c.relnamespace
UNION ALL
-- Row security switched on for a table.
SELECT 'row security', c.oid::pg_catalog.regclass::text,
       pg_catalog.concat_ws(' ', c.relrowsecurity, c.relforcerowsecurity), false, c.oid::pg_catalog.regclass::text, c.owned
FROM rels c WHERE c.relrowsecurity OR c.relforcerowsecurity
UNION ALL
-- Functions, procedures and aggregates: in the schema public or belonging to the roles; by their
-- argument lists.
SELECT 'function', p.oid::pg_catalog.regprocedure::text,
       pg_catalog.concat_ws(' ', p.prokind, p.prosecdef, l.lanname, p.provolatile, p.proisstrict, p.proleakproof,
                            p.proparallel, pg_catalog.pg_get_function_result(p.oid),
                            pg_catalog.array_to_string(ARRAY(SELECT s FROM pg_catalog.unnest(p.proconfig) s
                                                             WHERE s NOT LIKE 'kavro.grupo\_empleados=%' ORDER BY s), ','),
                            pg_catalog.md5(pg_catalog.pg_get_function_arguments(p.oid)), p.procost, p.prorows,
                            p.prosupport::pg_catalog.regproc, p.protrftypes::text,
                            pg_catalog.md5(COALESCE(pg_catalog.pg_get_function_sqlbody(p.oid), p.prosrc, '')), p.probin,
                            (SELECT pg_catalog.concat_ws('/', a.aggtransfn, a.aggfinalfn, a.aggtranstype::pg_catalog.regtype)
                             FROM pg_catalog.pg_aggregate a WHERE a.aggfnoid = p.oid)),
       true, NULL, p.proowner IN (SELECT oid FROM roles)
FROM pg_catalog.pg_proc p JOIN ns ON ns.oid = p.pronamespace JOIN pg_catalog.pg_language l ON l.oid = p.prolang
WHERE (ns.nspname = 'public' OR p.proowner IN (SELECT oid FROM roles))
  AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND ext.objid = p.oid)
UNION ALL
-- Types of their own (composite types, domains, enums, ranges), not the row types of tables.
SELECT 'type', t.oid::pg_catalog.regtype::text,
       pg_catalog.concat_ws(' ', t.typtype, t.typbasetype::pg_catalog.regtype, t.typnotnull, t.typdefault,
           (SELECT pg_catalog.string_agg(a.attname || ' ' || pg_catalog.format_type(a.atttypid, a.atttypmod), ', ' ORDER BY a.attnum)
            FROM pg_catalog.pg_attribute a WHERE a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped),
           (SELECT pg_catalog.string_agg(e.enumlabel, ', ' ORDER BY e.enumsortorder) FROM pg_catalog.pg_enum e WHERE e.enumtypid = t.oid),
           (SELECT pg_catalog.string_agg(pg_catalog.pg_get_constraintdef(k.oid), ', ' ORDER BY k.conname)
            FROM pg_catalog.pg_constraint k WHERE k.contypid = t.oid),
           t.typinput::pg_catalog.regproc, t.typoutput::pg_catalog.regproc),
       true, NULL, t.typowner IN (SELECT oid FROM roles)
FROM pg_catalog.pg_type t JOIN ns ON ns.oid = t.typnamespace
WHERE (ns.nspname = 'public' OR t.typowner IN (SELECT oid FROM roles))
  AND NOT (t.typcategory = 'A' AND t.typelem <> 0)
  AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid) = 'c')
  AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_type'::pg_catalog.regclass AND ext.objid = t.oid)
UNION ALL
-- Operators, and casts no extension made.
SELECT 'operator', o.oid::pg_catalog.regoperator::text, o.oprcode::pg_catalog.regprocedure::text, false, NULL,
       o.oprowner IN (SELECT oid FROM roles)
FROM pg_catalog.pg_operator o JOIN ns ON ns.oid = o.oprnamespace
WHERE (ns.nspname = 'public' OR o.oprowner IN (SELECT oid FROM roles))
  AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_operator'::pg_catalog.regclass AND ext.objid = o.oid)
UNION ALL
SELECT 'cast', pg_catalog.format('%s AS %s', k.castsource::pg_catalog.regtype, k.casttarget::pg_catalog.regtype),
       pg_catalog.concat_ws(' ', k.castfunc::pg_catalog.regprocedure, k.castcontext, k.castmethod), false, NULL, false
FROM pg_catalog.pg_cast k
WHERE k.oid >= 16384
  AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_cast'::pg_catalog.regclass AND ext.objid = k.oid)
  -- a cast of a session's temporary type goes with that session
  AND NOT EXISTS (SELECT FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace
                  WHERE t.oid IN (k.castsource, k.casttarget) AND n.nspname ~ '^pg_(toast_)?temp_')
UNION ALL
-- Other objects made in the schema public: collations, conversions, text search set-ups, statistics.
SELECT 'object', pg_catalog.pg_describe_object(x.classid, x.objid, 0), '', false, NULL, x.owner IN (SELECT oid FROM roles)
FROM (SELECT 'pg_catalog.pg_collation'::pg_catalog.regclass AS classid, oid AS objid, collnamespace AS nsp, collowner AS owner FROM pg_catalog.pg_collation
      UNION ALL SELECT 'pg_catalog.pg_conversion'::pg_catalog.regclass, oid, connamespace, conowner FROM pg_catalog.pg_conversion
      UNION ALL SELECT 'pg_catalog.pg_ts_config'::pg_catalog.regclass, oid, cfgnamespace, cfgowner FROM pg_catalog.pg_ts_config
      UNION ALL SELECT 'pg_catalog.pg_ts_dict'::pg_catalog.regclass, oid, dictnamespace, dictowner FROM pg_catalog.pg_ts_dict
      UNION ALL SELECT 'pg_catalog.pg_statistic_ext'::pg_catalog.regclass, oid, stxnamespace, stxowner FROM pg_catalog.pg_statistic_ext
      UNION ALL SELECT 'pg_catalog.pg_opfamily'::pg_catalog.regclass, oid, opfnamespace, opfowner FROM pg_catalog.pg_opfamily) x
JOIN ns ON ns.oid = x.nsp
WHERE (ns.nspname = 'public' OR x.owner IN (SELECT oid FROM roles))
  AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = x.classid AND ext.objid = x.objid)
UNION ALL
-- Extensions the roles own (db/central's are the administrator's).
SELECT 'extension', x.extname::text, x.extversion, false, NULL, true
FROM pg_catalog.pg_extension x WHERE x.extowner IN (SELECT oid FROM roles)
UNION ALL
-- What hangs on the relations: triggers (by table and function), policies, rules, defaults and
-- generated columns, constraints, indexes.
SELECT 'trigger', pg_catalog.format('%I on %s', t.tgname, c.oid::pg_catalog.regclass),
       pg_catalog.concat_ws(' ', pg_catalog.pg_get_triggerdef(t.oid),
                            CASE t.tgenabled WHEN 'O' THEN NULL WHEN 'D' THEN '(DISABLED)' WHEN 'R' THEN '(ENABLE REPLICA)'
                                             WHEN 'A' THEN '(ENABLE ALWAYS)' ELSE t.tgenabled::text END),
       true, c.oid::pg_catalog.regclass::text,
       c.owned OR (SELECT p.proowner IN (SELECT oid FROM roles) FROM pg_catalog.pg_proc p WHERE p.oid = t.tgfoid)
FROM pg_catalog.pg_trigger t JOIN rels c ON c.oid = t.tgrelid
WHERE NOT t.tgisinternal
UNION ALL
SELECT 'policy', pg_catalog.format('%I on %s', p.polname, c.oid::pg_catalog.regclass),
       pg_catalog.concat_ws(' ', p.polcmd, p.polpermissive, pg_catalog.pg_get_expr(p.polqual, p.polrelid),
                            pg_catalog.pg_get_expr(p.polwithcheck, p.polrelid)),
       false, c.oid::pg_catalog.regclass::text, c.owned
FROM pg_catalog.pg_policy p JOIN rels c ON c.oid = p.polrelid
UNION ALL
SELECT 'rule', pg_catalog.format('%I on %s', r.rulename, c.oid::pg_catalog.regclass), pg_catalog.pg_get_ruledef(r.oid), false,
       c.oid::pg_catalog.regclass::text, c.owned
FROM pg_catalog.pg_rewrite r JOIN rels c ON c.oid = r.ev_class
WHERE NOT (c.relkind IN ('v', 'm') AND r.rulename = '_RETURN')
UNION ALL
SELECT 'default', pg_catalog.format('%s.%I', c.oid::pg_catalog.regclass, a.attname),
       pg_catalog.concat_ws(' ', a.attgenerated, pg_catalog.pg_get_expr(d.adbin, d.adrelid)),
       -- a constant, or a constant cast by the server's own casts
       a.attgenerated = '' AND d.adbin::text !~ '\{(OPEXPR|SUBLINK|COERCETODOMAIN|DISTINCTEXPR|NULLIFEXPR|SCALARARRAYOPEXPR|VAR|PARAM) '
       AND NOT EXISTS (SELECT FROM pg_catalog.regexp_matches(d.adbin::text, '\{FUNCEXPR :funcid (\d+) .*?:funcformat (\d)', 'g') m
                       WHERE m[1]::pg_catalog.oid >= 16384 OR m[2] = '0'),
       c.oid::pg_catalog.regclass::text, c.owned
FROM pg_catalog.pg_attrdef d JOIN rels c ON c.oid = d.adrelid
JOIN pg_catalog.pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum AND NOT a.attisdropped
UNION ALL
SELECT 'constraint', pg_catalog.format('%I on %s', k.conname, c.oid::pg_catalog.regclass), pg_catalog.pg_get_constraintdef(k.oid),
       k.contype IN ('p', 'u', 'f'), c.oid::pg_catalog.regclass::text, c.owned
FROM pg_catalog.pg_constraint k JOIN rels c ON c.oid = k.conrelid
UNION ALL
-- An index that only speeds reads up (a plain index: not unique, of no constraint, on columns
-- alone, with the server's own access method, operator classes and collations, or an
-- administrator's extension's) is a 'plain index': one a site made on the program's tables is
-- its tuning, and identity.sql leaves it out of the comparison; the program's own are compared.
SELECT CASE WHEN NOT i.indisunique AND NOT i.indisexclusion AND i.indexprs IS NULL AND i.indpred IS NULL
                 AND NOT EXISTS (SELECT FROM pg_catalog.pg_constraint k WHERE k.conindid = i.indexrelid)
                 AND (SELECT x.relam < 16384 FROM pg_catalog.pg_class x WHERE x.oid = i.indexrelid)
                 AND NOT EXISTS (SELECT FROM pg_catalog.unnest(i.indclass::pg_catalog.oid[]) k(oid)
                                 WHERE k.oid >= 16384
                                   AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_opclass'::pg_catalog.regclass
                                                                     AND ext.objid = k.oid))
                 AND NOT EXISTS (SELECT FROM pg_catalog.unnest(i.indcollation::pg_catalog.oid[]) k(oid) WHERE k.oid >= 16384)
            THEN 'plain index' ELSE 'index' END,
       pg_catalog.format('%s on %s', i.indexrelid::pg_catalog.regclass, c.oid::pg_catalog.regclass),
       pg_catalog.pg_get_indexdef(i.indexrelid), i.indexprs IS NULL AND i.indpred IS NULL,
       c.oid::pg_catalog.regclass::text, c.owned
FROM pg_catalog.pg_index i JOIN rels c ON c.oid = i.indrelid
UNION ALL
-- Comments on what is listed above (relations and their columns, indexes, constraints, triggers,
-- rules and policies; functions; types), by what they are on (the server's own words for the
-- kind, which no setting translates), hanging on that relation or function.
SELECT 'comment', pg_catalog.format('%s %s', x.type, x.identity), d.description, true, o.parent, o.owned
FROM pg_catalog.pg_description d
JOIN (SELECT h.classid, h.objid, c.oid::pg_catalog.regclass::text AS parent, c.owned
      FROM rels c
      JOIN (SELECT 'pg_catalog.pg_class'::pg_catalog.regclass AS classid, k.oid AS objid, k.oid AS rel FROM pg_catalog.pg_class k
            UNION ALL SELECT 'pg_catalog.pg_class'::pg_catalog.regclass, i.indexrelid, i.indrelid FROM pg_catalog.pg_index i
            UNION ALL SELECT 'pg_catalog.pg_constraint'::pg_catalog.regclass, k.oid, k.conrelid FROM pg_catalog.pg_constraint k
            UNION ALL SELECT 'pg_catalog.pg_trigger'::pg_catalog.regclass, t.oid, t.tgrelid FROM pg_catalog.pg_trigger t
            UNION ALL SELECT 'pg_catalog.pg_rewrite'::pg_catalog.regclass, r.oid, r.ev_class FROM pg_catalog.pg_rewrite r
            UNION ALL SELECT 'pg_catalog.pg_policy'::pg_catalog.regclass, p.oid, p.polrelid FROM pg_catalog.pg_policy p) h
        ON h.rel = c.oid
      UNION ALL
      SELECT 'pg_catalog.pg_proc'::pg_catalog.regclass, p.oid, p.oid::pg_catalog.regprocedure::text, p.proowner IN (SELECT oid FROM roles)
      FROM pg_catalog.pg_proc p JOIN ns ON ns.oid = p.pronamespace
      WHERE (ns.nspname = 'public' OR p.proowner IN (SELECT oid FROM roles))
        AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND ext.objid = p.oid)
      UNION ALL
      SELECT 'pg_catalog.pg_type'::pg_catalog.regclass, t.oid, NULL, t.typowner IN (SELECT oid FROM roles)
      FROM pg_catalog.pg_type t JOIN ns ON ns.oid = t.typnamespace
      WHERE (ns.nspname = 'public' OR t.typowner IN (SELECT oid FROM roles))
        AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid) = 'c')
        AND NOT EXISTS (SELECT FROM ext WHERE ext.classid = 'pg_catalog.pg_type'::pg_catalog.regclass AND ext.objid = t.oid)) o
  ON o.classid = d.classoid AND o.objid = d.objoid
CROSS JOIN LATERAL pg_catalog.pg_identify_object(d.classoid, d.objoid, d.objsubid) x(type, schema, name, identity);

-- The rows that come with the database, by their keys (psql variable seeds set: only where
-- db/central alone was loaded; the database worked on has them read once it passed the check).
\if :{?seeds}
INSERT INTO pg_temp.kavro_objects
SELECT 'row', 'Permisos ' || x.id_permiso, '', true, NULL, false FROM public.permisos x
UNION ALL SELECT 'row', 'Parametros ' || x.id_parametro, '', true, NULL, false FROM public.parametros x
UNION ALL SELECT 'row', 'Funciones ' || x.id_funcion, '', true, NULL, false FROM public.funciones x;
\endif
