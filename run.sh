#!/usr/bin/env bash
# Installs what is missing, builds, compiles the real dictionaries and starts Lexaro on
# them. Without a display it shows what the engine finds for a sample word instead.
set -eu
cd "$(dirname "$0")"

echo "== installing what is missing"
scripts/deps.sh run

echo "== building (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
scripts/dicts.sh build/bin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so Lexaro is not started; build/bin/lookup house gives:"
  build/bin/lookup --limit 10 house
  exit 0
fi
echo "== starting Lexaro"
exec build/bin/Lexaro "$@"
