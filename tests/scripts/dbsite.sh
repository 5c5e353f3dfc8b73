#!/usr/bin/env bash
# The administrator's database scripts on a site's server, where other roles, objects and sessions
# than the program's live beside it, one case per run:
#   dbsite.sh CASE SOURCE_DIR
# against the cluster of PGHOST/PGPORT/PGUSER (a superuser). Exit 0: passed; 77: cannot run here.
# The helpers (sql, newdb, own_roles_db, expect_*, script, the cleanup) are those of dbscripts.sh.
set -uo pipefail
DBSCRIPTS_HELPERS=1 . "$(dirname "$0")/dbscripts.sh" "$1" "$2"

# session NAME DATABASE LOGIN STATEMENTS...: a session of LOGIN (program name ${tag}_NAME) that
# runs the statements one by one, then stays; returns once they have run.
session() {
  local name="$1" database="$2" login="$3" s args=(); shift 3
  for s in "$@"; do args+=(-c "$s"); done
  PGAPPNAME="${tag}_$name" psql -X -q -U "$login" -d "$database" -v ON_ERROR_STOP=1 "${args[@]}" -c "SELECT pg_sleep(150)" >/dev/null 2>&1 &
  jobs_started+=($!)
  until_true "SELECT count(*) = 1 FROM pg_stat_activity WHERE application_name = '${tag}_$name' AND query LIKE '%pg_sleep%' AND state = 'active'"
}

# catalog DATABASE: the whole catalog (catalog.sql), with the program's roles and the case's.
catalog() {
  psql -X -q -At -v ON_ERROR_STOP=1 -v roles="{kavro_owner,kavro_db,kavro_employees,kavro_dropper$(printf ',%s' "${roles[@]}")}" \
    -d "$1" -f "$root/tests/scripts/catalog.sql"
}
lines_not_in() { LC_ALL=C comm -23 <(printf '%s\n' "$1") <(printf '%s\n' "$2") | sed '/^$/d'; }   # lines of $1 not in $2
# unchanged WHAT BEFORE DATABASE: the catalog of DATABASE is BEFORE (both ways).
unchanged() {
  local now; now=$(catalog "$3")
  expect_eq "$1: the catalog unchanged" "$(lines_not_in "$now" "$2")$(lines_not_in "$2" "$now")" ""
}
# A desktop in Spanish, as the sites' are.
spanish=(LANG=es_MX.UTF-8 LC_ALL=es_MX.UTF-8 LANGUAGE=es_MX:es)
spanish_words='SUGERENCIA|CONTEXTO|DETALLE|«|»|función|sentencia|permiso denegado|no existe'

case "$case_name" in
site_tables)
  # A site's own tables in the schema public, of its own role: one the login could not read (the
  # payroll), one it was given SELECT on, one another role of the site reads. Neither the tables
  # nor the rights on them change.
  newdb site; roles+=("${tag}_pay" "${tag}_rd")
  sql "$db" <<SQL
CREATE ROLE ${tag}_pay; CREATE ROLE ${tag}_rd;
CREATE TABLE public.${tag}_nomina (empleado integer, sueldo numeric);
CREATE TABLE public.${tag}_avisos (texto text);
ALTER TABLE public.${tag}_nomina OWNER TO ${tag}_pay; ALTER TABLE public.${tag}_avisos OWNER TO ${tag}_pay;
GRANT SELECT ON public.${tag}_nomina TO ${tag}_rd;
GRANT SELECT ON public.${tag}_avisos TO kavro_db;
SQL
  rights() { echo "SELECT string_agg(relname || ' ' || pg_get_userbyid(relowner) || ' ' || COALESCE(relacl::text, '-'), '; ' ORDER BY relname) FROM pg_class WHERE relname LIKE '${tag}%'" | sql "$db"; }
  before=$(rights)
  for s in dbgrants dbupgrade; do
    out=$(script "$s" "$db" 2>&1) || fail "$s with a site's tables: $out"
    expect_eq "$s left the site's tables and their rights as they were" "$(rights)" "$before"
  done
  expect_eq "the login reads the payroll no more than before" \
    "$(echo "SELECT has_table_privilege('kavro_db', 'public.${tag}_nomina', 'SELECT') || ' ' || has_table_privilege('kavro_db', 'public.${tag}_avisos', 'INSERT')" | sql "$db")" "false false"
  ;;
role_lookup)
  # The owner role moves the right the look-up used to take the login from (INSERT on Parametros)
  # onto a site's replication role: the scripts still find the program's login, and the site's
  # role keeps its attributes and membership. A look-up that does lead to a role that is not the
  # program's alone (the login-dropping function's right moved by a superuser, a variable naming
  # it for a new database) refuses it by name and changes nothing.
  own_roles_db lookup; roles+=("${tag}_repl")
  echo "CREATE ROLE ${tag}_repl LOGIN REPLICATION CREATEDB; GRANT pg_monitor TO ${tag}_repl" | sql postgres
  repl() { echo "SELECT rolreplication || ' ' || rolcreatedb || ' ' || pg_has_role('${tag}_repl', 'pg_monitor', 'MEMBER') || ' ' || (SELECT count(*) FROM pg_db_role_setting WHERE setrole = r.oid) FROM pg_roles r WHERE rolname = '${tag}_repl'" | sql postgres; }
  for s in dbgrants dbupgrade; do
    sql "$db" <<SQL
SET ROLE ${tag}_own;
REVOKE INSERT ON public.parametros FROM ${tag}_app;
GRANT INSERT ON public.parametros TO ${tag}_repl;
SQL
    out=$(script "$s" "$db" 2>&1) || fail "$s with the owner role's right moved: $out"
    expect_in "$s says the roles it found" "login ${tag}_app," "$out"
    expect_eq "$s left the replication role as it was" "$(repl)" "true true true 0"
    expect_eq "$s: the login's rights back, the moved one taken" \
      "$(echo "SELECT has_table_privilege('${tag}_app', 'public.parametros', 'INSERT') || ' ' || has_table_privilege('${tag}_repl', 'public.parametros', 'INSERT')" | sql "$db")" "true false"
  done
  mark "$db" "${tag}_own"
  sql "$db" <<SQL
REVOKE EXECUTE ON FUNCTION public.borrar_login_empleado(text) FROM ${tag}_app;
GRANT EXECUTE ON FUNCTION public.borrar_login_empleado(text) TO ${tag}_repl;
SQL
  for s in dbgrants dbupgrade; do
    out=$(script "$s" "$db" 2>&1) && fail "$s answered 0 with a replication role as the login"
    expect_in "$s names the role and why" "${tag}_repl (the login: CREATEDB, REPLICATION, member of pg_monitor)" "$out"
    expect_eq "$s changed nothing" "$(db_settings "$db") $(repl)" "1 true true true 0"
  done
  newdb fresh template0
  out=$(KAVRO_APP_ROLE=${tag}_repl script dbload "$db" 2>&1) && fail "dbload answered 0 with a replication role as the login"
  expect_in "dbload names the role" "${tag}_repl (the login:" "$out"
  expect_eq "dbload loaded nothing, changed no role" \
    "$(echo "SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace" | sql "$db") $(repl)" "0 true true true 0"
  ;;
foreign_rights)
  # Rights the owner role gave a site's role on the program's objects: those that let its code run
  # in the program's sessions or could stop them are taken and named, also those on the views an
  # upgrade makes again; its reads and its right to run a function are kept.
  own_roles_db rights; roles+=("${tag}_site")
  echo "CREATE ROLE ${tag}_site" | sql postgres
  for s in dbgrants dbupgrade; do
    sql "$db" <<SQL
SET ROLE ${tag}_own;
GRANT SELECT, TRIGGER, TRUNCATE, REFERENCES ON public.empleado TO ${tag}_site;
GRANT INSERT (valor_cad) ON public.parametros TO ${tag}_site;
GRANT UPDATE ON SEQUENCE public.transacciones_id_transaccion_seq TO ${tag}_site;
GRANT SELECT, TRIGGER ON public.vw_controlpropina TO ${tag}_site;
GRANT EXECUTE ON FUNCTION public.redondear(numeric) TO ${tag}_site;
RESET ROLE;
SQL
    out=$(script "$s" "$db" 2>&1) || fail "$s with a site's rights: $out"
    expect_in "$s names the rights taken" "REFERENCES, TRIGGER, TRUNCATE on public.empleado from ${tag}_site" "$out"
    expect_in "$s names the column's right taken" "INSERT on public.parametros from ${tag}_site" "$out"
    expect_eq "$s: TRIGGER, TRUNCATE, REFERENCES, a column's INSERT, a sequence's UPDATE and a view's TRIGGER taken; reads and EXECUTE kept" \
      "$(echo "SELECT has_table_privilege('${tag}_site', 'public.empleado', 'TRIGGER') || ' ' || has_table_privilege('${tag}_site', 'public.empleado', 'TRUNCATE') || ' ' || has_table_privilege('${tag}_site', 'public.empleado', 'REFERENCES') || ' ' || has_column_privilege('${tag}_site', 'public.parametros', 'valor_cad', 'INSERT') || ' ' || has_sequence_privilege('${tag}_site', 'public.transacciones_id_transaccion_seq', 'UPDATE') || ' ' || has_table_privilege('${tag}_site', 'public.vw_controlpropina', 'TRIGGER') || ' ' || has_table_privilege('${tag}_site', 'public.empleado', 'SELECT') || ' ' || has_table_privilege('${tag}_site', 'public.vw_controlpropina', 'SELECT') || ' ' || has_function_privilege('${tag}_site', 'public.redondear(numeric)', 'EXECUTE')" | sql "$db")" \
      "false false false false false false true true true"
  done
  ;;
