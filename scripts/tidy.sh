#!/usr/bin/env bash
# clang-tidy over the program's own sources with the checks of .clang-tidy, every warning an error.
# Usage: scripts/tidy.sh BUILD_DIR   (a build configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
mapfile -t sources < <(git ls-files 'src/*.cpp')
"$tidy" -quiet -p "$build" -j 2 "${sources[@]}" >"$build/tidy.log" 2>&1 || {
    grep -E 'warning:|error:' -A3 "$build/tidy.log" | head -80
    echo "clang-tidy fann fel (hela loggen: $build/tidy.log)"
    exit 1
}
