"""The PostgreSQL functions against the C exports, over generated inputs; databases in
other encodings; and a forced parallel query over a million rows against a serial one."""
import json
import random

import psycopg2
import pytest

from conftest import make_database
from inputs import DELIMITERS, currency_text, item_value, sources


def column(db, sql, rows, types):
    """sql applied to every row: `sql` names the row's values $1, $2, ... and is run once
    over unnest() of one array per argument, in row order."""
    arrays = [list(col) for col in zip(*rows)]
    names = ", ".join(f"a{i}" for i in range(len(types)))
    expr = sql
    for i in reversed(range(len(types))):
        expr = expr.replace(f"${i + 1}", f"a{i}")
    unnest = ", ".join(f"%s::{t}[]" for t in types)
    cur = db.cursor()
    cur.execute(f"select {expr} from unnest({unnest}) with ordinality as t({names}, k) order by k", arrays)
    return [r[0] for r in cur.fetchall()]


def as_bytes(values):
    return [bytes(v) if isinstance(v, memoryview) else v for v in values]


def check(db, exports, sql, export, rows, types, text=False):
    """The SQL function over every row equals the export; with text=True the same rows
    go through the text form (ASCII inputs, so the text and byte rules agree)."""
    got = as_bytes(column(db, sql, rows, types))
    expected = [exports.call(export, *row) for row in rows]
    assert got == expected, export
    if text:
        text_rows = [tuple(v.decode() if isinstance(v, bytes) else v for v in row) for row in rows]
        text_types = ["text" if t == "bytea" else t for t in types]
        got = column(db, sql, text_rows, text_types)
        assert [g.encode() if isinstance(g, str) else g for g in got] == expected, export + " on text"


# ---- Every function gives what its export gives ---------------------------------------

def test_field_functions_match_their_exports(db, exports):
    rows3 = [(s, d, n) for s in sources(1) for d in DELIMITERS for n in range(-1, 7)]
    types3 = ["bytea", "bytea", "int4"]
    for name in ("getfield", "removefield", "finddlm", "tellfield"):
        check(db, exports, f"ds_{name}($1, $2, $3)", f"DS_{name.upper()}", rows3, types3, text=True)
    rows4 = [(s, d, n, v) for s, d, n in rows3 for v in (b"X", b"")]
    for name in ("putfield", "insertfield"):
        check(db, exports, f"ds_{name}($1, $2, $3, $4)", f"DS_{name.upper()}", rows4, types3 + ["bytea"], text=True)
    rows2 = [(s, d) for s in sources(1) for d in DELIMITERS]
    for name in ("countfields", "countdlms"):
        check(db, exports, f"ds_{name}($1, $2)", f"DS_{name.upper()}", rows2, ["bytea", "bytea"], text=True)
    check(db, exports, "ds_replacedlms($1, $2, $3)", "DS_REPLACEDLMS", [(s, d, b"<>") for s, d in rows2],
          ["bytea"] * 3, text=True)
    rows5 = [(s, d, start, b"a", mode) for s, d in rows2 for mode in range(8) for start in (0, 2)]
    check(db, exports, "ds_findfield($1, $2, $3, $4, $5)", "DS_FINDFIELD", rows5,
          ["bytea", "bytea", "int4", "bytea", "int4"], text=True)


def test_fields_rows_are_the_fields_that_getfield_numbers(db, exports):
    cur = db.cursor()
    for s in sources(5, 60):
        for d in DELIMITERS:
            cur.execute("select n, field from ds_fields(%s, %s) order by n", (s, d))
            rows = [(n, bytes(f)) for n, f in cur.fetchall()]
            count = exports.call("DS_COUNTFIELDS", s, d) if d else 1
            assert rows == [(n, exports.call("DS_GETFIELD", s, d, n) if d else s) for n in range(1, count + 1)]


def test_string_utilities_match_their_exports(db, exports):
    strings = sources(2)
    for name in ("trim", "proper", "reverse"):
        check(db, exports, f"us_{name}($1)", f"US_{name.upper()}", [(s,) for s in strings], ["bytea"], text=True)
    rows = [(s, w, f) for s in strings for w in (-5, 0, 3, 9) for f in (b"", b"*")]
    for name in ("ljustify", "rjustify", "cjustify"):
        check(db, exports, f"us_{name}($1, $2, $3)", f"US_{name.upper()}", rows, ["bytea", "int4", "bytea"], text=True)
    rows = [(s, c) for s in strings for c in (b"", b"a,", b"aa")]
    for name in ("stripout", "leaveonly"):
        check(db, exports, f"us_{name}($1, $2)", f"US_{name.upper()}", rows, ["bytea", "bytea"], text=True)
    check(db, exports, "us_translate($1, $2, $3)", "US_TRANSLATE", [(s, b"ab,", b"ba;") for s in strings],
          ["bytea"] * 3, text=True)


