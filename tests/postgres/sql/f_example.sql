-- The example of doc/sql.md: a table of record strings decoded into columns.
CREATE TABLE customers (id int PRIMARY KEY, rec bytea);
INSERT INTO customers VALUES
  (1, ss_pack('%$$@', '[34, "Ann Smith", "Leeds", "120.5"]')),
  (2, ss_pack('%$$@', '[51, "Bo Chen", "Hull", "-3.25"]')),
  (3, ss_pack('%$$@', '[27, "Cy Díaz", "York", "0"]'));
SELECT id,
       ss_fetchitem(rec, '%$$@', 1)::int     AS age,
       ss_fetchitem(rec, '%$$@', 2)          AS name,
       ss_fetchitem(rec, '%$$@', 3)          AS city,
       ss_fetchitem(rec, '%$$@', 4)::numeric AS balance
FROM customers ORDER BY id;
SELECT c.id, i.item, i.type, i.value
FROM customers c, ss_items(c.rec, '%$$@') i
WHERE c.id = 1 ORDER BY i.item;
UPDATE customers SET rec = ss_storeitem(rec, '%$$@', 4, 99.95) WHERE id = 3;
SELECT id, ss_unpack(rec, '%$$@') AS items FROM customers ORDER BY id;
CREATE TABLE imports (line text);
INSERT INTO imports VALUES ('7,Ann Smith,Leeds'), ('9,Bo Chen,Hull');
SELECT ds_getfield(line, ',', 1)::int AS id, ds_getfield(line, ',', 2) AS name FROM imports;
SELECT f.n, f.field FROM imports, ds_fields(line, ',') f WHERE line LIKE '9,%';
