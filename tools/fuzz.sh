#!/usr/bin/env bash
# Builds the fuzz targets with clang++ and libFuzzer in build-fuzz/ and runs
# every one of them, each on a working copy of its seed corpus
# (tests/fuzz/<target>/; what a run adds stays in build-fuzz/corpus/).
#
#   tools/fuzz.sh [SECONDS]   each target for SECONDS (default 60)
#   tools/fuzz.sh --runs N    each target for N executions in all
#
# The executions are spread over QX_FUZZ_WORKERS processes (default: the
# machine's cores, at most 8); QX_FUZZ_TARGETS="a b" runs only those targets. A finding is kept in build-fuzz/findings/ and
# makes the script fail; once fixed, copy it into the target's seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --fuzz

seconds=60
runs=
if [ "${1:-}" = "--runs" ]; then
  runs=${2:?--runs needs a number}
elif [ -n "${1:-}" ]; then
  seconds=$1
fi
cores=$(nproc 2>/dev/null || echo 2)
workers=${QX_FUZZ_WORKERS:-$((cores < 8 ? cores : 8))}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=${QX_FUZZ_TARGETS:-$(cd tests/fuzz && for f in *_fuzz.cpp; do echo "${f%_fuzz.cpp}"; done)}
ASAN_OPTIONS=detect_leaks=0 cmake --build build-fuzz -j"$workers" --target $(for t in $targets; do echo "qxfuzz-$t"; done)

# The program file and the help file are read whole, and both are larger
# than libFuzzer's default input.
max_len() {
  case $1 in
    program_file) echo 8448 ;;
    help_file) echo 12288 ;;
    *) echo 4096 ;;
  esac
}

# The targets that read files write each input to a scratch folder: in
# memory where the machine has a tmpfs for it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

root=$PWD
failed=()
mkdir -p build-fuzz/findings
for target in $targets; do
  corpus=build-fuzz/corpus/$target
  logs=build-fuzz/logs/$target
  mkdir -p "$corpus" "$logs"
  cp -n tests/fuzz/"$target"/* "$corpus"/ 2>/dev/null || true
  limit=(-max_total_time="$seconds")
  [ -n "$runs" ] && limit=(-runs=$(((runs + workers - 1) / workers)))
  rm -f "$logs"/fuzz-*.log
  echo "== $target"
  found_before=$(ls build-fuzz/findings/ | grep -c "^$target-" || true)
  status=0
  (cd "$logs" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$root/build-fuzz/qxfuzz-$target" -jobs="$workers" -workers="$workers" "${limit[@]}" \
    -max_len="$(max_len "$target")" -artifact_prefix="$root/build-fuzz/findings/$target-" \
    "$root/$corpus" >/dev/null 2>&1) || status=$?
  done_runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^Done \([0-9]*\) runs.*/\1/p' | awk '{s += $1} END {print s + 0}')
  echo "   $done_runs executions in $workers processes"
  found_after=$(ls build-fuzz/findings/ | grep -c "^$target-" || true)
  if [ "$status" -ne 0 ] || [ "$found_after" -ne "$found_before" ]; then
    echo "   FINDING: see build-fuzz/findings/ and $logs/"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
echo "No findings."
