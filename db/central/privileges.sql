-- Ownership and rights inside one central database (run as a superuser on that database after
-- schema.sql and routines.sql, and after roles.sql; safe to run again, also on a database made by
-- an earlier set-up). psql variables: owner, app, employees, dropper (see roles.sql).
--
-- Every object belongs to the owner role. The program's login gets rows (SELECT, INSERT, UPDATE,
-- DELETE), sequences (USAGE), functions (EXECUTE) and temporary tables, and nothing else; objects
-- the owner makes later get the same rights. The sales sheet's kept figures (the tables
-- Ventas_Dia_*) it only reads: their owner's functions store and forget them (routines.sql).
-- PUBLIC gets nothing: no CONNECT on the database, no EXECUTE on its functions.

\if :{?owner} \else \set owner kavro_owner \endif
\if :{?app} \else \set app kavro_db \endif
\if :{?employees} \else \set employees kavro_employees \endif
\if :{?dropper} \else \set dropper kavro_dropper \endif

-- What the login owns (the database itself under an earlier set-up, or objects it made) passes
-- to the owner.
REASSIGN OWNED BY :"app" TO :"owner";
SELECT format('ALTER DATABASE %I OWNER TO %I', current_database(), :'owner') \gexec

-- Tables, views and sequences of the schema (not those of extensions, nor sequences that belong
-- to a column, which follow their table).
SELECT format('ALTER %s %s OWNER TO %I',
              CASE c.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                             ELSE 'TABLE' END,
              c.oid::regclass, :'owner')
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
  AND pg_get_userbyid(c.relowner) <> :'owner'
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                            AND d.deptype IN ('e', 'i', 'a')) \gexec
SELECT format('ALTER TYPE %s OWNER TO %I', t.oid::regtype, :'owner')
FROM pg_type t JOIN pg_class c ON c.oid = t.typrelid
WHERE t.typnamespace = 'public'::regnamespace AND c.relkind = 'c' AND pg_get_userbyid(t.typowner) <> :'owner' \gexec
SELECT format('ALTER ROUTINE %s OWNER TO %I', p.oid::regprocedure, :'owner')
FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace AND pg_get_userbyid(p.proowner) <> :'owner'
  AND p.oid IS DISTINCT FROM to_regprocedure('borrar_login_empleado(text)')
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                                            AND d.deptype = 'e') \gexec

-- Nobody but the owner makes objects in the schema.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

-- Nobody but the program's login reaches the database or runs its functions: PUBLIC (every role,
-- the employees' own logins among them) loses what PostgreSQL gives it by default, CONNECT and
-- TEMPORARY on the database and EXECUTE on the functions, also on those made later.
SELECT format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database()) \gexec
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

-- The program's login.
SELECT format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), :'app') \gexec
GRANT USAGE ON SCHEMA public TO :"app";
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM :"app";
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM :"app";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"app";
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO :"app";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public GRANT USAGE ON SEQUENCES TO :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public GRANT EXECUTE ON FUNCTIONS TO :"app";
SELECT format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON TABLE %s FROM %I', c.oid::regclass, :'app')
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND c.relname LIKE 'ventas\_dia\_%' \gexec

-- The one function that drops employee logins: it belongs to the role that may drop roles, knows
-- the employee group by name, and only the program's login may execute it.
SELECT format('ALTER FUNCTION %s OWNER TO %I', f, :'dropper'),
       format('ALTER FUNCTION %s SET kavro.grupo_empleados = %L', f, :'employees'),
       format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, %I', f, :'owner'),
       format('GRANT EXECUTE ON FUNCTION %s TO %I', f, :'app')
FROM to_regprocedure('borrar_login_empleado(text)') AS f WHERE f IS NOT NULL \gexec
