-- The string utilities on text and on bytea.
SELECT us_trim('  a   b  ') AS trimmed, us_proper('hELLO wORLD-again') AS proper, us_reverse('abc') AS reversed;
SELECT us_trim('  a  '::bytea) AS bytea_trim, us_proper('aB'::bytea) AS bytea_proper, us_reverse('\x0001ff'::bytea) AS bytea_reverse;
SELECT w, '[' || us_ljustify('abc', w) || ']' AS l, '[' || us_rjustify('abc', w, '*') || ']' AS r,
       '[' || us_cjustify('abc', w, '-') || ']' AS c
FROM unnest(ARRAY[-5, 0, 2, 3, 6, 8]) w;
SELECT us_ljustify('ab'::bytea, 4) AS bytea_default_fill, us_rjustify('ab'::bytea, 4, '\x00'::bytea) AS bytea_zero_fill,
       us_cjustify('ab', 5, '') AS empty_fill;
SELECT us_stripout('a-b-c', '-') AS stripped, us_leaveonly('a1b2c3', '0123456789') AS digits,
       us_stripout('abc', '') AS empty_set, us_leaveonly('\x610062'::bytea, '\x00'::bytea) AS bytea_kept;
SELECT us_translate('hello', 'lo', 'LO') AS translated, us_translate('aaa', 'aa', 'xy') AS first_wins,
       us_translate('\x000102'::bytea, '\x00'::bytea, '\xff'::bytea) AS bytea_translated;
-- Text of a UTF-8 database is read as characters; bytea keeps the byte rules.
SELECT us_trim('  é  ü  ') AS trimmed, us_proper('élan ÉCOLE ǆungla') AS proper, us_reverse('añb€') AS reversed,
       us_reverse(convert_to('añ', 'UTF8')) AS bytea_reversed;
SELECT '[' || us_ljustify('ñ', 3, '·') || ']' AS l, '[' || us_rjustify('€uro', 2) || ']' AS r_cut,
       '[' || us_cjustify('日本', 5, '＊') || ']' AS c, us_ljustify(convert_to('ñ', 'UTF8'), 3) AS bytea_l;
SELECT us_stripout('é-ü–x', '–é') AS stripped, us_leaveonly('a€b€c', '€') AS kept,
       us_translate('año€', 'ñ€', 'n$') AS translated, us_translate('abc', 'é', 'x') AS one_character_each;
-- The text forms give text, the bytea forms bytea.
SELECT pg_typeof(us_trim('a')) AS text_type, pg_typeof(us_trim('a'::bytea)) AS bytea_type;
-- NULL in any argument gives NULL.
SELECT us_trim(NULL) IS NULL AS trim, us_proper(NULL::bytea) IS NULL AS proper, us_reverse(NULL) IS NULL AS reverse,
       us_ljustify('a', NULL) IS NULL AS ljustify, us_rjustify('a', 3, NULL) IS NULL AS rjustify,
       us_cjustify(NULL, 3) IS NULL AS cjustify, us_stripout('a', NULL) IS NULL AS stripout,
       us_leaveonly(NULL, 'a') IS NULL AS leaveonly, us_translate('a', NULL, 'b') IS NULL AS translate;
