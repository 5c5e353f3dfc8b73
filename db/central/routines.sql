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
