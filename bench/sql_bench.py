#!/usr/bin/python3
"""ds_getfield over a million-row table against SQLite's own substr/instr expression for
the same field; prints both times and their ratio (medians of alternating runs).

    bench/sql_bench.py build/sql/libtallow11_sqlite.so [ROWS]
"""
import random
import sqlite3
import statistics
import sys
import time

extension = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000

db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension(extension)
rng = random.Random(1)
db.execute("create table t(line text)")
db.executemany("insert into t values (?)",
               ((",".join(str(rng.randrange(10**rng.randrange(1, 8))) for _ in range(8)),) for _ in range(rows)))

ours = "select sum(length(ds_getfield(line, ',', 3))) from t"
# Field 3 with SQLite's own functions: cut twice after a comma, then before the next one.
theirs = """
with a(r) as (select substr(line, instr(line, ',') + 1) from t),
     b(r) as (select substr(r, instr(r, ',') + 1) from a)
select sum(length(substr(r, 1, instr(r, ',') - 1))) from b"""
assert db.execute(ours).fetchone() == db.execute(theirs).fetchone()

times = {ours: [], theirs: []}
for _ in range(5):
    for sql in (ours, theirs):
        start = time.perf_counter()
        db.execute(sql).fetchone()
        times[sql].append(time.perf_counter() - start)
a, b = statistics.median(times[ours]), statistics.median(times[theirs])
print(f"rows: {rows}")
print(f"ds_getfield(line, ',', 3):  {a * 1e3:8.1f} ms")
print(f"substr/instr expression:    {b * 1e3:8.1f} ms")
print(f"ratio ds_getfield / substr: {a / b:.2f}")
