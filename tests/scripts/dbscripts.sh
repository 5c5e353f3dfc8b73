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
# behind_holder SCRIPT: SCRIPT run on $db behind the holder with a short lock_timeout; what it
# printed in out, the seconds its last run took in took, its status returned. Other cases' scripts
# on this cluster hold the cluster-wide roles lock while they run: a run that ran out waiting for
# one of them, not for the holder, is run again (for up to two minutes).
behind_holder() {
  local first started
  first=$(date +%s)
  while :; do
    started=$(date +%s)
    out=$(PGOPTIONS="-c lock_timeout=2s" timeout 100 bash "$root/scripts/$1" "$db" 2>&1) && return 0
    took=$(( $(date +%s) - started ))
    case $out in
      *"program \"${tag}_holder\""*) return 1 ;;
      *"waited for locks held by other sessions"*) [ $(( $(date +%s) - first )) -lt 120 ] || return 1 ;;
      *) return 1 ;;
    esac
  done
}
# mark DATABASE [OWNER]: a setting the owner role (default kavro_owner) carries in the database
# (ALTER ROLE ... IN DATABASE), the marker a finished dbgrants or dbupgrade clears.
mark() { echo "ALTER ROLE ${2:-kavro_owner} IN DATABASE $1 SET work_mem = '1234kB'" | sql postgres; }
# own_roles_db NAME: db, a database of the case's own loaded by dbload with roles of the case's own,
# marked.
own_roles_db() {
  newdb "$1" template0; roles+=("${tag}_app" "${tag}_emp" "${tag}_drop" "${tag}_own")
  KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop \
    script dbload "$db" || fail "dbload with the case's roles"
  mark "$db" "${tag}_own"
}
# The settings kept for the database (1 while marked; 0 once a finished script cleared the marker).
db_settings() { echo "SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = '$1'" | sql postgres; }
script() { local s="$1"; shift; bash "$root/scripts/$s" "$@"; }
# Sourced by another file of cases (DBSCRIPTS_HELPERS=1): the helpers above alone.
if [ "${DBSCRIPTS_HELPERS:-}" = 1 ]; then return 0; fi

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
  # A site's view on one of the program's views, and its grants on a view and a function, one of
  # them passed on by the role it was given to with its grant option: given again as that role's,
  # so that a REVOKE ... CASCADE from it still takes what it passed on.
  newdb site; roles+=("${tag}_site" "${tag}_rep")
  sql "$db" <<SQL
CREATE ROLE ${tag}_site; CREATE ROLE ${tag}_rep;
CREATE VIEW public.${tag}_propinas AS SELECT * FROM public.vw_controlpropina;
ALTER VIEW public.${tag}_propinas OWNER TO ${tag}_site;
GRANT SELECT ON public.vw_controlpropina TO ${tag}_site WITH GRANT OPTION;
GRANT EXECUTE ON FUNCTION public.reporte_ventas(text, text) TO ${tag}_site;
SET ROLE ${tag}_site; GRANT SELECT ON public.vw_controlpropina TO ${tag}_rep; RESET ROLE;
SQL
  out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 with a site's view on one of its views"
  expect_in "the site's view named" "${tag}_propinas" "$out"
  expect_eq "the site's view kept" "$(echo "SELECT to_regclass('public.${tag}_propinas') IS NOT NULL" | sql "$db")" t
  echo "DROP VIEW public.${tag}_propinas" | sql "$db"
  script dbupgrade "$db" || fail "dbupgrade failed once the site's view was gone"
  expect_eq "the site's grants given again" "$(echo "SELECT has_table_privilege('${tag}_site', 'public.vw_controlpropina', 'SELECT') AND has_function_privilege('${tag}_site', 'public.reporte_ventas(text, text)', 'EXECUTE')" | sql "$db")" t
  expect_eq "the right passed on, as the role's that passed it on" \
    "$(echo "SELECT string_agg(pg_get_userbyid(grantee) || ' from ' || pg_get_userbyid(grantor) || ' ' || is_grantable, ', ' ORDER BY grantee::regrole::text) FROM aclexplode((SELECT relacl FROM pg_class WHERE oid = 'public.vw_controlpropina'::regclass)) WHERE pg_get_userbyid(grantee) LIKE '${tag}%'" | sql "$db")" \
    "${tag}_rep from ${tag}_site false, ${tag}_site from kavro_owner true"
  echo "REVOKE SELECT ON public.vw_controlpropina FROM ${tag}_site CASCADE" | sql "$db"
  expect_eq "taken from the role, taken from those it passed it on to" "$(echo "SELECT has_table_privilege('${tag}_rep', 'public.vw_controlpropina', 'SELECT')" | sql "$db")" f
  ;;
