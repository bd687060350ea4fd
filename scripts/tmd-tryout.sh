#!/usr/bin/env bash
# Screenshots of File > New from AI description for a person to look at (not a test), tried as a
# new user would: open the river-bank sample description, Read, each case's picture in the review,
# the assumptions ticked one by one, a soil edited and another renamed, Import, the search run on
# both cases and each case shown; then the command again with a broken description pasted and Read
# (its issues listed, markup left as text), a description with a hundred issues (the list scrolls,
# Read and Cancel stay in reach), the surface-and-layers sample's review, and the idle window's CPU
# time over five seconds.
# Usage: scripts/tmd-tryout.sh [build-dir] [out-dir]. Needs xvfb, xdotool, xclip and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots/tmd-tryout}
tag=tmd-tryout
samples=$PWD/tests/data/tmd
source scripts/xvfb-session.sh
start_session
xdotool windowmove "$window" 0 0 windowsize --sync "$window" 1400 900
sleep 1

shoot() { import -window root -crop 1600x1000+0+0 "$out_dir/$1.png"; echo "wrote $out_dir/$1.png"; }
# No window manager runs, so menus and buttons are reached with the mouse: positions of the window
# at 1400 x 900, and of each dialog as Qt centres it over the window.
press() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.8; }
# The top-left corner of the visible window named exactly $1, into dx and dy.
dialog_at() {
  local id=""
  for _ in $(seq 1 40); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && break
    sleep 0.25
  done
  [ -n "$id" ] || { echo "$tag: no window \"$1\""; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  dx=$X
  dy=$Y
  echo "$tag: \"$1\" at $dx, $dy"
}
new_from_ai_description() {
  press 20 8
  press 138 164
  sleep 1
}
# The description dialog's buttons, along its bottom edge.
description_button() {
  dialog_at "^New from AI description$"
  case $1 in
    open) press $((dx + 56)) $((dy + 456)) ;;
    paste) press $((dx + 138)) $((dy + 456)) ;;
    read) press $((dx + 526)) $((dy + 456)) ;;
  esac
}
open_sample() {
  description_button open
  sleep 1.5
  xdotool key ctrl+a
  xdotool type --delay 10 "$samples/$1"
  xdotool key Return
  sleep 1
}
paste_text() {
  xclip -selection clipboard -i "$1"
  sleep 0.3
  description_button paste
}
cpu_seconds() { ps -o times= -p "$app" | tr -d ' '; }

# 1. The command with nothing to save: the description dialog, then the sample opened into it.
new_from_ai_description
shoot 01-description-dialog
open_sample tryout_riverbank.tmd.json
shoot 02-description-opened

# 2. Read: the review with the first case's picture, then the second case's.
description_button read
sleep 4
dialog_at "^New from AI description: "
shoot 03-review-normal-water
press $((dx + 957)) $((dy + 93))
sleep 2
shoot 04-review-rapid-drawdown

# 3. The four assumptions ticked one by one: Import waits, and the line names the next one.
press $((dx + 22)) $((dy + 695))
shoot 05-review-one-ticked
press $((dx + 22)) $((dy + 709))
press $((dx + 22)) $((dy + 722))
shoot 06-review-three-ticked
press $((dx + 22)) $((dy + 729))
sleep 0.5
shoot 07-review-all-ticked

# 4. Existing soil's c raised to 8.5, Foundation 1 renamed Alluvial clay (the picture follows).
xdotool mousemove $((dx + 684)) $((dy + 577))
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 50 8.5
xdotool key Return
sleep 1
xdotool mousemove $((dx + 145)) $((dy + 637))
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 50 "Alluvial clay"
xdotool key Return
sleep 1.5
shoot 08-review-soils-edited

# 5. Import, then the search (F5) over both cases, and each case shown.
press $((dx + 951)) $((dy + 835))
sleep 3
shoot 09-imported
press 1150 200
xdotool key F5
sleep 15
shoot 10-searched
press 1198 183
sleep 2
shoot 11-case-rapid-drawdown
press 1198 169
sleep 2
shoot 12-case-normal-water

# 6. The command again: the save question, then a broken description pasted and Read.
new_from_ai_description
shoot 13-save-question
press 779 429
sleep 1
broken=$(mktemp)
cat >"$broken" <<'EOF'
{
  "format": "tarvelo-model-description",
  "schema_version": "0.1",
  "title": "Mill Lane bank, <b>second try</b>",
  "geometry": {
    "template": "River bank (rip-rap facing)",
    "params": { "bank_height": 6 }
  },
  "materials": [
    { "name": "Existing soil", "unit_weight": 18.5, "c": 6, "phi": 95 },
    { "name": "Existing soil", "unit_weight": "19", "c": 0, "phi": 34 }
  ],
  "water": [
    { "name": "Flood", "type": "levels", "bank_level": 4.5, "river_level": 5.5 },
    { "name": "Drawdown", "type": "transient" }
  ],
  "cases": [
    { "name": "Flood", "water": "Flood" },
    { "name": "Drawdown", "water": "<b>Drawdown</b>", "seismic": "Quake" }
  ],
  "assumptions": [ { "id": "A1", "text": "As drawn", "source": "photo" } ]
}
EOF
paste_text "$broken"
shoot 14-broken-pasted
description_button read
sleep 1.5
shoot 15-broken-issues

# 7. A hundred and more issues: the list scrolls inside the dialog.
many=$(mktemp)
{
  printf '{"format": "tarvelo-model-description", "schema_version": "0.1", "materials": ['
  for i in $(seq 0 119); do
    [ "$i" -gt 0 ] && printf ','
    printf '{"name": "M%d", "unit_weight": 18, "c": 0, "phi": 95}' "$i"
  done
  printf ']}'
} >"$many"
paste_text "$many"
description_button read
sleep 1.5
shoot 16-many-issues
xdotool key Escape
sleep 1
shoot 17-cancelled

# 8. The surface-and-layers sample's review, then Cancel.
new_from_ai_description
press 779 429
sleep 1
open_sample tryout_layers.tmd.json
description_button read
sleep 4
shoot 18-layers-review
xdotool key Escape
sleep 2

# 9. The idle window stays quiet.
before=$(cpu_seconds)
sleep 5
after=$(cpu_seconds)
echo "$tag: CPU time of the idle window: $before s, five seconds later $after s"
shoot 19-idle
rm -f "$broken" "$many"
