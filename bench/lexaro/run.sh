#!/usr/bin/env bash
# Start-up time and memory of Lexaro and of the desktop peer, in one Xvfb server.
# Usage: bench/lexaro/run.sh [--bin build/bin] [--runs 7] [--settle 2]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh bench
if [ ! -x build/bench/waitmap ]; then
  cmake --build build --target waitmap
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" python3 bench/lexaro/startup.py "$@"