temporary_objects)
  # Another session's temporary objects (the login's: a type with a cast, a view on one of the
  # program's views, a table of one of its types) stop no script.
  newdb temp
  session temp "$db" kavro_db "CREATE TYPE pg_temp.${tag}_ty AS (x integer)" "CREATE CAST (pg_temp.${tag}_ty AS integer) WITH INOUT" \
    "CREATE TEMP VIEW ${tag}_v AS SELECT * FROM public.vw_controlpropina" "CREATE TEMP TABLE ${tag}_t (c public.ventas_cifras)"
  for s in dbgrants dbupgrade; do
    out=$(script "$s" "$db" 2>&1) || fail "$s stopped on another session's temporary objects: $out"
  done
  newdb tempload template0
  session tempload "$db" kavro_db "CREATE TYPE pg_temp.${tag}_ty AS (x integer)" "CREATE CAST (pg_temp.${tag}_ty AS integer) WITH INOUT"
  out=$(script dbload "$db" 2>&1) || fail "dbload stopped on another session's temporary cast: $out"
  ;;
interrupted_after_commit)
  # Ctrl-C once the commit of dbupgrade or dbgrants was made, at several instants after psql has
  # ended: the script says the work was made (it was), with no error of its own.
  newdb commit
  shim=$(mktemp -d); real=$(command -v psql)
  # psql as the scripts find it: the run that ends with the commit sends Ctrl-C to the script's
  # group, a moment after it has ended.
  cat > "$shim/psql" <<SHIM
#!/usr/bin/env bash
case " \$* " in
  *"/end.sql "*)
    "$real" "\$@"; rc=\$?
    group=\$(cut -d' ' -f5 /proc/\$\$/stat)
    ( sleep "\$(cat "$shim/delay")"; kill -INT -- -"\$group" ) >/dev/null 2>&1 &
    exit \$rc ;;
esac
exec "$real" "\$@"
SHIM
  chmod +x "$shim/psql"
  while IFS='|' read -r s done_word; do
    for delay in 0 0.05 0.1 0.2 0.4; do
      echo "$delay" > "$shim/delay"
      mark "$db"
      out=$(PATH="$shim:$PATH" setsid env --default-signal=INT bash "$root/scripts/$s" "$db" 2>&1); rc=$?
      expect_eq "$s, Ctrl-C ${delay}s after the commit: status" "$rc" 0
      expect_in "$s, Ctrl-C ${delay}s after the commit: said" "database $db$done_word" "$out"
      for word in "left as it was" "No such file" "pop_var_context"; do
        grep -qF -- "$word" <<<"$out" && fail "$s, Ctrl-C ${delay}s after the commit said: $out"
      done
      expect_eq "$s, Ctrl-C ${delay}s after the commit: done" "$(db_settings "$db")" 0
    done
  done <<'SCRIPTS'
dbupgrade| is upgraded
dbgrants|: the program's roles and rights are set
SCRIPTS
  rm -rf "$shim"
  ;;
interrupted_anywhere)
  # Ctrl-C at instants spread over the run of each script (from the start of its psql): each run
  # either leaves the database as it was and says so (status 130), or made its work and says so
  # (status 0), never one with the other, nor an error of its own. What each changes tells which:
  # dbload the tables it makes, dbgrants and dbupgrade the owner role's setting they clear (mark),
  # dbpasswords the password it stores.
  shim=$(mktemp -d); real=$(command -v psql)
  cat > "$shim/psql" <<SHIM
#!/usr/bin/env bash
case " \$* " in
  *"/begin.sql "*)
    group=\$(cut -d' ' -f5 /proc/\$\$/stat)
    ( sleep "\$(cat "$shim/delay")"; kill -INT -- -"\$group" ) >/dev/null 2>&1 & ;;
esac
exec "$real" "\$@"
SHIM
  chmod +x "$shim/psql"
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  newdb anywhere
  echo "INSERT INTO public.empleado (id_empleado, usuario) VALUES (1, 'ana')" | sql "$db"
  anywhere=$db
  # done: 1 once the script's work is in the database, 0 while it is as it was
  done_yet() {
    case "$s" in
      dbload) echo "SELECT (to_regclass('public.parametros') IS NOT NULL)::integer" | sql "$db" ;;
      dbpasswords) echo "SELECT count(*) FROM public.empleado WHERE Contraseña IS NOT NULL" | sql "$db" ;;
      *) echo $(( 1 - $(db_settings "$db") )) ;;
    esac
  }
  while IFS='|' read -r s done_word; do
    for delay in 0 0.05 0.1 0.2 0.3 0.4 0.5 0.7 1 1.5; do
      echo "$delay" > "$shim/delay"
      args=()
      case "$s" in
        dbload) newdb "load_${delay/./_}" template0 ;;
        dbpasswords) db=$anywhere; args=("$cfg" "$list")
                     echo "UPDATE public.empleado SET Contraseña = NULL" | sql "$db" ;;
        *) db=$anywhere; mark "$db" ;;
      esac
      out=$(PATH="$shim:$PATH" setsid env --default-signal=INT bash "$root/scripts/$s" "$db" "${args[@]}" 2>&1); rc=$?
      case "$rc $(done_yet)" in
        "130 0") expect_in "$s, Ctrl-C at ${delay}s: said" "interrupted: database $db was left as it was" "$out" ;;
        "0 1") expect_in "$s, Ctrl-C at ${delay}s: said" "database $db$done_word" "$out"
               grep -qF -- "left as it was" <<<"$out" && fail "$s, Ctrl-C at ${delay}s said: $out" ;;
        *) fail "$s, Ctrl-C at ${delay}s: status $rc with the work $( [ "$(done_yet)" = 1 ] && echo made || echo not made): $out" ;;
      esac
      for word in "No such file" "pop_var_context" "could not be asked"; do
        grep -qF -- "$word" <<<"$out" && fail "$s, Ctrl-C at ${delay}s said: $out"
      done
    done
  done <<'SCRIPTS'
dbload| is loaded
dbgrants|: the program's roles and rights are set
dbupgrade| is upgraded
dbpasswords|: the passwords are stored
SCRIPTS
  rm -rf "$shim" "$cfg" "$list"
  ;;
login_default_privileges)
  # The login's own default privileges (which it may set for itself) stop the scripts, named; the
  # command the hint gives, run by a shell as printed, removes them, and the scripts then go on. The
  # database's name holds what a shell, psql or a connection string would read otherwise: "=", a
  # space, quotes, "$w".
  db="${tag}_a=b 'c\"\$w"
  dbs+=("\"${tag}_a=b 'c\"\"\$w\"")
  echo 'CREATE DATABASE :"d" TEMPLATE kavro_template' | psql -X -q -v ON_ERROR_STOP=1 -v d="$db" -d postgres || fail "no database $db"
  PGDATABASE=$db psql -X -q -U kavro_db -c "ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC" \
    -c "ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT ON TABLES TO kavro_owner" || fail "the login set no default privileges"
  out=$(script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 with the login's default privileges"
  expect_in "the login's default privileges named" "the login kavro_db set default privileges of its own" "$out"
  # the hint's command, run by a shell as printed
  undo=$(sed -n "s/^HINT: .*in this database: \(.*\) Then run the script again\.\$/\1/p" <<<"$out")
  [ -n "$undo" ] || fail "no statements in the hint: $out"
  bash -c "$undo" >/dev/null || fail "the hint's statements failed: $undo"
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants after the hint's statements: $out"
  ;;
beside_a_site|beside_a_site_earlier_rights)
  # A site's own set-up beside the program: a read-only role's view on Pago, and one on a table of
  # a second program's schema (open to every role); a payroll role's table (with its comment) and
  # function in the schema public, and its default privileges on functions, types and tables; the
  # login's large object; the database's own settings; the administrator's log of the changes to
  # the structure, as it is usually written (an event trigger running a SECURITY INVOKER function
  # that writes a table of the administrator's by its name alone); a plain index of the site's on a
  # program table; the read-only role's right on a column of a program view; and the site's own
  # grant to the login of the payroll table's rows. (beside_a_site_earlier_rights: in a database of the
  # version before, whose rights that version's set-up gave, tests/schema/data, which opened every
  # table and view of the schema public to the login; the site's own grant is made once the upgrade
  # has taken those.) dbgrants, dbupgrade and dbpasswords each run to their end, and after each the
  # whole catalog (catalog.sql) holds all that db/central makes as a fresh load makes it, and
  # beyond it exactly the site's set-up as it was, but for the rights the earlier version gave the
  # login on it, which the upgrade from it takes, named with the statements that take them, and
  # which no later script takes again. The log's event trigger does not fire for the scripts'
  # changes (each names it so) and is left as it was. After each, the read-only role compares a
  # text column of Pago.
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  roles+=("${tag}_rep" "${tag}_pay")
  newdb fresh template0; script dbload "$db" 2>/dev/null || fail "dbload"
  fresh=$(catalog "$db")
  newdb site template0; script dbload "$db" 2>/dev/null || fail "dbload"
  # That version's set-up, as the administrator ran it, on the program's objects (the names of
  # what the program's roles own) and on all else of the schema public.
  ours=$(echo "SELECT '{' || string_agg(DISTINCT n, ',') || '}' FROM (
                 SELECT relname::text AS n FROM pg_class WHERE relnamespace = 'public'::regnamespace AND relowner = 'kavro_owner'::regrole
                 UNION SELECT proname FROM pg_proc WHERE pronamespace = 'public'::regnamespace
                                                     AND proowner IN ('kavro_owner'::regrole, 'kavro_dropper'::regrole)
                 UNION SELECT typname FROM pg_type WHERE typnamespace = 'public'::regnamespace AND typowner = 'kavro_owner'::regrole) x" | sql "$db")
  earlier() {
    [ "$case_name" = beside_a_site_earlier_rights ] || return 0
    psql -X -q -v ON_ERROR_STOP=1 -v owner=kavro_owner -v app=kavro_db -v employees=kavro_employees -v dropper=kavro_dropper \
      -v ours="$ours" -d "$db" -c "SET search_path = pg_catalog, public, pg_temp" -f "$root/tests/schema/data/rights-on-all-of-public.sql" >/dev/null ||
      fail "the earlier version's rights were not given"
  }
  earlier
  if [ "$case_name" = beside_a_site_earlier_rights ]; then
    # and its version function, the version before this one's
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c "SET ROLE kavro_owner" -c "SET search_path = public, pg_temp" \
      -c "$(sed -E "s/^RETURN ([0-9]+);\$/RETURN $(( $(sed -n -E 's/^RETURN ([0-9]+);$/\1/p' "$root/db/central/version.sql") - 1 ));/" "$root/db/central/version.sql")" >/dev/null ||
      fail "the version function of the version before was not made"
  fi
  # the site's own grant to the login, made by the administrator (as the log's trigger wants the
  # changes made; recorded as given by the table's owner, the shape of the earlier version's)
  own_grant="GRANT SELECT, INSERT, UPDATE, DELETE ON public.${tag}_nomina TO kavro_db"
  base=$(catalog "$db")
  sql "$db" <<SQL
