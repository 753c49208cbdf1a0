#!/usr/bin/env bash
# Looks at matchdesk as a person would: a data directory with generated members, the program under Xvfb,
# the administrator logged in, and a screenshot of the main window.
# Usage: scripts/screenshot.sh [OUT.png] [COUNT]   (needs xvfb, imagemagick and xdotool)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MATCHDESK_BUILD_DIR:-$here/build}"
out="$(realpath -m "${1:-main-window.png}")"
count="${2:-300}"
cmake --build "$build" --target matchdesk make_sample_data >/dev/null
data="$(mktemp -d)/data"
"$build/bin/make_sample_data" "$data" "$count"
cd "$data"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  '$build/bin/matchdesk' 2>/dev/null &
  sleep 6
  xdotool mousemove 690 413 click 1; sleep 0.5
  xdotool type --delay 50 574; xdotool key Return; sleep 4
  # The list shows what 查询库 kept; choosing a category and then the root fills it from the tree.
  xdotool mousemove 95 160 click 1; sleep 1; xdotool mousemove 80 106 click 1; sleep 2
  import -window root '$out'
  kill %1"
echo "screenshot: $out"
