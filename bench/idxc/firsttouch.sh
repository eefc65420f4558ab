#!/usr/bin/env bash
# First-pass and cold-cache figures of lookup, sdcv and dictd on gcide and mueller7;
# see firsttouch.py for what is measured and how.
# Usage: bench/idxc/firsttouch.sh [--bin build/bin] [--runs 5] [--cold 15] [--dicts gcide,mueller7]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh bench >/dev/null
exec python3 bench/idxc/firsttouch.py "$@"
