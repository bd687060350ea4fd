#!/usr/bin/env bash
# Screenshots of File > New from dimensions for a person to look at (not a test): the dimensions
# 15, 5, 20 with a crest-to-toe height of 4 filled into the ground table, layers of 3 m and 5 m with
# their soil values, a 10 kPa surcharge without ends, a water level at 10, the surcharge's
# assumption confirmed, Import, and the analysis run. The water table should pass (17.5, 10) on the
# slope and the load should lie on the crest.
# Usage: scripts/sketch-dimensions-shots.sh [build-dir] [out-dir]. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=sketch-dimensions-shots
source scripts/xvfb-session.sh
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.6; }

# No window manager runs: File, then "New from dimensions (a sketch)..."; the dialog is centred over
# the window at 1400 x 900, so the positions below are those of its controls.
press 20 8
press 134 120
sleep 1
press 553 145
xdotool type --delay 20 "15, 5, 20"
press 880 145
xdotool key ctrl+a
xdotool type --delay 20 "4"
press 1007 145 # Fill the table

press 377 460 # the layers' Add row, twice
press 377 460
press 411 397
for cell in Fill 3 19 5 30 Clay 5 18 10 25; do
  xdotool type --delay 20 "$cell"
  xdotool key Tab
  sleep 0.2
done
press 377 577 # the surcharges' Add row
press 480 555
xdotool type --delay 20 "10"
xdotool key Return
press 377 654 # the water levels' Add row
press 518 631
xdotool type --delay 20 "WL"
xdotool key Tab
xdotool type --delay 20 "10"
xdotool key Return
sleep 0.5
shoot sketch-typed

press 979 750 # L1 confirmed
sleep 0.5
shoot sketch-confirmed
press 931 956 # Import
sleep 1.5
shoot sketch-imported

press 900 300
xdotool key F5
sleep 10
shoot sketch-analysed
