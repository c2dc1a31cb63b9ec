#!/usr/bin/env bash
# Builds everything (the tests, benchmarks, examples and the tool, whatever an earlier
# configuration of the same build folder chose) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh -DTALLOW_TESTS=ON -DTALLOW_BENCH=ON -DTALLOW_EXAMPLES=ON -DTALLOW_TOOL=ON "$@"
ctest --test-dir "${TALLOW_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
