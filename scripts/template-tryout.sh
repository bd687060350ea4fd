#!/usr/bin/env bash
# Screenshots of File > New from Template for a person to look at (not a test): the job cards,
# "River bank (piles A-B)" with the bench width and the slope piles changed (their marks orange),
# the rock toe raised to the bench (the picture greyed, the refusal in red), lowered again, and the
# generated project on the Reinforcement page after a run.
# Usage: scripts/template-tryout.sh [build-dir] [out-dir]. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
tag=template-tryout
source scripts/xvfb-session.sh
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }
# No window manager runs, so menus and fields are reached with the mouse (positions of the window
# at 1400 x 900 and of the dialog at its full size).
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.8; }
retype() { press "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 50 "$3"; sleep 1; }

press 20 8
press 96 142
sleep 3
shoot template-cards

# Double-click "River bank (piles A-B)", then the bench width.
xdotool mousemove 200 749
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 2
retype 590 198 4
shoot template-bench-width

# The slope piles, further down the rows.
xdotool mousemove 300 500
for _ in $(seq 1 10); do xdotool click 5; sleep 0.1; done
sleep 0.5
retype 590 194 2
shoot template-slope-piles

# The rock toe up to the bench, then back down.
xdotool mousemove 300 500
for _ in $(seq 1 12); do xdotool click 4; sleep 0.1; done
sleep 0.5
retype 590 294 7.5
shoot template-refused
xdotool key ctrl+a
xdotool type --delay 50 3
sleep 1
shoot template-mended

# Generate, the Reinforcement page, and a run (F5).
press 1455 937
sleep 2
press 33 259
xdotool key F5
sleep 10
shoot template-generated
