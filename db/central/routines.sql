-- Views and server functions of the central database (loaded after schema.sql). Each one comes
-- with the window or process that calls it.

-- Every function of this database finds tables, views and functions by a fixed search_path
-- (public, then the session's temporary tables last), or binds them when it is made (SQL bodies
-- written BEGIN ATOMIC or RETURN, which stay open to inlining): a temporary table of a session
-- never stands in for a table of the database. The trigger function of schema.sql gets it here, so
-- that a database made by an earlier version gets it with these routines.
ALTER FUNCTION refuse_delete_in_use() SET search_path = public, pg_temp;

---------------------------------------------------------------------------------------------------
-- Day utilities
---------------------------------------------------------------------------------------------------

-- Borrar_Comanda: "&Borrar Todos Los Datos" of the main window runs it as
-- EXEC Borrar_Comanda '010106',1, whatever the work date, after warning "Esta operacion eliminara
-- todas las ventas!". It deletes every sale: all rows of the seven day tables (orders, bills, sold
-- lines, courtesies, line taxes, modifiers, payments) and the package choices of the sold lines
-- (Control_Paquetes). Catalog, staff, parameters, the command and print queues and the clock-in
-- rows stay. The first argument (a date, "ddmmyy") is not read; the second must be 1 ("every
-- sale"), the only form the program calls, and anything else is refused without deleting.
CREATE FUNCTION Borrar_Comanda(p_fecha text, p_todas integer) RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF p_todas IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'Borrar_Comanda solo borra todas las ventas (segundo argumento 1)';
    END IF;
    -- every stored figure of the sales sheet goes first, so the deletes below have none to look for
    -- (refused first outside READ COMMITTED, as every change of the day tables)
    IF Ventas_Dias_Guardados() THEN
        PERFORM Ventas_Dias_Olvidar(NULL);
    END IF;
    DELETE FROM Cortesia;
    DELETE FROM ImpuestosXCuenta;
    DELETE FROM Modificador;
    DELETE FROM Control_Paquetes;
    DELETE FROM Pago;
    DELETE FROM ProductosXCuenta;
    DELETE FROM Cuenta;
    DELETE FROM Comanda;
END
$$;

---------------------------------------------------------------------------------------------------
-- Sales reports (sales sheet, price list, weekly specials)
--
-- The reports hand their period to these routines as 'dd/mm/yyyy' texts. Rules they share:
--   * a sold line counts in sales only when it is not voided (ID_Tipo_Anulacion IS NULL);
--   * amounts stay exact (NUMERIC with the four decimals of the day tables); only Redondear rounds;
--   * an order belongs to the period by its work date, compared in year-month-day order through
--     the expression the day tables' work-date indexes hold (ix_comanda_dia).
---------------------------------------------------------------------------------------------------

-- An amount rounded to two decimals, halves away from zero (2.345 -> 2.35, -2.345 -> -2.35).
CREATE FUNCTION Redondear(monto NUMERIC) RETURNS NUMERIC
LANGUAGE sql IMMUTABLE RETURN round(monto, 2);

-- A 'dd/mm/yyyy' date as the year-month-day text the work-date indexes hold ('20070305').
CREATE FUNCTION Clave_Dia(fecha TEXT) RETURNS TEXT
LANGUAGE sql STABLE RETURN to_char(to_date(fecha, 'DD/MM/YYYY'), 'YYYYMMDD');

-- Whether a time of day (to the second) falls in the part of the day from `inicio` to `fin`, both
-- included. A part whose start is later than its end runs past midnight: from its start to the end
-- of the day, and from 00:00:00 to its end.
CREATE FUNCTION Seccion_Dia_Incluye(inicio TIME, fin TIME, hora TIME) RETURNS BOOLEAN
LANGUAGE sql IMMUTABLE
RETURN CASE WHEN inicio <= fin THEN hora BETWEEN inicio AND fin ELSE hora >= inicio OR hora <= fin END;

-- The parts of the day with their times of day to the second.
CREATE VIEW Vw_Seccion_Dia AS
SELECT ID_Seccion_dia, Nombre,
       CAST(date_trunc('second', Hora_inicio) AS TIME) AS Inicio,
       CAST(date_trunc('second', Hora_Fin) AS TIME) AS Fin
  FROM Seccion_dia;

-- The taxes, modifiers and courtesies of a set of sold lines are read by blocks of 1024 line
-- numbers (block n: the numbers whose id / 1024 is n, a division that cuts toward zero: n*1024 to
-- n*1024+1023 for n above 0, n*1024-1023 to n*1024 below it, -1023 to 1023 for 0, so that the
-- negative numbers the end of day gives lines are read too): one index range per block instead of one
-- index probe per line. A terminal numbers its lines in sequence, so the lines of a period fill
-- few blocks, nearly all of each; the rows of other lines that share a block are dropped by the
-- caller's join with its own lines. The OFFSET 0 keeps that join out of the per-block reads.
-- The blocks of a set of lines: ARRAY(SELECT DISTINCT id / 1024 FROM lines).
CREATE FUNCTION Impuestos_En_Bloques(bloques BIGINT[]) RETURNS SETOF ImpuestosXCuenta
LANGUAGE sql STABLE BEGIN ATOMIC
    SELECT i.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM ImpuestosXCuenta x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 - CASE WHEN b.n > 0 THEN 0 ELSE 1023 END
                                                      AND b.n * 1024 + CASE WHEN b.n < 0 THEN 0 ELSE 1023 END OFFSET 0) i
    OFFSET 0;
END;

CREATE FUNCTION Modificadores_En_Bloques(bloques BIGINT[]) RETURNS SETOF Modificador
LANGUAGE sql STABLE BEGIN ATOMIC
    SELECT m.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM Modificador x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 - CASE WHEN b.n > 0 THEN 0 ELSE 1023 END
                                                      AND b.n * 1024 + CASE WHEN b.n < 0 THEN 0 ELSE 1023 END OFFSET 0) m
    OFFSET 0;
END;

CREATE FUNCTION Cortesias_En_Bloques(bloques BIGINT[]) RETURNS SETOF Cortesia
LANGUAGE sql STABLE BEGIN ATOMIC
    SELECT c.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM Cortesia x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 - CASE WHEN b.n > 0 THEN 0 ELSE 1023 END
                                                      AND b.n * 1024 + CASE WHEN b.n < 0 THEN 0 ELSE 1023 END OFFSET 0) c
    OFFSET 0;
END;

