#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (engine and window layer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${TARVELO_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVELO_BUILD_GUI=ON
cmake --build "$build_dir"
export QT_QPA_PLATFORM=offscreen
# Tests keep their settings and files in a private home, never the user's own.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" XDG_DATA_HOME="$test_home/.local/share" \
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
