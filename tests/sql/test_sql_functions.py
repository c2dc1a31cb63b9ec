"""The SQL functions against the C exports, and their SQL rules: types, NULL, errors."""
import json
import pathlib
import random
import sqlite3
import subprocess

import pytest

from inputs import DELIMITERS, currency_text, item_value, sources


def one(db, sql, *args):
    return db.execute(sql, args).fetchone()[0]


def text(b):
    return b.decode("latin-1")


# ---- The field and text functions give what their exports give ------------------------

def test_field_functions_match_their_exports(db, exports):
    for s in sources(1):
        for d in DELIMITERS:
            for n in range(-1, 7):
                assert one(db, "select ds_getfield(?,?,?)", s, d, n) == exports.call("DS_GETFIELD", s, d, n)
                assert one(db, "select ds_putfield(?,?,?,?)", s, d, n, b"X") == exports.call("DS_PUTFIELD", s, d, n, b"X")
                assert one(db, "select ds_insertfield(?,?,?,?)", s, d, n, b"") == exports.call("DS_INSERTFIELD", s, d, n, b"")
                assert one(db, "select ds_removefield(?,?,?)", s, d, n) == exports.call("DS_REMOVEFIELD", s, d, n)
                assert one(db, "select ds_finddlm(?,?,?)", s, d, n) == exports.call("DS_FINDDLM", s, d, n)
                assert one(db, "select ds_tellfield(?,?,?)", s, d, n) == exports.call("DS_TELLFIELD", s, d, n)
            assert one(db, "select ds_countfields(?,?)", s, d) == exports.call("DS_COUNTFIELDS", s, d)
            assert one(db, "select ds_countdlms(?,?)", s, d) == exports.call("DS_COUNTDLMS", s, d)
            assert one(db, "select ds_replacedlms(?,?,?)", s, d, b"<>") == exports.call("DS_REPLACEDLMS", s, d, b"<>")
            for mode in range(8):
                for start in (0, 2):
                    assert (one(db, "select ds_findfield(?,?,?,?,?)", s, d, start, b"a", mode)
                            == exports.call("DS_FINDFIELD", s, d, start, b"a", mode))


def test_text_functions_match_their_exports(db, exports):
    for s in sources(2):
        for name in ("trim", "proper", "reverse"):
            assert one(db, f"select us_{name}(?)", s) == exports.call(f"US_{name.upper()}", s)
        for width in (-5, 0, 3, 9):
            for fill in (b"", b"*"):
                for name in ("ljustify", "rjustify", "cjustify"):
                    assert (one(db, f"select us_{name}(?,?,?)", s, width, fill)
                            == exports.call(f"US_{name.upper()}", s, width, fill))
        for chars in (b"", b"a,", b"aa"):
            assert one(db, "select us_stripout(?,?)", s, chars) == exports.call("US_STRIPOUT", s, chars)
            assert one(db, "select us_leaveonly(?,?)", s, chars) == exports.call("US_LEAVEONLY", s, chars)
        assert one(db, "select us_translate(?,?,?)", s, b"ab,", b"ba;") == exports.call("US_TRANSLATE", s, b"ab,", b"ba;")


TEMPLATES = [b"%&!#@$", b"R3A2%&", b"A3$R2%", b"%$*12&", b"%%Q%", b"R2 %", b"", b"X9%", b"$*"]


def test_template_queries_match_their_exports(db, exports):
    for t in TEMPLATES:
        assert one(db, "select ss_itemcount(?)", t) == exports.call("SS_ITEMCOUNT", t)
        assert one(db, "select ss_piececount(?)", t) == exports.call("SS_PIECECOUNT", t)
        for n in range(-1, 9):
            # a piece number below 1 names no piece: 0, where the exports give arithmetic
            assert one(db, "select ss_pieceitemno(?,?)", t, n) == (exports.call("SS_PIECEITEMNO", t, n) if n >= 1 else 0)
            assert one(db, "select ss_piecesize(?,?)", t, n) == (exports.call("SS_PIECESIZE", t, n) if n >= 1 else 0)
            assert one(db, "select ss_itemtype(?,?)", t, n) == text(exports.call("SS_ITEMTYPE", t, n))
    assert one(db, "select ss_pieceitemno(x'413330302500', -109)") == 0
    assert one(db, "select ss_piecesize(x'413330302500', -109)") == 0


