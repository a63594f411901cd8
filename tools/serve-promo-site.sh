#!/usr/bin/env bash
# Serves the sample promotion site (tests/promo-site) on 127.0.0.1:PORT, for
# playing the game against it by hand:
#   tools/serve-promo-site.sh 8123 &
#   ./run.sh --promo-server http://127.0.0.1:8123
# The two text files name their pictures by absolute address, so they are
# served from a temporary copy with the base address filled in.
set -euo pipefail

port="${1:-8123}"
if ! [[ "$port" =~ ^[0-9]+$ ]] || (( port < 1 || port > 65535 )); then
  echo "usage: $0 [PORT]   (1..65535, default 8123)" >&2
  exit 2
fi

site="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/promo-site" && pwd)"
base="http://127.0.0.1:${port}"
copy="$(mktemp -d)"
server=""
# The server goes with the script, however the script is stopped.
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$copy"' EXIT
trap 'exit 0' INT TERM

cp -R "$site/." "$copy/"
for f in quillomatic_extra/universal/back_exit.xml quillomatic_extra/universal/start_universal_landscape.txt; do
  sed "s|{{BASE}}|${base}|g" "$site/$f" > "$copy/$f"
done

echo "promotion site on ${base} (Ctrl-C stops it)"
cd "$copy"
python3 -m http.server "$port" --bind 127.0.0.1 &
server=$!
wait "$server"
