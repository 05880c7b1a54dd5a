#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and
# this machine lacks. Does nothing when all is there. With --fuzz, also
# clang++ and its libFuzzer runtime, which only tools/fuzz.sh needs.
set -euo pipefail

fuzz=false
[ "${1:-}" = "--fuzz" ] && fuzz=true

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v tmux >/dev/null || need+=(tmux)
pkg-config --exists ncursesw 2>/dev/null || need+=(libncurses-dev)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
# The manual page's check and the Debian package (cpack -G DEB derives the
# package's dependencies with dpkg-shlibdeps).
command -v groff >/dev/null || need+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
# The coverage gate of tools/check.sh.
command -v gcovr >/dev/null || need+=(gcovr)

$fuzz && ! command -v clang++ >/dev/null && need+=(clang)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
install() {
  echo "Installing: $*"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$@"
}

[ ${#need[@]} -eq 0 ] || install "${need[@]}"

# Whether clang++ links a fuzz target: libFuzzer comes in the compiler-rt
# package of clang's own version (libclang-rt-N-dev).
links_fuzz_target() {
  local dir
  dir=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$dir/t.cpp"
  local ok=0
  clang++ -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" 2>/dev/null || ok=1
  rm -rf "$dir"
  return $ok
}

if $fuzz && ! links_fuzz_target; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  install "libclang-rt-$major-dev"
fi