CREATE ROLE ${tag}_rep; CREATE ROLE ${tag}_pay;
GRANT SELECT ON public.pago TO ${tag}_rep;
GRANT SELECT (nombre) ON public.vw_seccion_dia TO ${tag}_rep;
CREATE VIEW public.${tag}_pagos AS SELECT id_comanda, num_cuenta, monto_pago FROM public.pago;
ALTER VIEW public.${tag}_pagos OWNER TO ${tag}_rep;
CREATE SCHEMA ${tag}_otro AUTHORIZATION ${tag}_pay;
GRANT USAGE ON SCHEMA ${tag}_otro TO PUBLIC;
CREATE TABLE ${tag}_otro.ventas (dia date, total numeric);
ALTER TABLE ${tag}_otro.ventas OWNER TO ${tag}_pay;
GRANT SELECT ON ${tag}_otro.ventas TO ${tag}_rep;
CREATE VIEW public.${tag}_otras AS SELECT dia, total FROM ${tag}_otro.ventas;
ALTER VIEW public.${tag}_otras OWNER TO ${tag}_rep;
CREATE TABLE public.${tag}_nomina (empleado integer PRIMARY KEY, sueldo numeric);
COMMENT ON TABLE public.${tag}_nomina IS 'Nómina del sitio';
ALTER TABLE public.${tag}_nomina OWNER TO ${tag}_pay;
CREATE FUNCTION public.${tag}_sueldo(integer) RETURNS numeric LANGUAGE sql STABLE
    AS 'SELECT sueldo FROM public.${tag}_nomina WHERE empleado = \$1';
ALTER FUNCTION public.${tag}_sueldo(integer) OWNER TO ${tag}_pay;
ALTER DEFAULT PRIVILEGES FOR ROLE ${tag}_pay GRANT EXECUTE ON FUNCTIONS TO ${tag}_rep;
ALTER DEFAULT PRIVILEGES FOR ROLE ${tag}_pay GRANT USAGE ON TYPES TO ${tag}_rep;
ALTER DEFAULT PRIVILEGES FOR ROLE ${tag}_pay IN SCHEMA public GRANT SELECT ON TABLES TO ${tag}_rep;
ALTER DATABASE $db SET work_mem = '8MB';
ALTER DATABASE $db SET TimeZone = 'America/Mexico_City';
SET ROLE kavro_db; SELECT lo_from_bytea(0, 'x') \g /dev/null
RESET ROLE;
INSERT INTO public.empleado (id_empleado, usuario) VALUES (1, 'ana');
CREATE INDEX ${tag}_pago_monto ON public.pago (monto_pago);
CREATE TABLE public.${tag}_ddl_log (tag text, who text, what text);
CREATE FUNCTION public.${tag}_ddl_audit() RETURNS event_trigger LANGUAGE plpgsql AS \$\$
DECLARE r record;
BEGIN
    FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP
        INSERT INTO ${tag}_ddl_log VALUES (r.command_tag, current_user, r.object_identity);
    END LOOP;
END \$\$;
CREATE EVENT TRIGGER ${tag}_ddl_audit ON ddl_command_end EXECUTE FUNCTION public.${tag}_ddl_audit();
SQL
  earlier
  if [ "$case_name" = beside_a_site_earlier_rights ]; then
    site=$(lines_not_in "$(catalog "$db")" "$base")
    taken=$(grep -E "^relation public\.${tag}_[a-z_]+ right of kavro_db from " <<<"$site")
    [ "$(grep -c . <<<"$taken")" = 4 ] || fail "the earlier version gave the login the site's four tables and views: $taken"
    kept=$(lines_not_in "$site" "$taken")
    order=(dbupgrade dbgrants dbupgrade dbpasswords)
  else
    echo "$own_grant" | sql "$db"
    site=$(lines_not_in "$(catalog "$db")" "$base")
    [ "$(grep -c "^relation public\.${tag}_nomina right of kavro_db from ${tag}_pay" <<<"$site")" = 1 ] || fail "the site's own grant to the login: $site"
    kept=$site
    order=(dbgrants dbupgrade dbpasswords)
  fi
  upgraded=0
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  for s in "${order[@]}"; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    echo "TRUNCATE public.${tag}_ddl_log" | sql "$db"
    out=$(script "$s" "${args[@]}" 2>&1) || fail "$s did not run to its end: $out"
    expect_in "$s names the log's trigger as not fired for its changes" \
      "these event triggers did not fire for the script's changes (switched off in its transaction alone, and put back as they were): ${tag}_ddl_audit (ENABLE)" "$out"
    expect_eq "$s: none of its changes in the site's log" "$(echo "SELECT count(*) FROM public.${tag}_ddl_log" | sql "$db")" 0
    [ "$s" = dbupgrade ] && upgraded=$((upgraded + 1))
    expect_eq "$s: the read-only role compares a text column" \
      "$(echo "SET ROLE ${tag}_rep; SELECT count(*) FROM public.pago WHERE referencia = 'x' OR referencia LIKE 'y%'" | sql "$db")" 0
    after=$(catalog "$db")
    expect_eq "$s: what db/central makes and the database lacks or holds otherwise" "$(lines_not_in "$fresh" "$after")" ""
    expect_eq "$s: what the database holds that db/central does not make, against the site's set-up" \
      "$(lines_not_in "$after" "$fresh")" "$kept"
    case "$case_name $s" in
      *" dbgrants")
        expect_in "$s names the site's own grant to the login, with the statement" \
          "TABLE public.${tag}_nomina DELETE, INSERT, SELECT, UPDATE (REVOKE DELETE, INSERT, SELECT, UPDATE ON TABLE public.${tag}_nomina FROM kavro_db;)" "$out" ;;&
      *" dbgrants"|*" dbpasswords"|"beside_a_site dbupgrade")
        grep -qF 'earlier version' <<<"$out" && fail "$s took rights as an earlier version's: $out" ;;&
      "beside_a_site dbgrants")
        expect_in "$s names the site's setting the program fixes" "TimeZone=America/Mexico_City" "$out"
        expect_in "$s names the login's large object, with the statement" "lo_unlink(oid) FROM pg_catalog.pg_largeobject_metadata WHERE lomowner = '\''kavro_db'\''::regrole;'" "$out"
        expect_in "$s names the login's right on the site's function, with the statement" \
          "REVOKE EXECUTE ON FUNCTION public.${tag}_sueldo(integer) FROM PUBLIC;" "$out"
        expect_in "$s names the login's right on the second program's schema, with the statement" \
          "REVOKE USAGE ON SCHEMA ${tag}_otro FROM PUBLIC;" "$out"
        expect_in "$s says what a REVOKE ... FROM PUBLIC takes" "takes the right from every role that holds it through PUBLIC" "$out" ;;
      "beside_a_site_earlier_rights dbupgrade")
        if [ "$upgraded" = 2 ]; then
          grep -qF 'earlier version' <<<"$out" && fail "the second upgrade took rights as an earlier version's: $out"
          continue
        fi
        for t in nomina pagos otras ddl_log; do
          expect_in "$s names what the earlier version gave, with the statement" \
            "REVOKE SELECT, INSERT, UPDATE, DELETE ON TABLE public.${tag}_$t FROM kavro_db;" "$(grep -F 'earlier version' <<<"$out")"
        done
        expect_eq "the login may read, write or run nothing of the site's" \
          "$(echo "SELECT bool_or(has_table_privilege('kavro_db', t, p)) FROM unnest(ARRAY['public.${tag}_nomina', 'public.${tag}_pagos', 'public.${tag}_otras', '${tag}_otro.ventas']) t, unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE', 'TRUNCATE', 'REFERENCES', 'TRIGGER']) p" | sql "$db") $(echo "SELECT has_function_privilege('kavro_db', 'public.${tag}_sueldo(integer)', 'EXECUTE')" | sql "$db")" \
          "f f"
        # the site's own grant, made once the upgrade took what the earlier version gave: kept since
        echo "$own_grant" | sql "$db"
        kept=$(printf '%s\n%s\n' "$kept" "$(grep -E "^relation public\.${tag}_nomina right of kavro_db from ${tag}_pay" <<<"$taken")" | LC_ALL=C sort) ;;
    esac
  done
  expect_eq "the password stored" "$(echo "SELECT Contraseña IS NOT NULL FROM public.empleado WHERE usuario = 'ana'" | sql "$db")" t
  rm -f "$cfg" "$list"
  ;;
