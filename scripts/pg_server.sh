# A PostgreSQL server of the tests' and benchmarks' own, in a temporary folder that is
# removed on exit, whatever happened. Sourced by scripts/pg_test.sh and bench/pg_bench.sh:
#   pg_server_prepare BUILD_DIR   finds the server's programs (pg_config from BUILD_DIR's
#                                 cache); calls pg_missing REASON when something lacks
#   pg_server_install             a copy of the server's installation in the folder
#                                 (programs copied, libraries and shared files linked),
#                                 and the built extension installed into it by cmake
#                                 --install with DESTDIR, as into the system's server
#   pg_server_start [OPTION...]   initdb and pg_ctl start, as an unprivileged user: as root
#                                 the user tallow-pg (created when missing); listening on
#                                 a Unix socket in the folder only (no TCP port)
#   pg_psql ARG...                psql on that server as its superuser, tallow
#   pg_run COMMAND...             runs a long step so that a signal ends it at once
# After pg_server_start: $pg_socket is the socket's folder, $pg_work the temporary folder.

pg_server_prepare() {
  pg_build=$(cd "$1" && pwd)
  pg_config=$(sed -n 's/^TALLOW_PG_CONFIG:FILEPATH=//p' "$pg_build/CMakeCache.txt" 2>/dev/null || true)
  [ -n "$pg_config" ] && [ -x "$pg_config" ] || { pg_missing "pg_config not found (Debian: postgresql-server-dev-15)"; return; }
  pg_bindir=$("$pg_config" --bindir)
  pg_pkglibdir=$("$pg_config" --pkglibdir)
  pg_sharedir=$("$pg_config" --sharedir)
  local program
  for program in postgres initdb pg_ctl psql; do
    [ -x "$pg_bindir/$program" ] || { pg_missing "no $pg_bindir/$program (Debian: postgresql-15)"; return; }
  done
  [ -e "$pg_build/sql/postgres/tallow11.so" ] || { echo "the extension is not built in $pg_build" >&2; exit 1; }

  pg_work=$(mktemp -d "${TMPDIR:-/tmp}/tallow-pg.XXXXXX")
  pg_root=$pg_work/root
  pg_data=$pg_work/data
  pg_socket=$pg_work/socket
  pg_server_bin=$pg_root$pg_bindir
  # The server refuses to run as root: as root, it runs as an unprivileged user of its own.
  if [ "$(id -u)" -eq 0 ]; then
    pg_user=tallow-pg
    # (another run may create it at the same moment)
    id "$pg_user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$pg_user" 2>/dev/null ||
      id "$pg_user" >/dev/null
    as_server() { runuser -u "$pg_user" -- "$@"; }
  else
    pg_user=$(id -un)
    as_server() { "$@"; }
  fi
  pg_child=
  trap pg_server_cleanup EXIT
  trap '[ -z "$pg_child" ] || kill "$pg_child" 2>/dev/null; exit 130' INT TERM HUP
}

# A step in the background, waited for: bash runs a trap only once the foreground command
# ends, but it interrupts `wait`, so an interrupted run stops and cleans up at once.
pg_run() {
  "$@" &
  pg_child=$!
  local status=0
  wait "$pg_child" || status=$?
  pg_child=
  return "$status"
}

pg_server_cleanup() {
  if [ -e "$pg_data/postmaster.pid" ]; then
    as_server "$pg_server_bin/pg_ctl" -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$pg_work"
}

pg_server_install() {
  # The server finds its libraries and shared files relative to the folder its programs
  # lie in, so the copy reads the extension installed beside it.
  mkdir -p "$pg_root$pg_bindir" "$pg_root$pg_pkglibdir" "$pg_root$pg_sharedir"
  cp -a "$pg_bindir/." "$pg_root$pg_bindir/"
  cp -as "$pg_pkglibdir/." "$pg_root$pg_pkglibdir/"
  cp -as "$pg_sharedir/." "$pg_root$pg_sharedir/"
  DESTDIR=$pg_root cmake --install "$pg_build" --component postgres --prefix /usr/local >"$pg_work/install.log"
  local extension=$pg_root$pg_sharedir/extension
  [ -e "$pg_root$pg_pkglibdir/tallow11.so" ] && [ -e "$extension/tallow11.control" ] &&
    [ -e "$extension/tallow11--1.0.sql" ] && [ -e "$extension/tallow11--1.0--1.1.sql" ] || {
    cat "$pg_work/install.log"
    echo "cmake --install with DESTDIR did not put the extension into the server's directories" >&2
    exit 1
  }
}

pg_server_start() {
  mkdir -p "$pg_data" "$pg_socket"
  chmod 755 "$pg_work"
  chown "$pg_user" "$pg_data" "$pg_socket"
  as_server "$pg_server_bin/initdb" -D "$pg_data" -U tallow -A trust -E UTF8 --no-locale -N \
    >"$pg_work/initdb.log" 2>&1 || { cat "$pg_work/initdb.log"; exit 1; }
  local options="-c listen_addresses='' -k $pg_socket -c fsync=off"
  local option
  for option in "$@"; do options+=" -c $option"; done
  as_server "$pg_server_bin/pg_ctl" -D "$pg_data" -l "$pg_socket/server.log" -w -s -o "$options" start ||
    { cat "$pg_socket/server.log"; exit 1; }
  [ "$(pg_psql -d postgres -Atc "select 1")" = 1 ] || { echo "the server does not answer" >&2; exit 1; }
}

pg_psql() { "$pg_server_bin/psql" -h "$pg_socket" -U tallow -X "$@"; }

pg_server_stop() { as_server "$pg_server_bin/pg_ctl" -D "$pg_data" -m fast -s stop; }
