#!/usr/bin/env bash
# Measures which lines and branches the tests reach: builds with clang's source-based
# coverage in build-cov/ (or $TALLOW_BUILD_DIR), runs every test, and prints a report per
# folder (lines and branches, covered of all). The report is for reading: no threshold.
#   scripts/coverage.sh [extra cmake args...]
# The per-file report is left in build-cov/coverage/files.txt and an HTML one in
# build-cov/coverage/html/. Functions that several programs hold (inline ones) are
# counted once per program in llvm-cov's view; its notes on them go to llvm-cov.log.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TALLOW_BUILD_DIR:-build-cov}
scripts/deps.sh clang llvm
flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ TALLOW_BUILD_DIR="$dir" scripts/build.sh -DTALLOW_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" "$@"

out="$dir/coverage"
rm -rf "$out" && mkdir -p "$out/raw"
LLVM_PROFILE_FILE="$PWD/$out/raw/%p-%m.profraw" ctest --test-dir "$dir" -j "$(nproc)" >"$out/ctest.log" 2>&1 ||
  { tail -30 "$out/ctest.log" >&2; echo "coverage: some tests failed (see $out/ctest.log)" >&2; }
llvm-profdata merge -sparse "$out"/raw/*.profraw -o "$out/merged.profdata"

# Every program and library the tests ran, as objects for the report.
objects=()
while IFS= read -r f; do objects+=(-object "$f"); done < <(
  find "$dir" -type f \( -perm -u+x -o -name '*.so' \) ! -path '*/CMakeFiles/*' ! -name '*.sh' |
  while read -r f; do file -b "$f" | grep -q ELF && echo "$f"; done)
ignore='(^|/)(tests|bench|fuzz|examples|build[^/]*)/|^/usr/'
llvm-cov report "${objects[@]}" -instr-profile="$out/merged.profdata" -ignore-filename-regex="$ignore" \
  >"$out/files.txt" 2>"$out/llvm-cov.log"
llvm-cov show "${objects[@]}" -instr-profile="$out/merged.profdata" -ignore-filename-regex="$ignore" \
  -format=html -output-dir="$out/html" >/dev/null 2>>"$out/llvm-cov.log"
llvm-cov export "${objects[@]}" -instr-profile="$out/merged.profdata" -ignore-filename-regex="$ignore" \
  -summary-only >"$out/summary.json" 2>>"$out/llvm-cov.log"

/usr/bin/python3 - "$out/summary.json" "$PWD" <<'PY'
import collections, json, sys
data = json.load(open(sys.argv[1]))
root = sys.argv[2].rstrip("/") + "/"
folders = collections.defaultdict(lambda: [0, 0, 0, 0])
for f in data["data"][0]["files"]:
    name = f["filename"].removeprefix(root)
    folder = name.split("/")[0] if "/" in name else "."
    s = f["summary"]
    t = folders[folder]
    t[0] += s["lines"]["covered"]; t[1] += s["lines"]["count"]
    t[2] += s["branches"]["covered"]; t[3] += s["branches"]["count"]
def pct(a, b): return f"{100 * a / b:5.1f}%" if b else "    -"
print(f"{'folder':<10} {'lines':>15} {'':>6}  {'branches':>15} {'':>6}")
total = [0, 0, 0, 0]
for folder in sorted(folders):
    lc, lt, bc, bt = folders[folder]
    total = [x + y for x, y in zip(total, folders[folder])]
    print(f"{folder:<10} {lc:>7} of {lt:<5} {pct(lc, lt)}  {bc:>7} of {bt:<5} {pct(bc, bt)}")
lc, lt, bc, bt = total
print(f"{'all':<10} {lc:>7} of {lt:<5} {pct(lc, lt)}  {bc:>7} of {bt:<5} {pct(bc, bt)}")
PY
echo "per file: $out/files.txt; annotated sources: $out/html/index.html"
