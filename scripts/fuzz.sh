#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build in parallel, each from its seeds in
# fuzz/corpus/NAME when there are any. Fails when any target finds a fault; the finding
# and the target's log are left in fuzz-findings/.
#   scripts/fuzz.sh [BUILD_DIR]                 $TALLOW_FUZZ_SECONDS (default 30) a target;
#                                               what it finds beyond the seeds is dropped
#   scripts/fuzz.sh --minutes N [BUILD_DIR]     N minutes a target, growing a work corpus in
#                                               fuzz-work/NAME; then each seed corpus is
#                                               replaced by the minimized union of both
#                                               (-merge=1), ready to commit
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=""
if [ "${1:-}" = "--minutes" ]; then
  minutes=${2:?--minutes needs a number}
  shift 2
fi
dir=${1:-build-fuzz}
seconds=${TALLOW_FUZZ_SECONDS:-30}
[ -n "$minutes" ] && seconds=$((minutes * 60))
mkdir -p fuzz-findings
targets=("$dir"/fuzz/*_fuzz)
[ -x "${targets[0]}" ] || { echo "no fuzz targets in $dir/fuzz" >&2; exit 1; }

pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  if [ -n "$minutes" ]; then
    work="fuzz-work/$name"
    mkdir -p "$work"
  else
    work=$(mktemp -d)
  fi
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
[ "$failed" -eq 0 ] || exit 1
[ -n "$minutes" ] || exit 0

# Minimize: the smallest set of inputs, from the seeds and the work corpus, that reaches
# all the coverage either reaches.
for target in "${targets[@]}"; do
  name=$(basename "$target")
  merged=$(mktemp -d)
  inputs=("fuzz-work/$name")
  [ -d "fuzz/corpus/$name" ] && inputs+=("fuzz/corpus/$name")
  "$target" -merge=1 -rss_limit_mb=2048 "$merged" "${inputs[@]}" >"fuzz-findings/$name-merge.log" 2>&1
  rm -rf "fuzz/corpus/$name"
  mkdir -p fuzz/corpus
  mv "$merged" "fuzz/corpus/$name"
  chmod 755 "fuzz/corpus/$name"
  echo "corpus $name: $(find "fuzz/corpus/$name" -type f | wc -l) inputs"
done
echo "commit the corpora with: git add fuzz/corpus"
