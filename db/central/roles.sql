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

-- Only roles that are the program's are changed (role-check.sql, again now that no other set-up
-- changes roles).
\ir role-check.sql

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

-- The login's sessions never take every connection the server has (every program machine, a
-- script window or a tool left open on the login could fill them, keeping out the other programs
-- of the server and the program itself): its connection limit is the psql variable
-- login_connections (scripts/dbroles: KAVRO_LOGIN_CONNECTIONS) or, unset, the limit it has;
-- a login without one gets half the connections the server lets roles that are not superusers
-- open (max_connections less the ones kept for superusers and for roles given them).
\if :{?login_connections} \else \set login_connections '' \endif
SELECT format('ALTER ROLE %I CONNECTION LIMIT %s', r.rolname,
              COALESCE(NULLIF(:'login_connections', '')::integer,
                       GREATEST(1, (current_setting('max_connections')::integer
                                    - current_setting('superuser_reserved_connections')::integer
                                    - COALESCE(current_setting('reserved_connections', true)::integer, 0)) / 2)))
FROM pg_roles r
WHERE r.rolname = :'app' AND (:'login_connections' <> '' OR r.rolconnlimit < 0)
  AND r.rolconnlimit IS DISTINCT FROM NULLIF(:'login_connections', '')::integer \gexec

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
