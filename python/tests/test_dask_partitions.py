"""The partitions of the Dask example (examples/dask_records.py): byte ranges that cover
each file exactly, in order, each starting at a record's length word or a line's start,
and that decode to what the whole file decodes to."""

import sys
from pathlib import Path

import pytest
from hypothesis import given, strategies as st

import tallow11

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
import dask_records as example  # noqa: E402

T = tallow11.Template(example.TEMPLATE)
rows = st.lists(st.tuples(st.integers(-2**31, 2**31 - 1), st.text(",ab\u00e9", max_size=30)), max_size=40)


def covers(cuts, size):
    return cuts[0] == 0 and cuts[-1] == size and all(a < b for a, b in zip(cuts, cuts[1:]))


@given(rows, st.integers(1, 7))
def test_record_partitions_start_at_records_and_decode_as_the_whole(tmp_path_factory, data, parts):
    path = tmp_path_factory.mktemp("rec") / "part.rec"
    records = [T.pack(i, 0, line) for i, line in data]
    path.write_bytes(tallow11.pack_stream(records))
    cuts = example.record_boundaries(path, parts)
    starts = {0}
    for r in records:
        starts.add(max(starts) + 2 + len(r))
    assert covers(cuts, path.stat().st_size) or (cuts == [0, 0] and not records)
    assert set(cuts[:-1]) <= starts
    decoded = [example.decode_partition("records", str(path), a, b, [1])["columns"][0] for a, b in zip(cuts, cuts[1:])]
    assert sum(decoded, []) == [tallow11.field(line, ",", 1) for _, line in data]


@given(st.lists(st.text(",xy\u00e9\r", max_size=30), max_size=40), st.booleans(), st.integers(1, 7))
def test_line_partitions_start_at_lines_and_decode_as_the_whole(tmp_path_factory, lines, final_newline, parts):
    path = tmp_path_factory.mktemp("csv") / "part.csv"
    text = "\n".join(lines) + ("\n" if final_newline and lines else "")
    path.write_bytes(text.encode())
    data = path.read_bytes()
    cuts = example.line_boundaries(path, parts)
    assert covers(cuts, len(data)) or (cuts == [0, 0] and not data)
    assert all(data[c - 1:c] == b"\n" for c in cuts[1:-1])
    decoded = [example.decode_partition("lines", str(path), a, b, [2])["columns"][0] for a, b in zip(cuts, cuts[1:])]
    assert sum(decoded, []) == tallow11.fields(text, ",", 2)


def test_a_damaged_stream_fails_in_its_last_partition(tmp_path):
    path = tmp_path / "part.rec"
    record = T.pack(1, 0, "a,b")
    path.write_bytes(tallow11.pack_stream([record] * 10) + b"\x05")
    cuts = example.record_boundaries(path, 3)
    with pytest.raises(ValueError, match="offset"):
        example.decode_partition("records", str(path), cuts[-2], cuts[-1], [1])
    assert example.decode_partition("records", str(path), cuts[0], cuts[1], [1])["ids"] == [1] * (cuts[1] // (2 + len(record)))
