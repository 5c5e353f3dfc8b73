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
-- tables, views or sequences (citext's functions keep what PostgreSQL gives PUBLIC, below).

\if :{?owner} \else \set owner kavro_owner \endif
\if :{?app} \else \set app kavro_db \endif
\if :{?employees} \else \set employees kavro_employees \endif
\if :{?dropper} \else \set dropper kavro_dropper \endif
\if :{?old_functions} \else \set old_functions '{}' \endif

-- The program's own objects, by identity, the only ones this file grants or takes rights on (a
-- site's own tables, views and functions, and the rights on them, are left as they are): where
-- the database was compared with what db/central makes (psql variable snapshot), its relations,
-- functions and types by the identities db/central gives them; in a database just loaded, what
-- the files of db/central made in it (ours). With them the sequences of their columns, and the
-- functions of the extension the text columns are made with.
DROP TABLE IF EXISTS pg_temp.kavro_ours;
CREATE TEMPORARY TABLE kavro_ours (oid oid, kind "char");
\if :{?snapshot}
INSERT INTO pg_temp.kavro_ours
SELECT c.oid, 'r' FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
  AND c.oid::regclass::text IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind = 'relation')
UNION ALL
SELECT p.oid, 'f' FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace
  AND p.oid::regprocedure::text IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind = 'function')
UNION ALL
SELECT t.oid, 't' FROM pg_type t
WHERE t.typnamespace = 'public'::regnamespace
  AND t.oid::regtype::text IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind = 'type')
-- and the functions earlier versions made and this one no longer does (an upgrade drops them)
UNION ALL
SELECT p.oid, 'f' FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace AND p.proname::text = ANY (:'old_functions'::text[])
  AND p.oid::regprocedure::text NOT IN (SELECT e.identity FROM pg_temp.kavro_expected e WHERE e.kind = 'function')
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e');
\else
INSERT INTO pg_temp.kavro_ours
SELECT c.oid, 'r' FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S') AND c.relname::text = ANY (:'ours'::text[])
UNION ALL
SELECT p.oid, 'f' FROM pg_proc p
WHERE p.pronamespace = 'public'::regnamespace AND p.proname::text = ANY (:'ours'::text[])
  AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
UNION ALL
SELECT t.oid, 't' FROM pg_type t JOIN pg_class c ON c.oid = t.typrelid
WHERE t.typnamespace = 'public'::regnamespace AND c.relkind = 'c' AND t.typname::text = ANY (:'ours'::text[]);
\endif
INSERT INTO pg_temp.kavro_ours
SELECT DISTINCT d.objid, 'r' FROM pg_depend d JOIN pg_temp.kavro_ours o ON o.oid = d.refobjid AND o.kind = 'r'
JOIN pg_class s ON s.oid = d.objid AND s.relkind = 'S'
WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')
  AND d.objid NOT IN (SELECT oid FROM pg_temp.kavro_ours)
UNION ALL
SELECT d.objid, 'x' FROM pg_depend d JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'citext'
JOIN pg_proc p ON p.oid = d.objid AND p.pronamespace = 'public'::regnamespace
WHERE d.classid = 'pg_proc'::regclass AND d.refclassid = 'pg_extension'::regclass AND d.deptype = 'e';
SELECT set_config('kavro.role_owner', :'owner', true), set_config('kavro.role_app', :'app', true) \g /dev/null

-- The database belongs to the administrator who made it, never to the owner role or the login (an
-- earlier set-up gave it to them): the role that owns the objects can neither make schemas nor set
-- the database's defaults. The owner role makes its objects in the schema public and nowhere else.
SELECT format('ALTER DATABASE %I OWNER TO %I', current_database(), session_user)
FROM pg_database d WHERE d.datname = current_database() AND pg_get_userbyid(d.datdba) IN (:'owner', :'app') \gexec
SELECT format('REVOKE ALL ON SCHEMA public FROM %I', :'app') \gexec
SELECT format('GRANT USAGE, CREATE ON SCHEMA public TO %I', :'owner') \gexec

-- The program's own tables, views, sequences, types and functions (kavro_ours; not those of
-- extensions, nor sequences that belong to a column, which follow their table, nor the
-- login-dropping function, below) belong to the owner role; a site's own objects stay its own.
-- Where the database was compared, one of a role that is not a superuser stopped the script
-- (locks.sql); one of a superuser (a database restored without its owners, or made by an earlier
-- set-up) is given to the owner role, and named.
DO $$
DECLARE
    o record;
    given text[] := '{}';
