#!/usr/bin/env python3
"""Calls the library from Python through ctypes: delimited fields, text utilities and a
record string built item by item.

    python3 examples/python_example.py [path/to/libtallow11.so]
"""
import ctypes
import sys

lib = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "build/libtallow11.so")

HostString = ctypes.c_uint32
I16 = ctypes.c_int16
Ref16 = ctypes.POINTER(ctypes.c_int16)

lib.tallow_str_new.restype = HostString
lib.tallow_str_new.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
lib.tallow_str_free.argtypes = [HostString]
lib.tallow_str_len.restype = ctypes.c_uint16
lib.tallow_str_len.argtypes = [HostString]
lib.tallow_str_data.restype = ctypes.POINTER(ctypes.c_char)
lib.tallow_str_data.argtypes = [HostString]
lib.tallow_str_count.restype = ctypes.c_size_t
lib.DS_GETFIELD.restype = HostString
lib.DS_GETFIELD.argtypes = [HostString, HostString, Ref16]
lib.DS_COUNTFIELDS.restype = I16
lib.DS_COUNTFIELDS.argtypes = [HostString, HostString]
lib.US_PROPER.restype = HostString
lib.US_PROPER.argtypes = [HostString]
lib.SS_STOREITEM.restype = I16
lib.SS_STOREITEM.argtypes = [HostString, HostString, Ref16, HostString, ctypes.c_void_p]
lib.SS_FETCHITEM.restype = I16
lib.SS_FETCHITEM.argtypes = [HostString, HostString, Ref16, HostString, ctypes.c_void_p]


def new(data: bytes) -> int:
    """A string variable holding `data`; the caller frees it."""
    return lib.tallow_str_new(data, len(data))


def text(h: int) -> bytes:
    """The bytes of a host string (b"" for the null handle)."""
    n = lib.tallow_str_len(h)
    return ctypes.string_at(lib.tallow_str_data(h), n) if n else b""


def take(h: int) -> bytes:
    """The bytes of an export's result, which is then freed."""
    data = text(h)
    lib.tallow_str_free(h)
    return data


before = lib.tallow_str_count()
row, comma = new(b"ada lovelace,1815,london"), new(b",")
n = ctypes.c_int16(1)
field = lib.DS_GETFIELD(row, comma, ctypes.byref(n))
name = take(lib.US_PROPER(field))
lib.tallow_str_free(field)
print(f"{lib.DS_COUNTFIELDS(row, comma)} fields; name: {name.decode()}")

# A record string of a 16-bit integer and a string, built from an empty variable.
record, tmpl, int_type = new(b""), new(b"%$"), new(b"%")
year, item = ctypes.c_int16(1815), ctypes.c_int16(1)
assert lib.SS_STOREITEM(record, tmpl, ctypes.byref(item), int_type, ctypes.addressof(year)) == 0
city, item = new(b"London"), ctypes.c_int16(2)
assert lib.SS_STOREITEM(record, tmpl, ctypes.byref(item), 0, city) == 0
print(f"record string: {text(record).hex(' ')}")

back, item = ctypes.c_int16(0), ctypes.c_int16(1)
assert lib.SS_FETCHITEM(record, tmpl, ctypes.byref(item), int_type, ctypes.addressof(back)) == 0
print(f"item 1 fetched back: {back.value}")

for h in (row, comma, record, tmpl, int_type, city):
    lib.tallow_str_free(h)
assert lib.tallow_str_count() == before, "strings leaked"
print("python example: all checks passed")
