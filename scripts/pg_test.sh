#!/usr/bin/env bash
# Tests the PostgreSQL extension against a real server of its own, which it makes in a
# temporary folder and removes afterwards, whatever happened:
#   - a copy of the server's installation in that folder (programs copied, libraries
#     and shared files linked), so the system's own directories are never touched;
#   - the built extension installed into it with cmake --install and DESTDIR, as a user
#     installs it into the system's server, and once more into a staging prefix;
#   - a cluster made by initdb and started by pg_ctl, listening on a Unix socket in the
#     folder only (listen_addresses is empty: no TCP port), run by an unprivileged user
#     (tallow-pg, created when the script runs as root and it does not exist yet);
#   - the regression files tests/postgres/sql/*.sql against their expected output, then
#     the Python tests tests/postgres/*.py (psycopg2) against the C exports.
#   scripts/pg_test.sh [BUILD_DIR]
# Exits 77 (a skip for ctest) when no server, psql, pg_regress or psycopg2 is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=$(cd "${1:-build}" && pwd)

skip() { echo "skipped: $*"; exit 77; }
pg_config=$(sed -n 's/^TALLOW_PG_CONFIG:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$pg_config" ] && [ -x "$pg_config" ] || skip "pg_config not found (Debian: postgresql-server-dev-15)"
bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
for program in postgres initdb pg_ctl psql; do
  [ -x "$bindir/$program" ] || skip "no $bindir/$program (Debian: postgresql-15)"
done
pg_regress=$pkglibdir/pgxs/src/test/regress/pg_regress
[ -x "$pg_regress" ] || skip "no pg_regress (Debian: postgresql-server-dev-15)"
/usr/bin/python3 -c "import psycopg2, pytest" 2>/dev/null || skip "no psycopg2 or pytest (Debian: python3-psycopg2 python3-pytest)"
[ -e "$build/sql/postgres/tallow11.so" ] || { echo "the extension is not built in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tallow-pg.XXXXXX")
root=$work/root
data=$work/data
socket=$work/socket
server_bin=$root$bindir

# The server refuses to run as root: as root, it runs as an unprivileged user of its own.
if [ "$(id -u)" -eq 0 ]; then
  user=tallow-pg
  id "$user" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  as_server() { runuser -u "$user" -- "$@"; }
else
  user=$(id -un)
  as_server() { "$@"; }
fi

cleanup() {
  if [ -e "$data/postmaster.pid" ]; then
    as_server "$server_bin/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The server's own files, relocated: it finds its libraries and shared files relative to
# the folder its programs lie in, so the copy reads the extension installed beside it.
mkdir -p "$root$bindir" "$root$pkglibdir" "$root$sharedir"
cp -a "$bindir/." "$root$bindir/"
cp -as "$pkglibdir/." "$root$pkglibdir/"
cp -as "$sharedir/." "$root$sharedir/"
DESTDIR=$root cmake --install "$build" --component postgres --prefix /usr/local >"$work/install.log"
installed=$root$sharedir/extension
[ -e "$root$pkglibdir/tallow11.so" ] && [ -e "$installed/tallow11.control" ] && [ -e "$installed/tallow11--1.0.sql" ] ||
  { cat "$work/install.log"; echo "cmake --install with DESTDIR did not put the extension into the server's directories" >&2; exit 1; }
echo "check install into the server's directories (DESTDIR): passed"

# A staging prefix gets the server's layout under it, and nothing outside it.
cmake --install "$build" --component postgres --prefix "$work/stage" >"$work/stage.log"
stage_lib=$(find "$work/stage" -name tallow11.so)
stage_share=$(find "$work/stage" -name tallow11--1.0--1.1.sql)
[[ $stage_lib == */${pkglibdir##*/usr/}/tallow11.so && $stage_share == */${sharedir##*/usr/}/extension/* ]] ||
  { cat "$work/stage.log"; echo "cmake --install --prefix did not put the extension under the prefix" >&2; exit 1; }
echo "check install into a staging prefix: passed"

mkdir -p "$data" "$socket"
chmod 755 "$work"
chown "$user" "$data" "$socket"
as_server "$server_bin/initdb" -D "$data" -U tallow -A trust -E UTF8 --no-locale -N >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log"; exit 1; }
as_server "$server_bin/pg_ctl" -D "$data" -l "$socket/server.log" -w -s \
  -o "-c listen_addresses='' -k $socket -c fsync=off -c max_worker_processes=8 -c max_parallel_workers=8" start ||
  { cat "$socket/server.log"; exit 1; }
ready=$(as_server "$server_bin/psql" -h "$socket" -U tallow -d postgres -XAtc "select 1")
[ "$ready" = 1 ] || { echo "the server does not answer" >&2; exit 1; }

# Regression files: every function, NULLs, bytea and text, errors; the upgrade to 1.1.
cd "$work"
tests=$(cd "$source_dir/tests/postgres/sql" && ls ./*.sql | sed 's|^\./||; s|\.sql$||' | sort)
# shellcheck disable=SC2086
if ! "$pg_regress" --host="$socket" --user=tallow --bindir="$server_bin" --dbname=tallow_regress \
      --inputdir="$source_dir/tests/postgres" --outputdir="$work/regress" $tests >"$work/regress.log" 2>&1; then
  cat "$work/regress.log"
  [ -e "$work/regress/regression.diffs" ] && cat "$work/regress/regression.diffs"
  rm -rf "$build/postgres-regress" && cp -r "$work/regress" "$build/postgres-regress"
  echo "the output of the regression files is kept in $build/postgres-regress" >&2
  exit 1
fi
echo "check regression files ($(echo $tests | wc -w)): passed"
cd "$source_dir"

TALLOW_PG_HOST=$socket TALLOW_PG_USER=tallow TALLOW_SHARED_LIBRARY=$build/libtallow11.so PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/postgres

as_server "$server_bin/pg_ctl" -D "$data" -m fast -s stop
echo "postgres: all checks passed"
