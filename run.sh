#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program on the sample dictionaries.
set -eu
cd "$(dirname "$0")"

echo "== installing what is missing"
scripts/deps.sh run

echo "== building (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
scripts/dicts.sh build/bin

if [ -x build/bin/Lexaro ]; then
  echo "== starting Lexaro"
  exec build/bin/Lexaro "$@"
fi
echo "built into build/bin: $(cd build/bin && ls | tr '\n' ' ')(the programs come later; nothing to start yet)"
