-- The rights the site gave other roles on the program's views and functions, and on the views'
-- columns, given again once the upgrade has made them again (run by scripts/dbupgrade as the
-- administrator, after privileges.sql; the temporary table kavro_site_grants, from
-- upgrade-check.sql). Only the rights to read and to run are given again (privileges.sql keeps no
-- other right of another role's on the program's objects): any other is named in a warning, as
-- taken. A view, function or column of a view this version no longer makes is named in a
-- warning. Each right is given again by the role that gave it: the owner's first, then those a
-- role passed on through its grant option (granted as that role, once it holds the option again),
-- so that a later REVOKE ... CASCADE from that role still takes what it passed on; a right whose
-- giver no longer holds the option (it was not given again) is given as the owner's, and named.
-- The roles' names are values throughout: quoted as names in the statements that grant, and
-- passed to the warnings as their arguments, never as part of a text that is run.
SET search_path = pg_catalog, pg_temp;
DO $$
DECLARE
    g record;
    pending integer[];
    given integer[] := '{}';
    progress boolean := true;
BEGIN
    CREATE TEMPORARY TABLE kavro_regrant AS
        SELECT pg_catalog.row_number() OVER (ORDER BY s.object, s.col NULLS FIRST, s.grantee, s.privilege)::integer AS n, s.*,
               s.privilege IN ('SELECT', 'EXECUTE') AS kept,
               CASE WHEN s.col IS NULL
                    THEN pg_catalog.format('GRANT %s ON %s %s TO %I', s.privilege, CASE s.code WHEN 'f' THEN 'FUNCTION' ELSE 'TABLE' END,
                                           s.object, s.grantee)
                    ELSE pg_catalog.format('GRANT %s (%I) ON TABLE %s TO %I', s.privilege, s.col, s.object, s.grantee) END
               || CASE WHEN s.grantable THEN ' WITH GRANT OPTION' ELSE '' END AS stmt,
               CASE s.code WHEN 'f' THEN pg_catalog.to_regprocedure(s.object) IS NOT NULL
                           ELSE pg_catalog.to_regclass(s.object) IS NOT NULL
                                AND (s.col IS NULL OR EXISTS (SELECT FROM pg_catalog.pg_attribute a
                                                              WHERE a.attrelid = pg_catalog.to_regclass(s.object)
                                                                AND a.attname = s.col AND a.attnum > 0 AND NOT a.attisdropped)) END AS present
        FROM pg_temp.kavro_site_grants s;
    FOR g IN SELECT * FROM pg_temp.kavro_regrant r WHERE NOT (r.present AND r.kept) ORDER BY r.n LOOP
        IF NOT g.present THEN
            RAISE WARNING '%', pg_catalog.format('%s is no longer made by this version: its grant was not given again (%s)',
                                                 CASE WHEN g.col IS NOT NULL THEN pg_catalog.format('column %I of %s', g.col, g.object)
                                                      ELSE g.object END, g.stmt);
        ELSE
            RAISE WARNING '%', pg_catalog.format('a right on %s was taken, not given again: it lets code run in the program''s sessions or could stop them (%s)',
                                                 g.object, g.stmt);
        END IF;
    END LOOP;
    pending := ARRAY(SELECT r.n FROM pg_temp.kavro_regrant r WHERE r.present AND r.kept ORDER BY r.n);
    -- the owner's grants, then, pass after pass, those whose giver holds the option again
    WHILE progress LOOP
        progress := false;
        FOR g IN SELECT * FROM pg_temp.kavro_regrant r WHERE r.n = ANY (pending) AND NOT r.n = ANY (given) ORDER BY r.n LOOP
            IF g.by_owner
               OR (g.code = 'f' AND pg_catalog.has_function_privilege(g.grantor, pg_catalog.to_regprocedure(g.object), g.privilege || ' WITH GRANT OPTION'))
               OR (g.code = 'r' AND g.col IS NULL AND pg_catalog.has_table_privilege(g.grantor, pg_catalog.to_regclass(g.object), g.privilege || ' WITH GRANT OPTION'))
               OR (g.code = 'r' AND g.col IS NOT NULL
                   AND pg_catalog.has_column_privilege(g.grantor, pg_catalog.to_regclass(g.object), g.col::text, g.privilege || ' WITH GRANT OPTION')) THEN
                IF NOT g.by_owner THEN
                    EXECUTE pg_catalog.format('SET LOCAL ROLE %I', g.grantor);
                END IF;
                EXECUTE g.stmt;
                RESET ROLE;
                given := given || g.n;
                progress := true;
            END IF;
        END LOOP;
    END LOOP;
    -- what a role passed on that it can pass on no longer: given as the owner's, and named
    FOR g IN SELECT * FROM pg_temp.kavro_regrant r WHERE r.n = ANY (pending) AND NOT r.n = ANY (given) ORDER BY r.n LOOP
        EXECUTE g.stmt;
        RAISE WARNING '%', pg_catalog.format('a right %s had passed on through its grant option, which it no longer holds, was given again as the owner''s (%s)',
                                             g.grantor, g.stmt);
    END LOOP;
    DROP TABLE pg_temp.kavro_regrant;
END
$$;
