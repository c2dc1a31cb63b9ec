#!/usr/bin/env bash
# The main job: builds the library and the tallow tool (nothing else), then shows the tool
# at work on the bundled examples: a CSV file through the field commands, a record string
# packed from one of its rows, drawn, unpacked and edited, and every row packed into a
# stream of records. The record files stay in the build folder afterwards, for trying
# more commands on them.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TALLOW_BUILD_DIR:-build}
tallow="$dir/cli/tallow"
work="$dir/demo"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

TALLOW_DEPS="build tool" scripts/deps.sh
if [ ! -x "$tallow" ]; then
  echo "Building the library and the tallow tool in $dir/ (only the first build takes a while)."
fi
# Tests and benchmarks are configured off (they need packages of their own); of the rest
# only the two targets are built.
if ! TALLOW_DEPS="build tool" TALLOW_TARGETS="tallow11 tallow" scripts/build.sh -DTALLOW_TOOL=ON \
       -DTALLOW_TESTS=OFF -DTALLOW_BENCH=OFF >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed; its output is above" >&2
  exit 1
fi
mkdir -p "$work"

# Prints a command as one would type it, then runs it; with `show_in FILE`, on FILE.
typed() {
  local line="$" word
  for word in "$@"; do
    [ "$word" = "$tallow" ] && word=tallow
    [[ $word =~ ^[A-Za-z0-9_./,=-]+$ ]] || word="'$word'"
    line+=" $word"
  done
  printf '\n%s' "$line"
}
show() { typed "$@"; echo; "$@"; }
show_in() { local file=$1; shift; typed "$@"; echo " < $file"; "$@" < "$file"; }

echo "== fields of examples/planets.csv"
show "$tallow" field get -d , -n 1,L examples/planets.csv
show "$tallow" field replace -d , -r ' | ' examples/planets.csv
show "$tallow" text translate ' ' _ -d , -n 4 examples/planets.csv
show_in examples/planets.csv "$tallow" field count -d ,
show "$tallow" field find -d , -m contains -i GIANT --text 'Saturn,146,yes,gas giant'

echo
echo "== Jupiter's row as a record string: name, moons, rings (\$*3) and type"
row=$(sed -n 4p examples/planets.csv)
template='$%$*3$'
fields=()
for n in 1 2 3 4; do fields+=("$("$tallow" field get -d , -n "$n" --text "$row")"); done
show "$tallow" record pack -t "$template" "${fields[@]}" -o "$work/jupiter.rec"
show "$tallow" record show -t "$template" "$work/jupiter.rec"
show "$tallow" record unpack -t "$template" "$work/jupiter.rec"
show "$tallow" record set -t "$template" -n 2 97 "$work/jupiter.rec" -o "$work/jupiter.rec"
show "$tallow" record get -t "$template" -n 2 "$work/jupiter.rec"
show "$tallow" template layout "$template"

echo
echo "== every row as one record of a stream of records"
tail -n +2 examples/planets.csv > "$work/planets.csv"  # the rows without the heading
show "$tallow" record pack -t "$template" --rows -d , "$work/planets.csv" -o "$work/planets.rec"
show "$tallow" record count "$work/planets.rec"
show "$tallow" record unpack -t "$template" --jsonl "$work/planets.rec"

echo
echo "The record files are $work/jupiter.rec, one record string, and $work/planets.rec, a"
echo "stream of records, both with the template '$template'. Try, for example:"
echo "  $tallow record show -t '$template' $work/jupiter.rec"
echo "  $tallow record unpack -t '$template' --jsonl $work/planets.rec"
echo "  $tallow record set -t '$template' -n 1 Io $work/jupiter.rec -o $work/jupiter.rec"
echo "To call the tool as plain 'tallow': export PATH=\"$PWD/$dir/cli:\$PATH\", or install it (README)."
