-- A central database as an earlier version of this program made it, for the upgrade test
-- (tests/schema/test_upgrade.cpp): the commit 994190a (routines of that version, the end of day's
-- tables without the kept-file columns, no kept sales figures, the employee-login function still
-- in routines.sql), with the rows of tests/reports/sales/SalesDay.cpp's sales day and a few more.
-- Made by that commit's db/central/*.sql on an empty database, then pg_dump --no-owner --no-
-- privileges, its comment lines, blank lines and \restrict lines left out.

-- PostgreSQL database dump


-- Dumped from database version 15.18 (Debian 15.18-0+deb12u1)
-- Dumped by pg_dump version 15.18 (Debian 15.18-0+deb12u1)

SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;

COMMENT ON EXTENSION citext IS 'data type for case-insensitive character strings';

CREATE FUNCTION public.borrar_comanda(p_fecha text, p_todas integer) RETURNS void
    LANGUAGE plpgsql
    AS $$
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

CREATE FUNCTION public.borrar_login_empleado(p_usuario text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path TO 'pg_catalog', 'pg_temp'
    SET "kavro.grupo_empleados" TO 'kavro_employees'
    AS $$
DECLARE
    grupo text := current_setting('kavro.grupo_empleados', true);
    r record;
    dropped integer := 0;
    refused text;
BEGIN
    IF p_usuario IS NULL OR p_usuario = '' THEN
        RETURN 0;
    END IF;
    FOR r IN
        SELECT m.rolname,
               m.rolsuper
                 OR m.rolname = session_user
                 OR m.rolname = current_user
                 OR NOT EXISTS (SELECT FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid
                                 WHERE a.member = m.oid AND g.rolname = grupo) AS protegido
          FROM pg_roles m
         WHERE lower(m.rolname) = lower(p_usuario)
    LOOP
        IF r.protegido THEN
            refused := r.rolname;
        ELSE
            EXECUTE format('DROP ROLE %I', r.rolname);
            dropped := dropped + 1;
        END IF;
    END LOOP;
    IF dropped = 0 AND refused IS NOT NULL THEN
        RAISE EXCEPTION 'El usuario % no es un usuario de empleado que se pueda eliminar', refused;
    END IF;
    RETURN dropped;
END
$$;

CREATE FUNCTION public.clave_dia(fecha text) RETURNS text
    LANGUAGE sql STABLE
    AS $$ SELECT to_char(to_date(fecha, 'DD/MM/YYYY'), 'YYYYMMDD') $$;

CREATE FUNCTION public.comandas_seccion_dia(desde text, hasta text) RETURNS TABLE(id_comanda integer, control integer, huespedes integer, seccion integer)
    LANGUAGE sql STABLE
    AS $$
    SELECT com.ID_Comanda, com.Control, com.CantHuespedes, s.ID_Seccion_dia
      FROM (SELECT c.ID_Comanda, c.Control, c.CantHuespedes, CAST(date_trunc('second', c.Fecha_Apertura) AS TIME) AS hora
              FROM Comanda c
             WHERE (SUBSTRING(c.Fecha_Trabajo,5,4)||SUBSTRING(c.Fecha_Trabajo,3,2)||SUBSTRING(c.Fecha_Trabajo,1,2))
                   BETWEEN Clave_Dia(desde) AND Clave_Dia(hasta)
            OFFSET 0) com
      JOIN (SELECT * FROM Vw_Seccion_Dia OFFSET 0) s ON Seccion_Dia_Incluye(s.Inicio, s.Fin, com.hora)
$$;

SET default_tablespace = '';

SET default_table_access_method = heap;

CREATE TABLE public.cortesia (
    id_productosxcuenta bigint NOT NULL,
    id_tipo_cortesia integer NOT NULL,
    monto numeric(19,4) DEFAULT 0
);

COMMENT ON TABLE public.cortesia IS 'Cortesia';

CREATE FUNCTION public.cortesias_en_bloques(bloques bigint[]) RETURNS SETOF public.cortesia
    LANGUAGE sql STABLE
    AS $$
    SELECT c.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM Cortesia x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 AND b.n * 1024 + 1023 OFFSET 0) c
    OFFSET 0
$$;

CREATE FUNCTION public.fecha_trabajo_puntos(fecha text) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT SUBSTRING(fecha,5,4) || '.' || SUBSTRING(fecha,3,2) || '.' || SUBSTRING(fecha,1,2) $$;

CREATE FUNCTION public.imprimirticket(p_comanda integer, p_control integer, p_cuenta integer) RETURNS TABLE(nombre_cuenta public.citext, cantidad integer, unitario numeric, unitario_original numeric, precio numeric, precio_original numeric, impuesto numeric)
    LANGUAGE sql STABLE
    AS $$
    WITH lin AS (
        SELECT pxc.ID_ProductosXCuenta AS id, pxc.ID_Producto AS producto,
               pxc.Precio_Venta + x.ajuste AS monto, pxc.Precio_Original + x.ajuste AS original, x.impuesto
          FROM ProductosXCuenta pxc
         CROSS JOIN LATERAL (
               SELECT COALESCE((SELECT SUM(m.Precio_Modificador) FROM Modificador m
                                 WHERE m.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0)
                    - COALESCE((SELECT SUM(c.Monto) FROM Cortesia c
                                 WHERE c.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0) AS ajuste,
                      COALESCE((SELECT SUM(i.Monto_ImpuestosXCuenta) FROM ImpuestosXCuenta i
                                 WHERE i.ID_ProductosXCuenta = pxc.ID_ProductosXCuenta), 0) AS impuesto) x
         WHERE pxc.ID_Comanda = p_comanda AND pxc.Control = p_control AND pxc.Num_Cuenta = p_cuenta
           AND pxc.ID_Tipo_Anulacion IS NULL
    )
    SELECT COALESCE(p.Nombre_Cuenta, ''), COUNT(*)::INTEGER, lin.monto, lin.original,
           SUM(lin.monto), SUM(lin.original), SUM(lin.impuesto)
      FROM lin LEFT JOIN Producto p ON p.ID_Producto = lin.producto
     GROUP BY lin.producto, p.Nombre_Cuenta, lin.monto, lin.original
     ORDER BY MIN(lin.id)
$$;

CREATE TABLE public.impuestosxcuenta (
    id_productosxcuenta bigint NOT NULL,
    id_tipo_impuesto integer NOT NULL,
    monto_impuestosxcuenta numeric(19,4) DEFAULT 0
);

COMMENT ON TABLE public.impuestosxcuenta IS 'ImpuestosXCuenta';

CREATE FUNCTION public.impuestos_en_bloques(bloques bigint[]) RETURNS SETOF public.impuestosxcuenta
    LANGUAGE sql STABLE
    AS $$
    SELECT i.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM ImpuestosXCuenta x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 AND b.n * 1024 + 1023 OFFSET 0) i
    OFFSET 0
$$;

CREATE FUNCTION public.invitados_x_secciondia(desde text, hasta text) RETURNS TABLE(nombre public.citext, invitados integer, cuentas integer)
    LANGUAGE sql STABLE
    AS $$
    SELECT s.Nombre, COALESCE(SUM(o.huespedes), 0)::INTEGER, COALESCE(SUM(o.cuentas), 0)::INTEGER
      FROM Seccion_dia s
      LEFT JOIN (SELECT cs.seccion, COALESCE(cs.huespedes, 0) AS huespedes,
                        (SELECT COUNT(*) FROM Cuenta cu
                          WHERE cu.ID_Comanda = cs.id_comanda AND cu.Control = cs.control) AS cuentas
                   FROM Comandas_Seccion_Dia(desde, hasta) cs) o ON o.seccion = s.ID_Seccion_dia
     GROUP BY s.ID_Seccion_dia, s.Nombre
     ORDER BY s.Nombre, s.ID_Seccion_dia
$$;

CREATE FUNCTION public.lineas_periodo(desde text, hasta text) RETURNS TABLE(id bigint, id_comanda integer, producto integer, precio numeric, original numeric, promocion integer, anulada boolean, su_control boolean)
    LANGUAGE sql STABLE
    AS $$
    SELECT pxc.ID_ProductosXCuenta, pxc.ID_Comanda, pxc.ID_Producto, pxc.Precio_Venta, pxc.Precio_Original,
           pxc.ID_Promocion, pxc.ID_Tipo_Anulacion IS NOT NULL, pxc.Control = com.Control
      FROM Comanda com
     CROSS JOIN LATERAL (SELECT * FROM ProductosXCuenta x WHERE x.ID_Comanda = com.ID_Comanda OFFSET 0) pxc
     WHERE (SUBSTRING(com.Fecha_Trabajo,5,4)||SUBSTRING(com.Fecha_Trabajo,3,2)||SUBSTRING(com.Fecha_Trabajo,1,2))
           BETWEEN Clave_Dia(desde) AND Clave_Dia(hasta)
$$;

CREATE TABLE public.modificador (
    id_productosxcuenta bigint NOT NULL,
    id_tipo_modificador integer NOT NULL,
    precio_modificador numeric(19,4) DEFAULT 0,
    impuesto_modificador numeric(19,4) DEFAULT 0
);

COMMENT ON TABLE public.modificador IS 'Modificador';

CREATE FUNCTION public.modificadores_en_bloques(bloques bigint[]) RETURNS SETOF public.modificador
    LANGUAGE sql STABLE
    AS $$
    SELECT m.* FROM unnest(bloques) AS b(n)
     CROSS JOIN LATERAL (SELECT * FROM Modificador x
                          WHERE x.ID_ProductosXCuenta BETWEEN b.n * 1024 AND b.n * 1024 + 1023 OFFSET 0) m
    OFFSET 0
$$;

CREATE FUNCTION public.nombre_completo_empleado(paterno public.citext, materno public.citext, nombre public.citext) RETURNS public.citext
    LANGUAGE sql IMMUTABLE
    AS $$
    SELECT CAST(concat_ws(' ', NULLIF(paterno, ''), NULLIF(materno, ''), NULLIF(nombre, '')) AS citext)
$$;

CREATE FUNCTION public.procomparacionventa(desde text, hasta text) RETURNS TABLE(id_productosxcuenta bigint, id_empleado integer, id_comanda integer, id_categoria integer, id_producto integer, nombre_completo public.citext, precio_venta numeric, numhuespedes integer)
    LANGUAGE sql STABLE
    AS $$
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

CREATE FUNCTION public.procomparacionventamodificadores(desde text, hasta text) RETURNS TABLE(id_productosxcuenta bigint, id_tipo_modificador integer, precio_modificador numeric, nombre_tipo_modificador public.citext)
    LANGUAGE sql STABLE
    AS $$
    SELECT m.ID_ProductosXCuenta, m.ID_Tipo_Modificador, m.Precio_Modificador, t.Nombre_Tipo_Modificador
      FROM proComparacionVenta(desde, hasta) l
      JOIN Modificador m ON m.ID_ProductosXCuenta = l.ID_ProductosXCuenta
      LEFT JOIN Tipo_Modificador t ON t.ID_Tipo_Modificador = m.ID_Tipo_Modificador
$$;

CREATE FUNCTION public.proreporteanulacion(desde text, hasta text) RETURNS TABLE(id_productosxcuenta bigint, id_comanda integer, id_producto integer, id_tipo_anulacion integer, empleado_anulacion integer, hora_anulacion timestamp without time zone, id_empleado integer, monto numeric)
    LANGUAGE plpgsql STABLE
    AS $_$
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
END $_$;

CREATE FUNCTION public.redondear(monto numeric) RETURNS numeric
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT round(monto, 2) $$;

CREATE FUNCTION public.refuse_delete_in_use() RETURNS trigger
    LANGUAGE plpgsql
    AS $_$
DECLARE
    key_column text := TG_ARGV[0];
    old_key    text := to_jsonb(OLD) ->> lower(key_column);
    in_use     boolean;
    i          integer := 1;
BEGIN
    IF TG_OP = 'UPDATE' AND (to_jsonb(NEW) ->> lower(key_column)) IS NOT DISTINCT FROM old_key THEN
        RETURN NEW;
    END IF;
    WHILE i + 1 < TG_NARGS LOOP
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE %I = $1)',
                       lower(TG_ARGV[i]), lower(TG_ARGV[i + 1]))
            INTO in_use USING old_key::bigint;
        IF in_use THEN
            RAISE EXCEPTION USING
                ERRCODE = 'foreign_key_violation',
                TABLE = TG_ARGV[i],
                COLUMN = TG_ARGV[i + 1],
                CONSTRAINT = lower(TG_ARGV[i] || '_' || TG_ARGV[i + 1] || '_in_use'),
                MESSAGE = format('update or delete on table "%s" violates foreign key constraint "%s" on table "%s"',
                                 TG_TABLE_NAME, lower(TG_ARGV[i] || '_' || TG_ARGV[i + 1] || '_in_use'),
                                 TG_ARGV[i]),
                DETAIL = format('Key (%s)=(%s) is still referenced from table "%s".',
                                lower(key_column), old_key, TG_ARGV[i]);
        END IF;
        i := i + 2;
    END LOOP;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END
