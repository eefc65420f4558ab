#!/usr/bin/env bash
# Glancer against the peer's scan pop-up; see sidebyside.py for what is measured.
# Usage: bench/glancer/sidebyside.sh [--bin build/bin] [--waitmap build/bench/waitmap]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh bench >/dev/null
exec xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  trayer --edge top --align right --widthtype pixel --width 120 --height 24 &
  python3 bench/glancer/sidebyside.py "$@"
  status=$?
  kill %1 2>/dev/null
  exit $status' bench "$@"
