"""Generated templates and values for the record tests, and host records laid out by a
template's layout for the C exports that take them."""

import struct
from decimal import Decimal

from hypothesis import strategies as st

import cexports as c

type_code = st.one_of(st.sampled_from(["%", "&", "!", "#", "@", "$"]), st.integers(0, 6).map(lambda n: f"$*{n}"))
prefix = st.sampled_from(["", "", "R2", "r3", "A2", "R2A3", "a2R2", "X5", "R0", "A", "x"])
separator = st.sampled_from(["", "", "", " ", ","])
fault = st.sampled_from([""] * 12 + ["Q", "R2 ", "%5"])
entry = st.tuples(prefix, type_code, separator, fault).map("".join)
template = st.lists(entry, min_size=1, max_size=6).map(lambda parts: "".join(parts).encode())


def value_of(item):
    """A strategy for the values of one ItemLayout."""
    if item.type == "%":
        return st.integers(-2**15, 2**15 - 1)
    if item.type == "&":
        return st.integers(-2**31, 2**31 - 1)
    if item.type == "!":
        return st.floats(width=32, allow_nan=False)
    if item.type == "#":
        return st.floats(allow_nan=False)
    if item.type == "@":
        return st.integers(-2**63, 2**63 - 1).map(lambda n: Decimal(n).scaleb(-4))
    if item.fixed:
        # a fixed field keeps no trailing spaces: stored values never end with one
        return st.binary(max_size=item.width).map(lambda b: b.replace(b" ", b"_"))
    return st.binary(max_size=12)


def values_for(data, t):
    return [data.draw(value_of(item), label=f"item {item.number} {item.type}") for item in t.layout]


def number_bytes(item, value):
    """A number's bytes in a record or host record."""
    if item.type == "@":
        return struct.pack("<q", int(value.scaleb(4)))
    return struct.pack(c.NUMBER_FORMATS[item.type], value)


def host_record(t, values):
    """The bytes of a host record holding `values`, and its string slots as
    (offset, [strings]), laid out by the template's layout."""
    host = bytearray(t.layout.host_record_size)
    slots = {}
    for item, value in zip(t.layout, values):
        if item.type == "$" and not item.fixed:
            slots.setdefault(item.offset, []).append(value)
        elif item.type == "$":
            host[item.offset:item.offset + item.width] = value.ljust(item.width, b" ")
        else:
            host[item.offset:item.offset + item.size] = number_bytes(item, value)
    return bytes(host), sorted(slots.items())


def canonical(value):
    """A value compared exactly: reals by their bytes, so that -0.0 and 0.0 differ."""
    if isinstance(value, float):
        return ("real", struct.pack("<d", value))
    return value
