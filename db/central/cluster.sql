-- The cluster's own databases (postgres, template1) closed to every role that is not a superuser:
-- PUBLIC loses CONNECT on them, so no role reaches a database of the cluster by being a role
-- (each central database does the same and grants CONNECT to the program's login alone,
-- privileges.sql; the superusers that set the cluster up need no grant). Databases of other
-- programs in the cluster are left as they are. It touches the whole cluster, not the program's
-- database: the private cluster's set-up runs it (scripts/pg), a site only when it asks for it
-- (scripts/dbload, dbgrants or dbupgrade with --cluster). Run as a superuser; safe to run again.
SELECT format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', datname)
FROM pg_database WHERE datname IN ('postgres', 'template1') \gexec
