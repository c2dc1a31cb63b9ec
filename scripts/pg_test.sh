#!/usr/bin/env bash
# Tests the PostgreSQL extension against a real server of its own (scripts/pg_server.sh:
# a temporary folder, a copy of the server's installation with the built extension
# installed into it by cmake --install, a Unix socket only, an unprivileged user; all
# removed at the end, whatever happened): the install into a staging prefix, the
# regression files tests/postgres/sql/*.sql against tests/postgres/expected/*.out (every
# function, NULLs, bytea and text, errors, the upgrade from 1.0), then the Python tests
# tests/postgres/*.py (psycopg2): every function against the C exports, databases in
# other encodings, and a forced parallel query over a million rows.
#   scripts/pg_test.sh [BUILD_DIR]
# Exits 77 (a skip for ctest) when the server, pg_regress or psycopg2 is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
source scripts/pg_server.sh

pg_missing() { echo "skipped: $1"; exit 77; }
pg_server_prepare "${1:-build}"
pg_regress=$pg_pkglibdir/pgxs/src/test/regress/pg_regress
[ -x "$pg_regress" ] || pg_missing "no pg_regress (Debian: postgresql-server-dev-15)"
/usr/bin/python3 -c "import psycopg2, pytest" 2>/dev/null ||
  pg_missing "no psycopg2 or pytest (Debian: python3-psycopg2 python3-pytest)"

pg_server_install
echo "check install into the server's directories (DESTDIR): passed"

# A staging prefix gets the server's layout under it.
cmake --install "$pg_build" --component postgres --prefix "$pg_work/stage" >"$pg_work/stage.log"
stage_lib=$(find "$pg_work/stage" -name tallow11.so)
stage_share=$(find "$pg_work/stage" -name tallow11--1.0--1.1.sql)
[[ $stage_lib == */${pg_pkglibdir##*/usr/}/tallow11.so && $stage_share == */${pg_sharedir##*/usr/}/extension/* ]] ||
  { cat "$pg_work/stage.log"; echo "cmake --install --prefix did not put the extension under the prefix" >&2; exit 1; }
echo "check install into a staging prefix: passed"

pg_server_start max_worker_processes=8 max_parallel_workers=8

# pg_regress makes the database tallow_regress and runs the files in order.
tests=$(cd tests/postgres/sql && ls ./*.sql | sed 's|^\./||; s|\.sql$||' | sort | tr '\n' ' ')
# shellcheck disable=SC2086
if ! (cd "$pg_work" && pg_run "$pg_regress" --host="$pg_socket" --user=tallow --bindir="$pg_server_bin" \
        --dbname=tallow_regress --inputdir="$source_dir/tests/postgres" --outputdir="$pg_work/regress" \
        $tests >"$pg_work/regress.log" 2>&1); then
  cat "$pg_work/regress.log"
  [ -e "$pg_work/regress/regression.diffs" ] && cat "$pg_work/regress/regression.diffs"
  rm -rf "$pg_build/postgres-regress" && cp -r "$pg_work/regress" "$pg_build/postgres-regress"
  echo "the output of the regression files is kept in $pg_build/postgres-regress" >&2
  exit 1
fi
echo "check regression files ($tests): passed"

pg_run env TALLOW_PG_HOST="$pg_socket" TALLOW_SHARED_LIBRARY="$pg_build/libtallow11.so" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -rfE -p no:cacheprovider tests/postgres || {
  echo "== the end of the server's log" >&2
  tail -n 40 "$pg_socket/server.log" >&2
  exit 1
}

pg_server_stop
echo "postgres: every check passed"