def test_item_functions_match_their_exports(db, exports):
    rng = random.Random(3)
    template = b"%&$!#@$*4"
    codes = "%&$!#@$"
    record = b""
    for _ in range(200):
        n = rng.randrange(1, 8)
        code = codes[n - 1]
        value = item_value(rng, code)
        sql_value = value
        if code == "@":  # currency goes in as an exact decimal text
            sql_value = currency_text(value)
        rc, expected = exports.store_item(record, template, n, code, value)
        assert rc == 0
        got = one(db, "select ss_storeitem(?,?,?,?)", record, template, n, sql_value)
        assert got == expected
        record = got
        for k in range(1, 8):
            rc, fetched = exports.fetch_item(record, template, k, codes[k - 1])
            assert rc == 0
            sql = one(db, "select ss_fetchitem(?,?,?)", record, template, k)
            if codes[k - 1] == "@":
                assert round(float(sql) * 10000) == fetched
            elif codes[k - 1] == "$":
                assert (sql.encode() if isinstance(sql, str) else sql) == fetched
            else:
                assert sql == fetched


# ---- SQL rules: types, NULL, errors ---------------------------------------------------

def test_text_in_gives_text_blob_in_gives_blob(db):
    assert one(db, "select typeof(ds_getfield('a,b', ',', 2))") == "text"
    assert one(db, "select typeof(ds_getfield(x'612c62', ',', 2))") == "blob"
    assert one(db, "select ds_getfield(x'612c62', ',', 2)") == b"b"
    assert one(db, "select typeof(us_reverse(x'6162'))") == "blob"
    assert one(db, "select typeof(us_trim(' a '))") == "text"
    assert one(db, "select typeof(ds_getfield('a,', ',', 2))") == "text"  # empty, not NULL
    assert one(db, "select ds_getfield(12345, 3, 2)") == "45"  # numbers are read as their text


@pytest.mark.parametrize("sql", [
    "select ds_getfield(NULL, ',', 1)", "select ds_getfield('a', NULL, 1)", "select ds_getfield('a', ',', NULL)",
    "select us_translate('a', NULL, 'b')", "select ss_itemcount(NULL)", "select ss_fetchitem(NULL, '%', 1)",
    "select ss_storeitem(x'', '%', 1, NULL)", "select ss_pack('%', NULL)", "select us_ljustify('a', NULL)",
])
def test_null_in_gives_null_out(db, sql):
    assert one(db, sql) is None


@pytest.mark.parametrize("sql, reason", [
    ("select ds_putfield('', ',', 70000, 'x')", "ds_putfield: a string or result longer than 65535 bytes"),
    ("select us_ljustify('a', 70000)", "us_ljustify: a string or result longer than 65535 bytes"),
    ("select us_translate('abc', 'abc', 'xy')", "us_translate: the two character sets differ in length"),
    ("select ds_getfield('a,b', ',', 'two')", "ds_getfield: field_no must be an integer"),
    ("select ss_fetchitem(x'0900414243', '$', 1)", "ss_fetchitem: record string too short or damaged (result code 502)"),
    ("select ss_storeitem(x'', '%', 1, 'abc')", "ss_storeitem: an item of type % takes a 16-bit integer, not TEXT"),
    ("select ss_storeitem(x'', '%', 1, 40000)", "ss_storeitem: 40000 is out of range for a 16-bit integer item"),
    ("select ss_storeitem(x'', '$', 1, 5)", "ss_storeitem: an item of type $ takes a string, not INTEGER"),
    ("select ss_storeitem(x'', '@', 1, '1.23456')", "ss_storeitem: '1.23456' has more than four decimal places"),
    ("select ss_storeitem(x'', '%', 2, 1)", "ss_storeitem: the template has no item 2"),
    ("select ss_storeitem(x'0100', '%%', 2, 1)", "ss_storeitem: item 2 lies beyond the end of the record"),
    ("select ss_storeitem(x'', 'R2', 1, 1)", "ss_storeitem: the template has no item 1"),
    # a faulty template is reported as faulty: -1's meaning, and where and why reading stopped
    ("select ss_storeitem(x'', 'Q', 1, 5)", "ss_storeitem: unusable template or host record: the template stops "
     "at byte 0: 'Q' is no part of a template (result code -1)"),
    ("select ss_storeitem(x'0100', '%R2 %', 2, 5)", "ss_storeitem: unusable template or host record: the template "
     "stops at byte 3: a space or comma after a repeat or array number, before its type code (result code -1)"),
    ("select ss_fetchitem(x'01000200', '%Q%', 2)", "ss_fetchitem: unusable template or host record: the template "
     "stops at byte 1: 'Q' is no part of a template (result code -1)"),
    ("select ss_fetchitem(x'0100', char(37, 1), 2)", "ss_fetchitem: unusable template or host record: the template "
     "stops at byte 1: '\\x01' is no part of a template (result code -1)"),
    # a record longer than the item functions read names their limit
    ("select ss_fetchitem(zeroblob(40004), '$', 1)", "ss_fetchitem: record string too short or damaged: a record "
     "string of 40004 bytes; items are fetched and stored only in record strings of at most 32767 (result code 502)"),
    ("select ss_storeitem(zeroblob(40004), '$', 1, 'x')", "ss_storeitem: record string too short or damaged: a record "
     "string of 40004 bytes; items are fetched and stored only in record strings of at most 32767 (result code 502)"),
    ("select ss_pack('%$', '[1]')", "ss_pack: the template takes 2 values, not 1"),
    ("select ss_pack('%', '[\"x\"]')", "ss_pack: value 1: an item of type % takes a 16-bit integer, not JSON string"),
    ("select ss_pack('%', 'not json')", "ss_pack: the values must be a JSON array"),
    ("select ss_unpack(x'070001', 'R2%')", "ss_unpack: wrong type, or record string too short (result code -2)"),
    ("select ss_unpack(x'', replace(hex(zeroblob(128)), '0', '%'))",  # a template of 256 bytes
     "ss_unpack: unusable template or host record (result code -1)"),
])
def test_errors_name_the_function_and_the_reason(db, sql, reason):
    with pytest.raises(sqlite3.OperationalError) as e:
        one(db, sql)
    assert str(e.value) == reason


