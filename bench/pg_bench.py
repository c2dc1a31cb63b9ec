#!/usr/bin/python3
"""The PostgreSQL functions against the server's own on a million rows, serial and
parallel: ds_getfield(line, ',', 3) against split_part(line, ',', 3) on 8-field CSV
lines, and ss_fetchitem of a 32-bit item against get_byte arithmetic on the same fixed
layout. Each pair runs alternately with a scan that reads the same column without either
function, ROUNDS times; medians and their ratio are printed as a Markdown table, with
the ratio of the two functions' own time (each query's time less the scan's). Run
through bench/pg_bench.sh, which makes the server.

    bench/pg_bench.py [ROWS] [ROUNDS]
"""
import os
import statistics
import sys
import time

import psycopg2

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9

admin = psycopg2.connect(host=os.environ["TALLOW_PG_HOST"], user="tallow", dbname="postgres")
admin.autocommit = True
admin.cursor().execute("drop database if exists tallow_bench")
admin.cursor().execute("create database tallow_bench template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'")
admin.close()
db = psycopg2.connect(host=os.environ["TALLOW_PG_HOST"], user="tallow", dbname="tallow_bench")
db.autocommit = True
cur = db.cursor()
cur.execute("create extension tallow11")
cur.execute("create extension pg_prewarm")
# Eight fields of mixed widths, about 60 bytes a line; records of the template %&& (10 bytes).
cur.execute("""create table lines as
    select concat_ws(',', i, md5(i::text), i %% 1000, 'name ' || (i %% 97), i %% 13, 'x', i * 31 %% 100000, 'end') as line
    from generate_series(1, %s) i""", (rows,))
cur.execute("create table records as select ss_pack('%%&&', jsonb_build_array(i %% 30000, i, i * 7 %% 1000003)) as rec"
            " from generate_series(1, %s) i", (rows,))
cur.execute("vacuum analyze lines")
cur.execute("vacuum analyze records")
cur.execute("select pg_prewarm('lines'), pg_prewarm('records')")

SERIAL = ["max_parallel_workers_per_gather = 0"]
PARALLEL = ["parallel_setup_cost = 0", "parallel_tuple_cost = 0", "min_parallel_table_scan_size = 0",
            "max_parallel_workers_per_gather = 4"]
# Item 3 of %&& lies at bytes 6 to 9, little-endian.
GET_BYTES = "get_byte(rec, 6) | (get_byte(rec, 7) << 8) | (get_byte(rec, 8) << 16) | (get_byte(rec, 9) << 24)"
PAIRS = [
    ("field 3 of a CSV line", "ds_getfield", "select sum(octet_length(ds_getfield(line, ',', 3))) from lines",
     "split_part", "select sum(octet_length(split_part(line, ',', 3))) from lines",
     "select sum(octet_length(line)) from lines"),
    ("32-bit item 3 of a record", "ss_fetchitem", "select sum(ss_fetchitem(rec, '%&&', 3)::int8) from records",
     "get_byte arithmetic", f"select sum(({GET_BYTES})::int8) from records",
     "select sum(octet_length(rec)::int8) from records"),
]


def timed(sql):
    start = time.perf_counter()
    cur.execute(sql)
    result = cur.fetchone()
    return time.perf_counter() - start, result


print(f"rows: {rows}, rounds: {rounds} (medians of alternating runs)\n")
print("| query | scan | ours | ms | theirs | ms | ratio | scan alone, ms | ratio less the scan |")
print("|---|---|---|---:|---|---:|---:|---:|---:|")
for scan, settings in (("serial", SERIAL), ("parallel, 4 workers", PARALLEL)):
    cur.execute("reset all")
    for setting in settings:
        cur.execute("set " + setting)
    for what, ours_name, ours, theirs_name, theirs, alone in PAIRS:
        (_, a), (_, b) = timed(ours), timed(theirs)  # warm, and the same answer
        assert a == b, (what, a, b)
        times = {ours: [], theirs: [], alone: []}
        for r in range(rounds):
            for sql in ((ours, theirs, alone) if r % 2 == 0 else (theirs, ours, alone)):
                times[sql].append(timed(sql)[0])
        t_ours, t_theirs, t_alone = (statistics.median(times[q]) for q in (ours, theirs, alone))
        print(f"| {what} | {scan} | {ours_name} | {t_ours * 1e3:.1f} | {theirs_name} | {t_theirs * 1e3:.1f} |"
              f" {t_ours / t_theirs:.2f} | {t_alone * 1e3:.1f} | {(t_ours - t_alone) / (t_theirs - t_alone):.2f} |")
