-- What dbgrants, dbupgrade and dbpasswords work on (run first, as the administrator; psql
-- variables owner and app). Nothing is changed here; a database that is not a central database
-- of this program (its parameters, orders, sold lines and in-use trigger function: what every
-- version of it has had, and no other program's database) stops the script, named. What the
-- database holds is compared with what db/central makes afterwards, once its tables are held
-- (locks.sql, then objects.sql and identity.sql).
DO $$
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
END
$$;
