#!/usr/bin/env bash
# Screenshots of the window for a person to look at (not a test): the empty window at 1400 x 900
# and 1024 x 700, and a three-layer slope drawn with the mouse as a user would, with the region
# tool, grid snap on. Usage: scripts/screenshots.sh [build-dir] [out-dir]
# Needs xvfb, xdotool and imagemagick (apt-get install xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=screenshots
source scripts/xvfb-session.sh
start_session

shoot() { import -window "$window" "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }

xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1
shoot window-1400x900
xdotool windowsize --sync "$window" 1024 700
sleep 1
shoot window-1024x700
xdotool windowsize --sync "$window" 1400 900
sleep 1

# The default view of an empty project at 1400 x 900 puts the origin at window pixel (475.5, 679.6)
# with 8.21 pixels a metre (read off the first picture); auto zoom is off, so the view stays put
# while drawing and a click lands on the metre the script names (SNAP is on by default).
eval "$(xdotool getwindowgeometry --shell "$window")"
view=(475.5 679.6 8.21)
px() { awk -v x="$1" -v o="$X" -v a="${view[0]}" -v s="${view[2]}" 'BEGIN { printf "%d", o + a + s * x }'; }
py() { awk -v y="$1" -v o="$Y" -v a="${view[1]}" -v s="${view[2]}" 'BEGIN { printf "%d", o + a - s * y }'; }
click() { xdotool mousemove "$(px "$1")" "$(py "$2")" click 1; sleep 0.2; }
draw_layer() {
  xdotool mousemove "$(px 30)" "$(py 45)" click 1
  sleep 0.3
  xdotool key r
  sleep 0.4
  while [ $# -ge 2 ]; do click "$1" "$2"; shift 2; done
  xdotool key Return
  sleep 0.5
}
draw_layer 0 0 60 0 60 10 0 10
# The first region zooms the view to the section: origin at (502.0, 521.4), 8.572 pixels a metre.
view=(502.0 521.4 8.572)
draw_layer 0 10 60 10 60 20 0 20
draw_layer 0 20 60 20 60 25 35 25 20 35 0 35
sleep 0.5
shoot three-layers-1400x900

# The Materials page with two presets added (the first and "Soft clay (undrained)"), and the soft
# clay dragged from the list onto the lowest layer: one picture while it is dragged, one after.
wclick() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }
wclick 34 120   # the Materials step of the rail
wclick 353 677  # the preset's Add
wclick 240 708  # the preset combo
xdotool key Down Down Down Down Down Down Return
sleep 0.3
wclick 353 677
shoot materials-1400x900
xdotool mousemove $((X + 204)) $((Y + 245)) mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + 204 + step * ($(px 30) - X - 204) / 8)) $((Y + 245 + step * ($(py 5) - Y - 245) / 8))
  sleep 0.1
done
sleep 0.5
shoot materials-drag-1400x900
xdotool mouseup 1
sleep 0.5
shoot materials-dropped-1400x900
# The Water page with a water table and a tension crack line drawn on that slope (W and K, then
# Enter), as a user would.
draw_line() {
  xdotool mousemove "$(px 30)" "$(py 45)" click 1
  sleep 0.3
  xdotool key "$1"
  sleep 0.4
  shift
  while [ $# -ge 2 ]; do click "$1" "$2"; shift 2; done
  xdotool key Return
  sleep 0.5
}
draw_line w 0 18 25 17 45 12 60 11
draw_line k 2 31 18 31
xdotool key ctrl+3
sleep 1
shoot water-1400x900
# An anchor in the slope: A opens the element dialog, whose "Draw on canvas" takes the two ends
# clicked next (on the face, then behind it); then the Reinforce page (Ctrl+5) and the element's
# dialog opened again from its row.
xdotool mousemove "$(px 55)" "$(py 45)" click 1
sleep 0.3
xdotool key a
sleep 1
dialog_geometry() {
  dialog=$(xdotool search --onlyvisible --name "Reinforcement Element" | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/D_/')"
}
dialog_geometry
xdotool mousemove $((D_X + 72)) $((D_Y + D_HEIGHT - 25)) click 1 # "Draw on canvas"
sleep 0.8
click 28 30
click 10 22
sleep 0.5
xdotool key ctrl+5
sleep 0.8
shoot reinforce-page-1400x900
xdotool mousemove $((X + 149)) $((Y + 182)) click --repeat 2 --delay 80 1 # the row's Type cell
sleep 1
dialog_geometry
import -window "$dialog" "$out_dir/reinforcement-dialog.png"
echo "wrote $out_dir/reinforcement-dialog.png"
xdotool key Escape
# A live load on the crest, drawn as a user would: L on the section opens the Loads page and starts
# the tool; two clicks set its ends.
xdotool mousemove "$(px 45)" "$(py 40)" click 1
sleep 0.3
xdotool key l
sleep 0.4
click 3 35
click 17 35
sleep 0.5
shoot live-load-1400x900
# The step pages over that slope.
for page in 1:geometry 6:analysis 7:slip-surface 8:results; do
  xdotool key "ctrl+${page%%:*}"
  sleep 0.6
  shoot "page-${page#*:}-1400x900"
done
