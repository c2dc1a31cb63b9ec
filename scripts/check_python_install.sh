#!/usr/bin/env bash
# Installs the Python package from python/ into a fresh virtual environment of the
# system's Python without any package index (pip builds it with the system's setuptools
# and CMake), then runs the package's tests against the installed copy. Prints
# "check NAME: passed" per check.
#   scripts/check_python_install.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-build-isolation --no-index --quiet "$src/python" >"$work/pip.log" 2>&1 \
  || { cat "$work/pip.log" >&2; exit 1; }
cd "$work"
where=$("$work/venv/bin/python" -c 'import tallow11; print(tallow11.__file__)')
case $where in
  "$work/venv/"*) ;;
  *) echo "tallow11 was imported from $where, not from the virtual environment" >&2; exit 1 ;;
esac
echo "check python venv install: passed"

env -u PYTHONPATH "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$src/python/tests"
echo "check python tests on the installed package: passed"
