#!/usr/bin/env python3
"""Streams of records into pandas DataFrames: tallow11.read_records against the ways
Python has without it, in the same run, medians of alternating runs, as ratios.

  numbers: 1 M records of "%&#@" (fixed size) against struct.iter_unpack + DataFrame and
           against numpy.frombuffer with the equivalent structured dtype + DataFrame (the
           floor: one copy of each column)
  strings: 1 M records of "%$*10$" against Template.iter_unpack + DataFrame, with values
           drawn from a few words (codes, names) and with every value distinct

(bench/dask_records_bench.py measures tallow11.dask.read_records over 1 to 8 workers.)

    PYTHONPATH=build/python python3 bench/columns_bench.py [--part numbers,strings]
        [--records 1000000] [--repeat 7]
"""

import argparse
import os
import random
import statistics
import struct
import sys
import time

import numpy as np
import pandas as pd

import tallow11

WORDS = ["london", "paris", "oslo", "lima", "quito", "accra", "hanoi", "perth", "", "x"]


def race(ways, repeat):
    """Medians of `repeat` alternating runs of each way, in seconds."""
    times = {name: [] for name in ways}
    for _ in range(repeat):
        for name, way in ways.items():  # alternating, so that drift hits every way alike
            started = time.perf_counter()
            way()
            times[name].append(time.perf_counter() - started)
    return {name: statistics.median(runs) for name, runs in times.items()}


def report(title, medians, base):
    print(title)
    for name, t in medians.items():
        print(f"  {name:50s} {t * 1e3:9.1f} ms   {medians[base] / t:6.2f}x {base}'s speed")


def numbers(records, repeat):
    t = tallow11.Template("%&#@")
    names = ["a", "b", "c", "d"]
    rng = np.random.default_rng(1)
    layout = np.dtype([("length", "<u2"), ("a", "<i2"), ("b", "<i4"), ("c", "<f8"), ("d", "<i8")])
    rows = np.zeros(records, dtype=layout)
    rows["length"] = 22
    rows["a"] = rng.integers(-2**15, 2**15, records)
    rows["b"] = rng.integers(-2**31, 2**31, records)
    rows["c"] = rng.random(records)
    rows["d"] = rng.integers(-2**62, 2**62, records)
    data = rows.tobytes()

    def frombuffer():
        a = np.frombuffer(data, dtype=layout)
        return pd.DataFrame({n: a[n] for n in names})

    def struct_unpack():
        frame = pd.DataFrame.from_records(list(struct.iter_unpack("<Hhidq", data)), columns=["length", *names])
        return frame.drop(columns="length")

    ways = {
        "numpy.frombuffer + DataFrame": frombuffer,
        "tallow11.read_records": lambda: tallow11.read_records(data, t, names=names),
        "Template.unpack_columns (dict of arrays)": lambda: t.unpack_columns(data, names=names),
        "struct.iter_unpack + DataFrame": struct_unpack,
    }
    assert tallow11.read_records(data, t, names=names).equals(frombuffer())
    assert struct_unpack().astype(object).equals(frombuffer().astype(object))
    slow = {"struct.iter_unpack + DataFrame": ways.pop("struct.iter_unpack + DataFrame")}
    medians = race(ways, repeat)
    medians.update(race(slow, max(1, repeat // 3)))
    report(f'numbers: {records} records of "%&#@", {len(data) / 1e6:.0f} MB', medians,
           "numpy.frombuffer + DataFrame")


def strings(records, repeat):
    t = tallow11.Template("%$*10$")
    names = ["n", "code", "text"]
    rng = random.Random(1)
    streams = {
        "few words": tallow11.pack_stream(
            [t.pack(i % 30000, rng.choice(WORDS), rng.choice(WORDS) * rng.randint(0, 3)) for i in range(records)]),
        "all distinct": tallow11.pack_stream(
            [t.pack(i % 30000, f"{i:010d}", f"text {i} {rng.random()}") for i in range(records)]),
    }
    for kind, data in streams.items():
        def iter_unpack(data=data):
            return pd.DataFrame(list(t.iter_unpack(data)), columns=names)

        ways = {
            "Template.iter_unpack + DataFrame": iter_unpack,
            "tallow11.read_records": lambda data=data: tallow11.read_records(data, t, names=names),
        }
        assert ways["tallow11.read_records"]().astype(object).equals(iter_unpack().astype(object))
        report(f'strings, {kind}: {records} records of "%$*10$", {len(data) / 1e6:.0f} MB',
               race(ways, max(3, repeat // 2)), "Template.iter_unpack + DataFrame")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--part", default="numbers,strings")
    parser.add_argument("--records", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()
    parts = args.part.split(",")
    print(f"python {sys.version.split()[0]}, numpy {np.__version__}, pandas {pd.__version__}, "
          f"{os.cpu_count()} cores; medians of alternating runs")
    if "numbers" in parts:
        numbers(args.records, args.repeat)
    if "strings" in parts:
        strings(args.records, args.repeat)


if __name__ == "__main__":
    main()
