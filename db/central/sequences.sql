-- The sequences of the program's columns (identity columns and those a column's default draws
-- from; the program's tables alone, kavro_ours: a site's tables are neither read nor changed) put
-- right (run as the administrator by dbgrants and dbupgrade, after privileges.sql): one
-- that lags behind the highest value its column holds (an insert would repeat a key) or that has
-- run out (every insert would fail, the end of day's among them) goes on from that highest value.
-- Each sequence put right is named in a warning; a column that holds the highest value its
-- sequence gives is named too (the sequence cannot be put after it: rows are added while the
-- sequence has values left that the column does not hold). Nothing else is changed.
DO $$
DECLARE
    s record;
    top bigint;
    last_value bigint;
    called boolean;
BEGIN
    FOR s IN
        SELECT q.seqrelid::regclass AS seq, c.oid::regclass AS tbl, a.attname, q.seqmax, q.seqstart, q.seqincrement
        FROM pg_catalog.pg_depend d
        JOIN pg_catalog.pg_sequence q ON q.seqrelid = d.objid
        JOIN pg_catalog.pg_class c ON c.oid = d.refobjid
        JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.refobjsubid AND NOT a.attisdropped
        WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.refclassid = 'pg_catalog.pg_class'::regclass
          AND d.deptype IN ('a', 'i') AND c.relnamespace = 'public'::regnamespace AND q.seqincrement > 0
          AND c.oid IN (SELECT o.oid FROM pg_temp.kavro_ours o WHERE o.kind = 'r')
        ORDER BY 1
    LOOP
        EXECUTE format('SELECT max(%I)::bigint FROM %s', s.attname, s.tbl) INTO top;
        EXECUTE format('SELECT last_value, is_called FROM %s', s.seq) INTO last_value, called;
        IF top IS NOT NULL AND top >= s.seqmax THEN
            RAISE WARNING '%.% holds the highest value its sequence % gives (%): the sequence cannot be put after it; an insert fails once the sequence gives a value the column holds, or runs out', s.tbl, s.attname, s.seq, top;
        ELSIF top IS NOT NULL AND (last_value < top OR (called AND last_value >= s.seqmax)) THEN
            PERFORM pg_catalog.setval(s.seq, top, true);
            RAISE WARNING 'sequence % (%.%) was at %, behind its column or run out: it goes on after %', s.seq, s.tbl, s.attname, last_value, top;
        ELSIF top IS NULL AND called AND last_value >= s.seqmax THEN
            PERFORM pg_catalog.setval(s.seq, s.seqstart, false);
            RAISE WARNING 'sequence % (%.%) had run out: it starts again at %', s.seq, s.tbl, s.attname, s.seqstart;
        END IF;
    END LOOP;
END
$$;
