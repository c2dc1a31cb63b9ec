-- A small table of customers whose rows hold a record string (template '%$*5$': a
-- 16-bit number, a code of at most 5 bytes, a name) and a CSV line, read and changed
-- with every kind of function of the extension. Run it with:
--   sqlite3 :memory: -cmd '.load build/sql/libtallow11_sqlite' < examples/sql/customers.sql
.headers on
.mode list

CREATE TABLE customers(id INTEGER PRIMARY KEY, rec BLOB, line TEXT);
INSERT INTO customers VALUES
  (1, ss_pack('%$*5$', '[34, "ANN", "Ann Smith"]'),   'ann smith,Leeds,12.50'),
  (2, ss_pack('%$*5$', '[51, "BOB", "Bob Jones"]'),   'bob jones,York,7.25'),
  (3, ss_pack('%$*5$', '[27, "CAT", "Cat Brown"]'),   'cat brown,Hull,30.00');

-- One item of each record, and the record as JSON.
SELECT id, ss_fetchitem(rec, '%$*5$', 3) AS name, ss_fetchitem(rec, '%$*5$', 1) AS age,
       ss_unpack(rec, '%$*5$') AS json FROM customers;

-- Every item of every record.
SELECT c.id, i.item, i.type, i.value FROM customers c, ss_items(c.rec, '%$*5$') i WHERE c.id = 1;

-- What the template describes.
SELECT ss_itemcount('%$*5$') AS items, ss_piececount('%$*5$') AS pieces, ss_itemtype('%$*5$', 2) AS type2;

-- Change one item in place.
UPDATE customers SET rec = ss_storeitem(rec, '%$*5$', 1, ss_fetchitem(rec, '%$*5$', 1) + 1);
SELECT id, ss_fetchitem(rec, '%$*5$', 1) AS age FROM customers;

-- Fields of the CSV lines.
SELECT id, us_proper(ds_getfield(line, ',', 1)) AS name, ds_getfield(line, ',', 2) AS town,
       ds_countfields(line, ',') AS fields FROM customers;
SELECT c.id, f.n, f.field FROM customers c, ds_fields(c.line, ',') f WHERE c.id = 2;
UPDATE customers SET line = ds_putfield(line, ',', 2, upper(ds_getfield(line, ',', 2)));
SELECT id, ds_replacedlms(line, ',', ' | ') AS line FROM customers;
SELECT id FROM customers WHERE ds_findfield(line, ',', 1, 'HULL', 5) = 2;

-- Text utilities.
SELECT us_rjustify(ds_getfield(line, ',', 3), 8, '.') AS amount, us_leaveonly(line, '0123456789') AS digits
  FROM customers;
