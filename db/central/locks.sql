-- The scripts take the program's tables and views first (run as the administrator after
-- expected.sql, before anything is compared or changed; psql variable lockmode: ACCESS EXCLUSIVE
-- for the upgrade, the default; dbgrants and dbpasswords take SHARE UPDATE EXCLUSIVE, which lets
-- the program read and write rows but lets nobody make a trigger, rule, policy or default on them
-- until the script ends). Only the program's, found by what they are (kavro_expected): a site's
-- own tables and views (also those on the program's tables, whose owners PostgreSQL would check
-- for the right to take what they read) are neither taken nor read through. Each wait lasts at
-- most lock_timeout (30s unless the caller's PGOPTIONS or KAVRO_LOCK_TIMEOUT say otherwise), so
-- that the script never waits without end behind a transaction left open while every session of
-- the program waits behind it: when a wait runs out it stops, changes nothing, and names the
-- sessions that hold or wait for those tables (process, user, program and since when; a prepared
-- transaction by its name), so that the administrator can close them.
-- Once the tables are taken (nobody can give a table away meanwhile), every object of the program
-- (table, view, sequence, function, type, and a function an earlier version made that an upgrade
-- drops) must belong to the owner role (the login-dropping function to the dropper role): one of
-- another role, which could change it at any moment or has had the chance to, is noted with its
-- owner and the statement that gives it back (in kavro_owners: identity.sql names it with all else
-- it finds, and the script stops with nothing changed). One of a superuser (a database restored
-- without its owners, or an earlier version's) is the administrator's: privileges.sql gives it to
-- the owner role and names it. Then the views are taken, each with the rights of its owner over
-- what it reads, as PostgreSQL takes a view: a view whose owner may not take what it reads (a view
-- changed to read what is not the program's) is noted too.
\if :{?lockmode} \else \set lockmode 'ACCESS EXCLUSIVE' \endif
\if :{?old_functions} \else \set old_functions '{}' \endif
SELECT set_config('kavro.lockmode', :'lockmode', false), set_config('kavro.old_functions', :'old_functions', false) \g /dev/null
DROP TABLE IF EXISTS pg_temp.kavro_owners;
CREATE TEMPORARY TABLE kavro_owners (d text);
DO $$
DECLARE
    owner_role oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.role_owner'));
    dropper_role oid := (SELECT r.oid FROM pg_catalog.pg_roles r WHERE r.rolname = current_setting('kavro.role_dropper'));
    tables text;
    v record;
    holders text;
BEGIN
    SELECT string_agg(c.oid::regclass::text, ', ' ORDER BY c.relname) INTO tables
    FROM pg_temp.kavro_expected e JOIN pg_catalog.pg_class c ON c.oid = CASE WHEN e.kind = 'relation' THEN pg_catalog.to_regclass(e.identity) END
    WHERE e.kind = 'relation' AND c.relkind IN ('r', 'p', 'm');
    IF tables IS NOT NULL THEN
        EXECUTE 'LOCK TABLE ' || tables || ' IN ' || current_setting('kavro.lockmode') || ' MODE';
    END IF;

    INSERT INTO pg_temp.kavro_owners
    SELECT format('%s %s (belongs to %s, not to the program''s role: ALTER %s %s OWNER TO %I)', o.kind, o.identity,
                  pg_catalog.pg_get_userbyid(o.own), o.statement, o.identity,
                  CASE WHEN o.by_dropper THEN current_setting('kavro.role_dropper') ELSE current_setting('kavro.role_owner') END)
    FROM (SELECT 'relation' AS kind, e.identity, c.relowner AS own,
                 CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END AS statement,
                 false AS by_dropper
          FROM pg_temp.kavro_expected e JOIN pg_catalog.pg_class c ON c.oid = CASE WHEN e.kind = 'relation' THEN pg_catalog.to_regclass(e.identity) END
          WHERE e.kind = 'relation'
          UNION ALL
          SELECT 'function', e.identity, p.proowner, 'ROUTINE', e.identity = 'public.borrar_login_empleado(text)'
          FROM pg_temp.kavro_expected e JOIN pg_catalog.pg_proc p ON p.oid = CASE WHEN e.kind = 'function' THEN pg_catalog.to_regprocedure(e.identity) END
          WHERE e.kind = 'function'
          UNION ALL
          SELECT 'function', p.oid::regprocedure::text, p.proowner, 'ROUTINE', false
          FROM pg_catalog.pg_proc p
          WHERE p.pronamespace = 'public'::regnamespace AND p.proname::text = ANY (current_setting('kavro.old_functions')::text[])
            AND NOT EXISTS (SELECT FROM pg_temp.kavro_expected e WHERE e.kind = 'function' AND e.identity = p.oid::regprocedure::text)
            AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass
                                                                AND d.objid = p.oid AND d.deptype = 'e')
          UNION ALL
          SELECT 'type', e.identity, t.typowner, 'TYPE', false
          FROM pg_temp.kavro_expected e JOIN pg_catalog.pg_type t ON t.oid = CASE WHEN e.kind = 'type' THEN pg_catalog.to_regtype(e.identity) END
          WHERE e.kind = 'type') o
    WHERE o.own IS DISTINCT FROM CASE WHEN o.by_dropper THEN dropper_role ELSE owner_role END
      AND NOT (SELECT r.rolsuper FROM pg_catalog.pg_roles r WHERE r.oid = o.own);
    -- (named by identity.sql with all else it finds; the script stops there, so the views are not
    -- taken then)
    IF EXISTS (SELECT FROM pg_temp.kavro_owners) THEN
        RETURN;
    END IF;

    FOR v IN
        SELECT c.oid::regclass AS rel, c.relowner
        FROM pg_temp.kavro_expected e JOIN pg_catalog.pg_class c ON c.oid = CASE WHEN e.kind = 'relation' THEN pg_catalog.to_regclass(e.identity) END
        WHERE e.kind = 'relation' AND c.relkind = 'v'
        ORDER BY c.relname
    LOOP
        BEGIN
            EXECUTE format('LOCK TABLE %s IN %s MODE', v.rel, current_setting('kavro.lockmode'));
        EXCEPTION WHEN insufficient_privilege THEN
            INSERT INTO pg_temp.kavro_owners
            VALUES (format('relation %s (a view of %s that reads what its owner may not take: db/central''s views read only the program''s tables)',
                           v.rel, pg_catalog.pg_get_userbyid(v.relowner)));
        END;
    END LOOP;
EXCEPTION WHEN lock_not_available THEN
    SELECT string_agg(h, '; ' ORDER BY h) INTO holders FROM (
        SELECT DISTINCT format('process %s, user %s, program "%s", since %s', a.pid, a.usename, a.application_name,
                               to_char(COALESCE(a.xact_start, a.backend_start), 'YYYY-MM-DD HH24:MI:SS')) AS h
        FROM pg_catalog.pg_stat_activity a JOIN pg_catalog.pg_locks l ON l.pid = a.pid
        WHERE a.pid <> pg_catalog.pg_backend_pid()
          AND l.relation IN (SELECT pg_catalog.to_regclass(e.identity) FROM pg_temp.kavro_expected e WHERE e.kind = 'relation')
          AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database())
        UNION
        SELECT DISTINCT format('prepared transaction %L, user %s, since %s', p.gid, p.owner, to_char(p.prepared, 'YYYY-MM-DD HH24:MI:SS'))
        FROM pg_catalog.pg_prepared_xacts p
        JOIN pg_catalog.pg_locks x ON x.locktype = 'transactionid' AND x.transactionid = p.transaction AND x.pid IS NULL
        JOIN pg_catalog.pg_locks l ON l.virtualtransaction = x.virtualtransaction AND l.pid IS NULL
        WHERE p.database = current_database()
          AND l.relation IN (SELECT pg_catalog.to_regclass(e.identity) FROM pg_temp.kavro_expected e WHERE e.kind = 'relation')) x;
    RAISE EXCEPTION 'database %: other sessions hold its tables (waited %): %; nothing was changed',
        current_database(), current_setting('lock_timeout'), COALESCE(holders, 'none holds or waits for them any longer')
        USING HINT = 'Close those sessions (or end their transactions; COMMIT PREPARED or ROLLBACK PREPARED a prepared one) and run the script again.';
END
$$;
