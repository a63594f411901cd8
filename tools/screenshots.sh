#!/usr/bin/env bash
# Plays the whole game headless and takes a picture of every stage marked in
# the playthrough replay with a comment line of the form
#     # screen: NAME  What the picture shows
# The pictures land in docs/screens/NAME.png (480 x 320, drawn at that size,
# not scaled down afterwards), and docs/screens/README.md lists them all with
# their lines. Builds the game first when it is not built.
#   tools/screenshots.sh [SCRIPT [RUNNER OPTIONS...]]
set -euo pipefail
cd "$(dirname "$0")/.."
script=${1:-tests/replays/playthrough.txt}
shift || true
extra=("$@")
out=docs/screens
game=build/release/marzipanville
if [[ ! -x $game ]]; then
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ > /dev/null
    cmake --build build/release --target marzipanville -j "$(nproc)"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# Each marker becomes a capture at that point of the play, and a line of the index.
awk -v out="$PWD/$out" -v index_file="$work/index" '
    /^# screen: / {
        name = $3; line = $0; sub(/^# screen: [^ ]+ */, "", line)
        print "capture " out "/" name ".png"
        printf "| %s | ![%s](%s.png) |\n", line, name, name >> index_file
        next
    }
    { print }
' "$script" > "$work/script.txt"
[[ -s $work/index ]] || { echo "screenshots.sh: no '# screen:' lines in $script" >&2; exit 1; }
rm -f "$out"/*.png
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --size 480x320 --seed 1 \
    --assets "$PWD/assets" --data "$work/data" --script "$work/script.txt" --trace "$work/trace.jsonl" "${extra[@]}"
{
    echo "# The game, stage by stage"
    echo
    echo "Taken by \`tools/screenshots.sh\` from \`$script\`, headless at 480 x 320."
    echo
    echo "| stage | picture |"
    echo "|---|---|"
    cat "$work/index"
} > "$out/README.md"
echo "screenshots.sh: $(ls "$out"/*.png | wc -l) pictures in $out"
