-- The function that drops an employee's database login (run as a superuser after routines.sql;
-- safe to run again: scripts/run puts it into a demo database made by an earlier set-up, and
-- privileges.sql then gives it its owner and rights).

-- Borrar_Login_Empleado: the employees window calls it, with the user name as a bound value, after
-- an employee's row is deleted, so that the employee's database login goes with it. It drops the
-- role named exactly as the user name; only when no role has that exact name, the one role whose
-- name matches in another letter case (none when several do). The role must be a direct member of
-- the employee group role (the setting kavro.grupo_empleados, fixed on the function by
-- privileges.sql), never a superuser and never the caller's own login. It returns the number of
-- roles dropped: 0 when no role has that name; a role of that name that may not be dropped, or
-- several that differ only in letter case, are refused with an error.
-- It runs with the rights of its owner (privileges.sql makes it the role that may drop roles);
-- only the program's login may execute it.
CREATE OR REPLACE FUNCTION public.Borrar_Login_Empleado(p_usuario text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
SET kavro.grupo_empleados = 'kavro_employees' AS $$
DECLARE
    grupo text := current_setting('kavro.grupo_empleados', true);
    nombre name;
    protegido boolean;
BEGIN
    IF p_usuario IS NULL OR p_usuario = '' THEN
        RETURN 0;
    END IF;
    SELECT m.rolname INTO nombre FROM pg_roles m WHERE m.rolname = p_usuario;
    IF nombre IS NULL THEN
        IF (SELECT COUNT(*) FROM pg_roles m WHERE lower(m.rolname) = lower(p_usuario)) > 1 THEN
            RAISE EXCEPTION 'Hay varios usuarios de la base de datos llamados % en distintas mayúsculas; no se eliminó ninguno', p_usuario;
        END IF;
        SELECT m.rolname INTO nombre FROM pg_roles m WHERE lower(m.rolname) = lower(p_usuario);
        IF nombre IS NULL THEN
            RETURN 0;
        END IF;
    END IF;
    SELECT m.rolsuper
             OR m.rolname = session_user
             OR m.rolname = current_user
             OR NOT EXISTS (SELECT FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid
                             WHERE a.member = m.oid AND g.rolname = grupo)
      INTO protegido
      FROM pg_roles m WHERE m.rolname = nombre;
    IF protegido THEN
        RAISE EXCEPTION 'El usuario % no es un usuario de empleado que se pueda eliminar', nombre;
    END IF;
    EXECUTE format('DROP ROLE %I', nombre);
    RETURN 1;
END
$$;
REVOKE EXECUTE ON FUNCTION public.Borrar_Login_Empleado(text) FROM PUBLIC;