def test_text_results_that_are_not_utf8_are_blobs(db):
    # a byte delimiter cuts a character in two; reversing bytes makes bytes of no character
    for sql, value in [("select ds_getfield('é', x'a9', 1)", b"\xc3"),
                       ("select us_reverse('é')", b"\xa9\xc3")]:
        got = one(db, sql)  # fetching TEXT that is not UTF-8 would raise here
        assert got == value or isinstance(got, str), sql  # bytes as a BLOB, or a character form's TEXT
    row = db.execute("select field, typeof(field) from ds_fields('aéb', x'a9')").fetchall()
    assert row == [(b"a\xc3", "blob"), ("b", "text")]
    assert one(db, "select typeof(ds_getfield('café,x', ',', 1))") == "text"


def test_items_the_record_does_not_hold_are_null(db):
    assert json.loads(one(db, "select ss_unpack(x'ffff', '%$')")) == [-1, None]
    assert json.loads(one(db, "select ss_unpack(x'0700', '%%$*3')")) == [7, None, None]
    rec = one(db, "select ss_pack('#!', json_array('NaN', 'NaN'))")
    assert db.execute("select ss_fetchitem(?1, '#!', 1), ss_fetchitem(?1, '#!', 2)", (rec,)).fetchone() == ("NaN", "NaN")
    assert json.loads(one(db, "select ss_unpack(?, '#!')", rec)) == ["NaN", "NaN"]
    assert one(db, "select ss_fetchitem(ss_pack('#', '[\"Infinity\"]'), '#', 1)") == float("inf")


def test_table_functions_show_their_arguments(db):
    assert db.execute("select n, source, delimiter from ds_fields('a,b', ',')").fetchall() == [(1, "a,b", ","), (2, "a,b", ",")]
    rec = one(db, "select ss_pack('%$', json_array(7, 'x'))")
    assert db.execute("select item, record, template from ss_items(?, '%$')", (rec,)).fetchall() == [(1, rec, "%$"), (2, rec, "%$")]


def test_items_table_lists_what_it_can(db):
    # a valid record longer than the item functions read is listed whole
    big = one(db, "select ss_pack('%$$', json_array(1, printf('%.*c', 20000, 'a'), printf('%.*c', 20000, 'b')))")
    assert len(big) == 40006
    rows = db.execute("select item, length(value) from ss_items(?, '%$$')", (big,)).fetchall()
    assert rows == [(1, 1), (2, 20000), (3, 20000)]
    # the items before a fault in the template are listed; the fault is then an error
    rows = []
    with pytest.raises(sqlite3.OperationalError, match="ss_items: unusable template .* stops at byte 2: 'Q'"):
        for row in db.execute("select item, value from ss_items(x'01000200', '%%Q')"):
            rows.append(row)
    assert rows == [(1, 1), (2, 2)][:len(rows)] and rows  # the rows before it (as many as the client took)
    # a record that ends before the fault just ends
    assert db.execute("select item, value from ss_items(x'0100', '%%Q')").fetchall() == [(1, 1)]


def test_item_values_take_their_sql_types(db):
    rec = one(db, "select ss_pack('%&!#@$$*5', json_array(-7, 100000, 0.5, 2.25, '12.3456', 'Ann', 'AB'))")
    assert isinstance(rec, bytes)
    rows = [db.execute("select ss_fetchitem(?1, '%&!#@$$*5', ?2), typeof(ss_fetchitem(?1, '%&!#@$$*5', ?2))",
                       (rec, n)).fetchone() for n in range(1, 9)]
    assert rows == [(-7, "integer"), (100000, "integer"), (0.5, "real"), (2.25, "real"), ("12.3456", "text"),
                    ("Ann", "text"), ("AB", "text"), (None, "null")]
    assert one(db, "select ss_fetchitem(ss_pack('$', json_array(json_object('hex', 'ff00'))), '$', 1)") == b"\xff\x00"


