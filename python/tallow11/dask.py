"""Dask DataFrames over files of records: tallow11.dask.read_records().

Each file is cut into byte ranges of about `blocksize` bytes at record boundaries, found
by a cheap walk over the length words from a known start (the file's start, then each cut
found before): one small task a file, which the file's partitions wait for. Each range is
then read as one partition by tallow11.read_records(), the files and ranges in parallel. Needs dask (with
dask.dataframe); works with the distributed scheduler (a Template pickles).
"""

import glob
import mmap
import os

from ._errors import RecordError
from ._frames import _template, read_records as _read_frame
from ._tallow11 import _record_boundary

__all__ = ["read_records"]


def _files(paths):
    """The files that `paths` names, in order: a file, a folder (its files, sorted), a
    glob pattern (its matches, sorted), or a list of these."""
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    files = []
    for p in paths:
        p = os.fspath(p)
        if os.path.isdir(p):
            files += sorted(os.path.join(p, name) for name in os.listdir(p)
                            if os.path.isfile(os.path.join(p, name)))
        elif glob.has_magic(p):
            files += sorted(f for f in glob.glob(p) if os.path.isfile(f))
        elif os.path.isfile(p):
            files.append(p)
        else:
            raise FileNotFoundError(f"tallow11.dask.read_records(): no such file or folder: {p}")
    if not files:
        raise FileNotFoundError(f"tallow11.dask.read_records(): no files in {paths!r}")
    return files


def _mapped(path):
    """The file's bytes through a read-only mmap (None for an empty file), and the file."""
    f = open(path, "rb")
    try:
        if os.fstat(f.fileno()).st_size == 0:
            return None, f
        return mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ), f
    except BaseException:
        f.close()
        raise


def _boundaries(path, blocksize, ranges):
    """The offsets that cut the file into `ranges` byte ranges of about `blocksize` bytes,
    each starting at a record: [0, ..., size]. One walk over the length words, each cut
    found from the one before it."""
    mm, f = _mapped(path)
    with f:
        if mm is None:
            return [0] * (ranges + 1)
        with mm:
            cuts = [0]
            for k in range(1, ranges):
                cuts.append(_record_boundary(mm, cuts[-1], k * blocksize))
            cuts.append(len(mm))
            return cuts


def _read_part(path, cuts, k, template, names, options):
    """Range k of the file cut at `cuts`, as a DataFrame."""
    return _read_range(path, cuts[k], cuts[k + 1], template, names, options)


def _read_range(path, start, end, template, names, options):
    """Bytes `start` to `end` of the file, whole records, as a DataFrame; a RecordError
    names the file and the record's offset in it."""
    mm, f = _mapped(path)
    with f:
        if mm is None or end <= start:
            return _read_frame(b"", template, names=names, **options)
        with mm:
            view = memoryview(mm)
            part = view[start:end]
            try:
                return _read_frame(part, template, names=names, **options)
            except RecordError as e:
                if e.offset is None:
                    raise
                offset = start + e.offset
                from ._tallow11 import result_text

                raise RecordError(e.code, f"{path}: record at offset {offset}: {result_text(e.code)}",
                                  offset) from None
            finally:
                part.release()
                view.release()


def read_records(paths, template, names=None, blocksize="64MiB", **options):
    """read_records(paths, template, names=None, blocksize='64MiB', *, currency='int', strings=None) -> dask.dataframe.DataFrame

    The records of one or more files (each record after its 16-bit little-endian length)
    as a Dask DataFrame: one partition for each range of about `blocksize` bytes (a number,
    or a text such as '64MiB') of each file, cut at record boundaries, read by
    tallow11.read_records() with the same names and options. paths is a file, a folder
    (its files in name order), a glob pattern, or a list of these. The frame's columns and
    dtypes come from the template; each partition's index counts its own rows from 0.

    >>> import os, tempfile
    >>> t = tallow11.Template("%&")
    >>> folder = tempfile.mkdtemp()
    >>> for i in range(3):
    ...     with open(os.path.join(folder, f"part{i}.rec"), "wb") as f:
    ...         _ = f.write(tallow11.pack_stream([t.pack(i, n) for n in range(100)]))
    >>> frame = tallow11.dask.read_records(folder, t, names=["file", "n"], blocksize=256)
    >>> frame.npartitions, int(frame["n"].sum().compute()), len(frame)
    (12, 14850, 300)
    """
    import dask
    import dask.dataframe as dd
    from dask.utils import parse_bytes

    t = _template(template)
    size = parse_bytes(blocksize) if isinstance(blocksize, str) else int(blocksize)
    if size < 1:
        raise ValueError(f"tallow11.dask.read_records(): blocksize must be at least 1 byte, not {blocksize!r}")
    meta = _read_frame(b"", t, names=names, **options)
    cut = dask.delayed(_boundaries, pure=True)
    read = dask.delayed(_read_part, pure=True)
    parts = []
    for path in _files(paths):
        stat = os.stat(path)
        ranges = max(1, -(-stat.st_size // size))
        cuts = [0, stat.st_size] if ranges == 1 else cut(path, size, ranges,
                                                         dask_key_name=_key("cuts", path, stat, size))
        parts += [read(path, cuts, k, t, names, options,
                       dask_key_name=_key("read", path, stat, size, k, repr(t), t.encoding, t.errors, names, options))
                  for k in range(ranges)]
    return dd.from_delayed(parts, meta=meta, verify_meta=False)


def _key(kind, path, stat, *more):
    """A task's key: the same for the same file (by its size and time), range and options."""
    from dask.base import tokenize

    return f"tallow11-{kind}-{tokenize(path, stat.st_size, stat.st_mtime_ns, *more)}"
