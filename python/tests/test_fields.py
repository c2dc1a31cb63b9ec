"""Delimited fields: each function against its C export on generated inputs, the true
counts where the exports' 16-bit answers wrap, and the documented cases."""

import pytest
from hypothesis import given, strategies as st

import cexports as c
import tallow11
from strategies import delimiter, number16, small_number, text

MODES = {"whole": 1, "prefix": 2, "contains": 3}


@given(text, delimiter, number16)
def test_field_readers_match_the_exports(s, d, n):
    assert tallow11.field(s, d, n) == c.field(s, d, n)
    assert tallow11.find_delimiter(s, d, n) == c.find_delimiter(s, d, n)
    assert tallow11.count_fields(s, d) == c.count_fields(s, d)
    assert tallow11.count_delimiters(s, d) == c.count_delimiters(s, d)


@given(text, delimiter, st.one_of(small_number, st.integers(-2**31, 2**31 - 1)))
def test_tell_field_matches_the_export(s, d, position):
    if d == b"" and s != b"":
        return  # no field walk for an empty delimiter: the answer is the implementation's
    assert tallow11.tell_field(s, d, position) == c.tell_field(s, d, position)


@given(text, delimiter, text, st.sampled_from(sorted(MODES)), st.booleans(), small_number)
def test_find_field_matches_the_export(s, d, t, mode, ignore_case, start):
    bits = MODES[mode] + (4 if ignore_case else 0)
    assert tallow11.find_field(s, d, t, mode, ignore_case, start) == c.find_field(s, d, t, bits, start)


@given(text, delimiter, number16, text)
def test_field_editors_match_the_exports(s, d, n, v):
    assert c.agrees(lambda: tallow11.put_field(s, d, n, v), c.put_field(s, d, n, v))
    assert c.agrees(lambda: tallow11.insert_field(s, d, n, v), c.insert_field(s, d, n, v))
    assert tallow11.remove_field(s, d, n) == c.remove_field(s, d, n)


@given(text, delimiter, text)
def test_replace_delimiters_matches_the_export(s, old, new):
    assert c.agrees(lambda: tallow11.replace_delimiters(s, old, new), c.replace_delimiters(s, old, new))


def test_counts_past_16_bits_are_true_counts():
    row = b"," * 40000
    assert tallow11.count_delimiters(row, b",") == 40000
    assert tallow11.count_fields(row, b",") == 40001
    assert c.count_fields(row, b",") == c.wrap16(40001)  # what the export gives
    assert tallow11.tell_field(row + b"x", b",", 40001) == 40001
    assert tallow11.find_delimiter(row, b",", 40000) == 40000
    assert tallow11.field(b"," * 39999 + b"last", b",", 40000) == b"last"
    assert tallow11.find_field(b"," * 39999 + b"last", b",", b"last") == 40000


@pytest.mark.parametrize("call, expected", [
    (lambda: tallow11.field("a,b,c", ",", 2), "b"),
    (lambda: tallow11.field("a:::b", "::", 2), ":b"),
    (lambda: tallow11.field("a,b", ",", 0), ""),
    (lambda: tallow11.count_fields("", ","), 1),
    (lambda: tallow11.find_delimiter("a::b::c", "::", 2), 5),
    (lambda: tallow11.tell_field("a,,b", ",", 3), -2),
    (lambda: tallow11.find_field("Apple,banana,Cherry,apple pie", ",", "apple"), 0),
    (lambda: tallow11.find_field("Apple,banana,Cherry,apple pie", ",", "apple", ignore_case=True), 1),
    (lambda: tallow11.find_field("Apple,banana,Cherry,apple pie", ",", "pie", mode="contains", start=4), 4),
    (lambda: tallow11.find_field("a,b", ",", "bxyz", mode="prefix"), 2),
    (lambda: tallow11.put_field(",b,c", ",", 2, "X"), "X,c"),
    (lambda: tallow11.insert_field("a,b", ",", 5, "X"), "a,b,,,X"),
    (lambda: tallow11.remove_field("a,b,c", ",", 3), "a,b"),
    (lambda: tallow11.replace_delimiters("a:::b", "::", "-"), "a-:b"),
])
def test_documented_cases(call, expected):
    assert call() == expected


def test_find_field_rejects_an_unknown_mode():
    with pytest.raises(ValueError, match="'whole', 'prefix' or 'contains'"):
        tallow11.find_field("a", ",", "a", mode="exact")
