#!/usr/bin/env bash
# The stream commands against the machine's limits and the standard tools, on generated
# files (deterministic, made in a temporary folder and removed at the end):
#  - field get -n 2 on 12,000,000 lines of 1 to 16 bytes, one thread, against cut;
#  - field get -n 3 on the 8-field CSV of bench/compare.sh, one thread, against a read
#    and memchr pass over the same file (bench/read_memchr_pass);
#  - text proper against text translate on the same file;
#  - the default threads against --threads 1, on lines of mixed lengths;
#  - cat FILE | tallow text translate against cat FILE | cat;
#  - start-up on an empty file against cut.
# Each pair runs alternately RUNS times (default 7); the table gives medians and the
# ratio ours / baseline. Needs a build with the benchmarks (scripts/test.sh).
#   bench/limits.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TALLOW_BUILD_DIR:-build}}
tallow="$build/cli/tallow"
floor="$build/bench/read_memchr_pass"
runs=${RUNS:-7}
for tool in "$tallow" "$floor"; do
  [ -x "$tool" ] || { echo "no $tool: run scripts/test.sh first" >&2; exit 1; }
done
command -v bc >/dev/null || scripts/deps.sh bc
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rnd = random.Random(3)
letters = "abcdefgh,"
with open(work + "/short.txt", "w") as out:
    out.write("".join("".join(rnd.choice(letters) for _ in range(rnd.randint(1, 16))) + "\n"
                      for _ in range(12_000_000)))
rnd = random.Random(2)
with open(work + "/mixed.txt", "w") as out:
    out.write("".join(("abcdefghij" * 21)[:rnd.choice([1, 5, 9, 16, 40, 80, 200])] + "\n"
                      for _ in range(2_000_000)))
PY
# the 8-field CSV of bench/compare.sh, made by its own generator
sed -n '/^python3 - "\$data" <<.PY.$/,/^PY$/p' bench/compare.sh | sed '1d;$d' > "$work/csv.py"
python3 "$work/csv.py" "$work/csv8.txt"
: > "$work/empty.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Milliseconds that one run of the command line "$1" takes.
ms() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" > /dev/null
  end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000" | bc
}
# Alternating runs of "$2" (ours) and "$3" (the baseline); a row of the table.
pair() {
  local label=$1 ours=$2 base=$3 goal=$4 n=${5:-$runs} a=() b=() i
  for ((i = 0; i < n; i++)); do
    a+=("$(ms "$ours")")
    b+=("$(ms "$base")")
  done
  local ma mb
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  printf '| %-58s | %9.1f ms | %9.1f ms | %5.2f | %s |\n' "$label" "$ma" "$mb" "$(echo "scale=4; $ma / $mb" | bc)" "$goal"
}

printf '| %-58s | %12s | %12s | %5s | %s |\n' "ours vs baseline" "ours" "baseline" "ratio" "goal"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..60})" "--------------" "--------------" "-------" "------"
pair '`field get -d , -n 2 --threads 1`, short lines, vs `cut -d, -f2`' \
  "$tallow field get -d , -n 2 --threads 1 < $work/short.txt" "cut -d, -f2 < $work/short.txt" "<= 0.5"
pair '`field get -d , -n 3 --threads 1`, CSV, vs a read + memchr pass' \
  "$tallow field get -d , -n 3 --threads 1 < $work/csv8.txt" "$floor < $work/csv8.txt" "<= 1.25"
pair '`text proper` vs `text translate abc xyz`, CSV' \
  "$tallow text proper < $work/csv8.txt" "$tallow text translate abc xyz < $work/csv8.txt" "<= 2.0"
for cmd in "text reverse" "text trim" "text proper" "field get -d , -n 2" "field count -d ," "field replace -d , -r ';;'"; do
  pair "\`$cmd\`, mixed lines, default threads vs \`--threads 1\`" \
    "$tallow $cmd < $work/mixed.txt" "$tallow $cmd --threads 1 < $work/mixed.txt" "<= 1.0"
done
pair '`cat FILE | tallow text translate abc xyz` vs `cat FILE | cat`' \
  "cat $work/csv8.txt | $tallow text translate abc xyz" "cat $work/csv8.txt | cat" "<= 1.0"
pair '100 x `tallow field get -d , -n 2` on an empty file vs `cut -d, -f2`' \
  "for i in {1..100}; do $tallow field get -d , -n 2 < $work/empty.txt; done" \
  "for i in {1..100}; do cut -d, -f2 < $work/empty.txt; done" "<= 1.3"
echo
echo "medians of $runs alternating runs on $(nproc) processors"
