#!/usr/bin/env bash
# Imports every GeoStudio file that GeoStudio itself wrote, kept outside the project in the shared
# data folder (../shared/data/gsz beside the source tree, or TARVELO_REAL_GSZ_DIR), through the
# window-free reader, and fails when one is refused as a whole. The test also runs GeoStudio's own
# critical circles of the reinforced example, and a window test imports that example through the
# window and searches it with F5. Skips when there are no such files.
# TARVELO_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
real_dir=${TARVELO_REAL_GSZ_DIR:-../shared/data/gsz}
if ! compgen -G "$real_dir/*.gsz" > /dev/null; then
  echo "check-real-gsz: no .gsz files in $real_dir; skipped"
  exit 0
fi
build_dir=${TARVELO_BUILD_DIR:-build}
cmake --build "$build_dir" -j "${TARVELO_JOBS:-$(nproc)}" --target gsz_tst_gszrealfiles app_tst_anchoredexample
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
TARVELO_REAL_GSZ_DIR=$(cd "$real_dir" && pwd) HOME="$test_home" XDG_CONFIG_HOME="$test_home/.config" \
  XDG_DATA_HOME="$test_home/.local/share" QT_QPA_PLATFORM=offscreen \
  ctest --test-dir "$build_dir" --output-on-failure -R '^(gsz_tst_gszrealfiles|app_tst_anchoredexample)$'
