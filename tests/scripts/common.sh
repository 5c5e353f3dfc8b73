# The helpers the script tests share (sourced by dbscripts.sh and dbidentity.sh, with root, the
# source tree, set): databases and roles of the case's own, dropped when it ends, and checks that
# note a failure and go on (the case's exit status: $failed).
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
# own_roles_db NAME: db, a database of the case's own loaded by dbload with roles of the case's own,
# carrying a setting of its own (the marker a finished upgrade clears).
own_roles_db() {
  newdb "$1" template0; roles+=("${tag}_app" "${tag}_emp" "${tag}_drop" "${tag}_own")
  KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop \
    script dbload "$db" || fail "dbload with the case's roles"
  echo "ALTER DATABASE $db SET work_mem = '1234kB'" | sql postgres
}
# The settings the database carries of its own (the marker a finished upgrade clears).
db_settings() { echo "SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = '$1'" | sql postgres; }
script() { local s="$1"; shift; bash "$root/scripts/$s" "$@"; }