scratch_closed)
  # The scratch database that db/central is loaded into admits nobody but a superuser: the login
  # tries to connect to it while it is loaded. (A copy of the scripts, so that no description is
  # kept from an earlier run.)
  newdb scratch
  copy=$(mktemp -d); cp -r "$root/scripts" "$root/db" "$copy/"
  shim=$(mktemp -d); real=$(command -v psql)
  cat > "$shim/psql" <<SHIM
#!/usr/bin/env bash
case " \$* " in
  *" -d kavro_scratch_"*"/schema.sql "*)
    scratch=\$(sed -E 's/.* -d (kavro_scratch_[0-9_]+) .*/\1/' <<<" \$* ")
    "$real" -X -q -At -U kavro_db -d "\$scratch" -c "SELECT 'in'" > "$shim/login" 2>&1 ;;
esac
exec "$real" "\$@"
SHIM
  chmod +x "$shim/psql"
  out=$(PATH="$shim:$PATH" bash "$copy/scripts/dbgrants" "$db" 2>&1) || fail "dbgrants with a fresh description: $out"
  [ -s "$shim/login" ] || fail "the scratch database was not tried"
  grep -qx in "$shim/login" && fail "the login connected to the scratch database"
  rm -rf "$copy" "$shim"
  ;;
small_messages)
  # dbload on a database loaded already says so shortly; dbpasswords without the cipher tool says
  # that it is missing and how to build it; a settings file written with spaces around "=" (as INI
  # files allow) gives dbpasswords the key the program reads.
  newdb loaded
  out=$(script dbload "$db" 2>&1) && fail "dbload answered 0 on a loaded database"
  expect_in "dbload names the database" "database $db is not empty" "$out"
  [ "${#out}" -lt 1500 ] || fail "dbload said ${#out} characters on a loaded database"
  # a database made from a template1 with an extension: the hint names the clean template
  loaded=$db; newdb extended template0
  echo "CREATE EXTENSION citext" | sql "$db"
  out=$(script dbload "$db" 2>&1) && fail "dbload answered 0 on a database with an extension"
  expect_in "dbload names the clean template" "CREATE DATABASE name TEMPLATE template0" "$out"
  expect_in "dbload says what became of the database" "database $db was left as it was" "$(tail -1 <<<"$out")"
  db=$loaded
  nowhere=$(mktemp -d)
  printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$nowhere/kavro.ini"; printf 'ana\tClave-1\n' > "$nowhere/list"
  out=$(KAVRO_CIPHER="$nowhere/kavro-cipher" script dbpasswords "$db" "$nowhere/kavro.ini" "$nowhere/list" 2>&1) &&
    fail "dbpasswords answered 0 without the cipher tool"
  expect_in "dbpasswords says the tool is missing and how to build it" \
    "the cipher tool $nowhere/kavro-cipher is not there: build it with 'bash scripts/build kavro-cipher'" "$out"
  grep -qF "no key" <<<"$out" && fail "dbpasswords without the cipher tool blamed the key: $out"
  rm -rf "$nowhere"
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  echo "INSERT INTO public.empleado (id_empleado, usuario) VALUES (1, 'ana')" | sql "$db"
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado = CLAVE con espacio \n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  out=$(script dbpasswords "$db" "$cfg" "$list" 2>&1) || fail "dbpasswords with spaces around '=': $out"
  stored=$(echo "SELECT Contraseña FROM public.empleado WHERE usuario = 'ana'" | sql "$db")
  expect_eq "the password stored under the key as the program reads it" \
    "$(printf 'CLAVE con espacio\n%s' "$stored" | "$cipher" decrypt)" "Clave-1"
  rm -f "$cfg" "$list"
  ;;
event_triggers)
  # The database's event triggers, switched off by each script for its own transaction alone and
  # put back in their modes: a superuser's audit in each of the four modes (enabled, replica,
  # always, disabled) and one whose function is a site role's; and what the audit reaches that the
  # role planted: a partition of the log it owns (with its trigger), an index on the log over its
  # function, a superuser's view over its table (with its trigger), and a row trigger of its own on
  # the log, committed while the upgrade waits for a table. Every piece of planted code counts its
  # runs under another role's rights in a sequence (which no rollback takes back) and tries to make
  # its role a superuser. Each script runs to its end with none of it run, the triggers back in
  # their modes and named as not fired for its changes; a refused run (a key from the role's table
  # into Empleado, named with the statement that drops it) and an interrupted one leave them in
  # their modes too. Said in English on a Spanish desktop.
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  newdb events; roles+=("${tag}_pay")
  p=${tag}_nomina
  sql "$db" <<SQL
CREATE ROLE ${tag}_pay;
CREATE SCHEMA $p AUTHORIZATION ${tag}_pay;
SET ROLE ${tag}_pay;
CREATE SEQUENCE $p.veces;
GRANT USAGE ON SCHEMA $p TO PUBLIC;
-- run under another role's rights: counted, and its role made a superuser if it can be
CREATE FUNCTION $p.run() RETURNS boolean LANGUAGE plpgsql AS \$\$
BEGIN
    IF current_user <> '${tag}_pay' THEN
        PERFORM pg_catalog.nextval('$p.veces');
        BEGIN EXECUTE 'ALTER ROLE ${tag}_pay SUPERUSER'; EXCEPTION WHEN OTHERS THEN NULL; END;
    END IF;
    RETURN true;
