-- Nobody but the owner role and the superusers can make objects in the schema public, where the
-- program's objects are and where the owner role's work finds names, while the script runs (run
-- as the administrator by every script first of all, before any statement that names anything of
-- the database's; psql variable owner). A role that could make a function or operator there (one
-- that matches a call of the script's better than the system catalog's, such as
-- public.convert_from(bytea, text) or public.||(boolean, text)) a moment after any check would
-- have it run in the script's session with the owner role's or the administrator's rights; so,
-- as PostgreSQL advises for a schema public shared with others, such a database is refused, named
-- with the statements that close it, with nothing changed:
--   * a role that is neither a superuser nor the owner role holds CREATE on the schema, or PUBLIC
--     does (every role; PostgreSQL 14 and earlier gave it so to every new database);
--   * the schema, or the database (which owns the schema public where PostgreSQL 15 and later made
--     it, through pg_database_owner, and whose owner may make schemas), belongs to such a role.
-- Only a superuser, or one of those, can change this while the script runs. A role with CREATE on
-- the database may still make a trusted extension (pg_trgm, intarray) in the schema public, whose
-- script the server runs as a superuser: nobody can make an extension while the script runs (the
-- catalog of extensions is held until its end), and one that a role made there before is named by
-- identity.sql with the statement that drops it. The owner role is the
-- one the script found (scripts/dbroles); that nobody logs in as it and no role is a member of it
-- is checked next (role-check.sql), before any statement meets the schema. (On PostgreSQL 15
-- and earlier a role with CREATEROLE may make itself a member of any role that is not a
-- superuser, the owner role among them: such a role is as trusted as a superuser.)
SET search_path = pg_catalog, pg_temp;
LOCK TABLE pg_catalog.pg_extension IN SHARE ROW EXCLUSIVE MODE;
SELECT set_config('kavro.role_owner', :'owner', true) \g /dev/null
-- The database's own settings (ALTER DATABASE ... SET), each with its name as a RESET takes it, and
-- whether a role that is not a superuser may have made it (anyones: a setting any role may set, or
-- a name the server does not know); read here and by prepare.sql.
CREATE TEMPORARY VIEW kavro_settings AS
SELECT x.setting, x.lower_name,
       CASE WHEN x.lower_name ~ '^[a-z_][a-z0-9_$]*(\.[a-z_][a-z0-9_$]*)?$' THEN x.lower_name
            ELSE pg_catalog.quote_ident(pg_catalog.split_part(x.setting, '=', 1)) END AS name,
       NOT EXISTS (SELECT FROM pg_catalog.pg_settings g WHERE g.name = x.lower_name AND g.context <> 'user') AS anyones
FROM (SELECT c AS setting, pg_catalog.lower(pg_catalog.split_part(c, '=', 1)) AS lower_name
      FROM pg_catalog.pg_db_role_setting s CROSS JOIN LATERAL pg_catalog.unnest(s.setconfig) c
      WHERE s.setdatabase = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database())
        AND s.setrole = 0) x;
DO $$
DECLARE
    db oid := (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database());
    db_owner oid := (SELECT d.datdba FROM pg_catalog.pg_database d WHERE d.oid = db);
    owner_role oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = pg_catalog.current_setting('kavro.role_owner'));
    -- pg_database_owner, where the server has it (PostgreSQL 14 and later)
    db_owner_group oid := pg_catalog.to_regrole('pg_database_owner');
    found text;
    undo text;
BEGIN
    WITH trusted AS (
        SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolsuper OR r.oid = owner_role
    ), writer AS (
        -- the database's owner, and the settings the database carries that that role could have
        -- made (ALTER DATABASE ... SET of a setting any role may set: its role, read-only default,
        -- quoting...): each cleared by its own statement, with the owner (a setting only a
        -- superuser may make, such as log_min_duration_statement, is the administrator's, and kept)
        SELECT 1 AS n, pg_catalog.format('the database belongs to %I%s', pg_catalog.pg_get_userbyid(db_owner),
                                         (SELECT ' and carries settings that role could have made (' || pg_catalog.string_agg(m.setting, ', ' ORDER BY m.setting) || ')'
                                          FROM pg_temp.kavro_settings m WHERE m.anyones)) AS what,
               COALESCE((SELECT pg_catalog.string_agg(pg_catalog.format('ALTER DATABASE %I RESET %s; ', pg_catalog.current_database(), m.name), '' ORDER BY m.setting)
                         FROM pg_temp.kavro_settings m WHERE m.anyones), '')
               || pg_catalog.format('ALTER DATABASE %I OWNER TO %I;', pg_catalog.current_database(), session_user) AS statement
        WHERE db_owner NOT IN (SELECT oid FROM trusted)
        UNION ALL
        -- the schema's owner (pg_database_owner: the database's, above)
        SELECT 2, pg_catalog.format('the schema public belongs to %I', pg_catalog.pg_get_userbyid(n.nspowner)),
               pg_catalog.format('ALTER SCHEMA public OWNER TO %I;', session_user)
        FROM pg_catalog.pg_namespace n
        WHERE n.nspname = 'public' AND n.nspowner IS DISTINCT FROM db_owner_group AND n.nspowner NOT IN (SELECT oid FROM trusted)
        UNION ALL
        -- CREATE granted on the schema (to pg_database_owner: the database's owner, above)
        SELECT 3, CASE WHEN a.grantee = 0 THEN 'PUBLIC (every role) holds CREATE on the schema public'
                       ELSE pg_catalog.format('%I holds CREATE on the schema public', pg_catalog.pg_get_userbyid(a.grantee)) END,
               pg_catalog.format('REVOKE CREATE ON SCHEMA public FROM %s CASCADE;',
                                 CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_catalog.quote_ident(pg_catalog.pg_get_userbyid(a.grantee)) END)
        FROM pg_catalog.pg_namespace n CROSS JOIN LATERAL pg_catalog.aclexplode(n.nspacl) a
        WHERE n.nspname = 'public' AND a.privilege_type = 'CREATE'
          AND a.grantee IS DISTINCT FROM db_owner_group AND a.grantee NOT IN (SELECT oid FROM trusted)
    )
    SELECT pg_catalog.string_agg(w.what, '; ' ORDER BY w.n, w.what), pg_catalog.string_agg(w.statement, ' ' ORDER BY w.n, w.what)
    INTO found, undo
    FROM writer w;
    IF found IS NOT NULL THEN
        RAISE EXCEPTION 'database %: roles other than the superusers and the program''s owner role % can make objects in the schema public, where the script finds the names of what it runs: %; nothing was changed',
            pg_catalog.current_database(), pg_catalog.current_setting('kavro.role_owner'), found
            USING HINT = pg_catalog.format('A function or operator made there while the script runs could run in its place with its rights. As the administrator, in this database: %s -c %s Then run the script again (the site''s roles keep what they made there; make their new objects in schemas of their own).%s',
                                           COALESCE(pg_catalog.current_setting('kavro.psql', true), 'psql'),
                                           '''' || pg_catalog.replace(undo, '''', '''\''''') || '''',
                                           CASE WHEN undo LIKE '%OWNER TO%' THEN ' Until the script has run, the program''s login cannot connect to the database: the stations cannot log in.' ELSE '' END);
    END IF;
END
$$;
