"""The C exports of the library that tallow11 itself links, called through ctypes: the
reference the Python functions are checked against. Every host string made here is
freed here; results come back as bytes or ints."""

import ctypes
import os
import struct
from contextlib import contextmanager

import tallow11  # loads the shared library first, so that the soname below finds it

HostString = ctypes.c_uint32
I16 = ctypes.c_int16
I32 = ctypes.c_int32
P16 = ctypes.POINTER(ctypes.c_int16)
P32 = ctypes.POINTER(ctypes.c_int32)
VP = ctypes.c_void_p

# The very library the extension loaded (found by its soname among the loaded ones), so
# that its string store is the one the leak check counts.
lib = ctypes.CDLL(os.environ.get("TALLOW_LIBRARY", "libtallow11.so.1"))

_SIGNATURES = {
    "tallow_str_new": (HostString, [ctypes.c_char_p, ctypes.c_size_t]),
    "tallow_str_assign": (ctypes.c_int, [HostString, ctypes.c_char_p, ctypes.c_size_t]),
    "tallow_str_run": (HostString, [ctypes.c_uint16]),
    "tallow_str_free": (None, [HostString]),
    "tallow_str_len": (ctypes.c_uint16, [HostString]),
    "tallow_str_data": (ctypes.POINTER(ctypes.c_char), [HostString]),
    "tallow_str_count": (ctypes.c_size_t, []),
    "tallow_block_new": (VP, [ctypes.c_size_t]),
    "tallow_block_free": (None, [VP]),
    "DS_GETFIELD": (HostString, [HostString, HostString, P16]),
    "DS_PUTFIELD": (HostString, [HostString, HostString, P16, HostString]),
    "DS_INSERTFIELD": (HostString, [HostString, HostString, P16, HostString]),
    "DS_REMOVEFIELD": (HostString, [HostString, HostString, P16]),
    "DS_COUNTFIELDS": (I16, [HostString, HostString]),
    "DS_COUNTDLMS": (I16, [HostString, HostString]),
    "DS_REPLACEDLMS": (HostString, [HostString, HostString, HostString]),
    "DS_FINDDLM": (I32, [HostString, HostString, P16]),
    "DS_FINDFIELD": (I16, [HostString, HostString, P16, HostString, P16]),
    "DS_TELLFIELD": (I16, [HostString, HostString, P32]),
    "US_TRIM": (HostString, [HostString]),
    "US_PROPER": (HostString, [HostString]),
    "US_REVERSE": (HostString, [HostString]),
    "US_LJUSTIFY": (HostString, [HostString, P16, HostString]),
    "US_RJUSTIFY": (HostString, [HostString, P16, HostString]),
    "US_CJUSTIFY": (HostString, [HostString, P16, HostString]),
    "US_STRIPOUT": (HostString, [HostString, HostString]),
    "US_LEAVEONLY": (HostString, [HostString, HostString]),
    "US_TRANSLATE": (HostString, [HostString, HostString, HostString]),
    "SS_STOREALL": (I16, [VP, HostString, HostString]),
    "SS_FETCHALL": (I16, [HostString, HostString, VP]),
    "SS_STOREITEM": (I16, [HostString, HostString, P16, HostString, ctypes.c_size_t]),
    "SS_FETCHITEM": (I16, [HostString, HostString, P16, HostString, ctypes.c_size_t]),
    "SS_ITEMCOUNT": (I16, [HostString]),
    "SS_PIECECOUNT": (I16, [HostString]),
    "SS_ITEMTYPE": (HostString, [HostString, P16]),
}
for _name, (_restype, _argtypes) in _SIGNATURES.items():
    _f = getattr(lib, _name)
    _f.restype, _f.argtypes = _restype, _argtypes


def live_strings() -> int:
    return lib.tallow_str_count()


def text(h: int) -> bytes:
    """The bytes of a host string (b"" for the null handle)."""
    n = lib.tallow_str_len(h)
    return ctypes.string_at(lib.tallow_str_data(h), n) if n else b""


