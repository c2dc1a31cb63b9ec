#!/usr/bin/env python3
"""Decodes an archive of record streams and extracts CSV columns on a Dask cluster.

The archive is a folder of files of two kinds:
  *.rec  streams of record strings, each preceded by its 16-bit little-endian length,
         made with the template "&@$": an id, an amount (currency) and a CSV line;
  *.csv  CSV lines.
Each file is cut into partitions by byte range at record or line boundaries; each
partition is one task that calls tallow11 (Template.iter_unpack for the records,
tallow11.fields for the columns, one call a column); the results are gathered in
partition order, so the columns come out in the archive's order.

    dask_records.py make ARCHIVE [--rows N] [--files F]   # write a generated archive
    dask_records.py run ARCHIVE [--workers W] [--columns 1,3]
    dask_records.py check [--workers 2]    # a small archive, on a cluster and in-process:
                                           # the two results must be equal

The cluster is a LocalCluster of worker processes listening on the loopback address only.
"""

import argparse
import hashlib
import os
import random
import sys
import tempfile
import time
from decimal import Decimal
from pathlib import Path

import tallow11

TEMPLATE = "&@$"
CITIES = ["london", "paris", "oslo", "lima", "quito", "accra", "hanoi", "perth"]


# ---- the archive -------------------------------------------------------------------