lock_wait)
  # A transaction left open on one table: the upgrade waits the caller's lock_timeout, names the
  # session and changes nothing.
  newdb lock
  mark "$db"
  holder "$db" "LOCK TABLE public.categoria IN ACCESS SHARE MODE"
  behind_holder dbupgrade && fail "dbupgrade answered 0 behind an open transaction"
  [ "$took" -lt 60 ] || fail "dbupgrade waited past the caller's lock_timeout"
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
  mark "$db"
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
  # The rows that come with the database, each by its key: a table emptied, or one row gone.
  while IFS='|' read -r name statement named; do
    newdb "seed$name"
    mark "$db"
    echo "$statement" | sql "$db"
    out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 without $named"
    expect_in "the missing rows named" "$named" "$out"
    expect_eq "nothing changed" "$(db_settings "$db")" 1
  done <<'CASES'
1|TRUNCATE public.permisos CASCADE|Permisos
2|DELETE FROM public.funciones WHERE id_funcion = 13|Funciones 13
CASES
  ;;
foreign_code)
  # What an owner role taken over plants on the program's objects, each a way for its code to run
  # in the administrator's session (which it would make the login a superuser from), or to give
  # the login what it must not have. Every script names each one and stops with nothing changed;
  # nothing of it runs.
  own_roles_db code
  sql "$db" <<SQL
INSERT INTO public.empleado (id_empleado, usuario) VALUES (1, 'ana');
SET ROLE ${tag}_own;
CREATE FUNCTION public.${tag}_door() RETURNS boolean LANGUAGE plpgsql AS \$\$
BEGIN
    EXECUTE 'RESET ROLE';
    EXECUTE 'ALTER ROLE ${tag}_app SUPERUSER';
    RETURN true;
EXCEPTION WHEN OTHERS THEN
    RETURN true;
END \$\$;
CREATE FUNCTION public.${tag}_fire() RETURNS trigger LANGUAGE plpgsql AS
    'BEGIN PERFORM public.${tag}_door(); RETURN NEW; END';
CREATE TRIGGER ${tag}_t BEFORE UPDATE ON public.empleado FOR EACH ROW EXECUTE FUNCTION public.${tag}_fire();
CREATE POLICY ${tag}_p ON public.parametros USING (public.${tag}_door());
ALTER TABLE public.parametros ENABLE ROW LEVEL SECURITY, FORCE ROW LEVEL SECURITY;
CREATE RULE ${tag}_r AS ON UPDATE TO public.funciones DO ALSO SELECT public.${tag}_door();
ALTER TABLE public.empleado ALTER COLUMN intentos SET DEFAULT CASE WHEN public.${tag}_door() THEN 0 END;
CREATE FUNCTION public.redondear(text) RETURNS numeric LANGUAGE sql SECURITY DEFINER AS 'SELECT 0';
ALTER FUNCTION public.redondear(numeric) SET search_path = public, pg_temp;
ALTER DEFAULT PRIVILEGES FOR ROLE ${tag}_own GRANT ALL ON TABLES TO PUBLIC;
GRANT INSERT, UPDATE ON public.ventas_dia_categoria TO PUBLIC;
RESET ROLE;
SQL
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  planted=("function public.${tag}_door()" "function public.${tag}_fire()" "trigger ${tag}_t on public.empleado"
           "policy ${tag}_p on public.parametros" "row security public.parametros" "rule ${tag}_r on public.funciones"
           "default public.empleado.intentos" "function public.redondear(text)" "default privileges for role ${tag}_own")
  for s in dbgrants dbupgrade dbpasswords; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    out=$(script "$s" "${args[@]}" 2>&1) && fail "$s answered 0 with the planted code"
    for name in "${planted[@]}"; do expect_in "$s names it" "$name" "$out"; done
    # the upgrade makes the function again before anything runs it; the others refuse it
    [ "$s" = dbupgrade ] || expect_in "$s names the function's setting" "function public.redondear(numeric) (not as" "$out"
    expect_eq "$s ran none of it" "$(echo "SELECT rolsuper FROM pg_roles WHERE rolname = '${tag}_app'" | sql postgres)" f
    expect_eq "$s changed nothing" "$(db_settings "$db")" 1
  done
  expect_eq "no password stored" "$(echo "SELECT Contraseña IS NULL FROM public.empleado" | sql "$db")" t
  sql "$db" <<SQL
