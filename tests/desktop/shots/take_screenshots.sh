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
  # A script may ask for another window size with a "# size: WxH" line.
  size="$(sed -n 's/^# size: *\([0-9]*x[0-9]*\).*/\1/p' "$script" | head -n 1)"
  size="${size:-1280x720}"
  xvfb-run -a -s "-screen 0 ${size}x24" "$build/zevrando" --window --size "$size" --script "$script" --no-browser \
    --no-vsync --data-dir "$data" --screenshot "$out/$name.png" | grep "screenshot written"
  rm -rf "$data"
done
