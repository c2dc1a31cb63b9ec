-- The record functions: template queries, one item, a whole record, items as rows.
SELECT t AS template, ss_itemcount(t) AS items, ss_piececount(t) AS pieces,
       ss_pieceitemno(t, 2) AS piece2_first, ss_piecesize(t, 2) AS piece2_size, ss_itemtype(t, 3) AS item3_type
FROM unnest(ARRAY['%&!#@$', 'R3A2%&', 'A3$R2%', '%$*12&', '%%Q%', '', 'X9%']) t;
SELECT ss_itemcount('R2%&'::bytea) AS bytea_template, ss_itemtype('%$*5'::bytea, 2) AS bytea_type,
       ss_itemtype('%', 5) AS no_such_item;
-- Storing each type from each kind of SQL value, and fetching it back as text.
SELECT ss_storeitem(''::bytea, '%&', 1, 7) AS int4_into_16bit, ss_storeitem(''::bytea, '%&', 2, 70000::int8) AS int8_into_32bit,
       ss_storeitem(''::bytea, '!#', 1, 0.5::float8) AS float8_into_single, ss_storeitem(''::bytea, '!#', 2, '2.25') AS text_into_double,
       ss_storeitem(''::bytea, '@', 1, 12.3456) AS numeric_into_currency, ss_storeitem(''::bytea, '$', 1, 'Ann') AS text_into_string,
       ss_storeitem(''::bytea, '$'::bytea, 1, '\x00ff'::bytea) AS bytea_into_string;
WITH r(rec) AS (SELECT ss_pack('%&!#@$$*5', '[-7, 100000, 0.1, 1e300, "-12.5", "Ann", "AB"]'))
SELECT n, ss_itemtype('%&!#@$$*5', n) AS type, ss_fetchitem(rec, '%&!#@$$*5', n) AS value FROM r, generate_series(0, 8) n;
SELECT ss_fetchitem(ss_storeitem(''::bytea, '%', 1, 32767), '%', 1)::int2 AS cast_back,
       ss_fetchitem(ss_storeitem(''::bytea, '#', 1, 'NaN'), '#', 1)::float8 AS nan,
       ss_fetchitem(ss_storeitem(''::bytea, '!', 1, '-Infinity'), '!', 1) AS minus_infinity,
       ss_fetchitem(ss_storeitem(''::bytea, '@', 1, '-922337203685477.5808'), '@', 1)::numeric AS least_currency;
-- A whole record: jsonb in and out; strings that are no text as {"hex": ...}.
SELECT ss_unpack(ss_pack('%&!#@$$*5', '[1, 2, 0.5, 2.25, 3, "café", "AB"]'), '%&!#@$$*5') AS unpacked;
SELECT ss_pack('%$', '[7, null]') AS null_slot, ss_unpack(ss_pack('$', '[{"hex": "00ff"}]'), '$') AS binary_string;
SELECT ss_pack('R2%&', ss_unpack(ss_pack('R2%&', '[1, 2, 3]'), 'R2%&')) = ss_pack('R2%&', '[1, 2, 3]') AS round_trip;
SELECT ss_unpack('\x0700'::bytea, '%%') AS record_ends_early;
-- Items as rows, and a table of records decoded into columns.
SELECT * FROM ss_items(ss_pack('%$*5$', '[7, "AB", "long name"]'), '%$*5$');
SELECT * FROM ss_items('\x0700'::bytea, '%%%');
CREATE TABLE accounts(id int, rec bytea);
INSERT INTO accounts SELECT i, ss_pack('%$@', jsonb_build_array(i * 10, 'customer ' || i, i * 1.5)) FROM generate_series(1, 3) i;
SELECT id, ss_fetchitem(rec, '%$@', 1)::int AS age, ss_fetchitem(rec, '%$@', 2) AS name,
       ss_fetchitem(rec, '%$@', 3)::numeric AS balance FROM accounts ORDER BY id;
SELECT c.id, i.item, i.type, i.value FROM accounts c, ss_items(c.rec, '%$@') i WHERE c.id = 2 ORDER BY i.item;
-- NULL in any argument gives NULL.
SELECT ss_itemcount(NULL::text) IS NULL AS itemcount, ss_piececount(NULL::bytea) IS NULL AS piececount,
       ss_pieceitemno('%', NULL) IS NULL AS pieceitemno, ss_piecesize(NULL::text, 1) IS NULL AS piecesize,
       ss_itemtype('%', NULL) IS NULL AS itemtype, ss_fetchitem(NULL, '%', 1) IS NULL AS fetchitem,
       ss_storeitem(''::bytea, '%', 1, NULL::int4) IS NULL AS storeitem, ss_unpack(NULL, '%') IS NULL AS unpack,
       ss_pack('%', NULL) IS NULL AS pack;
SELECT count(*) AS rows_of_null FROM ss_items(NULL, '%');
