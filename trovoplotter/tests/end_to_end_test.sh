#!/usr/bin/env bash
# End to end: the real program on a private Xvfb screen. It must open its window, draw, keep
# running, remember its window in imgui.ini, and exit with status 0 on SIGTERM and on SIGINT.
# Usage: end_to_end_test.sh PATH/TO/trovoplotter EXAMPLES_DIR
set -euo pipefail
app=$1
examples=$2

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/stderr" ] && sed 's/^/  app stderr: /' "$work/stderr" | tail -n 20 >&2; exit 1; }

# A word that looks like an option but is none is a usage error, before any window opens.
status=0
"$app" --version2 "$examples/demo.dbc" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || fail "exit status $status for an unknown option"
grep -q "unknown option '--version2'" "$work/stderr" || fail "the unknown option is not named"
grep -q '^Usage: trovoplotter' "$work/stderr" || fail "no usage on standard error"

# -noreset: by default the server resets when its last client leaves, and a program started right
# after the previous one ended could find no server to connect to.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_CONFIG_HOME="$work/config"
# Decoded logs are kept here, never in the user's own cache.
export XDG_CACHE_HOME="$work/cache"
export TROVO_STORE_MIN_BYTES=0  # its small logs are kept too
# Under AddressSanitizer, leave leak checking to the unit tests: the OpenGL driver that GLFW
# loads and unloads keeps allocations of its own that the leak checker cannot even name.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

log="$examples/demo.asc"
if [ ! -f "$log" ]; then
  log="$work/tiny.asc"
  printf 'date Tue Mar 14 09:12:40 pm 2023\r\n   0.010000 1  291  Rx   D 8 160 15 40 50 25 2 0 0\r\n' >"$log"
fi

# Starts the app with the given arguments and waits until its window exists and has drawn.
start() {
  "$app" "$@" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  for _ in $(seq 150); do
    xdotool search --name '^trovoplotter$' >/dev/null 2>&1 && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up ($*)"
    sleep 0.1
  done
  xdotool search --name '^trovoplotter$' >/dev/null 2>&1 || fail "no window appeared ($*)"
  sleep 1.5
  kill -0 "$app_pid" 2>/dev/null || fail "the program did not keep running ($*)"
}

# The screen must come to show more than a couple of colours: the window has drawn.
expect_drawn() {
  local colours=0
  for _ in $(seq 40); do
    import -window root "$work/screen.png"
    colours=$(identify -format '%k' "$work/screen.png")
    [ "$colours" -gt 2 ] && return 0
    sleep 0.25
  done
  fail "nothing drawn ($colours colours on screen)"
}

stop_with() {
  local signal=$1 status=0
  kill "-$signal" "$app_pid"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
}

start "$examples/demo.dbc" "$log"
expect_drawn
stop_with TERM
grep -q '^\[trovoplotter\]\[Window\]' "$XDG_CONFIG_HOME/trovoplotter/imgui.ini" ||
  fail "window geometry not kept in $XDG_CONFIG_HOME/trovoplotter/imgui.ini"
ls "$XDG_CACHE_HOME"/trovoplotter/*.trovostore >/dev/null 2>&1 ||
  fail "the decoded log was not kept in $XDG_CACHE_HOME/trovoplotter"

start "$examples/demo.dbc" "$log"
stop_with INT

start -c vcan0
# Without a database live capture starts all the same; this machine has no such interface.
grep -q "^Failed to open CAN interface 'vcan0': " "$work/stderr" || fail "missing the open failure for -c"
expect_drawn
stop_with TERM

echo "end to end: ok"
