#!/usr/bin/env bash
# Compares the tallow tool's stream commands with the standard text tools on a generated
# CSV of 2,000,000 lines of 8 fields (about 116 MB; deterministic, made in a temporary
# folder and removed at the end). Each pair of commands runs alternately, RUNS times
# (default 7), output to /dev/null; the table gives the median times and their ratio,
# tallow time / peer time (below 1 is faster), with the engine's default threads and on
# one thread. Needs a build (scripts/build.sh); installs mawk through scripts/deps.sh.
#   bench/compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TALLOW_BUILD_DIR:-build}}
tallow="$build/cli/tallow"
runs=${RUNS:-7}
[ -x "$tallow" ] || { echo "no $tallow: run scripts/build.sh first" >&2; exit 1; }
command -v mawk >/dev/null || scripts/deps.sh mawk
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data.csv"

# 8 fields: a row number, a name, a city, an amount, a date, a code, a count, a word.
python3 - "$data" <<'PY'
import sys
names = ["alpha", "bravo", "carbon", "delta", "echo", "fabric", "gamma", "hotel", "indigo", "juliet"]
cities = ["Aberdeen", "Bacau", "Cadiz", "Dakar", "Essen", "Faro", "Ghent", "Hanoi"]
words = ["abcdefg", "cabbage", "bcaaxyz", "zzzzzzz", "yesterday", "nothing", "maybe so", "blueberry"]
state = 12345
def next_rand():
    global state
    state = (state * 1103515245 + 12345) & 0x7fffffff
    return state
with open(sys.argv[1], "w") as out:
    rows = []
    for i in range(2_000_000):
        r = next_rand()
        rows.append("%07d,%s,%s,%d.%02d,2024-%02d-%02d,%s%05d,%d,%s\n" % (
            i, names[r % 10], cities[(r >> 4) % 8], (r >> 7) % 10000, (r >> 3) % 100,
            1 + (r >> 9) % 12, 1 + (r >> 13) % 28, "ABC"[(r >> 5) % 3], (r >> 11) % 100000,
            (r >> 17) % 500, words[(r >> 20) % 8]))
        if len(rows) == 10000:
            out.write("".join(rows))
            rows = []
    out.write("".join(rows))
PY
printf 'data: %s lines, %s bytes\n\n' "$(wc -l < "$data")" "$(wc -c < "$data")"

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Seconds that one run of the command line "$1" takes, reading $data on standard input.
seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" < "$data" > /dev/null
  end=$(date +%s%N)
  echo "scale=4; ($end - $start) / 1000000000" | bc
}

# Alternating runs of tallow (default threads), tallow --threads 1 and the peer; prints a
# row of the table.
compare() {
  local label=$1 ours=$2 peer=$3 goal=$4 a=() b=() c=() i
  for ((i = 0; i < runs; i++)); do
    a+=("$(seconds "$tallow $ours")")
    b+=("$(seconds "$tallow $ours --threads 1")")
    c+=("$(seconds "$peer")")
  done
  local ma mb mc
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  mc=$(printf '%s\n' "${c[@]}" | median)
  printf '| %-44s | %7.3f s | %7.3f s | %7.3f s | %5.2f | %5.2f | %s |\n' "$label" "$ma" "$mb" "$mc" \
    "$(echo "scale=4; $ma / $mc" | bc)" "$(echo "scale=4; $mb / $mc" | bc)" "$goal"
}

command -v bc >/dev/null || scripts/deps.sh bc
printf '| %-44s | %9s | %9s | %9s | %5s | %5s | %s |\n' "tallow vs peer" "tallow" "1 thread" "peer" "ratio" "1 thr" "goal"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "-----------" "-----------" "-----------" "-------" "-------" "------"
compare '`field get -d , -n 3` vs `cut -d, -f3`' "field get -d , -n 3" "cut -d, -f3" "<= 0.30"
compare '`field get -d , -n 8` vs `cut -d, -f8`' "field get -d , -n 8" "cut -d, -f8" "<= 0.30"
compare '`field count -d ,` vs `mawk -F, {print NF}`' "field count -d ," "mawk -F, '{print NF}'" "<= 0.15"
compare '`field replace -d , -r ;` vs `tr , ;`' "field replace -d , -r ';'" "tr , ';'" "<= 0.8"
compare '`text translate abc xyz` vs `tr abc xyz`' "text translate abc xyz" "tr abc xyz" "<= 0.8"
compare '`text stripout 0123456789` vs `tr -d 0123456789`' "text stripout 0123456789" "tr -d 0123456789" "<= 0.8"
compare '`text reverse` vs `rev`' "text reverse" "rev" "<= 0.05"
echo
echo "medians of $runs alternating runs on $(nproc) processors; tallow's default for this input is"
echo "min(processors, 4) threads, 'tallow' above; '1 thread' is --threads 1"
