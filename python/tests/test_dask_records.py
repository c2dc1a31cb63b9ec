"""tallow11.dask.read_records: partitions that start at record boundaries and together
hold every record of each file in order, whatever the blocksize; the same frame as
read_records on a distributed cluster of worker processes (loopback only); damaged files
named with the record's offset."""

import doctest
import os

import pandas as pd
import pytest

import tallow11
import tallow11.dask

T = tallow11.Template("%$")


def records_file(path, count):
    """A file of `count` records of varying length; gives the offsets of their starts."""
    records = [T.pack(i, "x" * (i % 7)) for i in range(count)]
    path.write_bytes(tallow11.pack_stream(records))
    starts, at = [], 0
    for r in records:
        starts.append(at)
        at += 2 + len(r)
    return starts


def test_partitions_cut_at_every_record_position(tmp_path):
    path = tmp_path / "small.rec"
    starts = records_file(path, 12)
    size = path.stat().st_size
    whole = tallow11.read_records(path, T, names=["n", "s"])
    for blocksize in [1, *range(2, size + 2, 3), size]:
        frame = tallow11.dask.read_records(path, T, names=["n", "s"], blocksize=blocksize)
        parts = [p for p in (frame.get_partition(k).compute(scheduler="sync") for k in range(frame.npartitions))]
        assert frame.npartitions == -(-size // blocksize)
        # partition k holds the records that start in [its boundary, the next)
        cuts = [0] + [min((s for s in starts if s >= k * blocksize), default=size)
                      for k in range(1, frame.npartitions)] + [size]
        expected = [[i for i, s in enumerate(starts) if a <= s < b] for a, b in zip(cuts, cuts[1:])]
        assert [p["n"].tolist() for p in parts] == expected, blocksize
        got = pd.concat(parts, ignore_index=True)
        assert got.equals(whole), blocksize
    # blocksize 1 puts each record in a partition of its own
    frame = tallow11.dask.read_records(path, T, blocksize=1).compute(scheduler="sync")
    assert frame["item1"].tolist() == list(range(12))


def test_folders_patterns_and_lists_read_their_files_in_order(tmp_path):
    for name, count in [("b.rec", 5), ("a.rec", 3), ("c.bin", 2)]:
        records_file(tmp_path / name, count)
    (tmp_path / "empty.rec").write_bytes(b"")
    names = ["n", "s"]
    by_folder = tallow11.dask.read_records(tmp_path, T, names=names, blocksize=10).compute(scheduler="sync")
    assert by_folder["n"].tolist() == [0, 1, 2, 0, 1, 2, 3, 4, 0, 1]  # a.rec, b.rec, c.bin, empty.rec
    by_glob = tallow11.dask.read_records(str(tmp_path / "*.rec"), T, names=names).compute(scheduler="sync")
    assert by_glob["n"].tolist() == [0, 1, 2, 0, 1, 2, 3, 4]
    listed = tallow11.dask.read_records([tmp_path / "c.bin", tmp_path / "a.rec"], T, names=names)
    assert listed.compute(scheduler="sync")["n"].tolist() == [0, 1, 0, 1, 2]
    assert list(listed.dtypes.astype(str)) == ["int16", "object"]
    with pytest.raises(FileNotFoundError):
        tallow11.dask.read_records(tmp_path / "missing.rec", T)
    with pytest.raises(ValueError):
        tallow11.dask.read_records(tmp_path, T, blocksize=0)


def test_a_damaged_file_names_the_record_and_its_offset(tmp_path):
    path = tmp_path / "bad.rec"
    starts = records_file(path, 10)
    with open(path, "ab") as f:
        f.write(b"\x09\x00ab")
    frame = tallow11.dask.read_records(path, T, blocksize=20)
    with pytest.raises(tallow11.RecordError) as e:
        frame.compute(scheduler="sync")
    end = path.stat().st_size - 4
    assert e.value.offset == end and str(path) in str(e.value) and end > starts[-1]


def test_the_docstring_example_runs():
    finder, runner = doctest.DocTestFinder(), doctest.DocTestRunner()
    for test in finder.find(tallow11.dask.read_records, "read_records", globs={"tallow11": tallow11}):
        runner.run(test)
    assert runner.failures == 0


def test_a_cluster_of_two_worker_processes_reads_what_read_records_reads(tmp_path):
    distributed = pytest.importorskip("distributed")
    paths = []
    for k in range(3):
        paths.append(tmp_path / f"part{k}.rec")
        records_file(paths[-1], 400 + 50 * k)
    expected = pd.concat([tallow11.read_records(p, T, names=["n", "s"]) for p in paths], ignore_index=True)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
                                  silence_logs=40, local_directory=str(tmp_path)) as cluster, \
            distributed.Client(cluster) as client:
        frame = tallow11.dask.read_records(tmp_path, T, names=["n", "s"], blocksize=700)
        got = client.compute(frame).result().reset_index(drop=True)
        assert len(client.scheduler_info()["workers"]) == 2
        assert os.getpid() not in client.run(os.getpid).values()  # the work ran in other processes
    assert frame.npartitions > 6
    assert got.equals(expected)
