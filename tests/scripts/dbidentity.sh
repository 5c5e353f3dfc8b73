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
CASES
}
plant() {   # plant DATABASE STATEMENTS
  sql "$1" <<<"$2" >/dev/null || fail "could not make: $2"
  case "$2" in *"CREATE ROLE ${tag}_site"*) roles+=("${tag}_site") ;; esac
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
      [ "$name" = owner_table ] || statements=${statements#SET ROLE kavro_owner; }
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
  # dropped trigger of the sales sheet) it makes as db/central makes it, and says so; dbgrants then
  # passes.
  newdb remade; mark "$db"
  while IFS='|' read -r name upgrade statements said; do
    [ "$upgrade" = remade ] && plant "$db" "$statements"
  done < <(changes)
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade refused what it makes again: $out"
  for name in "function public.redondear(numeric)" "trigger ventas_dias_alta on public.productosxcuenta" \
              "relation public.vw_departamentosxempleado"; do
    expect_in "dbupgrade says it made it again" "$name" "$(grep -F 'made again' <<<"$out")"
  done
  expect_eq "the body as db/central makes it" "$(echo "SELECT public.redondear(100)" | sql "$db")" "100.00"
  out=$(script dbgrants "$db" 2>&1) || fail "dbgrants after the upgrade: $out"
  # run again, nothing was missing or made otherwise: nothing is said to be made again
  out=$(script dbupgrade "$db" 2>&1) || fail "dbupgrade run again: $out"
  grep -qF 'made again' <<<"$out" && fail "dbupgrade run again says it made something again: $out"
  ;;
*) echo "unknown case $case_name" >&2; exit 2 ;;
esac
exit "$failed"
