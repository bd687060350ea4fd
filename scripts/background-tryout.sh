#!/usr/bin/env bash
# Tries the background drawing as a new user would, and keeps screenshots for a person to look at
# (not a test): File > Import > Background image, Open... an A4 PDF slope drawing with a 10 m grid,
# pick three line ends of the grid (snapped), type their coordinates, Fit, trace a region on the
# drawing's line ends, save, start a new project and open the saved one again.
# Usage: scripts/background-tryout.sh [build-dir] [out-dir]
# Needs xvfb, xdotool, imagemagick and python3-cairo (the system python3).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=background-tryout
source scripts/xvfb-session.sh
/usr/bin/python3 scripts/background-drawing.py "$home/slope.pdf"
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }
at() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.5; }
# Without a window manager the X focus does not follow clicks: give it to the window typed into.
typeInto() { xdotool windowfocus "$1" 2>/dev/null || true; sleep 0.2; }

# File > Import > Background image (trace a drawing)...
at 20 8
at 60 188
xdotool mousemove 200 188
at 470 254
sleep 0.5
dialog=$(xdotool search --onlyvisible --name "^Background image$" | head -1)
xdotool windowmove "$dialog" 1040 80
sleep 0.5

# Open... the drawing: it comes in view whole, not yet placed.
at 1479 102
sleep 1
xdotool mousemove 685 561 click --repeat 3 1
xdotool type --delay 20 "$home/slope.pdf"
xdotool key Return
sleep 3
shoot background-opened

# Pick on drawing: three ends of the grid's lines, each followed by its x and y typed into the row.
# With the window at 1400 x 900 the page fills the plot's height: the grid's left edge is at pixel
# 566, its right edge at 963, its top at 260 and its bottom at 696, 3.96 pixels a metre.
at 1128 452
pick() {
  at "$1" "$2"
  typeInto "$dialog"
  xdotool mousemove 1401 "$3" click --repeat 2 --delay 80 1
  sleep 0.3
  xdotool type --delay 30 "$4"
  xdotool key Tab
  sleep 0.2
  xdotool type --delay 30 "$5"
  xdotool key Return
  sleep 0.4
}
pick 566 657 296 0 10
pick 963 696 325 100 0
pick 566 260 354 0 110
at 1575 452 # Fit
sleep 0.5
shoot background-fitted

# Close the tool window and trace a region on the drawing's line ends (the view shows the section at
# its default 8.21 pixels a metre, the origin at pixel 475.5, 679.6).
at 1564 516
typeInto "$window"
at 700 200
xdotool key r
sleep 0.4
for p in "475 680" "968 680" "968 351" "804 351" "640 515" "475 515"; do
  # shellcheck disable=SC2086
  at $p
done
xdotool key Return
sleep 0.8
shoot background-traced

# Save, start afresh, open the saved project again: the drawing comes back placed.
typeInto "$window"
xdotool key ctrl+s
sleep 1.5
xdotool mousemove 684 561 click --repeat 3 1
xdotool type --delay 20 "$home/dam.tvlp"
xdotool key Return
sleep 1.5
typeInto "$window"
xdotool key ctrl+n
sleep 1.5
typeInto "$window"
xdotool key ctrl+o
sleep 1.5
xdotool mousemove 684 561 click 1
xdotool type --delay 20 "$home/dam.tvlp"
xdotool key Return
sleep 2
shoot background-reopened
