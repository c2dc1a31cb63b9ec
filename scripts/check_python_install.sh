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

# The package's metadata: the project's version (as the library reports it), the MIT
# license with its file; and run paths that name no folder of the build it came from.
"$work/venv/bin/python" - "$src/CMakeLists.txt" <<'EOF'
import re, sys
from importlib import metadata
import tallow11
project = re.search(r"project\(\s*tallow11\s+VERSION\s+(\S+)", open(sys.argv[1]).read()).group(1)
meta = metadata.metadata("tallow11")
problems = []
if meta["Version"] != project or tallow11.__version__ != project:
    problems.append(f"version {meta['Version']} (module {tallow11.__version__}), the project's is {project}")
if meta["License"] != "MIT" or "License :: OSI Approved :: MIT License" not in meta.get_all("Classifier", []):
    problems.append(f"license {meta['License']!r}")
files = [str(f) for f in metadata.files("tallow11") or []]
if not any(f.endswith(".dist-info/LICENSE") or "/licenses/LICENSE" in f for f in files):
    problems.append("no LICENSE file in the installed package")
sys.exit("; ".join(problems) if problems else 0)
EOF
package=$(dirname "$where")
for file in "$package"/*.so*; do
  for path in $(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' | tr : ' '); do
    case $path in
      '$ORIGIN'*) ;;
      *) echo "${file#"$work"/} has the run path $path" >&2; exit 1 ;;
    esac
  done
done
echo "check python package metadata and run paths: passed"

# The type stub agrees with the installed module.
MYPY_CACHE_DIR="$work/mypy-cache" env -u PYTHONPATH "$work/venv/bin/python" -m mypy.stubtest tallow11
echo "check python stubs: passed"

env -u PYTHONPATH "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$src/python/tests"
echo "check python tests on the installed package: passed"
