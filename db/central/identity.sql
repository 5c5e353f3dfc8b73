-- Nothing in the database but what db/central makes, and all of it as db/central makes it (run
-- as the administrator by dbgrants, dbupgrade and dbpasswords, after central.sql, expected.sql and
-- locks.sql, before anything is changed or any statement that could run code of the database's;
-- psql variables owner, app, ours (the names db/central gives), version (the one version.sql
-- gives); upgrade: 1 before an upgrade's work; upgraded: 1 after it, before its commit
-- (upgraded.sql); old_functions: the functions earlier versions made and the upgrade drops).
--
-- Every object that the owner role or the login owns, that is made in the schema public, or that
-- hangs on the program's tables and functions (objects.sql) must be one db/central makes, with
-- the same argument list and the same definition in full: a trigger, policy, rule, column
-- default, generated column, constraint or index expression, function body or setting, operator,
-- cast or type of anyone else's is code that would run with the rights of whoever writes to the
-- tables or calls the functions, the administrator's scripts among them; a column of another type,
-- a table inheriting from one of the program's (its rows read with the program's), a changed view,
-- a unique index, a foreign key or a comment of anyone else's changes what the program reads and
-- writes. So are schemas the roles own, default privileges of the roles that give anything but
-- what privileges.sql gives, large objects of the owner role, the group and the dropper, a
-- foreign key from a table that is not the program's into one of its tables, and an extension in
-- the schema public of a role that is neither a superuser nor the owner role (a trusted one, which
-- a role with CREATE on the database may make there). Both ways: what db/central
-- makes and the database lacks (a trigger dropped, an identity taken off a column) is named too.
-- The script names each one and stops with nothing changed; the administrator drops what is
-- foreign (or gives it to a role of the site's and takes the login's rights on it away), puts
-- back what is missing or made otherwise, and runs the script again.
-- The site's own are left as they are, and stop nothing: tables, views and functions of a role
-- that is not the program's (in the schema public, also those on the program's tables, and in
-- any other schema) and what hangs on them, other schemas, and the default privileges of roles
-- that are not the program's (whatever PostgreSQL writes into them); and a plain index of the
-- site's on the program's tables (objects.sql: it only speeds reads up, as a site tunes its
-- indexes; a unique one, a constraint's, or one on expressions, a predicate or an operator class
-- of anyone's is named). But a function of the site's
-- in the schema public named as one the program's statements and functions may call (one that
-- db/central makes, or that the system catalog or an extension in the schema public gives) could
-- be run in that one's place: it is named.
-- An upgrade finds the database in the form an earlier version made: before its work it makes the
-- functions, types, views and their triggers again before anything runs them (dbupgrade), so only
-- their argument lists and tables are compared then; keys, indexes on columns alone, constant
-- defaults, comments and columns of built-in types run no code, so it takes them in any form
-- then. After its work, before its commit, the database is compared as dbgrants compares it
-- (upgraded.sql): an upgrade never ends on a database that is not as db/central makes it.
SET search_path = pg_catalog, pg_temp;
\ir objects.sql
CREATE INDEX ON pg_temp.kavro_objects (kind, identity);
ANALYZE pg_temp.kavro_objects;
\if :{?upgrade} \else \set upgrade 0 \endif
\if :{?upgraded} \else \set upgraded 0 \endif
\if :{?old_functions} \else \set old_functions '{}' \endif
SELECT set_config('kavro.upgrade', :'upgrade', false), set_config('kavro.upgraded', :'upgraded', false),
       set_config('kavro.old_functions', :'old_functions', false), set_config('kavro.ours', :'ours', false),
       set_config('kavro.version', :'version', false) \g /dev/null
DO $$
DECLARE
    upgrade boolean := current_setting('kavro.upgrade') = '1';
    upgraded boolean := current_setting('kavro.upgraded') = '1';
    old_functions text[] := current_setting('kavro.old_functions')::text[];
    ours text[] := current_setting('kavro.ours')::text[];
    owner oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.owner'));
    app oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.app'));
    other_roles oid[] := ARRAY(SELECT r.oid FROM pg_catalog.pg_roles r
                          WHERE r.rolname IN (current_setting('kavro.role_employees'), current_setting('kavro.role_dropper')));
    found text;