def take(h: int) -> bytes:
    """The bytes of an export's result, which is then freed."""
    data = text(h)
    lib.tallow_str_free(h)
    return data


def wrap16(n: int) -> int:
    """n as a signed 16-bit number, the way the exports' counts wrap."""
    return (n + 0x8000) % 0x10000 - 0x8000


@contextmanager
def strings(*values: bytes):
    """Host string variables holding `values`, freed on leaving."""
    handles = [lib.tallow_str_new(v, len(v)) for v in values]
    try:
        yield handles
    finally:
        for h in handles:
            lib.tallow_str_free(h)


def _r16(n):
    return ctypes.byref(ctypes.c_int16(n))


def _r32(n):
    return ctypes.byref(ctypes.c_int32(n))


# ---- fields and text: each the export's answer for byte strings, numbers in 16 bits

def field(s, d, n):
    with strings(s, d) as (hs, hd):
        return take(lib.DS_GETFIELD(hs, hd, _r16(n)))


def count_fields(s, d):
    with strings(s, d) as (hs, hd):
        return lib.DS_COUNTFIELDS(hs, hd)


def count_delimiters(s, d):
    with strings(s, d) as (hs, hd):
        return lib.DS_COUNTDLMS(hs, hd)


def find_delimiter(s, d, n):
    with strings(s, d) as (hs, hd):
        return lib.DS_FINDDLM(hs, hd, _r16(n))


def tell_field(s, d, p):
    with strings(s, d) as (hs, hd):
        return lib.DS_TELLFIELD(hs, hd, _r32(p))


def find_field(s, d, t, mode_bits, start):
    with strings(s, d, t) as (hs, hd, ht):
        return lib.DS_FINDFIELD(hs, hd, _r16(start), ht, _r16(mode_bits))


def put_field(s, d, n, v):
    with strings(s, d, v) as (hs, hd, hv):
        return take(lib.DS_PUTFIELD(hs, hd, _r16(n), hv))


def insert_field(s, d, n, v):
    with strings(s, d, v) as (hs, hd, hv):
        return take(lib.DS_INSERTFIELD(hs, hd, _r16(n), hv))


def remove_field(s, d, n):
    with strings(s, d) as (hs, hd):
        return take(lib.DS_REMOVEFIELD(hs, hd, _r16(n)))


def replace_delimiters(s, old, new):
    with strings(s, old, new) as (hs, ho, hn):
        return take(lib.DS_REPLACEDLMS(hs, ho, hn))


def _unary(export):
    def call(s):
        with strings(s) as (hs,):
            return take(export(hs))
    return call


trim = _unary(lib.US_TRIM)
proper = _unary(lib.US_PROPER)
reverse = _unary(lib.US_REVERSE)


def _justify(export):
    def call(s, width, fill):
        with strings(s, fill) as (hs, hf):
            return take(export(hs, _r16(width), hf))
    return call


ljustify = _justify(lib.US_LJUSTIFY)
rjustify = _justify(lib.US_RJUSTIFY)
cjustify = _justify(lib.US_CJUSTIFY)


def strip_out(s, chars):
    with strings(s, chars) as (hs, hc):
        return take(lib.US_STRIPOUT(hs, hc))


def leave_only(s, chars):
    with strings(s, chars) as (hs, hc):
        return take(lib.US_LEAVEONLY(hs, hc))


def translate(s, f, t):
    with strings(s, f, t) as (hs, hf, ht):
        return take(lib.US_TRANSLATE(hs, hf, ht))


# ---- template queries

def item_count(tmpl):
    with strings(tmpl) as (ht,):
        return lib.SS_ITEMCOUNT(ht)


def piece_count(tmpl):
    with strings(tmpl) as (ht,):
        return lib.SS_PIECECOUNT(ht)


def item_type(tmpl, n):
    with strings(tmpl) as (ht,):
        return take(lib.SS_ITEMTYPE(ht, _r16(n))).decode("ascii")


# ---- records: numbers as their bytes in the record layout

