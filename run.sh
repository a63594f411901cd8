#!/usr/bin/env bash
# Builds the game and plays it in a window. Installs missing Debian packages
# first (it says which). Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh build
mkdir -p build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ > build/release.configure.log 2>&1 \
    || { cat build/release.configure.log; exit 1; }
cmake --build build/release --target marzipanville -j "$(nproc)"
exec build/release/marzipanville --assets "$PWD/assets" "$@"
