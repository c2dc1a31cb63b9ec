#!/usr/bin/python3
"""The record inspector's decoding in headless Chromium against the native tool, on the
same stream: 100,000 records of `%&#@$*10$` (by default) decoded by the page (the module's
decode and the split into rows, timed with performance.now() as the page shows it, and
the same with the first page of the table drawn) and by `tallow record unpack --jsonl`
(output to /dev/null). Runs alternate; medians; the ratio is the page's time over the
tool's.

  bench/web_decode_bench.py [--build build] [--records 100000] [--runs 9]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

TEMPLATE = "%&#@$*10$"


def make_stream(tallow, records, path):
    rng = random.Random(11)
    letters = "abcdefghij klmnop"
    lines = []
    for _ in range(records):
        lines.append('[%d,%d,%r,"%d.%04d","%s","%s"]' % (
            rng.randint(-32768, 32767), rng.randint(-2**31, 2**31 - 1), rng.uniform(-1e6, 1e6),
            rng.randint(-99999, 99999), rng.randint(0, 9999),
            "".join(rng.choice(letters) for _ in range(rng.randint(0, 10))),
            "".join(rng.choice(letters + "XYZ") for _ in range(rng.randint(0, 24)))))
    data = ("\n".join(lines) + "\n").encode()
    with open(path, "wb") as out:
        subprocess.run([tallow, "record", "pack", "-t", TEMPLATE, "--jsonl", "-o", path], input=data, check=True)


def native_run(tallow, path):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        subprocess.run([tallow, "record", "unpack", "-t", TEMPLATE, "--jsonl", path], stdout=null, check=True)
    return time.perf_counter() - start


PAGE_RUN = """
const kind = document.getElementById('record-kind');
kind.value = kind.value === 'stream' ? 'auto' : 'stream';
const start = performance.now();
kind.dispatchEvent(new Event('change'));
const drawn = performance.now() - start;
const t = document.getElementById('timing').dataset;
return [Number(t.ms), drawn, Number(t.records)];
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--records", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    lack = browser.missing()
    if lack:
        sys.exit(f"web_decode_bench: {lack} is not installed (scripts/deps.sh web)")
    tallow = os.path.join(args.build, "cli", "tallow")
    site = os.path.join(args.build, "web")
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "records.bin")
        make_stream(tallow, args.records, path)
        size = os.path.getsize(path)
        native, page, drawn = [], [], []
        with browser.serve(site) as url, browser.browser(work) as driver:
            browser.open_page(driver, url)
            driver.execute_script("const t = document.getElementById('template'); t.value = arguments[0];"
                                  "t.dispatchEvent(new Event('input'));", TEMPLATE)
            driver.find_element("id", "record-file").send_keys(path)
            deadline = time.time() + 60
            while driver.execute_script("return document.getElementById('timing').dataset.records") != str(args.records):
                if time.time() > deadline:
                    sys.exit("web_decode_bench: the page did not decode the file")
                time.sleep(0.1)
            driver.execute_script(PAGE_RUN)  # warm up both
            native_run(tallow, path)
            for _ in range(args.runs):
                native.append(native_run(tallow, path))
                ms, draw_ms, records = driver.execute_script(PAGE_RUN)
                assert records == args.records, records
                page.append(ms / 1000)
                drawn.append(draw_ms / 1000)
    n, p, d = (statistics.median(x) for x in (native, page, drawn))
    print(f"{args.records} records of {TEMPLATE} ({size} bytes), medians of {args.runs} alternating runs")
    print(f"{'':34} {'time':>9} {'ratio':>6}")
    print(f"{'tallow record unpack --jsonl':34} {n:8.3f}s {1:6.2f}")
    print(f"{'page: decode (as #timing shows)':34} {p:8.3f}s {p / n:6.2f}")
    print(f"{'page: decode, first 1000 rows drawn':34} {d:8.3f}s {d / n:6.2f}")


if __name__ == "__main__":
    main()
