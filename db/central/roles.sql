-- The roles of the central database, for the whole cluster (run as a superuser, before the
-- database's own set-up; safe to run again). psql variables: owner, app.
--
--   owner  owns the database and every object in it; nobody logs in as it.
--   app    the program's database login (the settings' Database/User): it reads and writes rows,
--          runs the server functions and makes temporary tables (privileges.sql). It owns nothing,
--          creates no roles and is a member of no role, so a statement run from the script window
--          cannot grant it server-side programs or files.
-- A role for other logins (employees) joins here, with its rights in privileges.sql.

\if :{?owner} \else \set owner kavro_owner \endif
\if :{?app} \else \set app kavro_db \endif

SELECT format('CREATE ROLE %I NOLOGIN', :'owner')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'owner') \gexec
SELECT format('CREATE ROLE %I LOGIN', :'app')
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'app') \gexec

ALTER ROLE :"owner" NOLOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE :"app" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;

-- Memberships the login holds (an earlier set-up let it grant itself roles) go.
SELECT format('REVOKE %I FROM %I', g.rolname, :'app')
FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
WHERE m.member = (SELECT oid FROM pg_roles WHERE rolname = :'app') \gexec