def test_unpack_gives_json_that_pack_reads_back(db):
    values = [-32768, -2147483648, 0.1, 1e300, "-922337203685477.5808", "caf\u00e9", "  x"]
    rec = one(db, "select ss_pack('%&!#@$$*5', ?)", json.dumps(values))
    unpacked = one(db, "select ss_unpack(?, '%&!#@$$*5')", rec)
    assert json.loads(unpacked) == [-32768, -2147483648, 0.1, 1e300, "-922337203685477.5808", "caf\u00e9", "  x  "]
    assert one(db, "select ss_pack('%&!#@$$*5', ss_unpack(?, '%&!#@$$*5'))", rec) == rec
    assert one(db, "select json_extract(ss_unpack(?, '%&!#@$$*5'), '$[5]')", rec) == "caf\u00e9"
    binary = one(db, "select ss_pack('$', '[{\"hex\": \"00ff\"}]')")
    assert json.loads(one(db, "select ss_unpack(?, '$')", binary)) == [{"hex": "00ff"}]


# ---- Table-valued functions and bulk use ---------------------------------------------

def test_fields_table_joined_to_a_table(db, exports):
    rng = random.Random(4)
    rows = [(i, ",".join(str(rng.randrange(100)) for _ in range(rng.randrange(1, 6)))) for i in range(3000)]
    db.execute("create table t(id integer primary key, line text)")
    db.executemany("insert into t values (?, ?)", rows)
    got = db.execute("select t.id, f.n, f.field from t, ds_fields(t.line, ',') f order by t.id, f.n").fetchall()
    expected = [(i, n + 1, v) for i, line in rows for n, v in enumerate(line.split(","))]
    assert got == expected
    assert db.execute("select n, field from ds_fields('a::b:::c', '::')").fetchall() == [(1, "a"), (2, "b"), (3, ":c")]
    assert db.execute("select n, field from ds_fields('', ',')").fetchall() == [(1, "")]
    assert db.execute("select n, field from ds_fields(x'2c', ',')").fetchall() == [(1, b""), (2, b"")]


def test_items_table_reads_every_item_of_every_record(db):
    db.execute("create table customers(id integer primary key, rec blob)")
    for i in range(2000):
        db.execute("insert into customers values (?, ss_pack('%$*5$', json_array(?, ?, ?)))", (i, i, f"c{i}", "x" * (i % 7)))
    got = db.execute("select c.id, i.item, i.type, i.value from customers c, ss_items(c.rec, '%$*5$') i "
                     "order by c.id, i.item").fetchall()
    expected = [r for i in range(2000) for r in ((i, 1, "%", i), (i, 2, "$*5", f"c{i}"), (i, 3, "$", "x" * (i % 7)))]
    assert got == expected
    # A record that ends between entries has fewer rows; a damaged one is an error.
    assert db.execute("select item, value from ss_items(x'0700', '%%%')").fetchall() == [(1, 7)]
    with pytest.raises(sqlite3.OperationalError, match="ss_items: record string too short or damaged"):
        db.execute("select * from ss_items(x'0900', '$')").fetchall()


def test_bulk_update_changes_every_row_exactly(db):
    db.execute("create table t(id integer primary key, line text)")
    db.executemany("insert into t values (?, ?)", ((i, f"{i},name{i},old,{i * 3}") for i in range(100000)))
    db.execute("update t set line = ds_putfield(line, ',', 3, 'new' || id)")
    for i, line in db.execute("select id, line from t order by id"):
        assert line == f"{i},name{i},new{i},{i * 3}"


def test_the_sqlite3_shell_loads_the_extension(extension, sqlite3_shell):
    out = subprocess.run([sqlite3_shell, ":memory:", "-cmd", f".load {extension}",
                          "select ds_getfield('a,b,c', ',', 2), us_proper('hELLO wORLD'), "
                          "hex(ss_pack('%$*5$', json_array(7, 'AB', NULL)));"],
                         capture_output=True, text=True, check=True)
    assert out.stdout == "b|Hello World|0700020041420000\n"


def test_the_customers_example_runs_in_the_shell(extension, sqlite3_shell):
    example = pathlib.Path(__file__).resolve().parents[2] / "examples" / "sql" / "customers.sql"
    out = subprocess.run([sqlite3_shell, ":memory:", "-cmd", f".load {extension}"], stdin=example.open(),
                         capture_output=True, text=True, check=True)
    assert out.stderr == ""
    assert '1|Ann Smith|34|[34,"ANN  ","Ann Smith"]' in out.stdout.splitlines()
    assert "3|cat brown | HULL | 30.00" in out.stdout.splitlines()
