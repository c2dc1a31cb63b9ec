"""fields() and count_fields() over many lines in one call: the same answers as the
single-line functions, for every way the lines may be given."""

import pytest
from hypothesis import given, strategies as st

import tallow11
from strategies import delimiter, small_number, text

lines = st.lists(text.map(lambda b: b.replace(b"\n", b"")), max_size=12)


@given(lines, delimiter, small_number, st.booleans())
def test_a_buffer_and_a_list_give_what_each_line_gives(rows, d, n, final_newline):
    buffer = b"\n".join(rows) + (b"\n" if final_newline and rows else b"")
    split = buffer.split(b"\n")
    if buffer.endswith(b"\n") or not buffer:
        split = split[:-1]  # a final newline starts no line
    expected = [tallow11.field(row, d, n) for row in split]
    assert tallow11.fields(buffer, d, n) == expected
    assert tallow11.fields(split, d, n) == expected
    assert tallow11.fields(iter(split), d, n) == expected
    counts = [tallow11.count_fields(row, d) for row in split]
    assert tallow11.count_fields(buffer, d, lines=True) == counts
    assert tallow11.count_fields(split, d) == counts
    assert tallow11.count_fields((row for row in split), d) == counts


@pytest.mark.parametrize("buffer, expected", [
    ("a,1\nb,2", ["1", "2"]),
    ("a,1\r\nb,2\r\n", ["1\r", "2\r"]),  # only "\n" ends a line
    ("\n\n", ["", ""]),
    ("", []),
    ("x\udcff,\udcfe\n", ["\udcfe"]),
])
def test_str_buffers_split_at_newlines(buffer, expected):
    assert tallow11.fields(buffer, ",", 2) == expected


def test_lines_of_an_iterable_are_taken_as_they_are():
    assert tallow11.fields(["a,b\n", "c"], ",", 2) == ["b\n", ""]


def test_a_million_lines_in_one_call():
    data = b"".join(b"%d,planet %d,x\n" % (i, i) for i in range(1_000_000))
    column = tallow11.fields(data, b",", 2)
    assert len(column) == 1_000_000 and column[-1] == b"planet 999999"
    assert set(tallow11.count_fields(data, b",", lines=True)) == {3}


@pytest.mark.parametrize("call", [
    lambda data: tallow11.fields(data, b",", 1),
    lambda data: tallow11.count_fields(data, b",", lines=True),
    lambda data: tallow11.fields(data.split(b"\n"), b",", 1),
])
def test_a_line_over_65535_bytes_is_named(call):
    data = b"ok\n" + b"x" * 65536 + b"\nok"
    with pytest.raises(ValueError, match="line 2 is 65536 bytes long; a string holds at most 65535"):
        call(data)


@pytest.mark.parametrize("call, message", [
    (lambda: tallow11.fields([b"a", "b"], b",", 1), "line 2 is str but the delimiter is bytes"),
    (lambda: tallow11.fields(b"a", ",", 1), "is str but lines is bytes"),
    (lambda: tallow11.fields([b"a", 5], b",", 1), "line 2 must be str or bytes"),
    (lambda: tallow11.fields(5, b",", 1), "iterable"),
    (lambda: tallow11.count_fields(5, b","), "iterable"),
    (lambda: tallow11.count_fields([b"a"], b",", lines=True), "to be split"),
])
def test_bad_lines_are_type_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()