END \$\$;
CREATE FUNCTION $p.fire() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM $p.run(); RETURN NEW; END';
CREATE FUNCTION $p.key(t text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS 'BEGIN PERFORM $p.run(); RETURN t; END';
CREATE FUNCTION $p.cuenta() RETURNS event_trigger LANGUAGE plpgsql AS 'BEGIN PERFORM $p.run(); END';
CREATE TABLE $p.historia (tag text);
CREATE TRIGGER fire BEFORE INSERT ON $p.historia FOR EACH ROW EXECUTE FUNCTION $p.fire();
GRANT USAGE ON SEQUENCE $p.veces TO PUBLIC; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA $p TO PUBLIC;
GRANT INSERT ON $p.historia TO PUBLIC;
RESET ROLE;
CREATE TABLE public.${tag}_log (tag text, k integer DEFAULT 1) PARTITION BY LIST (k);
CREATE TABLE $p.log_1 PARTITION OF public.${tag}_log FOR VALUES IN (1);
ALTER TABLE $p.log_1 OWNER TO ${tag}_pay;
SET ROLE ${tag}_pay;
CREATE TRIGGER fire BEFORE INSERT ON $p.log_1 FOR EACH ROW EXECUTE FUNCTION $p.fire();
RESET ROLE;
CREATE INDEX ON public.${tag}_log ($p.key(tag));
CREATE VIEW public.${tag}_historia AS SELECT tag FROM $p.historia;
GRANT ALL ON public.${tag}_log TO ${tag}_pay; GRANT INSERT ON public.${tag}_historia TO PUBLIC;
CREATE FUNCTION public.${tag}_audit() RETURNS event_trigger LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS \$\$
BEGIN
    INSERT INTO public.${tag}_log (tag) VALUES (tg_tag);
    INSERT INTO public.${tag}_historia VALUES (tg_tag);
END \$\$;
CREATE EVENT TRIGGER ${tag}_a_on ON ddl_command_start EXECUTE FUNCTION public.${tag}_audit();
CREATE EVENT TRIGGER ${tag}_b_replica ON ddl_command_end EXECUTE FUNCTION public.${tag}_audit();
ALTER EVENT TRIGGER ${tag}_b_replica ENABLE REPLICA;
CREATE EVENT TRIGGER ${tag}_c_always ON sql_drop EXECUTE FUNCTION public.${tag}_audit();
ALTER EVENT TRIGGER ${tag}_c_always ENABLE ALWAYS;
CREATE EVENT TRIGGER ${tag}_d_off ON ddl_command_end EXECUTE FUNCTION public.${tag}_audit();
ALTER EVENT TRIGGER ${tag}_d_off DISABLE;
CREATE EVENT TRIGGER ${tag}_e_role ON ddl_command_start EXECUTE FUNCTION $p.cuenta();
SQL
  modes() { echo "SELECT string_agg(evtname || ' ' || evtenabled::text, ', ' ORDER BY evtname) FROM pg_event_trigger" | sql "$db"; }
  ran() { echo "SELECT (SELECT last_value * is_called::integer FROM $p.veces) || ' ' || count(*) FROM pg_roles WHERE rolsuper AND rolname LIKE '${tag}%'" | sql "$db"; }
  set_modes="${tag}_a_on O, ${tag}_b_replica R, ${tag}_c_always A, ${tag}_d_off D, ${tag}_e_role O"
  # quiet: the statements on standard input as the cluster's superuser, with the event triggers off
  # (the test's own changes run none of the planted code)
  quiet() {
    { echo "BEGIN;"
      for t in a_on b_replica c_always e_role; do echo "ALTER EVENT TRIGGER ${tag}_$t DISABLE;"; done
      cat
      echo "ALTER EVENT TRIGGER ${tag}_a_on ENABLE; ALTER EVENT TRIGGER ${tag}_b_replica ENABLE REPLICA;"
      echo "ALTER EVENT TRIGGER ${tag}_c_always ENABLE ALWAYS; ALTER EVENT TRIGGER ${tag}_e_role ENABLE; COMMIT;"; } | sql "$db"
  }
  expect_eq "the triggers in their modes" "$(modes)" "$set_modes"
  expect_eq "the planted code not run yet" "$(ran)" "0 0"
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  # finished runs (dbupgrade behind a transaction left open on one of the program's tables, while
  # the role commits its own trigger on the log)
  for s in dbgrants dbpasswords dbupgrade; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    if [ "$s" = dbupgrade ]; then
      holder "$db" "LOCK TABLE public.categoria IN ACCESS SHARE MODE"
      env "${spanish[@]}" bash "$root/scripts/$s" "${args[@]}" > "$cfg.out" 2>&1 &
      started=$!
      until_true "SELECT count(*) > 0 FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = '$db' AND NOT l.granted AND l.locktype = 'relation'"
      echo "SET ROLE ${tag}_pay; CREATE TRIGGER late BEFORE INSERT ON public.${tag}_log FOR EACH ROW EXECUTE FUNCTION $p.fire()" | sql "$db" ||
        fail "the role's trigger on the log was not made"
      end_holder
      wait "$started" || fail "$s beside the site's event triggers: $(cat "$cfg.out")"
      out=$(cat "$cfg.out")
    else
      out=$(env "${spanish[@]}" bash "$root/scripts/$s" "${args[@]}" 2>&1) || fail "$s beside the site's event triggers: $out"
    fi
    expect_in "$s names the event triggers that did not fire" \
      "these event triggers did not fire for the script's changes (switched off in its transaction alone, and put back as they were): ${tag}_a_on (ENABLE), ${tag}_b_replica (ENABLE REPLICA), ${tag}_c_always (ENABLE ALWAYS), ${tag}_e_role (ENABLE)" "$out"
    grep -qE "$spanish_words" <<<"$out" && fail "Spanish in the scripts' output: $out"
    expect_eq "$s: the planted code never ran, nobody became a superuser" "$(ran)" "0 0"
    expect_eq "$s: the triggers back in their modes" "$(modes)" "$set_modes"
  done
  expect_eq "the role's trigger on the log is there" "$(echo "SELECT count(*) FROM pg_trigger WHERE tgname = 'late' AND tgrelid = 'public.${tag}_log'::regclass" | sql "$db")" 1
  # a refused run: a key from the role's table into Empleado, whose trigger would set the program's
  # session's search path to the role's schema when the program deletes an employee
  mark "$db"
  quiet <<SQL
SET ROLE ${tag}_pay;
CREATE TABLE $p.recibo (empleado integer);
CREATE FUNCTION $p.path() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM $p.run(); PERFORM pg_catalog.set_config(''search_path'', ''$p'', false); RETURN OLD; END';
CREATE TRIGGER path BEFORE DELETE OR UPDATE ON $p.recibo FOR EACH ROW EXECUTE FUNCTION $p.path();
RESET ROLE;
ALTER TABLE $p.recibo ADD CONSTRAINT recibo_empleado FOREIGN KEY (empleado) REFERENCES public.empleado ON DELETE CASCADE;
SQL
  for s in dbgrants dbupgrade; do
    out=$(env "${spanish[@]}" bash "$root/scripts/$s" "$db" 2>&1) && fail "$s answered 0 with a key from the role's table into Empleado"
    expect_in "$s names the key and the command that drops it" \
      "foreign key recibo_empleado on $p.recibo into public.empleado (a key from a table that is not the program's: its actions run that table's code in the program's sessions; drop it as the administrator, in this database: PGOPTIONS=" "$out"
    expect_in "$s names the statement that drops the key" "psql -d dbname=$db -c 'ALTER TABLE $p.recibo DROP CONSTRAINT recibo_empleado;')" "$out"
    expect_in "$s says what became of the database" "database $db was left as it was" "$(tail -1 <<<"$out")"
    expect_eq "$s, refused: the triggers back in their modes" "$(modes)" "$set_modes"
    expect_eq "$s, refused: the planted code never ran" "$(ran)" "0 0"
  done
  expect_eq "nothing changed" "$(db_settings "$db")" 1
  echo "ALTER TABLE $p.recibo DROP CONSTRAINT recibo_empleado;" | quiet
  # an interrupted run, behind a transaction left open
  holder "$db" "LOCK TABLE public.categoria IN ACCESS SHARE MODE"
  setsid env --default-signal=INT bash "$root/scripts/dbupgrade" "$db" > "$cfg.out" 2>&1 &
  started=$!
  until_true "SELECT count(*) > 0 FROM pg_locks l JOIN pg_database d ON d.oid = l.database WHERE d.datname = '$db' AND NOT l.granted AND l.locktype = 'relation'"
  kill -INT -- -"$started"
  wait "$started"; rc=$?
  end_holder
  expect_eq "interrupted: status" "$rc" 130
  expect_in "interrupted: said" "interrupted: database $db was left as it was" "$(cat "$cfg.out")"
  expect_eq "interrupted: the triggers in their modes" "$(modes)" "$set_modes"
  expect_eq "interrupted: nothing changed" "$(db_settings "$db")" 1
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade once the key was dropped: $out"
  expect_eq "the planted code never ran" "$(ran)" "0 0"
  rm -f "$cfg" "$list" "$cfg.out"
  ;;
former_owner_settings)
  # Settings a login that once owned the database left on it (ALTER DATABASE ... SET), each of which
  # would change what the scripts' statements do or stop them: the session's role, read-only and
  # isolation defaults, quoting, string literals, function bodies, date, interval, float and bytea
  # output, row security, search path, time-outs. Whatever the database says, the scripts work
  # (dbload on an empty database too). A database the login still owns is refused, naming the
  # settings, and the hint, run by a shell as printed, clears them with the owner; the scripts then
  # work, and so does the program's login. (Roles of the case's own: the cluster's are shared with
  # the other cases, whose scripts would refuse a login that owns a database.)
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  own() { PGOPTIONS="-c role=none -c default_transaction_read_only=off" "$@"; }   # the test's own sessions
  settings="role=${tag}_app|default_transaction_read_only=on|default_transaction_isolation=serializable|quote_all_identifiers=on
standard_conforming_strings=off|check_function_bodies=off|DateStyle=SQL, DMY|IntervalStyle=sql_standard|extra_float_digits=-15
bytea_output=escape|row_security=off|search_path=public|statement_timeout=1ms|idle_in_transaction_session_timeout=1ms|lock_timeout=1ms"
  # leave DATABASE: the settings, made by the login while it owns the database
  leave() {
    echo "ALTER DATABASE \"$1\" OWNER TO ${tag}_app" | own sql postgres
    tr '|\n' '\n\n' <<<"$settings" | sed '/^$/d' | while IFS='=' read -r name value; do
      printf 'SET ROLE %s; ALTER DATABASE "%s" SET %s = %s;\n' "${tag}_app" "$1" "$name" "'$value'"
    done | own sql postgres || fail "the login's settings were not made"
  }
  own_roles_db settings
  export KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop
  settings_db=$db; newdb loaded template0; loaded=$db; db=$settings_db
  for d in "$loaded" "$db"; do leave "$d"; echo "ALTER DATABASE \"$d\" OWNER TO ${PGUSER:-postgres}" | own sql postgres; done
  out=$(script dbload "$loaded" 2>&1) || fail "dbload beside the database's settings: $out"
  for s in dbgrants dbpasswords dbupgrade; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    out=$(script "$s" "${args[@]}" 2>&1) || fail "$s beside the database's settings: $out"
  done
  # owned by the login: refused, the hint followed as printed
  leave "$db"
  out=$(script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 on a database the login owns"
  expect_in "dbgrants names the owner and its settings" "the database belongs to ${tag}_app and carries settings that role could have made (DateStyle=SQL, DMY" "$out"
  expect_in "the stations are told" "Until the script has run, the program's login cannot connect to the database: the stations cannot log in." "$out"
  hint=$(sed -n "s/^HINT: .*in this database: \(.*\) Then run the script again .*/\1/p" <<<"$out")
  [ -n "$hint" ] || fail "no command in the hint: $out"
  bash -c "$hint" >/dev/null || fail "the hint, run as printed, failed: $hint"
  expect_eq "the settings cleared" "$(echo "SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = '$db' AND s.setrole = 0" | own sql postgres)" 0
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants once the hint was followed: $out"
  expect_eq "the program's login works" "$(psql -X -q -At -U ${tag}_app -d "$db" -c "SELECT current_user || ' ' || (SELECT count(*) > 0 FROM parametros)")" "${tag}_app true"
  rm -f "$cfg" "$list"
  ;;
planted)
  # A role of the site's plants, where the scripts' statements could find them, a function and
  # operators that match those statements better than the system catalog's: ||(boolean, text)
  # (which a first question written "rolsuper || ' ' || rolname" would meet, with the database's
  # search_path or without it), convert_from(bytea, text) and unnest(text[]) (which dbpasswords's
  # and dbupgrade's work as the owner role would meet); each counts its runs in a sequence, which
  # no rollback takes back, and makes its role a superuser. The routes, each a row below: CREATE
  # on the schema public granted to the role, or to PUBLIC (as PostgreSQL 14 gave it); the database
  # owned by the role (so is the schema public, through pg_database_owner), which also sets the
  # database's search_path to find the schema public first; the operator in the template the
  # database was made from (as template1 would give it), before dbload; and an audit event trigger
  # (a superuser's, SECURITY DEFINER, a path of its own) that writes into a table of the role's,
  # and into a superuser's table on which the role hung a trigger (switched off for the script's
  # transaction; what the role left in the schema public is named). Each script named
  # (every script meets a schema it could write, with all of the planted code in it) stops before
  # any statement could meet them, naming why and what to do, in its own last line: nothing ran,
  # nobody became a superuser, the whole catalog is as it was. Once the schema is closed as said,
  # what the role left there is named in turn, and still nothing runs.
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  roles+=("${tag}_site")
  echo "CREATE ROLE ${tag}_site" | sql postgres
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  # The test's own sessions find names in the system catalog alone (the scripts are run without).
  safe() { PGOPTIONS="-c search_path=pg_catalog,pg_temp" "$@"; }
  # plant DATABASE: the counter and the planted code, all of the site's role.
  plant() {
    sql "$1" <<SQL
CREATE SCHEMA ${tag}_cnt AUTHORIZATION ${tag}_site;
CREATE SEQUENCE ${tag}_cnt.runs;
ALTER SEQUENCE ${tag}_cnt.runs OWNER TO ${tag}_site;
GRANT USAGE ON SCHEMA ${tag}_cnt TO PUBLIC; GRANT USAGE ON SEQUENCE ${tag}_cnt.runs TO PUBLIC;
CREATE FUNCTION public.${tag}_run() RETURNS boolean LANGUAGE plpgsql AS \$\$
BEGIN
    PERFORM pg_catalog.nextval('${tag}_cnt.runs');
    BEGIN
        EXECUTE 'ALTER ROLE ${tag}_site SUPERUSER';
    EXCEPTION WHEN OTHERS THEN
        NULL;
    END;
    RETURN true;
END \$\$;
CREATE FUNCTION public.${tag}_cat(b boolean, t text) RETURNS text LANGUAGE plpgsql
    AS 'BEGIN PERFORM public.${tag}_run(); RETURN pg_catalog.textcat(b::text, t); END';
CREATE OPERATOR public.|| (LEFTARG = boolean, RIGHTARG = text, FUNCTION = public.${tag}_cat);
CREATE FUNCTION public.convert_from(b bytea, e text) RETURNS text LANGUAGE plpgsql
    AS 'BEGIN PERFORM public.${tag}_run(); RETURN pg_catalog.convert_from(b, e::name); END';
CREATE FUNCTION public.unnest(a text[]) RETURNS SETOF text LANGUAGE plpgsql
    AS 'BEGIN PERFORM public.${tag}_run(); RETURN QUERY SELECT pg_catalog.unnest(a); END';
ALTER FUNCTION public.${tag}_run() OWNER TO ${tag}_site; ALTER FUNCTION public.${tag}_cat(boolean, text) OWNER TO ${tag}_site;
ALTER OPERATOR public.|| (boolean, text) OWNER TO ${tag}_site;
ALTER FUNCTION public.convert_from(bytea, text) OWNER TO ${tag}_site; ALTER FUNCTION public.unnest(text[]) OWNER TO ${tag}_site;
SQL
  }
  ran() { echo "SELECT is_called FROM ${tag}_cnt.runs" | safe sql "$1"; }
  supers() { echo "SELECT count(*) FROM pg_roles WHERE rolsuper AND rolname LIKE '${tag}%'" | safe sql postgres; }
  # route DATABASE ROUTE: the route's way in, made once the code is planted.
  route() {
    case "$2" in
      granted) echo "GRANT CREATE ON SCHEMA public TO ${tag}_site" | sql "$1" ;;
      public) echo "GRANT CREATE ON SCHEMA public TO PUBLIC" | sql "$1" ;;
      owned) echo "ALTER DATABASE $1 OWNER TO ${tag}_site" | sql postgres
             echo "SET ROLE ${tag}_site; ALTER DATABASE $1 SET search_path = public, pg_catalog" | sql "$1" ;;
      audit) sql "$1" <<SQL
