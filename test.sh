#!/usr/bin/env bash
# Installs what is missing, builds everything twice and runs every test:
#   build/      the ordinary build (GCC), all tests
#   build-san/  clang with AddressSanitizer + UndefinedBehaviorSanitizer, all tests
#               again, and the fuzzers for a bounded time
set -eu
cd "$(dirname "$0")"
jobs=$(nproc)

echo "== installing what is missing"
scripts/deps.sh test

echo "== checking the format"
scripts/checkformat.sh

echo "== building (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

echo "== running the tests (build/)"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== building with sanitizers and fuzzers (build-san/)"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLEXARO_SANITIZE=ON -DLEXARO_FUZZ=ON -DLEXARO_BENCH=OFF
cmake --build build-san -j "$jobs"

echo "== running the tests and the fuzzers under the sanitizers (build-san/)"
ctest --test-dir build-san --output-on-failure -j "$jobs"