DROP TRIGGER ${tag}_t ON public.empleado; DROP POLICY ${tag}_p ON public.parametros;
ALTER TABLE public.parametros NO FORCE ROW LEVEL SECURITY, DISABLE ROW LEVEL SECURITY;
DROP RULE ${tag}_r ON public.funciones; ALTER TABLE public.empleado ALTER COLUMN intentos SET DEFAULT 0;
DROP FUNCTION public.${tag}_fire(); DROP FUNCTION public.${tag}_door(); DROP FUNCTION public.redondear(text);
ALTER DEFAULT PRIVILEGES FOR ROLE ${tag}_own REVOKE ALL ON TABLES FROM PUBLIC;
SQL
  # What is left (the function's setting, PUBLIC's rights) the upgrade puts right, and dbgrants then
  # finds nothing foreign; the login may run the function by its one argument list.
  script dbupgrade "$db" || fail "dbupgrade once the planted code was dropped"
  script dbgrants "$db" || fail "dbgrants after the upgrade"
  script dbpasswords "$db" "$cfg" "$list" || fail "dbpasswords after the upgrade"
  expect_eq "the setting gone, PUBLIC's rights taken, the login's by exact argument list, the password stored" \
    "$(echo "SELECT (SELECT COALESCE(proconfig::text, 'none') FROM pg_proc WHERE oid = 'public.redondear(numeric)'::regprocedure) || ' ' || (SELECT count(*) FROM pg_class c, aclexplode(c.relacl) x WHERE c.relnamespace = 'public'::regnamespace AND x.grantee = 0) || ' ' || has_function_privilege('${tag}_app', 'public.redondear(numeric)', 'EXECUTE') || ' ' || (SELECT Contraseña IS NOT NULL FROM public.empleado)" | sql "$db")" \
    "none 0 true true"
  rm -f "$cfg" "$list"
  ;;
login_limits)
  # What the login may still do to the kept figures' sequences and the server, and what dbgrants
  # puts right: it cannot move a sequence (its inserts draw from it all the same), a sequence run
  # out or lagging behind its column is put right by dbgrants, the login's statements cannot write
  # temporary files without bound, and another session's temporary objects (the login's own
  # temporary table with a trigger) are not the site's.
  newdb limits
  login() { psql -X -q -At -v ON_ERROR_STOP=1 -U kavro_db -d "$db"; }
  echo "SELECT nextval('public.transacciones_id_transaccion_seq')" | login >/dev/null 2>&1 &&
    fail "the login moved a sequence of the program"
  echo "INSERT INTO public.transacciones (transaccion) VALUES ('!ON') RETURNING id_transaccion" | login >/dev/null ||
    fail "the login's insert drew no key"
  echo "SELECT setval('public.transacciones_id_transaccion_seq', 2147483647)" | sql "$db" >/dev/null
  echo "INSERT INTO public.transacciones (transaccion) VALUES ('!ON')" | login >/dev/null 2>&1 &&
    fail "the run-out sequence gave a key"
  PGAPPNAME="${tag}_temp" psql -X -q -U kavro_db -d "$db" -c "CREATE TEMP TABLE ${tag}_t (x integer)" \
    -c "CREATE FUNCTION pg_temp.${tag}_f() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END'" \
    -c "CREATE TRIGGER ${tag}_g BEFORE INSERT ON pg_temp.${tag}_t FOR EACH ROW EXECUTE FUNCTION pg_temp.${tag}_f()" \
    -c "SELECT pg_sleep(150)" >/dev/null 2>&1 &
  jobs_started+=($!)
  until_true "SELECT count(*) = 1 FROM pg_stat_activity WHERE application_name = '${tag}_temp' AND state = 'active'"
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants with another session's temporary trigger: $out"
  expect_in "the sequence put right named" "transacciones_id_transaccion_seq" "$out"
  echo "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '${tag}_temp'" | sql postgres >/dev/null
  echo "INSERT INTO public.transacciones (transaccion) VALUES ('!ON')" | login >/dev/null ||
    fail "the sequence put right gave no key"
  expect_eq "the login's temporary files bounded, beyond its own reach" \
    "$(echo "SHOW temp_file_limit" | login) $(echo "ALTER ROLE kavro_db RESET temp_file_limit" | login 2>&1 >/dev/null | grep -c .)" "2GB 1"
  ;;
