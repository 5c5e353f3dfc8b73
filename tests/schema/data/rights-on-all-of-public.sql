-- The rights an earlier version of this program gave in a central database (tests/scripts/dbsite.sh,
-- the case site_beside_earlier_rights): db/central/privileges.sql of the commit 808ea9f, as it
-- stands there. That version made the same tables, views and functions as this one; its set-up ran
-- this file as the administrator, and it granted the login SELECT, INSERT, UPDATE and DELETE on
-- every table and view of the schema public (the site's own among them, each grant recorded as
-- given by the object's owner) and took PUBLIC's EXECUTE on every function there.
-- psql variables: owner, app, employees, dropper, ours (the names of the program's objects).
-- Ownership and rights inside one central database (run as a superuser on that database after
-- schema.sql and routines.sql, and after roles.sql; safe to run again, also on a database made by
-- an earlier set-up). psql variables: owner, app, employees, dropper (see roles.sql) and ours, the
-- names of the objects the files of db/central make ('{name,...}', lower case).
--
-- Every object of the program belongs to the owner role; the database to the administrator. The
-- program's login gets rows (SELECT, INSERT, UPDATE, DELETE), temporary tables and EXECUTE on the
-- functions the program calls, and nothing else; tables the owner makes later get the same
-- rights, functions none. The identity columns draw their values without any right on their
-- sequences, so the login holds none: it cannot move a sequence beyond what its inserts take
-- (only the one sequence a column's default names, which its inserts need, may it use). The sales sheet's kept figures (the tables
-- Ventas_Dia_*) it only reads: their owner's functions store and forget them (routines.sql).
-- PUBLIC gets nothing: no CONNECT on the database, no EXECUTE on its functions, no right on its
-- tables, views or sequences.

\if :{?owner} \else \set owner kavro_owner \endif
\if :{?app} \else \set app kavro_db \endif
\if :{?employees} \else \set employees kavro_employees \endif
\if :{?dropper} \else \set dropper kavro_dropper \endif

-- The database belongs to the administrator who made it, never to the owner role or the login (an
-- earlier set-up gave it to them): the role that owns the objects can neither make schemas nor set
-- the database's defaults. The owner role makes its objects in the schema public and nowhere else.
SELECT format('ALTER DATABASE %I OWNER TO %I', current_database(), session_user)
FROM pg_database d WHERE d.datname = current_database() AND pg_get_userbyid(d.datdba) IN (:'owner', :'app') \gexec
SELECT format('REVOKE ALL ON SCHEMA public FROM %I', :'app') \gexec
SELECT format('GRANT USAGE, CREATE ON SCHEMA public TO %I', :'owner') \gexec

-- The program's own tables, views, sequences, types and functions (those the files of db/central
-- make, named in the psql variable ours; not those of extensions, nor sequences that belong to a
-- column, which follow their table) belong to the owner role; a site's own objects stay its own.
SELECT format('ALTER %s %s OWNER TO %I',
              CASE c.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                             ELSE 'TABLE' END,
              c.oid::regclass, :'owner')
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
  AND pg_get_userbyid(c.relowner) <> :'owner' AND c.relname::text = ANY (:'ours'::text[])
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                            AND d.deptype IN ('e', 'i', 'a')) \gexec
SELECT format('ALTER TYPE %s OWNER TO %I', t.oid::regtype, :'owner')
FROM pg_type t JOIN pg_class c ON c.oid = t.typrelid
WHERE t.typnamespace = 'public'::regnamespace AND c.relkind = 'c' AND pg_get_userbyid(t.typowner) <> :'owner'
  AND t.typname::text = ANY (:'ours'::text[]) \gexec
SELECT format('ALTER ROUTINE %s OWNER TO %I', p.oid::regprocedure, :'owner')
FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace AND pg_get_userbyid(p.proowner) <> :'owner'
  AND p.oid IS DISTINCT FROM to_regprocedure('public.borrar_login_empleado(text)') AND p.proname::text = ANY (:'ours'::text[])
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
SELECT format('REVOKE ALL ON %s FROM PUBLIC', c.oid::regclass)
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
  AND EXISTS (SELECT FROM aclexplode(c.relacl) x WHERE x.grantee = 0)
  AND (c.relname::text = ANY (:'ours'::text[]) OR pg_get_userbyid(c.relowner) = :'owner'
       OR EXISTS (SELECT FROM pg_depend d JOIN pg_class t ON t.oid = d.refobjid
                  WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid AND d.deptype IN ('a', 'i')
                    AND d.refclassid = 'pg_class'::regclass AND t.relname::text = ANY (:'ours'::text[]))) \gexec

-- The program's login: rows of the tables, temporary tables, and EXECUTE on the
-- functions the program calls (and those they call in the caller's name) and on no other: never
-- on a trigger function (a trigger fires without it), nor on a function made later (the default
-- rights give it none). The functions are granted one by one from the list below, so that what
-- the login may run never follows from what the schema happens to hold.
SELECT format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), :'app') \gexec
GRANT USAGE ON SCHEMA public TO :"app";
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM :"app";
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM :"app";
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM :"app";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"app";
SELECT DISTINCT format('GRANT USAGE ON SEQUENCE %s TO %I', d.refobjid::regclass, :'app')
FROM pg_depend d JOIN pg_attrdef a ON a.oid = d.objid JOIN pg_class s ON s.oid = d.refobjid
WHERE d.classid = 'pg_attrdef'::regclass AND d.refclassid = 'pg_class'::regclass AND s.relkind = 'S'
  AND s.relnamespace = 'public'::regnamespace AND s.relname::text = ANY (:'ours'::text[]) \gexec
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public REVOKE ALL ON SEQUENCES FROM :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public REVOKE EXECUTE ON FUNCTIONS FROM :"app";
SELECT format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON TABLE %s FROM %I', c.oid::regclass, :'app')
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND c.relname LIKE 'ventas\_dia\_%' \gexec
\if :{?snapshot}
\set only_made 'p.oid::regprocedure::text IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind = ''function'')'
\else
\set only_made true
\endif
SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I', p.oid::regprocedure, :'app')
FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace AND p.prorettype <> 'pg_catalog.trigger'::regtype
  AND pg_get_userbyid(p.proowner) = :'owner'
  -- where the database was compared with what db/central makes, only the argument lists it makes
  -- (elsewhere, a database just loaded, db/central made every function in it)
  AND :only_made
  AND p.proname::text = ANY (ARRAY[
      -- called by the program
      'borrar_comanda', 'redondear', 'modificadores_en_bloques', 'reporte_ventas', 'invitados_x_secciondia',
      'reporte_ventas_pagos', 'rep_especiales', 'procomparacionventa', 'nombre_completo_empleado',
      'proreporteanulacion', 'imprimirticket',
      -- called by those and by the views the program reads, in the caller's name
      'clave_dia', 'seccion_dia_incluye', 'impuestos_en_bloques', 'cortesias_en_bloques', 'clave_trabajo',
      'dias_de_trabajo', 'ventas_dias_olvidar', 'ventas_dias_guardados', 'ventas_dias_categoria',
      'ventas_dias_seccion', 'ventas_dias_pago', 'ventas_resumen_al_dia', 'ventas_periodo',
      'fecha_trabajo_puntos',
      -- read by the program at its start: the version of the database's make-up
      'version_base'])
ORDER BY 1 \gexec
-- The functions of the extension the text columns are made with (citext's comparisons and casts),
-- which every statement on those columns runs: the login's and the owner's statements alike.
SELECT format('GRANT EXECUTE ON FUNCTION %s TO %I, %I', p.oid::regprocedure, :'app', :'owner')
FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace
  AND EXISTS (SELECT FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid
              WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e'
                AND d.refclassid = 'pg_extension'::regclass AND e.extname = 'citext')
ORDER BY 1 \gexec
-- The one function that drops employee logins: it belongs to the role that may drop roles, knows
-- the employee group by name, and only the program's login may execute it.
SELECT format('ALTER FUNCTION %s OWNER TO %I', f, :'dropper'),
       format('ALTER FUNCTION %s SET kavro.grupo_empleados = %L', f, :'employees'),
       format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, %I', f, :'owner'),
       format('GRANT EXECUTE ON FUNCTION %s TO %I', f, :'app')
FROM to_regprocedure('public.borrar_login_empleado(text)') AS f WHERE f IS NOT NULL \gexec
