#!/usr/bin/env bash
# The logic and the command line under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of their own (build-asan),
# then every fuzz target for FUZZ_SECONDS seconds (30 here). Not part of
# .ci/run: a second full build and the slower run under the sanitizers do
# not fit beside the normal suite in CI's time; run it before a merge that
# touches the engine, the files or the cipher.
#   bash scripts/sanitize.sh           the core and command-line tests, then fuzzing
#   bash scripts/sanitize.sh -L ui     other ctest arguments instead of the labels
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFARQ_BUILD_BENCH=OFF -DFARQ_TESTS_WITHOUT_FSYNC=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan -j"$(nproc)"

# Leak detection is off: the engine keeps allocations until the process ends,
# and those are not ours to judge.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ $# -gt 0 ]; then
  labels=("$@")
else
  labels=(-L "core|process")
fi
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)" "${labels[@]}"

FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash scripts/fuzz.sh
