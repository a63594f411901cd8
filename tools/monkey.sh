#!/usr/bin/env bash
# A long monkey run on the sanitizer build (build/asan, clang with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer): EVENTS
# random taps, drags, moves, back presses and named taps over every built
# scene, the exit panel's "yes" left alone, and a scene change asked for
# every 400 events that must come. Prints progress and memory every 10,000
# events; exits 0 only when the game kept navigating and no sanitizer spoke.
#   tools/monkey.sh 1000000 1
set -euo pipefail
cd "$(dirname "$0")/.."

if (( $# != 2 )) || ! [[ "$1" =~ ^[0-9]+$ && "$2" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 EVENTS SEED" >&2
    exit 2
fi

build=build/asan
mkdir -p build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DMZ_SANITIZE=ON \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target monkey

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
exec "$build/tests/monkey" "$1" "$2" "$PWD/assets"
