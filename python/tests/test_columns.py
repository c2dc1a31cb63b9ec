"""Streams of records as columns: Template.unpack_columns against iter_unpack record by
record, read_records and write_records round trips, their dtype and range checks, and
numpy arrays and pandas Series as the lines of the bulk calls."""

import io
import mmap
from decimal import Decimal

import numpy as np
import pandas as pd
import pytest
from hypothesis import given, strategies as st

import tallow11
from records import canonical, template, values_for

EVERY_TYPE = "%&!#@$$*4R2A2$"


def column_values(column):
    """The values of an unpack_columns array as iter_unpack gives them."""
    return [v.item() if isinstance(v, np.generic) else v for v in column]


def compare(t, data, **options):
    """unpack_columns(data) against iter_unpack: the same values, or the same error at
    the same record."""
    rows, error = [], None
    try:
        for row in t.iter_unpack(data):
            rows.append(row)
    except ValueError as e:
        error = e
    if error is not None:
        with pytest.raises(tallow11.RecordError) as got:
            t.unpack_columns(data, **options)
        assert (got.value.code, got.value.offset) == (error.code, error.offset)
        return None
    columns = t.unpack_columns(data, **options)
    width = len(rows[0]) if rows else len(columns)
    assert len(columns) == width
    for k, column in enumerate(columns.values()):
        assert len(column) == len(rows)
        got = column_values(column)
        expected = [row[k] for row in rows]
        if t.item_type(k + 1) == "@" and options.get("currency", "int") == "int":
            got = [Decimal(v).scaleb(-4) for v in got]
        elif t.item_type(k + 1) == "@" and options.get("currency") == "float":
            expected = [float(v) for v in expected]
        assert [canonical(v) for v in got] == [canonical(v) for v in expected], f"column {k + 1}"
    return columns


@given(st.data(), template, st.booleans())
def test_columns_hold_what_iter_unpack_gives_record_by_record(data, text, as_str):
    # any bytes may stand in a string: surrogateescape decodes every record
    t = tallow11.Template(text.decode("latin-1"), errors="surrogateescape") if as_str else tallow11.Template(text)
    records = []
    for _ in range(data.draw(st.integers(0, 5), label="records")):
        try:
            record = t.pack(*values_for(data, t))
        except (ValueError, tallow11.RecordError):
            record = data.draw(st.binary(max_size=20), label="raw record")
        # cut short now and then: at an entry boundary or inside an item
        cut = data.draw(st.integers(0, len(record) + 3), label="cut")
        records.append(record[:cut])
    stream = tallow11.pack_stream(records)
    if data.draw(st.booleans(), label="damage the end"):
        stream += data.draw(st.sampled_from([b"\x01", b"\x05\x00ab"]))
    try:
        compare(t, stream, currency="decimal")
    except tallow11.RecordError as e:
        assert e.code == -1 and e.offset is None  # a template refused whatever the records


def test_every_type_gives_its_dtype_and_strings_their_kind():
    for text, kind in [(EVERY_TYPE, str), (EVERY_TYPE.encode(), bytes)]:
        t = tallow11.Template(text)
        data = tallow11.pack_stream([t.pack(1, -2, 1.5, 2.25, Decimal("3.1416"), kind(b"a\0b" if kind is bytes else "a\0b"),
                                            kind(b"xy" if kind is bytes else "xy"), *[kind()] * 4),
                                     b""])
        cols = t.unpack_columns(data)
        assert list(cols) == [f"item{k}" for k in range(1, 12)]
        assert [str(c.dtype) for c in cols.values()][:5] == ["int16", "int32", "float32", "float64", "int64"]
        assert cols["item5"].tolist() == [31416, 0]
        assert cols["item6"].tolist() == [kind(b"a\0b" if kind is bytes else "a\0b"), kind()]
        assert cols["item7"].tolist() == [kind(b"xy  " if kind is bytes else "xy  "), kind(b"\0" * 4 if kind is bytes else "\0" * 4)]
        assert all(c.dtype == object for c in list(cols.values())[5:])
        assert compare(t, data, currency="decimal") is not None
        assert compare(t, data, currency="float")["item5"].tolist() == [3.1416, 0.0]


def test_options_names_and_fixed_bytes():
    t = tallow11.Template("%$*3$*0")
    data = tallow11.pack_stream([t.pack(1, "ab", ""), t.pack(2, "xyz", "")])
    cols = t.unpack_columns(data, names=["n", "code", "none"], strings="bytes")
    assert cols["code"].dtype == np.dtype("S3") and cols["code"].tolist() == [b"ab ", b"xyz"]
    assert cols["none"].tolist() == [b"", b""]
    with pytest.raises(ValueError, match="fixed strings"):
        tallow11.Template("%$").unpack_columns(data, strings="bytes")
    for bad, error in [({"names": ["a", "b"]}, ValueError), ({"names": ["a", "a", "b"]}, ValueError),
                       ({"names": [1, 2, 3]}, TypeError), ({"currency": "cents"}, ValueError),
                       ({"strings": "utf-16"}, ValueError)]:
        with pytest.raises(error):
            t.unpack_columns(data, **bad)


