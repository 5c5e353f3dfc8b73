-- The database's event triggers are switched off for the script's own transaction (run as the
-- administrator by every script right after its transaction began, before its first statement
-- that could fire one: a temporary table of its own fires them too; nothing before it in the
-- session is a command they fire for). No code of the database's runs through them in the
-- script's session, whoever wrote it and whatever it reaches: ALTER EVENT TRIGGER ... DISABLE is
-- itself a command no event trigger fires for, and is transactional, so that every other session
-- keeps them as they are throughout (their changes are audited as before), and a script that
-- stops at any instant leaves them as they were (the rollback puts them back). Their modes are
-- noted (kavro.event_triggers) and put back before the commit (event-triggers-back.sql), which
-- names them. Nobody can make, change or drop an event trigger meanwhile (the catalog is held, in a
-- mode that also has a second script on the same database wait for the first to end).
SET search_path = pg_catalog, pg_temp;
LOCK TABLE pg_catalog.pg_event_trigger IN SHARE ROW EXCLUSIVE MODE;
SELECT pg_catalog.set_config('kavro.event_triggers',
           COALESCE((SELECT pg_catalog.json_agg(pg_catalog.json_build_array(t.evtname, t.evtenabled) ORDER BY t.evtname)
                     FROM pg_catalog.pg_event_trigger t WHERE t.evtenabled <> 'D'), '[]')::text, true) \g /dev/null
SELECT pg_catalog.format('ALTER EVENT TRIGGER %I DISABLE', t.evtname)
FROM pg_catalog.pg_event_trigger t WHERE t.evtenabled <> 'D' ORDER BY t.evtname \gexec
