"""TEXT is text of UTF-8 characters, a BLOB is bytes: the text functions and the position
functions on TEXT against Python's str operations (as SQLite's own length and instr count
characters of TEXT), a TEXT result always valid UTF-8, and the code pages of ss_unpack and
ss_pack."""

import json
import random

import pytest


def one(db, sql, *args):
    return db.execute(sql, args).fetchone()[0]


@pytest.mark.parametrize("sql, want", [
    ("select us_reverse('héllo')", "olléh"),
    ("select us_proper('élan vital')", "Élan Vital"),
    ("select us_ljustify('ab', 5, '€')", "ab€€€"),
    ("select us_cjustify('é', 4, '·')", "·é··"),
    ("select us_stripout('naïve é', 'é')", "naïve "),
    ("select us_leaveonly('a€b😀', '😀€')", "€😀"),
    ("select us_translate('€10 or £5', '€£', 'EL')", "E10 or L5"),
    ("select us_trim('  é  à ')", "é à"),
    ("select ds_finddlm('café,bar', ',', 1)", 5),
    ("select instr('café,bar', ',')", 5),  # SQLite's own count, for comparison
    ("select ds_tellfield('café,bar', ',', 5)", -1),
    ("select ds_getfield('naïve→done→x', '→', 2)", "done"),
    # a BLOB keeps the byte rules of the exports
    ("select hex(us_reverse(cast('hé' as blob)))", "A9C368"),
    ("select ds_finddlm(cast('café,bar' as blob), ',', 1)", 6),
    ("select hex(us_proper(cast('élan' as blob)))", "C3A94C616E"),
])
def test_text_counts_characters_and_blobs_count_bytes(db, sql, want):
    assert one(db, sql) == want


ALPHABET = list("ab ,;.x") + list("éñüßÉ©") + list("€中→\u0301") + ["😀", "𐐀"]


def test_text_functions_agree_with_python_str(db):
    rng = random.Random(22)
    for _ in range(300):
        s = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 20)))
        members = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 4)))
        to = "".join(rng.choice(ALPHABET) for _ in members)
        width = rng.randint(len(s), 30)
        table = {}
        for f, t in zip(members, to):
            table.setdefault(ord(f), t)
        row = db.execute("select us_reverse(?1), us_ljustify(?1, ?2, '€'), us_rjustify(?1, ?2), us_stripout(?1, ?3),"
                         " us_leaveonly(?1, ?3), us_translate(?1, ?3, ?4), ds_finddlm(?1, ',', 1),"
                         " typeof(us_proper(?1))", (s, width, members, to)).fetchone()
        assert row == (s[::-1], s.ljust(width, "€"), s.rjust(width), "".join(c for c in s if c not in members),
                       "".join(c for c in s if c in members), s.translate(table), s.find(",") + 1, "text")


def test_text_that_is_not_utf8_is_an_error_naming_the_offset(db):
    db.execute("create table t(s text)")
    db.execute("insert into t values (cast(x'61e962' as text))")  # TEXT holding cp1252 bytes
    with pytest.raises(Exception, match=r"us_reverse: .* not valid UTF-8 at byte offset 1 \(CAST it AS BLOB"):
        one(db, "select us_reverse(s) from t")
    assert one(db, "select hex(us_reverse(cast(s as blob))) from t") == "62E961"
    # a field of such TEXT is no UTF-8: given as a BLOB, never as broken TEXT
    assert one(db, "select typeof(ds_getfield(s, 'x', 1)) from t") == "blob"
    assert one(db, "select typeof(ds_getfield('a,é', ',', 2))") == "text"


def test_sets_of_different_lengths_in_characters_are_an_error(db):
    with pytest.raises(Exception, match="differ in length"):
        one(db, "select us_translate('é', 'é', 'ab')")  # 2 bytes each, 1 and 2 characters


@pytest.mark.parametrize("encoding, text, stored", [
    ("CP1252", "café €5", "636166E92080 35".replace(" ", "")),
    ("ISO-8859-1", "naïve", "6E61EF7665"),
    ("UTF-8", "naïve", "6E61C3AF7665"),
])
def test_records_round_trip_through_a_code_page(db, encoding, text, stored):
    values = json.dumps([7, text, text])
    record = one(db, "select ss_pack(?1, '%$$*9', ?2)", values, encoding)
    assert record.hex().upper().startswith("0700" + f"{len(stored) // 2:02X}00" + stored)
    # the other order of arguments, as the two-argument form takes them, gives the same
    assert one(db, "select ss_pack('%$$*9', ?1, ?2)", values, encoding) == record
    got = json.loads(one(db, "select ss_unpack(?1, '%$$*9', ?2)", record, encoding))
    assert got == [7, text, text + " " * (9 - len(stored) // 2)]


def test_code_page_failures_name_the_value(db):
    with pytest.raises(Exception, match=r"ss_pack: value 2: a character that ISO-8859-1 cannot hold at byte offset 1"):
        one(db, "select ss_pack('[1, \"x€\"]', '%$', 'ISO-8859-1')")
    record = one(db, "select ss_pack('%$', '[1, {\"hex\": \"81\"}]')")
    with pytest.raises(Exception, match=r"ss_unpack: value 2: a byte that CP1252 holds no character for at byte offset 0"):
        one(db, "select ss_unpack(?, '%$', 'CP1252')", record)
    with pytest.raises(Exception, match="no code page named 'NO-SUCH'"):
        one(db, "select ss_unpack(?, '%$', 'NO-SUCH')", record)
    # a constant code page over many rows is opened once and serves each
    rows = db.execute("select ss_unpack(ss_pack('%$', json_array(value, 'é' || value), 'CP1252'), '%$', 'CP1252')"
                      " from json_each('[1, 2, 3]')").fetchall()
    assert [json.loads(r[0]) for r in rows] == [[1, "é1"], [2, "é2"], [3, "é3"]]
