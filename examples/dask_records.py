#!/usr/bin/env python3
"""Reads an archive of record files as one Dask DataFrame on a cluster, with CSV columns.

The archive is a folder of *.rec files, streams of record strings (each preceded by its
16-bit little-endian length) made with the template "&@$": an id, an amount (currency)
and a CSV line. tallow11.dask.read_records cuts the files into partitions at record
boundaries; tallow11.fields takes CSV fields out of the line column, partition by
partition.

    dask_records.py make ARCHIVE [--rows N] [--files F]   # write a generated archive
    dask_records.py run ARCHIVE [--workers W] [--columns 2,3]
    dask_records.py check [--workers 2]    # a small archive, on a cluster and in-process:
                                           # the two results must be equal

The cluster is a LocalCluster of worker processes listening on the loopback address only.
"""

import argparse
import random
import sys
import tempfile
import time
from decimal import Decimal
from pathlib import Path

import pandas

import tallow11
import tallow11.dask

TEMPLATE = "&@$"
NAMES = ["id", "amount", "line"]
CITIES = ["london", "paris", "oslo", "lima", "quito", "accra", "hanoi", "perth"]


def make_archive(folder, rows, files, seed=11):
    """Writes `rows` generated rows as `files` record files in `folder`; gives the folder."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(seed)
    per_file = max(1, rows // files)
    for f in range(files):
        ids = range(f * per_file, (f + 1) * per_file)
        lines = [f"{i},{rng.choice(CITIES)},{rng.randint(1800, 2024)},{rng.random() * 100:.3f}" for i in ids]
        amounts = [Decimal(rng.randint(-10**9, 10**9)).scaleb(-4) for _ in ids]
        tallow11.write_records(folder / f"part-{f:03d}.rec", TEMPLATE,
                               {"id": list(ids), "amount": amounts, "line": lines})
    return folder


def with_fields(frame, columns):
    """The frame with field n of each CSV line as a column "field<n>", for each n."""
    return frame.assign(**{f"field{n}": tallow11.fields(frame["line"], ",", n) for n in columns})


def read_archive(folder, columns, blocksize):
    """The archive as a Dask DataFrame, with the CSV columns."""
    frame = tallow11.dask.read_records(folder, TEMPLATE, names=NAMES, blocksize=blocksize)
    meta = with_fields(frame._meta, columns)
    return frame.map_partitions(with_fields, columns, meta=meta)


def read_in_process(folder, columns):
    """The whole archive, file by file, with pandas alone: the reference result."""
    frames = [with_fields(tallow11.read_records(p, TEMPLATE, names=NAMES), columns)
              for p in sorted(Path(folder).glob("*.rec"))]
    return pandas.concat(frames, ignore_index=True)


def start_cluster(workers, local_directory=None):
    """A LocalCluster of `workers` worker processes of one thread each, every server of it
    on the loopback address; the workers keep their files in `local_directory`."""
    from dask.distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                           host="127.0.0.1", dashboard_address="127.0.0.1:0",
                           worker_dashboard_address="127.0.0.1:0", silence_logs=40,
                           local_directory=local_directory or tempfile.gettempdir())
    return cluster, Client(cluster)


def listening_addresses():
    """The addresses this process listens on; run on the scheduler, workers and nannies."""
    import psutil

    return [c.laddr.ip for c in psutil.Process().connections(kind="inet") if c.status == psutil.CONN_LISTEN]


def cluster_listens_on_loopback_only(client):
    """True when every socket that the scheduler, the workers and their nannies listen on
    is bound to a loopback address."""
    import ipaddress

    addresses = list(client.run_on_scheduler(listening_addresses))
    for found in [*client.run(listening_addresses).values(), *client.run(listening_addresses, nanny=True).values()]:
        addresses += found
    return bool(addresses) and all(ipaddress.ip_address(a).is_loopback for a in addresses)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    make = sub.add_parser("make", help="write a generated archive")
    make.add_argument("archive")
    make.add_argument("--rows", type=int, default=100_000)
    make.add_argument("--files", type=int, default=4)
    run = sub.add_parser("run", help="read an archive on a cluster")
    run.add_argument("archive")
    run.add_argument("--workers", type=int, default=2)
    run.add_argument("--columns", default="2,3")
    run.add_argument("--blocksize", default="16MiB")
    check = sub.add_parser("check", help="a small archive on a cluster and in-process; must agree")
    check.add_argument("--workers", type=int, default=2)
    check.add_argument("--rows", type=int, default=4000)
    args = parser.parse_args(argv)

    if args.command == "make":
        make_archive(args.archive, args.rows, args.files)
        return 0

    if args.command == "run":
        columns = [int(c) for c in args.columns.split(",")]
        cluster, client = start_cluster(args.workers)
        with cluster, client:
            started = time.perf_counter()
            frame = read_archive(args.archive, columns, args.blocksize)
            rows, total = len(frame), frame["amount"].sum().compute()
            cities = frame[f"field{columns[0]}"].value_counts().compute()
            took = time.perf_counter() - started
        print(f"{frame.npartitions} partitions on {args.workers} workers in {took:.2f} s: {rows} records, "
              f"total {Decimal(int(total)).scaleb(-4)}; field {columns[0]}: {dict(cities.head(3))}")
        return 0

    # check: the cluster's frame, cut into many partitions, equals the in-process one
    columns = [1, 2, 4]
    with tempfile.TemporaryDirectory() as tmp:
        folder = make_archive(Path(tmp) / "archive", args.rows, files=3)
        expected = read_in_process(folder, columns)
        cluster, client = start_cluster(args.workers, local_directory=tmp)
        with cluster, client:
            frame = read_archive(folder, columns, blocksize=20_000)
            got = frame.compute().reset_index(drop=True)
            workers = len(client.scheduler_info()["workers"])
            if not cluster_listens_on_loopback_only(client):
                print("dask example: the cluster listens on an address other than loopback", file=sys.stderr)
                return 1
    if not got.equals(expected) or len(expected) != args.rows // 3 * 3:
        print("dask example: the cluster's result differs from the in-process one", file=sys.stderr)
        return 1
    print(f"dask example: {frame.npartitions} partitions on {workers} worker processes agree with the in-process "
          f"run ({len(expected)} records, total {Decimal(int(expected['amount'].sum())).scaleb(-4)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