NUMBER_FORMATS = {"%": "<h", "&": "<i", "!": "<f", "#": "<d", "@": "<q"}


# Bytes of host memory past the end of the host record a template describes. The exports
# check their cursor against the block's last byte before every template character, and a
# fixed string must end below it, so a block of the exact size refuses templates that end
# in a fixed string or in separators; the C++ functions use a host record with room past
# its end, and so do these.
ROOM = 16


def store_all(tmpl, host_record: bytes, slots):
    """SS_STOREALL over a host record holding `host_record`'s bytes, with each string
    slot (offset, [strings]) filled with a run of new host strings. Gives (code, record)."""
    block = lib.tallow_block_new(len(host_record) + ROOM)
    made = []
    try:
        ctypes.memmove(block, host_record, len(host_record))
        for offset, values in slots:
            first = lib.tallow_str_run(len(values)) if values else 0
            for k, value in enumerate(values):
                h = first + 2 * k
                made.append(h)
                assert lib.tallow_str_assign(h, value, len(value)) == 0
            ctypes.memmove(block + offset, struct.pack("<I", first), 4)
        with strings(tmpl, b"") as (ht, hr):
            code = lib.SS_STOREALL(block, ht, hr)
            return code, text(hr)
    finally:
        for h in made:
            lib.tallow_str_free(h)
        lib.tallow_block_free(block)


def fetch_all(tmpl, record: bytes, size: int, slot_offsets):
    """SS_FETCHALL of `record` into a fresh zeroed host record of `size` bytes. Gives
    (code, the host record's bytes, the string of each slot at `slot_offsets`). Each slot
    stands for one string."""
    block = lib.tallow_block_new(size + ROOM)
    try:
        with strings(tmpl, record) as (ht, hr):
            code = lib.SS_FETCHALL(hr, ht, block)
        host = ctypes.string_at(block, size)
        slot_strings = []
        for offset in slot_offsets:
            (h,) = struct.unpack_from("<I", host, offset)
            slot_strings.append(text(h))
            lib.tallow_str_free(h)
        return code, host, slot_strings
    finally:
        lib.tallow_block_free(block)


def fetch_item(tmpl, record, n, type_code):
    """SS_FETCHITEM: (code, the value's bytes or None when nothing was fetched)."""
    results = []
    # fetched twice into different sentinels: a value left as its sentinel both times
    # was not fetched
    for sentinel in (b"\x55" * 8, b"\xaa" * 8):
        with strings(tmpl, record, type_code.encode()) as (ht, hr, hc):
            if type_code == "$":
                with strings(sentinel) as (hv,):
                    code = lib.SS_FETCHITEM(hr, ht, _r16(n), hc, hv)
                    results.append((code, text(hv), sentinel))
            else:
                variable = ctypes.create_string_buffer(sentinel, 8)
                code = lib.SS_FETCHITEM(hr, ht, _r16(n), hc, ctypes.addressof(variable))
                size = struct.calcsize(NUMBER_FORMATS[type_code])
                results.append((code, variable.raw[:size], sentinel[:size]))
    (code, first, s1), (code2, second, s2) = results
    assert code == code2
    if first == s1 and second == s2:
        return code, None
    return code, first


def store_item(tmpl, record, n, type_code, value: bytes):
    """SS_STOREITEM of `value` (a number's bytes, or a string): (code, record)."""
    with strings(tmpl, record, type_code.encode(), value) as (ht, hr, hc, hv):
        if type_code == "$":
            code = lib.SS_STOREITEM(hr, ht, _r16(n), hc, hv)
        else:
            variable = ctypes.create_string_buffer(value, len(value))
            code = lib.SS_STOREITEM(hr, ht, _r16(n), hc, ctypes.addressof(variable))
        return code, text(hr)


def agrees(call, expected):
    """True when the Python call gives the export's result `expected`, or refuses with a
    ValueError naming the limit where the export gives its null result because the true
    result would be longer than 65535 bytes."""
    try:
        got = call()
    except ValueError as e:
        assert "65535" in str(e), e
        return expected == b""
    return got == expected
