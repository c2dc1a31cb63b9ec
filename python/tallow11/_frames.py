"""Files of records as pandas DataFrames, and DataFrames (or dicts of arrays) as files of
records: read_records() and write_records(). numpy and pandas are imported when called."""

import os

from ._tallow11 import Template, _column_types, _pack_columns

# The range of each integer item, and the largest single-precision real.
_INT_RANGES = {"%": (-2**15, 2**15 - 1), "&": (-2**31, 2**31 - 1), "@": (-2**63, 2**63 - 1)}
_MAX_SINGLE = float.fromhex("0x1.ffffffp127")  # finite values from here on round to infinity
_NUMBER_DTYPES = {"%": "int16", "&": "int32", "!": "float32", "#": "float64", "@": "int64"}


def _require(module, function):
    try:
        return __import__(module)
    except ImportError:
        raise ImportError(f"{function}() needs {module} (Debian: apt-get install python3-{module})") from None


def _template(template):
    return template if isinstance(template, Template) else Template(template)


def read_records(path_or_buffer, template, names=None, **options):
    """read_records(path_or_buffer, template, names=None, *, currency='int', strings=None) -> pandas.DataFrame

    The records of a file (each after its 16-bit little-endian length, as the tool and
    pack_stream write them) as a DataFrame, one column per item, made in one pass by
    Template.unpack_columns() (see there for the dtypes and the options) and taken over
    by the frame without a copy. path_or_buffer is a path (read through mmap), a
    bytes-like object or a binary file object; template a Template or its text.

    >>> t = tallow11.Template("%$")
    >>> tallow11.read_records(tallow11.pack_stream([t.pack(7, "ab"), t.pack(8, "c")]), t, names=["n", "s"])
       n   s
    0  7  ab
    1  8   c
    """
    pandas = _require("pandas", "read_records")
    if hasattr(path_or_buffer, "read"):
        path_or_buffer = path_or_buffer.read()
    columns = _template(template).unpack_columns(path_or_buffer, names=names, **options)
    return pandas.DataFrame(columns, copy=False)


def _integers(values, kind, what):
    """An integer column checked against its item's range: never wrapped."""
    import numpy

    if values.dtype.kind == "O":
        values = numpy.array(values.tolist())
    if values.dtype.kind not in "iu":
        raise TypeError(f"{what} takes integers, not {values.dtype}")
    low, high = _INT_RANGES[kind]
    if values.size:
        bad = (values < low) | (values > high)
        if bad.any():
            row = int(bad.argmax())
            raise OverflowError(f"{what}, row {row + 1}: {values[row]} is out of range ({low} to {high})")
    return values


def _reals(values, kind, what):
    """A real column as float64, a ! column checked against the largest single."""
    import numpy

    if values.dtype.kind == "O":
        values = numpy.array(values.tolist())
    if values.dtype.kind not in "fiu":
        raise TypeError(f"{what} takes reals, not {values.dtype}")
    values = values.astype("float64", copy=False)
    if kind == "!" and values.size:
        bad = numpy.isfinite(values) & (numpy.abs(values) >= _MAX_SINGLE)
        if bad.any():
            row = int(bad.argmax())
            raise OverflowError(f"{what}, row {row + 1}: {values[row]} is too large for a single-precision real")
    return values


def _currency(values, what):
    """A currency column as ten-thousandths: integers as they are (what read_records gives),
    reals as units (currency='float'), Decimals or ints of an object column as pack takes
    them (currency='decimal')."""
    import numpy

    if values.dtype.kind in "iu":
        return _integers(values, "@", what)
    if values.dtype.kind == "f":
        if values.size and not numpy.isfinite(values).all():
            row = int((~numpy.isfinite(values)).argmax())
            raise ValueError(f"{what}, row {row + 1}: a currency value must be finite, not {values[row]}")
        scaled = numpy.rint(values.astype("float64") * 10000.0)
        bad = (scaled < -2.0**63) | (scaled >= 2.0**63)
        if bad.any():
            row = int(bad.argmax())
            raise OverflowError(f"{what}, row {row + 1}: {values[row]} is out of the currency range")
        return scaled.astype("int64")
    if values.dtype.kind == "O":
        one = Template("@")
        out = numpy.empty(len(values), dtype="int64")
        for row, value in enumerate(values):
            try:
                out[row] = int.from_bytes(one.pack(value), "little", signed=True)
            except (TypeError, ValueError, OverflowError) as e:
                raise type(e)(f"{what}, row {row + 1}: {e}") from None
        return out
    raise TypeError(f"{what} takes currency values, not {values.dtype}")


def _column(values, kind, what):
    """One column as _pack_columns takes it: a contiguous array of the item's dtype, or a
    sequence of str or bytes."""
    import numpy

    if hasattr(values, "to_numpy"):  # a pandas Series, of any dtype
        values = values.to_numpy(dtype=object if kind.startswith("$") else None)
    values = numpy.asarray(values)
    if values.ndim != 1:
        raise ValueError(f"{what} must be one-dimensional")
    if kind.startswith("$"):
        if values.dtype.kind not in "OSU":
            raise TypeError(f"{what} takes str or bytes, not {values.dtype}")
        return values
    if kind == "@":
        values = _currency(values, what)
    elif kind in "%&":
        values = _integers(values, kind, what)
    else:
        values = _reals(values, kind, what)
    return numpy.ascontiguousarray(values, dtype=_NUMBER_DTYPES[kind])


def write_records(path, template, frame_or_dict):
    """write_records(path, template, frame_or_dict) -> None

    Writes the rows of a pandas DataFrame, or of a dict of arrays, as a file of records
    (each after its 16-bit little-endian length): what read_records() reads back. The
    columns are taken in order, one per item of the template. Numbers must fit their
    item (OverflowError, never wrapped): % int16, & int32, ! float32, # float64; for @ an
    integer column holds ten-thousandths (as read_records gives them), a real column
    units, an object column Decimals (or ints, in units). Strings are str or bytes (str encoded
    by the template's encoding); a $*n string holds at most n bytes and is stored without trailing spaces.
    path is a path or a binary file object; nothing is written when a value is refused.

    >>> import io
    >>> out = io.BytesIO()
    >>> tallow11.write_records(out, "%$", {"n": [7, 8], "s": ["ab", "c"]})
    >>> out.getvalue()
    b'\\x06\\x00\\x07\\x00\\x02\\x00ab\\x05\\x00\\x08\\x00\\x01\\x00c'
    """
    _require("numpy", "write_records")
    t = _template(template)
    kinds = _column_types(t)
    names = list(frame_or_dict.keys())
    if len(names) != len(kinds):
        raise ValueError(f"write_records(): the template lays out {len(kinds)} columns, {len(names)} given")
    columns = []
    records = None
    for k, (name, kind) in enumerate(zip(names, kinds)):
        what = f"write_records(): column {name!r} (item {k + 1}, {kind})"
        values = _column(frame_or_dict[name], kind, what)
        if records is None:
            records = len(values)
        elif len(values) != records:
            raise ValueError(f"{what} has {len(values)} values, the columns before it {records}")
        columns.append((kind, values))
    if records is None:
        records = len(frame_or_dict) if hasattr(frame_or_dict, "index") else 0
    stream = _pack_columns(t, columns, records)
    if hasattr(path, "write"):
        path.write(stream)
        return
    with open(os.fspath(path), "wb") as f:
        f.write(stream)
