-- The rights the site gave other roles on the program's views and functions, and on the views'
-- columns, given again once the upgrade has made them again (run by scripts/dbupgrade as the
-- administrator, after privileges.sql; psql variable site_grants, from upgrade-check.sql). Only
-- the rights to read and to run are given again (privileges.sql keeps no other right of another
-- role's on the program's objects): any other is named in a warning, as taken. A view, function
-- or column of a view this version no longer makes is named in a warning.
SELECT set_config('kavro.site_grants', :'site_grants', true) \g /dev/null
SELECT CASE WHEN exists AND kept THEN stmt END,
       CASE WHEN NOT exists THEN
           format('DO $w$ BEGIN RAISE WARNING %L; END $w$',
                  format('%s is no longer made by this version: its grant was not given again (%s)',
                         CASE WHEN col <> '' THEN format('column %I of %s', col, object) ELSE object END, stmt))
            WHEN NOT kept THEN
           format('DO $w$ BEGIN RAISE WARNING %L; END $w$',
                  format('a right on %s was taken, not given again: it lets code run in the program''s sessions or could stop them (%s)', object, stmt)) END
FROM (SELECT object, stmt, col, kept,
             CASE code WHEN 'f' THEN to_regprocedure(object) IS NOT NULL
                       ELSE to_regclass(object) IS NOT NULL
                            AND (col = '' OR EXISTS (SELECT FROM pg_attribute a WHERE a.attrelid = to_regclass(object)
                                                                             AND a.attname = col AND a.attnum > 0 AND NOT a.attisdropped)) END AS exists
      FROM (SELECT split_part(l, E'\t', 1) AS code, split_part(l, E'\t', 2) AS object, split_part(l, E'\t', 3) AS stmt,
                   split_part(l, E'\t', 4) AS col, split_part(split_part(l, E'\t', 3), ' ', 2) IN ('SELECT', 'EXECUTE') AS kept
            FROM unnest(string_to_array(current_setting('kavro.site_grants'), E'\n')) AS l WHERE l <> '') s) g \gexec