def test_the_65535_byte_limits():
    t = tallow11.Template(b"$")
    big = b"\0" + b"q" * 65531 + b"\0"
    data = tallow11.pack_stream([t.pack(big), b""])
    assert len(data) == 2 + 65535 + 2
    assert t.unpack_columns(data)["item1"].tolist() == [big, b""]
    with pytest.raises(tallow11.RecordError) as e:
        t.unpack_columns(b"\xff\xff" + big)
    assert (e.value.code, e.value.offset) == (502, 0)


def test_a_file_is_read_through_mmap_and_an_empty_file_gives_empty_columns(tmp_path):
    t = tallow11.Template("%&")
    path = tmp_path / "part.rec"
    path.write_bytes(tallow11.pack_stream([t.pack(i, -i) for i in range(10)]))
    assert t.unpack_columns(path)["item2"].tolist() == [-i for i in range(10)]
    assert t.unpack_columns(str(path))["item1"].sum() == 45
    (tmp_path / "empty.rec").write_bytes(b"")
    assert [len(c) for c in t.unpack_columns(tmp_path / "empty.rec").values()] == [0, 0]
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        assert tallow11.read_records(m, t)["item1"].tolist() == list(range(10))
    with pytest.raises(FileNotFoundError):
        t.unpack_columns(tmp_path / "missing.rec")
    with pytest.raises(TypeError):
        t.unpack_columns(np.frombuffer(path.read_bytes(), dtype=np.uint8))  # raw memory only from bytes-like


FRAME = {
    "small": np.array([1, -32768, 32767], dtype=np.int64),
    "int": np.array([0, -2**31, 2**31 - 1]),
    "single": np.array([1.5, -0.0, np.inf]),
    "double": np.array([np.pi, np.nan, -1e300]),
    "money": np.array([123456, -2**63, 2**63 - 1]),
    "text": np.array(["a\0b", "", "é" * 30], dtype=object),
    "code": ["ab", "abcd", ""],
}


def test_write_records_and_read_records_round_trip(tmp_path):
    t = tallow11.Template("%&!#@$$*4")
    path = tmp_path / "frame.rec"
    tallow11.write_records(path, t, pd.DataFrame(FRAME))
    back = tallow11.read_records(path, t, names=list(FRAME))
    assert list(back.dtypes.astype(str)) == ["int16", "int32", "float32", "float64", "int64", "object", "object"]
    assert back["small"].tolist() == FRAME["small"].tolist()
    assert back["money"].tolist() == FRAME["money"].tolist()
    assert back["text"].tolist() == FRAME["text"].tolist()
    assert back["code"].tolist() == ["ab  ", "abcd", "    "]
    assert np.array_equal(back["double"].to_numpy(), FRAME["double"], equal_nan=True)
    # and back again: the same bytes, from the frame read or from a dict of its arrays
    again = io.BytesIO()
    tallow11.write_records(again, t, back)
    assert again.getvalue() == path.read_bytes()
    tallow11.write_records(again := io.BytesIO(), t, {k: back[k].to_numpy() for k in back})
    assert again.getvalue() == path.read_bytes()
    # currency as Decimals or as units, and back
    for currency in ["decimal", "float"]:
        frame = tallow11.read_records(path, t, currency=currency)
        tallow11.write_records(out := io.BytesIO(), t, frame.iloc[:1])
        assert out.getvalue() == tallow11.pack_stream([t.pack(1, 0, 1.5, np.pi, Decimal("12.3456"), "a\0b", "ab")])
    assert tallow11.read_records(b"", t).shape == (0, 7)


@pytest.mark.parametrize("kind,column,error", [
    ("%", [32768], OverflowError), ("%", [-32769], OverflowError), ("&", [2**31], OverflowError),
    ("%", [1.0], TypeError), ("&", np.array([2**64 - 1], dtype=np.uint64), OverflowError),
    ("!", [3.5e38], OverflowError), ("!", ["1"], TypeError), ("#", [None], TypeError),
    ("@", np.array([2**63], dtype=np.uint64), OverflowError), ("@", [float("nan")], ValueError),
    ("@", [1e19], OverflowError), ("@", [Decimal("1.00001")], ValueError), ("@", [Decimal(2**60)], OverflowError),
    ("$*2", ["abc"], ValueError), ("$", [b"x" * 65536], ValueError), ("$", [3], TypeError), ("$", [1.5], TypeError),
])
def test_write_records_refuses_values_out_of_their_items_range(tmp_path, kind, column, error):
    path = tmp_path / "out.rec"
    path.write_bytes(b"kept")
    with pytest.raises(error):
        tallow11.write_records(path, kind, {"a": column})
    assert path.read_bytes() == b"kept"  # nothing written


