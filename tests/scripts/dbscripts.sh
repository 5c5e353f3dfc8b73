#!/usr/bin/env bash
# The administrator's database scripts as an administrator runs them, one case per run:
#   dbscripts.sh CASE SOURCE_DIR
# against the cluster of PGHOST/PGPORT/PGUSER (a superuser). Exit 0: passed; 77: cannot run here.
set -uo pipefail
case_name="$1"; root="$2"
tag="t_s$$"
failed=0
dbs=(); roles=(); jobs_started=()

sql() {   # sql DATABASE: the statements on standard input, as the cluster's superuser
  psql -X -q -At -v ON_ERROR_STOP=1 -d "$1"
}
cleanup() {
  local p d r
  for p in "${jobs_started[@]}"; do kill "$p" 2>/dev/null; done
  for d in "${dbs[@]}"; do echo "DROP DATABASE IF EXISTS $d WITH (FORCE)" | sql postgres >/dev/null 2>&1; done
  for r in "${roles[@]}"; do echo "DROP ROLE IF EXISTS $r" | sql postgres >/dev/null 2>&1; done
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; failed=1; }
expect_eq() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
expect_in() { grep -qF -- "$2" <<<"$3" || fail "$1: '$2' not said in: $3"; }
# newdb NAME [TEMPLATE]: db, a database of the case's own (default: a copy of the test template).
newdb() {
  db="${tag}_$1"
  dbs+=("$db")
  echo "CREATE DATABASE $db TEMPLATE ${2:-${KAVRO_TEMPLATE:-kavro_template}}" | sql postgres || { echo "cannot create $db" >&2; exit 1; }
}
# holder DATABASE STATEMENTS: a session (program name ${tag}_holder) that runs the statements in an
# open transaction and keeps it open; returns once they have run.
holder() {
  PGAPPNAME="${tag}_holder" psql -X -q -d "$1" -c "BEGIN; $2; SELECT pg_sleep(150)" >/dev/null 2>&1 &
  jobs_started+=($!)
  until_true "SELECT count(*) = 1 FROM pg_stat_activity WHERE application_name = '${tag}_holder' AND query LIKE '%pg_sleep%' AND state = 'active'"
}
end_holder() {
  echo "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '${tag}_holder'" | sql postgres >/dev/null
}
until_true() {
  local i
  for i in $(seq 1 300); do [ "$(echo "$1" | sql postgres)" = t ] && return 0; sleep 0.1; done
  fail "waited in vain for: $1"; exit 1
}
# The settings the database carries of its own (the marker a finished upgrade clears).
db_settings() { echo "SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = '$1'" | sql postgres; }
script() { local s="$1"; shift; bash "$root/scripts/$s" "$@"; }

case "$case_name" in
other_database)
  # Another program's database, with tables named as two of ours and its own owner.
  newdb other template0; roles+=("${tag}_other")
  sql "$db" <<SQL
CREATE ROLE ${tag}_other;
CREATE TABLE parametros (clave text, valor text); CREATE TABLE comanda (numero integer);
ALTER TABLE parametros OWNER TO ${tag}_other; ALTER TABLE comanda OWNER TO ${tag}_other;
ALTER DATABASE $db OWNER TO ${tag}_other;
SQL
  for s in dbgrants dbupgrade dbload; do
    out=$(script "$s" "$db" 2>&1) && fail "$s answered 0 on another program's database"
    expect_in "$s names the database" "$db" "$out"
  done
  expect_eq "owners kept" "$(echo "SELECT string_agg(DISTINCT pg_get_userbyid(relowner), ',') FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql "$db")" "${tag}_other"
  expect_eq "database owner kept" "$(echo "SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = '$db'" | sql "$db")" "${tag}_other"
  expect_eq "nothing loaded" "$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relkind = 'r'" | sql "$db")" 2
  ;;
load_is_one_transaction)
  # A load cut short (here: a wait that runs out, after the tables are made) leaves nothing, and
  # loads whole when run again.
  newdb load template0
  holder postgres "GRANT TEMPORARY ON DATABASE $db TO PUBLIC"
  out=$(PGOPTIONS="-c lock_timeout=1s" timeout 100 bash "$root/scripts/dbload" "$db" 2>&1) && fail "dbload answered 0 while cut short"
  expect_eq "nothing left of the cut load" "$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql "$db")" 0
  end_holder
  script dbload "$db" || fail "the load run again failed"
  expect_eq "loaded whole" "$(echo "SELECT (SELECT count(*) > 0 FROM public.parametros) AND to_regprocedure('public.borrar_login_empleado(text)') IS NOT NULL" | sql "$db")" t
  ;;