BEGIN
    SELECT string_agg(d, '; ' ORDER BY d) INTO found FROM (
        WITH site_functions AS (
            -- functions of the site's in the schema public, named as none the program's
            -- statements and functions may call
            SELECT o.identity FROM pg_temp.kavro_objects o JOIN pg_catalog.pg_proc p ON p.oid = CASE WHEN o.kind = 'function' THEN pg_catalog.to_regprocedure(o.identity) END
            WHERE o.kind = 'function' AND NOT o.owned
              AND NOT EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'function' AND e.identity = o.identity)
              AND NOT (p.proname::text = ANY (ours))
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_proc q
                              WHERE q.proname = p.proname AND q.oid <> p.oid
                                AND (q.pronamespace = 'pg_catalog'::pg_catalog.regnamespace
                                     OR (q.pronamespace = 'public'::pg_catalog.regnamespace
                                         AND EXISTS (SELECT FROM pg_catalog.pg_depend x
                                                     WHERE x.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass
                                                       AND x.objid = q.oid AND x.deptype = 'e'))))
        )
        SELECT format('%s %s (%s)', o.kind, o.identity,
                      CASE WHEN e.identity IS NULL AND o.kind = 'function' AND NOT o.owned
                           THEN format('of %s: named as a function the program''s statements and functions may call, it could run in that one''s place', pg_catalog.pg_get_userbyid(p.proowner))
                           WHEN e.identity IS NULL THEN 'no file of db/central makes it'
                           WHEN o.kind IN ('column', 'default', 'constraint', 'index', 'plain index', 'trigger', 'policy', 'row security', 'comment')
                           THEN format('not as db/central makes it; here: %s; db/central: %s',
                                       COALESCE(NULLIF(o.definition, ''), '-'), COALESCE(NULLIF(e.definition, ''), '-'))
                           ELSE 'not as db/central makes it' END) AS d
        FROM pg_temp.kavro_objects o
        LEFT JOIN LATERAL (SELECT e.identity, e.definition FROM pg_temp.kavro_expected e
                           WHERE e.kind = o.kind AND e.identity = o.identity LIMIT 1) e ON true
        LEFT JOIN pg_catalog.pg_proc p ON p.oid = CASE WHEN o.kind = 'function' THEN pg_catalog.to_regprocedure(o.identity) END
        WHERE NOT EXISTS (SELECT FROM pg_temp.kavro_expected e
                          WHERE e.kind = o.kind AND e.identity = o.identity
                            AND (e.definition = o.definition OR (upgrade AND e.loose AND o.loose)))
          -- before an upgrade's work: an earlier version's key, index on columns alone, constant
          -- default, comment or column runs no code (what the upgrade leaves of it is compared
          -- afterwards)
          AND NOT (upgrade AND o.loose AND o.kind IN ('default', 'index', 'plain index', 'constraint', 'column', 'comment'))
          -- a plain index db/central does not make (objects.sql) is the site's tuning
          AND NOT (o.kind = 'plain index' AND e.identity IS NULL)
          AND NOT (upgrade AND o.kind = 'function' AND o.identity LIKE 'public.%'
                   AND split_part(substr(o.identity, 8), '(', 1) = ANY (old_functions))
          -- a relation of the site's in the schema public is the site's; one of the roles' is not
          AND (o.kind <> 'relation' OR o.owned
               OR EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'relation' AND e.identity = o.identity))
          -- so is a function of the site's named as none the program may call
          AND NOT (o.kind = 'function' AND o.identity IN (SELECT f.identity FROM site_functions f))
          -- what hangs on a relation or function of the site's that the roles do not own is the site's
          AND (o.parent IS NULL OR o.owned
               OR o.parent IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind IN ('relation', 'function')))
        UNION ALL
        -- What db/central makes and the database lacks (but for what hangs on a relation it lacks,
        -- named with it). Before an upgrade's work, an earlier version lacked what came since.
        SELECT format('%s %s (missing: db/central makes it)', e.kind, e.identity)
        FROM pg_temp.kavro_expected e
        WHERE NOT upgrade AND e.kind <> 'row'
          AND NOT EXISTS (SELECT FROM pg_temp.kavro_objects o WHERE o.kind = e.kind AND o.identity = e.identity)
          AND (e.parent IS NULL
               OR EXISTS (SELECT FROM pg_temp.kavro_objects o WHERE o.kind IN ('relation', 'function') AND o.identity = e.parent))
        UNION ALL
        -- Schemas of the roles (the login's rights on the site's are named with the statements
        -- that take them, login-rights.sql).
        SELECT format('schema %I', n.nspname)
        FROM pg_catalog.pg_namespace n
        WHERE n.nspname NOT IN ('public', 'information_schema') AND n.nspname !~ '^pg_'
          AND n.nspowner IN (owner, app)
        UNION ALL
        -- Foreign keys from a table that is not the program's into one of its tables (a remnant:
        -- REFERENCES on the program's tables is given to nobody): their actions and checks run in
        -- the program's sessions, and with them the triggers and rules of the table they start
        -- from, which are not the program's. Named with the statement that drops them.
        SELECT format('foreign key %I on %s into %s (a key from a table that is not the program''s: its actions run that table''s code in the program''s sessions; drop it as the administrator, in this database: %s -c %s)',
                      k.conname, k.conrelid::regclass, k.confrelid::regclass, COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
                      '''' || pg_catalog.replace(format('ALTER TABLE %s DROP CONSTRAINT %I;', k.conrelid::regclass, k.conname), '''', '''\''''') || '''')
        FROM pg_catalog.pg_constraint k
        WHERE k.contype = 'f'
          AND EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'relation' AND e.identity = k.confrelid::regclass::text)
          AND NOT EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'relation' AND e.identity = k.conrelid::regclass::text)
        UNION ALL
        -- An extension in the schema public of a role that is neither a superuser nor the owner role
        -- (a role with CREATE on the database may make a trusted one there, whose objects the server
        -- makes as a superuser): its functions and operators could take the place of the system
        -- catalog's where the program's statements find names, and the role may drop or change it at
        -- will. Named with the statement that drops it.
        SELECT format('extension %I of %I in the schema public (an extension a role made there: its functions and operators could take the place of those the program''s statements mean, and that role may change it at will; drop it as the administrator, in this database: %s -c %s, and make it again, if the site needs it, in a schema of its own)',
                      x.extname, pg_catalog.pg_get_userbyid(x.extowner), COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
                      '''' || pg_catalog.replace(format('DROP EXTENSION %I;', x.extname), '''', '''\''''') || '''')
        FROM pg_catalog.pg_extension x
        WHERE x.extnamespace = 'public'::pg_catalog.regnamespace
          AND x.extowner NOT IN (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolsuper) AND x.extowner <> owner
        UNION ALL
        -- Large objects of the owner role, the group and the dropper, which the program never
        -- makes (the login's are named, login-rights.sql).
        SELECT format('large object %s of %s (remove it as the administrator, in this database: %s -c ''SELECT pg_catalog.lo_unlink(%s)'')',
                      m.oid, pg_catalog.pg_get_userbyid(m.lomowner), COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'), m.oid)
        FROM pg_catalog.pg_largeobject_metadata m
        WHERE m.lomowner = owner OR m.lomowner = ANY (other_roles)
        UNION ALL
        -- Default privileges: only the roles' own count (a role of the site's decides what its
        -- objects give, whatever PostgreSQL writes into the entry). The owner role's give the
        -- login rows and sequences in the schema public and nobody EXECUTE on functions made later
        -- (privileges.sql); before an upgrade's work, also the login's EXECUTE on them in the
        -- schema public, as the versions before the login ran only the program's functions gave
        -- it (privileges.sql takes it).
        SELECT format('default privileges for role %s%s on %s: %s', pg_get_userbyid(a.defaclrole),
                      CASE WHEN a.defaclnamespace = 0 THEN '' ELSE ' in schema ' || a.defaclnamespace::regnamespace END,
                      CASE a.defaclobjtype WHEN 'r' THEN 'tables' WHEN 'S' THEN 'sequences' WHEN 'f' THEN 'functions'
                                           WHEN 'T' THEN 'types' WHEN 'n' THEN 'schemas' ELSE a.defaclobjtype::text END,
                      a.defaclacl::text)
        FROM pg_catalog.pg_default_acl a
        WHERE a.defaclrole IN (owner, app)
          AND NOT (a.defaclrole = owner
                   AND NOT EXISTS (SELECT FROM aclexplode(a.defaclacl) x
                                   WHERE NOT ((x.grantee = owner AND x.grantor = owner)
                                              OR (x.grantee = app AND a.defaclnamespace = 'public'::regnamespace
                                                  AND ((a.defaclobjtype = 'r' AND x.privilege_type IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE'))
                                                       OR (a.defaclobjtype = 'S' AND x.privilege_type = 'USAGE')
                                                       OR (upgrade AND a.defaclobjtype = 'f' AND x.privilege_type = 'EXECUTE'
                                                           AND x.grantor = owner))
                                                  AND NOT x.is_grantable))))
        UNION ALL
        -- What belongs to another role, or is a view its owner may not take (locks.sql).
        SELECT w.d FROM pg_temp.kavro_owners w
    ) x;
    IF found IS NOT NULL AND upgraded THEN
        RAISE EXCEPTION 'database %, once upgraded, would not be as db/central makes it (the program''s objects, what the roles % and % own, what is made in the schema public or on the program''s objects): %; nothing was changed',
            current_database(), current_setting('kavro.owner'), current_setting('kavro.app'), found
            USING HINT = 'No version of the program made it so: drop what no file of db/central makes, put back what is missing or made otherwise as db/central/schema.sql makes it (or restore the database from a backup), then run the upgrade again.';
    ELSIF found IS NOT NULL THEN
        RAISE EXCEPTION 'database % is not as db/central makes it (the program''s objects, what the roles % and % own, what is made in the schema public or on the program''s objects): %; nothing was changed',
            current_database(), current_setting('kavro.owner'), current_setting('kavro.app'), found
            USING HINT = 'Drop what no file of db/central makes (or give it to another role and take the login''s rights on it away), give back what belongs to another role with the statement named (once you know what that role did with it), and put back what is missing or made otherwise, then run the script again; scripts/dbupgrade makes the program''s views, functions and their triggers again, and brings a database of an earlier version to this one.';
    END IF;
END
$$;

-- Before an upgrade's work: what the database lacks or holds otherwise than db/central makes it, and
-- whether it is already of this version (its version function as this version makes it), so that
-- once the upgrade made them again they are named (upgraded.sql).
-- The version is told by the version function: this version's as db/central makes it, an earlier
-- one's as that version made it (the same function returning a lower number), none before the
-- versions had it. One that no version made is named, and the database taken as of this version,
-- so that what the upgrade makes again is named too.
\if :upgrade
DROP TABLE IF EXISTS pg_temp.kavro_unlike;
CREATE TEMPORARY TABLE kavro_unlike AS
SELECT e.kind, e.identity FROM pg_temp.kavro_expected e
WHERE e.kind <> 'row'
  AND NOT EXISTS (SELECT FROM pg_temp.kavro_objects o WHERE o.kind = e.kind AND o.identity = e.identity AND o.definition = e.definition)
  AND (e.parent IS NULL OR EXISTS (SELECT FROM pg_temp.kavro_objects o WHERE o.kind IN ('relation', 'function') AND o.identity = e.parent));
DO $$
DECLARE
    made text := (SELECT e.definition FROM pg_temp.kavro_expected e WHERE e.kind = 'function' AND e.identity = 'public.version_base()');
    here text := (SELECT o.definition FROM pg_temp.kavro_objects o WHERE o.kind = 'function' AND o.identity = 'public.version_base()');
    version integer := current_setting('kavro.version')::integer;
    earlier boolean;
BEGIN
    earlier := here IS NULL
               OR EXISTS (SELECT FROM pg_catalog.generate_series(1, version - 1) n
                          WHERE here = pg_catalog.replace(made, pg_catalog.md5('RETURN ' || version), pg_catalog.md5('RETURN ' || n)));
    IF here IS DISTINCT FROM made AND NOT earlier THEN
        RAISE WARNING 'database %: its version function public.version_base() is not as any version of db/central made it: the database is taken as of this version, and what the upgrade makes again is named',
            current_database();
    END IF;
    PERFORM pg_catalog.set_config('kavro.this_version', (NOT earlier)::text, false);
    -- the versions before this one gave the login rights on the site's objects: they are taken once,
    -- by the upgrade from such a version (login-rights.sql), never afterwards
    PERFORM pg_catalog.set_config('kavro.from_earlier', earlier::text, false);
END
$$;
\endif

-- An upgrade: each row that comes with the database (schema.sql: the permission names, the
-- parameters and the switches), by its key, is there; a database that lacks any, as a load cut
-- short by an earlier version left it, is not upgraded: the missing rows are named. Read once
-- the check above has passed, so nothing of anyone else's runs in the reading.
\if :upgrade
DO $$
DECLARE
    missing text;
BEGIN
    SELECT string_agg(e.identity, ', ' ORDER BY e.identity) INTO missing
    FROM pg_temp.kavro_expected e
    WHERE e.kind = 'row'
      AND NOT EXISTS (SELECT FROM public.permisos x WHERE e.identity = 'Permisos ' || x.id_permiso)
      AND NOT EXISTS (SELECT FROM public.parametros x WHERE e.identity = 'Parametros ' || x.id_parametro)
      AND NOT EXISTS (SELECT FROM public.funciones x WHERE e.identity = 'Funciones ' || x.id_funcion);
    IF missing IS NOT NULL THEN
        RAISE EXCEPTION 'database % lacks rows that come with it (%): it was not loaded whole; nothing was changed',
            current_database(), missing
            USING HINT = 'Put those rows back as db/central/schema.sql makes them (or load the database again into an empty one with scripts/dbload, or restore it from a backup), then run the upgrade again.';
    END IF;
END
$$;
\endif
