#!/usr/bin/env bash
# Builds the fuzz harnesses with clang and libFuzzer and runs each for a given time on the
# seed corpora made from the sample installation.
#
#   tests/fuzz/run-fuzzers.sh <seconds> [harness...]
#
# Harnesses: pod_reader dbt_parser database list_file csv_dex (all when none is named). Each runs in
# turn for <seconds>, keeping what it learns in $FUZZ_BUILD_DIR/corpus/<harness> and what it
# finds in $FUZZ_BUILD_DIR/findings/<harness>/ (copy a finding into regressions/<harness>/ once
# it is fixed). The build directory is build-fuzz unless FUZZ_BUILD_DIR says otherwise; a unit
# that runs longer than FUZZ_TIMEOUT seconds (10) counts as a hang; FUZZ_CXX names the compiler
# (clang++, else clang++-14). Needs clang and its libFuzzer runtime (Debian: clang-14 and
# libclang-rt-14-dev). Prints each harness's final figures and exits non-zero when any harness
# found something.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds> [pod_reader|dbt_parser|database|list_file|csv_dex...]" >&2
  exit 2
fi
seconds=$1
shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(pod_reader dbt_parser database list_file csv_dex)

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$source_dir/build-fuzz}
timeout_seconds=${FUZZ_TIMEOUT:-10}

compiler=${FUZZ_CXX:-}
if [ -z "$compiler" ]; then
  if command -v clang++ >/dev/null; then compiler=clang++; else compiler=clang++-14; fi
fi
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$compiler" -DKALVORETH_FUZZ=ON -DKALVORETH_BENCHMARKS=OFF >/dev/null
targets=(make-fuzz-seeds)
for harness in "${harnesses[@]}"; do targets+=("fuzz_$harness"); done
cmake --build "$build_dir" -j2 --target "${targets[@]}"

seeds=$build_dir/seeds
"$build_dir/tests/fuzz/make-fuzz-seeds" "$seeds"

failed=()
summary=()
for harness in "${harnesses[@]}"; do
  corpus=$build_dir/corpus/$harness
  findings=$build_dir/findings/$harness
  log=$build_dir/fuzz-$harness.log
  mkdir -p "$corpus" "$findings"
  echo "== $harness: ${seconds}s, log $log"
  status=0
  # The first directory receives what the run learns; the seeds and kept findings are read.
  inputs=("$corpus" "$seeds/$harness")
  [ -d "$source_dir/tests/fuzz/regressions/$harness" ] && inputs+=("$source_dir/tests/fuzz/regressions/$harness")
  "$build_dir/tests/fuzz/fuzz_$harness" "${inputs[@]}" \
    -max_total_time="$seconds" -timeout="$timeout_seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  done_line=$(grep -aE '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  executions=$(grep -aE '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
  summary+=("$harness: status $status, executions ${executions:-?}, ${done_line:-no DONE line}")
  if [ "$status" -ne 0 ]; then
    failed+=("$harness")
    tail -n 40 "$log"
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (see $build_dir/findings/)" >&2
  exit 1
fi
