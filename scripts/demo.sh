#!/usr/bin/env bash
# The main job: builds the library, the tallow tool and, when their packages are installed
# (as root it installs them), the Python module and the SQLite extension; then shows the
# tool at work on the bundled examples: a CSV file through the field commands, a record
# string packed from one of its rows, drawn, unpacked and edited, and every row packed
# into a stream of records; then the same functions from Python and SQL. The record files
# stay in the build folder afterwards, for trying more commands on them, and the last
# lines say how to reach the tool, the module and the extension.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TALLOW_BUILD_DIR:-build}
tallow="$dir/cli/tallow"
work="$dir/demo"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

TALLOW_DEPS="build tool" scripts/deps.sh
# The Python module and the SQLite extension are built when their packages are there;
# without them (and without root to install them) the demo goes on with the tool alone.
python_ok=1 sql_ok=1
TALLOW_DEPS=build scripts/deps.sh python3-dev pybind11-dev 2>/dev/null || python_ok=0
TALLOW_DEPS=build scripts/deps.sh libsqlite3-dev sqlite3 2>/dev/null || sql_ok=0
if [ ! -x "$tallow" ]; then
  echo "Building the library, the tool, the Python module and the SQLite extension in $dir/"
  echo "(only the first build takes a while)."
fi
# Tests and benchmarks are configured off (they need packages of their own); of the rest
# only the library, the tool and the two front ends are built.
build() {
  TALLOW_DEPS="build tool" TALLOW_TARGETS="$1" scripts/build.sh -DTALLOW_TOOL=ON \
    -DTALLOW_TESTS=OFF -DTALLOW_BENCH=OFF >"$log" 2>&1 || {
    cat "$log" >&2
    echo "demo: the build failed; its output is above" >&2
    exit 1
  }
}
build "tallow11 tallow"
# a front end is a target only when CMake found its packages
front_ends=()
has_target() { ninja -C "$dir" -t query "$1" >/dev/null 2>&1; }
[ $python_ok = 1 ] && has_target tallow11_python && front_ends+=(tallow11_python)
[ $sql_ok = 1 ] && has_target tallow11_sqlite && front_ends+=(tallow11_sqlite)
[ ${#front_ends[@]} -eq 0 ] || build "${front_ends[*]}"
python_built=0 sql_built=0
[[ " ${front_ends[*]} " == *" tallow11_python "* ]] && python_built=1
[[ " ${front_ends[*]} " == *" tallow11_sqlite "* ]] && sql_built=1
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

if [ $python_built = 1 ]; then
  echo
  echo "== the same functions from Python"
  code='import tallow11
t = tallow11.Template("$%$*3$")
with open("'"$work"'/jupiter.rec", "rb") as f:
    print(t.unpack(f.read()))
print(tallow11.field("Saturn,146,yes,gas giant", ",", 4))'
  printf '\n$ PYTHONPATH=%s/python python3 - <<'"'EOF'"'\n%s\nEOF\n' "$dir" "$code"
  PYTHONPATH="$dir/python" /usr/bin/python3 -c "$code"
fi
if [ $sql_built = 1 ]; then
  echo
  echo "== and from SQL"
  query="select ds_getfield(line, ',', 1), ss_itemcount('$template') from (select 'Io,0,no,moon' as line);"
  printf '\n$ sqlite3 :memory: -cmd %s %s\n' "'.load $dir/sql/libtallow11_sqlite'" "\"$query\""
  sqlite3 :memory: -cmd ".load $dir/sql/libtallow11_sqlite" "$query"
fi

echo
echo "The record files are $work/jupiter.rec, one record string, and $work/planets.rec, a"
echo "stream of records, both with the template '$template'. Try, for example:"
echo "  $tallow record show -t '$template' $work/jupiter.rec"
echo "  $tallow record unpack -t '$template' --jsonl $work/planets.rec"
echo "  $tallow record set -t '$template' -n 1 Io $work/jupiter.rec -o $work/jupiter.rec"
echo
built=$(cd "$dir" && pwd)
echo "To reach what was built:"
echo "  export PATH=\"$built/cli:\$PATH\"        # the tool as plain 'tallow'"
if [ $python_built = 1 ]; then
  echo "  export PYTHONPATH=\"$built/python\"     # import tallow11 in python3"
else
  echo "  (the Python module needs python3-dev and pybind11-dev: sudo apt-get install python3-dev pybind11-dev)"
fi
if [ $sql_built = 1 ]; then
  echo "  sqlite3 -cmd '.load $built/sql/libtallow11_sqlite'   # the SQL functions in SQLite"
else
  echo "  (the SQLite extension needs libsqlite3-dev and sqlite3: sudo apt-get install libsqlite3-dev sqlite3)"
fi
echo "Every command and front end is described in doc/ (start with README.md)."
