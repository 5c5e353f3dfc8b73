-- The whole catalog of the database, one line per thing a script could make, change, grant or take
-- (what it is, a tab, what it is like), for the script tests that compare a database before and
-- after a script, and with one db/central made fresh. Names, never object numbers (but for large
-- objects, which have none), so that two databases made alike give the same lines. Every schema
-- but the system's and the sessions' temporary ones; rights one line per grantee and grantor (a
-- right PostgreSQL gives by default written out); the database's own owner, rights, settings and
-- comment; the roles named in the psql variable roles ('{name,...}'): their attributes, settings
-- and memberships among them.
SET search_path = pg_catalog, pg_temp;
SELECT set_config('kavro.test_roles', :'roles', false) \g /dev/null
WITH ns AS (
    SELECT n.oid, n.nspname FROM pg_namespace n
    WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
), acl(what, acl, owner, kind) AS (
    SELECT 'database', d.datacl, d.datdba, 'd'::"char" FROM pg_database d WHERE d.datname = current_database()
    UNION ALL SELECT 'schema ' || quote_ident(n.nspname), n.nspacl, n.nspowner, 'n' FROM pg_namespace n JOIN ns USING (oid)
    UNION ALL SELECT 'relation ' || c.oid::regclass, c.relacl, c.relowner, CASE c.relkind WHEN 'S' THEN 's' ELSE 'r' END::"char"
              FROM pg_class c JOIN ns ON ns.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S')
    UNION ALL SELECT 'function ' || p.oid::regprocedure, p.proacl, p.proowner, 'f' FROM pg_proc p JOIN ns ON ns.oid = p.pronamespace
    UNION ALL SELECT 'type ' || t.oid::regtype, t.typacl, t.typowner, 'T' FROM pg_type t JOIN ns ON ns.oid = t.typnamespace
    UNION ALL SELECT 'large object ' || m.oid, m.lomacl, m.lomowner, 'L' FROM pg_largeobject_metadata m
    UNION ALL SELECT 'language ' || l.lanname, l.lanacl, l.lanowner, 'l' FROM pg_language l
    UNION ALL SELECT 'foreign data wrapper ' || w.fdwname, w.fdwacl, w.fdwowner, 'F' FROM pg_foreign_data_wrapper w
    UNION ALL SELECT 'foreign server ' || s.srvname, s.srvacl, s.srvowner, 'S' FROM pg_foreign_server s
)
SELECT line FROM (
    -- The database itself, and the settings kept for it (its own and its roles' there).
    SELECT format(E'database owner\t%s', pg_get_userbyid(d.datdba)) AS line FROM pg_database d WHERE d.datname = current_database()
    UNION ALL SELECT format(E'database connection limit\t%s', d.datconnlimit) FROM pg_database d WHERE d.datname = current_database()
    UNION ALL SELECT format(E'database comment\t%s', md5(s.description)) FROM pg_shdescription s
              WHERE s.classoid = 'pg_database'::regclass AND s.objoid = (SELECT oid FROM pg_database WHERE datname = current_database())
    UNION ALL SELECT format(E'database setting for %s %s\t%s', COALESCE(pg_get_userbyid(NULLIF(s.setrole, 0)), 'all roles'),
                            split_part(c, '=', 1), substr(c, strpos(c, '=') + 1))
              FROM pg_db_role_setting s CROSS JOIN LATERAL unnest(s.setconfig) c
              WHERE s.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())
    -- The roles named: attributes, settings everywhere, memberships among them.
    UNION ALL SELECT format(E'role %s\tsuper %s inherit %s createrole %s createdb %s login %s replication %s bypassrls %s connection limit %s valid until %s',
                            r.rolname, r.rolsuper, r.rolinherit, r.rolcreaterole, r.rolcreatedb, r.rolcanlogin, r.rolreplication,
                            r.rolbypassrls, r.rolconnlimit, r.rolvaliduntil)
              FROM pg_roles r WHERE r.rolname = ANY (current_setting('kavro.test_roles')::text[])
    UNION ALL SELECT format(E'role %s setting %s\t%s', r.rolname, split_part(c, '=', 1), substr(c, strpos(c, '=') + 1))
              FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole CROSS JOIN LATERAL unnest(s.setconfig) c
              WHERE s.setdatabase = 0 AND r.rolname = ANY (current_setting('kavro.test_roles')::text[])
    UNION ALL SELECT format(E'role %s member of %s\tadmin %s', u.rolname, g.rolname, m.admin_option)
              FROM pg_auth_members m JOIN pg_roles u ON u.oid = m.member JOIN pg_roles g ON g.oid = m.roleid
              WHERE u.rolname = ANY (current_setting('kavro.test_roles')::text[]) AND g.rolname = ANY (current_setting('kavro.test_roles')::text[])
    -- Rights, one line per object, grantee and grantor (PostgreSQL's defaults written out).
    UNION ALL SELECT format(E'%s right of %s from %s\t%s', a.what, CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(x.grantee) END,
                            pg_get_userbyid(x.grantor), string_agg(x.privilege_type || CASE WHEN x.is_grantable THEN '*' ELSE '' END, ',' ORDER BY x.privilege_type))
              FROM acl a CROSS JOIN LATERAL aclexplode(COALESCE(a.acl, acldefault(a.kind, a.owner))) x
              GROUP BY a.what, x.grantee, x.grantor
    UNION ALL SELECT format(E'column %s.%I right of %s from %s\t%s', c.oid::regclass, a.attname,
                            CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(x.grantee) END, pg_get_userbyid(x.grantor),
                            string_agg(x.privilege_type || CASE WHEN x.is_grantable THEN '*' ELSE '' END, ',' ORDER BY x.privilege_type))
              FROM pg_class c JOIN ns ON ns.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0
              CROSS JOIN LATERAL aclexplode(a.attacl) x GROUP BY c.oid, a.attname, x.grantee, x.grantor
    -- Schemas, relations with what hangs on them, functions, types, operators, casts and the rest.
    UNION ALL SELECT format(E'schema %I\towner %s', n.nspname, pg_get_userbyid(n.nspowner)) FROM pg_namespace n JOIN ns USING (oid)
    UNION ALL SELECT format(E'relation %s\tkind %s persistence %s owner %s options %s row security %s %s%s%s', c.oid::regclass, c.relkind,
                            c.relpersistence, pg_get_userbyid(c.relowner), c.reloptions, c.relrowsecurity, c.relforcerowsecurity,
                            CASE WHEN c.relkind IN ('v', 'm') THEN ' query ' || md5(pg_get_viewdef(c.oid)) ELSE '' END,
                            (SELECT format(' sequence %s %s %s %s %s %s %s', q.seqtypid::regtype, q.seqstart, q.seqincrement, q.seqmin, q.seqmax,
                                           q.seqcache, q.seqcycle) FROM pg_sequence q WHERE q.seqrelid = c.oid))
              FROM pg_class c JOIN ns ON ns.oid = c.relnamespace WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S', 'c')
    UNION ALL SELECT format(E'column %s.%I\t%s not null %s default %s identity %s generated %s collation %s', c.oid::regclass, a.attname,
                            format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), a.attidentity,
                            a.attgenerated, a.attcollation::regcollation)
              FROM pg_class c JOIN ns ON ns.oid = c.relnamespace
              JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
              LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
              WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f', 'c')
    UNION ALL SELECT format(E'inherits %s from %s\t%s', i.inhrelid::regclass, i.inhparent::regclass, i.inhseqno)
              FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid JOIN ns ON ns.oid = c.relnamespace
    UNION ALL SELECT format(E'constraint %I on %s\t%s', k.conname, COALESCE(k.conrelid::regclass::text, k.contypid::regtype::text), pg_get_constraintdef(k.oid))
              FROM pg_constraint k JOIN ns ON ns.oid = k.connamespace
    UNION ALL SELECT format(E'index %s\t%s', i.indexrelid::regclass, pg_get_indexdef(i.indexrelid))
              FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid JOIN ns ON ns.oid = c.relnamespace
    UNION ALL SELECT format(E'trigger %I on %s\t%s %s', t.tgname, t.tgrelid::regclass, pg_get_triggerdef(t.oid), t.tgenabled)
              FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN ns ON ns.oid = c.relnamespace WHERE NOT t.tgisinternal
    UNION ALL SELECT format(E'rule %I on %s\t%s', r.rulename, r.ev_class::regclass, md5(pg_get_ruledef(r.oid)))
              FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class JOIN ns ON ns.oid = c.relnamespace WHERE r.rulename <> '_RETURN'
    UNION ALL SELECT format(E'policy %I on %s\t%s %s %s %s %s', p.polname, p.polrelid::regclass, p.polcmd, p.polpermissive,
                            p.polroles::regrole[], pg_get_expr(p.polqual, p.polrelid), pg_get_expr(p.polwithcheck, p.polrelid))
              FROM pg_policy p JOIN pg_class c ON c.oid = p.polrelid JOIN ns ON ns.oid = c.relnamespace
    UNION ALL SELECT format(E'function %s\towner %s kind %s security definer %s language %s volatile %s strict %s config %s body %s',
                            p.oid::regprocedure, pg_get_userbyid(p.proowner), p.prokind, p.prosecdef, l.lanname, p.provolatile,
                            p.proisstrict, p.proconfig,
                            md5(concat_ws(' ', pg_get_function_arguments(p.oid), pg_get_function_result(p.oid),
                                          COALESCE(pg_get_function_sqlbody(p.oid), p.prosrc))))
              FROM pg_proc p JOIN ns ON ns.oid = p.pronamespace JOIN pg_language l ON l.oid = p.prolang
    UNION ALL SELECT format(E'type %s\towner %s kind %s base %s default %s not null %s labels %s', t.oid::regtype, pg_get_userbyid(t.typowner),
                            t.typtype, t.typbasetype::regtype, t.typdefault, t.typnotnull,
                            (SELECT string_agg(e.enumlabel, ',' ORDER BY e.enumsortorder) FROM pg_enum e WHERE e.enumtypid = t.oid))
              FROM pg_type t JOIN ns ON ns.oid = t.typnamespace
              WHERE NOT (t.typcategory = 'A' AND t.typelem <> 0)
                AND (t.typrelid = 0 OR (SELECT c.relkind FROM pg_class c WHERE c.oid = t.typrelid) = 'c')
    UNION ALL SELECT format(E'operator %s\towner %s code %s', o.oid::regoperator, pg_get_userbyid(o.oprowner), o.oprcode::regprocedure)
              FROM pg_operator o JOIN ns ON ns.oid = o.oprnamespace
    UNION ALL SELECT format(E'cast %s as %s\t%s %s %s', k.castsource::regtype, k.casttarget::regtype, k.castfunc::regprocedure, k.castcontext, k.castmethod)
              FROM pg_cast k WHERE k.oid >= 16384
    UNION ALL SELECT format(E'%s %s\towner %s', x.type, x.identity, pg_get_userbyid(o.owner))
              FROM (SELECT 'pg_collation'::regclass AS classid, oid AS objid, collnamespace AS nsp, collowner AS owner FROM pg_collation
                    UNION ALL SELECT 'pg_conversion'::regclass, oid, connamespace, conowner FROM pg_conversion
                    UNION ALL SELECT 'pg_ts_config'::regclass, oid, cfgnamespace, cfgowner FROM pg_ts_config
                    UNION ALL SELECT 'pg_ts_dict'::regclass, oid, dictnamespace, dictowner FROM pg_ts_dict
                    UNION ALL SELECT 'pg_statistic_ext'::regclass, oid, stxnamespace, stxowner FROM pg_statistic_ext
                    UNION ALL SELECT 'pg_opfamily'::regclass, oid, opfnamespace, opfowner FROM pg_opfamily
                    UNION ALL SELECT 'pg_opclass'::regclass, oid, opcnamespace, opcowner FROM pg_opclass) o
              JOIN ns ON ns.oid = o.nsp CROSS JOIN LATERAL pg_identify_object(o.classid, o.objid, 0) x
    UNION ALL SELECT format(E'extension %s\tversion %s owner %s schema %s', e.extname, e.extversion, pg_get_userbyid(e.extowner), e.extnamespace::regnamespace)
              FROM pg_extension e
    UNION ALL SELECT format(E'event trigger %s\t%s %s %s tags %s owner %s', t.evtname, t.evtevent, t.evtfoid::regprocedure, t.evtenabled, t.evttags, pg_get_userbyid(t.evtowner))
              FROM pg_event_trigger t
    UNION ALL SELECT format(E'default privileges of %s%s on %s right of %s from %s\t%s', pg_get_userbyid(a.defaclrole),
                            CASE WHEN a.defaclnamespace = 0 THEN '' ELSE ' in ' || a.defaclnamespace::regnamespace END, a.defaclobjtype,
                            CASE WHEN x.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(x.grantee) END, pg_get_userbyid(x.grantor),
                            string_agg(x.privilege_type || CASE WHEN x.is_grantable THEN '*' ELSE '' END, ',' ORDER BY x.privilege_type))
              FROM pg_default_acl a CROSS JOIN LATERAL aclexplode(a.defaclacl) x
              GROUP BY a.defaclrole, a.defaclnamespace, a.defaclobjtype, x.grantee, x.grantor
    UNION ALL SELECT format(E'large object %s\towner %s', m.oid, pg_get_userbyid(m.lomowner)) FROM pg_largeobject_metadata m
    UNION ALL SELECT format(E'language %s\towner %s trusted %s', l.lanname, pg_get_userbyid(l.lanowner), l.lanpltrusted) FROM pg_language l
    UNION ALL SELECT format(E'foreign data wrapper %s\towner %s', w.fdwname, pg_get_userbyid(w.fdwowner)) FROM pg_foreign_data_wrapper w
    UNION ALL SELECT format(E'foreign server %s\towner %s options %s', s.srvname, pg_get_userbyid(s.srvowner), s.srvoptions) FROM pg_foreign_server s
    UNION ALL SELECT format(E'user mapping for %s on %s\t%s', COALESCE(pg_get_userbyid(NULLIF(u.umuser, 0)), 'PUBLIC'), s.srvname, md5(u.umoptions::text))
              FROM pg_user_mapping u JOIN pg_foreign_server s ON s.oid = u.umserver
    UNION ALL SELECT format(E'publication %s\towner %s', p.pubname, pg_get_userbyid(p.pubowner)) FROM pg_publication p
    -- Comments, by what they are on.
    UNION ALL SELECT format(E'comment on %s %s\t%s', x.type, x.identity, md5(d.description))
              FROM pg_description d CROSS JOIN LATERAL pg_identify_object(d.classoid, d.objoid, d.objsubid) x
              WHERE d.objoid >= 16384 AND (x.schema IS NULL OR (x.schema !~ '^pg_' AND x.schema <> 'information_schema'))
) l
ORDER BY line COLLATE "C";
