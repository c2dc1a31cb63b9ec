#!/usr/bin/env bash
# Configures and builds the project in build/ (or $TALLOW_BUILD_DIR), after checking its
# packages. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=${TALLOW_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir"
