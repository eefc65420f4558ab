#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ file is not as clang-format (the root
# .clang-format) would write it. Usage: scripts/checkformat.sh [--fix]
set -eu
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "not formatted (run scripts/checkformat.sh --fix):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "format: ${#files[@]} files as clang-format writes them"
