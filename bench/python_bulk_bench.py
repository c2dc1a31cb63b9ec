#!/usr/bin/env python3
"""One column of a million CSV lines from Python: tallow11.fields() over one buffer and
over a list of lines, against a Python loop calling tallow11.field() per line, and against
the plain Python baseline (bytes.split per line). Medians of alternating runs; ratios
against the baseline.

    PYTHONPATH=build/python python3 bench/python_bulk_bench.py [--lines 1000000] [--repeat 7]
"""

import argparse
import statistics
import time

import tallow11


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()

    data = b"".join(b"%d,planet %d,gas giant\n" % (i, i) for i in range(args.lines))
    lines = data.split(b"\n")[:-1]
    text = data.decode()
    ways = {
        "bytes.split per line (baseline)": lambda: [line.split(b",")[1] for line in lines],
        "tallow11.field per line": lambda: [tallow11.field(line, b",", 2) for line in lines],
        "tallow11.fields(list of lines)": lambda: tallow11.fields(lines, b",", 2),
        "tallow11.fields(bytes buffer)": lambda: tallow11.fields(data, b",", 2),
        "tallow11.fields(str buffer)": lambda: tallow11.fields(text, ",", 2),
        "tallow11.count_fields(buffer, lines=True)": lambda: tallow11.count_fields(data, b",", lines=True),
    }
    expected = ways["bytes.split per line (baseline)"]()
    assert tallow11.fields(data, b",", 2) == expected
    times = {name: [] for name in ways}
    for _ in range(args.repeat):
        for name, way in ways.items():  # alternating, so that drift hits every way alike
            started = time.perf_counter()
            way()
            times[name].append(time.perf_counter() - started)
    base = statistics.median(times["bytes.split per line (baseline)"])
    print(f"{args.lines} lines, {len(data) / 1e6:.1f} MB, median of {args.repeat}")
    for name, runs in times.items():
        t = statistics.median(runs)
        print(f"{name:45s} {t * 1e3:8.1f} ms   {base / t:5.2f}x the baseline's speed")


if __name__ == "__main__":
    main()
