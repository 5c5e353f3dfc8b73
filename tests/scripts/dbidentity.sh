#!/usr/bin/env bash
# The check that dbgrants, dbupgrade and dbpasswords make before they change anything: the database
# holds what db/central makes, all of it and in full, and nothing else of the program's roles. One
# case per run:
#   dbidentity.sh CASE SOURCE_DIR
# against the cluster of PGHOST/PGPORT/PGUSER (a superuser). Exit 0: passed.
# The helpers (sql, newdb, expect_*, mark, db_settings, script, the cleanup) are those of dbscripts.sh.
set -uo pipefail
DBSCRIPTS_HELPERS=1 . "$(dirname "$0")/dbscripts.sh" "$1" "$2"

# What a former holder of the owner role (or a site's role) may have changed, one per line: a name
# for the case; what an upgrade does with it: makes it again (remade), or refuses it, found before
# its work (before) or once its work is done (after); the statements (run as the superuser; :tag
# is the case's prefix); and what the check names. Each is a change that passed unseen, or that
# an upgrade took.
changes() {
  sed "s/:tag/$tag/g" <<'CASES'
body|remade|SET ROLE kavro_owner; CREATE OR REPLACE FUNCTION public.redondear(monto numeric) RETURNS numeric LANGUAGE sql IMMUTABLE RETURN round(monto * 0.9, 2)|function public.redondear(numeric) (not as db/central makes it)
trigger_dropped|remade|SET ROLE kavro_owner; DROP TRIGGER ventas_dias_alta ON public.productosxcuenta|trigger ventas_dias_alta on public.productosxcuenta (missing
identity_dropped|after|SET ROLE kavro_owner; ALTER TABLE public.transacciones ALTER COLUMN id_transaccion DROP IDENTITY|column public.transacciones.id_transaccion (not as db/central makes it
column_type|after|SET ROLE kavro_owner; ALTER TABLE public.mensajes ALTER COLUMN mensaje TYPE varchar(20)|column public.mensajes.mensaje (not as db/central makes it; here: character varying(20) NOT NULL
inherited|before|CREATE ROLE :tag_site; CREATE TABLE public.:tag_tasas () INHERITS (public.porcentajextipo_impuesto); ALTER TABLE public.:tag_tasas OWNER TO :tag_site|inherits public.:tag_tasas inherits public.porcentajextipo_impuesto
unique_index|after|SET ROLE kavro_owner; CREATE UNIQUE INDEX :tag_ux ON public.pago (id_comanda, num_cuenta)|index public.:tag_ux on public.pago (no file of db/central makes it)
foreign_key|after|SET ROLE kavro_owner; ALTER TABLE public.pago ADD CONSTRAINT :tag_fk FOREIGN KEY (id_tipo_pago) REFERENCES public.tipo_pago|constraint :tag_fk on public.pago (no file of db/central makes it)
trigger_disabled|after|SET ROLE kavro_owner; ALTER TABLE public.producto DISABLE TRIGGER producto_in_use|trigger producto_in_use on public.producto (not as db/central makes it; here: CREATE TRIGGER producto_in_use
view_query|remade|SET ROLE kavro_owner; SELECT format('CREATE OR REPLACE VIEW public.vw_departamentosxempleado AS SELECT * FROM (%s) v WHERE false', rtrim(pg_get_viewdef('public.vw_departamentosxempleado'::regclass), ';')) \gexec|relation public.vw_departamentosxempleado (not as db/central makes it)
extension|before|DO $$ BEGIN EXECUTE format('GRANT CREATE ON DATABASE %I TO kavro_owner', current_database()); END $$; SET ROLE kavro_owner; CREATE EXTENSION pgcrypto SCHEMA public; CREATE FUNCTION public.:tag_f() RETURNS integer LANGUAGE sql RETURN 1; ALTER EXTENSION pgcrypto ADD FUNCTION public.:tag_f(); RESET ROLE; DO $$ BEGIN EXECUTE format('REVOKE CREATE ON DATABASE %I FROM kavro_owner', current_database()); END $$|function public.:tag_f() (no file of db/central makes it)
owner_table|before|SET ROLE kavro_owner; CREATE TABLE public.:tag_extra (x integer)|relation public.:tag_extra (no file of db/central makes it)
table_comment|remade|SET ROLE kavro_owner; COMMENT ON TABLE public.pago IS 'Pagos del sitio'|comment table public.pago (not as db/central makes it; here: Pagos del sitio
column_comment|after|SET ROLE kavro_owner; COMMENT ON COLUMN public.pago.monto_pago IS 'Importe'|comment table column public.pago.monto_pago (no file of db/central makes it)
owner_large_object|before|SET ROLE kavro_owner; SELECT lo_from_bytea(0, '\x00')|of kavro_owner (remove it as the administrator, in this database: PGOPTIONS='-c role=none -c default_transaction_read_only=off -c statement_timeout=0 -c lock_timeout=0 -c idle_in_transaction_session_timeout=0 -c idle_session_timeout=0' psql -d dbname=
version_changed|remade|SET ROLE kavro_owner; CREATE OR REPLACE FUNCTION public.version_base() RETURNS integer LANGUAGE sql IMMUTABLE SET search_path = pg_catalog, pg_temp RETURN 7|function public.version_base() (not as db/central makes it)
table_given|before|CREATE ROLE :tag_rep; ALTER TABLE public.pago OWNER TO :tag_rep|relation public.pago (belongs to :tag_rep, not to the program's role: ALTER TABLE public.pago OWNER TO kavro_owner)
function_given|before|ALTER FUNCTION public.redondear(numeric) OWNER TO :tag_rep|function public.redondear(numeric) (belongs to :tag_rep, not to the program's role: ALTER ROUTINE public.redondear(numeric) OWNER TO kavro_owner)
CASES
}
plant() {   # plant DATABASE STATEMENTS
  sql "$1" <<<"$2" >/dev/null || fail "could not make: $2"
  roles+=($(grep -o -E "CREATE ROLE ${tag}_[a-z]+" <<<"$2" | cut -d' ' -f3))
}

case "$case_name" in
named)
  # Every change at once: dbgrants names each one and changes nothing; put back, it passes.
  newdb named; mark "$db"
  while IFS='|' read -r name upgrade statements said; do plant "$db" "$statements"; done < <(changes)
  expect_eq "the body changed" "$(echo "SELECT public.redondear(100)" | sql "$db")" "90.00"
  out=$(script dbgrants "$db" 2>&1) && fail "dbgrants answered 0 on the changed database"
  while IFS='|' read -r name upgrade statements said; do expect_in "dbgrants names it ($name)" "$said" "$out"; done < <(changes)
  expect_eq "dbgrants changed nothing" "$(db_settings "$db")" 1
  # A database as db/central makes it passes, and so does a site's own table in the schema public.
  newdb plain; mark "$db"
  sql "$db" <<SQL
CREATE ROLE ${tag}_own_site; CREATE TABLE public.${tag}_nomina (x integer); ALTER TABLE public.${tag}_nomina OWNER TO ${tag}_own_site;
SQL
  roles+=("${tag}_own_site")
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants refused a database as db/central makes it: $out"
  expect_eq "dbgrants did its work" "$(db_settings "$db")" 0
  ;;
upgrade_refuses)
  # A database of an earlier version (tests/schema/data) with changes no version made: the upgrade
  # names each and changes nothing, whether they are found before its work or once it is done.
  for when in before after; do
    newdb "up_$when" template0
    sql "$db" < "$root/tests/schema/data/before-kept-figures.sql" >/dev/null 2>&1 || fail "the earlier database was not loaded"
    mark "$db"
    # that version's tables belong to the administrator (the dump's), and its owner role may not
    # make objects in the schema public
    echo "GRANT CREATE ON SCHEMA public TO kavro_owner" | sql "$db"
    while IFS='|' read -r name upgrade statements said; do
      [ "$upgrade" = "$when" ] || continue
      case "$name" in owner_table|owner_large_object) ;; *) statements=${statements#SET ROLE kavro_owner; } ;; esac
      plant "$db" "$statements"
    done < <(changes)
    [ "$when" = after ] && plant "$db" "DROP TRIGGER promocion_in_use ON public.promocion"
    echo "REVOKE CREATE ON SCHEMA public FROM kavro_owner" | sql "$db"
    out=$(script dbupgrade "$db" 2>&1) && fail "dbupgrade answered 0 with the changes found $when its work"
    while IFS='|' read -r name upgrade statements said; do
      [ "$upgrade" = "$when" ] && expect_in "dbupgrade names it ($name)" "$said" "$out"
    done < <(changes)
    [ "$when" = after ] && expect_in "dbupgrade names the missing trigger" "trigger promocion_in_use on public.promocion (missing" "$out"
    expect_eq "dbupgrade changed nothing ($when)" \
      "$(db_settings "$db") $(echo "SELECT to_regprocedure('public.version_base()') IS NULL" | sql "$db")" "1 t"
  done
  ;;
upgrade_remakes)
  # On a database of this version, what the upgrade makes again (a function's body, a view, a
  # dropped trigger of the sales sheet, a table's comment, the version function itself, changed so
  # that the database looks of no version) it makes as db/central makes it, and says so; dbgrants
  # then passes. The version function as the version before made it is an earlier version's:
  # nothing is said; but a function changed besides (made to look of the version before) is named
  # as made again all the same.
  newdb remade; mark "$db"
  while IFS='|' read -r name upgrade statements said; do
    [ "$upgrade" = remade ] && plant "$db" "$statements"
  done < <(changes)
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade refused what it makes again: $out"
  expect_in "dbupgrade names the changed version function" "its version function public.version_base() is not as any version" "$out"
  for name in "function public.redondear(numeric)" "trigger ventas_dias_alta on public.productosxcuenta" \
              "relation public.vw_departamentosxempleado" "comment table public.pago" "function public.version_base()"; do
    expect_in "dbupgrade says it made it again" "$name" "$(grep -F 'made again' <<<"$out")"
  done
  expect_eq "the body as db/central makes it" "$(echo "SELECT public.redondear(100)" | sql "$db")" "100.00"
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants after the upgrade: $out"
  # run again, nothing was missing or made otherwise: nothing is said to be made again
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade run again: $out"
  grep -qF 'made again' <<<"$out" && fail "dbupgrade run again says it made something again: $out"
  version=$(sed -n -E 's/^RETURN ([0-9]+);$/\1/p' "$root/db/central/version.sql")
  before="SET ROLE kavro_owner; $(sed "s/^RETURN $version;\$/RETURN $((version - 1));/" "$root/db/central/version.sql")"
  plant "$db" "$before"
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade from the version before: $out"
  grep -qE 'made again|not as any version' <<<"$out" && fail "dbupgrade from the version before named what it made: $out"
  expect_eq "the version function of this version" "$(echo "SELECT public.version_base()" | sql "$db")" "$version"
  plant "$db" "$before"
  while IFS='|' read -r name upgrade statements said; do [ "$name" = body ] && plant "$db" "$statements"; done < <(changes)
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade from the version before, a function changed: $out"
  expect_in "dbupgrade names the changed function, whatever the version function says" "function public.redondear(numeric)" \
    "$(grep -F 'made again' <<<"$out")"
  expect_eq "the body as db/central makes it" "$(echo "SELECT public.redondear(100)" | sql "$db")" "100.00"
  ;;
*) echo "unknown case $case_name" >&2; exit 2 ;;
esac
exit "$failed"