$_$;

CREATE FUNCTION public.rep_especiales(fecha text) RETURNS TABLE(idproducto integer, nombre character varying, dia1 integer, dia2 integer, dia3 integer, dia4 integer, dia5 integer, dia6 integer, dia7 integer)
    LANGUAGE plpgsql STABLE
    AS $$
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

CREATE FUNCTION public.rep_ventas_imp_mod(desde text, hasta text) RETURNS TABLE(nombre_tipo_impuesto public.citext, monto numeric)
    LANGUAGE plpgsql STABLE
    SET work_mem TO '32MB'
    AS $$
BEGIN
    RETURN QUERY
    WITH lin AS MATERIALIZED (
        SELECT l.id, l.su_control FROM Lineas_Periodo(desde, hasta) l WHERE NOT l.anulada
    ), bloques AS MATERIALIZED (
        SELECT ARRAY(SELECT DISTINCT lin.id / 1024 FROM lin) AS lista
    ), filas AS (
        SELECT 0 AS orden, ti.Nombre_Tipo_Impuesto AS nombre, t.monto
          FROM (SELECT i.ID_Tipo_Impuesto AS tipo, SUM(i.Monto_ImpuestosXCuenta) AS monto
                  FROM bloques CROSS JOIN LATERAL Impuestos_En_Bloques(bloques.lista) i
                  JOIN lin ON lin.id = i.ID_ProductosXCuenta AND lin.su_control
                 GROUP BY i.ID_Tipo_Impuesto) t
          JOIN Tipos_Impuesto ti ON ti.ID_Tipo_Impuesto = t.tipo
        UNION ALL
        SELECT 1, CAST('IMPUESTOS DE MODIFICADORES' AS citext), SUM(m.Impuesto_Modificador)
          FROM bloques CROSS JOIN LATERAL Modificadores_En_Bloques(bloques.lista) m
          JOIN lin ON lin.id = m.ID_ProductosXCuenta
        HAVING SUM(m.Impuesto_Modificador) <> 0
    )
    SELECT filas.nombre, filas.monto FROM filas ORDER BY filas.orden, filas.nombre;
END $$;

CREATE FUNCTION public.reporte_ventas(desde text, hasta text) RETURNS TABLE(id_categoria integer, nombre public.citext, ventas_netas numeric, cortesias numeric, promociones numeric, anulaciones numeric, impuestos numeric, id_tipo_cortesia integer, id_promocion integer, venta_promocion numeric, id_seccion_dia integer, venta_seccion numeric)
    LANGUAGE plpgsql STABLE
    SET work_mem TO '32MB'
    SET enable_mergejoin TO 'off'
    AS $$
BEGIN
    RETURN QUERY
    WITH lin AS MATERIALIZED (
        SELECT * FROM Lineas_Periodo(desde, hasta)
    ), bloques AS MATERIALIZED (
        SELECT ARRAY(SELECT DISTINCT lin.id / 1024 FROM lin) AS lista
    ), modif AS MATERIALIZED (
        SELECT lin.id_comanda, lin.producto, lin.anulada, lin.su_control,
               m.Precio_Modificador AS precio, m.Impuesto_Modificador AS impuesto
          FROM bloques CROSS JOIN LATERAL Modificadores_En_Bloques(bloques.lista) m
          JOIN lin ON lin.id = m.ID_ProductosXCuenta
    ), en_parte AS MATERIALIZED (
        SELECT cs.id_comanda, cs.seccion FROM Comandas_Seccion_Dia(desde, hasta) cs
    ), cifras AS (
        -- the lines: selling prices, promotion discounts and voids, per promotion
        SELECT lin.producto,
               SUM(lin.precio) FILTER (WHERE NOT lin.anulada) AS netas,
               NULL::NUMERIC AS cortesias,
               SUM(lin.original - lin.precio) FILTER (WHERE NOT lin.anulada AND lin.promocion IS NOT NULL)
                   AS promociones,
               SUM(lin.precio) FILTER (WHERE lin.anulada AND lin.su_control) AS anulaciones,
               NULL::NUMERIC AS impuestos,
               NULL::INTEGER AS tipo_cortesia,
               lin.promocion,
               SUM(lin.precio) FILTER (WHERE lin.promocion IS NOT NULL) AS venta_promocion,
               NULL::INTEGER AS seccion,
               NULL::NUMERIC AS venta_seccion
          FROM lin GROUP BY lin.producto, lin.promocion
        UNION ALL
        -- the modifiers: less their tax in the sales, at full price in the voids, their tax in the taxes
        SELECT modif.producto,
               SUM(modif.precio - modif.impuesto) FILTER (WHERE NOT modif.anulada), NULL, NULL,
               SUM(modif.precio) FILTER (WHERE modif.anulada AND modif.su_control),
               SUM(modif.impuesto) FILTER (WHERE NOT modif.anulada),
               NULL, NULL, NULL, NULL, NULL
          FROM modif GROUP BY modif.producto
        UNION ALL
        -- the taxes
        SELECT lin.producto, NULL, NULL, NULL,
               SUM(i.Monto_ImpuestosXCuenta) FILTER (WHERE lin.anulada AND lin.su_control),
               SUM(i.Monto_ImpuestosXCuenta) FILTER (WHERE NOT lin.anulada AND lin.su_control),
               NULL, NULL, NULL, NULL, NULL
          FROM bloques CROSS JOIN LATERAL Impuestos_En_Bloques(bloques.lista) i
          JOIN lin ON lin.id = i.ID_ProductosXCuenta
         GROUP BY lin.producto
        UNION ALL
        -- the courtesies, per courtesy type
        SELECT lin.producto, NULL, SUM(c.Monto), NULL, NULL, NULL, c.ID_Tipo_Cortesia, NULL, NULL, NULL, NULL
          FROM bloques CROSS JOIN LATERAL Cortesias_En_Bloques(bloques.lista) c
          JOIN lin ON lin.id = c.ID_ProductosXCuenta
         WHERE NOT lin.anulada AND lin.su_control
         GROUP BY lin.producto, c.ID_Tipo_Cortesia
        UNION ALL
        -- the net sales per part of the day
        SELECT netas.producto, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, en_parte.seccion, SUM(netas.monto)
          FROM (SELECT lin.id_comanda, lin.producto, lin.precio AS monto FROM lin WHERE NOT lin.anulada
                UNION ALL
                SELECT modif.id_comanda, modif.producto, modif.precio - modif.impuesto FROM modif
                 WHERE NOT modif.anulada) netas
          JOIN en_parte ON en_parte.id_comanda = netas.id_comanda
         GROUP BY netas.producto, en_parte.seccion
    )
    SELECT cat.ID_Categoria, cat.Nombre_Categoria, SUM(cifras.netas), SUM(cifras.cortesias), SUM(cifras.promociones),
           SUM(cifras.anulaciones), SUM(cifras.impuestos), cifras.tipo_cortesia, cifras.promocion,
           SUM(cifras.venta_promocion), cifras.seccion, SUM(cifras.venta_seccion)
      FROM cifras
      LEFT JOIN Producto p ON p.ID_Producto = cifras.producto
      LEFT JOIN Categoria cat ON cat.ID_Categoria = p.ID_Categoria
     GROUP BY cat.ID_Categoria, cat.Nombre_Categoria, cifras.tipo_cortesia, cifras.promocion, cifras.seccion;
END $$;

CREATE FUNCTION public.seccion_dia_incluye(inicio time without time zone, fin time without time zone, hora time without time zone) RETURNS boolean
    LANGUAGE sql IMMUTABLE
    AS $$
    SELECT CASE WHEN inicio <= fin THEN hora BETWEEN inicio AND fin ELSE hora >= inicio OR hora <= fin END
$$;

CREATE TABLE public.categoria (
    id_categoria integer NOT NULL,
    nombre_categoria public.citext NOT NULL,
    tipo_categoria public.citext NOT NULL
);

COMMENT ON TABLE public.categoria IS 'Categoria';

CREATE TABLE public.cliente (
    cvecliente integer NOT NULL,
    nombrecliente public.citext NOT NULL,
    idtipocliente integer NOT NULL
);

COMMENT ON TABLE public.cliente IS 'Cliente';

CREATE TABLE public.clientexcuenta (
    id_comanda integer NOT NULL,
    num_cuenta smallint NOT NULL,
    cvecliente integer NOT NULL,
    id_gerente integer
);

COMMENT ON TABLE public.clientexcuenta IS 'ClienteXCuenta';

