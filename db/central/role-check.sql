-- The roles the scripts are about to work with are the program's (run as the administrator by
-- scripts/dbgrants, dbupgrade and dbpasswords after central.sql, before anything is compared or
-- changed, and by roles.sql; psql variables owner, app, employees, dropper).
-- Only roles that are the program's are changed: a role of these names that exists already and
-- has attributes, memberships or objects of another's (a login of the site's, a replication or
-- monitoring role, another program's owner) stops the script, named, with nothing changed. The
-- program's own have: the owner, the group and the dropper no LOGIN; none of them SUPERUSER,
-- CREATEDB, REPLICATION or BYPASSRLS, nor CREATEROLE but the dropper; no role is a member of
-- them but the employees' logins of the group, and they are members of none but the dropper of
-- those logins (which it may drop); the login, the group and the dropper own nothing in the
-- database (the login's temporary objects aside, and the dropper's function) nor any database or
-- tablespace of the server (but this database, which an earlier set-up gave the login). Large
-- objects, which run no code, are named apart with the statements that remove them (the login's
-- by login-rights.sql, which they do not stop; the others' by identity.sql).
SELECT set_config('kavro.role_owner', :'owner', true), set_config('kavro.role_app', :'app', true),
       set_config('kavro.role_employees', :'employees', true), set_config('kavro.role_dropper', :'dropper', true) \g /dev/null
DO $$
DECLARE
    refused text;
    undo text;
BEGIN
    WITH want AS (
        SELECT w.kind, r.oid, r.rolname, r.rolsuper, r.rolcanlogin, r.rolcreatedb, r.rolcreaterole, r.rolreplication, r.rolbypassrls
        FROM (VALUES ('owner', current_setting('kavro.role_owner')), ('login', current_setting('kavro.role_app')),
                     ('employees', current_setting('kavro.role_employees')), ('dropper', current_setting('kavro.role_dropper'))) AS w(kind, name)
        JOIN pg_catalog.pg_roles r ON r.rolname = w.name
    ), grp AS (
        SELECT oid FROM want WHERE kind = 'employees'
    ), why AS (
        SELECT w.rolname, w.kind, concat_ws(', ',
            CASE WHEN w.rolsuper THEN 'SUPERUSER' END,
            CASE WHEN w.rolcanlogin AND w.kind <> 'login' THEN 'LOGIN' END,
            CASE WHEN w.rolcreatedb THEN 'CREATEDB' END,
            CASE WHEN w.rolcreaterole AND w.kind <> 'dropper' THEN 'CREATEROLE' END,
            CASE WHEN w.rolreplication THEN 'REPLICATION' END,
            CASE WHEN w.rolbypassrls THEN 'BYPASSRLS' END,
            (SELECT 'member of ' || string_agg(g.rolname, ' ' ORDER BY g.rolname)
             FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles g ON g.oid = m.roleid
             WHERE m.member = w.oid
               AND NOT (w.kind = 'dropper' AND EXISTS (SELECT FROM pg_catalog.pg_auth_members e
                                                       WHERE e.member = m.roleid AND e.roleid IN (SELECT oid FROM grp)))),
            (SELECT 'has the members ' || string_agg(u.rolname, ' ' ORDER BY u.rolname)
             FROM pg_catalog.pg_auth_members m JOIN pg_catalog.pg_roles u ON u.oid = m.member
             WHERE m.roleid = w.oid AND w.kind <> 'employees'),
            (SELECT 'owns ' || string_agg(o.d, ', ' ORDER BY o.d)
             FROM (SELECT CASE s.classid
                              WHEN 'pg_catalog.pg_database'::pg_catalog.regclass
                              THEN pg_catalog.format('database %I', (SELECT d.datname FROM pg_catalog.pg_database d WHERE d.oid = s.objid))
                              WHEN 'pg_catalog.pg_tablespace'::pg_catalog.regclass
                              THEN pg_catalog.format('tablespace %I', (SELECT t.spcname FROM pg_catalog.pg_tablespace t WHERE t.oid = s.objid))
                              ELSE pg_catalog.pg_describe_object(s.classid, s.objid, 0) END AS d,
                          (pg_catalog.pg_identify_object(s.classid, s.objid, 0)).schema AS nsp, s.classid, s.objid, s.dbid
                   FROM pg_catalog.pg_shdepend s
                   WHERE s.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass AND s.refobjid = w.oid AND s.deptype = 'o'
                     AND (s.dbid = 0 OR s.dbid = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()))) o
             WHERE w.kind <> 'owner' AND o.classid <> 'pg_catalog.pg_default_acl'::pg_catalog.regclass
               AND o.classid <> 'pg_catalog.pg_largeobject'::pg_catalog.regclass
               AND COALESCE(o.nsp, '') !~ '^pg_(toast_)?temp_'
               AND NOT (o.classid = 'pg_catalog.pg_database'::pg_catalog.regclass
                        AND o.objid = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()))
               AND NOT (w.kind = 'dropper' AND o.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass
                        AND o.objid = pg_catalog.to_regprocedure('public.borrar_login_empleado(text)')))
        ) AS reasons
        FROM want w
    )
    SELECT string_agg(format('%s (the %s: %s)', rolname, kind, reasons), '; ' ORDER BY kind) INTO refused
    FROM why WHERE reasons <> '';
    -- the other databases and the tablespaces the roles own, each given to the administrator by a
    -- statement of its own
    SELECT string_agg(x.statement, ' ' ORDER BY x.statement) INTO undo
    FROM (SELECT pg_catalog.format('ALTER DATABASE %I OWNER TO %I;', d.datname, session_user) AS statement
          FROM pg_catalog.pg_database d
          WHERE d.datname <> pg_catalog.current_database()
            AND pg_catalog.pg_get_userbyid(d.datdba) IN (current_setting('kavro.role_app'), current_setting('kavro.role_employees'),
                                                         current_setting('kavro.role_dropper'))
          UNION ALL
          SELECT pg_catalog.format('ALTER TABLESPACE %I OWNER TO %I;', t.spcname, session_user)
          FROM pg_catalog.pg_tablespace t
          WHERE pg_catalog.pg_get_userbyid(t.spcowner) IN (current_setting('kavro.role_app'), current_setting('kavro.role_employees'),
                                                          current_setting('kavro.role_dropper'))) x;
    IF refused IS NOT NULL THEN
        RAISE EXCEPTION 'database %: roles that are not the program''s alone: %; nothing was changed', pg_catalog.current_database(), refused
            USING HINT = 'Name the program''s own roles (KAVRO_OWNER_ROLE, KAVRO_APP_ROLE, KAVRO_EMPLOYEE_ROLE, KAVRO_DROPPER_ROLE), or take from those roles what is not the program''s'
                         || CASE WHEN undo IS NULL THEN ''
                                 ELSE pg_catalog.format(' (the databases and tablespaces they own, as the administrator: %s -c %s)',
                                                        COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
                                                        '''' || pg_catalog.replace(undo, '''', '''\''''') || '''') END
                         || ', then run the script again.';
    END IF;
END
$$;

-- The login's own default privileges (ALTER DEFAULT PRIVILEGES, which PostgreSQL lets every role
-- set for itself) would give or take rights on what the login makes: they stop the script, named,
-- with the statements that remove them.
DO $$
DECLARE
    found text;
    undo text;
