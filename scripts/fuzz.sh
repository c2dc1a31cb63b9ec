#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for $TALLOW_FUZZ_SECONDS seconds (default 30),
# several at a time, each from its seed corpus in fuzz/corpus/NAME when there is one.
# Fails when any target finds a fault; the finding is left in fuzz-findings/.
#   scripts/fuzz.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}
seconds=${TALLOW_FUZZ_SECONDS:-30}
mkdir -p fuzz-findings
targets=("$dir"/fuzz/*_fuzz)
[ -x "${targets[0]}" ] || { echo "no fuzz targets in $dir/fuzz" >&2; exit 1; }

pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz-findings/$name-" "$work" "${seeds[@]}" >"fuzz-findings/$name.log" 2>&1 &
  pids+=("$!:$name")
done

failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then
    echo "fuzz $name: clean ($(grep -o 'Done [0-9]* runs' "fuzz-findings/$name.log" | tail -1))"
  else
    echo "fuzz $name: FAILED" >&2
    tail -40 "fuzz-findings/$name.log" >&2
    failed=1
  fi
done
exit $failed
