#!/usr/bin/env bash
# Regenerates the whole asset tree from tools/assetgen/manifest.txt:
#   tools/assetgen/generate.sh
# builds the generator, draws every picture, speaks and synthesises every sound, writes the
# particle definitions, the shader and the UI documents into a scratch tree, checks that the
# tree holds exactly the manifest's files, and only then replaces assets/. The pictures of the
# test promotion site (tools/assetgen/promo.txt) are copied into tests/promo-site/.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
gen="$repo/tools/assetgen"
build="$repo/build-assetgen"
stage="$build/out"
jobs="${ASSETGEN_JOBS:-4}"

for tool in cmake ninja pkg-config espeak-ng sox lame; do
    command -v "$tool" >/dev/null || { echo "generate.sh: '$tool' is missing; run tools/install-deps.sh assets" >&2; exit 2; }
done
pkg-config --exists cairo || { echo "generate.sh: cairo development files are missing; run tools/install-deps.sh assets" >&2; exit 2; }

cmake -S "$gen" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null

rm -rf "$stage"
mkdir -p "$stage/assets" "$stage/promo-site"
"$build/assetgen" --manifest "$gen/manifest.txt" --out "$stage/assets" \
    --promo "$gen/promo.txt" --promo-out "$stage/promo-site" --jobs "$jobs"

# The manifest's paths, one per line: first '|' field, trimmed, comments and blank lines skipped.
manifest_paths() {
    sed -e 's/#.*$//' -e '/^[[:space:]]*$/d' "$1" | cut -d'|' -f1 | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' | LC_ALL=C sort
}
tree_paths() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# Every manifest line has its file, and the tree holds nothing else.
check_tree() {
    local manifest="$1" root="$2" label="$3" missing extra
    missing="$(LC_ALL=C comm -23 <(manifest_paths "$manifest") <(tree_paths "$root"))"
    extra="$(LC_ALL=C comm -13 <(manifest_paths "$manifest") <(tree_paths "$root"))"
    if [ -n "$missing" ] || [ -n "$extra" ]; then
        [ -n "$missing" ] && printf 'generate.sh: %s: missing from the tree:\n%s\n' "$label" "$missing" >&2
        [ -n "$extra" ] && printf 'generate.sh: %s: not in the manifest:\n%s\n' "$label" "$extra" >&2
        return 1
    fi
}
check_tree "$gen/manifest.txt" "$stage/assets" "assets"
check_tree "$gen/promo.txt" "$stage/promo-site" "promotion pictures"

rm -rf "$repo/assets"
cp -a "$stage/assets" "$repo/assets"
mkdir -p "$repo/tests/promo-site"
(cd "$stage/promo-site" && find . -type f -print0 | xargs -0 -I{} cp "{}" "$repo/tests/promo-site/{}")
check_tree "$gen/manifest.txt" "$repo/assets" "assets"

pictures_kb=$(find "$repo/assets" -name '*.png' -print0 | du -ck --files0-from=- | tail -1 | cut -f1)
sounds_kb=$(find "$repo/assets" -name '*.mp3' -print0 | du -ck --files0-from=- | tail -1 | cut -f1)
echo "generate.sh: assets/ holds $(manifest_paths "$gen/manifest.txt" | wc -l) files:" \
     "$(find "$repo/assets" -name '*.png' | wc -l) pictures (${pictures_kb} KiB)," \
     "$(find "$repo/assets" -name '*.mp3' | wc -l) sounds (${sounds_kb} KiB)"
