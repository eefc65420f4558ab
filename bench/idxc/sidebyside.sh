#!/usr/bin/env bash
# Side-by-side figures of lookup, sdcv and dictd on gcide and mueller7; see
# sidebyside.py for what is measured and how.
# Usage: bench/idxc/sidebyside.sh [--bin build/bin] [--runs 3] [--dicts gcide,mueller7]
set -eu
cd "$(dirname "$0")/../.."
scripts/deps.sh bench >/dev/null
exec python3 bench/idxc/sidebyside.py "$@"
