"""fields() and count_fields() with csv=True, against Python's csv module; and a stream
of records written by csv.writer and read back into pack_stream."""
import csv
import io
from decimal import Decimal

import pytest
from hypothesis import given, strategies as st

import tallow11

VALUES = st.text(alphabet='ab ,;"\r\n\x00', max_size=12)
RECORDS = st.lists(st.lists(VALUES, min_size=1, max_size=5), min_size=1, max_size=12)


def written(records, delimiter=","):
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=delimiter).writerows(records)
    return out.getvalue()


def python_rows(text, delimiter=","):
    return [row if row else [""] for row in csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)]


@given(RECORDS, st.sampled_from([",", ";"]), st.integers(0, 6))
def test_fields_match_the_csv_module(records, delimiter, n):
    text = written(records, delimiter)
    want = [row[n - 1] if 1 <= n <= len(row) else "" for row in python_rows(text, delimiter)]
    assert tallow11.fields(text, delimiter, n, csv=True) == want
    data = text.encode("utf-8", "surrogateescape")
    assert tallow11.fields(data, delimiter.encode(), n, csv=True) == [w.encode() for w in want]
    # a file's lines, a quoted record spread over several of them
    assert tallow11.fields(io.StringIO(text, newline=""), delimiter, n, csv=True) == want


@given(RECORDS)
def test_counts_match_the_csv_module(records):
    text = written(records)
    counts = [len(row) for row in python_rows(text)]
    assert tallow11.count_fields(text, ",", lines=True, csv=True) == counts
    assert tallow11.count_fields(text.splitlines(keepends=True), ",", csv=True) == counts
    first = written(records[:1])
    assert tallow11.count_fields(first, ",", csv=True) == counts[0]


@pytest.mark.parametrize("call, message", [
    (lambda: tallow11.fields('a,"b"c\n', ",", 1, csv=True),
     "record 1 at byte 5: a closing quote is followed by 'c', not by the delimiter or a line end"),
    (lambda: tallow11.fields('x\n"open', ",", 1, csv=True),
     "record 2 at byte 2: a quoted field is still open at the end of the input"),
    (lambda: tallow11.fields("a", ",,", 1, csv=True), "the delimiter is one byte, not a quote, CR or LF"),
    (lambda: tallow11.fields("a", '"', 1, csv=True), "the delimiter is one byte"),
    (lambda: tallow11.count_fields("a\nb\n", ",", csv=True), "holds 2 CSV records; pass lines=True"),
    (lambda: tallow11.fields('"' + "x" * 70000 + '"', ",", 1, csv=True), "record 1 is 70002 bytes long"),
])
def test_malformed_input_is_named(call, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(")):
        call()


def test_kinds_are_kept_apart():
    with pytest.raises(TypeError, match="pass all text as str or all as bytes"):
        tallow11.fields([b"a,b"], ",", 1, csv=True)
    assert tallow11.fields([], ",", 1, csv=True) == []


TYPES = {"%": int, "&": int, "!": float, "#": float, "@": Decimal, "$": str}


@given(st.lists(st.tuples(st.integers(-2**15, 2**15 - 1), st.integers(-2**31, 2**31 - 1),
                          st.floats(allow_nan=False, width=64), st.text(max_size=10)), max_size=10))
def test_iter_unpack_rows_through_csv_read_back_by_pack_stream(rows):
    t = tallow11.Template("%&#$")
    stream = tallow11.pack_stream(t.pack(*row) for row in rows)
    out = io.StringIO(newline="")
    csv.writer(out).writerows(t.iter_unpack(stream))  # the default line end, CRLF, quotes a lone CR
    convert = [TYPES[item.type] for item in t.layout]
    back = csv.reader(io.StringIO(out.getvalue(), newline=""))
    assert tallow11.pack_stream(t.pack(*(f(v) for f, v in zip(convert, row))) for row in back) == stream
