-- Loading the extension, and its upgrade from 1.0 to the next version.
CREATE EXTENSION tallow11 VERSION '1.0';
SELECT extversion FROM pg_extension WHERE extname = 'tallow11';
SELECT ds_getfield('a,b,c', ',', 2);
ALTER EXTENSION tallow11 UPDATE;
SELECT extversion FROM pg_extension WHERE extname = 'tallow11';
SELECT ds_getfield('a,b,c', ',', 3);
DROP EXTENSION tallow11;
CREATE EXTENSION tallow11;
SELECT extversion FROM pg_extension WHERE extname = 'tallow11';
-- Every function is immutable, strict and parallel safe.
SELECT p.proname, count(*) AS forms
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'tallow11'
WHERE p.provolatile = 'i' AND p.proisstrict AND p.proparallel = 's'
GROUP BY p.proname ORDER BY p.proname;
SELECT count(*) AS not_immutable_strict_parallel_safe
FROM pg_proc p JOIN pg_depend d ON d.objid = p.oid AND d.classid = 'pg_proc'::regclass
JOIN pg_extension e ON e.oid = d.refobjid AND e.extname = 'tallow11'
WHERE NOT (p.provolatile = 'i' AND p.proisstrict AND p.proparallel = 's');
