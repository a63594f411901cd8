#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice: an optimised g++
# build, then a clang build with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer. Installs missing Debian packages first (it says which).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

jobs=$(nproc)
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

mkdir -p build
echo "== release build (g++) =="
run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DMZ_WERROR=ON

echo "== sanitizer build (clang, ASan + UBSan + LSan) =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sound and GL drivers keep a few allocations for the process's life.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DMZ_SANITIZE=ON -DMZ_WERROR=ON
echo "test.sh: all suites passed"
