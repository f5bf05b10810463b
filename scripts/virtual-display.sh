# Sourced by the scripts that show windows: start_virtual_display NAME
# starts a virtual X display (Xvfb) on the first free number and exports
# DISPLAY; the Xvfb process's id is left in $xvfb for the caller to end.
# NAME begins the message when Xvfb does not start.
start_virtual_display() {
  local file
  file="$(mktemp "${TMPDIR:-/tmp}/orv-display.XXXXXX")"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  xvfb=$!
  for ((i = 0; i < 300; i++)); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  if [ ! -s "$file" ]; then
    rm -f "$file"
    echo "$1: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$file")"
  rm -f "$file"
}
