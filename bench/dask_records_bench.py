#!/usr/bin/env python3
"""Speed-up of the Dask example (examples/dask_records.py) with 1, 2, 4 and 8 worker
processes on a large generated archive, against one worker and against the same work
done in this process. Not run in CI.

    PYTHONPATH=build/python python3 bench/dask_records_bench.py [--rows 4000000] [--repeat 3]

Each task returns a digest of its columns rather than the columns, so that what is
measured is the decoding and the extraction, not the moving of lists between processes.
"""

import argparse
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "examples"))
import dask_records as example  # noqa: E402

COLUMNS = [2, 3, 4]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=4_000_000)
    parser.add_argument("--files", type=int, default=16)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--workers", default="1,2,4,8")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        folder = example.make_archive(Path(tmp) / "archive", args.rows, args.files)
        size = sum(p.stat().st_size for p in folder.iterdir())
        print(f"archive: {args.rows} rows in {2 * args.files} files, {size / 1e6:.0f} MB")

        started = time.perf_counter()
        for part in example.partitions(folder, 1):
            example.digest_partition(*part, COLUMNS)
        in_process = time.perf_counter() - started
        print(f"in this process, one file a task: {in_process:.2f} s")

        times = {}
        for workers in [int(w) for w in args.workers.split(",")]:
            cluster, client = example.start_cluster(workers, local_directory=tmp)
            with cluster, client:
                client.wait_for_workers(workers)
                runs = []
                for _ in range(args.repeat):
                    started = time.perf_counter()
                    example.run_on_cluster(client, folder, COLUMNS, example.parts_per_file(folder, workers),
                                           task=example.digest_partition)
                    runs.append(time.perf_counter() - started)
            times[workers] = statistics.median(runs)
            print(f"{workers} workers: {times[workers]:.2f} s (median of {args.repeat}), "
                  f"speed-up {times[min(times)] / times[workers]:.2f}x over {min(times)} worker, "
                  f"{in_process / times[workers]:.2f}x over in-process")


if __name__ == "__main__":
    main()
