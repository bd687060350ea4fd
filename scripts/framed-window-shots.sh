#!/usr/bin/env bash
# Screenshots of the whole screen for a person to look at (not a test): the program's first start
# under a window manager (openbox), on a laptop's 1366 x 768 and on 1920 x 1080, so that one can see
# the frame and the status bar inside the screen. Usage: scripts/framed-window-shots.sh [build-dir]
# [out-dir]. Needs xvfb, openbox, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
out_dir=${2:-screenshots}
program="$build_dir/app/tarvelo"
[ -x "$program" ] || { echo "framed-window-shots: build the program first ($program)"; exit 1; }
mkdir -p "$out_dir"

home=$(mktemp -d)
pids=""
trap 'kill $pids 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"

for size in 1366x768 1920x1080; do
  display_file="$home/display"
  : >"$display_file"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$display_file" &
  xvfb=$!
  pids="$pids $xvfb"
  for _ in $(seq 1 40); do
    [ -s "$display_file" ] && break
    sleep 0.25
  done
  export DISPLAY=:$(head -1 "$display_file")
  openbox &
  wm=$!
  pids="$pids $wm"
  sleep 1
  "$program" &
  app=$!
  pids="$pids $app"
  window=""
  for _ in $(seq 1 60); do
    window=$(xdotool search --sync --onlyvisible --name "Tarvelo" 2>/dev/null | tail -1 || true)
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || { echo "framed-window-shots: no window"; exit 1; }
  sleep 3
  import -window root "$out_dir/framed-$size.png"
  echo "wrote $out_dir/framed-$size.png"
  xdotool getwindowgeometry "$window"
  kill $app $wm $xvfb 2>/dev/null || true
  wait $app $wm $xvfb 2>/dev/null || true
done
