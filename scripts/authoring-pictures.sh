#!/usr/bin/env bash
# Draws the pictures of the authoring guide (docs/authoring.md) from its
# sources in docs/authoring/, with the rvx given:
#
#   scripts/authoring-pictures.sh build/app/rvx [FOLDER]
#
# FOLDER is where the pictures go, docs/images by default. The sources are
# built, rendered and mapped in a scratch folder under their own names, so
# that what the pictures say of them (the names in a map's legend) is the
# same on every machine; the palette is the one rvx palette writes. The test
# AuthoringGuide.PicturesAreWhatTheToolsDrawToday runs this into a scratch
# folder and compares every picture with the one in docs/images byte for byte.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 RVX [FOLDER]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
rvx=$(realpath "$1")
out=$(realpath "${2:-$top/docs/images}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top"/docs/authoring/*.world "$top"/docs/authoring/*.walk "$work"
cd "$work"

"$rvx" palette -o grad.pal >/dev/null
for world in *.world; do
  "$rvx" build "$world" -o "${world%.world}.rvx" >/dev/null 2>&1 ||
    { "$rvx" build "$world" -o "${world%.world}.rvx"; exit 1; }
done

picture() {  # NAME, then rvx's words
  local name=$1
  shift
  "$rvx" "$@" --palette grad.pal -o "$out/authoring-$name.png" >/dev/null
}

picture hall-map map hall.world
picture hall-view render hall.rvx
picture alcove-map map alcove.world
picture alcove-view render alcove.rvx
picture cellar-map map cellar.world --trace cellar.walk
picture cellar-door render cellar.rvx --view 40,48,320,1
picture cellar-up render cellar.rvx --view 40,100,960,4
picture tall-view render tall.rvx
picture mistake-map map mistake.world --trace cellar.walk
