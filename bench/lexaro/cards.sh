#!/usr/bin/env bash
# Lexaro's card against the peer's article view; see cards.py for what is measured.
# Usage: bench/lexaro/cards.sh [--bin build/bin] [--waitmap build/bench/waitmap]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh bench >/dev/null
exec xvfb-run -a -s '-screen 0 1280x1024x24' python3 bench/lexaro/cards.py "$@"
