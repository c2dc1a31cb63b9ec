"""The str and bytes rules: bytes in, bytes out; str in, str out (UTF-8, surrogateescape);
mixing them is a TypeError; a string over 65535 bytes is a ValueError naming the limit."""

import mmap

import pytest
from hypothesis import given, strategies as st

import tallow11

# Every text function with arguments of one kind made by `t` (a str or a bytes maker).
CALLS = {
    "field": lambda t: tallow11.field(t("a,b"), t(","), 2),
    "count_fields": lambda t: tallow11.count_fields(t("a,b"), t(",")),
    "count_delimiters": lambda t: tallow11.count_delimiters(t("a,b"), t(",")),
    "find_delimiter": lambda t: tallow11.find_delimiter(t("a,b"), t(","), 1),
    "tell_field": lambda t: tallow11.tell_field(t("a,b"), t(","), 1),
    "find_field": lambda t: tallow11.find_field(t("a,b"), t(","), t("b")),
    "put_field": lambda t: tallow11.put_field(t("a,b"), t(","), 1, t("x")),
    "insert_field": lambda t: tallow11.insert_field(t("a,b"), t(","), 1, t("x")),
    "remove_field": lambda t: tallow11.remove_field(t("a,b"), t(","), 1),
    "replace_delimiters": lambda t: tallow11.replace_delimiters(t("a,b"), t(","), t(";")),
    "trim": lambda t: tallow11.trim(t(" a ")),
    "proper": lambda t: tallow11.proper(t("ab")),
    "reverse": lambda t: tallow11.reverse(t("ab")),
    "ljustify": lambda t: tallow11.ljustify(t("ab"), 4, t("*")),
    "rjustify": lambda t: tallow11.rjustify(t("ab"), 4, t("*")),
    "cjustify": lambda t: tallow11.cjustify(t("ab"), 4, t("*")),
    "strip_out": lambda t: tallow11.strip_out(t("ab"), t("a")),
    "leave_only": lambda t: tallow11.leave_only(t("ab"), t("a")),
    "translate": lambda t: tallow11.translate(t("ab"), t("a"), t("b")),
    "fields": lambda t: tallow11.fields([t("a,b")], t(","), 1),
}
TEXT_RESULTS = {"field", "put_field", "insert_field", "remove_field", "replace_delimiters", "trim", "proper",
                "reverse", "ljustify", "rjustify", "cjustify", "strip_out", "leave_only", "translate"}


def as_bytes(s):
    return s.encode()


@pytest.mark.parametrize("name", sorted(CALLS))
def test_str_and_bytes_give_the_same_answer_in_their_kind(name):
    from_str, from_bytes = CALLS[name](str), CALLS[name](as_bytes)
    if name == "fields":
        assert [s.encode() for s in from_str] == from_bytes and type(from_bytes[0]) is bytes
    elif name in TEXT_RESULTS:
        assert type(from_str) is str and type(from_bytes) is bytes
        assert from_str.encode() == from_bytes
    else:
        assert from_str == from_bytes


@pytest.mark.parametrize("name", sorted(set(CALLS) - {"trim", "proper", "reverse"}))
def test_mixing_str_and_bytes_is_a_type_error(name):
    calls = iter([as_bytes, str, str, str])  # first argument bytes, the others str

    def mixed(s):
        return next(calls)(s)

    with pytest.raises(TypeError, match="str or all as bytes"):
        CALLS[name](mixed)


@pytest.mark.parametrize("name", sorted(CALLS))
def test_a_string_over_65535_bytes_is_a_value_error(name):
    long = "x" * 65536 + "a,b"
    calls = iter([lambda s: long, str, str, str])
    with pytest.raises(ValueError, match="65535"):
        CALLS[name](lambda s: next(calls)(s))


def test_65535_bytes_is_accepted():
    s = b"x" * 65534 + b","
    assert tallow11.count_fields(s, b",") == 2
    assert tallow11.reverse(s) == s[::-1]


def test_a_result_over_65535_bytes_is_a_value_error():
    with pytest.raises(ValueError, match="65535"):
        tallow11.replace_delimiters(b"," * 40000, b",", b";;")
    with pytest.raises(ValueError, match="65535"):
        tallow11.ljustify(b"a", 70000)


@given(st.binary(max_size=30))
def test_any_bytes_round_trip_through_str(raw):
    # the field functions keep every byte; the character functions take characters only,
    # and a str holding the escape of a byte that is not UTF-8 is refused as str.encode does
    s = raw.decode("utf-8", "surrogateescape")
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError as e:
        with pytest.raises(UnicodeEncodeError) as refused:
            tallow11.reverse(s)
        assert refused.value.start == len(raw[:e.start].decode("utf-8"))
    else:
        assert tallow11.reverse(s) == s[::-1]
    assert tallow11.put_field(s, "\udcff", 1, s).encode("utf-8", "surrogateescape") == \
        tallow11.put_field(raw, b"\xff", 1, raw)


def test_str_works_on_utf8_bytes():
    # a delimiter of several bytes in UTF-8 is one delimiter; reversing a str reverses
    # its characters, and an escaped byte is no character
    assert tallow11.field("naïve→done→x", "→", 2) == "done"
    assert tallow11.count_fields("é", "\u00e9") == 2
    assert tallow11.reverse("ab→é") == "é→ba"
    with pytest.raises(UnicodeEncodeError):
        tallow11.reverse("ab\udcff")


def test_a_surrogate_outside_the_escape_range_is_refused():
    with pytest.raises(UnicodeEncodeError):
        tallow11.trim("\ud800")


@pytest.mark.parametrize("make", [bytearray, memoryview, lambda b: memoryview(b"__" + b)[2:]])
def test_bytes_like_objects_give_bytes(make):
    assert tallow11.field(make(b"a,b"), b",", 2) == b"b"
    assert tallow11.fields(make(b"a,b\nc,d"), b",", 2) == [b"b", b"d"]


def test_an_mmap_is_split_as_a_buffer(tmp_path):
    path = tmp_path / "rows.csv"
    path.write_bytes(b"a,1\nb,2\n")
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
        assert tallow11.fields(data, b",", 2) == [b"1", b"2"]


@pytest.mark.parametrize("bad", [None, 5, 1.5, ["a"]])
def test_a_non_text_argument_is_a_type_error(bad):
    with pytest.raises(TypeError, match="must be str or bytes"):
        tallow11.trim(bad)


def test_justify_default_fill_is_a_space_of_either_kind():
    assert tallow11.cjustify(b"ab", 6) == b"  ab  "
    assert tallow11.rjustify("ab", -4) == "  ab"
