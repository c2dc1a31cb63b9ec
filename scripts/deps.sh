#!/usr/bin/env bash
# Makes sure the packages the build needs are installed: installs what is missing with
# apt-get when run as root, otherwise stops with a message naming them.
#   scripts/deps.sh [extra package...]
# TALLOW_DEPS names the groups to check (default "build tool tests sql python postgres"):
# build (compiler, CMake, Ninja, utf8proc), tool (the tallow tool's libraries), tests
# (tests and benchmarks), docs (the API reference and the man page check), sql (the
# SQLite extension and its tests), python (the Python package, its tests, the Dask example
# and the venv install), postgres (the PostgreSQL extension, its server tests and benchmark),
# bench (the peers that bench/csv_compare.sh measures against; not in the default), web
# (the WebAssembly build of the page, node for its module tests, Chromium and Selenium for
# the page's tests; not in the default).
set -euo pipefail

declare -A groups=(
  [build]="cmake g++ ninja-build libutf8proc-dev"
  [tool]="libcli11-dev nlohmann-json3-dev"
  [tests]="libgtest-dev libgmock-dev libbenchmark-dev man-db pkgconf"
  [bench]="miller bc"
  [docs]="doxygen man-db"
  [sql]="libsqlite3-dev sqlite3 python3-pytest"
  [postgres]="postgresql-15 postgresql-server-dev-15 python3-psycopg2 python3-pytest"
  [web]="emscripten nodejs node-acorn chromium chromium-driver python3-selenium"
  [python]="python3-dev pybind11-dev python3-pytest python3-hypothesis python3-numpy python3-pandas python3-dask python3-distributed python3-venv python3-setuptools python3-wheel python3-mypy"
)
needed=()
for group in ${TALLOW_DEPS:-build tool tests sql python postgres}; do
  [ -n "${groups[$group]+set}" ] || { echo "deps.sh: unknown group '$group'" >&2; exit 2; }
  read -ra packages <<<"${groups[$group]}"
  needed+=("${packages[@]}")
done
needed+=("$@")

missing=()
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # wait for another install to finish rather than fail on its lock
  apt=(apt-get -o DPkg::Lock::Timeout=600 -y -q)
  "${apt[@]}" install "${missing[@]}" >/dev/null 2>&1 || {
    "${apt[@]}" update >/dev/null 2>&1
    "${apt[@]}" install "${missing[@]}" >/dev/null
  }
else
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