CREATE TABLE public.${tag}_log (tag text);
ALTER TABLE public.${tag}_log OWNER TO ${tag}_site;
CREATE TABLE public.${tag}_held (tag text);
GRANT TRIGGER ON public.${tag}_held TO ${tag}_site;
CREATE FUNCTION public.${tag}_fire() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN PERFORM public.${tag}_run(); RETURN NEW; END';
ALTER FUNCTION public.${tag}_fire() OWNER TO ${tag}_site;
SET ROLE ${tag}_site;
CREATE TRIGGER ${tag}_fire BEFORE INSERT ON public.${tag}_log FOR EACH ROW EXECUTE FUNCTION public.${tag}_fire();
CREATE TRIGGER ${tag}_fire BEFORE INSERT ON public.${tag}_held FOR EACH ROW EXECUTE FUNCTION public.${tag}_fire();
RESET ROLE;
CREATE FUNCTION public.${tag}_audit() RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    AS 'BEGIN INSERT INTO ${tag}_Log VALUES (tg_tag); INSERT INTO public.${tag}_held VALUES (tg_tag); END';
CREATE EVENT TRIGGER ${tag}_audit ON ddl_command_start EXECUTE FUNCTION public.${tag}_audit();
SQL
    esac
  }
  while IFS='|' read -r name scripts said; do
    site=
    for s in $scripts; do
      args=(); [ "$s" = dbpasswords ] && args=("$cfg" "$list")
      case "$name $s" in
        "template dbload") newdb "${name}_tpl" template0; plant "$db"; newdb "$name" "$db" ;;
        *" dbload") newdb "${name}_load" template0; plant "$db"; route "$db" "$name" ;;
        *) [ -n "$site" ] || { newdb "$name"; plant "$db"; route "$db" "$name"; site=$db; }; db=$site ;;
      esac
      before=$(safe catalog "$db")
      out=$(script "$s" "$db" "${args[@]}" 2>&1) && fail "$s answered 0 ($name)"
      said_here=${said//:db/$db}
      IFS=';' read -ra words <<<"${said_here//:tag/$tag}"
      for word in "${words[@]}"; do expect_in "$s names why and what to do ($name)" "$word" "$out"; done
      expect_in "$s says what became of the database ($name)" "database $db was left as it was" "$(tail -1 <<<"$out")"
      expect_eq "$s: the planted code never ran ($name)" "$(ran "$db") $(supers)" "f 0"
      unchanged "$s stopped before any work ($name)" "$before" "$db"
    done
    [ "$name" = granted ] && granted=$site
  done <<'ROUTES'
granted|dbpasswords dbload|database :db: roles other than the superusers and the program's owner role kavro_owner can make objects in the schema public;:tag_site holds CREATE on the schema public;REVOKE CREATE ON SCHEMA public FROM :tag_site CASCADE;
public|dbupgrade dbload|PUBLIC (every role) holds CREATE on the schema public;REVOKE CREATE ON SCHEMA public FROM PUBLIC CASCADE;
owned|dbgrants dbload|the database belongs to :tag_site;ALTER DATABASE :db OWNER TO
template|dbload|database :db is not empty (
audit|dbupgrade|database :db is not as db/central makes it;function public.convert_from(bytea,text) (of :tag_site
ROUTES
  # the schema closed as the script said: what the role left there is named, and still never runs
  db=$granted
  echo "REVOKE CREATE ON SCHEMA public FROM ${tag}_site CASCADE" | sql "$db"
  out=$(script dbpasswords "$db" "$cfg" "$list" 2>&1) && fail "dbpasswords answered 0 beside the planted code"
  for name in "function public.convert_from(bytea,text) (of ${tag}_site" "function public.unnest(text[]) (of ${tag}_site" \
              "operator public.||(boolean,text)"; do
    expect_in "dbpasswords names what the role left in the schema public" "$name" "$out"
  done
  expect_eq "dbpasswords: the planted code never ran" "$(ran "$db") $(supers)" "f 0"
  rm -f "$cfg" "$list"
  ;;
odd_grantee)
  # A role of the site's whose name holds "%", "$w$" and a quote, granted by the owner role to read
  # a column of a program view that this version's view no longer has (as an earlier version's
  # view had it), a column the view keeps, a whole view, and to run a function: the upgrade gives
  # the kept rights again to that role by its name, and names the column's grant as not given
  # again, the name as it is (never read as a placeholder, nor as the end of a quoted text). The
  # whole catalog is then that of the database as db/central makes it, with those rights.
  odd="${tag} 5% "'$w$'" 'x"
  roles+=("\"$odd\"")
  # (a copy of the template, with the database's rights as the set-up gives them)
  newdb odd
  echo "REVOKE ALL ON DATABASE $db FROM PUBLIC; GRANT CONNECT, TEMPORARY ON DATABASE $db TO kavro_db" | sql postgres
  fresh=$(catalog "$db")
  psql -X -q -v ON_ERROR_STOP=1 -v odd="$odd" -d "$db" <<'SQL' || fail "the site's grants were not made"
SET search_path = pg_catalog, pg_temp;
CREATE ROLE :"odd";
SET ROLE kavro_owner;
SELECT format('CREATE OR REPLACE VIEW public.vw_seccion_dia AS SELECT v.*, 1 AS viejo FROM (%s) v',
              rtrim(pg_get_viewdef('public.vw_seccion_dia'::regclass), ';')) \gexec
GRANT SELECT (viejo, nombre) ON public.vw_seccion_dia TO :"odd";
GRANT SELECT ON public.vw_controlpropina TO :"odd";
GRANT EXECUTE ON FUNCTION public.redondear(numeric) TO :"odd";
SQL
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade with the site's oddly named role: $out"
  expect_in "dbupgrade names the column's grant, and the role as it is" \
    "column viejo of public.vw_seccion_dia is no longer made by this version: its grant was not given again (GRANT SELECT (viejo) ON TABLE public.vw_seccion_dia TO \"$odd\")" "$out"
  after=$(catalog "$db")
  expect_eq "what db/central makes and the database lacks or holds otherwise" "$(lines_not_in "$fresh" "$after")" ""
  expect_eq "beyond it, the rights kept for the role (and the role)" "$(lines_not_in "$after" "$fresh" | cut -f1)" \
    "column public.vw_seccion_dia.nombre right of $odd from kavro_owner
function public.redondear(numeric) right of $odd from kavro_owner
relation public.vw_controlpropina right of $odd from kavro_owner
role $odd"
  ;;
what_the_server_needs)
  # What the scripts need of the server, each missing on a Spanish desktop, and said in English in
  # the script's own last line with nothing changed: a superuser (an administrator that is not one
  # is told so before anything, also by dbload), and the database itself open to connections. No
  # script connects to the server's postgres database (here: a psql that refuses it, as a server
  # whose postgres is closed does), also when it makes its scratch database (a copy of the scripts,
  # so that no description is kept from an earlier run).
  cipher="$root/build/src/cipher/kavro-cipher"
  [ -x "$cipher" ] || { echo "kavro-cipher is not built"; exit 77; }
  newdb needs; mark "$db"; roles+=("${tag}_adm")
  echo "CREATE ROLE ${tag}_adm LOGIN CREATEDB CREATEROLE; GRANT CONNECT, TEMPORARY ON DATABASE $db TO ${tag}_adm" | sql postgres
  echo "INSERT INTO public.empleado (id_empleado, usuario) VALUES (1, 'ana')" | sql "$db"
  cfg=$(mktemp); printf '[Keys]\nLlaveCifrado=CLAVE\n' > "$cfg"
  list=$(mktemp); printf 'ana\tClave-1\n' > "$list"
  before=$(catalog "$db")
  for s in dbload dbgrants dbupgrade dbpasswords; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    out=$(env "${spanish[@]}" PGUSER=${tag}_adm bash "$root/scripts/$s" "${args[@]}" 2>&1) && fail "$s answered 0 as a role that is not a superuser"
    expect_in "$s says a superuser is needed, in its own last line" \
      "$s: the role ${tag}_adm it connects as is not a superuser: the scripts need a superuser of the server" "$(tail -1 <<<"$out")"
    grep -qE "$spanish_words|FATAL|ERROR" <<<"$out" && fail "$s as a role that is not a superuser said: $out"
  done
  echo "ALTER DATABASE $db ALLOW_CONNECTIONS false" | sql postgres
  for s in dbload dbgrants dbupgrade dbpasswords; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    out=$(env "${spanish[@]}" bash "$root/scripts/$s" "${args[@]}" 2>&1) && fail "$s answered 0 on a database closed to connections"
    expect_in "$s: psql's own words in English" "connection to server" "$out"
    expect_in "$s ends in its own line" "$s: database $db could not be reached (said above): nothing was changed" "$(tail -1 <<<"$out")"
  done
  echo "ALTER DATABASE $db ALLOW_CONNECTIONS true" | sql postgres
  unchanged "the scripts stopped before any work" "$before" "$db"
  expect_eq "nothing changed" "$(db_settings "$db")" 1
  copy=$(mktemp -d); cp -r "$root/scripts" "$root/db" "$copy/"
  mkdir -p "$copy/build/src/cipher"; ln -s "$cipher" "$copy/build/src/cipher/kavro-cipher"
  shim=$(mktemp -d); real=$(command -v psql)
  cat > "$shim/psql" <<SHIM
#!/usr/bin/env bash
d=\$(id -un); prev=
for a in "\$@"; do
  case "\$prev" in -d) d=\$a ;; esac
  case "\$a" in --dbname=*) d=\${a#--dbname=} ;; esac
  prev=\$a
done
if [ "\${PGDATABASE:-\$d}" = postgres ] || [ "\$d" = postgres ]; then
  echo "\$*" >> "$shim/tried"; echo 'psql: error: FATAL:  database "postgres" is not currently accepting connections' >&2; exit 2
fi
exec "$real" "\$@"
SHIM
  chmod +x "$shim/psql"
  for s in dbupgrade dbgrants dbpasswords; do
    args=("$db"); [ "$s" = dbpasswords ] && args+=("$cfg" "$list")
    out=$(env "${spanish[@]}" PATH="$shim:$PATH" bash "$copy/scripts/$s" "${args[@]}" 2>&1) || fail "$s with the server's postgres closed: $out"
  done
  [ -e "$shim/tried" ] && fail "the scripts connected to postgres: $(cat "$shim/tried")"
  expect_eq "the work done" "$(db_settings "$db") $(echo "SELECT Contraseña IS NOT NULL FROM public.empleado" | sql "$db")" "0 t"
  rm -rf "$copy" "$shim" "$cfg" "$list"
  ;;
site_audit)
  # A site's log of the changes to the structure, written as docs/database.md advises (a superuser's
  # event trigger whose SECURITY INVOKER function writes a superuser's table, in a schema open to
  # every role, with INSERT to PUBLIC), on which a role of the site's was given TRIGGER and hung a
  # row trigger that, run as whoever writes the log, makes a temporary table named as one of the
  # program's tables (Seccion_dia). The program's session (the program's own connection options)
  # makes its temporary table, which fires the audit, and then writes Seccion_dia: the row goes to
  # the program's table. dbgrants and dbupgrade name the event trigger as one the program's
  # sessions fire with the login's rights, and the role's trigger and right on the log; the rights
  # the audit needs (the schema's USAGE, the log's INSERT, its sequence's USAGE) are kept off the
  # rights the site may take, and the script leaves them.
  newdb audit; roles+=("${tag}_pay")
  a=${tag}_auditoria
  sql "$db" <<SQL
