#!/usr/bin/env bash
# Every test source is built and run: each tests/tst_*.cpp is listed in tests/CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
for source in tests/tst_*.cpp; do
    name=$(basename "$source" .cpp)
    if ! grep -qw "$name" tests/CMakeLists.txt; then
        echo "$source finns inte i listan över tester i tests/CMakeLists.txt"
        missing=1
    fi
done
exit $missing
