-- What dbgrants and dbupgrade work on (run first, as the administrator; psql variables owner, app,
-- ours: the names of what the files of db/central make, and triggers: the names of the triggers
-- they make). Nothing is changed here; a database that fails a check stops the script, named.
--
-- 1. Only a central database of this program: its parameters, orders, sold lines and in-use
--    trigger function (what every version of it has had, and no other program's database).
-- 2. Nothing foreign to it that the program's roles own or the login may use: a schema, function,
--    view, trigger or type that no file of db/central makes and that belongs to the owner role or
--    the login, or that the login may use (a schema it may use or make objects in, a function it
--    may run, a view it may read, a trigger on the program's tables or running one of its
--    functions). Such an object is a way for code of someone else's to run with the program's
--    rights, or with the administrator's: the script names each one and stops, and the
--    administrator drops it (or gives it to another role and takes the login's rights on it) and
--    runs the script again.
SELECT set_config('kavro.owner', :'owner', true), set_config('kavro.app', :'app', true),
       set_config('kavro.ours', :'ours', true), set_config('kavro.triggers', :'triggers', true) \g /dev/null
DO $$
DECLARE
    ours text[] := current_setting('kavro.ours')::text[];
    our_triggers text[] := current_setting('kavro.triggers')::text[];
    app oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.app'));
    roles oid[] := ARRAY(SELECT r.oid FROM pg_catalog.pg_roles r
                          WHERE r.rolname IN (current_setting('kavro.owner'), current_setting('kavro.app')));
    found text;
BEGIN
    IF to_regclass('public.parametros') IS NULL OR to_regclass('public.comanda') IS NULL
       OR to_regclass('public.productosxcuenta') IS NULL OR to_regprocedure('public.refuse_delete_in_use()') IS NULL
       OR (SELECT count(*) FROM pg_catalog.pg_class c WHERE c.relkind = 'r' AND c.oid IN
             (to_regclass('public.parametros'), to_regclass('public.comanda'), to_regclass('public.productosxcuenta'))) <> 3
       OR (SELECT count(*) FROM pg_catalog.pg_attribute a
            WHERE NOT a.attisdropped AND (a.attrelid, a.attname) IN ((to_regclass('public.parametros'), 'id_parametro'),
                  (to_regclass('public.parametros'), 'valor_cad'), (to_regclass('public.comanda'), 'fecha_trabajo'),
                  (to_regclass('public.productosxcuenta'), 'id_comanda'))) <> 4 THEN
        RAISE EXCEPTION 'database % is not a central database of this program (it lacks Parametros, Comanda, ProductosXCuenta or refuse_delete_in_use): nothing was changed',
            current_database();
    END IF;
    SELECT string_agg(d, '; ' ORDER BY d) INTO found FROM (
        SELECT format('schema %I', n.nspname) AS d
        FROM pg_catalog.pg_namespace n
        WHERE n.nspname NOT IN ('public', 'pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
          AND (n.nspowner = ANY (roles)
               OR has_schema_privilege(app, n.oid, 'USAGE') OR has_schema_privilege(app, n.oid, 'CREATE'))
        UNION ALL
        SELECT format('function %s', p.oid::regprocedure)
        FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
        WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
          AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_proc'::regclass
                                                              AND e.objid = p.oid AND e.deptype = 'e')
          AND NOT (n.nspname = 'public' AND p.proname::text = ANY (ours))
          AND (p.proowner = ANY (roles)
               OR (has_schema_privilege(app, n.oid, 'USAGE') AND has_function_privilege(app, p.oid, 'EXECUTE')))
        UNION ALL
        SELECT format('view %s', c.oid::regclass)
        FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
          AND n.nspname NOT LIKE 'pg\_%' AND NOT (n.nspname = 'public' AND c.relname::text = ANY (ours))
          AND (c.relowner = ANY (roles)
               OR (has_schema_privilege(app, n.oid, 'USAGE') AND has_table_privilege(app, c.oid, 'SELECT')))
        UNION ALL
        SELECT format('trigger %I on %s', t.tgname, c.oid::regclass)
        FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid
             JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid
        WHERE NOT t.tgisinternal AND (c.relowner = ANY (roles) OR p.proowner = ANY (roles))
          AND NOT (c.relnamespace = 'public'::regnamespace AND c.relname::text = ANY (ours)
                   AND t.tgname::text = ANY (our_triggers)
                   AND p.pronamespace = 'public'::regnamespace AND p.proname::text = ANY (ours))
        UNION ALL
        SELECT format('type %s', t.oid::regtype)
        FROM pg_catalog.pg_type t JOIN pg_catalog.pg_namespace n ON n.oid = t.typnamespace
        WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_%'
          AND t.typowner = ANY (roles) AND NOT (t.typcategory = 'A' AND t.typelem <> 0)
          AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid) = 'c')
          AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend e WHERE e.classid = 'pg_catalog.pg_type'::regclass
                                                              AND e.objid = t.oid AND e.deptype = 'e')
          AND NOT (n.nspname = 'public' AND t.typname::text = ANY (ours))
    ) o;
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database % holds objects that no file of db/central makes, owned by the roles % and % or open to the login: %; nothing was changed',
            current_database(), current_setting('kavro.owner'), current_setting('kavro.app'), found
            USING HINT = 'Drop them (or give them to another role and take the login''s rights on them away), then run the script again.';
    END IF;
END
$$;