-- The year-month-day key of a "ddmmyyyy" work date: the expression the work-date indexes hold.
CREATE FUNCTION Clave_Trabajo(fecha TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE RETURN SUBSTRING(fecha,5,4)||SUBSTRING(fecha,3,2)||SUBSTRING(fecha,1,2);

-- The work days (keys) between two keys, both included, that have orders, in order: one index
-- probe per day (a year is 365 probes, not a walk over its 100,000 orders).
CREATE FUNCTION Dias_De_Trabajo(d1 TEXT, d2 TEXT) RETURNS TEXT[]
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    WITH RECURSIVE k(dia) AS (
        SELECT (SELECT min(Clave_Trabajo(c.Fecha_Trabajo)) FROM Comanda c
                 WHERE Clave_Trabajo(c.Fecha_Trabajo) BETWEEN d1 AND d2)
        UNION ALL
        SELECT (SELECT min(Clave_Trabajo(c.Fecha_Trabajo)) FROM Comanda c
                 WHERE Clave_Trabajo(c.Fecha_Trabajo) > k.dia AND Clave_Trabajo(c.Fecha_Trabajo) <= d2)
          FROM k WHERE k.dia IS NOT NULL
    )
    SELECT COALESCE(array_agg(k.dia ORDER BY k.dia), '{}') FROM k WHERE k.dia IS NOT NULL
$$;

-- The sales sheet's figures, stored per work day. A day's rows are worked out from the day tables
-- the first time a search needs them (Ventas_Resumen_Al_Dia) and kept until a row of that day
-- changes: every change of the day tables forgets the days it touches (Ventas_Dias_Cambian), a
-- change of the parts of the day, an emptied day table or a new version of these routines forgets
-- them all; a product that changes category, or comes or goes, forgets the days of its sold lines
-- (Ventas_Productos_Cambian). Names (categories, payment types, parts) and whether a category
-- still exists are looked up when the sheet is read.
--   Ventas_Dia_Resumido   the days whose figures are stored (a day with orders and no figures too);
--   Ventas_Dia_Categoria  the sheet's figures per day and category of the product (Ventas_Dias_Categoria);
--   Ventas_Dia_Seccion    guests and bills per day and part of the day (Ventas_Dias_Seccion);
--   Ventas_Dia_Pago       payments and tips per day and payment type (Ventas_Dias_Pago).
-- The category figures' columns are those of the type Ventas_Cifras, written once: the kept rows
-- hold them as one value, Ventas_Dias_Categoria works them out as one, Reporte_Ventas returns them
-- and the sales sheet's table of the window is made LIKE it, so rows pass between them whole or by
-- name, never by the position of a figure.
-- Only the owner of these tables writes them, through the functions below that run with its
-- rights (SECURITY DEFINER) and read nothing by the caller's search_path; the program's login
-- reads them (db/central/privileges.sql).
-- (A new version of these routines makes the type again, with what depends on it.)
DROP TYPE IF EXISTS Ventas_Cifras CASCADE;
CREATE TYPE Ventas_Cifras AS (
    ID_Categoria INTEGER, Ventas_Netas NUMERIC, Cortesias NUMERIC, Promociones NUMERIC, Anulaciones NUMERIC,
    Impuestos NUMERIC, ID_Tipo_Cortesia INTEGER, ID_Promocion INTEGER, Venta_Promocion NUMERIC,
    ID_Seccion_Dia INTEGER, Venta_Seccion NUMERIC, ID_Tipo_Impuesto INTEGER, Impuesto_Modificadores NUMERIC);
CREATE TABLE Ventas_Dia_Resumido (Dia TEXT PRIMARY KEY);
CREATE TABLE Ventas_Dia_Categoria (Dia TEXT NOT NULL, Cifras Ventas_Cifras NOT NULL,
    Renglon BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY);
CREATE INDEX ix_ventas_dia_categoria ON Ventas_Dia_Categoria (Dia);
CREATE TABLE Ventas_Dia_Seccion (Dia TEXT, ID_Seccion_Dia INTEGER, Invitados BIGINT, Cuentas BIGINT,
    PRIMARY KEY (Dia, ID_Seccion_Dia));
CREATE TABLE Ventas_Dia_Pago (Dia TEXT NOT NULL, ID_Tipo_Pago INTEGER, Monto NUMERIC, Propinas NUMERIC,
    Renglon BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY);
CREATE INDEX ix_ventas_dia_pago ON Ventas_Dia_Pago (Dia);
-- The blocks of 1024 order numbers (Tabla 'C': ID_Comanda / 1024) and of 1024 line numbers (Tabla
-- 'L': ID_ProductosXCuenta / 1024) that the orders and sold lines of each kept day fall in: a
-- changed bill, payment or line finds the kept days its order may belong to, and a changed tax,
-- modifier or courtesy those its line may belong to, without looking its order or line up. A
-- block two days share forgets both.
CREATE TABLE Ventas_Dia_Bloque (Dia TEXT, Tabla CHAR(1), Bloque BIGINT, PRIMARY KEY (Dia, Tabla, Bloque));
CREATE INDEX ix_ventas_dia_bloque ON Ventas_Dia_Bloque (Tabla, Bloque);

-- Forgets the stored figures of some work days, or of every day when `dias` is NULL.
CREATE FUNCTION Ventas_Dias_Olvidar(dias TEXT[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF dias IS NULL THEN
        DELETE FROM Ventas_Dia_Resumido;
        DELETE FROM Ventas_Dia_Categoria;
        DELETE FROM Ventas_Dia_Seccion;
        DELETE FROM Ventas_Dia_Pago;
        DELETE FROM Ventas_Dia_Bloque;
    ELSIF cardinality(dias) > 0 THEN
        DELETE FROM Ventas_Dia_Resumido r WHERE r.Dia = ANY(dias);
        DELETE FROM Ventas_Dia_Categoria r WHERE r.Dia = ANY(dias);
        DELETE FROM Ventas_Dia_Seccion r WHERE r.Dia = ANY(dias);
        DELETE FROM Ventas_Dia_Pago r WHERE r.Dia = ANY(dias);
        DELETE FROM Ventas_Dia_Bloque r WHERE r.Dia = ANY(dias);
    END IF;
END $$;

-- The start of every trigger that forgets: whether any day is stored. It takes the stored days'
-- table in ROW EXCLUSIVE mode, so it waits for a search that is storing figures (which holds it
-- in SHARE ROW EXCLUSIVE mode until its transaction ends), and each statement after it sees what
-- that search stored and forgets it; and a search cannot store figures while a change not yet
-- committed holds it. A transaction that is not READ COMMITTED reads the stored days as they were
-- when it began, without those stored since, and would forget too few: its change is refused, with
-- nothing changed, and runs again in READ COMMITTED (as the program and its windows write).
CREATE FUNCTION Ventas_Dias_Guardados() RETURNS BOOLEAN
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF current_setting('transaction_isolation') <> 'read committed' THEN
        RAISE EXCEPTION 'Las ventas solo se cambian en transacciones READ COMMITTED (esta es %): no se cambió nada',
                        upper(current_setting('transaction_isolation'))
              USING HINT = 'Vuelva a ejecutar el cambio en una transacción READ COMMITTED.';
    END IF;
    LOCK TABLE Ventas_Dia_Resumido IN ROW EXCLUSIVE MODE;
    RETURN EXISTS (SELECT 1 FROM Ventas_Dia_Resumido);
END $$;

-- After every statement that changes a day table: the days of the rows it changed (before and
-- after the change) are forgotten; an emptied day table or any change of the parts of the day
-- forgets every day (Ventas_Dias_Guardados first).
-- The rows' days: an order's own work date; for a bill, payment or sold line, the kept days whose
-- orders' blocks hold its order's number; for a tax, modifier or courtesy, those whose lines'
-- blocks hold its line's number (Ventas_Dia_Bloque). A row whose order (or line) is on no kept day
-- touches none: the statement that puts that order (or line) on a day forgets that day.
-- It runs only as the statement trigger of those tables below: for any other table (a temporary
-- table of a session, whose columns could be of a type of the session's making) it refuses, so
-- nothing of a caller's making ever runs with the owner's rights. Nobody may execute it directly.
CREATE FUNCTION Ventas_Dias_Cambian() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    dias TEXT[] := '{}';
    parte TEXT[];
    tabla TEXT;
BEGIN
    IF TG_RELID NOT IN ('public.comanda'::regclass, 'public.cuenta'::regclass, 'public.pago'::regclass,
                        'public.productosxcuenta'::regclass, 'public.impuestosxcuenta'::regclass,
                        'public.modificador'::regclass, 'public.cortesia'::regclass, 'public.seccion_dia'::regclass)
       OR TG_LEVEL <> 'STATEMENT' OR TG_WHEN <> 'AFTER' THEN
        RAISE EXCEPTION 'Ventas_Dias_Cambian no se ejecuta en la tabla %', TG_RELID::regclass;
    END IF;
    IF NOT Ventas_Dias_Guardados() THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'TRUNCATE' OR TG_RELID = 'public.seccion_dia'::regclass THEN
        PERFORM Ventas_Dias_Olvidar(NULL);
        RETURN NULL;
    END IF;
    FOREACH tabla IN ARRAY CASE TG_OP WHEN 'INSERT' THEN ARRAY['nuevas'] WHEN 'DELETE' THEN ARRAY['viejas']
                                      ELSE ARRAY['nuevas', 'viejas'] END LOOP
        EXECUTE format(CASE
            WHEN TG_RELID = 'public.comanda'::regclass THEN
                'SELECT array_agg(DISTINCT Clave_Trabajo(t.Fecha_Trabajo)) FROM %I t'
            WHEN TG_RELID IN ('public.productosxcuenta'::regclass, 'public.cuenta'::regclass, 'public.pago'::regclass) THEN
                'SELECT array_agg(DISTINCT b.Dia) FROM Ventas_Dia_Bloque b'
                ' WHERE b.Tabla = ''C'' AND b.Bloque IN (SELECT DISTINCT t.ID_Comanda / 1024 FROM %I t)'
            ELSE
                'SELECT array_agg(DISTINCT b.Dia) FROM Ventas_Dia_Bloque b'
                ' WHERE b.Tabla = ''L'' AND b.Bloque IN (SELECT DISTINCT t.ID_ProductosXCuenta / 1024 FROM %I t)'
            END, tabla) INTO parte;
        dias := dias || COALESCE(parte, '{}');
    END LOOP;
    PERFORM Ventas_Dias_Olvidar(dias);
    RETURN NULL;
END $$;

DO $$
DECLARE
    tabla TEXT;
BEGIN
    FOREACH tabla IN ARRAY ARRAY['Comanda', 'Cuenta', 'Pago', 'ProductosXCuenta', 'ImpuestosXCuenta', 'Modificador',
                                 'Cortesia'] LOOP
        EXECUTE format('CREATE TRIGGER ventas_dias_alta AFTER INSERT ON %s REFERENCING NEW TABLE AS nuevas'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Dias_Cambian()', tabla);
        EXECUTE format('CREATE TRIGGER ventas_dias_cambio AFTER UPDATE ON %s REFERENCING OLD TABLE AS viejas'
                       ' NEW TABLE AS nuevas FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Dias_Cambian()', tabla);
        EXECUTE format('CREATE TRIGGER ventas_dias_baja AFTER DELETE ON %s REFERENCING OLD TABLE AS viejas'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Dias_Cambian()', tabla);
        EXECUTE format('CREATE TRIGGER ventas_dias_vaciado AFTER TRUNCATE ON %s'
                       ' FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Dias_Cambian()', tabla);
    END LOOP;
END $$;
CREATE TRIGGER ventas_dias_secciones AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON Seccion_dia
    FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Dias_Cambian();

-- After every statement that changes products: the stored figures hold each sold line under the
-- category its product had, so the days of the sold lines of a product are forgotten when it
-- changes category, is deleted or comes (back) under a number that has sold lines (an emptied
-- product table forgets every day). Renaming or repricing a product forgets nothing. Waits for a
-- search that is storing figures, and refuses as Ventas_Dias_Cambian (and, as it, for any table
-- but Producto).
CREATE FUNCTION Ventas_Productos_Cambian() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    productos INTEGER[];
BEGIN
    IF TG_RELID <> 'public.producto'::regclass OR TG_LEVEL <> 'STATEMENT' OR TG_WHEN <> 'AFTER' THEN
        RAISE EXCEPTION 'Ventas_Productos_Cambian no se ejecuta en la tabla %', TG_RELID::regclass;
    END IF;
    IF NOT Ventas_Dias_Guardados() THEN
        RETURN NULL;
    END IF;
    IF TG_OP = 'TRUNCATE' THEN
        PERFORM Ventas_Dias_Olvidar(NULL);
        RETURN NULL;
    ELSIF TG_OP = 'INSERT' THEN
        EXECUTE 'SELECT array_agg(t.ID_Producto) FROM nuevas t' INTO productos;
    ELSIF TG_OP = 'DELETE' THEN
        EXECUTE 'SELECT array_agg(t.ID_Producto) FROM viejas t' INTO productos;
    ELSE
        EXECUTE 'SELECT array_agg(d.ID_Producto) FROM'
                ' ((SELECT t.ID_Producto, t.ID_Categoria FROM nuevas t EXCEPT SELECT t.ID_Producto, t.ID_Categoria FROM viejas t)'
                '  UNION ALL'
                '  (SELECT t.ID_Producto, t.ID_Categoria FROM viejas t EXCEPT SELECT t.ID_Producto, t.ID_Categoria FROM nuevas t)) d'
           INTO productos;
    END IF;
    IF productos IS NOT NULL THEN
        PERFORM Ventas_Dias_Olvidar(ARRAY(
            SELECT DISTINCT Clave_Trabajo(c.Fecha_Trabajo) FROM Comanda c
             WHERE c.ID_Comanda IN (SELECT x.ID_Comanda FROM ProductosXCuenta x WHERE x.ID_Producto = ANY(productos))));
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER ventas_productos_alta AFTER INSERT ON Producto REFERENCING NEW TABLE AS nuevas
    FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Productos_Cambian();
CREATE TRIGGER ventas_productos_cambio AFTER UPDATE ON Producto REFERENCING OLD TABLE AS viejas NEW TABLE AS nuevas
    FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Productos_Cambian();
CREATE TRIGGER ventas_productos_baja AFTER DELETE ON Producto REFERENCING OLD TABLE AS viejas
    FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Productos_Cambian();
CREATE TRIGGER ventas_productos_vaciado AFTER TRUNCATE ON Producto
    FOR EACH STATEMENT EXECUTE FUNCTION Ventas_Productos_Cambian();

-- The sales sheet's figures of some work days (keys), per day and the category its product has
-- now (NULL for a product since deleted or without category), as the rows of
-- Ventas_Dia_Categoria (each day's figures in one value of Ventas_Cifras). The five figures:
--   Ventas_Netas  selling prices plus modifiers less the tax they contain, of lines not voided
--                 (the rule of the sheet's VENTAS NETAS);
--   Cortesias     courtesy amounts of lines not voided whose control number is their order's;
--   Promociones   what promotions took off: original price less selling price of the lines not
--                 voided sold under a promotion;
--   Anulaciones   voided lines of their order's control number: selling price, modifiers at full
--                 price and taxes, each line once whatever the number of its taxes;
--   Impuestos     taxes of lines not voided whose control number is their order's, plus the tax
--                 contained in the modifiers of lines not voided.
-- Ventas_Netas + Cortesias + Impuestos over all rows is the sheet's VENTAS BRUTAS.
-- The same pass breaks the category's figures down for the sheet's other sections, so that the
-- days' lines are read once: a row with a courtesy type (ID_Tipo_Cortesia) holds the courtesies
-- of that type in Cortesias; a row with a promotion (ID_Promocion) holds in Venta_Promocion the
-- selling prices of every line sold under it, voided lines included; a row with a part of the day
-- (ID_Seccion_Dia) holds only Venta_Seccion, the net sales (the rule of Ventas_Netas) of the
-- orders opened within that part (part 0: the orders opened within no part, or with no opening time,
-- so that the parts always hold the whole day); a row with a tax type (ID_Tipo_Impuesto) holds in Impuestos the
-- taxes of that type (not NULL, 0 at least, when the type has a tax of a line that counts) and in
-- Anulaciones the voided lines' taxes of that type; Impuesto_Modificadores holds the tax contained
-- in the modifiers of lines not voided (the sheet's "IMPUESTOS DE MODIFICADORES"). An order in two
-- parts counts in both part rows, so part rows are no part of the category's figures. A figure that
-- does not apply to a row is NULL. Every figure adds up over days. Besides, one row per day holds
-- only Bloques (and no figures): the blocks of 1024 line numbers its lines fall in (for
-- Ventas_Dia_Bloque).
-- The days' orders come through the work-date index, each with the parts of the day it was
-- opened in (an array); each pair of day and parts found is numbered (grupos), and the lines carry
-- that number, not the day and the parts, until the last sums. The lines come by the order's key,
-- one index probe per order, then their products' categories in one hash join (the OFFSET 0 keeps
-- it out of the probes), and are summed once (fino) by that number, category, promotion, voided or
-- not and of their order's control number or not, each sum with the numbers of its lines (an
-- array). Those numbers give the days' blocks of 1024 line numbers (for Ventas_Dia_Bloque) and the
-- blocks whose taxes, modifiers and courtesies are read, and a hash table from each line to the
-- keys of its sum, which those are joined to and summed by (det_fino). The figures are these sums
-- summed again by day, category and type (exact amounts add up the same in any grouping); the part
-- rows are the sums per set of parts spread over the parts of the set. The lines are read once
-- and never kept whole: a month of them takes tens of megabytes, which a new session pays for page
-- by page. The joins and sums work in memory sized here to the days (about 0.4 MB a day, 12 MB at
-- least: the planner cannot know how few the sums are and sizes its hash tables to the memory it
-- may use), and the statement runs without JIT compilation, which would cost more than the
-- statement itself.
CREATE FUNCTION Ventas_Dias_Categoria(dias TEXT[]) RETURNS TABLE (Dia TEXT, Cifras Ventas_Cifras, Bloques BIGINT[])
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp SET work_mem = '12MB' SET jit = off SET enable_mergejoin = off
AS $$
BEGIN
    IF COALESCE(cardinality(dias), 0) = 0 THEN
        RETURN;
    END IF;
    -- local to this call: the SET clause above restores the caller's value
    PERFORM set_config('work_mem', LEAST(GREATEST(cardinality(dias) * 2 / 5, 12), 256)::TEXT || 'MB', true);
    RETURN QUERY
    WITH partes AS MATERIALIZED (
        SELECT * FROM Vw_Seccion_Dia
    ), com AS MATERIALIZED (
        SELECT c.ID_Comanda AS id, c.Control AS control, Clave_Trabajo(c.Fecha_Trabajo) AS clave,
               COALESCE(NULLIF(ARRAY(SELECT partes.ID_Seccion_dia FROM partes
                                      WHERE Seccion_Dia_Incluye(partes.Inicio, partes.Fin,
                                                                CAST(date_trunc('second', c.Fecha_Apertura) AS TIME))),
                               '{}'), '{0}') AS secciones
          FROM Comanda c
         WHERE Clave_Trabajo(c.Fecha_Trabajo) = ANY(dias)
    ), grupos AS MATERIALIZED (
        SELECT row_number() OVER () AS grupo, g.clave, g.secciones
          FROM (SELECT DISTINCT com.clave, com.secciones FROM com) g
    ), ord AS MATERIALIZED (
        SELECT com.id, com.control, grupos.grupo
          FROM com JOIN grupos ON grupos.clave = com.clave AND grupos.secciones = com.secciones
         ORDER BY com.id
    ), lin AS (
        -- su_control is false, not unknown, for a line or order without control number: every
        -- condition below takes an unknown one as false
        SELECT l.id, l.grupo, pr.ID_Categoria AS categoria, l.precio, l.original, l.promocion, l.anulada, l.su_control
          FROM (SELECT x.ID_ProductosXCuenta AS id, o.grupo, x.ID_Producto AS producto, x.Precio_Venta AS precio,
                       x.Precio_Original AS original, x.ID_Promocion AS promocion,
                       x.ID_Tipo_Anulacion IS NOT NULL AS anulada, COALESCE(x.Control = o.control, false) AS su_control
                  FROM ord o CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta p WHERE p.ID_Comanda = o.id OFFSET 0) x
                OFFSET 0) l
          LEFT JOIN Producto pr ON pr.ID_Producto = l.producto
    ), fino AS MATERIALIZED (
        SELECT lin.grupo, lin.categoria, lin.promocion, lin.anulada, lin.su_control, SUM(lin.precio) AS precio,
               SUM(lin.original - lin.precio) FILTER (WHERE lin.promocion IS NOT NULL) AS promo,
               array_agg(lin.id) AS ids
          FROM lin
         GROUP BY lin.grupo, lin.categoria, lin.promocion, lin.anulada, lin.su_control
    ), bloques_dia AS MATERIALIZED (
        SELECT g.clave, array_agg(DISTINCT b.n ORDER BY b.n) AS lista
          FROM (SELECT DISTINCT fino.grupo, u.id / 1024 AS n FROM fino CROSS JOIN LATERAL unnest(fino.ids) AS u(id)) b
          JOIN grupos g ON g.grupo = b.grupo
         GROUP BY g.clave
    ), bloques AS MATERIALIZED (
        SELECT ARRAY(SELECT DISTINCT b.n FROM bloques_dia CROSS JOIN LATERAL unnest(bloques_dia.lista) AS b(n)) AS lista
    ), det AS (
        SELECT 1 AS clase, i.ID_ProductosXCuenta AS id, i.ID_Tipo_Impuesto AS tipo, i.Monto_ImpuestosXCuenta AS monto,
               NULL::NUMERIC AS impuesto
          FROM bloques CROSS JOIN LATERAL Impuestos_En_Bloques(bloques.lista) i
        UNION ALL
        SELECT 2, m.ID_ProductosXCuenta, NULL, m.Precio_Modificador, m.Impuesto_Modificador
          FROM bloques CROSS JOIN LATERAL Modificadores_En_Bloques(bloques.lista) m
        UNION ALL
        SELECT 3, c.ID_ProductosXCuenta, c.ID_Tipo_Cortesia, c.Monto, NULL
          FROM bloques CROSS JOIN LATERAL Cortesias_En_Bloques(bloques.lista) c
    ), det_fino AS MATERIALIZED (
        SELECT l.grupo, l.categoria, l.anulada, l.su_control, det.clase, det.tipo,
               SUM(det.monto) AS monto, SUM(det.impuesto) FILTER (WHERE det.clase = 2) AS impuesto,
               SUM(det.monto - det.impuesto) FILTER (WHERE det.clase = 2) AS neto
          FROM det
          JOIN (SELECT fino.grupo, fino.categoria, fino.anulada, fino.su_control, u.id
                  FROM fino CROSS JOIN LATERAL unnest(fino.ids) AS u(id)) l ON l.id = det.id
         WHERE det.clase <> 3 OR (NOT l.anulada AND l.su_control)
         GROUP BY 1, 2, 3, 4, 5, 6
    ), lineas AS (
        SELECT g.clave, f.categoria, f.promocion, CASE WHEN NOT f.anulada THEN g.secciones END AS secciones,
               SUM(f.precio) FILTER (WHERE NOT f.anulada) AS netas,
               SUM(f.promo) FILTER (WHERE NOT f.anulada AND f.promocion IS NOT NULL) AS promociones,
               SUM(f.precio) FILTER (WHERE f.anulada AND f.su_control) AS anulaciones,
               SUM(f.precio) FILTER (WHERE f.promocion IS NOT NULL) AS venta_promocion
          FROM fino f JOIN grupos g ON g.grupo = f.grupo
         GROUP BY 1, 2, 3, 4
    ), detalle AS (
        SELECT g.clave, f.categoria, f.clase, f.tipo,
               CASE WHEN f.clase = 2 AND NOT f.anulada THEN g.secciones END AS secciones,
               SUM(f.neto) FILTER (WHERE f.clase = 2 AND NOT f.anulada) AS netas,
               SUM(f.monto) FILTER (WHERE f.clase = 3) AS cortesias,
               SUM(f.monto) FILTER (WHERE f.clase < 3 AND f.anulada AND f.su_control) AS anulaciones,
               CASE WHEN f.clase = 1 THEN
                        CASE WHEN bool_or(NOT f.anulada AND f.su_control)
                             THEN COALESCE(SUM(f.monto) FILTER (WHERE NOT f.anulada AND f.su_control), 0) END
                    ELSE SUM(f.impuesto) FILTER (WHERE f.clase = 2 AND NOT f.anulada) END AS impuestos,
               SUM(f.impuesto) FILTER (WHERE f.clase = 2 AND NOT f.anulada) AS impuesto_mod
          FROM det_fino f JOIN grupos g ON g.grupo = f.grupo
         GROUP BY 1, 2, 3, 4, 5
    ), filas AS (
        SELECT lineas.clave, lineas.categoria, lineas.netas, NULL::NUMERIC AS cortesias, lineas.promociones,
               lineas.anulaciones, NULL::NUMERIC AS impuestos, NULL::INTEGER AS tipo_cortesia, lineas.promocion,
               lineas.venta_promocion, NULL::INTEGER AS seccion, NULL::NUMERIC AS venta_seccion,
               NULL::INTEGER AS tipo_impuesto, NULL::NUMERIC AS impuesto_mod
          FROM lineas
        UNION ALL
        SELECT detalle.clave, detalle.categoria, detalle.netas, detalle.cortesias, NULL, detalle.anulaciones,
               detalle.impuestos, CASE WHEN detalle.clase = 3 THEN detalle.tipo END, NULL, NULL, NULL, NULL,
               CASE WHEN detalle.clase = 1 THEN detalle.tipo END, detalle.impuesto_mod
          FROM detalle
        UNION ALL
        SELECT partes.clave, partes.categoria, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, s.seccion, partes.netas,
               NULL, NULL
          FROM (SELECT lineas.clave, lineas.categoria, lineas.secciones, lineas.netas FROM lineas
                 WHERE lineas.secciones IS NOT NULL
                UNION ALL
                SELECT detalle.clave, detalle.categoria, detalle.secciones, detalle.netas FROM detalle
                 WHERE detalle.secciones IS NOT NULL) partes
         CROSS JOIN LATERAL unnest(partes.secciones) AS s(seccion)
    )
    SELECT filas.clave,
           ROW(filas.categoria, SUM(filas.netas), SUM(filas.cortesias), SUM(filas.promociones),
               SUM(filas.anulaciones), SUM(filas.impuestos), filas.tipo_cortesia, filas.promocion,
               SUM(filas.venta_promocion), filas.seccion, SUM(filas.venta_seccion), filas.tipo_impuesto,
               SUM(filas.impuesto_mod))::Ventas_Cifras,
           NULL::BIGINT[]
      FROM filas
     GROUP BY filas.clave, filas.categoria, filas.tipo_cortesia, filas.promocion, filas.seccion,
              filas.tipo_impuesto
    UNION ALL
    SELECT bloques_dia.clave, NULL, bloques_dia.lista
      FROM bloques_dia;
END $$;

-- Guests and bills per work day and part of the day, of some work days (keys): the guests
-- (CantHuespedes, NULL as 0) and the bills (Cuenta rows of the order's control number) of the
-- orders opened within each part (an order in two parts counts in both; in none, or without an
-- opening time, in part 0). The
-- opening time of each order and the bounds of each part are worked out once, not once per pair
-- (the OFFSET 0). The rows of Ventas_Dia_Seccion.
CREATE FUNCTION Ventas_Dias_Seccion(dias TEXT[]) RETURNS SETOF Ventas_Dia_Seccion
LANGUAGE sql STABLE BEGIN ATOMIC
    SELECT com.clave, COALESCE(s.ID_Seccion_dia, 0), SUM(com.huespedes), SUM(com.cuentas)
      FROM (SELECT Clave_Trabajo(c.Fecha_Trabajo) AS clave, COALESCE(c.CantHuespedes, 0) AS huespedes,
                   CAST(date_trunc('second', c.Fecha_Apertura) AS TIME) AS hora,
                   (SELECT COUNT(*) FROM Cuenta cu WHERE cu.ID_Comanda = c.ID_Comanda AND cu.Control = c.Control) AS cuentas
              FROM Comanda c
             WHERE Clave_Trabajo(c.Fecha_Trabajo) = ANY(dias)
            OFFSET 0) com
      LEFT JOIN (SELECT * FROM Vw_Seccion_Dia OFFSET 0) s ON Seccion_Dia_Incluye(s.Inicio, s.Fin, com.hora)
     GROUP BY com.clave, COALESCE(s.ID_Seccion_dia, 0);
END;

-- Payments per work day and payment type, of some work days (keys): the amounts of the payments
-- of the order's control number (NULL when the type has none) and the tips of every payment. The
-- payments come by their order's key, one index probe per order (the OFFSET 0), not by a walk over
-- every payment kept.
CREATE FUNCTION Ventas_Dias_Pago(dias TEXT[])
RETURNS TABLE (Dia TEXT, ID_Tipo_Pago INTEGER, Monto NUMERIC, Propinas NUMERIC)
LANGUAGE sql STABLE BEGIN ATOMIC
    SELECT Clave_Trabajo(com.Fecha_Trabajo), p.ID_Tipo_Pago, SUM(p.Monto_Pago) FILTER (WHERE p.Control = com.Control),
           SUM(p.Propina)
      FROM Comanda com CROSS JOIN LATERAL (SELECT * FROM Pago x WHERE x.ID_Comanda = com.ID_Comanda OFFSET 0) p
     WHERE Clave_Trabajo(com.Fecha_Trabajo) = ANY(dias)
     GROUP BY 1, 2;
END;

-- Stores the figures of the work days between two keys that have orders and are not stored yet,
-- and returns true: the stored rows then hold the whole period. Returns false, storing nothing,
-- when a change of the day tables not yet committed (or another search storing figures) holds
-- the stored days' table, or when the transaction cannot store (read only, or a snapshot older
-- than the lock: REPEATABLE READ or SERIALIZABLE, which would store rows changed since): the
-- caller then works the period out from the day tables. The lock it takes is held until the
-- caller's transaction ends.
CREATE FUNCTION Ventas_Resumen_Al_Dia(d1 TEXT, d2 TEXT) RETURNS BOOLEAN
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp SET jit = off AS $$
DECLARE
    faltan TEXT[];
BEGIN
    IF current_setting('transaction_read_only') = 'on'
       OR current_setting('transaction_isolation') <> 'read committed' THEN
        RETURN false;
    END IF;
    BEGIN
        LOCK TABLE Ventas_Dia_Resumido IN SHARE ROW EXCLUSIVE MODE NOWAIT;
    EXCEPTION WHEN lock_not_available THEN
        RETURN false;
    END;
    SELECT array_agg(k.dia) INTO faltan
      FROM unnest(Dias_De_Trabajo(d1, d2)) AS k(dia)
     WHERE NOT EXISTS (SELECT 1 FROM Ventas_Dia_Resumido r WHERE r.Dia = k.dia);
    IF faltan IS NOT NULL THEN
        WITH cifras AS MATERIALIZED (
            SELECT * FROM Ventas_Dias_Categoria(faltan)
        ), dias AS (
            INSERT INTO Ventas_Dia_Categoria (Dia, Cifras) SELECT c.Dia, c.Cifras FROM cifras c WHERE c.Bloques IS NULL
        )
        INSERT INTO Ventas_Dia_Bloque
        SELECT c.Dia, 'L', b.n FROM cifras c CROSS JOIN LATERAL unnest(c.Bloques) AS b(n) WHERE b.n IS NOT NULL;
        INSERT INTO Ventas_Dia_Seccion SELECT * FROM Ventas_Dias_Seccion(faltan);
        INSERT INTO Ventas_Dia_Pago (Dia, ID_Tipo_Pago, Monto, Propinas)
        SELECT f.Dia, f.ID_Tipo_Pago, f.Monto, f.Propinas FROM Ventas_Dias_Pago(faltan) f;
        INSERT INTO Ventas_Dia_Bloque
        SELECT DISTINCT Clave_Trabajo(c.Fecha_Trabajo), 'C', c.ID_Comanda / 1024 FROM Comanda c
         WHERE Clave_Trabajo(c.Fecha_Trabajo) = ANY(faltan) AND c.ID_Comanda IS NOT NULL;
        INSERT INTO Ventas_Dia_Resumido SELECT unnest(faltan);
    END IF;
    RETURN true;
END $$;

-- A sales sheet's period ('dd/mm/yyyy' texts) as day keys, and whether its days are kept and
-- stored now (Ventas_Resumen_Al_Dia): the readers below take their rows from the kept days when
-- it is so, and work the period out from the day tables when not.
CREATE FUNCTION Ventas_Periodo(desde TEXT, hasta TEXT, OUT d1 TEXT, OUT d2 TEXT, OUT guardado BOOLEAN)
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
BEGIN
    d1 := Clave_Dia(desde);
    d2 := Clave_Dia(hasta);
    guardado := Ventas_Resumen_Al_Dia(d1, d2);
END $$;

-- The period's figures per category, as one or more rows per category (the sales sheet sums them
-- by category): the figures of Ventas_Dias_Categoria of the period's days, summed by category,
-- courtesy type, promotion, part of the day and tax type. Lines whose product is gone have no
-- category (ID_Categoria NULL): the sheet counts them in its headline rows, courtesies,
-- promotions and taxes, and lists no category for them (the caller names the categories). Read
-- from the stored days (Ventas_Resumen_Al_Dia), or worked out from the day tables when they
-- cannot be stored now.
CREATE FUNCTION Reporte_Ventas(desde TEXT, hasta TEXT) RETURNS SETOF Ventas_Cifras
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp SET jit = off AS $$
DECLARE
    p RECORD := Ventas_Periodo(desde, hasta);
BEGIN
    RETURN QUERY
    SELECT cat.ID_Categoria, SUM(v.Ventas_Netas), SUM(v.Cortesias), SUM(v.Promociones), SUM(v.Anulaciones),
           SUM(v.Impuestos), v.ID_Tipo_Cortesia, v.ID_Promocion, SUM(v.Venta_Promocion), v.ID_Seccion_Dia,
           SUM(v.Venta_Seccion), v.ID_Tipo_Impuesto, SUM(v.Impuesto_Modificadores)
      FROM (SELECT (u.Cifras).*
              FROM (SELECT r.Cifras FROM Ventas_Dia_Categoria r WHERE p.guardado AND r.Dia BETWEEN p.d1 AND p.d2
                    UNION ALL
                    SELECT c.Cifras
                      FROM Ventas_Dias_Categoria(CASE WHEN NOT p.guardado THEN Dias_De_Trabajo(p.d1, p.d2) END) c
                     WHERE c.Bloques IS NULL) u) v
      LEFT JOIN Categoria cat ON cat.ID_Categoria = v.ID_Categoria
     GROUP BY cat.ID_Categoria, v.ID_Tipo_Cortesia, v.ID_Promocion, v.ID_Seccion_Dia, v.ID_Tipo_Impuesto;
END $$;

-- Guests and bills per part of the day over the period: for each part (in name order), the guests
-- and the bills of the orders of the period opened within it (Ventas_Dias_Seccion). A part without
-- orders has 0 and 0. The orders opened within no part (or with no opening time) follow in a row of
-- their own, "(FUERA DE LAS PARTES DEL DÍA)", when there are any, so that the rows hold the whole
-- period.
CREATE FUNCTION Invitados_X_SeccionDia(desde TEXT, hasta TEXT)
RETURNS TABLE (Nombre citext, Invitados INTEGER, Cuentas INTEGER)
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    p RECORD := Ventas_Periodo(desde, hasta);
BEGIN
    RETURN QUERY
    WITH v AS MATERIALIZED (
        SELECT * FROM Ventas_Dia_Seccion r WHERE p.guardado AND r.Dia BETWEEN p.d1 AND p.d2
        UNION ALL
        SELECT * FROM Ventas_Dias_Seccion(CASE WHEN NOT p.guardado THEN Dias_De_Trabajo(p.d1, p.d2) END)
    )
    SELECT x.Nombre, x.Invitados, x.Cuentas
      FROM (SELECT s.Nombre, COALESCE(SUM(v.Invitados), 0)::INTEGER AS Invitados,
                   COALESCE(SUM(v.Cuentas), 0)::INTEGER AS Cuentas, false AS fuera, s.ID_Seccion_dia AS id
              FROM Seccion_dia s
              LEFT JOIN v ON v.ID_Seccion_Dia = s.ID_Seccion_dia
             GROUP BY s.ID_Seccion_dia, s.Nombre
            UNION ALL
            SELECT '(FUERA DE LAS PARTES DEL DÍA)'::citext, SUM(v.Invitados)::INTEGER, SUM(v.Cuentas)::INTEGER, true, 0
              FROM v
             WHERE v.ID_Seccion_Dia = 0
            HAVING COUNT(*) > 0) x
     ORDER BY x.fuera, x.Nombre, x.id;
END $$;

-- The period's payments per payment type (in name order): its name, whether it is of the cash
-- class ("E"), the amounts of the payments of the order's control number (NULL when none) and the
-- tips of every payment (NULL when none). Payments of a type that is not defined come in one row
-- without name and class.
CREATE FUNCTION Reporte_Ventas_Pagos(desde TEXT, hasta TEXT)
RETURNS TABLE (Nombre citext, Efectivo BOOLEAN, Monto NUMERIC, Propinas NUMERIC)
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    p RECORD := Ventas_Periodo(desde, hasta);
BEGIN
    RETURN QUERY
    SELECT tp.Nombre_Tipo_Pago, tp.Clase = 'E', SUM(v.Monto), SUM(v.Propinas)
      FROM (SELECT r.Dia, r.ID_Tipo_Pago, r.Monto, r.Propinas FROM Ventas_Dia_Pago r
             WHERE p.guardado AND r.Dia BETWEEN p.d1 AND p.d2
            UNION ALL
            SELECT f.Dia, f.ID_Tipo_Pago, f.Monto, f.Propinas
              FROM Ventas_Dias_Pago(CASE WHEN NOT p.guardado THEN Dias_De_Trabajo(p.d1, p.d2) END) f) v
      LEFT JOIN Tipo_Pago tp ON tp.ID_Tipo_Pago = v.ID_Tipo_Pago
     GROUP BY tp.Nombre_Tipo_Pago, tp.Clase
     ORDER BY tp.Nombre_Tipo_Pago;
END $$;

-- The weekly specials from a 'dd/mm/yyyy' date: every product marked special (Especial = 1), in
-- Dia1 to Dia7 the number of its lines not voided sold on the orders of that date and of each of
-- the six days after it (0 for a day without sales).
CREATE FUNCTION Rep_Especiales(fecha TEXT)
RETURNS TABLE (IDProducto INTEGER, Nombre VARCHAR(75), Dia1 INTEGER, Dia2 INTEGER, Dia3 INTEGER,
               Dia4 INTEGER, Dia5 INTEGER, Dia6 INTEGER, Dia7 INTEGER)
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    claves TEXT[];
BEGIN
    SELECT array_agg(to_char(to_date(fecha, 'DD/MM/YYYY') + n, 'YYYYMMDD') ORDER BY n)
      INTO claves FROM generate_series(0, 6) AS n;
    RETURN QUERY
    WITH ventas AS (
        SELECT pxc.ID_Producto AS producto,
               array_position(claves, SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)
                                      ||SUBSTRING(com.Fecha_Trabajo,1,2)) AS dia
          FROM Comanda com
          JOIN ProductosXCuenta pxc ON pxc.ID_Comanda = com.ID_Comanda
         WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
               BETWEEN claves[1] AND claves[7]
           AND pxc.ID_Tipo_Anulacion IS NULL
    )
    SELECT p.ID_Producto, CAST(LEFT(p.Nombre_Completo, 75) AS VARCHAR(75)),
           (COUNT(*) FILTER (WHERE v.dia = 1))::INTEGER, (COUNT(*) FILTER (WHERE v.dia = 2))::INTEGER,
           (COUNT(*) FILTER (WHERE v.dia = 3))::INTEGER, (COUNT(*) FILTER (WHERE v.dia = 4))::INTEGER,
           (COUNT(*) FILTER (WHERE v.dia = 5))::INTEGER, (COUNT(*) FILTER (WHERE v.dia = 6))::INTEGER,
           (COUNT(*) FILTER (WHERE v.dia = 7))::INTEGER
      FROM Producto p
      LEFT JOIN ventas v ON v.producto = p.ID_Producto
     WHERE p.Especial = 1
     GROUP BY p.ID_Producto, p.Nombre_Completo;
END $$;

---------------------------------------------------------------------------------------------------
-- Staff reports (labour hours, sales comparisons by employee and by category)
--
-- Periods come as 'dd/mm/yyyy' texts and are compared in year-month-day order through the
-- expression the work-date indexes hold (Clave_Dia). Amounts stay exact (NUMERIC).
---------------------------------------------------------------------------------------------------

-- The clock-in entries with their names: one row per HorasXEmpleado row, with the employee's name
-- (paternal surname, maternal surname and given name joined by single blanks, a missing part as
-- empty text), the department's name and the employee's cost per hour in that department
-- (CostosXEmpleado; NULL when none is recorded). Fecha_Trabajo is the entry's "ddmmyyyy" work date.
CREATE VIEW Vw_DetalleHoras AS
SELECT h.ID_Entrada AS Id_Entrada, h.Id_Empleado,
       CAST(COALESCE(e.Apellido_Paterno, '') || ' ' || COALESCE(e.Apellido_Materno, '') || ' '
            || COALESCE(e.Nombre_Empleado, '') AS citext) AS Empleado,
       h.ID_Departamento, d.Nombre AS Departamento, c.Costo_Hora, h.Hora_Inicio, h.Hora_Final, h.Minutos,
       h.Costo, h.Fecha_Trabajo
  FROM HorasXEmpleado h
  LEFT JOIN Empleado e ON e.Id_Empleado = h.Id_Empleado
  LEFT JOIN Departamentos d ON d.ID_Departamento = h.ID_Departamento
  LEFT JOIN CostosXEmpleado c ON c.ID_Empleado = h.Id_Empleado AND c.ID_Departamento = h.ID_Departamento;

-- The sold lines of the orders of a period for the sales comparisons: every line not voided,
-- credited to the employee who owns its order, with its product's category and full name and its
-- selling price. The order's guests (CantHuespedes, NULL as 0) count once, on the order's first
-- line not voided (lowest line number), and 0 on its other lines: the guests of an employee's
-- lines add up to the guests of the employee's orders.
-- The period's orders are read by the work-date index and their lines by order (a nested loop:
-- a month is a small part of the lines); the products are named afterwards, once per product,
-- and the lines are put in order for the guests in the work memory given here. A month's lines
-- are read in a fraction of a second, less than compiling the statement would take (no JIT).
CREATE FUNCTION proComparacionVenta(desde TEXT, hasta TEXT)
RETURNS TABLE (ID_ProductosXCuenta BIGINT, ID_Empleado INTEGER, ID_Comanda INTEGER, ID_Categoria INTEGER,
               ID_Producto INTEGER, Nombre_Completo citext, Precio_Venta NUMERIC(19,4), NumHuespedes INTEGER)
LANGUAGE sql STABLE SET work_mem = '32MB' SET jit = off SET search_path = public, pg_temp AS $$
    SELECT l.ID_ProductosXCuenta, l.ID_Empleado, l.ID_Comanda, p.ID_Categoria, l.ID_Producto,
           p.Nombre_Completo, l.Precio_Venta,
           CASE WHEN row_number() OVER (PARTITION BY l.ID_Comanda ORDER BY l.ID_ProductosXCuenta) = 1
                THEN COALESCE(l.CantHuespedes, 0) ELSE 0 END
      FROM (SELECT pxc.ID_ProductosXCuenta, com.ID_Empleado, com.ID_Comanda, com.CantHuespedes, pxc.ID_Producto,
                   pxc.Precio_Venta
              FROM Comanda com
             CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta x
                                  WHERE x.ID_Comanda = com.ID_Comanda AND x.ID_Tipo_Anulacion IS NULL OFFSET 0) pxc
             WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
                   BETWEEN Clave_Dia(desde) AND Clave_Dia(hasta)
            OFFSET 0) l
      LEFT JOIN Producto p ON p.ID_Producto = l.ID_Producto
$$;

---------------------------------------------------------------------------------------------------
-- Control reports (courtesies, gold card, cancellations, tips)
--
-- Rules they share:
--   * an employee's full name is the paternal surname, the maternal surname and the given name
--     joined by blanks, missing parts left out; an employee a row does not find has the empty name;
--   * the courtesy and gold-card views carry the work date as the text "yyyy.mm.dd", whose text
--     order is the date order;
--   * a sold line, payment or bill belongs to its order when it carries the order's control
--     number (the rule of the sales sheet, so that the figures agree with it);
--   * identical rows are different facts and are all kept.
---------------------------------------------------------------------------------------------------

CREATE FUNCTION Nombre_Completo_Empleado(paterno citext, materno citext, nombre citext) RETURNS citext
LANGUAGE sql IMMUTABLE
RETURN CAST(concat_ws(' ', NULLIF(paterno, ''), NULLIF(materno, ''), NULLIF(nombre, '')) AS citext);

-- A "ddmmyyyy" work date as "yyyy.mm.dd".
CREATE FUNCTION Fecha_Trabajo_Puntos(fecha TEXT) RETURNS TEXT
LANGUAGE sql IMMUTABLE RETURN SUBSTRING(fecha,5,4) || '.' || SUBSTRING(fecha,3,2) || '.' || SUBSTRING(fecha,1,2);

-- The courtesies given: one row per courtesy on a sold line that was not voided. Its first ten
-- columns are those the courtesies report shows, in its order (the courtesy type's key and the two
-- employee keys are there for its filters and not shown). The seller is the order's waiter; the
-- manager and the comment come from the courtesy's authorisation, empty when it has none.
CREATE VIEW Vw_ReporteCortesias AS
SELECT pxc.ID_Comanda AS Folio,
       c.ID_Tipo_Cortesia,
       COALESCE(tc.Nombre_Tipo_Cortesia, '') AS Cortesia,
       c.Monto,
       COALESCE(a.Comentario, '') AS Comentario,
       Nombre_Completo_Empleado(v.Apellido_Paterno, v.Apellido_Materno, v.Nombre_Empleado) AS Vendedor,
       Nombre_Completo_Empleado(g.Apellido_Paterno, g.Apellido_Materno, g.Nombre_Empleado) AS Gerente,
       Fecha_Trabajo_Puntos(com.Fecha_Trabajo) AS FechaTrabajo,
       com.ID_Empleado,
       a.ID_Gerente
  FROM Cortesia c
  JOIN ProductosXCuenta pxc ON pxc.ID_ProductosXCuenta = c.ID_ProductosXCuenta AND pxc.ID_Tipo_Anulacion IS NULL
  JOIN Comanda com ON com.ID_Comanda = pxc.ID_Comanda AND com.Control = pxc.Control
  LEFT JOIN Tipo_Cortesia tc ON tc.ID_Tipo_Cortesia = c.ID_Tipo_Cortesia
  LEFT JOIN Cortesia_Autorizacion a
         ON a.ID_ProductosXCuenta = c.ID_ProductosXCuenta AND a.ID_Tipo_Cortesia = c.ID_Tipo_Cortesia
  LEFT JOIN Empleado v ON v.ID_Empleado = com.ID_Empleado
  LEFT JOIN Empleado g ON g.ID_Empleado = a.ID_Gerente;

-- The bills charged to customers' cards: one row per bill, its total as what the customer
-- consumed, the manager who authorised the charge and the order's waiter. Customer kind 2 is the
-- gold card.
CREATE VIEW Vw_ReporteCortesiasEspeciales AS
SELECT cl.IdTipoCliente,
       Fecha_Trabajo_Puntos(com.Fecha_Trabajo) AS FechaTrabajo,
       cl.CveCliente,
       cl.NombreCliente,
       cu.ID_Comanda,
       cu.Num_Cuenta,
       cu.Total,
       Nombre_Completo_Empleado(g.Apellido_Paterno, g.Apellido_Materno, g.Nombre_Empleado) AS Gerente,
       Nombre_Completo_Empleado(e.Apellido_Paterno, e.Apellido_Materno, e.Nombre_Empleado) AS Empleado
  FROM ClienteXCuenta cc
  JOIN Cliente cl ON cl.CveCliente = cc.CveCliente
  JOIN Cuenta cu ON cu.ID_Comanda = cc.ID_Comanda AND cu.Num_Cuenta = cc.Num_Cuenta
  JOIN Comanda com ON com.ID_Comanda = cu.ID_Comanda AND com.Control = cu.Control
  LEFT JOIN Empleado g ON g.ID_Empleado = cc.ID_Gerente
  LEFT JOIN Empleado e ON e.ID_Empleado = com.ID_Empleado;

-- The cancelled sold lines of the orders of a period, the two work dates given as "ddmmyyyy" and
-- both included (compared as dates; a text that is no such date is refused). Each line with its
-- order, product, reason, the employee who authorised the cancellation, its time, the order's
-- waiter and its amount: the selling price, its modifiers at full price and its taxes (what the
-- sales sheet counts as voided).
CREATE FUNCTION proReporteAnulacion(desde TEXT, hasta TEXT)
RETURNS TABLE (ID_ProductosXCuenta BIGINT, ID_Comanda INTEGER, ID_Producto INTEGER, ID_Tipo_Anulacion INTEGER,
               Empleado_Anulacion INTEGER, Hora_Anulacion TIMESTAMP, ID_Empleado INTEGER, Monto NUMERIC(19,4))
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
DECLARE
    d1 TEXT;
    d2 TEXT;
BEGIN
    IF desde !~ '^[0-9]{8}$' OR hasta !~ '^[0-9]{8}$' THEN
        RAISE EXCEPTION 'Fecha de trabajo no válida: % - %', desde, hasta;
    END IF;
    d1 := to_char(to_date(desde, 'DDMMYYYY'), 'YYYYMMDD');
    d2 := to_char(to_date(hasta, 'DDMMYYYY'), 'YYYYMMDD');
    RETURN QUERY
    SELECT pxc.ID_ProductosXCuenta, pxc.ID_Comanda, pxc.ID_Producto, pxc.ID_Tipo_Anulacion, pxc.Empleado_Anulacion,
           pxc.Hora_Anulacion, com.ID_Empleado,
           CAST(pxc.Precio_Venta
                + COALESCE((SELECT SUM(m.Precio_Modificador) FROM Modificador m
                             WHERE m.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)
                + COALESCE((SELECT SUM(i.Monto_ImpuestosXCuenta) FROM ImpuestosXCuenta i
                             WHERE i.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0) AS NUMERIC(19,4))
      FROM Comanda com
      JOIN ProductosXCuenta pxc ON pxc.ID_Comanda = com.ID_Comanda AND pxc.Control = com.Control
     WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
           BETWEEN d1 AND d2
       AND pxc.ID_Tipo_Anulacion IS NOT NULL;
END $$;

-- Tips per employee and work date, for the orders of each waiter (an order without a known
-- waiter counts under the empty name):
--   venta_neta  net sales: selling prices of the lines not voided plus their modifiers less the
--               tax the modifiers contain (the sales sheet's VENTAS NETAS);
--   propina     the tips of the orders' payments (none counts as 0);
--   prop_rep    the part of those tips shared out among the staff: the PORPROPINA site parameter
--               as a percentage of propina, rounded to cents (no parameter: 0, nothing shared);
--   prop_com    the tips that stay with the employee: propina less prop_rep;
--   Balance     the cash the employee hands in: the cash-class payments of the orders less the
--               tips that stay with the employee (below 0 when the house owes the employee).
-- A payment counts (its tip and its cash) when it carries its order's control number.
-- One pass over the period's orders: their lines (each with its modifiers, added up per line) and
-- their payments are read as one list of amounts with the order's work date and waiter, added up
-- per work date and waiter, and named at the end. Each part is joined to its order, so that a
-- condition on the work date reaches each part and the work-date index; the lines are read by
-- order (a month is a small part of them). The orders themselves are in the list too, so that an
-- order with nothing to add still gives its row.
CREATE VIEW Vw_ControlPropina AS
SELECT x.Fecha_Trabajo, x.ID_Empleado, x.nombre_empleado, x.venta_neta, x.prop_rep, x.propina,
       x.propina - x.prop_rep AS prop_com,
       x.efectivo - (x.propina - x.prop_rep) AS Balance
  FROM (SELECT s.Fecha_Trabajo, s.ID_Empleado,
               Nombre_Completo_Empleado(e.Apellido_Paterno, e.Apellido_Materno, e.Nombre_Empleado) AS nombre_empleado,
               s.venta_neta, s.propina,
               Redondear(s.propina
                         * COALESCE((SELECT p.Valor_Num FROM Parametros p WHERE p.ID_Parametro = 'PORPROPINA'), 0)
                         / 100) AS prop_rep,
               s.efectivo
          FROM (SELECT v.Fecha_Trabajo, v.ID_Empleado,
                       COALESCE(SUM(v.neta), 0) AS venta_neta,
                       COALESCE(SUM(v.propina), 0) AS propina,
                       COALESCE(SUM(v.efectivo), 0) AS efectivo
                  FROM (SELECT com.Fecha_Trabajo, com.ID_Empleado, CAST(NULL AS NUMERIC) AS neta,
                               CAST(NULL AS NUMERIC) AS propina, CAST(NULL AS NUMERIC) AS efectivo
                          FROM Comanda com
                        UNION ALL
                        SELECT com.Fecha_Trabajo, com.ID_Empleado, l.Precio_Venta + COALESCE(ml.neto, 0), NULL, NULL
                          FROM Comanda com
                          CROSS JOIN LATERAL (SELECT x.ID_ProductosXCuenta, x.Precio_Venta FROM ProductosXCuenta x
                                               WHERE x.ID_Comanda = com.ID_Comanda AND x.ID_Tipo_Anulacion IS NULL
                                              OFFSET 0) l
                          LEFT JOIN (SELECT m.ID_ProductosXCuenta, SUM(m.Precio_Modificador - m.Impuesto_Modificador) AS neto
                                       FROM Modificador m GROUP BY m.ID_ProductosXCuenta) ml
                                 ON ml.ID_ProductosXCuenta = l.ID_ProductosXCuenta
                        UNION ALL
                        SELECT com.Fecha_Trabajo, com.ID_Empleado, NULL, pg.Propina,
                               CASE WHEN tp.Clase = 'E' THEN pg.Monto_Pago END
                          FROM Comanda com
                          JOIN Pago pg ON pg.ID_Comanda = com.ID_Comanda AND pg.Control = com.Control
                          LEFT JOIN Tipo_Pago tp ON tp.ID_Tipo_Pago = pg.ID_Tipo_Pago) v
                 GROUP BY v.Fecha_Trabajo, v.ID_Empleado) s
          LEFT JOIN Empleado e ON e.ID_Empleado = s.ID_Empleado) x;

---------------------------------------------------------------------------------------------------
-- Employees
---------------------------------------------------------------------------------------------------

-- Vw_DepartamentosXEmpleado: the employees window reads the departments assigned to an employee
-- through it ("SELECT Id_Departamento,Nombre,Costo_Hora FROM Vw_DepartamentosXEmpleado WHERE
-- ID_Empleado=" and the key) and offers the others ("... NOT IN (SELECT ID_Departamento FROM
-- Vw_DepartamentosxEmpleado WHERE ID_Empleado=" and the key ")"): one row per CostosXEmpleado row,
-- with the department's name and the hourly cost.
CREATE VIEW Vw_DepartamentosXEmpleado AS
SELECT CostosXEmpleado.ID_Departamento AS Id_Departamento, Departamentos.Nombre, CostosXEmpleado.Costo_Hora,
       CostosXEmpleado.ID_Empleado
  FROM CostosXEmpleado
  JOIN Departamentos ON Departamentos.ID_Departamento = CostosXEmpleado.ID_Departamento;

-- Borrar_Login_Empleado is in logins.sql.

---------------------------------------------------------------------------------------------------
-- Bill ticket
---------------------------------------------------------------------------------------------------

-- ImprimirTicket: the rows of one bill's ticket, one per printed item, for the reprint of the bill
-- (SELECT * FROM ImprimirTicket(order, control, bill)). The items are the bill's sold lines that
-- were not voided (those of the order, control number and bill number); the lines of one product
-- charged the same make one item, in the order of their first line. What a line charged is what
-- the bill charged for it: its price (without its taxes), its taxes on top, its modifiers (whose
-- prices hold their tax), less its courtesies; a line given away (the gift of a promotion, a
-- courtesy of the whole line) charged nothing, whatever its list price. So the items' amounts add
-- up to the bill's total, with or without the taxes apart:
--   Nombre_Cuenta      the product's name on the bill ('' for a product no longer in the catalog)
--   Cantidad           how many lines
--   Unitario           what a line charged, taxes included
--   Unitario_Original  the same less its taxes (its own and its modifiers'), rounded to cents
--   Precio             what the item's lines charged, taxes included (Cantidad times Unitario)
--   Precio_Original    Cantidad times Unitario_Original
--   Impuesto           Precio less Precio_Original: the item's taxes
-- The ticket prints Precio per item (switch 16 off), or Precio_Original and adds Impuesto (switch
-- 16 on): the same total either way. Each line's modifiers, taxes and courtesies count once.
CREATE FUNCTION ImprimirTicket(p_comanda INTEGER, p_control INTEGER, p_cuenta INTEGER)
RETURNS TABLE (Nombre_Cuenta citext, Cantidad INTEGER, Unitario NUMERIC, Unitario_Original NUMERIC,
               Precio NUMERIC, Precio_Original NUMERIC, Impuesto NUMERIC)
LANGUAGE sql STABLE BEGIN ATOMIC
    WITH lin AS (
        SELECT pxc.ID_ProductosXCuenta AS id, pxc.ID_Producto AS producto,
               COALESCE(pxc.Precio_Venta, 0) + x.impuestos + x.modificadores - x.cortesias AS cobrado,
               x.impuestos + x.impuestos_mod AS impuesto
          FROM ProductosXCuenta pxc
         CROSS JOIN LATERAL (
               SELECT COALESCE((SELECT SUM(i.Monto_ImpuestosXCuenta) FROM ImpuestosXCuenta i
                                 WHERE i.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0) AS impuestos,
                      COALESCE(m.precio, 0) AS modificadores, COALESCE(m.impuesto, 0) AS impuestos_mod,
                      COALESCE((SELECT SUM(c.Monto) FROM Cortesia c
                                 WHERE c.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0) AS cortesias
                 FROM (SELECT SUM(Precio_Modificador) AS precio, SUM(Impuesto_Modificador) AS impuesto
                         FROM Modificador WHERE ID_ProductosXCuenta = pxc.ID_ProductosXCuenta) m) x
         WHERE pxc.ID_Comanda = p_comanda AND pxc.Control = p_control AND pxc.Num_Cuenta = p_cuenta
           AND pxc.ID_Tipo_Anulacion IS NULL
    ), art AS (
        SELECT lin.producto, lin.cobrado, lin.impuesto, COUNT(*) AS cantidad, MIN(lin.id) AS primera
          FROM lin GROUP BY lin.producto, lin.cobrado, lin.impuesto
    )
    SELECT COALESCE(p.Nombre_Cuenta, ''), art.cantidad::INTEGER, art.cobrado, art.cobrado - Redondear(art.impuesto),
           art.cobrado * art.cantidad, (art.cobrado - Redondear(art.impuesto)) * art.cantidad,
           Redondear(art.impuesto) * art.cantidad
      FROM art LEFT JOIN Producto p ON p.ID_Producto = art.producto
     ORDER BY art.primera;
END;