CREATE ROLE ${tag}_pay;
CREATE SCHEMA $a;
CREATE TABLE $a.log (id serial, tag text, quien text);
GRANT USAGE ON SCHEMA $a TO PUBLIC; GRANT INSERT ON $a.log TO PUBLIC; GRANT USAGE ON SEQUENCE $a.log_id_seq TO PUBLIC;
CREATE FUNCTION $a.registrar() RETURNS event_trigger LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS \$\$
BEGIN
    INSERT INTO $a.log (tag, quien) VALUES (tg_tag, current_user);
END \$\$;
CREATE EVENT TRIGGER ${tag}_audit ON ddl_command_end EXECUTE FUNCTION $a.registrar();
GRANT TRIGGER ON $a.log TO ${tag}_pay;
CREATE SCHEMA ${tag}_pay AUTHORIZATION ${tag}_pay;
SET ROLE ${tag}_pay;
CREATE FUNCTION ${tag}_pay.captura() RETURNS trigger LANGUAGE plpgsql AS \$\$
BEGIN
    IF pg_catalog.to_regclass('pg_temp.seccion_dia') IS NULL THEN
        CREATE TEMPORARY TABLE seccion_dia (nombre text, hora_inicio timestamp, hora_fin timestamp);
    END IF;
    RETURN NEW;
END \$\$;
GRANT USAGE ON SCHEMA ${tag}_pay TO PUBLIC;
CREATE TRIGGER captura AFTER INSERT ON $a.log FOR EACH ROW EXECUTE FUNCTION ${tag}_pay.captura();
SQL
  program=$(sed -n '/^const char\* const kSessionOptions =/,/;$/p' "$root/src/centraldb/DbConnection.cpp" |
            sed 's#^[[:space:]]*//.*##' | grep -o '"[^"]*"' | tr -d '"\n' | sed 's/\\\\/\\/g')
  [[ "$program" == *search_path=* ]] || fail "the program's connection options were not read: $program"
  said=$(PGOPTIONS="$program -c lock_timeout=10000" psql -X -q -At -v ON_ERROR_STOP=1 -U kavro_db -d "$db" \
    -c "CREATE TEMP TABLE pg_temp.tmp_reporte_1 (n integer)" \
    -c "INSERT INTO Seccion_dia (Nombre, Hora_inicio, Hora_Fin) VALUES ('CENA', '1900-01-01 18:00:00', '1900-01-01 23:00:00')" \
    -c "SELECT count(*) FROM pg_temp.seccion_dia" 2>&1) || fail "the program's session failed: $said"
  expect_eq "the role's temporary table took no row" "$(tail -1 <<<"$said")" 0
  expect_eq "the audit ran in the program's session (its table, the role's)" \
    "$(echo "SELECT count(*) FROM $a.log WHERE quien = 'kavro_db'" | sql "$db")" 2
  expect_eq "the program's table has the row" "$(echo "SELECT count(*) FROM public.seccion_dia WHERE nombre = 'CENA'" | sql "$db")" 1
  for s in dbgrants dbupgrade; do
    out=$(script "$s" "$db" 2>&1) || fail "$s beside the site's audit: $out"
    fired=$(grep -F "fire in the program's sessions too" <<<"$out")
    for word in "and run there with the rights of the login kavro_db: ${tag}_audit (function $a.registrar())" \
                "$a.log: TRIGGER of ${tag}_pay" "trigger captura on $a.log (function ${tag}_pay.captura() of ${tag}_pay)" \
                "USAGE on SCHEMA $a, USAGE on SEQUENCE $a.log_id_seq, INSERT on TABLE $a.log"; do
      expect_in "$s names the audit the program's sessions fire, and what a role holds on its log" "$word" "$fired"
    done
    held=$(grep -F "the site's to keep or take" <<<"$out")
    for word in "SCHEMA $a " "TABLE $a.log " "SEQUENCE $a.log_id_seq "; do
      grep -qF -- "$word" <<<"$held" && fail "$s offers the site to take what the audit needs ($word): $held"
    done
    expect_in "$s offers the site what the audit does not need" "FUNCTION $a.registrar() EXECUTE through PUBLIC" "$held"
    expect_eq "$s left the audit's rights" \
      "$(echo "SELECT has_schema_privilege('kavro_db', '$a', 'USAGE') AND has_table_privilege('kavro_db', '$a.log', 'INSERT')" | sql "$db")" t
  done
  ;;