CREATE TABLE public.colaimpresion (
    id_colaimpresion integer NOT NULL,
    id_impresora integer,
    id_comanda integer,
    fecha timestamp without time zone DEFAULT LOCALTIMESTAMP NOT NULL,
    impreso smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.colaimpresion IS 'ColaImpresion';

ALTER TABLE public.colaimpresion ALTER COLUMN id_colaimpresion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.colaimpresion_id_colaimpresion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.comanda (
    id_comanda integer NOT NULL,
    id_empleado integer,
    num_mesa integer,
    abierta smallint DEFAULT 0,
    fecha_apertura timestamp without time zone,
    fecha_cierre timestamp without time zone,
    tipo public.citext,
    fecha_trabajo character(8),
    control integer DEFAULT 0,
    canthuespedes integer DEFAULT 0
);

COMMENT ON TABLE public.comanda IS 'Comanda';

CREATE TABLE public.control_paquetes (
    id_productosxcuenta bigint NOT NULL,
    id_seccion_paquete integer NOT NULL,
    elegidos smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.control_paquetes IS 'Control_Paquetes';

CREATE TABLE public.cortesia_autorizacion (
    id_productosxcuenta bigint NOT NULL,
    id_tipo_cortesia integer NOT NULL,
    id_gerente integer,
    comentario public.citext
);

COMMENT ON TABLE public.cortesia_autorizacion IS 'Cortesia_Autorizacion';

CREATE TABLE public.costosxempleado (
    id_empleado integer NOT NULL,
    id_departamento integer NOT NULL,
    costo_hora numeric(19,4) DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.costosxempleado IS 'CostosXEmpleado';

CREATE TABLE public.cuenta (
    id_comanda integer NOT NULL,
    num_cuenta smallint NOT NULL,
    pagada smallint DEFAULT 0,
    num_impresiones integer DEFAULT 0,
    total numeric(19,4) DEFAULT 0,
    control integer DEFAULT 0
);

COMMENT ON TABLE public.cuenta IS 'Cuenta';

CREATE TABLE public.departamentos (
    id_departamento integer NOT NULL,
    nombre public.citext NOT NULL,
    descripcion public.citext,
    activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.departamentos IS 'Departamentos';

ALTER TABLE public.departamentos ALTER COLUMN id_departamento ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.departamentos_id_departamento_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.detalle_gpo_obsequios (
    id_grupo_obsequio integer NOT NULL,
    id_producto integer NOT NULL
);

COMMENT ON TABLE public.detalle_gpo_obsequios IS 'Detalle_Gpo_Obsequios';

CREATE TABLE public.detalle_gpo_promocional (
    id_grupo_promocional integer NOT NULL,
    id_producto integer NOT NULL
);

COMMENT ON TABLE public.detalle_gpo_promocional IS 'Detalle_Gpo_Promocional';

CREATE TABLE public.detalle_promocion (
    id_detalle_promocion integer NOT NULL,
    id_promocion integer NOT NULL,
    cantminima integer,
    cantmaxima integer,
    cantobsequios integer,
    descuento numeric(6,2),
    id_grupo_promocional integer,
    id_grupo_obsequios integer
);

COMMENT ON TABLE public.detalle_promocion IS 'Detalle_Promocion';

ALTER TABLE public.detalle_promocion ALTER COLUMN id_detalle_promocion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.detalle_promocion_id_detalle_promocion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.detallecolaimpresion (
    id_colaimpresion integer NOT NULL,
    renglon integer NOT NULL,
    texto public.citext
);

COMMENT ON TABLE public.detallecolaimpresion IS 'Detallecolaimpresion';

CREATE TABLE public.empleado (
    id_empleado integer NOT NULL,
    usuario public.citext NOT NULL,
    nombre_empleado public.citext,
    apellido_paterno public.citext,
    apellido_materno public.citext,
    calle_numero public.citext,
    colonia public.citext,
    ciudad public.citext,
    estado public.citext,
    c_p public.citext,
    rfc public.citext,
    s_s public.citext,
    estado_empleado public.citext DEFAULT 'A'::public.citext NOT NULL,
    "contraseña" public.citext,
    tarjeta_magnetica smallint DEFAULT 0 NOT NULL,
    admin_usuarios smallint DEFAULT 0 NOT NULL,
    intentos integer DEFAULT 0 NOT NULL,
    num_tarjeta public.citext,
    id_terminal integer DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.empleado IS 'Empleado';

CREATE TABLE public.empleadosxgrupo (
    id_empleado integer NOT NULL,
    id_grupo_trabajo integer NOT NULL
);

COMMENT ON TABLE public.empleadosxgrupo IS 'EmpleadosXGrupo';

CREATE TABLE public.empresas (
    cveempresa integer NOT NULL,
    nombrecorto public.citext NOT NULL,
    razonsocial public.citext,
    calle public.citext,
    colonia public.citext,
    delmunicipio public.citext,
    estado public.citext,
    cp public.citext,
    telefono1 public.citext,
    rfc public.citext,
    fechaactivacion timestamp without time zone,
    activacionprogramada smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.empresas IS 'Empresas';

ALTER TABLE public.empresas ALTER COLUMN cveempresa ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.empresas_cveempresa_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.fin_dia (
    id_fin_dia smallint NOT NULL,
    dia_cerrado character(8) NOT NULL,
    fecha_trabajo character(8) NOT NULL,
    fase public.citext NOT NULL,
    inicio timestamp without time zone DEFAULT LOCALTIMESTAMP NOT NULL,
    fin timestamp without time zone,
    CONSTRAINT fin_dia_id_fin_dia_check CHECK ((id_fin_dia = 1))
);

COMMENT ON TABLE public.fin_dia IS 'Fin_Dia';

CREATE TABLE public.fin_dia_terminal (
    id_terminal integer NOT NULL,
    nombre_terminal public.citext NOT NULL,
    importada smallint DEFAULT 0 NOT NULL,
    servida smallint DEFAULT 0 NOT NULL,
    tamano bigint NOT NULL,
    modificado bigint NOT NULL,
    wal_existe smallint DEFAULT 0 NOT NULL,
    wal_tamano bigint DEFAULT '-1'::integer NOT NULL,
    wal_modificado bigint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.fin_dia_terminal IS 'Fin_Dia_Terminal';

CREATE TABLE public.funciones (
    id_funcion integer NOT NULL,
    nombre public.citext,
    descripcion public.citext,
    estado smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.funciones IS 'Funciones';

CREATE TABLE public.grupo_impresoras (
    id_grupo_impresoras integer NOT NULL,
    nombre_grupo_impresoras public.citext NOT NULL
);

COMMENT ON TABLE public.grupo_impresoras IS 'Grupo_Impresoras';

CREATE TABLE public.grupo_modificadores (
    id_grupo_modificadores integer NOT NULL,
    nombre_grupo_modificadores public.citext NOT NULL,
    fluir_automatico smallint DEFAULT 0 NOT NULL,
    grupo_mod_activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.grupo_modificadores IS 'Grupo_Modificadores';

CREATE TABLE public.grupo_obsequios (
    id_grupo_obsequio integer NOT NULL,
    nombre_gpo_obsequio public.citext NOT NULL
);

COMMENT ON TABLE public.grupo_obsequios IS 'Grupo_Obsequios';

ALTER TABLE public.grupo_obsequios ALTER COLUMN id_grupo_obsequio ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.grupo_obsequios_id_grupo_obsequio_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.grupo_promocional (
    id_grupo_promocional integer NOT NULL,
    nombre_gpo_promocional public.citext NOT NULL
);

COMMENT ON TABLE public.grupo_promocional IS 'Grupo_Promocional';

ALTER TABLE public.grupo_promocional ALTER COLUMN id_grupo_promocional ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.grupo_promocional_id_grupo_promocional_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.grupo_trabajo (
    id_grupo_trabajo integer NOT NULL,
    nombre_grupo_trabajo public.citext NOT NULL,
    descripcion_grupo_trabajo public.citext,
    activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.grupo_trabajo IS 'Grupo_Trabajo';

ALTER TABLE public.grupo_trabajo ALTER COLUMN id_grupo_trabajo ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.grupo_trabajo_id_grupo_trabajo_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.horasxempleado (
    id_entrada integer NOT NULL,
    id_empleado integer NOT NULL,
    id_departamento integer,
    fecha_trabajo character(8) NOT NULL,
    hora_inicio timestamp without time zone,
    hora_final timestamp without time zone,
    minutos integer,
    costo numeric(19,4)
);

COMMENT ON TABLE public.horasxempleado IS 'HorasXEmpleado';

ALTER TABLE public.horasxempleado ALTER COLUMN id_entrada ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.horasxempleado_id_entrada_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.impresora (
    id_impresora integer NOT NULL,
    nombre_impresora public.citext NOT NULL,
    puerto public.citext,
    modo public.citext NOT NULL,
    id_terminal integer NOT NULL,
    redirigido integer,
    estado_impresora public.citext,
    esdecheques smallint DEFAULT 0 NOT NULL,
    id_impresora_respaldo integer,
    comentario public.citext
);

COMMENT ON TABLE public.impresora IS 'Impresora';

ALTER TABLE public.impresora ALTER COLUMN id_impresora ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.impresora_id_impresora_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.impresorasxgrupo (
    id_impresora integer NOT NULL,
    id_grupo_impresoras integer NOT NULL
);

COMMENT ON TABLE public.impresorasxgrupo IS 'ImpresorasXGrupo';

CREATE TABLE public.impuestosxproducto (
    id_tipo_impuesto integer NOT NULL,
    id_producto integer NOT NULL,
    incluir_en_precio smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.impuestosxproducto IS 'ImpuestosXProducto';

CREATE TABLE public.mensajes (
    id_mensaje integer NOT NULL,
    mensaje public.citext NOT NULL,
    mensaje_activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.mensajes IS 'Mensajes';

ALTER TABLE public.mensajes ALTER COLUMN id_mensaje ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.mensajes_id_mensaje_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.menu (
    id_menu integer NOT NULL,
    nombre_menu public.citext NOT NULL,
    descripcion public.citext,
    menu_activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.menu IS 'Menu';

CREATE TABLE public.modo_preparacion (
    id_modo_preparacion integer NOT NULL,
    nombre_modo_preparacion public.citext NOT NULL,
    indicador public.citext NOT NULL
);

COMMENT ON TABLE public.modo_preparacion IS 'Modo_Preparacion';

ALTER TABLE public.modo_preparacion ALTER COLUMN id_modo_preparacion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.modo_preparacion_id_modo_preparacion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.pago (
    id_pago integer NOT NULL,
    id_comanda integer,
    num_cuenta smallint,
    id_tipo_pago integer,
    monto_pago numeric(19,4) DEFAULT 0,
    propina numeric(19,4) DEFAULT 0,
    referencia public.citext,
    control integer DEFAULT 0
);

COMMENT ON TABLE public.pago IS 'Pago';

CREATE TABLE public.parametros (
    id_parametro public.citext NOT NULL,
    valor_num numeric,
    valor_cad public.citext
);

COMMENT ON TABLE public.parametros IS 'Parametros';

CREATE TABLE public.permisos (
    id_permiso integer NOT NULL,
    nombre_permiso public.citext NOT NULL
);

COMMENT ON TABLE public.permisos IS 'Permisos';

CREATE TABLE public.permisosxgrupo_trabajo (
    id_grupo_trabajo integer NOT NULL,
    id_permiso integer NOT NULL
);

COMMENT ON TABLE public.permisosxgrupo_trabajo IS 'PermisosXGrupo_Trabajo';

CREATE TABLE public.porcentajextipo_impuesto (
    id_tipo_impuesto integer NOT NULL,
    fecha_inicio_impuesto timestamp without time zone NOT NULL,
    fecha_fin_impuesto timestamp without time zone,
    porcentaje numeric(7,6) NOT NULL
);

COMMENT ON TABLE public.porcentajextipo_impuesto IS 'PorcentajeXTipo_Impuesto';

CREATE TABLE public.preciosxmenu (
    id_menu integer NOT NULL,
    id_producto integer NOT NULL,
    precio numeric(19,4) NOT NULL
);

COMMENT ON TABLE public.preciosxmenu IS 'PreciosXMenu';

CREATE TABLE public.producto (
    id_producto integer NOT NULL,
    nombre_completo public.citext NOT NULL,
    nombre_boton public.citext,
    nombre_cuenta public.citext NOT NULL,
    existencia numeric(7,3) DEFAULT 0 NOT NULL,
    abierto smallint DEFAULT 0 NOT NULL,
    especial smallint DEFAULT 0 NOT NULL,
    paquete smallint DEFAULT 0 NOT NULL,
    estado public.citext DEFAULT 'A'::public.citext NOT NULL,
    id_categoria integer NOT NULL,
    id_grupo_impresoras integer,
    id_grupo_modificadores integer
);

COMMENT ON TABLE public.producto IS 'Producto';

CREATE TABLE public.productosxcuenta (
    id_productosxcuenta bigint NOT NULL,
    id_comanda integer,
    num_cuenta smallint,
    id_producto integer,
    comentario public.citext,
    preparado smallint DEFAULT 0,
    precio_venta numeric(19,4) DEFAULT 0,
    precio_original numeric(19,4) DEFAULT 0,
    id_tipo_anulacion integer,
    id_modo_preparacion integer,
    id_promocion integer,
    id_paquete integer,
    empleado_anulacion integer,
    hora_anulacion timestamp without time zone,
    control integer DEFAULT 0
);

COMMENT ON TABLE public.productosxcuenta IS 'ProductosXCuenta';

CREATE TABLE public.productosxseccion (
    id_seccion_paquete integer NOT NULL,
    id_producto integer NOT NULL
);

COMMENT ON TABLE public.productosxseccion IS 'ProductosXSeccion';

CREATE TABLE public.productosxsubmenu (
    id_producto integer NOT NULL,
    id_submenu integer NOT NULL,
    orden smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.productosxsubmenu IS 'ProductosXSubmenu';

CREATE TABLE public.productoxtipo_cortesia (
    id_tipo_cortesia integer NOT NULL,
    id_producto integer NOT NULL
);

COMMENT ON TABLE public.productoxtipo_cortesia IS 'ProductoXTipo_Cortesia';

CREATE TABLE public.promocion (
    id_promocion integer NOT NULL,
    claveusr smallint DEFAULT 0 NOT NULL,
    nombre_promocion public.citext NOT NULL,
    tipo_promocion public.citext,
    cantmesa smallint,
    activo smallint DEFAULT 1 NOT NULL,
    fecha_inicio_promocion timestamp without time zone,
    fecha_fin_promocion timestamp without time zone
);

COMMENT ON TABLE public.promocion IS 'Promocion';

ALTER TABLE public.promocion ALTER COLUMN id_promocion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.promocion_id_promocion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.seccion_dia (
    id_seccion_dia integer NOT NULL,
    nombre public.citext NOT NULL,
    hora_inicio timestamp without time zone NOT NULL,
    hora_fin timestamp without time zone NOT NULL
);

COMMENT ON TABLE public.seccion_dia IS 'Seccion_dia';

ALTER TABLE public.seccion_dia ALTER COLUMN id_seccion_dia ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.seccion_dia_id_seccion_dia_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.secciones_paquete (
    id_seccion_paquete integer NOT NULL,
    nombre_seccion public.citext NOT NULL,
    id_producto integer NOT NULL,
    numero integer DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.secciones_paquete IS 'Secciones_Paquete';

CREATE TABLE public.submenu (
    id_submenu integer NOT NULL,
    nombre_submenu public.citext NOT NULL,
    submenu_fijo smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.submenu IS 'SubMenu';

CREATE TABLE public.submenuxmenu (
    id_menu integer NOT NULL,
    id_submenu integer NOT NULL,
    orden integer NOT NULL
);

COMMENT ON TABLE public.submenuxmenu IS 'SubMenuXMenu';

CREATE SEQUENCE public.submenuxmenu_orden_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;

ALTER SEQUENCE public.submenuxmenu_orden_seq OWNED BY public.submenuxmenu.orden;

CREATE TABLE public.terminal (
    id_terminal integer NOT NULL,
    nombre_terminal public.citext NOT NULL,
    id_menu integer NOT NULL,
    direccion_ip public.citext DEFAULT ''::public.citext,
    estado_terminal public.citext DEFAULT 'A'::public.citext NOT NULL,
    servidor smallint DEFAULT 0 NOT NULL,
    servidor_backup smallint DEFAULT 0 NOT NULL
);

COMMENT ON TABLE public.terminal IS 'Terminal';

ALTER TABLE public.terminal ALTER COLUMN id_terminal ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.terminal_id_terminal_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.tipo_cortesia (
    id_tipo_cortesia integer NOT NULL,
    nombre_tipo_cortesia public.citext NOT NULL,
    tipo_cortesia public.citext,
    cantidad_cortesia numeric(19,4) DEFAULT 0 NOT NULL,
    cantidad_maxima numeric(19,4),
    sel_articulo smallint DEFAULT 1 NOT NULL,
    fecha_inicio_cortesia timestamp without time zone,
    fecha_fin_cortesia timestamp without time zone,
    cortesia_activa smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.tipo_cortesia IS 'Tipo_Cortesia';

CREATE TABLE public.tipo_modificador (
    id_tipo_modificador integer NOT NULL,
    nombre_tipo_modificador public.citext NOT NULL,
    estado_modificador public.citext DEFAULT 'A'::public.citext NOT NULL,
    precio_tipo_modificador numeric(19,4) DEFAULT 0
);

COMMENT ON TABLE public.tipo_modificador IS 'Tipo_Modificador';

CREATE TABLE public.tipo_pago (
    id_tipo_pago integer NOT NULL,
    nombre_tipo_pago public.citext NOT NULL,
    clase public.citext,
    abrir_gaveta smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.tipo_pago IS 'Tipo_Pago';

ALTER TABLE public.tipo_pago ALTER COLUMN id_tipo_pago ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.tipo_pago_id_tipo_pago_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.tipos_anulacion (
    id_tipo_anulacion integer NOT NULL,
    nombre_tipos_anulacion public.citext NOT NULL,
    regresa_existencia smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.tipos_anulacion IS 'Tipos_Anulacion';

ALTER TABLE public.tipos_anulacion ALTER COLUMN id_tipo_anulacion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.tipos_anulacion_id_tipo_anulacion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.tipos_impuesto (
    id_tipo_impuesto integer NOT NULL,
    nombre_tipo_impuesto public.citext NOT NULL,
    tipo_imp_activo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.tipos_impuesto IS 'Tipos_Impuesto';

CREATE TABLE public.tiposxgrupo_modificadores (
    id_grupo_modificadores integer NOT NULL,
    id_tipo_modificador integer NOT NULL
);

COMMENT ON TABLE public.tiposxgrupo_modificadores IS 'TiposXGrupo_Modificadores';

CREATE TABLE public.transacciones (
    id_transaccion integer NOT NULL,
    transaccion public.citext NOT NULL,
    escribiendo smallint DEFAULT 1 NOT NULL
);

COMMENT ON TABLE public.transacciones IS 'Transacciones';

ALTER TABLE public.transacciones ALTER COLUMN id_transaccion ADD GENERATED BY DEFAULT AS IDENTITY (
    SEQUENCE NAME public.transacciones_id_transaccion_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);

CREATE TABLE public.transaccionesxterminal (
    id_transaccion integer NOT NULL,
    id_terminal integer NOT NULL
);

COMMENT ON TABLE public.transaccionesxterminal IS 'TransaccionesXTerminal';

CREATE VIEW public.vw_controlpropina AS
 SELECT x.fecha_trabajo,
    x.id_empleado,
    x.nombre_empleado,
    x.venta_neta,
    x.prop_rep,
    x.propina,
    (x.propina - x.prop_rep) AS prop_com,
    (x.efectivo - (x.propina - x.prop_rep)) AS balance
   FROM ( SELECT com.fecha_trabajo,
            com.id_empleado,
            public.nombre_completo_empleado(e.apellido_paterno, e.apellido_materno, e.nombre_empleado) AS nombre_empleado,
            COALESCE(sum(o.neta), (0)::numeric) AS venta_neta,
            COALESCE(sum(o.propina), (0)::numeric) AS propina,
            public.redondear(((COALESCE(sum(o.propina), (0)::numeric) * COALESCE(( SELECT p.valor_num
                   FROM public.parametros p
                  WHERE (p.id_parametro OPERATOR(public.=) 'PORPROPINA'::public.citext)), (0)::numeric)) / (100)::numeric)) AS prop_rep,
            COALESCE(sum(o.efectivo), (0)::numeric) AS efectivo
           FROM ((public.comanda com
             LEFT JOIN public.empleado e ON ((e.id_empleado = com.id_empleado)))
             CROSS JOIN LATERAL ( SELECT ( SELECT sum((l.precio_venta + COALESCE(( SELECT sum((m.precio_modificador - m.impuesto_modificador)) AS sum
                                   FROM public.modificador m
                                  WHERE (m.id_productosxcuenta = l.id_productosxcuenta)), (0)::numeric))) AS sum
                           FROM public.productosxcuenta l
                          WHERE ((l.id_comanda = com.id_comanda) AND (l.id_tipo_anulacion IS NULL))) AS neta,
                    ( SELECT sum(pg.propina) AS sum
                           FROM public.pago pg
                          WHERE (pg.id_comanda = com.id_comanda)) AS propina,
                    ( SELECT sum(pg.monto_pago) AS sum
                           FROM (public.pago pg
                             JOIN public.tipo_pago tp ON ((tp.id_tipo_pago = pg.id_tipo_pago)))
                          WHERE ((pg.id_comanda = com.id_comanda) AND (pg.control = com.control) AND (tp.clase OPERATOR(public.=) 'E'::public.citext))) AS efectivo) o)
          GROUP BY com.fecha_trabajo, com.id_empleado, e.apellido_paterno, e.apellido_materno, e.nombre_empleado) x;

CREATE VIEW public.vw_departamentosxempleado AS
 SELECT costosxempleado.id_departamento,
    departamentos.nombre,
    costosxempleado.costo_hora,
    costosxempleado.id_empleado
   FROM (public.costosxempleado
     JOIN public.departamentos ON ((departamentos.id_departamento = costosxempleado.id_departamento)));

CREATE VIEW public.vw_detallehoras AS
 SELECT h.id_entrada,
    h.id_empleado,
    ((((((COALESCE(e.apellido_paterno, ''::public.citext))::text || ' '::text) || (COALESCE(e.apellido_materno, ''::public.citext))::text) || ' '::text) || (COALESCE(e.nombre_empleado, ''::public.citext))::text))::public.citext AS empleado,
    h.id_departamento,
    d.nombre AS departamento,
    c.costo_hora,
    h.hora_inicio,
    h.hora_final,
    h.minutos,
    h.costo,
    h.fecha_trabajo
   FROM (((public.horasxempleado h
     LEFT JOIN public.empleado e ON ((e.id_empleado = h.id_empleado)))
     LEFT JOIN public.departamentos d ON ((d.id_departamento = h.id_departamento)))
     LEFT JOIN public.costosxempleado c ON (((c.id_empleado = h.id_empleado) AND (c.id_departamento = h.id_departamento))));

CREATE VIEW public.vw_reportecortesias AS
 SELECT pxc.id_comanda AS folio,
    c.id_tipo_cortesia,
    COALESCE(tc.nombre_tipo_cortesia, ''::public.citext) AS cortesia,
    c.monto,
    COALESCE(a.comentario, ''::public.citext) AS comentario,
    public.nombre_completo_empleado(v.apellido_paterno, v.apellido_materno, v.nombre_empleado) AS vendedor,
    public.nombre_completo_empleado(g.apellido_paterno, g.apellido_materno, g.nombre_empleado) AS gerente,
    public.fecha_trabajo_puntos((com.fecha_trabajo)::text) AS fechatrabajo,
    com.id_empleado,
    a.id_gerente
   FROM ((((((public.cortesia c
     JOIN public.productosxcuenta pxc ON (((pxc.id_productosxcuenta = c.id_productosxcuenta) AND (pxc.id_tipo_anulacion IS NULL))))
     JOIN public.comanda com ON (((com.id_comanda = pxc.id_comanda) AND (com.control = pxc.control))))
     LEFT JOIN public.tipo_cortesia tc ON ((tc.id_tipo_cortesia = c.id_tipo_cortesia)))
     LEFT JOIN public.cortesia_autorizacion a ON (((a.id_productosxcuenta = c.id_productosxcuenta) AND (a.id_tipo_cortesia = c.id_tipo_cortesia))))
     LEFT JOIN public.empleado v ON ((v.id_empleado = com.id_empleado)))
     LEFT JOIN public.empleado g ON ((g.id_empleado = a.id_gerente)));

CREATE VIEW public.vw_reportecortesiasespeciales AS
 SELECT cl.idtipocliente,
    public.fecha_trabajo_puntos((com.fecha_trabajo)::text) AS fechatrabajo,
    cl.cvecliente,
    cl.nombrecliente,
    cu.id_comanda,
    cu.num_cuenta,
    cu.total,
    public.nombre_completo_empleado(g.apellido_paterno, g.apellido_materno, g.nombre_empleado) AS gerente,
    public.nombre_completo_empleado(e.apellido_paterno, e.apellido_materno, e.nombre_empleado) AS empleado
   FROM (((((public.clientexcuenta cc
     JOIN public.cliente cl ON ((cl.cvecliente = cc.cvecliente)))
     JOIN public.cuenta cu ON (((cu.id_comanda = cc.id_comanda) AND (cu.num_cuenta = cc.num_cuenta))))
     JOIN public.comanda com ON (((com.id_comanda = cu.id_comanda) AND (com.control = cu.control))))
     LEFT JOIN public.empleado g ON ((g.id_empleado = cc.id_gerente)))
     LEFT JOIN public.empleado e ON ((e.id_empleado = com.id_empleado)));

CREATE VIEW public.vw_seccion_dia AS
 SELECT seccion_dia.id_seccion_dia,
    seccion_dia.nombre,
    (date_trunc('second'::text, seccion_dia.hora_inicio))::time without time zone AS inicio,
    (date_trunc('second'::text, seccion_dia.hora_fin))::time without time zone AS fin
   FROM public.seccion_dia;

ALTER TABLE ONLY public.submenuxmenu ALTER COLUMN orden SET DEFAULT nextval('public.submenuxmenu_orden_seq'::regclass);

COPY public.categoria (id_categoria, nombre_categoria, tipo_categoria) FROM stdin;
1	BEBIDAS	V
2	PLATILLOS	V
3	POSTRE'S	V
\.

COPY public.cliente (cvecliente, nombrecliente, idtipocliente) FROM stdin;
1	MARIA GOMEZ	2
\.

COPY public.clientexcuenta (id_comanda, num_cuenta, cvecliente, id_gerente) FROM stdin;
9	1	1	2
\.

COPY public.colaimpresion (id_colaimpresion, id_impresora, id_comanda, fecha, impreso) FROM stdin;
\.

COPY public.comanda (id_comanda, id_empleado, num_mesa, abierta, fecha_apertura, fecha_cierre, tipo, fecha_trabajo, control, canthuespedes) FROM stdin;
1	1	11	0	2007-03-05 08:30:00	2007-03-05 09:15:00	\N	05032007	1	2
3	1	13	0	2007-03-05 17:00:00	2007-03-05 17:45:00	\N	05032007	1	1
4	1	14	0	2007-03-06 00:00:00	2007-03-06 00:45:00	\N	05032007	1	3
5	1	15	0	2007-03-06 01:30:00	2007-03-06 02:15:00	\N	05032007	1	2
6	1	16	0	2007-03-04 12:00:00	2007-03-04 12:45:00	\N	04032007	1	9
7	1	17	0	2007-03-05 06:30:00	2007-03-05 07:15:00	\N	05032007	1	1
8	1	18	0	2007-03-07 14:00:00	2007-03-07 14:45:00	\N	07032007	1	1
2	2	12	0	2007-03-05 13:00:00	\N	\N	05032007	1	4
9	1	12	0	2007-03-05 20:00:00	2007-03-05 21:45:00	\N	05032007	3	3
\.

COPY public.control_paquetes (id_productosxcuenta, id_seccion_paquete, elegidos) FROM stdin;
\.

COPY public.cortesia (id_productosxcuenta, id_tipo_cortesia, monto) FROM stdin;
102	1	50.0000
203	1	20.0000
401	2	15.0000
\.

COPY public.cortesia_autorizacion (id_productosxcuenta, id_tipo_cortesia, id_gerente, comentario) FROM stdin;
102	1	2	cliente frecuente
\.

COPY public.costosxempleado (id_empleado, id_departamento, costo_hora) FROM stdin;
\.

COPY public.cuenta (id_comanda, num_cuenta, pagada, num_impresiones, total, control) FROM stdin;
1	1	0	0	70.0000	1
2	1	0	0	50.0000	1
2	2	0	0	30.0000	1
3	1	0	0	10.0000	1
4	1	0	0	15.0000	1
5	1	0	0	50.0000	1
6	1	0	0	50.0000	1
7	1	0	0	20.0000	1
8	1	0	0	30.0100	1
9	1	0	0	152.5000	3
\.

COPY public.departamentos (id_departamento, nombre, descripcion, activo) FROM stdin;
\.

COPY public.detalle_gpo_obsequios (id_grupo_obsequio, id_producto) FROM stdin;
\.

COPY public.detalle_gpo_promocional (id_grupo_promocional, id_producto) FROM stdin;
\.

COPY public.detalle_promocion (id_detalle_promocion, id_promocion, cantminima, cantmaxima, cantobsequios, descuento, id_grupo_promocional, id_grupo_obsequios) FROM stdin;
\.

COPY public.detallecolaimpresion (id_colaimpresion, renglon, texto) FROM stdin;
\.

COPY public.empleado (id_empleado, usuario, nombre_empleado, apellido_paterno, apellido_materno, calle_numero, colonia, ciudad, estado, c_p, rfc, s_s, estado_empleado, "contraseña", tarjeta_magnetica, admin_usuarios, intentos, num_tarjeta, id_terminal) FROM stdin;
1	juan	JUAN	PEREZ	LOPEZ	\N	\N	\N	\N	\N	\N	\N	A	\N	0	0	0	\N	0
2	ana	ANA	RUIZ	DIAZ	\N	\N	\N	\N	\N	\N	\N	A	\N	0	0	0	\N	0
\.

COPY public.empleadosxgrupo (id_empleado, id_grupo_trabajo) FROM stdin;
\.

COPY public.empresas (cveempresa, nombrecorto, razonsocial, calle, colonia, delmunicipio, estado, cp, telefono1, rfc, fechaactivacion, activacionprogramada) FROM stdin;
1	BAJIO	RESTAURANTES Y CAFETERIAS DEL BAJIO SA DE CV	BLVD. LOPEZ MATEOS 1520	COL. JARDINES DEL MORAL	LEON	GUANAJUATO	37160	4777123456	RCB990101AB1	\N	0
\.

COPY public.fin_dia (id_fin_dia, dia_cerrado, fecha_trabajo, fase, inicio, fin) FROM stdin;
1	06032007	07032007	TERMINADO	2007-03-07 03:00:00	2007-03-07 03:02:10
\.

COPY public.fin_dia_terminal (id_terminal, nombre_terminal, importada, servida, tamano, modificado, wal_existe, wal_tamano, wal_modificado) FROM stdin;
1	CAJA01	1	1	65536	1173236400	0	-1	0
2	BARRA01	1	0	49152	1173236410	1	4096	1173236411
\.

COPY public.funciones (id_funcion, nombre, descripcion, estado) FROM stdin;
10	TOTAL EN DOLARES	Imprime el total del ticket en dólares con el tipo de cambio TC_US	0
13	SIN SERIE	Omite la serie en el folio y la leyenda fiscal del ticket	0
16	PRECIOS ORIGINALES	Muestra precios originales y suma el impuesto de cada artículo al total	0
\.

COPY public.grupo_impresoras (id_grupo_impresoras, nombre_grupo_impresoras) FROM stdin;
\.

COPY public.grupo_modificadores (id_grupo_modificadores, nombre_grupo_modificadores, fluir_automatico, grupo_mod_activo) FROM stdin;
\.

COPY public.grupo_obsequios (id_grupo_obsequio, nombre_gpo_obsequio) FROM stdin;
\.

COPY public.grupo_promocional (id_grupo_promocional, nombre_gpo_promocional) FROM stdin;
\.

COPY public.grupo_trabajo (id_grupo_trabajo, nombre_grupo_trabajo, descripcion_grupo_trabajo, activo) FROM stdin;
\.

COPY public.horasxempleado (id_entrada, id_empleado, id_departamento, fecha_trabajo, hora_inicio, hora_final, minutos, costo) FROM stdin;
\.

COPY public.impresora (id_impresora, nombre_impresora, puerto, modo, id_terminal, redirigido, estado_impresora, esdecheques, id_impresora_respaldo, comentario) FROM stdin;
1	COCINA	\N	E	1	\N	\N	0	\N	\N
2	TICKETS	\N	E	1	\N	\N	1	\N	\N
3	BARRA	\N	E	2	\N	\N	1	\N	\N
\.

COPY public.impresorasxgrupo (id_impresora, id_grupo_impresoras) FROM stdin;
\.

COPY public.impuestosxcuenta (id_productosxcuenta, id_tipo_impuesto, monto_impuestosxcuenta) FROM stdin;
101	1	2.0000
101	2	1.0000
102	1	6.0000
201	1	6.0000
202	1	3.0000
203	1	2.0000
203	2	1.0000
401	1	3.0000
501	1	6.0000
601	1	6.0000
701	1	2.0000
701	2	1.0000
901	1	8.0000
902	1	8.0000
903	1	6.4000
904	1	1.6000
905	1	3.2000
\.

COPY public.impuestosxproducto (id_tipo_impuesto, id_producto, incluir_en_precio) FROM stdin;
1	10	0
2	10	0
1	20	0
1	30	0
3	30	0
\.

COPY public.mensajes (id_mensaje, mensaje, mensaje_activo) FROM stdin;
\.

COPY public.menu (id_menu, nombre_menu, descripcion, menu_activo) FROM stdin;
1	GENERAL	\N	1
2	TERRAZA	\N	1
\.

COPY public.modificador (id_productosxcuenta, id_tipo_modificador, precio_modificador, impuesto_modificador) FROM stdin;
101	1	5.0000	0.5000
203	1	5.0000	0.5000
101	2	3.0000	0.3000
903	1	5.0000	0.5000
903	2	2.5000	0.2500
\.

COPY public.modo_preparacion (id_modo_preparacion, nombre_modo_preparacion, indicador) FROM stdin;
\.

COPY public.pago (id_pago, id_comanda, num_cuenta, id_tipo_pago, monto_pago, propina, referencia, control) FROM stdin;
1	1	1	1	70.0000	7.0000	\N	1
2	2	1	2	50.0000	\N	\N	1
3	2	2	1	30.0000	3.0000	\N	1
4	3	1	3	10.0000	0.0000	\N	1
5	4	1	1	15.0000	1.5000	\N	1
6	5	1	2	50.0000	5.0000	\N	1
7	6	1	1	50.0000	9.0000	\N	1
8	7	1	1	20.0000	\N	\N	1
9	8	1	1	30.0100	0.0000	\N	1
\.

COPY public.parametros (id_parametro, valor_num, valor_cad) FROM stdin;
DIRTERMBD	\N	
TERMINAL	0	\N
FOLIOCOMANDA	1	\N
FOLIOPAGO	1	\N
FOLIOPRODUCTOSX	1	\N
NUM_IMPRESIONES	1	\N
NUM_TIEMPOS	1	\N
PORPROPINA	0	\N
FONTSIZE_COM	1	\N
CVEEMPRESA	1	\N
TC_US	11	\N
SUCURSAL	\N	SUCURSAL MORAL
DIRECCIONCALLE	\N	PLAZA MAYOR LOCAL 12
DIRECCIONCALLE2	\N	BLVD. DEL MORAL 3001
DIRECCIONCOL	\N	COL. JARDINES DEL MORAL
DIRECCIONDEL	\N	LEON
DIRECCIONEYC	\N	LEON, GTO.
DIRECCIONCP	\N	37160
RFC	\N	RCB990101AB1
SERIE	\N	A
FECHA_TRABAJO	\N	07032007
\.

COPY public.permisos (id_permiso, nombre_permiso) FROM stdin;
1	OPERACION
2	TIPOSDEPAGO
3	TIPOSDEANULACION
4	CATEGORIAS
5	GRUPOSMODIFICADORES
6	MENU
7	SUBMENU
8	GPOOBSEQUIOS
9	CORTESIAS
10	MODIFICADORES
11	PAQUETES
12	REPORTES
13	REPPAGOS
14	REPANULACION
15	REPPMIX
16	REPVENTAS
17	REPESPECIALES
18	REPARTICULOSXEMPL
19	REPLISTADEPRECIOS
20	ADMIN
21	PERMISOSXGRUPO
22	GRUPOSTRABAJO
23	EMPLEADOS
24	CONFIGURACION
25	GRUPOSIMPRESORAS
26	IMPRESORAS
27	MENSAJES
28	PARAMETROS
\.

COPY public.permisosxgrupo_trabajo (id_grupo_trabajo, id_permiso) FROM stdin;
\.

COPY public.porcentajextipo_impuesto (id_tipo_impuesto, fecha_inicio_impuesto, fecha_fin_impuesto, porcentaje) FROM stdin;
1	1990-01-01 00:00:00	1999-12-31 00:00:00	0.150000
1	2000-01-01 00:00:00	\N	0.160000
2	2000-01-01 00:00:00	2099-12-31 00:00:00	0.080000
3	2000-01-01 00:00:00	\N	0.020000
\.

COPY public.preciosxmenu (id_menu, id_producto, precio) FROM stdin;
1	10	20.0000
1	20	50.0000
1	30	30.0000
1	40	10.0050
1	50	25.0000
2	20	55.0000
\.

COPY public.producto (id_producto, nombre_completo, nombre_boton, nombre_cuenta, existencia, abierto, especial, paquete, estado, id_categoria, id_grupo_impresoras, id_grupo_modificadores) FROM stdin;
10	REFRESCO	\N	REFRESCO	0.000	0	0	0	A	1	\N	\N
20	TACOS	\N	TACOS	0.000	0	1	0	A	2	\N	\N
30	PAY	\N	PAY	0.000	0	1	0	A	3	\N	\N
40	AGUA	\N	AGUA	0.000	0	0	0	A	1	\N	\N
50	CAFE	\N	CAFE	0.000	0	0	0	S	1	\N	\N
60	HAMBURGUESA DOBLE	\N	HAMBURGUESA DOBLE CON QUESO Y TOCINO	0.000	0	0	0	A	2	\N	\N
\.

COPY public.productosxcuenta (id_productosxcuenta, id_comanda, num_cuenta, id_producto, comentario, preparado, precio_venta, precio_original, id_tipo_anulacion, id_modo_preparacion, id_promocion, id_paquete, empleado_anulacion, hora_anulacion, control) FROM stdin;
101	1	1	10	\N	0	20.0000	20.0000	\N	\N	\N	\N	\N	\N	1
102	1	1	20	\N	0	50.0000	50.0000	\N	\N	\N	\N	\N	\N	1
201	2	1	20	\N	0	50.0000	60.0000	\N	\N	1	\N	\N	\N	1
202	2	2	30	\N	0	30.0000	30.0000	\N	\N	\N	\N	\N	\N	1
203	2	2	10	\N	0	20.0000	20.0000	1	\N	1	\N	\N	\N	1
301	3	1	40	\N	0	10.0000	10.0000	\N	\N	\N	\N	\N	\N	1
401	4	1	30	\N	0	30.0000	30.0000	\N	\N	\N	\N	\N	\N	1
501	5	1	20	\N	0	50.0000	50.0000	\N	\N	\N	\N	\N	\N	1
601	6	1	20	\N	0	50.0000	50.0000	\N	\N	\N	\N	\N	\N	1
701	7	1	10	\N	0	20.0000	20.0000	\N	\N	\N	\N	\N	\N	1
801	8	1	40	\N	0	10.0000	10.0000	\N	\N	\N	\N	\N	\N	1
802	8	1	40	\N	0	10.0000	10.0000	\N	\N	\N	\N	\N	\N	1
803	8	1	40	\N	0	10.0100	10.0100	\N	\N	\N	\N	\N	\N	1
901	9	1	20	\N	0	50.0000	60.0000	\N	\N	\N	\N	\N	\N	3
902	9	1	20	\N	0	50.0000	60.0000	\N	\N	\N	\N	\N	\N	3
903	9	1	60	\N	0	35.0000	40.0000	\N	\N	\N	\N	\N	\N	3
904	9	1	40	\N	0	10.0050	10.0050	\N	\N	\N	\N	\N	\N	3
905	9	1	10	\N	0	20.0000	20.0000	1	\N	\N	\N	\N	\N	3
\.

COPY public.productosxseccion (id_seccion_paquete, id_producto) FROM stdin;
\.

COPY public.productosxsubmenu (id_producto, id_submenu, orden) FROM stdin;
\.

COPY public.productoxtipo_cortesia (id_tipo_cortesia, id_producto) FROM stdin;
\.

COPY public.promocion (id_promocion, claveusr, nombre_promocion, tipo_promocion, cantmesa, activo, fecha_inicio_promocion, fecha_fin_promocion) FROM stdin;
1	0	PROMO 2X1	\N	\N	1	\N	\N
\.

COPY public.seccion_dia (id_seccion_dia, nombre, hora_inicio, hora_fin) FROM stdin;
1	DESAYUNO	1900-01-01 07:00:00	1900-01-01 11:59:59
2	COMIDA	1900-01-01 12:00:00	1900-01-01 17:00:00
3	TARDE	1900-01-01 17:00:00	1900-01-01 19:59:59
4	NOCHE'S	1900-01-01 20:00:00	1900-01-01 02:00:00
5	DESAYUNO	1900-01-01 06:00:00	1900-01-01 06:59:59
\.

COPY public.secciones_paquete (id_seccion_paquete, nombre_seccion, id_producto, numero) FROM stdin;
\.

COPY public.submenu (id_submenu, nombre_submenu, submenu_fijo) FROM stdin;
\.

COPY public.submenuxmenu (id_menu, id_submenu, orden) FROM stdin;
\.

COPY public.terminal (id_terminal, nombre_terminal, id_menu, direccion_ip, estado_terminal, servidor, servidor_backup) FROM stdin;
1	CAJA01	1		A	1	0
2	BARRA01	1		A	0	0
\.

COPY public.tipo_cortesia (id_tipo_cortesia, nombre_tipo_cortesia, tipo_cortesia, cantidad_cortesia, cantidad_maxima, sel_articulo, fecha_inicio_cortesia, fecha_fin_cortesia, cortesia_activa) FROM stdin;
1	CORTESIA GERENCIA	\N	0.0000	\N	1	\N	\N	1
2	CUMPLEAÑOS	\N	0.0000	\N	1	\N	\N	1
\.

COPY public.tipo_modificador (id_tipo_modificador, nombre_tipo_modificador, estado_modificador, precio_tipo_modificador) FROM stdin;
1	EXTRA HIELO	A	0.0000
\.

COPY public.tipo_pago (id_tipo_pago, nombre_tipo_pago, clase, abrir_gaveta) FROM stdin;
1	EFECTIVO	E	1
2	TARJETA DE CREDITO	T	1
3	VALE	O	1
\.

COPY public.tipos_anulacion (id_tipo_anulacion, nombre_tipos_anulacion, regresa_existencia) FROM stdin;
1	ERROR	1
\.

COPY public.tipos_impuesto (id_tipo_impuesto, nombre_tipo_impuesto, tipo_imp_activo) FROM stdin;
1	IVA	1
2	IEPS	1
3	ISH	0
\.

COPY public.tiposxgrupo_modificadores (id_grupo_modificadores, id_tipo_modificador) FROM stdin;
\.

COPY public.transacciones (id_transaccion, transaccion, escribiendo) FROM stdin;
\.

COPY public.transaccionesxterminal (id_transaccion, id_terminal) FROM stdin;
\.

SELECT pg_catalog.setval('public.colaimpresion_id_colaimpresion_seq', 1, false);

SELECT pg_catalog.setval('public.departamentos_id_departamento_seq', 1, false);

SELECT pg_catalog.setval('public.detalle_promocion_id_detalle_promocion_seq', 1, false);

SELECT pg_catalog.setval('public.empresas_cveempresa_seq', 1, false);

SELECT pg_catalog.setval('public.grupo_obsequios_id_grupo_obsequio_seq', 1, false);

SELECT pg_catalog.setval('public.grupo_promocional_id_grupo_promocional_seq', 1, false);

SELECT pg_catalog.setval('public.grupo_trabajo_id_grupo_trabajo_seq', 1, false);

SELECT pg_catalog.setval('public.horasxempleado_id_entrada_seq', 1, false);

SELECT pg_catalog.setval('public.impresora_id_impresora_seq', 1, false);

SELECT pg_catalog.setval('public.mensajes_id_mensaje_seq', 1, false);

SELECT pg_catalog.setval('public.modo_preparacion_id_modo_preparacion_seq', 1, false);

SELECT pg_catalog.setval('public.promocion_id_promocion_seq', 1, false);

SELECT pg_catalog.setval('public.seccion_dia_id_seccion_dia_seq', 5, true);

SELECT pg_catalog.setval('public.submenuxmenu_orden_seq', 1, false);

SELECT pg_catalog.setval('public.terminal_id_terminal_seq', 1, false);

SELECT pg_catalog.setval('public.tipo_pago_id_tipo_pago_seq', 1, false);

SELECT pg_catalog.setval('public.tipos_anulacion_id_tipo_anulacion_seq', 1, false);

SELECT pg_catalog.setval('public.transacciones_id_transaccion_seq', 1, false);

ALTER TABLE ONLY public.categoria
    ADD CONSTRAINT categoria_pkey PRIMARY KEY (id_categoria);

ALTER TABLE ONLY public.cliente
    ADD CONSTRAINT cliente_pkey PRIMARY KEY (cvecliente);

ALTER TABLE ONLY public.clientexcuenta
    ADD CONSTRAINT clientexcuenta_pkey PRIMARY KEY (id_comanda, num_cuenta);

ALTER TABLE ONLY public.colaimpresion
    ADD CONSTRAINT colaimpresion_pkey PRIMARY KEY (id_colaimpresion);

ALTER TABLE ONLY public.comanda
    ADD CONSTRAINT comanda_pkey PRIMARY KEY (id_comanda);

ALTER TABLE ONLY public.control_paquetes
    ADD CONSTRAINT control_paquetes_pkey PRIMARY KEY (id_productosxcuenta, id_seccion_paquete);

ALTER TABLE ONLY public.cortesia_autorizacion
    ADD CONSTRAINT cortesia_autorizacion_pkey PRIMARY KEY (id_productosxcuenta, id_tipo_cortesia);

ALTER TABLE ONLY public.cortesia
    ADD CONSTRAINT cortesia_pkey PRIMARY KEY (id_productosxcuenta, id_tipo_cortesia);

ALTER TABLE ONLY public.costosxempleado
    ADD CONSTRAINT costosxempleado_pkey PRIMARY KEY (id_empleado, id_departamento);

ALTER TABLE ONLY public.cuenta
    ADD CONSTRAINT cuenta_pkey PRIMARY KEY (id_comanda, num_cuenta);

ALTER TABLE ONLY public.departamentos
    ADD CONSTRAINT departamentos_pkey PRIMARY KEY (id_departamento);

ALTER TABLE ONLY public.detalle_gpo_obsequios
    ADD CONSTRAINT detalle_gpo_obsequios_pkey PRIMARY KEY (id_grupo_obsequio, id_producto);

ALTER TABLE ONLY public.detalle_gpo_promocional
    ADD CONSTRAINT detalle_gpo_promocional_pkey PRIMARY KEY (id_grupo_promocional, id_producto);

ALTER TABLE ONLY public.detalle_promocion
    ADD CONSTRAINT detalle_promocion_pkey PRIMARY KEY (id_detalle_promocion);

ALTER TABLE ONLY public.detallecolaimpresion
    ADD CONSTRAINT detallecolaimpresion_pkey PRIMARY KEY (id_colaimpresion, renglon);

ALTER TABLE ONLY public.empleado
    ADD CONSTRAINT empleado_pkey PRIMARY KEY (id_empleado);

ALTER TABLE ONLY public.empleadosxgrupo
    ADD CONSTRAINT empleadosxgrupo_pkey PRIMARY KEY (id_empleado, id_grupo_trabajo);

ALTER TABLE ONLY public.empresas
    ADD CONSTRAINT empresas_pkey PRIMARY KEY (cveempresa);

ALTER TABLE ONLY public.fin_dia
    ADD CONSTRAINT fin_dia_pkey PRIMARY KEY (id_fin_dia);

ALTER TABLE ONLY public.fin_dia_terminal
    ADD CONSTRAINT fin_dia_terminal_pkey PRIMARY KEY (id_terminal);

ALTER TABLE ONLY public.funciones
    ADD CONSTRAINT funciones_pkey PRIMARY KEY (id_funcion);

ALTER TABLE ONLY public.grupo_impresoras
    ADD CONSTRAINT grupo_impresoras_pkey PRIMARY KEY (id_grupo_impresoras);

ALTER TABLE ONLY public.grupo_modificadores
    ADD CONSTRAINT grupo_modificadores_pkey PRIMARY KEY (id_grupo_modificadores);

ALTER TABLE ONLY public.grupo_obsequios
    ADD CONSTRAINT grupo_obsequios_pkey PRIMARY KEY (id_grupo_obsequio);

ALTER TABLE ONLY public.grupo_promocional
    ADD CONSTRAINT grupo_promocional_pkey PRIMARY KEY (id_grupo_promocional);

ALTER TABLE ONLY public.grupo_trabajo
    ADD CONSTRAINT grupo_trabajo_pkey PRIMARY KEY (id_grupo_trabajo);

ALTER TABLE ONLY public.horasxempleado
    ADD CONSTRAINT horasxempleado_pkey PRIMARY KEY (id_entrada);

ALTER TABLE ONLY public.impresora
    ADD CONSTRAINT impresora_pkey PRIMARY KEY (id_impresora);

ALTER TABLE ONLY public.impresorasxgrupo
    ADD CONSTRAINT impresorasxgrupo_pkey PRIMARY KEY (id_grupo_impresoras, id_impresora);

ALTER TABLE ONLY public.impuestosxcuenta
    ADD CONSTRAINT impuestosxcuenta_pkey PRIMARY KEY (id_productosxcuenta, id_tipo_impuesto);

ALTER TABLE ONLY public.impuestosxproducto
    ADD CONSTRAINT impuestosxproducto_pkey PRIMARY KEY (id_producto, id_tipo_impuesto);

ALTER TABLE ONLY public.mensajes
    ADD CONSTRAINT mensajes_pkey PRIMARY KEY (id_mensaje);

ALTER TABLE ONLY public.menu
    ADD CONSTRAINT menu_pkey PRIMARY KEY (id_menu);

ALTER TABLE ONLY public.modificador
    ADD CONSTRAINT modificador_pkey PRIMARY KEY (id_productosxcuenta, id_tipo_modificador);

ALTER TABLE ONLY public.modo_preparacion
    ADD CONSTRAINT modo_preparacion_pkey PRIMARY KEY (id_modo_preparacion);

ALTER TABLE ONLY public.pago
    ADD CONSTRAINT pago_pkey PRIMARY KEY (id_pago);

ALTER TABLE ONLY public.parametros
    ADD CONSTRAINT parametros_pkey PRIMARY KEY (id_parametro);

ALTER TABLE ONLY public.permisos
    ADD CONSTRAINT permisos_pkey PRIMARY KEY (id_permiso);

ALTER TABLE ONLY public.permisosxgrupo_trabajo
    ADD CONSTRAINT permisosxgrupo_trabajo_pkey PRIMARY KEY (id_grupo_trabajo, id_permiso);

ALTER TABLE ONLY public.porcentajextipo_impuesto
    ADD CONSTRAINT porcentajextipo_impuesto_pkey PRIMARY KEY (id_tipo_impuesto, fecha_inicio_impuesto);

ALTER TABLE ONLY public.preciosxmenu
    ADD CONSTRAINT preciosxmenu_pkey PRIMARY KEY (id_producto, id_menu);

ALTER TABLE ONLY public.producto
    ADD CONSTRAINT producto_pkey PRIMARY KEY (id_producto);

ALTER TABLE ONLY public.productosxcuenta
    ADD CONSTRAINT productosxcuenta_pkey PRIMARY KEY (id_productosxcuenta);

ALTER TABLE ONLY public.productosxseccion
    ADD CONSTRAINT productosxseccion_pkey PRIMARY KEY (id_seccion_paquete, id_producto);

ALTER TABLE ONLY public.productosxsubmenu
    ADD CONSTRAINT productosxsubmenu_pkey PRIMARY KEY (id_submenu, id_producto);

ALTER TABLE ONLY public.productoxtipo_cortesia
    ADD CONSTRAINT productoxtipo_cortesia_pkey PRIMARY KEY (id_tipo_cortesia, id_producto);

ALTER TABLE ONLY public.promocion
    ADD CONSTRAINT promocion_pkey PRIMARY KEY (id_promocion);

ALTER TABLE ONLY public.seccion_dia
    ADD CONSTRAINT seccion_dia_pkey PRIMARY KEY (id_seccion_dia);

ALTER TABLE ONLY public.secciones_paquete
    ADD CONSTRAINT secciones_paquete_pkey PRIMARY KEY (id_seccion_paquete);

ALTER TABLE ONLY public.submenu
    ADD CONSTRAINT submenu_pkey PRIMARY KEY (id_submenu);

ALTER TABLE ONLY public.submenuxmenu
    ADD CONSTRAINT submenuxmenu_pkey PRIMARY KEY (id_menu, id_submenu);

ALTER TABLE ONLY public.terminal
    ADD CONSTRAINT terminal_pkey PRIMARY KEY (id_terminal);

ALTER TABLE ONLY public.tipo_cortesia
    ADD CONSTRAINT tipo_cortesia_pkey PRIMARY KEY (id_tipo_cortesia);

ALTER TABLE ONLY public.tipo_modificador
    ADD CONSTRAINT tipo_modificador_pkey PRIMARY KEY (id_tipo_modificador);

ALTER TABLE ONLY public.tipo_pago
    ADD CONSTRAINT tipo_pago_pkey PRIMARY KEY (id_tipo_pago);

ALTER TABLE ONLY public.tipos_anulacion
    ADD CONSTRAINT tipos_anulacion_pkey PRIMARY KEY (id_tipo_anulacion);

ALTER TABLE ONLY public.tipos_impuesto
    ADD CONSTRAINT tipos_impuesto_pkey PRIMARY KEY (id_tipo_impuesto);

ALTER TABLE ONLY public.tiposxgrupo_modificadores
    ADD CONSTRAINT tiposxgrupo_modificadores_pkey PRIMARY KEY (id_grupo_modificadores, id_tipo_modificador);

ALTER TABLE ONLY public.transacciones
    ADD CONSTRAINT transacciones_pkey PRIMARY KEY (id_transaccion);

ALTER TABLE ONLY public.transaccionesxterminal
    ADD CONSTRAINT transaccionesxterminal_pkey PRIMARY KEY (id_transaccion, id_terminal);

CREATE INDEX ix_clientexcuenta_cliente ON public.clientexcuenta USING btree (cvecliente);

CREATE INDEX ix_comanda_dia ON public.comanda USING btree (((("substring"((fecha_trabajo)::text, 5, 4) || "substring"((fecha_trabajo)::text, 3, 2)) || "substring"((fecha_trabajo)::text, 1, 2))));

CREATE INDEX ix_comanda_empleado ON public.comanda USING btree (id_empleado);

CREATE INDEX ix_comanda_fecha_trabajo ON public.comanda USING btree (fecha_trabajo);

CREATE INDEX ix_cortesia_tipo ON public.cortesia USING btree (id_tipo_cortesia);

CREATE INDEX ix_detalle_promocion_promocion ON public.detalle_promocion USING btree (id_promocion);

CREATE INDEX ix_horasxempleado_dia ON public.horasxempleado USING btree (((("substring"((fecha_trabajo)::text, 5, 4) || "substring"((fecha_trabajo)::text, 3, 2)) || "substring"((fecha_trabajo)::text, 1, 2))));

CREATE INDEX ix_horasxempleado_fecha ON public.horasxempleado USING btree (fecha_trabajo);

CREATE INDEX ix_impuestosxcuenta_tipo ON public.impuestosxcuenta USING btree (id_tipo_impuesto);

CREATE INDEX ix_modificador_tipo ON public.modificador USING btree (id_tipo_modificador);

CREATE INDEX ix_pago_cuenta ON public.pago USING btree (id_comanda, num_cuenta);

CREATE INDEX ix_pago_tipo ON public.pago USING btree (id_tipo_pago);

CREATE INDEX ix_producto_categoria ON public.producto USING btree (id_categoria);

CREATE INDEX ix_productosxcuenta_anulacion ON public.productosxcuenta USING btree (id_tipo_anulacion);

CREATE INDEX ix_productosxcuenta_cuenta ON public.productosxcuenta USING btree (id_comanda, num_cuenta);

CREATE INDEX ix_productosxcuenta_empleado ON public.productosxcuenta USING btree (empleado_anulacion);

CREATE INDEX ix_productosxcuenta_modo ON public.productosxcuenta USING btree (id_modo_preparacion);

CREATE INDEX ix_productosxcuenta_paquete ON public.productosxcuenta USING btree (id_paquete);

CREATE INDEX ix_productosxcuenta_producto ON public.productosxcuenta USING btree (id_producto);

CREATE INDEX ix_productosxcuenta_promocion ON public.productosxcuenta USING btree (id_promocion);

CREATE INDEX ix_secciones_paquete_producto ON public.secciones_paquete USING btree (id_producto);

CREATE UNIQUE INDEX ux_categoria_nombre ON public.categoria USING btree (nombre_categoria);

CREATE UNIQUE INDEX ux_departamentos_nombre ON public.departamentos USING btree (nombre);

CREATE UNIQUE INDEX ux_empleado_usuario ON public.empleado USING btree (usuario);

CREATE UNIQUE INDEX ux_empresas_nombre ON public.empresas USING btree (nombrecorto);

CREATE UNIQUE INDEX ux_grupo_impresoras_nombre ON public.grupo_impresoras USING btree (nombre_grupo_impresoras);

CREATE UNIQUE INDEX ux_grupo_modificadores_nombre ON public.grupo_modificadores USING btree (nombre_grupo_modificadores);

CREATE UNIQUE INDEX ux_grupo_obsequios_nombre ON public.grupo_obsequios USING btree (nombre_gpo_obsequio);

CREATE UNIQUE INDEX ux_grupo_promocional_nombre ON public.grupo_promocional USING btree (nombre_gpo_promocional);

CREATE UNIQUE INDEX ux_grupo_trabajo_nombre ON public.grupo_trabajo USING btree (nombre_grupo_trabajo);

CREATE UNIQUE INDEX ux_impresora_nombre ON public.impresora USING btree (nombre_impresora);

CREATE UNIQUE INDEX ux_mensajes_mensaje ON public.mensajes USING btree (mensaje);

CREATE UNIQUE INDEX ux_menu_nombre ON public.menu USING btree (nombre_menu);

CREATE UNIQUE INDEX ux_modo_preparacion_nombre ON public.modo_preparacion USING btree (nombre_modo_preparacion);

CREATE UNIQUE INDEX ux_permisos_nombre ON public.permisos USING btree (nombre_permiso);

CREATE UNIQUE INDEX ux_producto_nombre ON public.producto USING btree (nombre_completo);

CREATE UNIQUE INDEX ux_promocion_nombre ON public.promocion USING btree (nombre_promocion);

CREATE UNIQUE INDEX ux_submenu_nombre ON public.submenu USING btree (nombre_submenu);

CREATE UNIQUE INDEX ux_terminal_nombre ON public.terminal USING btree (nombre_terminal);

CREATE UNIQUE INDEX ux_tipo_cortesia_nombre ON public.tipo_cortesia USING btree (nombre_tipo_cortesia);

CREATE UNIQUE INDEX ux_tipo_modificador_nombre ON public.tipo_modificador USING btree (nombre_tipo_modificador);

CREATE UNIQUE INDEX ux_tipo_pago_nombre ON public.tipo_pago USING btree (nombre_tipo_pago);

CREATE UNIQUE INDEX ux_tipos_anulacion_nombre ON public.tipos_anulacion USING btree (nombre_tipos_anulacion);

CREATE UNIQUE INDEX ux_tipos_impuesto_nombre ON public.tipos_impuesto USING btree (nombre_tipo_impuesto);

CREATE TRIGGER empleado_in_use BEFORE DELETE OR UPDATE OF id_empleado ON public.empleado FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('Id_Empleado', 'Comanda', 'ID_Empleado', 'ProductosXCuenta', 'Empleado_Anulacion');

CREATE TRIGGER modo_preparacion_in_use BEFORE DELETE OR UPDATE OF id_modo_preparacion ON public.modo_preparacion FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Modo_Preparacion', 'ProductosXCuenta', 'ID_Modo_Preparacion');

CREATE TRIGGER producto_in_use BEFORE DELETE OR UPDATE OF id_producto ON public.producto FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Producto', 'ProductosXCuenta', 'ID_Producto', 'ProductosXCuenta', 'ID_Paquete');

CREATE TRIGGER promocion_in_use BEFORE DELETE OR UPDATE OF id_promocion ON public.promocion FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Promocion', 'ProductosXCuenta', 'ID_Promocion');

CREATE TRIGGER tipo_cortesia_in_use BEFORE DELETE OR UPDATE OF id_tipo_cortesia ON public.tipo_cortesia FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Tipo_Cortesia', 'Cortesia', 'ID_Tipo_Cortesia');

CREATE TRIGGER tipo_modificador_in_use BEFORE DELETE OR UPDATE OF id_tipo_modificador ON public.tipo_modificador FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Tipo_Modificador', 'Modificador', 'ID_Tipo_Modificador');

CREATE TRIGGER tipo_pago_in_use BEFORE DELETE OR UPDATE OF id_tipo_pago ON public.tipo_pago FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Tipo_Pago', 'Pago', 'ID_Tipo_Pago');

CREATE TRIGGER tipos_anulacion_in_use BEFORE DELETE OR UPDATE OF id_tipo_anulacion ON public.tipos_anulacion FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Tipo_Anulacion', 'ProductosXCuenta', 'ID_Tipo_Anulacion');

CREATE TRIGGER tipos_impuesto_in_use BEFORE DELETE OR UPDATE OF id_tipo_impuesto ON public.tipos_impuesto FOR EACH ROW EXECUTE FUNCTION public.refuse_delete_in_use('ID_Tipo_Impuesto', 'ImpuestosXCuenta', 'ID_Tipo_Impuesto');

ALTER TABLE ONLY public.clientexcuenta
    ADD CONSTRAINT clientexcuenta_cvecliente_fkey FOREIGN KEY (cvecliente) REFERENCES public.cliente(cvecliente);

ALTER TABLE ONLY public.clientexcuenta
    ADD CONSTRAINT clientexcuenta_id_comanda_num_cuenta_fkey FOREIGN KEY (id_comanda, num_cuenta) REFERENCES public.cuenta(id_comanda, num_cuenta) ON DELETE CASCADE;

ALTER TABLE ONLY public.cortesia_autorizacion
    ADD CONSTRAINT cortesia_autorizacion_id_productosxcuenta_id_tipo_cortesia_fkey FOREIGN KEY (id_productosxcuenta, id_tipo_cortesia) REFERENCES public.cortesia(id_productosxcuenta, id_tipo_cortesia) ON DELETE CASCADE;

ALTER TABLE ONLY public.costosxempleado
    ADD CONSTRAINT costosxempleado_id_departamento_fkey FOREIGN KEY (id_departamento) REFERENCES public.departamentos(id_departamento);

ALTER TABLE ONLY public.detalle_gpo_obsequios
    ADD CONSTRAINT detalle_gpo_obsequios_id_grupo_obsequio_fkey FOREIGN KEY (id_grupo_obsequio) REFERENCES public.grupo_obsequios(id_grupo_obsequio);

ALTER TABLE ONLY public.detalle_gpo_obsequios
    ADD CONSTRAINT detalle_gpo_obsequios_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.detalle_gpo_promocional
    ADD CONSTRAINT detalle_gpo_promocional_id_grupo_promocional_fkey FOREIGN KEY (id_grupo_promocional) REFERENCES public.grupo_promocional(id_grupo_promocional);

ALTER TABLE ONLY public.detalle_gpo_promocional
    ADD CONSTRAINT detalle_gpo_promocional_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.detalle_promocion
    ADD CONSTRAINT detalle_promocion_id_grupo_obsequios_fkey FOREIGN KEY (id_grupo_obsequios) REFERENCES public.grupo_obsequios(id_grupo_obsequio);

ALTER TABLE ONLY public.detalle_promocion
    ADD CONSTRAINT detalle_promocion_id_grupo_promocional_fkey FOREIGN KEY (id_grupo_promocional) REFERENCES public.grupo_promocional(id_grupo_promocional);

ALTER TABLE ONLY public.detalle_promocion
    ADD CONSTRAINT detalle_promocion_id_promocion_fkey FOREIGN KEY (id_promocion) REFERENCES public.promocion(id_promocion);

ALTER TABLE ONLY public.empleadosxgrupo
    ADD CONSTRAINT empleadosxgrupo_id_empleado_fkey FOREIGN KEY (id_empleado) REFERENCES public.empleado(id_empleado);

ALTER TABLE ONLY public.empleadosxgrupo
    ADD CONSTRAINT empleadosxgrupo_id_grupo_trabajo_fkey FOREIGN KEY (id_grupo_trabajo) REFERENCES public.grupo_trabajo(id_grupo_trabajo);

ALTER TABLE ONLY public.horasxempleado
    ADD CONSTRAINT horasxempleado_id_departamento_fkey FOREIGN KEY (id_departamento) REFERENCES public.departamentos(id_departamento);

ALTER TABLE ONLY public.horasxempleado
    ADD CONSTRAINT horasxempleado_id_empleado_fkey FOREIGN KEY (id_empleado) REFERENCES public.empleado(id_empleado);

ALTER TABLE ONLY public.impresora
    ADD CONSTRAINT impresora_id_impresora_respaldo_fkey FOREIGN KEY (id_impresora_respaldo) REFERENCES public.impresora(id_impresora);

ALTER TABLE ONLY public.impresora
    ADD CONSTRAINT impresora_id_terminal_fkey FOREIGN KEY (id_terminal) REFERENCES public.terminal(id_terminal);

ALTER TABLE ONLY public.impresora
    ADD CONSTRAINT impresora_redirigido_fkey FOREIGN KEY (redirigido) REFERENCES public.impresora(id_impresora);

ALTER TABLE ONLY public.impresorasxgrupo
    ADD CONSTRAINT impresorasxgrupo_id_grupo_impresoras_fkey FOREIGN KEY (id_grupo_impresoras) REFERENCES public.grupo_impresoras(id_grupo_impresoras) ON DELETE CASCADE;

ALTER TABLE ONLY public.impresorasxgrupo
    ADD CONSTRAINT impresorasxgrupo_id_impresora_fkey FOREIGN KEY (id_impresora) REFERENCES public.impresora(id_impresora);

ALTER TABLE ONLY public.impuestosxproducto
    ADD CONSTRAINT impuestosxproducto_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.impuestosxproducto
    ADD CONSTRAINT impuestosxproducto_id_tipo_impuesto_fkey FOREIGN KEY (id_tipo_impuesto) REFERENCES public.tipos_impuesto(id_tipo_impuesto);

ALTER TABLE ONLY public.permisosxgrupo_trabajo
    ADD CONSTRAINT permisosxgrupo_trabajo_id_grupo_trabajo_fkey FOREIGN KEY (id_grupo_trabajo) REFERENCES public.grupo_trabajo(id_grupo_trabajo);

ALTER TABLE ONLY public.permisosxgrupo_trabajo
    ADD CONSTRAINT permisosxgrupo_trabajo_id_permiso_fkey FOREIGN KEY (id_permiso) REFERENCES public.permisos(id_permiso);

ALTER TABLE ONLY public.porcentajextipo_impuesto
    ADD CONSTRAINT porcentajextipo_impuesto_id_tipo_impuesto_fkey FOREIGN KEY (id_tipo_impuesto) REFERENCES public.tipos_impuesto(id_tipo_impuesto);

ALTER TABLE ONLY public.preciosxmenu
    ADD CONSTRAINT preciosxmenu_id_menu_fkey FOREIGN KEY (id_menu) REFERENCES public.menu(id_menu);

ALTER TABLE ONLY public.preciosxmenu
    ADD CONSTRAINT preciosxmenu_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.producto
    ADD CONSTRAINT producto_id_categoria_fkey FOREIGN KEY (id_categoria) REFERENCES public.categoria(id_categoria);

ALTER TABLE ONLY public.producto
    ADD CONSTRAINT producto_id_grupo_impresoras_fkey FOREIGN KEY (id_grupo_impresoras) REFERENCES public.grupo_impresoras(id_grupo_impresoras);

ALTER TABLE ONLY public.producto
    ADD CONSTRAINT producto_id_grupo_modificadores_fkey FOREIGN KEY (id_grupo_modificadores) REFERENCES public.grupo_modificadores(id_grupo_modificadores);

ALTER TABLE ONLY public.productosxseccion
    ADD CONSTRAINT productosxseccion_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.productosxseccion
    ADD CONSTRAINT productosxseccion_id_seccion_paquete_fkey FOREIGN KEY (id_seccion_paquete) REFERENCES public.secciones_paquete(id_seccion_paquete) ON DELETE CASCADE;

ALTER TABLE ONLY public.productosxsubmenu
    ADD CONSTRAINT productosxsubmenu_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.productosxsubmenu
    ADD CONSTRAINT productosxsubmenu_id_submenu_fkey FOREIGN KEY (id_submenu) REFERENCES public.submenu(id_submenu);

ALTER TABLE ONLY public.productoxtipo_cortesia
    ADD CONSTRAINT productoxtipo_cortesia_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.productoxtipo_cortesia
    ADD CONSTRAINT productoxtipo_cortesia_id_tipo_cortesia_fkey FOREIGN KEY (id_tipo_cortesia) REFERENCES public.tipo_cortesia(id_tipo_cortesia);

ALTER TABLE ONLY public.secciones_paquete
    ADD CONSTRAINT secciones_paquete_id_producto_fkey FOREIGN KEY (id_producto) REFERENCES public.producto(id_producto);

ALTER TABLE ONLY public.submenuxmenu
    ADD CONSTRAINT submenuxmenu_id_menu_fkey FOREIGN KEY (id_menu) REFERENCES public.menu(id_menu);

ALTER TABLE ONLY public.submenuxmenu
    ADD CONSTRAINT submenuxmenu_id_submenu_fkey FOREIGN KEY (id_submenu) REFERENCES public.submenu(id_submenu);

ALTER TABLE ONLY public.terminal
    ADD CONSTRAINT terminal_id_menu_fkey FOREIGN KEY (id_menu) REFERENCES public.menu(id_menu);

ALTER TABLE ONLY public.tiposxgrupo_modificadores
    ADD CONSTRAINT tiposxgrupo_modificadores_id_grupo_modificadores_fkey FOREIGN KEY (id_grupo_modificadores) REFERENCES public.grupo_modificadores(id_grupo_modificadores);

ALTER TABLE ONLY public.tiposxgrupo_modificadores
    ADD CONSTRAINT tiposxgrupo_modificadores_id_tipo_modificador_fkey FOREIGN KEY (id_tipo_modificador) REFERENCES public.tipo_modificador(id_tipo_modificador);

ALTER TABLE ONLY public.transaccionesxterminal
    ADD CONSTRAINT transaccionesxterminal_id_terminal_fkey FOREIGN KEY (id_terminal) REFERENCES public.terminal(id_terminal);

ALTER TABLE ONLY public.transaccionesxterminal
    ADD CONSTRAINT transaccionesxterminal_id_transaccion_fkey FOREIGN KEY (id_transaccion) REFERENCES public.transacciones(id_transaccion);

-- PostgreSQL database dump complete


