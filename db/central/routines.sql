-- Views and server functions of the central database (loaded after schema.sql). Each one comes
-- with the window or process that calls it.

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
CREATE FUNCTION Borrar_Comanda(p_fecha text, p_todas integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF p_todas IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'Borrar_Comanda solo borra todas las ventas (segundo argumento 1)';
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
LANGUAGE sql IMMUTABLE AS $$ SELECT round(monto, 2) $$;

-- A 'dd/mm/yyyy' date as the year-month-day text the work-date indexes hold ('20070305').
CREATE FUNCTION Clave_Dia(fecha TEXT) RETURNS TEXT
LANGUAGE sql STABLE AS $$ SELECT to_char(to_date(fecha, 'DD/MM/YYYY'), 'YYYYMMDD') $$;

-- Whether a time of day (to the second) falls in the part of the day from `inicio` to `fin`, both
-- included. A part whose start is later than its end runs past midnight: from its start to the end
-- of the day, and from 00:00:00 to its end.
CREATE FUNCTION Seccion_Dia_Incluye(inicio TIME, fin TIME, hora TIME) RETURNS BOOLEAN
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN inicio <= fin THEN hora BETWEEN inicio AND fin ELSE hora >= inicio OR hora <= fin END
$$;

-- The parts of the day with their times of day to the second.
CREATE VIEW Vw_Seccion_Dia AS
SELECT ID_Seccion_dia, Nombre,
       CAST(date_trunc('second', Hora_inicio) AS TIME) AS Inicio,
       CAST(date_trunc('second', Hora_Fin) AS TIME) AS Fin
  FROM Seccion_dia;

-- Guests and bills per part of the day over the period: for each part (in name order), the guests
-- (CantHuespedes, NULL as 0) and the bills (Cuenta rows of the order's control number) of the
-- orders of the period opened within it. A part without orders has 0 and 0.
CREATE FUNCTION Invitados_X_SeccionDia(desde TEXT, hasta TEXT)
RETURNS TABLE (Nombre citext, Invitados INTEGER, Cuentas INTEGER)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d1 TEXT := Clave_Dia(desde);
    d2 TEXT := Clave_Dia(hasta);
BEGIN
    RETURN QUERY
    SELECT s.Nombre, COALESCE(SUM(o.huespedes), 0)::INTEGER, COALESCE(SUM(o.cuentas), 0)::INTEGER
      FROM Vw_Seccion_Dia s
      LEFT JOIN (SELECT CAST(date_trunc('second', com.Fecha_Apertura) AS TIME) AS hora,
                        COALESCE(com.CantHuespedes, 0) AS huespedes,
                        (SELECT COUNT(*) FROM Cuenta cu
                          WHERE cu.ID_Comanda = com.ID_Comanda AND cu.Control = com.Control) AS cuentas
                   FROM Comanda com
                  WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
                        BETWEEN d1 AND d2) o
        ON Seccion_Dia_Incluye(s.Inicio, s.Fin, o.hora)
     GROUP BY s.ID_Seccion_dia, s.Nombre
     ORDER BY s.Nombre, s.ID_Seccion_dia;
END $$;

-- The sold lines of the orders of a period (work dates as 'yyyymmdd' keys, both included), each
-- with what the sales routines read of it: whether its control number is its order's, and the
-- sums of its modifiers (price and the tax it contains), taxes and courtesies. The orders come
-- through the work-date index and their lines through the order's key; the details of all those
-- lines are then read in one pass over each detail table's key.
CREATE FUNCTION Lineas_Periodo(d1 TEXT, d2 TEXT)
RETURNS TABLE (id BIGINT, id_comanda INTEGER, producto INTEGER, precio NUMERIC, original NUMERIC,
               promocion INTEGER, anulada BOOLEAN, su_control BOOLEAN, apertura TIMESTAMP,
               mod_precio NUMERIC, mod_impuesto NUMERIC, impuesto NUMERIC, cortesia NUMERIC)
LANGUAGE sql STABLE AS $$
    WITH lin AS MATERIALIZED (
        SELECT pxc.ID_ProductosXCuenta AS id, pxc.ID_Comanda AS id_comanda, pxc.ID_Producto AS producto,
               pxc.Precio_Venta AS precio, pxc.Precio_Original AS original, pxc.ID_Promocion AS promocion,
               pxc.ID_Tipo_Anulacion IS NOT NULL AS anulada, pxc.Control = com.Control AS su_control,
               com.Fecha_Apertura AS apertura
          FROM Comanda com
         CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta x WHERE x.ID_Comanda = com.ID_Comanda OFFSET 0) pxc
         WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
               BETWEEN d1 AND d2
    ), ids AS MATERIALIZED (
        SELECT ARRAY(SELECT lin.id FROM lin ORDER BY lin.id) AS todos
    ), modif AS (
        SELECT m.ID_ProductosXCuenta AS id, SUM(m.Precio_Modificador) AS precio, SUM(m.Impuesto_Modificador) AS impuesto
          FROM ids, Modificador m WHERE m.ID_ProductosXCuenta = ANY (ids.todos)
         GROUP BY m.ID_ProductosXCuenta
    ), imp AS (
        SELECT i.ID_ProductosXCuenta AS id, SUM(i.Monto_ImpuestosXCuenta) AS monto
          FROM ids, ImpuestosXCuenta i WHERE i.ID_ProductosXCuenta = ANY (ids.todos)
         GROUP BY i.ID_ProductosXCuenta
    ), cort AS (
        SELECT c.ID_ProductosXCuenta AS id, SUM(c.Monto) AS monto
          FROM ids, Cortesia c WHERE c.ID_ProductosXCuenta = ANY (ids.todos)
         GROUP BY c.ID_ProductosXCuenta
    )
    SELECT lin.id, lin.id_comanda, lin.producto, lin.precio, lin.original, lin.promocion, lin.anulada,
           lin.su_control, lin.apertura, modif.precio, modif.impuesto, imp.monto, cort.monto
      FROM lin
      LEFT JOIN modif ON modif.id = lin.id
      LEFT JOIN imp ON imp.id = lin.id
      LEFT JOIN cort ON cort.id = lin.id
$$;

-- The period's figures per category (one row per category that sold or voided anything):
--   Ventas_Netas  selling prices plus modifiers less the tax they contain, of lines not voided
--                 (the rule of the sheet's VENTAS NETAS);
--   Cortesias     courtesy amounts of lines not voided whose control number is their order's;
--   Promociones   what promotions took off: original price less selling price of the lines not
--                 voided sold under a promotion;
--   Anulaciones   voided lines of their order's control number: selling price, modifiers at full
--                 price and taxes, each line once whatever the number of its taxes;
--   Impuestos     taxes of lines not voided whose control number is their order's, plus the tax
--                 contained in their modifiers.
-- Ventas_Netas + Cortesias + Impuestos over all categories is the sheet's VENTAS BRUTAS.
CREATE FUNCTION Reporte_Ventas(desde TEXT, hasta TEXT)
RETURNS TABLE (ID_Categoria INTEGER, Nombre citext, Ventas_Netas NUMERIC, Cortesias NUMERIC,
               Promociones NUMERIC, Anulaciones NUMERIC, Impuestos NUMERIC)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d1 TEXT := Clave_Dia(desde);
    d2 TEXT := Clave_Dia(hasta);
BEGIN
    RETURN QUERY
    SELECT cat.ID_Categoria, cat.Nombre_Categoria, x.netas, x.cortesias, x.promociones, x.anulaciones, x.impuestos
      FROM (SELECT p.ID_Categoria AS categoria,
                   SUM(CASE WHEN NOT lin.anulada
                            THEN lin.precio + COALESCE(lin.mod_precio - lin.mod_impuesto, 0) ELSE 0 END) AS netas,
                   SUM(CASE WHEN NOT lin.anulada AND lin.su_control THEN COALESCE(lin.cortesia, 0) ELSE 0 END)
                       AS cortesias,
                   SUM(CASE WHEN NOT lin.anulada AND lin.promocion IS NOT NULL
                            THEN lin.original - lin.precio ELSE 0 END) AS promociones,
                   SUM(CASE WHEN lin.anulada AND lin.su_control
                            THEN lin.precio + COALESCE(lin.mod_precio, 0) + COALESCE(lin.impuesto, 0) ELSE 0 END)
                       AS anulaciones,
                   SUM(CASE WHEN NOT lin.anulada
                            THEN (CASE WHEN lin.su_control THEN COALESCE(lin.impuesto, 0) ELSE 0 END)
                                 + COALESCE(lin.mod_impuesto, 0) ELSE 0 END) AS impuestos
              FROM Lineas_Periodo(d1, d2) lin
              JOIN Producto p ON p.ID_Producto = lin.producto
             GROUP BY p.ID_Categoria) x
      JOIN Categoria cat ON cat.ID_Categoria = x.categoria;
END $$;

-- The period's taxes per tax type (in name order), of lines not voided whose control number is
-- their order's; then, when there is any, the tax contained in those lines' modifiers, which has
-- no tax type, as "IMPUESTOS DE MODIFICADORES".
CREATE FUNCTION Rep_Ventas_Imp_Mod(desde TEXT, hasta TEXT)
RETURNS TABLE (Nombre_Tipo_Impuesto citext, Monto NUMERIC)
LANGUAGE plpgsql STABLE AS $$
DECLARE
    d1 TEXT := Clave_Dia(desde);
    d2 TEXT := Clave_Dia(hasta);
BEGIN
    RETURN QUERY
    WITH lin AS MATERIALIZED (
        SELECT pxc.ID_ProductosXCuenta AS id, pxc.Control = com.Control AS su_control
          FROM Comanda com
         CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta x WHERE x.ID_Comanda = com.ID_Comanda OFFSET 0) pxc
         WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
               BETWEEN d1 AND d2
           AND pxc.ID_Tipo_Anulacion IS NULL
    ), ids AS MATERIALIZED (
        SELECT ARRAY(SELECT lin.id FROM lin ORDER BY lin.id) AS todos,
               ARRAY(SELECT lin.id FROM lin WHERE lin.su_control ORDER BY lin.id) AS de_su_control
    ), filas AS (
        SELECT 0 AS orden, ti.Nombre_Tipo_Impuesto AS nombre, t.monto
          FROM (SELECT i.ID_Tipo_Impuesto AS tipo, SUM(i.Monto_ImpuestosXCuenta) AS monto
                  FROM ids, ImpuestosXCuenta i WHERE i.ID_ProductosXCuenta = ANY (ids.de_su_control)
                 GROUP BY i.ID_Tipo_Impuesto) t
          JOIN Tipos_Impuesto ti ON ti.ID_Tipo_Impuesto = t.tipo
        UNION ALL
        SELECT 1, CAST('IMPUESTOS DE MODIFICADORES' AS citext), SUM(m.Impuesto_Modificador)
          FROM ids, Modificador m WHERE m.ID_ProductosXCuenta = ANY (ids.todos)
        HAVING SUM(m.Impuesto_Modificador) <> 0
    )
    SELECT filas.nombre, filas.monto FROM filas ORDER BY filas.orden, filas.nombre;
END $$;

-- The weekly specials from a 'dd/mm/yyyy' date: every product marked special (Especial = 1), in
-- Dia1 to Dia7 the number of its lines not voided sold on the orders of that date and of each of
-- the six days after it (0 for a day without sales).
CREATE FUNCTION Rep_Especiales(fecha TEXT)
RETURNS TABLE (IDProducto INTEGER, Nombre VARCHAR(75), Dia1 INTEGER, Dia2 INTEGER, Dia3 INTEGER,
               Dia4 INTEGER, Dia5 INTEGER, Dia6 INTEGER, Dia7 INTEGER)
LANGUAGE plpgsql STABLE AS $$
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
CREATE FUNCTION proComparacionVenta(desde TEXT, hasta TEXT)
RETURNS TABLE (ID_ProductosXCuenta BIGINT, ID_Empleado INTEGER, ID_Comanda INTEGER, ID_Categoria INTEGER,
               ID_Producto INTEGER, Nombre_Completo citext, Precio_Venta NUMERIC(19,4), NumHuespedes INTEGER)
LANGUAGE sql STABLE AS $$
    SELECT pxc.ID_ProductosXCuenta, com.ID_Empleado, com.ID_Comanda, p.ID_Categoria, pxc.ID_Producto,
           p.Nombre_Completo, pxc.Precio_Venta,
           CASE WHEN row_number() OVER (PARTITION BY com.ID_Comanda ORDER BY pxc.ID_ProductosXCuenta) = 1
                THEN COALESCE(com.CantHuespedes, 0) ELSE 0 END
      FROM Comanda com
     CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta x
                          WHERE x.ID_Comanda = com.ID_Comanda AND x.ID_Tipo_Anulacion IS NULL OFFSET 0) pxc
      LEFT JOIN Producto p ON p.ID_Producto = pxc.ID_Producto
     WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
           BETWEEN Clave_Dia(desde) AND Clave_Dia(hasta)
$$;

-- The modifiers of the lines proComparacionVenta gives for the same period: one row per modifier
-- row of a line, with its price and the modifier's name.
CREATE FUNCTION proComparacionVentaModificadores(desde TEXT, hasta TEXT)
RETURNS TABLE (ID_ProductosXCuenta BIGINT, ID_Tipo_Modificador INTEGER, Precio_Modificador NUMERIC(19,4),
               Nombre_Tipo_Modificador citext)
LANGUAGE sql STABLE AS $$
    SELECT m.ID_ProductosXCuenta, m.ID_Tipo_Modificador, m.Precio_Modificador, t.Nombre_Tipo_Modificador
      FROM proComparacionVenta(desde, hasta) l
      JOIN Modificador m ON m.ID_ProductosXCuenta = l.ID_ProductosXCuenta
      LEFT JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = m.ID_Tipo_Modificador
$$;
