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

-- Borrar_Login_Empleado: the employees window calls it, with the user name as a bound value, after
-- an employee's row is deleted, so that the employee's database login goes with it. It drops the
-- roles named as the user name (in any letter case) that are direct members of the employee group
-- role (the setting kavro.grupo_empleados, fixed on the function by privileges.sql), never a
-- superuser and never the caller's own login. It returns the number of roles dropped: 0 when no
-- role has that name; a role of that name that may not be dropped is refused with an error.
-- It runs with the rights of its owner (privileges.sql makes it the role that may drop roles);
-- only the program's login may execute it.
CREATE FUNCTION Borrar_Login_Empleado(p_usuario text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET kavro.grupo_empleados = 'kavro_employees' AS $$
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
REVOKE EXECUTE ON FUNCTION Borrar_Login_Empleado(text) FROM PUBLIC;
