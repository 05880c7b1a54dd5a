#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build in build/ and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/;
# and builds the Release build type in build-release/ and, where clang++ is
# installed, a clang++ build in build-clang/ (no tests run in those two).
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

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build-release -j"$jobs"

if command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DQX_WERROR=ON -DBUILD_TESTING=ON >/dev/null
  cmake --build build-clang -j"$jobs"
fi
