#!/usr/bin/env bash
# Takes the README's pictures (docs/screenshots/*.png) by playing each script of this folder in
# the game's window under a virtual display, and keeping its last frame.
# Usage: tests/desktop/shots/take_screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/../../.."
build="${1:-build/release}"
out=docs/screenshots
mkdir -p "$out"
for script in tests/desktop/shots/*.scn; do
  name="$(basename "$script" .scn)"
  data="$(mktemp -d)"
  xvfb-run -a -s "-screen 0 1280x720x24" "$build/zevrando" --window --script "$script" --no-browser \
    --no-vsync --data-dir "$data" --screenshot "$out/$name.png" | grep "screenshot written"
  rm -rf "$data"
done
