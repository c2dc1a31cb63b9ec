#!/usr/bin/env bash
# Configures and builds the project in build/ (or $TALLOW_BUILD_DIR), after checking its
# packages. Extra arguments go to cmake's configure step; $TALLOW_TARGETS, when set, names
# the only targets to build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=${TALLOW_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
read -ra targets <<<"${TALLOW_TARGETS:-}"
cmake --build "$dir" ${targets[@]:+--target "${targets[@]}"}