BEGIN
    FOR o IN
        SELECT format('ALTER %s %s OWNER TO %I',
                      CASE c.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' ELSE 'TABLE' END,
                      c.oid::regclass, current_setting('kavro.role_owner')) AS statement,
               format('%s (of %s)', c.oid::regclass, pg_get_userbyid(c.relowner)) AS what
        FROM pg_temp.kavro_ours k JOIN pg_class c ON c.oid = k.oid AND k.kind = 'r'
        WHERE pg_get_userbyid(c.relowner) <> current_setting('kavro.role_owner')
          AND NOT EXISTS (SELECT FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                                                    AND d.deptype IN ('e', 'i', 'a'))
        UNION ALL
        SELECT format('ALTER TYPE %s OWNER TO %I', t.oid::regtype, current_setting('kavro.role_owner')),
               format('%s (of %s)', t.oid::regtype, pg_get_userbyid(t.typowner))
        FROM pg_temp.kavro_ours k JOIN pg_type t ON t.oid = k.oid AND k.kind = 't'
        WHERE pg_get_userbyid(t.typowner) <> current_setting('kavro.role_owner')
        UNION ALL
        SELECT format('ALTER ROUTINE %s OWNER TO %I', p.oid::regprocedure, current_setting('kavro.role_owner')),
               format('%s (of %s)', p.oid::regprocedure, pg_get_userbyid(p.proowner))
        FROM pg_temp.kavro_ours k JOIN pg_proc p ON p.oid = k.oid AND k.kind = 'f'
        WHERE pg_get_userbyid(p.proowner) <> current_setting('kavro.role_owner')
          AND p.oid IS DISTINCT FROM to_regprocedure('public.borrar_login_empleado(text)')
        ORDER BY 2
    LOOP
        EXECUTE o.statement;
        given := given || o.what;
    END LOOP;
    IF cardinality(given) > 0 THEN
        RAISE WARNING 'objects of the program that belonged to another role were given to the owner role %: %',
            current_setting('kavro.role_owner'), array_to_string(given, ', ');
    END IF;
END
$$;

-- Nobody but the owner makes objects in the schema.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

-- Nobody but the program's login reaches the database or runs its functions: PUBLIC (every role,
-- the employees' own logins among them) loses what PostgreSQL gives it by default, CONNECT and
-- TEMPORARY on the database and EXECUTE on the functions, also on those made later.
-- The functions of the extension the text columns are made with (citext's comparisons and casts:
-- immutable, reading no table) keep PUBLIC's EXECUTE as PostgreSQL gives it, as the built-in
-- comparisons have it, so that a role a site lets read the program's tables (a reporting role)
-- compares their text columns as on any table; they reach nothing else, and what the login may
-- run is granted to it below. Earlier versions took it: it is given back.
SELECT format('REVOKE ALL ON DATABASE %I FROM PUBLIC', current_database()) \gexec
SELECT format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', o.oid::regprocedure)
FROM pg_temp.kavro_ours o WHERE o.kind = 'f' ORDER BY 1 \gexec
SELECT format('GRANT EXECUTE ON FUNCTION %s TO PUBLIC', o.oid::regprocedure)
FROM pg_temp.kavro_ours o JOIN pg_proc p ON p.oid = o.oid
WHERE o.kind = 'x' AND NOT EXISTS (SELECT FROM aclexplode(COALESCE(p.proacl, acldefault('f', p.proowner))) x
                                   WHERE x.grantee = 0 AND x.privilege_type = 'EXECUTE')
ORDER BY 1 \gexec
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
SELECT format('REVOKE ALL ON %s FROM PUBLIC', c.oid::regclass)
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S')
  AND EXISTS (SELECT FROM aclexplode(c.relacl) x WHERE x.grantee = 0)
  AND c.oid IN (SELECT o.oid FROM pg_temp.kavro_ours o WHERE o.kind = 'r') \gexec

-- Other roles (a site's own, and the program's other roles) keep the rights to read the program's
-- tables and views and to run its functions that the site gave them, but no right that lets
-- their code run in the program's sessions or stop them: no TRIGGER, REFERENCES or TRUNCATE, and
-- no write (INSERT, UPDATE, DELETE; on a sequence USAGE and UPDATE), also on single columns and
-- with what they gave others of it. Each right taken is named in a warning.
DO $$
DECLARE
    r record;
    taken text[] := '{}';