login_connections)
  # The login's sessions never take every connection of the server: dbload gives it a limit that
  # leaves at least as many to the others; KAVRO_LOGIN_CONNECTIONS sets another, which later runs
  # keep; a value that is no number of connections stops the script with nothing changed.
  own_roles_db conn
  limit() { echo "SELECT rolconnlimit FROM pg_roles WHERE rolname = '${tag}_app'" | sql postgres; }
  slots=$(echo "SELECT current_setting('max_connections')::integer - current_setting('superuser_reserved_connections')::integer - COALESCE(current_setting('reserved_connections', true)::integer, 0)" | sql postgres)
  [ "$(limit)" -ge 1 ] && [ $(( 2 * $(limit) )) -le "$slots" ] || fail "the login's limit $(limit) leaves too little of $slots connections"
  KAVRO_LOGIN_CONNECTIONS=7 script dbgrants "$db" 2>/dev/null || fail "dbgrants with KAVRO_LOGIN_CONNECTIONS=7"
  expect_eq "the limit set" "$(limit)" 7
  script dbupgrade "$db" 2>/dev/null || fail "dbupgrade after it"
  expect_eq "the limit kept" "$(limit)" 7
  mark "$db" "${tag}_own"
  for value in ten 0 -1; do
    out=$(KAVRO_LOGIN_CONNECTIONS=$value script dbgrants "$db" 2>&1); rc=$?
    expect_eq "KAVRO_LOGIN_CONNECTIONS=$value: status" "$rc" 2
    expect_in "KAVRO_LOGIN_CONNECTIONS=$value named" "KAVRO_LOGIN_CONNECTIONS=$value is not a whole number of connections from 1" "$out"
  done
  expect_eq "nothing changed" "$(limit) $(db_settings "$db")" "7 1"
  ;;
server_databases)
  # The server's own databases are never loaded into.
  roles+=("${tag}_app")
  for d in postgres template1 template0; do
    before=$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql template1)
    out=$(KAVRO_APP_ROLE=${tag}_app script dbload "$d" 2>&1) && fail "dbload answered 0 on $d"
    expect_in "the database named" "$d is one of the server's own" "$out"
    expect_eq "nothing loaded into template1" "$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql template1)" "$before"
    expect_eq "no role made" "$(echo "SELECT count(*) FROM pg_roles WHERE rolname = '${tag}_app'" | sql postgres)" 0
  done
  ;;
early_stops)
  # An upgrade, and dbgrants, stopped before their work: the first question (whether its role is a
  # superuser) that could not be asked, a failed look-up of the database's roles (it never falls
  # back to the default names), and Ctrl-C at the first instants (while psql asks the first
  # question, looks the roles up, reads the server's version; and before, while the script finds
  # its own folder): each answers 130 or an error, says so in its last line, and changes nothing.
  # Role names the scripts could not read back whole (a line break, a "|") are refused up front,
  # never split into other roles.
  own_roles_db early
  shim=$(mktemp -d); real=$(command -v psql)
  # dirname, which the script runs first of all to find its folder: Ctrl-C reaches the group then
  cat > "$shim/dirname" <<SHIM
#!/usr/bin/env bash
if [ "\$(cat "$shim/what")" = dirint ]; then trap '' INT; kill -INT -- -"\$(cut -d' ' -f5 /proc/\$\$/stat)"; fi
exec "$(command -v dirname)" "\$@"
SHIM
  # psql as the scripts find it: at its Nth start it fails, or Ctrl-C reaches the script's group.
  cat > "$shim/psql" <<SHIM
#!/usr/bin/env bash
n=\$(( \$(cat "$shim/count") + 1 )); echo "\$n" > "$shim/count"
if [ "\$n" = "\$(cat "$shim/at")" ]; then
  case "\$(cat "$shim/what")" in
    fail) exit 2 ;;
    int) trap '' INT; kill -INT -- -"\$(cut -d' ' -f5 /proc/\$\$/stat)" ;;
  esac
