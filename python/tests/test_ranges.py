"""Numbers out of range are an OverflowError, never a value wrapped into range; numbers
of the wrong type are a TypeError."""

from decimal import Decimal

import pytest

import tallow11

INT_MAX = 2**31 - 1


@pytest.mark.parametrize("call", [
    lambda n: tallow11.field("a", ",", n),
    lambda n: tallow11.find_delimiter("a", ",", n),
    lambda n: tallow11.put_field("a", ",", n, "x"),
    lambda n: tallow11.insert_field("a", ",", n, "x"),
    lambda n: tallow11.remove_field("a", ",", n),
    lambda n: tallow11.find_field("a", ",", "a", start=n),
    lambda n: tallow11.ljustify("a", n),
    lambda n: tallow11.fields(["a"], ",", n),
    lambda n: tallow11.Template("%").item_type(n),
    lambda n: tallow11.Template("%").get(b"\0\0", n),
])
def test_numbers_beyond_int_are_overflow_errors(call):
    for n in (INT_MAX, -INT_MAX - 1):  # taken: whatever they mean, they are in range
        try:
            call(n)
        except (IndexError, ValueError):
            pass
    for n in (INT_MAX + 1, -INT_MAX - 2, 2**64):
        with pytest.raises(OverflowError, match="out of range"):
            call(n)
    with pytest.raises(TypeError, match="integer"):
        call(1.0)


def test_a_position_is_taken_at_64_bits():
    assert tallow11.tell_field("a", ",", 2**62) == 0
    with pytest.raises(OverflowError):
        tallow11.tell_field("a", ",", 2**63)


def test_numbers_beyond_16_bits_are_taken_whole():
    # 40000 is not wrapped to -25536 (which would be "no field")
    assert tallow11.field("," * 40000 + "y", ",", 40001) == "y"
    assert len(tallow11.ljustify("", 40000)) == 40000


@pytest.mark.parametrize("template, good, bad", [
    ("%", [-32768, 32767, True], [32768, -32769, 40000]),
    ("&", [-2**31, 2**31 - 1], [2**31, -2**31 - 1]),
    ("@", [Decimal("922337203685477.5807"), Decimal("-922337203685477.5808"), 922337203685477],
     [Decimal("922337203685477.5808"), Decimal("-922337203685477.5809"), 922337203685478, Decimal("1e30")]),
    ("!", [3.4028234663852886e38, -(2.0**127), float("inf"), 2**100], [3.5e38, -1e39, 1e300]),
])
def test_item_values_are_range_checked(template, good, bad):
    t = tallow11.Template(template)
    for value in good:
        assert t.unpack(t.pack(value))[0] == value or value != value
        t.set(b"", 1, value)
    for value in bad:
        with pytest.raises(OverflowError):
            t.pack(value)
        with pytest.raises(OverflowError):
            t.set(b"", 1, value)


@pytest.mark.parametrize("template, value", [
    ("%", 1.0), ("%", "1"), ("&", Decimal(1)), ("!", "1.5"), ("#", Decimal("1.5")),
    ("@", 1.5), ("@", "1.5"), ("$", 5), ("$*4", None),
])
def test_item_values_of_the_wrong_type_are_type_errors(template, value):
    with pytest.raises(TypeError, match="item 1"):
        tallow11.Template(template).pack(value)


@pytest.mark.parametrize("value, places_ok", [
    (Decimal("12.3456"), True), (Decimal("12.34560000"), True), (Decimal("1E+3"), True),
    (Decimal("12.34561"), False), (Decimal("0.00001"), False),
])
def test_currency_takes_at_most_four_places_exactly(value, places_ok):
    t = tallow11.Template("@")
    if places_ok:
        assert t.unpack(t.pack(value)) == (value,)
    else:
        with pytest.raises(ValueError, match="four decimal places"):
            t.pack(value)


@pytest.mark.parametrize("value", [Decimal("NaN"), Decimal("Infinity"), Decimal("-Infinity"), Decimal("sNaN")])
def test_currency_must_be_finite(value):
    with pytest.raises(ValueError, match="finite"):
        tallow11.Template("@").pack(value)
