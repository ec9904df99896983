#!/usr/bin/env bash
# Runs both fuzz targets under ASan and UBSan: first every kept regression
# input once, then each target for a bounded time from its seeds. A crash,
# a hang (-timeout), a leak, too much memory (-rss_limit_mb) or a sanitizer
# report stops the run with a non-zero status; the input that caused it is
# left in <build>/fuzz-artifacts/ (keep it under fuzz/regressions/<target>/
# once fixed).
#   fuzz/run.sh [build-dir]        FUZZ_SECONDS=60 per target by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
artifacts="$build/fuzz-artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

limits=(-rss_limit_mb=2048 -timeout=10 -artifact_prefix="$artifacts/")

run() {  # target, seed folders...
  local target=$1; shift
  local exe="$build/fuzz/fuzz_$target"
  local kept=(fuzz/regressions/"$target"/*)
  if [ -e "${kept[0]}" ]; then
    echo "== fuzz_$target: ${#kept[@]} kept regression inputs"
    "$exe" "${limits[@]}" "${kept[@]}"
  fi
  echo "== fuzz_$target: ${seconds} s from the seeds"
  mkdir -p "$work/$target"
  "$exe" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -dict="fuzz/$target.dict" "$work/$target" "$@" 2> >(grep -v '^encoding error' >&2 || true)
}

run parse tests/data/corpus/spool
run params fuzz/seeds/params
echo "fuzzing: no finding"
