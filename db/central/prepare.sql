-- Before the program's objects are made or changed (run as the administrator, after roles.sql;
-- psql variables owner and app): the extension the tables need, made by the administrator; the
-- settings the database, the program's login and the owner role carry of their own (ALTER
-- DATABASE/ROLE ... SET, which would steer every later session) cleared; and the owner role's
-- right to make its objects in the schema public. The login's statements get a bound on the
-- temporary files they write (temp_file_limit, 2GB): a setting only a superuser may change, so
-- the login can neither raise nor clear it (its own RESET ALL keeps it).
CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;
SELECT format('ALTER DATABASE %I RESET ALL', current_database()) \gexec
SELECT format('ALTER ROLE %I RESET ALL', r), format('ALTER ROLE %I IN DATABASE %I RESET ALL', r, current_database())
FROM unnest(ARRAY[:'app', :'owner']) AS r \gexec
ALTER ROLE :"app" SET temp_file_limit = '2GB';
SELECT format('GRANT USAGE, CREATE ON SCHEMA public TO %I', :'owner') \gexec