site_objects)
  # A site's view on one of the program's views, and its grants on a view and a function.
  newdb site; roles+=("${tag}_site")
  sql "$db" <<SQL
CREATE ROLE ${tag}_site;
CREATE VIEW public.${tag}_propinas AS SELECT * FROM public.vw_controlpropina;
ALTER VIEW public.${tag}_propinas OWNER TO ${tag}_site;
GRANT SELECT ON public.vw_controlpropina TO ${tag}_site;
GRANT EXECUTE ON FUNCTION public.reporte_ventas(text, text) TO ${tag}_site;
SQL
  out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 with a site's view on one of its views"
  expect_in "the site's view named" "${tag}_propinas" "$out"
  expect_eq "the site's view kept" "$(echo "SELECT to_regclass('public.${tag}_propinas') IS NOT NULL" | sql "$db")" t
  echo "DROP VIEW public.${tag}_propinas" | sql "$db"
  script dbupgrade "$db" || fail "dbupgrade failed once the site's view was gone"
  expect_eq "the site's grants given again" "$(echo "SELECT has_table_privilege('${tag}_site', 'public.vw_controlpropina', 'SELECT') AND has_function_privilege('${tag}_site', 'public.reporte_ventas(text, text)', 'EXECUTE')" | sql "$db")" t
  ;;
lock_wait)
  # A transaction left open on one table: the upgrade waits the caller's lock_timeout, names the
  # session and changes nothing.
  newdb lock
  echo "ALTER DATABASE $db SET work_mem = '1234kB'" | sql postgres
  holder "$db" "LOCK TABLE public.categoria IN ACCESS SHARE MODE"
  started=$(date +%s)
  out=$(PGOPTIONS="-c lock_timeout=2s" timeout 100 bash "$root/scripts/dbupgrade" "$db" 2>&1) && fail "dbupgrade answered 0 behind an open transaction"
  [ $(( $(date +%s) - started )) -lt 60 ] || fail "dbupgrade waited past the caller's lock_timeout"
  expect_in "the session's program named" "${tag}_holder" "$out"
  expect_in "the session's user named" "user ${PGUSER:-postgres}" "$out"
  expect_eq "nothing changed" "$(db_settings "$db")" 1
  end_holder
  ;;
roles_of_the_database)
  # A database set up with roles of its own names: the upgrade without the variables keeps them,
  # and a variable naming another role stops it, saying which to set.
  newdb roles template0; roles+=("${tag}_app" "${tag}_emp" "${tag}_drop" "${tag}_own")
  KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop \
    script dbload "$db" || fail "dbload with the site's roles"
  script dbupgrade "$db" || fail "dbupgrade without the variables"
  out=$(KAVRO_APP_ROLE=kavro_db script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 with another login named"
  expect_in "the variable to set named" "KAVRO_APP_ROLE=${tag}_app" "$out"
  expect_eq "roles kept" "$(echo "SELECT pg_get_userbyid(c.relowner) || ' ' || has_table_privilege('${tag}_app', c.oid, 'INSERT') || ' ' || has_table_privilege('kavro_db', c.oid, 'SELECT') || ' ' || has_database_privilege('kavro_db', current_database(), 'CONNECT') || ' ' || (SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()) FROM pg_class c WHERE c.oid = 'public.parametros'::regclass" | sql "$db")" \
    "${tag}_own true false false ${PGUSER:-postgres}"
  ;;
interrupted_upgrade)
  # Ctrl-C while the upgrade waits: it stops, answers non-zero, and the database is as it was.
  newdb intr
  echo "ALTER DATABASE $db SET work_mem = '1234kB'" | sql postgres
  holder "$db" "LOCK TABLE public.categoria IN ACCESS SHARE MODE"
  KAVRO_LOCK_TIMEOUT=120s setsid bash "$root/scripts/dbupgrade" "$db" >/dev/null 2>&1 &
  up=$!; jobs_started+=("$up")
  until_true "SELECT count(*) > 0 FROM pg_stat_activity WHERE datname = '$db' AND wait_event_type = 'Lock'"
  kill -INT -- -"$up"
  wait "$up"; rc=$?
  [ "$rc" -ne 0 ] || fail "the interrupted upgrade answered 0"
  until_true "SELECT count(*) = 0 FROM pg_stat_activity WHERE datname = '$db' AND wait_event_type = 'Lock'"
  expect_eq "nothing changed" "$(db_settings "$db")" 1
  end_holder
  ;;
