# Sourced by the try-out scripts: a private home (the pictures show the defaults and the user's
# settings are never touched), then start_session puts the program on a virtual screen and finds
# its window. The sourcing script sets build_dir, out_dir and tag (its name, for messages) first.
program="$build_dir/app/tarvelo"
[ -x "$program" ] || { echo "$tag: build the program first ($program)"; exit 1; }
mkdir -p "$out_dir"

home=$(mktemp -d)
app=""
xvfb=""
trap 'rm -rf "$home"; kill $app $xvfb 2>/dev/null || true' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"

# Sets app, xvfb and window; waits until the splash screen has handed over.
start_session() {
  # Xvfb picks a free display itself, so two try-outs at once never share a screen.
  local display_file="$home/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$display_file" &
  xvfb=$!
  for _ in $(seq 1 40); do
    [ -s "$display_file" ] && break
    sleep 0.25
  done
  [ -s "$display_file" ] || { echo "$tag: no virtual screen"; exit 1; }
  export DISPLAY=:$(head -1 "$display_file")
  "$program" &
  app=$!
  window=""
  for _ in $(seq 1 60); do
    window=$(xdotool search --sync --onlyvisible --name "Tarvelo" 2>/dev/null | tail -1 || true)
    [ -n "$window" ] && break
    sleep 0.25
  done
  [ -n "$window" ] || { echo "$tag: no window"; exit 1; }
  sleep 2
}