BEGIN
    FOR r IN
        SELECT g.rel, g.kind, g.grantee, string_agg(DISTINCT g.privilege_type, ', ' ORDER BY g.privilege_type) AS privileges
        FROM (SELECT c.oid::regclass::text AS rel, CASE c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS kind,
                     x.grantee, x.privilege_type
              FROM pg_temp.kavro_ours o JOIN pg_class c ON c.oid = o.oid AND o.kind = 'r'
              CROSS JOIN LATERAL aclexplode(c.relacl) x
              WHERE CASE c.relkind WHEN 'S' THEN x.privilege_type IN ('USAGE', 'UPDATE')
                                   ELSE x.privilege_type IN ('INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER') END
              UNION ALL
              SELECT c.oid::regclass::text, 'TABLE', x.grantee, x.privilege_type
              FROM pg_temp.kavro_ours o JOIN pg_class c ON c.oid = o.oid AND o.kind = 'r'
              JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
              CROSS JOIN LATERAL aclexplode(a.attacl) x
              WHERE x.privilege_type IN ('INSERT', 'UPDATE', 'REFERENCES')) g
        WHERE g.grantee <> 0
          AND g.grantee NOT IN (SELECT oid FROM pg_roles WHERE rolname IN (current_setting('kavro.role_owner'), current_setting('kavro.role_app')))
        GROUP BY g.rel, g.kind, g.grantee
        ORDER BY g.rel, g.grantee
    LOOP
        EXECUTE format('REVOKE %s ON %s %s FROM %I CASCADE', r.privileges, r.kind, r.rel, pg_get_userbyid(r.grantee));
        taken := taken || format('%s on %s from %s', r.privileges, r.rel, pg_get_userbyid(r.grantee));
    END LOOP;
    IF cardinality(taken) > 0 THEN
        RAISE WARNING 'rights on the program''s objects taken from roles other than the program''s (they let code run in its sessions or could stop it): %',
            array_to_string(taken, '; ');
    END IF;
END
$$;

-- The program's login: rows of the tables, temporary tables, and EXECUTE on the
-- functions the program calls (and those they call in the caller's name) and on no other: never
-- on a trigger function (a trigger fires without it), nor on a function made later (the default
-- rights give it none). The functions are granted one by one from the list below, so that what
-- the login may run never follows from what the schema happens to hold.
SELECT format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), :'app') \gexec
GRANT USAGE ON SCHEMA public TO :"app";
SELECT format('REVOKE ALL ON TABLE %s FROM %I', o.oid::regclass, :'app')
FROM pg_temp.kavro_ours o JOIN pg_class c ON c.oid = o.oid AND o.kind = 'r' AND c.relkind <> 'S'
UNION ALL
SELECT format('REVOKE ALL ON SEQUENCE %s FROM %I', o.oid::regclass, :'app')
FROM pg_temp.kavro_ours o JOIN pg_class c ON c.oid = o.oid AND o.kind = 'r' AND c.relkind = 'S'
UNION ALL
SELECT format('REVOKE ALL ON FUNCTION %s FROM %I', o.oid::regprocedure, :'app')
FROM pg_temp.kavro_ours o WHERE o.kind = 'f' \gexec
SELECT format('GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %s TO %I', o.oid::regclass, :'app')
FROM pg_temp.kavro_ours o JOIN pg_class c ON c.oid = o.oid AND o.kind = 'r' AND c.relkind <> 'S' ORDER BY 1 \gexec
SELECT DISTINCT format('GRANT USAGE ON SEQUENCE %s TO %I', d.refobjid::regclass, :'app')
FROM pg_depend d JOIN pg_attrdef a ON a.oid = d.objid JOIN pg_class s ON s.oid = d.refobjid
WHERE d.classid = 'pg_attrdef'::regclass AND d.refclassid = 'pg_class'::regclass AND s.relkind = 'S'
  AND s.oid IN (SELECT o.oid FROM pg_temp.kavro_ours o WHERE o.kind = 'r') \gexec
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public REVOKE ALL ON SEQUENCES FROM :"app";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public REVOKE EXECUTE ON FUNCTIONS FROM :"app";
SELECT format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON TABLE %s FROM %I', c.oid::regclass, :'app')
FROM pg_class c
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') AND c.relname LIKE 'ventas\_dia\_%'
  AND c.oid IN (SELECT o.oid FROM pg_temp.kavro_ours o WHERE o.kind = 'r') \gexec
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
      -- read by the program at its start: the version and identity of the database's make-up
      'version_base', 'huella_base'])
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
