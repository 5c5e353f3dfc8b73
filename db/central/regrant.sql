-- The rights the site gave other roles on the program's views and functions, and on the views'
-- columns, given again once the upgrade has made them again (run by scripts/dbupgrade as the
-- administrator, after privileges.sql; the temporary table kavro_site_grants, from
-- upgrade-check.sql). Only the rights to read and to run are given again (privileges.sql keeps no
-- other right of another role's on the program's objects): any other is named in a warning, as
-- taken. A view, function or column of a view this version no longer makes is named in a
-- warning. The roles' names are values throughout: quoted as names in the statements that grant,
-- and passed to the warnings as their arguments, never as part of a text that is run.
SET search_path = pg_catalog, pg_temp;
DO $$
DECLARE
    g record;
    statement text;
BEGIN
    FOR g IN
        SELECT s.code, s.object, s.privilege, s.grantee, s.grantable, s.col, s.privilege IN ('SELECT', 'EXECUTE') AS kept,
               CASE s.code WHEN 'f' THEN pg_catalog.to_regprocedure(s.object) IS NOT NULL
                           ELSE pg_catalog.to_regclass(s.object) IS NOT NULL
                                AND (s.col IS NULL OR EXISTS (SELECT FROM pg_catalog.pg_attribute a
                                                              WHERE a.attrelid = pg_catalog.to_regclass(s.object)
                                                                AND a.attname = s.col AND a.attnum > 0 AND NOT a.attisdropped)) END AS present
        FROM pg_temp.kavro_site_grants s
        ORDER BY s.object, s.col NULLS FIRST, s.grantee, s.privilege
    LOOP
        statement := CASE WHEN g.col IS NULL
                          THEN pg_catalog.format('GRANT %s ON %s %s TO %I', g.privilege,
                                                 CASE g.code WHEN 'f' THEN 'FUNCTION' ELSE 'TABLE' END, g.object, g.grantee)
                          ELSE pg_catalog.format('GRANT %s (%I) ON TABLE %s TO %I', g.privilege, g.col, g.object, g.grantee) END
                     || CASE WHEN g.grantable THEN ' WITH GRANT OPTION' ELSE '' END;
        IF NOT g.present THEN
            RAISE WARNING '%', pg_catalog.format('%s is no longer made by this version: its grant was not given again (%s)',
                                                 CASE WHEN g.col IS NOT NULL THEN pg_catalog.format('column %I of %s', g.col, g.object)
                                                      ELSE g.object END, statement);
        ELSIF NOT g.kept THEN
            RAISE WARNING '%', pg_catalog.format('a right on %s was taken, not given again: it lets code run in the program''s sessions or could stop them (%s)',
                                                 g.object, statement);
        ELSE
            EXECUTE statement;
        END IF;
    END LOOP;
END
$$;