def test_the_bytea_forms_keep_every_byte(db, exports):
    rng = random.Random(6)
    strings = [bytes(rng.randrange(256) for _ in range(rng.randrange(0, 16))) for _ in range(300)]
    check(db, exports, "us_reverse($1)", "US_REVERSE", [(s,) for s in strings], ["bytea"])
    check(db, exports, "us_proper($1)", "US_PROPER", [(s,) for s in strings], ["bytea"])
    check(db, exports, "ds_getfield($1, $2, $3)", "DS_GETFIELD", [(s, b"\x00", 2) for s in strings],
          ["bytea", "bytea", "int4"])


TEMPLATES = [b"%&!#@$", b"R3A2%&", b"A3$R2%", b"%$*12&", b"%%Q%", b"R2 %", b"", b"X9%", b"$*"]


def test_template_queries_match_their_exports(db, exports):
    for name in ("itemcount", "piececount"):
        check(db, exports, f"ss_{name}($1)", f"SS_{name.upper()}", [(t,) for t in TEMPLATES], ["bytea"], text=True)
    rows = [(t, n) for t in TEMPLATES for n in range(-1, 9)]
    pieces = [(t, n) for t, n in rows if n >= 1]
    below_one = [(t, n) for t in TEMPLATES for n in (0, -1, -109, -32768)]
    for name in ("pieceitemno", "piecesize"):
        check(db, exports, f"ss_{name}($1, $2)", f"SS_{name.upper()}", pieces, ["bytea", "int4"], text=True)
        # a piece number below 1 names no piece: 0, where the exports give arithmetic
        assert column(db, f"ss_{name}($1, $2)", below_one, ["bytea", "int4"]) == [0] * len(below_one)
    got = column(db, "ss_itemtype($1, $2)", rows, ["bytea", "int4"])
    assert got == [exports.call("SS_ITEMTYPE", t, n).decode() for t, n in rows]


def test_item_functions_match_their_exports(db, exports):
    rng = random.Random(3)
    template = b"%&$!#@$*4"
    codes = "%&$!#@$"
    record = b""
    cur = db.cursor()
    for _ in range(200):
        n = rng.randrange(1, 8)
        code = codes[n - 1]
        value = item_value(rng, code)
        sql_value, cast = value, {"%": "int4", "&": "int8", "!": "float8", "#": "float8", "@": "numeric"}.get(code, "bytea")
        if code == "@":  # currency goes in as an exact decimal
            sql_value = currency_text(value)
        rc, expected = exports.store_item(record, template, n, code, value)
        assert rc == 0
        cur.execute(f"select ss_storeitem(%s, %s, %s, %s::{cast})", (record, template.decode(), n, sql_value))
        record = bytes(cur.fetchone()[0])
        assert record == expected
        for k in range(1, 8):
            rc, fetched = exports.fetch_item(record, template, k, codes[k - 1])
            assert rc == 0
            if isinstance(fetched, bytes) and b"\0" in fetched:  # no text: an error, never a text the database cannot hold
                with pytest.raises(psycopg2.errors.CharacterNotInRepertoire):
                    cur.execute("select ss_fetchitem(%s, %s, %s)", (record, template, k))
                continue
            cur.execute("select ss_fetchitem(%s, %s, %s)", (record, template, k))
            text = cur.fetchone()[0]
            if codes[k - 1] == "@":
                assert round(float(text) * 10000) == fetched
            elif codes[k - 1] in "!#":
                assert float(text) == fetched
            elif codes[k - 1] in "%&":
                assert int(text) == fetched
            else:
                assert text.encode() == fetched
        # ss_items gives the same values as rows, while every string is text.
        values = [exports.fetch_item(record, template, k, codes[k - 1])[1] for k in range(1, 8)]
        if not any(isinstance(v, bytes) and b"\0" in v for v in values):
            cur.execute("select item, type, value from ss_items(%s, %s) order by item", (record, template.decode()))
            rows = cur.fetchall()
            assert [(n, t) for n, t, _ in rows] == [(k, "$*4" if k == 7 else codes[k - 1]) for k in range(1, 8)]
            assert [v for _, _, v in rows] == [
                str(v) if c in "%&" else v.decode() if c == "$" else rows[i][2] for i, (c, v) in enumerate(zip(codes, values))]
    # A string item with a zero byte is no text: its bytes come through ss_unpack.
    cur.execute("select ss_unpack(ss_storeitem(''::bytea, '$', 1, '\\x610062'::bytea), '$')")
    assert cur.fetchone()[0] == [{"hex": "610062"}]