def make_archive(folder, rows, files, seed=11):
    """Writes `files` record streams and as many CSV files, `rows` rows over all of
    them, generated from `seed`. Gives the folder."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(seed)
    template = tallow11.Template(TEMPLATE)
    per_file = max(1, rows // (2 * files))
    for f in range(files):
        lines, records = [], []
        for i in range(per_file):
            row_id = f * per_file + i
            line = f"{row_id},{rng.choice(CITIES)},{rng.randint(1800, 2024)},{rng.random() * 100:.3f}"
            lines.append(line)
            amount = Decimal(rng.randint(-10**9, 10**9)).scaleb(-4)
            records.append(template.pack(row_id, amount, line))
        (folder / f"part-{f:03d}.rec").write_bytes(tallow11.pack_stream(records))
        (folder / f"part-{f:03d}.csv").write_text("\n".join(lines) + "\n")
    return folder


# ---- partitions at record and line boundaries ---------------------------------------

def record_boundaries(path, parts):
    """Offsets that cut the record stream at `path` into about `parts` byte ranges of
    similar size, each starting at a record's length word: [0, ..., size]."""
    data = Path(path).read_bytes()
    size = len(data)
    step = max(1, size // max(1, parts))
    cuts = [0]
    offset = 0
    next_cut = step
    while offset + 2 <= size:
        if offset >= next_cut:
            cuts.append(offset)
            next_cut = offset + step
        offset += 2 + int.from_bytes(data[offset:offset + 2], "little")
    cuts.append(size)
    return cuts


def line_boundaries(path, parts):
    """Offsets that cut the CSV file at `path` into about `parts` byte ranges, each
    starting at the beginning of a line: [0, ..., size]."""
    size = os.path.getsize(path)
    cuts = [0]
    with open(path, "rb") as f:
        for k in range(1, parts):
            f.seek(max(cuts[-1], size * k // parts))
            f.readline()  # to the end of the line the nominal cut falls in
            if f.tell() >= size:
                break
            if f.tell() > cuts[-1]:
                cuts.append(f.tell())
    cuts.append(size)
    return cuts


def partitions(folder, parts_per_file):
    """Every partition of the archive, in archive order: (kind, path, start, end)."""
    result = []
    for path in sorted(Path(folder).iterdir()):
        if path.suffix == ".rec":
            cuts = record_boundaries(path, parts_per_file)
            kind = "records"
        elif path.suffix == ".csv":
            cuts = line_boundaries(path, parts_per_file)
            kind = "lines"
        else:
            continue
        result += [(kind, str(path), a, b) for a, b in zip(cuts, cuts[1:]) if b > a]
    return result


# ---- one task ------------------------------------------------------------------------

def read_range(path, start, end):
    with open(path, "rb") as f:
        f.seek(start)
        return f.read(end - start)


def decode_partition(kind, path, start, end, columns):
    """One partition's result: the ids and the sum of the amounts of its records (none
    for CSV), and the CSV columns asked for (numbers from 1), each a list of str."""
    data = read_range(path, start, end)
    if kind == "records":
        rows = list(tallow11.Template(TEMPLATE).iter_unpack(data))
        ids = [row[0] for row in rows]
        total = sum((row[1] for row in rows), Decimal(0))
        lines = [row[2] for row in rows]
    else:
        ids, total = [], Decimal(0)
        lines = data.decode("utf-8", "surrogateescape")
    return {"ids": ids, "total": total, "columns": [tallow11.fields(lines, ",", n) for n in columns]}


def digest_partition(kind, path, start, end, columns):
    """decode_partition, reduced to what a benchmark gathers: counts, the total and a
    hash of the columns, so that moving the columns does not swamp the decoding."""
    result = decode_partition(kind, path, start, end, columns)
    h = hashlib.sha256()
    for column in result["columns"]:
        h.update("\n".join(column).encode("utf-8", "surrogateescape"))
    return {"ids": len(result["ids"]), "total": result["total"], "rows": len(result["columns"][0]),
            "digest": h.hexdigest()}


def combine(results):
    """The partitions' results in order, as one: every id, the total and each column."""
    out = {"ids": [], "total": Decimal(0), "columns": None}
    for r in results:
        out["ids"] += r["ids"]
        out["total"] += r["total"]
        if out["columns"] is None:
            out["columns"] = [list(c) for c in r["columns"]]
        else:
            for column, part in zip(out["columns"], r["columns"]):
                column += part
    return out


# ---- runs ----------------------------------------------------------------------------

def run_in_process(folder, columns):
    """The whole archive, file by file, in this process: the reference result."""
    return combine(decode_partition(kind, path, start, end, columns)
                   for kind, path, start, end in partitions(folder, 1))


def start_cluster(workers, local_directory=None):
    """A LocalCluster of `workers` worker processes of one thread each, every server of it
    (the scheduler's and the workers' HTTP servers included) on the loopback address; the
    workers keep their files in `local_directory` (default: a temporary folder)."""
    from dask.distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                           host="127.0.0.1", dashboard_address="127.0.0.1:0",
                           worker_dashboard_address="127.0.0.1:0", silence_logs=40,
                           local_directory=local_directory or tempfile.gettempdir())
    return cluster, Client(cluster)


def decode_piece(kind, path, cuts, k, columns, task=decode_partition):
    """Partition k of a file cut at `cuts`: what `task` makes of bytes cuts[k] to
    cuts[k + 1] (nothing when the file has fewer partitions)."""
    if k + 1 >= len(cuts):
        return task(kind, path, 0, 0, columns)
    return task(kind, path, cuts[k], cuts[k + 1], columns)


def parts_per_file(folder, workers, per_worker=3):
    """Partitions a file so that the archive makes about `per_worker` tasks a worker."""
    files = sum(1 for p in Path(folder).iterdir() if p.suffix in (".rec", ".csv"))
    return max(1, -(-per_worker * workers // max(1, files)))


def run_on_cluster(client, folder, columns, parts_per_file, task=decode_partition):
    """The archive cut into `parts_per_file` partitions a file, one task each on the
    cluster; the results gathered in partition order. A record stream's boundaries are
    found by a task of its own, whose result the file's partition tasks wait for on the
    cluster; a CSV file's are found here, by seeking."""
    futures = []
    for path in sorted(Path(folder).iterdir()):
        if path.suffix == ".rec":
            kind, cuts = "records", client.submit(record_boundaries, str(path), parts_per_file, pure=False)
        elif path.suffix == ".csv":
            kind, cuts = "lines", line_boundaries(path, parts_per_file)
        else:
            continue
        futures += [client.submit(decode_piece, kind, str(path), cuts, k, columns, task, pure=False)
                    for k in range(parts_per_file)]
    return client.gather(futures), len(futures)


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
    run = sub.add_parser("run", help="decode an archive on a cluster")
    run.add_argument("archive")
    run.add_argument("--workers", type=int, default=2)
    run.add_argument("--columns", default="2,3")
    run.add_argument("--parts", type=int, default=0, help="partitions a file (default: 3 tasks a worker)")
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
            results, parts = run_on_cluster(client, args.archive, columns,
                                            args.parts or parts_per_file(args.archive, args.workers))
            combined = combine(results)
            took = time.perf_counter() - started
        print(f"{parts} partitions on {args.workers} workers in {took:.2f} s: {len(combined['ids'])} records, "
              f"total {combined['total']}, {len(combined['columns'][0])} rows of columns {columns}")
        return 0

    # check: the cluster's result, cut into many partitions, equals the in-process one
    columns = [1, 2, 4]
    with tempfile.TemporaryDirectory() as tmp:
        folder = make_archive(Path(tmp) / "archive", args.rows, files=3)
        expected = run_in_process(folder, columns)
        cluster, client = start_cluster(args.workers, local_directory=tmp)
        with cluster, client:
            results, parts = run_on_cluster(client, folder, columns, parts_per_file=5)
            workers = len(client.scheduler_info()["workers"])
            if not cluster_listens_on_loopback_only(client):
                print("dask example: the cluster listens on an address other than loopback", file=sys.stderr)
                return 1
        got = combine(results)
    if got != expected:
        print(f"dask example: the cluster's result differs from the in-process one", file=sys.stderr)
        return 1
    assert len(expected["ids"]) > 0 and len(expected["columns"][0]) == 2 * len(expected["ids"])
    print(f"dask example: {parts} partitions on {workers} worker processes agree with the in-process run "
          f"({len(expected['ids'])} records, {len(expected['columns'][0])} rows, total {expected['total']})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
