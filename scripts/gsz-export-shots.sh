#!/usr/bin/env bash
# Screenshots of the GeoStudio 2012 export for a person to look at (not a test): the project of
# tests/data/gsz/two_analyses.tvlp (two cases read from a GeoStudio file: layers, a water table, a
# live load, an anchor, a seismic load; a grid and an entry-exit search) opened, its first case
# cloned and set to ru, then File > Export > GeoStudio 2012 to exported.gsz in the output folder,
# and the export-notes window, which lists the ru case as not written.
# Usage: scripts/gsz-export-shots.sh [build-dir] [out-dir]. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=gsz-export-shots
source scripts/xvfb-session.sh
out_dir=$(cd "$out_dir" && pwd)
project="$out_dir/two_analyses.tvlp"
cp tests/data/gsz/two_analyses.tvlp "$project"
rm -f "$out_dir/exported.gsz"
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }
# No window manager runs: buttons are pressed with the mouse (positions of the window at 1400 x 900).
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.8; }

press 800 460
xdotool key ctrl+o
sleep 1.5
xdotool type --delay 10 "$project"
xdotool key Return
sleep 2.5
# The cases card's Clone button, the Water step, and its "ru" condition.
press 1140 143
press 34 165
press 332 172
shoot gsz-export-ru-case

# File, Export, then "GeoStudio 2012 (*.gsz)...": the dialog proposes two_analyses.gsz in the
# project's folder; the name is typed without its suffix, which the dialog adds.
press 20 8
xdotool mousemove 51 210
sleep 0.8
xdotool mousemove 380 210
sleep 0.3
press 420 210
press 680 561
xdotool key ctrl+a BackSpace
xdotool type --delay 30 "exported"
sleep 0.5
xdotool key Return
sleep 3
shoot gsz-export-notes
ls -l "$out_dir/exported.gsz"

# Enter closes the notes window (Close has the focus); the window is on the ru case still.
xdotool key Return
sleep 1
shoot gsz-export-done