def test_unpack_gives_jsonb_that_pack_reads_back(db):
    cur = db.cursor()
    values = [-32768, -2147483648, 0.1, 1e300, "-922337203685477.5808", "caf\u00e9", "  x"]
    t = "%&!#@$$*5"
    cur.execute("select ss_pack(%s, %s::jsonb)", (t, json.dumps(values)))
    rec = bytes(cur.fetchone()[0])
    cur.execute("select ss_unpack(%s, %s)", (rec, t))
    unpacked = cur.fetchone()[0]
    unpacked[3] = float(unpacked[3])  # jsonb writes 1e300 out in digits
    assert unpacked == [-32768, -2147483648, 0.1, 1e300, "-922337203685477.5808", "caf\u00e9", "  x  "]
    cur.execute("select ss_pack(%s, ss_unpack(%s, %s)) = %s", (t, rec, t, rec))
    assert cur.fetchone()[0] is True
    cur.execute("select ss_unpack(%s, %s)->>5", (rec, t))
    assert cur.fetchone()[0] == "caf\u00e9"


# ---- Databases in other encodings: byte rules on text, results always valid text -------

def test_a_latin1_database_reads_text_by_bytes():
    conn = make_database("tallow_latin1", "LATIN1")
    try:
        cur = conn.cursor()
        conn.set_client_encoding('UTF8')
        cur.execute("select us_reverse('\u00e9a'), ds_finddlm('\u00e9,a', ',', 1), us_ljustify('\u00e9', 3, '*'),"
                    " ss_fetchitem(ss_storeitem(''::bytea, '$', 1, 'caf\u00e9'), '$', 1),"
                    " ss_storeitem(''::bytea, '$', 1, 'caf\u00e9')")
        reversed_, position, justified, fetched, record = cur.fetchone()
        assert (reversed_, position, justified, fetched) == ("a\u00e9", 2, "\u00e9**", "caf\u00e9")
        assert bytes(record) == b"\x04\x00caf\xe9"  # the string's bytes in the database's encoding
        cur.execute("select ss_unpack('\\x040063616fe9'::bytea, '$')")
        assert cur.fetchone()[0] == ["cao\u00e9"]
    finally:
        conn.close()


def test_an_euc_jp_database_refuses_a_result_that_is_no_text():
    conn = make_database("tallow_eucjp", "EUC_JP")
    try:
        cur = conn.cursor()
        conn.set_client_encoding('UTF8')
        cur.execute("select us_trim('  \u65e5\u672c  '), ds_getfield('\u65e5,\u672c', ',', 2)")
        assert cur.fetchone() == ("\u65e5\u672c", "\u672c")
        # Byte rules: the first byte of a two-byte character is no text.
        with pytest.raises(psycopg2.Error) as e:
            cur.execute("select us_ljustify('\u65e5', 1)")
        assert e.value.pgcode == "22021"
        assert "us_ljustify: the result is not valid text in the database's encoding EUC_JP" in e.value.pgerror
    finally:
        conn.close()


# ---- A forced parallel query gives what a serial one gives -------------------------------

PARALLEL = ["parallel_setup_cost = 0", "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
            "max_parallel_workers_per_gather = 4", "parallel_leader_participation = off"]

AGGREGATE = """
select count(*), sum(hashtext(ds_getfield(line, ',', 3))), sum(ds_countfields(line, ',')),
       sum(hashtext(us_proper(ds_getfield(line, ',', 4)))), sum(ds_tellfield(line, ',', 12)),
       sum(hashtext(ss_fetchitem(rec, '%&$', 3))), sum(ss_fetchitem(rec, '%&$', 2)::int8),
       sum(hashtext(ss_unpack(rec, '%&$')::text)),
       sum((select sum(hashtext(field)) from ds_fields(line, ','))),
       sum((select sum(hashtext(value)) from ss_items(rec, '%&$')))
from big"""


