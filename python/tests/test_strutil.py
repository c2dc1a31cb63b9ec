"""Text utilities: each function against its C export on generated inputs."""

import pytest
from hypothesis import given, strategies as st

import cexports as c
import tallow11
from strategies import number16, text, wide_text

JUSTIFY = ["ljustify", "rjustify", "cjustify"]
width = st.one_of(st.integers(-40, 40), number16)


@given(wide_text)
def test_whole_string_functions_match_the_exports(s):
    for name in ("trim", "proper", "reverse"):
        assert getattr(tallow11, name)(s) == getattr(c, name)(s), name


@given(wide_text, width, text, st.sampled_from(JUSTIFY))
def test_justify_matches_the_exports(s, w, fill, name):
    assert getattr(tallow11, name)(s, w, fill) == getattr(c, name)(s, w, fill)


@given(wide_text, st.integers(-40, 40), st.sampled_from(JUSTIFY))
def test_justify_fills_with_a_space_by_default(s, w, name):
    assert getattr(tallow11, name)(s, w) == getattr(c, name)(s, w, b" ")


@given(wide_text, text)
def test_filters_match_the_exports(s, chars):
    assert tallow11.strip_out(s, chars) == c.strip_out(s, chars)
    assert tallow11.leave_only(s, chars) == c.leave_only(s, chars)


@given(wide_text, text, text)
def test_translate_matches_the_export(s, f, t):
    same_length = t[: len(f)].ljust(len(f), b"x")
    assert tallow11.translate(s, f, same_length) == c.translate(s, f, same_length)
    if len(t) != len(f):
        # the export gives "" for sets of different lengths, which would pass for a result
        with pytest.raises(ValueError, match=f"from_chars has {len(f)} bytes and to_chars {len(t)}"):
            tallow11.translate(s, f, t)


def test_translate_counts_the_characters_of_str_sets_and_the_bytes_of_bytes():
    assert tallow11.translate("café", "é", "e") == "cafe"
    assert tallow11.translate("café".encode(), "é".encode(), b"ee") == b"cafee"  # é is two bytes
    for s, f, t in [("café", "é", "ee"), ("abc", "abc", "xy"), (b"abc", b"abc", b"xy")]:
        with pytest.raises(ValueError):
            tallow11.translate(s, f, t)
