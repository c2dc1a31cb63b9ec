-- The field functions on text and on bytea, by the exports' rules.
SELECT n, ds_getfield('a,b,,d', ',', n) AS text_field, ds_getfield('a,b,,d'::bytea, ','::bytea, n) AS bytea_field
FROM generate_series(-1, 5) n;
SELECT ds_getfield('a::b:::c', '::', 3) AS multibyte_delimiter, ds_getfield('abc', '', 1) AS empty_delimiter;
SELECT ds_putfield('a,b', ',', 4, 'X') AS put_beyond, ds_putfield('a,b', ',', 1, '') AS put_empty,
       ds_insertfield('a,b', ',', 1, 'X') AS insert_first, ds_insertfield('a,b', ',', 0, 'X') AS insert_below_1,
       ds_removefield('a::b::c', '::', 2) AS removed, ds_replacedlms('a,b,c', ',', '; ') AS replaced;
SELECT ds_putfield('a,b'::bytea, ',', 2, '\x00ff'::bytea) AS bytea_put, ds_removefield('\x00010002'::bytea, '\x00'::bytea, 2);
SELECT ds_countfields('a,b,c', ',') AS fields, ds_countfields('', ',') AS of_empty, ds_countdlms('a::::b', '::') AS dlms,
       ds_countdlms('a,b'::bytea, ','::bytea) AS bytea_dlms;
SELECT mode, ds_findfield('Apple,banana,Cherry,apple pie', ',', 1, 'ap', mode) AS text_found,
       ds_findfield('Apple,banana,Cherry,apple pie'::bytea, ',', 1, 'ap', mode) AS bytea_found
FROM generate_series(0, 7) mode;
-- Positions: bytes in bytea, characters in text (the database is UTF-8).
SELECT ds_finddlm('é,ü,x', ',', 2) AS text_position, ds_finddlm(convert_to('é,ü,x', 'UTF8'), ',', 2) AS bytea_position,
       ds_finddlm('a,b', ',', 5) AS none;
SELECT p, ds_tellfield('é,ü::x', '::', p) AS text_field, ds_tellfield(convert_to('é,ü::x', 'UTF8'), '::', p) AS bytea_field
FROM generate_series(0, 9) p;
-- Text in gives text out, bytea gives bytea; an empty field is empty, not NULL.
SELECT pg_typeof(ds_getfield('a,b', ',', 2)) AS text_type, pg_typeof(ds_getfield('a,b'::bytea, ',', 2)) AS bytea_type,
       ds_getfield('a,', ',', 2) IS NULL AS is_null, ds_getfield('a,', ',', 2) = '' AS is_empty;
-- Fields as rows.
SELECT * FROM ds_fields('a::b:::c', '::');
SELECT * FROM ds_fields('', ',');
SELECT * FROM ds_fields('\x2c'::bytea, ',');
SELECT * FROM ds_fields('abc', '');
CREATE TABLE lines(id int, line text);
INSERT INTO lines VALUES (1, 'x,y'), (2, ''), (3, 'p,q,r'), (4, NULL);
SELECT l.id, f.n, f.field FROM lines l, ds_fields(l.line, ',') f ORDER BY 1, 2;
UPDATE lines SET line = ds_putfield(line, ',', 2, 'new' || id);
SELECT * FROM lines ORDER BY id;
-- A long value that the server keeps compressed is read whole.
CREATE TABLE long_lines AS SELECT repeat('ab,', 20000) AS line;
SELECT pg_column_compression(line) AS stored, ds_countfields(line, ',') AS fields,
       ds_getfield(line, ',', 20000) AS last_but_one, octet_length(ds_putfield(line, ',', 1, 'x')) AS put_length
FROM long_lines;
-- NULL in any argument gives NULL.
SELECT ds_getfield(NULL, ',', 1) IS NULL AS getfield, ds_getfield('a', NULL, 1) IS NULL AS getfield_dlm,
       ds_getfield('a', ',', NULL) IS NULL AS getfield_no, ds_putfield('a', ',', 1, NULL) IS NULL AS putfield,
       ds_insertfield(NULL::bytea, ',', 1, 'x') IS NULL AS insertfield, ds_removefield('a', ',', NULL) IS NULL AS removefield,
       ds_countfields(NULL, ',') IS NULL AS countfields, ds_countdlms('a', NULL) IS NULL AS countdlms,
       ds_replacedlms('a', ',', NULL) IS NULL AS replacedlms, ds_finddlm('a', ',', NULL) IS NULL AS finddlm,
       ds_findfield('a', ',', 1, 'a', NULL) IS NULL AS findfield, ds_tellfield('a', ',', NULL) IS NULL AS tellfield;
SELECT count(*) AS rows_of_null FROM ds_fields(NULL, ',');
