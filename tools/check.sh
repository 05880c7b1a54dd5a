#!/usr/bin/env bash
# Builds everything and runs every test three times: a normal build in build/,
# a build with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/,
# and a build with gcc's coverage instrumentation in build-coverage/, whose
# line coverage of the program's sources must be 95% or more (gcovr measures
# it); and builds the Release build type in build-release/ and, where clang++
# is installed, a clang++ build in build-clang/ (no tests run in those two).
# Compiler warnings are errors in all of them. Where clang-format is
# installed, every C++ source must follow .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

if command -v clang-format >/dev/null; then
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Line coverage. The program's sources are the files whose path, from the
# top of the tree, begins with one of the layers' folders in the filter; the
# tests (tests/), the build-time tools and benchmarks (tools/) and the files
# generated into the build folder do not count. The counters are zeroed
# before the tests run, so the figure is this run's alone.
cmake -S . -B build-coverage -DCMAKE_BUILD_TYPE=Debug -DQX_COVERAGE=ON -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-coverage -j"$jobs"
find build-coverage -name '*.gcda' -delete
ctest --test-dir build-coverage --output-on-failure -j"$jobs"
min_line_coverage=95
status=0
gcovr --root . -j"$jobs" --filter '(platform|host|terminal|userarea|console|records|script|natives|run|app)/' \
  --txt build-coverage/coverage.txt --print-summary --fail-under-line "$min_line_coverage" build-coverage || status=$?
if [ "$status" -eq 2 ]; then
  echo "check.sh: line coverage of the program's sources is below ${min_line_coverage}%;" \
    "build-coverage/coverage.txt lists the lines no test runs" >&2
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "check.sh: gcovr failed (exit status $status)" >&2
  exit "$status"
fi

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-release -j"$jobs"

if command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
  cmake --build build-clang -j"$jobs"
fi
