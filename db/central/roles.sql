-- The roles of the central database, for the whole cluster (run as a superuser, before the
-- database's own set-up; safe to run again). psql variables: owner, app, employees, dropper.
--
--   owner      owns the database and every object in it; nobody logs in as it.
--   app        the program's database login (the settings' Database/User): it reads and writes
--              rows, runs the server functions and makes temporary tables (privileges.sql). It owns
--              nothing, creates no roles and is a member of no role, so a statement run from the
--              script window cannot grant it server-side programs or files.
--   employees  the group of the employees' own database logins: a login named as an employee's
--              user name and made a member of this group is dropped when the employees window
--              deletes that employee. Nobody logs in as the group; it has no rights of its own.
--   dropper    owns the one function that drops employee logins (Borrar_Login_Empleado,
--              privileges.sql) and has the right to drop roles for it; nobody logs in as it.
--              (From PostgreSQL 16 on, a role that drops another needs the ADMIN option on it:
--              whoever creates an employee login grants it to this role WITH ADMIN OPTION.)

\if :{?owner} \else \set owner kavro_owner \endif
\if :{?app} \else \set app kavro_db \endif
\if :{?employees} \else \set employees kavro_employees \endif
\if :{?dropper} \else \set dropper kavro_dropper \endif

-- Roles are the whole cluster's: two set-up scripts at once (on two databases) wait for each other
-- here rather than change the same roles together and fail.
LOCK TABLE pg_catalog.pg_authid IN SHARE ROW EXCLUSIVE MODE;

-- Only roles that are the program's are changed: a role of these names that exists already and
-- has attributes, memberships or objects of another's (a login of the site's, a replication or
-- monitoring role, another program's owner) stops the script, named, with nothing changed. The
-- program's own have: the owner, the group and the dropper no LOGIN; none of them SUPERUSER,
-- CREATEDB, REPLICATION or BYPASSRLS, nor CREATEROLE but the dropper; no role is a member of
-- them but the employees' logins of the group, and they are members of none but the dropper of
-- those logins (which it may drop); the login, the group and the dropper own nothing in the
-- database (the login's temporary objects aside, and the dropper's function) nor any database or
-- tablespace of the server (but this database, which an earlier set-up gave the login).
SELECT set_config('kavro.role_owner', :'owner', true), set_config('kavro.role_app', :'app', true),
       set_config('kavro.role_employees', :'employees', true), set_config('kavro.role_dropper', :'dropper', true) \g /dev/null
DO $$
DECLARE
    refused text;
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
             FROM (SELECT pg_catalog.pg_describe_object(s.classid, s.objid, 0) AS d,
                          (pg_catalog.pg_identify_object(s.classid, s.objid, 0)).schema AS nsp, s.classid, s.objid, s.dbid
                   FROM pg_catalog.pg_shdepend s
                   WHERE s.refclassid = 'pg_catalog.pg_authid'::pg_catalog.regclass AND s.refobjid = w.oid AND s.deptype = 'o'
                     AND (s.dbid = 0 OR s.dbid = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()))) o
             WHERE w.kind <> 'owner'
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
    IF refused IS NOT NULL THEN
        RAISE EXCEPTION 'database %: roles that are not the program''s alone: %; nothing was changed', pg_catalog.current_database(), refused
            USING HINT = 'Name the program''s own roles (KAVRO_OWNER_ROLE, KAVRO_APP_ROLE, KAVRO_EMPLOYEE_ROLE, KAVRO_DROPPER_ROLE), or take from those roles what is not the program''s, then run the script again.';
    END IF;
END
$$;

SELECT format('CREATE ROLE %I NOLOGIN', :'owner')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'owner') \gexec
SELECT format('CREATE ROLE %I LOGIN', :'app')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'app') \gexec

SELECT format('CREATE ROLE %I NOLOGIN', :'employees')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'employees') \gexec
SELECT format('CREATE ROLE %I NOLOGIN', :'dropper')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'dropper') \gexec

ALTER ROLE :"owner" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE :"employees" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE :"dropper" NOLOGIN NOSUPERUSER NOCREATEDB CREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE :"app" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;

-- Memberships the login holds (an earlier set-up let it grant itself roles) go.
SELECT format('REVOKE %I FROM %I', g.rolname, :'app')
FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
WHERE m.member = (SELECT oid FROM pg_roles WHERE rolname = :'app') \gexec

-- The function's owner holds no memberships either, but in the employees' logins (which it may
-- drop: from PostgreSQL 16 on it needs the ADMIN option on them).
SELECT format('REVOKE %I FROM %I', g.rolname, :'dropper')
FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
WHERE m.member = (SELECT oid FROM pg_roles WHERE rolname = :'dropper')
  AND NOT EXISTS (SELECT FROM pg_auth_members e WHERE e.member = g.oid
                                                 AND e.roleid = (SELECT oid FROM pg_roles WHERE rolname = :'employees')) \gexec

-- Nor does the owner role: the work on the program's objects is done as it, so it may do nothing
-- a role it were a member of could (read or write the server's files, run its programs).
SELECT format('REVOKE %I FROM %I', g.rolname, :'owner')
FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
WHERE m.member = (SELECT oid FROM pg_roles WHERE rolname = :'owner') \gexec

-- Nor is any role a member of the owner role: nobody but the administrator acts as it.
SELECT format('REVOKE %I FROM %I', :'owner', m.rolname)
FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member
WHERE a.roleid = (SELECT oid FROM pg_roles WHERE rolname = :'owner') \gexec
