"""TALLOW11 string functions for Python: delimited fields, text utilities and record strings.

Every function takes str or bytes and gives back the same kind: bytes in, bytes out;
str in, str out (as UTF-8 with surrogateescape, so that any bytes round-trip). Mixing
the two in one call is a TypeError. A string holds at most 65535 bytes.

>>> import tallow11
>>> tallow11.field("red,green,blue", ",", 2)
'green'
>>> t = tallow11.Template("%$")
>>> t.unpack(t.pack(1815, "London"))
(1815, 'London')
"""

from ._errors import RecordError
from ._frames import read_records, write_records
from ._tallow11 import (
    ItemLayout,
    Layout,
    RecordStream,
    Template,
    __version__,
    cjustify,
    count_delimiters,
    count_fields,
    field,
    fields,
    find_delimiter,
    find_field,
    insert_field,
    leave_only,
    ljustify,
    pack_stream,
    proper,
    put_field,
    remove_field,
    replace_delimiters,
    result_text,
    reverse,
    rjustify,
    strip_out,
    tell_field,
    translate,
    trim,
)
from . import dask  # noqa: E402  (tallow11.dask.read_records; imports dask only when called)

__all__ = [
    "ItemLayout",
    "Layout",
    "RecordError",
    "RecordStream",
    "Template",
    "cjustify",
    "count_delimiters",
    "count_fields",
    "field",
    "fields",
    "find_delimiter",
    "find_field",
    "insert_field",
    "leave_only",
    "ljustify",
    "pack_stream",
    "proper",
    "put_field",
    "read_records",
    "remove_field",
    "replace_delimiters",
    "result_text",
    "reverse",
    "rjustify",
    "strip_out",
    "tell_field",
    "translate",
    "trim",
    "write_records",
]
