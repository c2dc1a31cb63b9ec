#!/usr/bin/env bash
# The cost of CSV: `tallow field get --csv -n 3` on a generated CSV of 2,000,000 lines of 8
# fields (about 127 MB, CRLF line ends; deterministic, made in a temporary folder and
# removed at the end), of which about one field in six is quoted, with delimiters, doubled
# quotes and (in one record of about 130) a line break inside. Against: miller's
# `mlr --icsv --ocsv cut -f city`, a Python csv.reader/csv.writer loop (Debian's python3),
# and plain `tallow field get -d , -n 3` on the same file (the delimiter as a delimiter,
# quotes as bytes: what the quotes cost). Each command runs alternately with the others,
# RUNS times (default 5), output to /dev/null; the table gives median times and the ratio
# to the CSV command (peer time / tallow --csv time: above 1 is slower than tallow). The
# outputs of tallow --csv and Python are compared first, byte for byte. Needs a build
# (scripts/build.sh); installs miller through scripts/deps.sh (group bench).
#   bench/csv_compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${TALLOW_BUILD_DIR:-build}}
tallow="$build/cli/tallow"
runs=${RUNS:-5}
[ -x "$tallow" ] || { echo "no $tallow: run scripts/build.sh first" >&2; exit 1; }
command -v mlr >/dev/null && command -v bc >/dev/null || TALLOW_DEPS=bench scripts/deps.sh
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data.csv"

/usr/bin/python3 - "$data" <<'PY'
import sys
names = ["alpha", "bravo", "carbon", "delta", "echo", "fabric", "gamma", "hotel", "indigo", "juliet"]
cities = ['Aberdeen', '"Bacau, RO"', 'Cadiz', '"Dakar ""SN"""', 'Essen', '"Faro, PT"', 'Ghent', '"Hanoi\nVN"']
words = ['abcdefg', '"cab,bage"', 'bcaaxyz', '"zz ""z"" zz"', 'yesterday', 'nothing', '"maybe, so"', 'blueberry']
state = 12345
def next_rand():
    global state
    state = (state * 1103515245 + 12345) & 0x7fffffff
    return state
with open(sys.argv[1], "w", newline="") as out:
    out.write("id,name,city,amount,date,code,count,word\r\n")
    rows, lines = [], 1
    while lines < 2_000_000:
        r = next_rand()
        city = cities[(r >> 4) % 8]
        if city.startswith('"Hanoi') and (r >> 23) % 16 != 0:
            city = "Hue"
        rows.append('%07d,%s,%s,%d.%02d,2024-%02d-%02d,%s%05d,%d,%s\r\n' % (
            lines, names[r % 10], city, (r >> 7) % 10000, (r >> 3) % 100,
            1 + (r >> 9) % 12, 1 + (r >> 13) % 28, "ABC"[(r >> 5) % 3], (r >> 11) % 100000,
            (r >> 17) % 500, words[(r >> 20) % 8]))
        lines += 1 + city.count("\n")
        if len(rows) == 10000:
            out.write("".join(rows))
            rows = []
    out.write("".join(rows))
PY
printf 'data: %s lines, %s bytes\n' "$(wc -l < "$data")" "$(wc -c < "$data")"

python_loop="/usr/bin/python3 -c 'import csv, sys
w = csv.writer(sys.stdout, lineterminator=\"\\n\")
for row in csv.reader(open(sys.argv[1], newline=\"\")): w.writerow([row[2]])' $data"
"$tallow" field get --csv -n 3 "$data" > "$work/ours"
bash -c "$python_loop" > "$work/python"
cmp -s "$work/ours" "$work/python" && echo "tallow --csv and Python's csv module give the same bytes" ||
  { echo "tallow --csv and Python's csv module differ" >&2; exit 1; }
echo

# Seconds that one run of the command line "$1" takes.
seconds() {
  local start end
  start=$(date +%s%N)
  bash -c "$1" > /dev/null
  end=$(date +%s%N)
  echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

labels=("\`tallow field get --csv -n 3\`" "\`tallow field get --csv -n 3 --threads 1\`"
        "\`tallow field get -d , -n 3\` (plain)" "\`tallow field get -d , -n 3 --threads 1\` (plain)"
        "\`mlr --icsv --ocsv cut -f city\`" "Python csv.reader / csv.writer loop")
commands=("$tallow field get --csv -n 3 $data" "$tallow field get --csv -n 3 --threads 1 $data"
          "$tallow field get -d , -n 3 $data" "$tallow field get -d , -n 3 --threads 1 $data"
          "mlr --icsv --ocsv cut -f city $data" "$python_loop")
declare -A times
for ((i = 0; i < runs; i++)); do
  for ((c = 0; c < ${#commands[@]}; c++)); do
    times[$c]+="$(seconds "${commands[$c]}") "
  done
done
base=$(printf '%s\n' ${times[0]} | median)
base1=$(printf '%s\n' ${times[1]} | median)
printf '| %-52s | %9s | %13s | %15s |\n' "command" "median" "/ --csv" "/ --csv 1 thr"
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..54})" "-----------" "---------------" "-----------------"
for ((c = 0; c < ${#commands[@]}; c++)); do
  m=$(printf '%s\n' ${times[$c]} | median)
  printf '| %-52s | %7.3f s | %13.2f | %15.2f |\n' "${labels[$c]}" "$m" \
    "$(echo "scale=4; $m / $base" | bc)" "$(echo "scale=4; $m / $base1" | bc)"
done
echo
echo "medians of $runs alternating runs on $(nproc) processors; goals: tallow --csv within 2x of"
echo "plain field get, and at most 0.1 of miller's time"
