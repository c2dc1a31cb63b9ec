"""The library's C exports through ctypes, for comparing the SQL functions with them.

Each wrapper takes and gives bytes and ints, makes its string variables in the embedded
host and ends them (and the export's result) before it returns.
"""
import ctypes
import struct

HostString = ctypes.c_uint32


class Exports:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        self.lib = lib
        lib.tallow_str_new.argtypes = [ctypes.c_char_p, ctypes.c_size_t]
        lib.tallow_str_new.restype = HostString
        lib.tallow_str_free.argtypes = [HostString]
        lib.tallow_str_free.restype = None
        lib.tallow_str_len.argtypes = [HostString]
        lib.tallow_str_len.restype = ctypes.c_uint16
        lib.tallow_str_data.argtypes = [HostString]
        lib.tallow_str_data.restype = ctypes.c_void_p
        lib.tallow_str_count.argtypes = []
        lib.tallow_str_count.restype = ctypes.c_size_t
        p16 = ctypes.POINTER(ctypes.c_int16)
        p32 = ctypes.POINTER(ctypes.c_int32)
        signatures = {
            "DS_GETFIELD": ([HostString, HostString, p16], HostString),
            "DS_PUTFIELD": ([HostString, HostString, p16, HostString], HostString),
            "DS_INSERTFIELD": ([HostString, HostString, p16, HostString], HostString),
            "DS_REMOVEFIELD": ([HostString, HostString, p16], HostString),
            "DS_COUNTFIELDS": ([HostString, HostString], ctypes.c_int16),
            "DS_COUNTDLMS": ([HostString, HostString], ctypes.c_int16),
            "DS_REPLACEDLMS": ([HostString, HostString, HostString], HostString),
            "DS_FINDDLM": ([HostString, HostString, p16], ctypes.c_int32),
            "DS_FINDFIELD": ([HostString, HostString, p16, HostString, p16], ctypes.c_int16),
            "DS_TELLFIELD": ([HostString, HostString, p32], ctypes.c_int16),
            "US_TRIM": ([HostString], HostString),
            "US_PROPER": ([HostString], HostString),
            "US_REVERSE": ([HostString], HostString),
            "US_LJUSTIFY": ([HostString, p16, HostString], HostString),
            "US_RJUSTIFY": ([HostString, p16, HostString], HostString),
            "US_CJUSTIFY": ([HostString, p16, HostString], HostString),
            "US_STRIPOUT": ([HostString, HostString], HostString),
            "US_LEAVEONLY": ([HostString, HostString], HostString),
            "US_TRANSLATE": ([HostString, HostString, HostString], HostString),
            "SS_ITEMCOUNT": ([HostString], ctypes.c_int16),
            "SS_PIECECOUNT": ([HostString], ctypes.c_int16),
            "SS_PIECEITEMNO": ([HostString, p16], ctypes.c_int16),
            "SS_PIECESIZE": ([HostString, p16], ctypes.c_int16),
            "SS_ITEMTYPE": ([HostString, p16], HostString),
            "SS_FETCHITEM": ([HostString, HostString, p16, HostString, ctypes.c_void_p], ctypes.c_int16),
            "SS_STOREITEM": ([HostString, HostString, p16, HostString, ctypes.c_void_p], ctypes.c_int16),
        }
        for name, (args, result) in signatures.items():
            f = getattr(lib, name)
            f.argtypes = args
            f.restype = result

    def live(self):
        return self.lib.tallow_str_count()

    def _new(self, data):
        h = self.lib.tallow_str_new(data, len(data))
        assert h != 0
        return h

    def _bytes(self, h):
        n = self.lib.tallow_str_len(h)
        return ctypes.string_at(self.lib.tallow_str_data(h), n) if n else b""

    def call(self, name, *args):
        """Calls export `name`: bytes become string variables, ints 16-bit references
        (32-bit for DS_TELLFIELD's position). A string result comes back as bytes."""
        f = getattr(self.lib, name)
        handles, passed = [], []
        try:
            for i, a in enumerate(args):
                if isinstance(a, bytes):
                    h = self._new(a)
                    handles.append(h)
                    passed.append(h)
                elif name == "DS_TELLFIELD" and i == 2:
                    passed.append(ctypes.byref(ctypes.c_int32(a)))
                else:
                    passed.append(ctypes.byref(ctypes.c_int16(a)))
            result = f(*passed)
            if f.restype is HostString:
                data = self._bytes(result)
                self.lib.tallow_str_free(result)
                return data
            return result
        finally:
            for h in handles:
                self.lib.tallow_str_free(h)

    # The item functions, with the value in a ctypes variable or a string variable.
    NUMERIC = {"%": ctypes.c_int16, "&": ctypes.c_int32, "!": ctypes.c_float, "#": ctypes.c_double,
               "@": ctypes.c_int64}

    def fetch_item(self, record, template, n, code):
        """(result code, value) of SS_FETCHITEM; value None when nothing was fetched."""
        rec, tmpl, tc = self._new(record), self._new(template), self._new(code.encode())
        try:
            if code in self.NUMERIC:
                var = self.NUMERIC[code]()
                rc = self.lib.SS_FETCHITEM(rec, tmpl, ctypes.byref(ctypes.c_int16(n)), tc, ctypes.addressof(var))
                return rc, var.value
            value = self._new(b"\xff-untouched")
            try:
                rc = self.lib.SS_FETCHITEM(rec, tmpl, ctypes.byref(ctypes.c_int16(n)), tc, value)
                return rc, self._bytes(value)
            finally:
                self.lib.tallow_str_free(value)
        finally:
            for h in (rec, tmpl, tc):
                self.lib.tallow_str_free(h)

    def store_item(self, record, template, n, code, value):
        """(result code, record bytes after) of SS_STOREITEM."""
        rec, tmpl, tc = self._new(record), self._new(template), self._new(code.encode())
        try:
            if code in self.NUMERIC:
                var = self.NUMERIC[code](value)
                rc = self.lib.SS_STOREITEM(rec, tmpl, ctypes.byref(ctypes.c_int16(n)), tc, ctypes.addressof(var))
            else:
                v = self._new(value)
                try:
                    rc = self.lib.SS_STOREITEM(rec, tmpl, ctypes.byref(ctypes.c_int16(n)), tc, v)
                finally:
                    self.lib.tallow_str_free(v)
            return rc, self._bytes(rec)
        finally:
            for h in (rec, tmpl, tc):
                self.lib.tallow_str_free(h)
