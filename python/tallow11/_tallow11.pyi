# The compiled module. The names that the package gives its users are typed once, in
# __init__.pyi, and named here as this module's (stubtest holds the list to the module);
# its private helpers, for the package's own modules alone, are Any.
from typing import Any

from tallow11 import (
    ItemLayout as ItemLayout,
    Layout as Layout,
    RecordStream as RecordStream,
    Template as Template,
    cjustify as cjustify,
    count_delimiters as count_delimiters,
    count_fields as count_fields,
    field as field,
    fields as fields,
    find_delimiter as find_delimiter,
    find_field as find_field,
    insert_field as insert_field,
    leave_only as leave_only,
    ljustify as ljustify,
    pack_stream as pack_stream,
    proper as proper,
    put_field as put_field,
    remove_field as remove_field,
    replace_delimiters as replace_delimiters,
    result_text as result_text,
    reverse as reverse,
    rjustify as rjustify,
    strip_out as strip_out,
    tell_field as tell_field,
    translate as translate,
    trim as trim,
    __version__ as __version__,
)

def __getattr__(name: str) -> Any: ...