def test_write_records_checks_the_columns_against_the_template():
    with pytest.raises(ValueError, match="2 columns, 1 given"):
        tallow11.write_records(io.BytesIO(), "%%", {"a": [1]})
    with pytest.raises(ValueError, match="values"):
        tallow11.write_records(io.BytesIO(), "%%", {"a": [1], "b": [1, 2]})
    out = io.BytesIO()
    tallow11.write_records(out, "@", {"a": np.array([Decimal("-1.5"), 7], dtype=object)})
    assert tallow11.Template("@").unpack_columns(out.getvalue())["item1"].tolist() == [-15000, 70000]


LINES = [b"a,b,c", b"", b"x", b'1,"2,3"', b"\xff,\0"]


@pytest.mark.parametrize("make", [
    lambda lines: np.array(lines),                       # 'S'
    lambda lines: np.array(lines, dtype=object),
    lambda lines: pd.Series(lines),
    lambda lines: np.array([s.decode("latin-1") for s in lines]),          # 'U'
    lambda lines: pd.Series([s.decode("latin-1") for s in lines], dtype="string"),
])
def test_numpy_arrays_and_series_are_lines_element_by_element(make):
    given = make(LINES)
    as_list = list(given)
    d = b"," if isinstance(as_list[0], bytes) else ","
    for n in range(0, 4):
        assert tallow11.fields(given, d, n) == tallow11.fields(as_list, d, n)
    assert tallow11.count_fields(given, d) == tallow11.count_fields(as_list, d)
    assert tallow11.fields(given, d, 2, csv=True) == tallow11.fields(as_list, d, 2, csv=True)
    assert tallow11.count_fields(given, d, csv=True) == tallow11.count_fields(as_list, d, csv=True)
    if isinstance(as_list[0], bytes):
        assert tallow11.pack_stream(given) == tallow11.pack_stream(as_list)


def test_the_fault_with_numpy_arrays_is_mended():
    assert tallow11.fields(np.array([b"a,b", b"c,d"]), b",", 2) == [b"b", b"d"]


@pytest.mark.parametrize("buffer", [
    np.frombuffer(b"a,b\nc", dtype=np.uint8), np.array([[b"a"]]), memoryview(b"a,b,c,d")[::2],
    memoryview(np.array([1, 2], dtype=np.int32)),
])
def test_other_buffers_are_refused(buffer):
    with pytest.raises(TypeError):
        tallow11.count_fields(buffer, b",", lines=True)
    with pytest.raises(TypeError):
        tallow11.fields(buffer, b",", 1)
    with pytest.raises(TypeError):
        tallow11.field(buffer, b",", 1)


def test_byte_buffers_are_read_as_they_are():
    for data in [bytearray(b"a,b\nc"), memoryview(b"a,b\nc"), memoryview(np.frombuffer(b"a,b\nc", dtype=np.uint8))]:
        assert tallow11.fields(data, b",", 1) == [b"a", b"c"]


def test_the_package_works_without_numpy_and_pandas():
    import subprocess
    import sys

    code = """
import sys
sys.modules["numpy"] = sys.modules["pandas"] = sys.modules["dask"] = None  # as if not installed
import tallow11, tallow11.dask
assert tallow11.fields([b"a,b"], b",", 2) == [b"b"]
t = tallow11.Template("%")
assert list(t.iter_unpack(tallow11.pack_stream([t.pack(5)]))) == [(5,)]
for call in (lambda: t.unpack_columns(b""), lambda: tallow11.read_records(b"", t),
             lambda: tallow11.write_records("never", t, {"a": [1]})):
    try:
        call()
    except ImportError as e:
        assert "python3-" in str(e), e
    else:
        raise AssertionError("no ImportError")
print("ok")
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert done.stdout.strip() == "ok", done.stderr


def test_string_columns_follow_the_templates_codec():
    old = tallow11.Template("%$", encoding="cp1252")
    out = io.BytesIO()
    tallow11.write_records(out, old, {"n": [1, 2], "s": ["café", "€5"]})
    assert out.getvalue() == tallow11.pack_stream([b"\x01\x00\x04\x00caf\xe9", b"\x02\x00\x02\x00\x805"])
    assert tallow11.read_records(out.getvalue(), old)["item2"].tolist() == ["café", "€5"]
    with pytest.raises(UnicodeDecodeError, match="item2.*record 1"):
        tallow11.Template("%$").unpack_columns(out.getvalue())  # not UTF-8
    assert tallow11.Template(b"%$").unpack_columns(out.getvalue())["item2"].tolist() == [b"caf\xe9", b"\x805"]
    with pytest.raises(UnicodeEncodeError):
        tallow11.write_records(io.BytesIO(), old, {"n": [1], "s": ["Ω"]})
