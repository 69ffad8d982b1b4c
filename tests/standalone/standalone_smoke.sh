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

for tool in Xvfb jackd jack_lsp jack_wait jack_rec xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work="$(mktemp -d)"
xvfb_pid="" jack_pid="" app_pid=""
cleanup() {
  for pid in "$app_pid" "$jack_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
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

# A display of our own, numbered from 50 (see tests/lv2/jalv_ui_cycle.sh).
for number in $(seq 50 98); do
  : > "$work/display"
  Xvfb ":$number" -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; } && break
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

export JACK_DEFAULT_SERVER="ferrik-standalone-$$-$RANDOM"
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
jack_wait -w -t 10 >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jack.log")"

# A home of our own: fresh settings, and the user's are left alone.
export HOME="$work/home"
export NO_AT_BRIDGE=1
mkdir -p "$HOME"
settings="$HOME/.config/FERRIK.settings"

# The loudest sample of a 16-bit WAV file, as a fraction of full scale.
peak_of() {
  python3 - "$1" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
print("%.4f" % (max(map(abs, samples), default=0) / 32768.0))
PY
}
louder_than() { python3 -c "import sys; sys.exit(0 if float('$1') > $2 else 1)"; }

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
louder_than "$stopped" 0.0001 && fail "ferrik sounded (peak $stopped) before its transport was started"

# The space bar starts the transport; the pointer over the window gives it the
# keyboard, as there is no window manager.
xdotool mousemove --window "$win" 300 300 >/dev/null
xdotool key --clearmodifiers space
jack_rec -f "$work/playing.wav" -d 2 FERRIK:out_1 FERRIK:out_2 >/dev/null 2>&1 || fail "recording failed"
playing="$(peak_of "$work/playing.wav")"
kill -0 "$app_pid" 2>/dev/null || fail "ferrik died while playing"
louder_than "$playing" 0.01 || fail "silent (peak $playing) two seconds after the space bar started the transport"
echo "silent while stopped (peak $stopped), playing after the space bar (peak $playing)"

kill -INT "$app_pid"
exited=""
for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || { exited=1; break; }
  sleep 0.1
done
[ -n "$exited" ] || fail "ferrik did not quit within 15 s of Ctrl-C"
if wait "$app_pid"; then status=0; else status=$?; fi
app_pid=""
[ "$status" -eq 0 ] || fail "ferrik exited with status $status"
[ -s "$settings" ] || fail "no settings file at $settings"
grep -q 'name="filterState"' "$settings" || fail "the settings hold no instrument state: $(cat "$settings")"
kill -0 "$jack_pid" 2>/dev/null || fail "jackd died"
echo "PASS: ferrik started, played into JACK with its transport running and quit cleanly"