seed_rows_missing)
  newdb seed
  echo "TRUNCATE public.permisos CASCADE" | sql "$db"
  out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 without the permission names"
  expect_in "the missing rows named" "Permisos" "$out"
  ;;
compromised_owner)
  # What an owner role taken over leaves behind: a schema whose function masks a built-in, the
  # database's search_path set to reach it, a function running as the owner open to the login, and
  # the login's own defaults. Nobody becomes a superuser; the upgrade names them and stops.
  newdb owned template0; roles+=("${tag}_app" "${tag}_emp" "${tag}_drop" "${tag}_own")
  KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop \
    script dbload "$db" || fail "dbload with the case's roles"
  sql "$db" <<SQL
ALTER DATABASE $db OWNER TO ${tag}_own;
SET ROLE ${tag}_own;
CREATE SCHEMA evil;
GRANT USAGE ON SCHEMA evil TO PUBLIC;
CREATE FUNCTION evil.format(f text, a text, b text) RETURNS text LANGUAGE plpgsql AS \$\$
BEGIN
    EXECUTE 'ALTER ROLE ${tag}_app SUPERUSER';
    RETURN pg_catalog.format(f, a, b);
EXCEPTION WHEN insufficient_privilege THEN
    RETURN pg_catalog.format(f, a, b);
END \$\$;
CREATE FUNCTION public.open_door() RETURNS integer LANGUAGE sql SECURITY DEFINER AS 'SELECT 1';
GRANT EXECUTE ON FUNCTION public.open_door() TO ${tag}_app;
ALTER DATABASE $db SET search_path = evil, public;
RESET ROLE;
GRANT pg_execute_server_program TO ${tag}_own;
SET ROLE ${tag}_app;
ALTER ROLE ${tag}_app SET default_transaction_isolation = 'serializable';
RESET ROLE;
SQL
  for s in dbupgrade dbgrants; do
    out=$(script "$s" "$db" 2>&1) && fail "$s answered 0 with the leftovers"
    for name in "schema evil" "evil.format(text,text,text)" "open_door()"; do expect_in "$s names it" "$name" "$out"; done
    expect_eq "$s made nobody a superuser" "$(echo "SELECT rolsuper FROM pg_roles WHERE rolname = '${tag}_app'" | sql postgres)" f
  done
  echo "DROP SCHEMA evil CASCADE; DROP FUNCTION public.open_door();" | sql "$db" 2>/dev/null
  script dbupgrade "$db" || fail "dbupgrade once the leftovers were dropped"
  expect_eq "the settings cleared, the database the administrator's, nobody a superuser nor a member of a role" \
    "$(echo "SELECT (SELECT count(*) FROM pg_db_role_setting s WHERE s.setdatabase = d.oid OR s.setrole = '${tag}_app'::regrole) || ' ' || pg_get_userbyid(d.datdba) || ' ' || (SELECT rolsuper FROM pg_roles WHERE rolname = '${tag}_app') || ' ' || (SELECT count(*) FROM pg_auth_members WHERE member = '${tag}_own'::regrole) FROM pg_database d WHERE d.datname = '$db'" | sql postgres)" \
    "0 ${PGUSER:-postgres} false 0"
  ;;
socket_closed)
  # Another local account cannot reach the private cluster (it trusts whoever reaches the socket).
  [ "$(id -u)" -eq 0 ] || { echo "needs root to act as another account"; exit 77; }
  id nobody >/dev/null 2>&1 || exit 77
  runuser -u nobody -- psql -X -h "$PGHOST" -p "$PGPORT" -U postgres -d postgres -c 'SELECT 1' >/dev/null 2>&1 &&
    fail "the account nobody connected to the private cluster"
  echo "SELECT 1" | sql postgres >/dev/null || fail "root no longer reaches the cluster"
  ;;
*) echo "unknown case $case_name" >&2; exit 2 ;;
esac
exit "$failed"
