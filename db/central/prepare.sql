-- Before the program's objects are made or changed (run as the administrator, after roles.sql;
-- psql variables owner, app and program_settings (default none), the settings the program's connections fix in
-- their own options): the extension the tables need, made by the administrator; the settings the
-- program's login and the owner role carry of their own (ALTER ROLE ... SET, also IN DATABASE,
-- which would steer every later session of theirs) cleared; and the owner role's right to make its
-- objects in the schema public. The login's statements get a bound on the temporary files they
-- write (temp_file_limit, 2GB): a setting only a superuser may change, so the login can neither
-- raise nor clear it (its own RESET ALL keeps it).
-- The database's own settings (ALTER DATABASE ... SET) are its owner's. None of them changes what
-- the scripts' statements do, nor what the program's do: both connections give every setting
-- they rely on in their own options, which win over the database's (scripts/dbroles,
-- src/centraldb/DbConnection.cpp). While the database belongs to the administrator they are the
-- administrator's and stay as they are; those of the settings the program's connections fix are
-- named, as they still steer every other session (a report tool, psql). A database that belongs to
-- the owner role (an earlier set-up gave it so; privileges.sql gives it back to the administrator)
-- may carry settings that role made: those any role may set (a setting only a superuser may make,
-- such as log_min_duration_statement, is the administrator's and stays) are cleared here, each by
-- its name, and named. One that belongs to any
-- other role that is not a superuser (the login, once) stopped the script before (schema-check.sql),
-- whose hint clears its settings with its owner.
CREATE EXTENSION IF NOT EXISTS citext WITH SCHEMA public;
\if :{?program_settings} \else \set program_settings '{}' \endif
SELECT set_config('kavro.program_settings', :'program_settings', true), set_config('kavro.role_owner', :'owner', true),
       set_config('kavro.role_app', :'app', true) \g /dev/null
DO $$
DECLARE
    db oid := (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database());
    theirs boolean := (SELECT pg_catalog.pg_get_userbyid(d.datdba) IN (current_setting('kavro.role_owner'), current_setting('kavro.role_app'))
                       FROM pg_catalog.pg_database d WHERE d.oid = db);
    found text;
    undo text;
BEGIN
    -- the settings named, with the RESET that clears each: on a database of the program's roles,
    -- those a role that is not a superuser could have made (kavro_settings_made, schema-check.sql);
    -- on the administrator's, those the program's connections fix
    SELECT string_agg(m.setting, ', ' ORDER BY m.setting),
           string_agg(format('ALTER DATABASE %I RESET %s;', pg_catalog.current_database(), m.name), ' ' ORDER BY m.setting)
    INTO found, undo
    FROM pg_temp.kavro_settings m
    WHERE CASE WHEN theirs THEN m.anyones
               ELSE m.lower_name IN (SELECT pg_catalog.lower(p) FROM pg_catalog.unnest(current_setting('kavro.program_settings')::text[]) p) END;
    IF theirs AND found IS NOT NULL THEN
        EXECUTE undo;
        RAISE WARNING 'database % belonged to a role of the program: the settings it carried that that role could have made were cleared (%): %',
            pg_catalog.current_database(), undo, found;
    ELSIF found IS NOT NULL THEN
        RAISE WARNING 'database % carries settings of its own that change what the program computes: %; the program''s connections fix their own, other sessions (a report tool, psql) follow these. To remove them, as the administrator, in this database: % -c %',
            pg_catalog.current_database(), found, COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
            '''' || pg_catalog.replace(undo, '''', '''\''''') || '''';
    END IF;
END
$$;
SELECT format('ALTER ROLE %I RESET ALL', r), format('ALTER ROLE %I IN DATABASE %I RESET ALL', r, current_database())
FROM unnest(ARRAY[:'app', :'owner']) AS r \gexec
ALTER ROLE :"app" SET temp_file_limit = '2GB';
SELECT format('GRANT USAGE, CREATE ON SCHEMA public TO %I', :'owner') \gexec
