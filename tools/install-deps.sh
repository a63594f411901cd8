#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset generator need.
# Prints what it installs; installs nothing that is already there.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev llvm pkg-config
  libsdl2-dev libsdl2-image-dev libpng-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-dejavu-core
  libsqlite3-dev libcurl4-openssl-dev libjansson-dev libplist-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Tests run the window back end under a virtual X server, bare and with a
# window manager, the host boundary in a real JVM, and the installed desktop
# entry is validated; the window suite plays keys and clicks through XTEST.
test_packages=(xvfb xauth openbox openjdk-17-jdk-headless desktop-file-utils libxtst6)
# Only regenerating the asset tree needs these.
asset_packages=(libcairo2-dev espeak-ng sox libsox-fmt-mp3 lame)

want=("${build_packages[@]}")
case "${1:-build}" in
  build) ;;
  test) want+=("${test_packages[@]}") ;;
  assets) want+=("${asset_packages[@]}") ;;
  all) want+=("${test_packages[@]}" "${asset_packages[@]}") ;;
  *) echo "usage: $0 [build|test|assets|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
