#!/usr/bin/env bash
# The editor opened and closed ten times inside jalv.gtk3 while audio runs.
#
# Usage: jalv_ui_cycle.sh <bundle dir> [screenshot.png]
#
# Starts a virtual X display and a JACK server of its own (dummy driver,
# 48000 Hz, 512 frames, transport rolling), then runs jalv.gtk3 ten times with
# the bundle under test (found through LV2_PATH, never ~/.lv2). Each time it
# waits for the editor's window inside jalv's (whatever the editor draws),
# checks that jalv is alive with its ports in
# the JACK graph, records two seconds of the plug-in's output (which must not
# be silent), and closes the window as a window manager does when the user
# clicks its close button (WM_DELETE_WINDOW). jalv must then exit by itself,
# with status 0. Fails on a crash, a hang, or any line on jalv's stderr that
# is not one of jalv's own start-up lines. The first editor is saved as a
# screenshot. JACK's xrun reports are counted and shown, not failed on: on a
# shared machine they say more about the load than about the plug-in.
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

bundle="$(cd "$1" && pwd)"
screenshot="${2:-}"
runs=${FERRIK_UI_RUNS:-10}
uri="https://ostvind.se/plugins/ferrik"

source "$(dirname "$0")/../support/session.sh"
require_tools Xvfb jackd jalv.gtk3 jack_lsp jack_wait jack_connect jack_rec jack_transport xdotool xwininfo xwd convert python3

work="$(mktemp -d)"
xvfb_pid="" jack_pid="" jalv_pid=""
cleanup() {
  stop_processes "$jalv_pid" "$jack_pid" "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/jalv.out "$work"/jalv.err; do
    [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; cat "$f" >&2; }
  done
  exit 1
}

start_display "$work"
start_jack "$work" ferrik-ui
echo play | jack_transport >/dev/null 2>&1 || fail "could not start the JACK transport"

# Only the bundle under test and the system's LV2 core bundles; a home of our
# own, so that neither ~/.lv2 nor the user's settings take part.
export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export HOME="$work/home"
export NO_AT_BRIDGE=1
mkdir -p "$HOME"

# Closes a window the way a window manager does for the user.
close_window() {
  python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("cannot open the display")
ev = XEvent()
ev.xclient.type = 33  # ClientMessage
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
if not x.XSendEvent(d, ev.xclient.window, 0, 0, ctypes.byref(ev)):
    sys.exit("XSendEvent failed")
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# The editor's window: shown inside jalv's window (the plug-in's window given
# as its parent) and made by the plug-in's own X connection, so its id lies
# outside the range of ids of GTK's connection.
editor_window() {
  local top=$1 mask=$(( ~0x1fffff ))
  local id
  for id in $(xwininfo -tree -id "$top" 2>/dev/null | grep -oE '^ +0x[0-9a-f]+'); do
    if (( (id & mask) != (top & mask) )) && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return
    fi
  done
}

# jalv's own lines on stderr; anything else there counts as an error.
jalv_line='^(UI: .*|Comm buffers: .*|Update rate: .*|Exiting\.\.\.|)$'

for run in $(seq "$runs"); do
  : >"$work/jalv.out"
  : >"$work/jalv.err"
  jalv.gtk3 "$uri" >"$work/jalv.out" 2>"$work/jalv.err" &
  jalv_pid=$!

  win="" editor=""
  for _ in $(seq 200); do
    kill -0 "$jalv_pid" 2>/dev/null || { wait "$jalv_pid" && status=0 || status=$?; fail "run $run: jalv.gtk3 ended (status $status) before its window appeared"; }
    win="$(xdotool search --onlyvisible --name '^FERRIK$' 2>/dev/null | head -n1 || true)"
    [ -n "$win" ] && editor="$(editor_window "$win")"
    [ -n "$editor" ] && break
    sleep 0.1
  done
  [ -n "$editor" ] || fail "run $run: no editor inside jalv's window within 20 s"

  grep -q "$bundle/libFerrik.so" "/proc/$jalv_pid/maps" || fail "run $run: jalv did not load $bundle/libFerrik.so"
  jack_lsp | grep -q '^FERRIK:audio_out_1$' || fail "run $run: the plug-in's ports are not in the JACK graph"
  jack_connect FERRIK:audio_out_1 system:playback_1 && jack_connect FERRIK:audio_out_2 system:playback_2 \
    || fail "run $run: could not connect the outputs"

  # The editor stays up while two seconds of the plug-in's output are recorded.
  jack_rec -f "$work/out.wav" -d 2 FERRIK:audio_out_1 FERRIK:audio_out_2 >/dev/null 2>&1 \
    || fail "run $run: recording the output failed"
  peak="$(peak_of "$work/out.wav")"
  kill -0 "$jalv_pid" 2>/dev/null || fail "run $run: jalv.gtk3 died while the editor was open"
  greater_than "$peak" 0.01 \
    || fail "run $run: the output was silent (peak $peak) while the editor was open"

  if [ "$run" -eq 1 ] && [ -n "$screenshot" ]; then
    xwd -silent -id "$win" | convert xwd:- "png:$screenshot" || fail "could not take the screenshot"
  fi

  close_window "$win" || fail "run $run: could not close the window"
  wait_for_exit "$jalv_pid" 15
  [ "$exit_status" != running ] || fail "run $run: jalv.gtk3 did not exit within 15 s of its window closing"
  jalv_pid=""
  [ "$exit_status" -eq 0 ] || fail "run $run: jalv.gtk3 exited with status $exit_status"

  if grep -Ev "$jalv_line" "$work/jalv.err" >"$work/unexpected"; then
    fail "run $run: unexpected output on stderr: $(cat "$work/unexpected")"
  fi
  echo "run $run: editor $editor shown, output peak $peak, closed cleanly"
done

xruns="$(grep -ci 'xrun' "$work/jack.log" || true)"
echo "JACK reported $xruns xrun line(s) during the $runs runs"
grep -i 'xrun' "$work/jack.log" | sort | uniq -c | head -n 5 || true
kill -0 "$jack_pid" 2>/dev/null || fail "jackd died during the runs"
echo "PASS: the editor opened and closed $runs times in jalv.gtk3 while audio ran"