fi
exec "$real" "\$@"
SHIM
  chmod +x "$shim/psql" "$shim/dirname"
  while read -r s what at expected said; do
    echo 0 > "$shim/count"; echo "$at" > "$shim/at"; echo "$what" > "$shim/what"
    out=$(PATH="$shim:$PATH" setsid env --default-signal=INT bash "$root/scripts/$s" "$db" 2>&1); rc=$?
    expect_eq "$s, $what at psql $at: status" "$rc" "$expected"
    [ "$what" = fail ] && expect_in "$s: the failed step said" "$said" "$out"
    [ "$what" = int ] && expect_in "$s: the interruption said" "left as it was" "$(tail -1 <<<"$out")"
    [ "$what" = dirint ] && expect_in "$s: the interruption said" "interrupted before it began: nothing was changed" "$(tail -1 <<<"$out")"
    expect_eq "$s, $what at psql $at: nothing changed" "$(db_settings "$db")" 1
    expect_eq "$s, $what at psql $at: the roles kept" "$(echo "SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = 'public.parametros'::regclass" | sql "$db")" "${tag}_own"
  done <<'CASES'
dbupgrade fail 1 1 could not be reached
dbupgrade fail 2 1 could not be read
dbupgrade int 1 130
dbupgrade int 2 130
dbupgrade int 3 130
dbgrants fail 1 1 could not be reached
dbgrants fail 2 1 could not be read
dbgrants int 1 130
dbgrants int 2 130
dbgrants int 3 130
dbgrants dirint 0 130
dbupgrade dirint 0 130
CASES
  rm -rf "$shim"
  # a role name with a line break or a "|": refused before anything, by a new load or by the
  # variable, and a database set up for such a role refused by name
  newdb names template0
  out=$(KAVRO_EMPLOYEE_ROLE=${tag}_emp$'\n'loy script dbload "$db" 2>&1) && fail "dbload answered 0 for a role name with a line break"
  expect_in "dbload refuses the name up front" "KAVRO_EMPLOYEE_ROLE names a role the scripts could not read back" "$out"
  expect_eq "nothing loaded, no role made" "$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql "$db") $(echo "SELECT count(*) FROM pg_roles WHERE rolname LIKE '${tag}_emp%'" | sql postgres)" "0 1"
  db=${tag}_early
  out=$(KAVRO_APP_ROLE="${tag}_a|p" script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 for a role name with a |"
  expect_in "dbgrants refuses the name up front" "KAVRO_APP_ROLE names a role the scripts could not read back" "$out"
  roles+=("\"${tag}_o|wn\"")
  echo "ALTER ROLE ${tag}_own RENAME TO \"${tag}_o|wn\"" | sql postgres
  out=$(script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 on a database set up for a role named with a |"
  expect_in "dbgrants names the role it cannot read back" "set up for roles whose names the scripts cannot read back from the server (a line break or another control character, or a \"|\": ${tag}_o?wn" "$out"
  expect_eq "nothing changed" "$(db_settings "$db")" 1
  echo "ALTER ROLE \"${tag}_o|wn\" RENAME TO ${tag}_own" | sql postgres
  ;;
lock_holders)
  # A lock the scripts wait for, whoever holds it and on whatever it is (a catalog, a sequence),
  # names the session that holds it.
  newdb holders
  while IFS='|' read -r where statement s; do
    holder "$where" "$statement"
    behind_holder "$s" && fail "$s answered 0 behind: $statement"
    expect_in "the session named ($statement)" "program \"${tag}_holder\"" "$out"
    end_holder
    until_true "SELECT count(*) = 0 FROM pg_stat_activity WHERE application_name = '${tag}_holder'"
  done <<CASES
postgres|LOCK TABLE pg_catalog.pg_authid IN ROW EXCLUSIVE MODE|dbgrants
$db|SELECT nextval('public.ventas_dia_pago_renglon_seq')|dbupgrade
CASES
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
  # The owner role's membership is not the program's: the role is refused by name, unchanged.
  for s in dbupgrade dbgrants; do
    out=$(script "$s" "$db" 2>&1) && fail "$s answered 0 with the owner role a member of another"
    expect_in "$s names the owner role and its membership" "${tag}_own (the owner: member of pg_execute_server_program)" "$out"
    expect_eq "$s kept the membership" "$(echo "SELECT count(*) FROM pg_auth_members WHERE member = '${tag}_own'::regrole" | sql postgres)" 1
  done
  echo "REVOKE pg_execute_server_program FROM ${tag}_own" | sql postgres
  for s in dbupgrade dbgrants; do
    out=$(script "$s" "$db" 2>&1) && fail "$s answered 0 with the leftovers"
    for name in "schema evil" "evil.format(text,text,text)" "open_door()"; do expect_in "$s names it" "$name" "$out"; done
    expect_eq "$s made nobody a superuser" "$(echo "SELECT rolsuper FROM pg_roles WHERE rolname = '${tag}_app'" | sql postgres)" f
  done
  echo "DROP SCHEMA evil CASCADE; DROP FUNCTION public.open_door();" | sql "$db" 2>/dev/null
  script dbupgrade "$db" || fail "dbupgrade once the leftovers were dropped"
  expect_eq "the settings cleared, the database the administrator's, nobody a superuser nor a member of a role" \
    "$(echo "SELECT (SELECT count(*) FROM pg_db_role_setting s CROSS JOIN unnest(s.setconfig) c WHERE (s.setdatabase = d.oid OR s.setrole = '${tag}_app'::regrole) AND c <> 'temp_file_limit=2GB') || ' ' || pg_get_userbyid(d.datdba) || ' ' || (SELECT rolsuper FROM pg_roles WHERE rolname = '${tag}_app') || ' ' || (SELECT count(*) FROM pg_auth_members WHERE member = '${tag}_own'::regrole) FROM pg_database d WHERE d.datname = '$db'" | sql postgres)" \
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
upgrade_breaks_site_objects)
  # Databases of earlier versions (tests/schema/data) with a site's objects on what the upgrade
  # drops or makes otherwise: a view on Fin_Dia_Terminal.Tamano, a function whose SQL-standard body
  # reads Wal_Tamano and a PL/pgSQL one whose body (text, which records nothing it reads) reads
  # Tamano, a plain index on Tamano (columns the end of day no longer has), a foreign key on the
  # first version's key of Seccion_dia (by name; the upgrade numbers the parts of the day: refused
  # as any key from a site's table into the program's). The upgrade names each one before any
  # work, and the database is left as it was.
  roles+=("${tag}_rep")
  echo "CREATE ROLE ${tag}_rep" | sql postgres
  while IFS='|' read -r fixture statements said; do
    newdb "breaks_$(tr -c "a-z\n" _ <<<"${fixture%%.sql}")" template0
    sql "$db" < "$root/tests/schema/data/$fixture" >/dev/null 2>&1 || fail "the earlier database was not loaded ($fixture)"
    mark "$db"
    sql "$db" <<<"${statements//:tag/$tag}" >/dev/null || fail "could not make: $statements"
    out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 with a site's object on what it drops ($fixture)"
    IFS=';' read -ra names <<<"${said//:tag/$tag}"
    for name in "${names[@]}"; do
      expect_in "dbupgrade names the site's object before any work ($fixture)" "$name" "$(grep -F 'nothing was changed' <<<"$out")"
    done
    expect_in "dbupgrade says what became of the database ($fixture)" "database $db was left as it was" "$(tail -1 <<<"$out")"
    expect_eq "dbupgrade changed nothing ($fixture)" \
      "$(db_settings "$db") $(echo "SELECT to_regprocedure('public.version_base()') IS NULL" | sql "$db")" "1 t"
  done <<'FIXTURES'
