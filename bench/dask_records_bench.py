#!/usr/bin/env python3
"""tallow11.dask.read_records on LocalClusters of 1, 2, 4 and 8 worker processes (one
thread each, loopback only) over 8 M records in 8 files, against one worker and against
tallow11.read_records file by file in this process, in the same run; medians of repeated
runs, as ratios. Each run reads every partition and reduces it on the cluster to one
number (its rows and a sum of a number column; with --strings also the lengths of its
strings, counted by pandas), so that what is measured is the reading, not the moving of
frames to this process. The load average of the machine is printed beside the
figures: on a shared machine, workers that find no idle core do not speed anything up.

    PYTHONPATH=build/python python3 bench/dask_records_bench.py [--records 8000000]
        [--workers 1,2,4,8] [--blocksize 8MiB] [--repeat 3] [--strings]
"""

import argparse
import os
import statistics
import tempfile
import time

import dask
import numpy as np

import tallow11
import tallow11.dask

TEMPLATE = "%&#@$"
NAMES = ["a", "b", "c", "d", "text"]
WORDS = ["london", "paris", "oslo", "lima", "quito", "accra", "hanoi", "perth", "", "x"]


def make_files(folder, records, files):
    rng = np.random.default_rng(2)
    n = records // files
    for f in range(files):
        tallow11.write_records(os.path.join(folder, f"part-{f}.rec"), TEMPLATE, {
            "a": rng.integers(-2**15, 2**15, n), "b": rng.integers(-2**31, 2**31, n),
            "c": rng.random(n), "d": rng.integers(-2**40, 2**40, n),
            "text": np.array(WORDS, dtype=object)[rng.integers(0, len(WORDS), n)]})


def reduce(frame):
    """What each run makes of a partition: its rows and a sum of a number column, one number
    (the reading dominates)."""
    return len(frame) + int(frame["b"].sum())


def reduce_strings(frame):
    """The same and the lengths of the strings, which pandas counts one by one (the
    counting dominates)."""
    return reduce(frame) + int(frame["text"].str.len().sum())


def timed(run, repeat, settle=None):
    times = []
    for _ in range(repeat):
        if settle:
            settle()
        started = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - started)
    return statistics.median(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--records", "--rows", type=int, default=8_000_000)
    parser.add_argument("--files", type=int, default=8)
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--blocksize", default="8MiB")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--strings", action="store_true", help="also count the string lengths in each partition")
    args = parser.parse_args()
    work = reduce_strings if args.strings else reduce
    from dask.distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as folder:
        make_files(folder, args.records, args.files)
        size = sum(os.path.getsize(os.path.join(folder, p)) for p in os.listdir(folder))
        paths = sorted(os.path.join(folder, p) for p in os.listdir(folder))
        print(f'{args.records} records of "{TEMPLATE}" in {args.files} files, {size / 1e6:.0f} MB, '
              f'{args.blocksize} partitions, {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}')

        in_process, expected = timed(lambda: sum(work(tallow11.read_records(p, TEMPLATE, names=NAMES))
                                                 for p in paths), args.repeat)
        results = {}
        for workers in [int(w) for w in args.workers.split(",")]:
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                              dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0",
                              silence_logs=40, local_directory=folder) as cluster, Client(cluster) as client:
                def run():
                    frame = tallow11.dask.read_records(folder, TEMPLATE, names=NAMES, blocksize=args.blocksize)
                    return sum(dask.compute(*[dask.delayed(work)(part) for part in frame.to_delayed()]))

                run()  # warm: the workers import the package
                def settle():
                    # the partitions of the run before are released a moment after it
                    # ends; a run that started sooner would find some of them done
                    while client.who_has():
                        time.sleep(0.05)

                results[workers], got = timed(run, args.repeat, settle)
                assert got == expected
                partitions = tallow11.dask.read_records(folder, TEMPLATE, blocksize=args.blocksize).npartitions
        print(f"  {'in this process, read_records file by file':45s} {in_process * 1e3:8.0f} ms   "
              f"({'rows, a sum and string lengths' if args.strings else 'rows and a sum'} a partition)")
        one = results[min(results)]
        for workers, t in results.items():
            print(f"  {f'{workers} worker(s), {partitions} partitions':45s} {t * 1e3:8.0f} ms   "
                  f"{one / t:5.2f}x one worker's speed")
        print(f"load average at the end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
