#!/usr/bin/env bash
# Installs what matchdesk needs on Debian 12, builds it, and then either starts it on the installed
# data directory ("run") or runs every test ("test").
set -euo pipefail

mode="${1:-run}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MATCHDESK_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-translations-l10n qt6-charts-dev libqt6opengl6-dev libgl-dev
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev sqlite3 libicu-dev libopencc-dev opencc libsodium-dev libgsf-1-dev zlib1g-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei fonts-hanazono poppler-utils xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc)"
# The test run first checks that no #include crosses the layers the wrong way.
if [ "$mode" = test ]; then
  bash "$here/scripts/check_layers.sh" "$here"
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "$mode" = run ]; then
  cmake --build "$build" -j "$jobs" --target matchdesk report_editor_app
else
  cmake --build "$build" -j "$jobs"
fi

case "$mode" in
  run)
    data="${MATCHDESK_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/matchdesk/data}"
    if [ ! -e "$data/数据库.edb" ]; then
      mkdir -p "$(dirname "$data")"
      "$build/bin/matchdesk" --install-data "$data"
      echo "matchdesk: a fresh data directory was installed in $data"
    fi
    echo "matchdesk: starting in $data"
    cd "$data"
    exec "$build/bin/matchdesk"
    ;;
  test)
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
