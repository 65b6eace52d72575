#!/usr/bin/env bash
# Builds the art generator and redraws every picture in assets/art, then a contact sheet
# of them in build/art_sheet.png.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target artgen -j "${JOBS:-3}"
"$build/tools/artgen/artgen" "$root/assets/art" "$@"
"$build/tools/artgen/artgen" --sheet "$root/assets/art" "$build/art_sheet.png"
echo "contact sheet: $build/art_sheet.png"
