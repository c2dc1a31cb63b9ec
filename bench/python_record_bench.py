#!/usr/bin/env python3
"""Template.pack and Template.unpack against struct.Struct.pack and unpack of the same
layout: four numbers (%&!#), 100 items (%&!# 25 times) and a number with a string (%$).
Medians of alternating runs; ratios ours / struct (below 1 is faster).

    PYTHONPATH=build/python python3 bench/python_record_bench.py [--repeat 7] [--number 200000]
"""

import argparse
import statistics
import struct
import timeit

import tallow11


def cases():
    four = (7, -200000, 1.5, 2.25)
    yield "%&!#", tallow11.Template(b"%&!#"), struct.Struct("<hifd"), four, four
    yield "100 items", tallow11.Template(b"%&!#" * 25), struct.Struct("<" + "hifd" * 25), four * 25, four * 25
    # a string is its 16-bit length and its bytes: struct packs the length as a number
    yield "%$", tallow11.Template(b"%$"), struct.Struct("<hH5s"), (7, b"hello"), (7, 5, b"hello")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--number", type=int, default=200_000)
    args = parser.parse_args()
    n = args.number
    print(f"| {'layout':10} | {'pack':>8} | {'struct':>8} | ratio | {'unpack':>8} | {'struct':>8} | ratio |")
    print("|---|---|---|---|---|---|---|")
    for name, t, s, ours, theirs in cases():
        record = t.pack(*ours)
        assert record == s.pack(*theirs), name
        assert t.unpack(record) == ours, name
        times = {k: [] for k in ("pack", "struct.pack", "unpack", "struct.unpack")}
        for _ in range(args.repeat):  # alternating, so that drift hits every way alike
            times["pack"].append(timeit.timeit(lambda: t.pack(*ours), number=n) / n)
            times["struct.pack"].append(timeit.timeit(lambda: s.pack(*theirs), number=n) / n)
            times["unpack"].append(timeit.timeit(lambda: t.unpack(record), number=n) / n)
            times["struct.unpack"].append(timeit.timeit(lambda: s.unpack(record), number=n) / n)
        m = {k: statistics.median(v) * 1e9 for k, v in times.items()}
        print(f"| {name:10} | {m['pack']:5.0f} ns | {m['struct.pack']:5.0f} ns | {m['pack'] / m['struct.pack']:5.2f} "
              f"| {m['unpack']:5.0f} ns | {m['struct.unpack']:5.0f} ns | {m['unpack'] / m['struct.unpack']:5.2f} |")


if __name__ == "__main__":
    main()
