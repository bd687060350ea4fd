#!/usr/bin/env bash
# Pictures of the compare-cases dialog for a person to look at (not a test): the dialog of the
# case-card tests' three cases with results and one not run, its graph and its data tab.
# Usage: scripts/compare-cases-shots.sh [build-dir] [out-dir]   (needs xvfb-run)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=$(realpath -m "${2:-screenshots}")
mkdir -p "$out_dir"
program="$build_dir/tests/results_tst_casecards"
[ -x "$program" ] || { echo "compare-cases-shots: build results_tst_casecards first ($program)"; exit 1; }
# A private home: the pictures show the default preferences, and the user's are never touched.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" TARVELO_SHOT_DIR="$out_dir" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$program" compareThreeCases
ls "$out_dir"/compare-cases-*.png