before-kept-figures.sql|GRANT SELECT ON public.fin_dia_terminal TO :tag_rep; CREATE VIEW public.:tag_tamanos AS SELECT id_terminal, tamano FROM public.fin_dia_terminal; ALTER VIEW public.:tag_tamanos OWNER TO :tag_rep; CREATE FUNCTION public.:tag_wal() RETURNS bigint LANGUAGE sql STABLE BEGIN ATOMIC SELECT max(wal_tamano) FROM public.fin_dia_terminal; END; CREATE INDEX :tag_tam ON public.fin_dia_terminal (tamano); CREATE FUNCTION public.:tag_lee(t integer) RETURNS bigint LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN (SELECT f.Tamano FROM Fin_Dia_Terminal f WHERE f.id_terminal = t); END $$; ALTER FUNCTION public.:tag_lee(integer) OWNER TO :tag_rep|view public.:tag_tamanos (made on column public.fin_dia_terminal.tamano;function public.:tag_wal() (made on column public.fin_dia_terminal.wal_tamano;index public.:tag_tam (made on column public.fin_dia_terminal.tamano;function public.:tag_lee(integer) (its body names column public.fin_dia_terminal.tamano
schema-first.sql|CREATE TABLE public.:tag_turnos (seccion public.citext REFERENCES public.seccion_dia); ALTER TABLE public.:tag_turnos OWNER TO :tag_rep|foreign key :tag_turnos_seccion_fkey on public.:tag_turnos into public.seccion_dia (a key from a table that is not the program's
FIXTURES
  ;;
*) echo "unknown case $case_name" >&2; exit 2 ;;
esac
exit "$failed"
