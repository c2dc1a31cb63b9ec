-- Every error: its SQLSTATE and its message, which names the function.
CREATE FUNCTION pg_temp.failure(query text) RETURNS text LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE query;
  RETURN 'no error';
EXCEPTION WHEN OTHERS THEN
  RETURN SQLSTATE || ' ' || SQLERRM;
END $$;
SELECT q AS query, pg_temp.failure(q) AS error FROM (VALUES
  ($$select ds_putfield('', ',', 70000, 'x')$$),
  ($$select ds_getfield(repeat('a', 65536), ',', 1)$$),
  ($$select * from ds_fields(repeat('a', 65536), ',')$$),
  ($$select us_ljustify('a', 70000)$$),
  ($$select us_translate('abc', 'abc', 'xy')$$),
  ($$select us_translate('abc'::bytea, 'abc', 'xy')$$),
  ($$select us_translate('é', 'éa', 'x')$$),
  ($$select us_translate(convert_to('é', 'UTF8'), convert_to('é', 'UTF8'), 'x')$$),
  ($$select ss_fetchitem('\x0900414243'::bytea, '$', 1)$$),
  ($$select ss_fetchitem(ss_pack('$', '[{"hex": "ff00"}]'), '$', 1)$$),
  ($$select * from ss_items('\x0900'::bytea, '$')$$),
  ($$select ss_storeitem(''::bytea, '%', 1, 'abc')$$),
  ($$select ss_storeitem(''::bytea, '%', 1, 40000)$$),
  ($$select ss_storeitem(''::bytea, '&', 1, 3000000000)$$),
  ($$select ss_storeitem(''::bytea, '%', 1, 1.5::float8)$$),
  ($$select ss_storeitem(''::bytea, '%', 1, 1.5)$$),
  ($$select ss_storeitem(''::bytea, '!', 1, 1e300::float8)$$),
  ($$select ss_storeitem(''::bytea, '#', 1, 'many')$$),
  ($$select ss_storeitem(''::bytea, '$', 1, 5)$$),
  ($$select ss_storeitem(''::bytea, '%', 1, '\x01'::bytea)$$),
  ($$select ss_storeitem(''::bytea, '@', 1, '1.23456')$$),
  ($$select ss_storeitem(''::bytea, '@', 1, 'ten')$$),
  ($$select ss_storeitem(''::bytea, '@', 1, 1e30)$$),
  ($$select ss_storeitem(''::bytea, '%', 2, 1)$$),
  ($$select ss_storeitem('\x0100'::bytea, '%%', 2, 1)$$),
  ($$select ss_storeitem(''::bytea, 'R2', 1, 1)$$),
  ($$select ss_pack('%$', '[1]')$$),
  ($$select ss_pack('%', '["x"]')$$),
  ($$select ss_pack('%', '[1.5]')$$),
  ($$select ss_pack('%', '[true]')$$),
  ($$select ss_pack('%', '[70000]')$$),
  ($$select ss_pack('&', '[123456789012345678901234567890]')$$),
  ($$select ss_storeitem(''::bytea, '&', 1, '-99999999999')$$),
  ($$select ss_pack('$', '[{"hex": "abc"}]')$$),
  ($$select ss_pack('$', '[{"hex": "zz"}]')$$),
  ($$select ss_pack('$', '[[1]]')$$),
  ($$select ss_pack('%', '{"a": 1}')$$),
  ($$select ss_pack('%', '5')$$),
  ($$select ss_unpack('\x070001'::bytea, 'R2%')$$),
  ($$select ss_unpack(''::bytea, repeat('%', 256))$$)
) AS cases(q);