def workers_launched(cur, sql):
    cur.execute("explain (analyze, format json) " + sql)
    plan = cur.fetchone()[0][0]["Plan"]
    stack, launched = [plan], 0
    while stack:
        node = stack.pop()
        launched += node.get("Workers Launched", 0)
        stack.extend(node.get("Plans", []))
    return launched


def test_a_parallel_scan_of_a_million_rows_equals_a_serial_one(db):
    cur = db.cursor()
    cur.execute("""create table big as
        select i, concat_ws(',', i, md5(i::text), i % 1000, 'name ' || (i % 97), i % 13, 'x', i * 31 % 100000, 'end') as line,
               ss_pack('%&$', jsonb_build_array(i % 30000, i, 'item ' || i)) as rec
        from generate_series(1, 1000000) i""")
    cur.execute("analyze big")
    cur.execute("set max_parallel_workers_per_gather = 0")
    cur.execute(AGGREGATE)
    serial = cur.fetchone()
    assert serial[0] == 1000000
    for setting in PARALLEL:
        cur.execute("set " + setting)
    launched = workers_launched(cur, AGGREGATE)
    assert launched >= 2, f"the forced parallel plan launched {launched} workers"
    cur.execute(AGGREGATE)
    assert cur.fetchone() == serial
    # Rows handed through the workers: the same set as the serial scan.
    rows = "select i, ds_getfield(line, ',', 2), ss_fetchitem(rec, '%&$', 3) from big where i % 1000 = 7"
    cur.execute(rows)
    parallel_rows = sorted(cur.fetchall())
    cur.execute("set max_parallel_workers_per_gather = 0")
    cur.execute(rows)
    assert sorted(cur.fetchall()) == parallel_rows
    cur.execute("drop table big")


# ---- Text in a UTF-8 database: characters, as Python counts them ----------------------

def utf8_sources(seed, count=300):
    rng = random.Random(seed)
    alphabet = ["a", "b", ",", ":", " ", "\u00e9", "\u20ac", "\u65e5", "\U0001f600", "\u00f1"]
    return ["".join(rng.choice(alphabet) for _ in range(rng.randrange(0, 10))) for _ in range(count)]


def test_text_forms_count_characters(db):
    strings = utf8_sources(7)
    cur = db.cursor()

    def each(sql, rows, types):
        return column(db, sql, rows, types)

    assert each("us_reverse($1)", [(s,) for s in strings], ["text"]) == [s[::-1] for s in strings]
    widths = [(s, w) for s in strings for w in (0, 2, 5, -4)]
    assert each("us_ljustify($1, $2, '\u00b7')", widths, ["text", "int4"]) == \
        [s[:abs(w)].ljust(abs(w), "\u00b7") for s, w in widths]
    assert each("us_rjustify($1, $2)", widths, ["text", "int4"]) == \
        [(s[-abs(w):] if len(s) > abs(w) else s).rjust(abs(w)) if w else "" for s, w in widths]
    assert each("us_stripout($1, '\u20ac,')", [(s,) for s in strings], ["text"]) == \
        [s.replace("\u20ac", "").replace(",", "") for s in strings]
    assert each("us_translate($1, '\u65e5a', 'x\U0001f600')", [(s,) for s in strings], ["text"]) == \
        [s.replace("\u65e5", "x").replace("a", "\U0001f600") for s in strings]
    # Positions in characters: the n-th delimiter, and the field holding each character.
    for d in (",", "::", "\u20ac"):
        rows = [(s, d, n) for s in strings for n in (1, 2)]
        expected = []
        for s, _, n in rows:
            at = -1
            for _ in range(n):
                at = s.find(d, at + (len(d) if at >= 0 else 1))
                if at < 0:
                    break
            expected.append(at + 1 if at >= 0 else 0)
        assert each("ds_finddlm($1, $2, $3)", rows, ["text", "text", "int4"]) == expected, d
        rows = [(s, d, p) for s in strings for p in range(0, len(s) + 2)]
        got = each("ds_tellfield($1, $2, $3)", rows, ["text", "text", "int4"])
        byte_rows = [(s.encode(), d.encode(), len(s[:p - 1].encode()) + 1 if 1 <= p <= len(s) else (0 if p < 1 else 70000))
                     for s, _, p in rows]
        cur.execute("select 1")
        expected = column(db, "ds_tellfield($1, $2, $3)", byte_rows, ["bytea", "bytea", "int4"])
        assert got == expected, d
