-- What db/central makes, as the scratch database described it (scripts/dbroles, snapshot), read
-- into the temporary table kavro_expected (run as the administrator by dbgrants, dbupgrade and
-- dbpasswords after role-check.sql, before locks.sql; psql variable snapshot: the file that reads
-- it). These are the program's objects, found by what they are (their kinds and identities: a
-- function by its argument list): locks.sql takes them, identity.sql compares the database with
-- them, privileges.sql and sequences.sql work on them alone. Whatever else the database holds is
-- the site's or foreign, and is never taken, granted on or read through by these scripts.
SET search_path = pg_catalog, pg_temp;
DROP TABLE IF EXISTS pg_temp.kavro_expected;
CREATE TEMPORARY TABLE kavro_expected (kind text, identity text, definition text, loose boolean, parent text, owned boolean);
\i :snapshot
CREATE INDEX ON pg_temp.kavro_expected (kind, identity);
ANALYZE pg_temp.kavro_expected;
DO $$
BEGIN
    IF (SELECT count(*) FROM pg_temp.kavro_expected WHERE kind = 'relation') = 0 THEN
        RAISE EXCEPTION 'what db/central makes could not be read: nothing was changed';
    END IF;
END
$$;
