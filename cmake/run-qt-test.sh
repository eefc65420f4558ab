#!/bin/sh
# Runs a Qt Test program the way CTest wants it.
# Usage: run-qt-test.sh offscreen|xvfb <program directory> <test program> [arguments]
set -e
display=$1
bindir=$2
shift 2
export LD_LIBRARY_PATH="$bindir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
# The browser engine refuses to run its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ "$display" = xvfb ]; then
  unset QT_QPA_PLATFORM
  # -noreset: the server stays as it is when its last client leaves, so tests that connect
  # and disconnect in turn do not meet a server in the middle of its reset.
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
fi
export QT_QPA_PLATFORM=offscreen
exec "$@"