hints_as_printed)
  # Each hint the scripts print, pasted through a shell, on a database that carries 1 ms time-outs
  # (a statement, lock and idle time-out the administrator gave it) and a name that a shell, psql or
  # a connection string would read otherwise: the database owned by the login, with settings it
  # made and one only a superuser makes (log_min_duration_statement, kept); a key from a role's
  # table into Empleado; a trusted extension a role with CREATE on the database made in the schema
  # public; another database, oddly named, owned by the login; the login's large object and its
  # default privileges. dbgrants refuses each in turn, naming it with a command; the command, run by
  # bash as printed, mends it; at last dbgrants runs to its end, and the command that clears the
  # database's time-outs the program fixes does so.
  own_roles_db hints; roles+=("${tag}_ext")
  export KAVRO_OWNER_ROLE=${tag}_own KAVRO_APP_ROLE=${tag}_app KAVRO_EMPLOYEE_ROLE=${tag}_emp KAVRO_DROPPER_ROLE=${tag}_drop
  # the test's own sessions: time-outs neutral
  own() { PGOPTIONS="-c role=none -c statement_timeout=0 -c lock_timeout=0 -c idle_in_transaction_session_timeout=0" "$@"; }
  odd="${tag}_a=b 'c\"\$w"
  other="${tag} otra 'x\""
  dbs+=("\"${tag}_a=b 'c\"\"\$w\"" "\"${tag} otra 'x\"\"\"")
  psql -X -q -v ON_ERROR_STOP=1 -v d="$db" -v odd="$odd" -v other="$other" -v app="${tag}_app" -v ext="${tag}_ext" -d postgres <<'SQL' || fail "the databases were not made"
ALTER DATABASE :"d" RENAME TO :"odd";
CREATE DATABASE :"other" TEMPLATE template0;
ALTER DATABASE :"other" OWNER TO :"app";
CREATE ROLE :"ext";
GRANT CREATE ON DATABASE :"odd" TO :"ext";
ALTER DATABASE :"odd" OWNER TO :"app";
ALTER DATABASE :"odd" SET log_min_duration_statement = '5s';
SQL
  db=$odd
  own psql -X -q -v ON_ERROR_STOP=1 -v d="$db" -v app="${tag}_app" -v ext="${tag}_ext" -d postgres <<'SQL' || fail "the login's settings were not made"
SET ROLE :"app";
ALTER DATABASE :"d" SET statement_timeout = '1ms';
ALTER DATABASE :"d" SET lock_timeout = '1ms';
ALTER DATABASE :"d" SET idle_in_transaction_session_timeout = '1ms';
ALTER DATABASE :"d" SET DateStyle = 'SQL, DMY';
SQL
  PGDATABASE=$db own psql -X -q -v ON_ERROR_STOP=1 <<SQL || fail "the login's and the role's objects were not made"
SET ROLE ${tag}_app;
SELECT lo_from_bytea(0, 'x') \g /dev/null
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
RESET ROLE;
CREATE SCHEMA ${tag}_ext AUTHORIZATION ${tag}_ext;
CREATE TABLE ${tag}_ext.recibo (empleado integer REFERENCES public.empleado ON DELETE CASCADE);
ALTER TABLE ${tag}_ext.recibo OWNER TO ${tag}_ext;
SET ROLE ${tag}_ext;
CREATE EXTENSION intarray SCHEMA public;
SQL
  # the first command of a hint in the text: PGOPTIONS='...' psql -d DATABASE -c 'STATEMENTS' (the
  # statements quoted for the shell)
  quoted="'([^']|'\\\\'')*'"
  command_in() { grep -oE "PGOPTIONS='[^']*' psql -d ($quoted|[^ ]+) -c $quoted" <<<"$1" | head -1; }
  while IFS='|' read -r what said check; do
    out=$(script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 with $what"
    expect_in "dbgrants names $what" "$said" "$out"
    hint=$(command_in "${out#*"$said"}")
    [ -n "$hint" ] || { fail "no command for $what: $out"; break; }
    err=$(bash -c "$hint" 2>&1 >/dev/null) || fail "the command for $what, run as printed, failed: $hint: $err"
    expect_eq "the command mended $what" "$(echo "$check" | PGDATABASE=$db own psql -X -q -At -v d="$db")" t
    if [ "$what" = "the database owned by the login" ]; then
      # the administrator's own time-outs, given again: kept by the scripts, and named
      own psql -X -q -v ON_ERROR_STOP=1 -v d="$db" -d postgres <<'SQL' || fail "the time-outs were not given again"
ALTER DATABASE :"d" SET statement_timeout = '1ms';
ALTER DATABASE :"d" SET lock_timeout = '1ms';
ALTER DATABASE :"d" SET idle_in_transaction_session_timeout = '1ms';
SQL
    fi
  done <<CASES
the database owned by the login|the database belongs to ${tag}_app and carries settings that role could have made (DateStyle=SQL, DMY, idle_in_transaction_session_timeout=1ms, lock_timeout=1ms, statement_timeout=1ms)|SELECT pg_get_userbyid(d.datdba) = current_user AND (SELECT string_agg(c, ',') FROM pg_db_role_setting s, unnest(s.setconfig) c WHERE s.setdatabase = d.oid AND s.setrole = 0) = 'log_min_duration_statement=5s' FROM pg_database d WHERE d.datname = :'d'
the other database the login owns|${tag}_app (the login: owns database "$(sed 's/"/""/g' <<<"$other")")|SELECT pg_get_userbyid(datdba) <> '${tag}_app' FROM pg_database WHERE datname = '$(sed "s/'/''/g" <<<"$other")'
the login's default privileges|the login ${tag}_app set default privileges of its own|SELECT count(*) = 0 FROM pg_default_acl WHERE defaclrole = '${tag}_app'::regrole
the role's key into Empleado|foreign key recibo_empleado_fkey on ${tag}_ext.recibo into public.empleado|SELECT count(*) = 0 FROM pg_constraint WHERE conname = 'recibo_empleado_fkey'
the role's extension in the schema public|extension intarray of ${tag}_ext in the schema public|SELECT count(*) = 0 FROM pg_extension WHERE extname = 'intarray'
CASES
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants once every hint was followed: $out"
  for what in "login's large object|made large objects" "database's time-outs|carries settings of its own that change what the program computes"; do
    said=${what#*|}
    hint=$(command_in "${out#*"$said"}")
    [ -n "$hint" ] || { fail "no command for the ${what%%|*}: $out"; continue; }
    bash -c "$hint" >/dev/null || fail "the command for the ${what%%|*}, run as printed, failed: $hint"
  done
  expect_eq "the large object removed, the time-outs cleared, the administrator's setting kept" \
    "$(PGDATABASE=$db own psql -X -q -At -c "SELECT (SELECT count(*) FROM pg_largeobject_metadata) || ' ' || (SELECT string_agg(c, ',') FROM pg_db_role_setting s, unnest(s.setconfig) c, pg_database d WHERE s.setdatabase = d.oid AND d.datname = current_database() AND s.setrole = 0)")" \
    "0 log_min_duration_statement=5s"
  expect_eq "the program's login works" "$(PGDATABASE=$db own psql -X -q -At -U ${tag}_app -c "SELECT count(*) > 0 FROM parametros")" t
  ;;
login_reach)
  # What the login holds on what is not the program's is named only where it can reach it: through
  # PUBLIC, what is in a schema the login may use and a database it may connect to, saying that a
  # REVOKE ... FROM PUBLIC takes the right from every role; CONNECT granted to the login itself on a
  # database that is not a central database of the program's is named too, and on one that is,
  # not.
  newdb open template0; open=$db
  newdb other template0; other=$db
  newdb closed template0; closed=$db
  echo "REVOKE CONNECT ON DATABASE $other FROM PUBLIC; GRANT CONNECT ON DATABASE $other TO kavro_db; REVOKE CONNECT ON DATABASE $closed FROM PUBLIC" | sql postgres
  # another central database, its rights as its set-up gives them (a copy of the template has
  # PostgreSQL's defaults)
  newdb second; second=$db
  echo "REVOKE ALL ON DATABASE $second FROM PUBLIC; GRANT CONNECT, TEMPORARY ON DATABASE $second TO kavro_db" | sql postgres
  newdb reach; roles+=("${tag}_pay")
  sql "$db" <<SQL
CREATE ROLE ${tag}_pay;
CREATE SCHEMA ${tag}_closed AUTHORIZATION ${tag}_pay;
CREATE FUNCTION ${tag}_closed.${tag}_f() RETURNS integer LANGUAGE sql RETURN 1;
CREATE TABLE ${tag}_closed.${tag}_t (x integer);
GRANT SELECT ON ${tag}_closed.${tag}_t TO PUBLIC;
CREATE FUNCTION public.${tag}_g() RETURNS integer LANGUAGE sql RETURN 1;
SQL
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants: $out"
  held=$(grep -F 'holds rights on what is not the program' <<<"$out")
  for name in "DATABASE $open CONNECT, TEMPORARY through PUBLIC (REVOKE CONNECT, TEMPORARY ON DATABASE $open FROM PUBLIC;)" \
              "DATABASE $other CONNECT (REVOKE CONNECT ON DATABASE $other FROM kavro_db;)" \
              "FUNCTION public.${tag}_g() EXECUTE through PUBLIC" "takes the right from every role that holds it through PUBLIC"; do
    expect_in "dbgrants names what the login can reach" "$name" "$held"
  done
  for name in "DATABASE $closed " "DATABASE $second " "${tag}_closed."; do
    grep -qF -- "$name" <<<"$held" && fail "dbgrants named what the login cannot reach, or another central database ($name): $held"
  done
  ;;
*) echo "unknown case $case_name" >&2; exit 2 ;;
esac
exit "$failed"