BEGIN
    WITH d AS (
        SELECT a.oid, a.defaclrole, a.defaclnamespace, a.defaclacl,
               CASE a.defaclobjtype WHEN 'r' THEN 'TABLES' WHEN 'S' THEN 'SEQUENCES' WHEN 'f' THEN 'FUNCTIONS'
                                    WHEN 'T' THEN 'TYPES' WHEN 'n' THEN 'SCHEMAS' END AS objects,
               CASE a.defaclobjtype WHEN 'f' THEN 'EXECUTE' WHEN 'T' THEN 'USAGE' END AS public_right,
               format('ALTER DEFAULT PRIVILEGES FOR ROLE %I%s', pg_catalog.pg_get_userbyid(a.defaclrole),
                      CASE WHEN a.defaclnamespace = 0 THEN '' ELSE ' IN SCHEMA ' || pg_catalog.quote_ident(n.nspname) END) AS head
        FROM pg_catalog.pg_default_acl a LEFT JOIN pg_catalog.pg_namespace n ON n.oid = a.defaclnamespace
        WHERE a.defaclrole = (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.role_app'))
    )
    SELECT string_agg(pg_catalog.pg_describe_object('pg_catalog.pg_default_acl'::pg_catalog.regclass, d.oid, 0), ', '),
           string_agg(s, ' ') INTO found, undo
    FROM d CROSS JOIN LATERAL (
        SELECT string_agg(x, ' ') AS s FROM (
            SELECT format('%s REVOKE ALL ON %s FROM %s;', d.head, d.objects,
                          CASE WHEN g.grantee = 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(g.grantee)) END) AS x
            FROM (SELECT DISTINCT e.grantee FROM pg_catalog.aclexplode(d.defaclacl) e WHERE e.grantee <> d.defaclrole) g
            UNION ALL
            SELECT format('%s GRANT ALL ON %s TO %I;', d.head, d.objects, pg_catalog.pg_get_userbyid(d.defaclrole))
            WHERE d.defaclnamespace = 0
            UNION ALL
            SELECT format('%s GRANT %s ON %s TO PUBLIC;', d.head, d.public_right, d.objects)
            WHERE d.defaclnamespace = 0 AND d.public_right IS NOT NULL) y
    ) u;
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database %: the login % set default privileges of its own (%); nothing was changed',
            pg_catalog.current_database(), current_setting('kavro.role_app'), found
            USING HINT = format('Remove them as the administrator, in this database: %s -c %s Then run the script again.',
                                COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'), '''' || pg_catalog.replace(undo, '''', '''\''''') || '''');
    END IF;
END
$$;
