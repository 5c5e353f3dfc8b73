-- The rights the site gave other roles on the program's views and functions, given again once the
-- upgrade has made them again (run by scripts/dbupgrade as the administrator, after
-- privileges.sql; psql variable site_grants, from upgrade-check.sql). Only the rights to read and
-- to run are given again (privileges.sql keeps no other right of another role's on the program's
-- objects): any other is named in a warning, as taken. A view or function this version no longer
-- makes is named in a warning.
SELECT set_config('kavro.site_grants', :'site_grants', true) \g /dev/null
SELECT CASE WHEN exists AND kept THEN stmt END,
       CASE WHEN NOT exists THEN
           format('DO $w$ BEGIN RAISE WARNING %L; END $w$',
                  format('%s is no longer made by this version: its grant was not given again (%s)', object, stmt))
            WHEN NOT kept THEN
           format('DO $w$ BEGIN RAISE WARNING %L; END $w$',
                  format('a right on %s was taken, not given again: it lets code run in the program''s sessions or could stop them (%s)', object, stmt)) END
FROM (SELECT split_part(l, E'\t', 2) AS object, split_part(l, E'\t', 3) AS stmt,
             split_part(split_part(l, E'\t', 3), ' ', 2) IN ('SELECT', 'EXECUTE') AS kept,
             CASE split_part(l, E'\t', 1) WHEN 'f' THEN to_regprocedure(split_part(l, E'\t', 2)) IS NOT NULL
                                          ELSE to_regclass(split_part(l, E'\t', 2)) IS NOT NULL END AS exists
      FROM unnest(string_to_array(current_setting('kavro.site_grants'), E'\n')) AS l WHERE l <> '') g \gexec
