#!/usr/bin/env bash
# The main job: builds the library and shows it at work on the bundled example file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
"${TALLOW_BUILD_DIR:-build}"/examples/fields_example examples/planets.csv
