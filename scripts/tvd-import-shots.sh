#!/usr/bin/env bash
# Screenshots of the legacy import for a person to look at (not a test): File > Import > Tarvelo
# 2.0 with tests/data/import/bank.tvd (three soils, a lens, a water line, a strip load, seismic
# coefficients), the grouped notes, the analysis run, and one Undo.
# Usage: scripts/tvd-import-shots.sh [build-dir] [out-dir]. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=tvd-import-shots
source scripts/xvfb-session.sh
fixture="$PWD/tests/data/import/bank.tvd"
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }

# No window manager runs, so the menus are opened with the mouse: File, Import, then "Tarvelo 2.0
# (.tvd)..." (positions of the window at 1400 x 900), and the file's name typed into the dialog.
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.8; }
press 20 8
xdotool mousemove 51 188
sleep 0.8
xdotool mousemove 380 188
sleep 0.3
press 410 210
xdotool type --delay 15 "$fixture"
xdotool key Return
sleep 2.5
shoot tvd-imported-with-notes

# The notes window closed by its Close button (the window centres it over the main window), the
# analysis run (F5), then Undo twice: the run's step and the import's.
press 1036 666
press 900 500
xdotool key F5
sleep 8
shoot tvd-imported-analysed
press 900 300
xdotool key ctrl+z
sleep 1
xdotool key ctrl+z
sleep 1.5
shoot tvd-import-undone
