-- What the program's login may reach besides the program's own objects (run as the administrator
-- by dbgrants and dbupgrade, after privileges.sql, which made kavro_ours; psql variable app).
--
-- Earlier versions of these scripts granted the login rights on everything in the schema public,
-- the site's own objects among them (as the administrator ran them, each grant is recorded as
-- given by the object's owner): SELECT, INSERT, UPDATE and DELETE together on every table and view,
-- USAGE on every sequence, EXECUTE on every function. Those rights, given so, on what is not the
-- program's are taken away, each named with the statement that takes it, once: by the upgrade from
-- such a version (identity.sql tells it by the version function, kavro.from_earlier), never by
-- dbgrants nor by an upgrade of a database of this version, where a grant of that shape is the
-- site's own, made since.
--
-- Every other right the login holds on what is not the program's, its own or through PUBLIC (on
-- tables, views, sequences and their columns, functions, schemas, large objects, foreign servers
-- and data wrappers in this database, and on the server's other databases), is the site's to keep
-- or take: each is named with the statement that takes it, but for those the event triggers its
-- sessions fire need (kavro_needed, below), which are named apart. Through PUBLIC, only what the login
-- can reach is named (what is in a schema it may use, a database it may connect to), saying that
-- a REVOKE ... FROM PUBLIC takes the right from every role that holds it so. A database that grants
-- the login CONNECT itself is named unless it is another central database of the program's with
-- these roles (its set-up grants so: the owner role owns its tables and the dropper role its
-- function there, as the server's shared catalog records). What extensions bring, types and
-- languages (which every role may use) are left out. The large objects the login made (which
-- outlive its sessions and take disk until removed) are named with the statement that removes
-- them, in this database; none of this stops the script.
SET search_path = pg_catalog, pg_temp;
SELECT set_config('kavro.role_app', :'app', true), set_config('kavro.role_owner', :'owner', true),
       set_config('kavro.role_dropper', :'dropper', true) \g /dev/null
-- The event triggers the program's sessions fire: the program makes and drops temporary tables in
-- every report, in the packages' window and at every end of day (CREATE TABLE, DROP TABLE), so an
-- enabled event trigger of the database (a site's log of the changes to the structure) runs there,
-- with the login's rights, and with them whatever it reaches (kavro_reached: the tables its
-- function names, with their partitions and the tables inheriting from them). Noted before the
-- script switched them off (event-triggers.sql). The rights the login needs of them (USAGE on the
-- schemas of the tables they write, INSERT on those tables, USAGE on their sequences) are kept off
-- the list of rights the site may take (below); and what a role that is not a superuser holds on
-- what they reach (its ownership, a right beyond INSERT, a trigger of its own), which would run or
-- read in the program's sessions, is named.
DROP TABLE IF EXISTS pg_temp.kavro_fired, pg_temp.kavro_reached, pg_temp.kavro_needed;
CREATE TEMPORARY TABLE kavro_fired AS
SELECT t.evtname, t.evtfoid
FROM pg_catalog.json_array_elements(pg_catalog.current_setting('kavro.event_triggers')::json) e
JOIN pg_catalog.pg_event_trigger t ON t.evtname = e ->> 0
WHERE e ->> 1 IN ('O', 'A')
  AND (t.evtevent = 'login'
       OR (t.evtevent IN ('ddl_command_start', 'ddl_command_end', 'sql_drop')
           AND (t.evttags IS NULL OR t.evttags && ARRAY['CREATE TABLE', 'DROP TABLE']::text[])));
CREATE TEMPORARY TABLE kavro_reached AS
WITH RECURSIVE named AS (
    SELECT c.oid FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
    WHERE c.relkind IN ('r', 'p', 'v', 'f') AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
      AND EXISTS (SELECT FROM pg_temp.kavro_fired f JOIN pg_catalog.pg_proc p ON p.oid = f.evtfoid
                  WHERE p.prosrc ~* ('(^|[^[:alnum:]_$])' || pg_catalog.regexp_replace(c.relname, '([^[:alnum:]_])', '\\\1', 'g')
                                     || '($|[^[:alnum:]_$])'))
), reached AS (
    SELECT oid, true AS named FROM named
    UNION
    SELECT i.inhrelid, false FROM pg_catalog.pg_inherits i JOIN reached r ON r.oid = i.inhparent
)
SELECT r.oid, bool_or(r.named) AS named FROM reached r GROUP BY r.oid;
CREATE TEMPORARY TABLE kavro_needed AS
SELECT pg_catalog.format('SCHEMA %I', n.nspname) AS object, 'USAGE' AS privilege
FROM pg_catalog.pg_namespace n
WHERE n.oid IN (SELECT c.relnamespace FROM pg_temp.kavro_reached r JOIN pg_catalog.pg_class c ON c.oid = r.oid WHERE r.named)
UNION
SELECT pg_catalog.format('TABLE %s', r.oid::pg_catalog.regclass), 'INSERT' FROM pg_temp.kavro_reached r WHERE r.named
UNION
SELECT pg_catalog.format('SEQUENCE %s', d.objid::pg_catalog.regclass), 'USAGE'
FROM pg_catalog.pg_depend d JOIN pg_temp.kavro_reached r ON r.oid = d.refobjid
WHERE r.named AND d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
  AND d.deptype IN ('a', 'i') AND (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = d.objid) = 'S';
DO $$
DECLARE
    fired text := (SELECT string_agg(format('%I (function %s)', f.evtname, f.evtfoid::regprocedure), ', ' ORDER BY f.evtname)
                   FROM pg_temp.kavro_fired f);
    theirs text;
    needed text := (SELECT string_agg(format('%s on %s', k.privilege, k.object), ', ' ORDER BY k.object) FROM pg_temp.kavro_needed k);
BEGIN
    IF fired IS NULL THEN
        RETURN;
    END IF;
    SELECT string_agg(x.d, '; ' ORDER BY x.d) INTO theirs FROM (
        SELECT format('%s belongs to %I', r.oid::regclass, pg_get_userbyid(c.relowner)) AS d
        FROM pg_temp.kavro_reached r JOIN pg_class c ON c.oid = r.oid JOIN pg_roles o ON o.oid = c.relowner
        WHERE NOT o.rolsuper
        UNION ALL
        SELECT format('%s: %s of %s', r.oid::regclass, string_agg(DISTINCT a.privilege_type, ', '),
                      CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE quote_ident(pg_get_userbyid(a.grantee)) END)
        FROM pg_temp.kavro_reached r JOIN pg_class c ON c.oid = r.oid CROSS JOIN LATERAL aclexplode(c.relacl) a
        WHERE a.privilege_type <> 'INSERT' AND a.grantee <> c.relowner
          AND (a.grantee = 0 OR NOT (SELECT g.rolsuper FROM pg_roles g WHERE g.oid = a.grantee))
        GROUP BY r.oid, a.grantee
        UNION ALL
        SELECT format('trigger %I on %s (function %s of %I)', t.tgname, r.oid::regclass, t.tgfoid::regprocedure, pg_get_userbyid(p.proowner))
        FROM pg_temp.kavro_reached r JOIN pg_trigger t ON t.tgrelid = r.oid JOIN pg_proc p ON p.oid = t.tgfoid
        WHERE NOT t.tgisinternal AND NOT (SELECT g.rolsuper FROM pg_roles g WHERE g.oid = p.proowner)) x;
    RAISE WARNING 'database %: these event triggers fire in the program''s sessions too (the program makes and drops temporary tables: CREATE TABLE, DROP TABLE), and run there with the rights of the login %: %; what they reach must be the superusers'' alone (no other role owning it or holding more than INSERT on it, no trigger of another role''s on it: see docs/database.md)%',
        current_database(), current_setting('kavro.role_app'), fired,
        CASE WHEN theirs IS NULL THEN '' ELSE '; not so here: ' || theirs END
        || CASE WHEN needed IS NULL THEN '' ELSE '; the login needs of what they write, and keeps (not named among the rights the site may take): ' || needed END;
END
$$;
DO $$
DECLARE
    app oid := (SELECT r.oid FROM pg_roles r WHERE r.rolname = current_setting('kavro.role_app'));
    owner_role oid := (SELECT r.oid FROM pg_roles r WHERE r.rolname = current_setting('kavro.role_owner'));
    dropper_role oid := (SELECT r.oid FROM pg_roles r WHERE r.rolname = current_setting('kavro.role_dropper'));
    through_public boolean;
    r record;
    taken text[] := '{}';
    held text;
    objects text;
BEGIN
    -- What earlier versions gave, on what is not the program's in the schema public: taken by the
    -- upgrade from such a version alone.
    IF current_setting('kavro.from_earlier', true) = 'true' THEN
        FOR r IN
            SELECT format('REVOKE SELECT, INSERT, UPDATE, DELETE ON TABLE %s FROM %I', c.oid::regclass, current_setting('kavro.role_app')) AS statement
            FROM pg_class c
            WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
              AND c.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
              AND (SELECT count(DISTINCT x.privilege_type) FROM aclexplode(c.relacl) x
                   WHERE x.grantee = app AND x.grantor = c.relowner AND NOT x.is_grantable
                     AND x.privilege_type IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE')) = 4
            UNION ALL
            SELECT format('REVOKE USAGE ON SEQUENCE %s FROM %I', c.oid::regclass, current_setting('kavro.role_app'))
            FROM pg_class c
            WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S'
              AND c.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
              AND EXISTS (SELECT FROM aclexplode(c.relacl) x
                          WHERE x.grantee = app AND x.grantor = c.relowner AND NOT x.is_grantable AND x.privilege_type = 'USAGE')
            UNION ALL
            SELECT format('REVOKE EXECUTE ON FUNCTION %s FROM %I', p.oid::regprocedure, current_setting('kavro.role_app'))
            FROM pg_proc p
            WHERE p.pronamespace = 'public'::regnamespace
              AND p.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
              AND EXISTS (SELECT FROM aclexplode(p.proacl) x
                          WHERE x.grantee = app AND x.grantor = p.proowner AND NOT x.is_grantable AND x.privilege_type = 'EXECUTE')
            ORDER BY 1
        LOOP
            EXECUTE r.statement;
            taken := taken || (r.statement || ';');
        END LOOP;
    END IF;
    IF cardinality(taken) > 0 THEN
        RAISE WARNING 'database %: rights that an earlier version of these scripts gave the login % on what is not the program''s were taken: %',
            current_database(), current_setting('kavro.role_app'), array_to_string(taken, ' ');
    END IF;

    -- What the login holds besides, its own or through PUBLIC (grantee 0), each with the statement
    -- that takes it: one line per object and grantee. Through PUBLIC, what is in a schema the login
    -- may not use is out of its reach, and not named.
    WITH acl AS (
        SELECT format('TABLE %s', c.oid::regclass) AS object, x.grantee, x.privilege_type
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        CROSS JOIN LATERAL aclexplode(COALESCE(c.relacl, acldefault('r', c.relowner))) x
        WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
          AND c.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
          AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
          AND (x.grantee <> 0 OR has_schema_privilege(app, n.oid, 'USAGE'))
        UNION ALL
        SELECT format('SEQUENCE %s', c.oid::regclass), x.grantee, x.privilege_type
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        CROSS JOIN LATERAL aclexplode(COALESCE(c.relacl, acldefault('s', c.relowner))) x
        WHERE c.relkind = 'S' AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
          AND c.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
          AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')
          AND (x.grantee <> 0 OR has_schema_privilege(app, n.oid, 'USAGE'))
        UNION ALL
        SELECT format('TABLE %s', c.oid::regclass), x.grantee, format('%s (%I)', x.privilege_type, a.attname)
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
        CROSS JOIN LATERAL aclexplode(a.attacl) x
        WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
          AND c.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
          AND (x.grantee <> 0 OR has_schema_privilege(app, n.oid, 'USAGE'))
        UNION ALL
        SELECT format('%s %s', CASE p.prokind WHEN 'p' THEN 'PROCEDURE' ELSE 'FUNCTION' END, p.oid::regprocedure), x.grantee, x.privilege_type
        FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
        CROSS JOIN LATERAL aclexplode(COALESCE(p.proacl, acldefault('f', p.proowner))) x
        WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
          AND p.oid NOT IN (SELECT o.oid FROM pg_temp.kavro_ours o)
          AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
          AND (x.grantee <> 0 OR has_schema_privilege(app, n.oid, 'USAGE'))
        UNION ALL
        SELECT format('SCHEMA %I', n.nspname), x.grantee, x.privilege_type
        FROM pg_namespace n CROSS JOIN LATERAL aclexplode(COALESCE(n.nspacl, acldefault('n', n.nspowner))) x
        WHERE n.nspname !~ '^pg_' AND n.nspname NOT IN ('public', 'information_schema')
          AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_namespace'::regclass AND d.objid = n.oid AND d.deptype = 'e')
        UNION ALL
        SELECT format('LARGE OBJECT %s', m.oid), x.grantee, x.privilege_type
        FROM pg_largeobject_metadata m CROSS JOIN LATERAL aclexplode(COALESCE(m.lomacl, acldefault('L', m.lomowner))) x
        WHERE m.lomowner <> app
        UNION ALL
        SELECT format('FOREIGN SERVER %I', s.srvname), x.grantee, x.privilege_type
        FROM pg_foreign_server s CROSS JOIN LATERAL aclexplode(COALESCE(s.srvacl, acldefault('S', s.srvowner))) x
        UNION ALL
        SELECT format('FOREIGN DATA WRAPPER %I', w.fdwname), x.grantee, x.privilege_type
        FROM pg_foreign_data_wrapper w CROSS JOIN LATERAL aclexplode(COALESCE(w.fdwacl, acldefault('F', w.fdwowner))) x
        UNION ALL
        -- another database the login may connect to: through PUBLIC, or granted to the login itself
        -- on one that is not a central database of the program's with these roles (whose set-up
        -- grants so: the owner role owns tables there, the dropper role a function)
        SELECT format('DATABASE %I', d.datname), x.grantee, x.privilege_type
        FROM pg_database d CROSS JOIN LATERAL aclexplode(COALESCE(d.datacl, acldefault('d', d.datdba))) x
        WHERE d.datname <> current_database() AND d.datallowconn AND has_database_privilege(app, d.oid, 'CONNECT')
          AND (x.grantee = 0
               OR NOT (EXISTS (SELECT FROM pg_shdepend s WHERE s.dbid = d.oid AND s.classid = 'pg_class'::regclass
                                                          AND s.refclassid = 'pg_authid'::regclass AND s.refobjid = owner_role AND s.deptype = 'o')
                       AND EXISTS (SELECT FROM pg_shdepend s WHERE s.dbid = d.oid AND s.classid = 'pg_proc'::regclass
                                                              AND s.refclassid = 'pg_authid'::regclass AND s.refobjid = dropper_role AND s.deptype = 'o')))
    )
    SELECT string_agg(format('%s %s%s (REVOKE %s ON %s FROM %s;)', object, privileges,
                             CASE WHEN grantee = 0 THEN ' through PUBLIC' ELSE '' END,
                             privileges, object, CASE WHEN grantee = 0 THEN 'PUBLIC' ELSE quote_ident(current_setting('kavro.role_app')) END),
                      '; ' ORDER BY object, grantee),
           bool_or(grantee = 0)
    INTO held, through_public
    FROM (SELECT object, grantee, string_agg(DISTINCT privilege_type, ', ') AS privileges
          FROM acl WHERE grantee IN (0, app)
            AND NOT EXISTS (SELECT FROM pg_temp.kavro_needed k WHERE k.object = acl.object AND k.privilege = acl.privilege_type)
          GROUP BY object, grantee) g;
    IF held IS NOT NULL THEN
        RAISE WARNING 'database %: the login % holds rights on what is not the program''s, the site''s to keep or take: %',
            current_database(), current_setting('kavro.role_app'), held ||
            CASE WHEN through_public
                 THEN '. A REVOKE ... FROM PUBLIC takes the right from every role that holds it through PUBLIC, not from the login alone: grant it again to the roles that need it.' ELSE '' END;
    END IF;

    SELECT string_agg(m.oid::text, ', ' ORDER BY m.oid) INTO objects
    FROM pg_largeobject_metadata m WHERE m.lomowner = app;
    IF objects IS NOT NULL THEN
        RAISE WARNING 'database %: the login % made large objects (%), which outlive its sessions and take disk until removed; the program makes none. Remove them as the administrator, in this database: % -c %',
            current_database(), current_setting('kavro.role_app'), objects, COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
            '''' || pg_catalog.replace(format('SELECT pg_catalog.lo_unlink(oid) FROM pg_catalog.pg_largeobject_metadata WHERE lomowner = %L::regrole;', current_setting('kavro.role_app')), '''', '''\''''') || '''';
    END IF;
END
$$;
