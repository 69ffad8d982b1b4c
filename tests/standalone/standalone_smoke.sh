#!/usr/bin/env bash
# The standalone instrument started as a user starts it, on a virtual display
# with a JACK server of its own (dummy driver, 48000 Hz, 512 frames).
#
# Usage: standalone_smoke.sh <ferrik binary>
#
# It must show its window (titled FERRIK), take the JACK server (not ALSA),
# put its two outputs into the JACK graph connected to the system playback,
# stay silent while its transport stands, play once the space bar starts it
# (two seconds recorded from its ports must not be silent), and quit cleanly on
# Ctrl-C (SIGINT): exit status 0, its settings file written with the
# instrument's state. Fails on a crash, a hang or a silent run.
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

app="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"

source "$(dirname "$0")/../support/session.sh"
require_tools Xvfb jackd jack_lsp jack_wait jack_rec xdotool python3

work="$(mktemp -d)"
xvfb_pid="" jack_pid="" app_pid=""
cleanup() {
  stop_processes "$app_pid" "$jack_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/app.out "$work"/app.err "$work"/jack.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; grep -v 'XRun\|Process error' "$f" | tail -n 40 >&2; }
  done
  exit 1
}

start_display "$work"
start_jack "$work" ferrik-standalone

# A home of our own: fresh settings, and the user's are left alone.
export HOME="$work/home"
export NO_AT_BRIDGE=1
mkdir -p "$HOME"
settings="$HOME/.config/FERRIK.settings"

"$app" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!

win=""
for _ in $(seq 300); do
  kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" && status=0 || status=$?; fail "ferrik ended (status $status) before its window appeared"; }
  win="$(xdotool search --onlyvisible --name '^FERRIK$' 2>/dev/null | head -n1 || true)"
  [ -n "$win" ] && jack_lsp 2>/dev/null | grep -q '^FERRIK:out_2$' && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window titled FERRIK within 30 s"
jack_lsp 2>/dev/null | grep -q '^FERRIK:out_1$' || fail "ferrik's outputs are not in the JACK graph (did it take ALSA?)"
jack_lsp -c FERRIK:out_1 2>/dev/null | grep -q 'system:playback_1' || fail "FERRIK:out_1 is not connected to the system playback"
echo "window $win shown; FERRIK:out_1 and out_2 in the JACK graph"

jack_rec -f "$work/stopped.wav" -d 1 FERRIK:out_1 FERRIK:out_2 >/dev/null 2>&1 || fail "recording failed"
stopped="$(peak_of "$work/stopped.wav")"
greater_than "$stopped" 0.0001 && fail "ferrik sounded (peak $stopped) before its transport was started"

# The space bar starts the transport; the pointer over the window gives it the
# keyboard, as there is no window manager.
xdotool mousemove --window "$win" 300 300 >/dev/null
xdotool key --clearmodifiers space
jack_rec -f "$work/playing.wav" -d 2 FERRIK:out_1 FERRIK:out_2 >/dev/null 2>&1 || fail "recording failed"
playing="$(peak_of "$work/playing.wav")"
kill -0 "$app_pid" 2>/dev/null || fail "ferrik died while playing"
greater_than "$playing" 0.01 || fail "silent (peak $playing) two seconds after the space bar started the transport"
echo "silent while stopped (peak $stopped), playing after the space bar (peak $playing)"

kill -INT "$app_pid"
wait_for_exit "$app_pid" 15
[ "$exit_status" != running ] || fail "ferrik did not quit within 15 s of Ctrl-C"
app_pid=""
[ "$exit_status" -eq 0 ] || fail "ferrik exited with status $exit_status"
[ -s "$settings" ] || fail "no settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "the settings hold no instrument state: $(cat "$settings")"
kill -0 "$jack_pid" 2>/dev/null || fail "jackd died"
echo "PASS: ferrik started, played into JACK with its transport running and quit cleanly"
