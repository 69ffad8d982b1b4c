# Sourced by the test scripts that run programs as a user would: a virtual X
# display and a JACK server of their own, and a look at recorded audio.
# Each start_ function sets the pid it starts (xvfb_pid, jack_pid) for the
# caller's cleanup, and calls the caller's fail function when it cannot.

# Exits with 77 (skipped) when one of the named tools is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
}

# A display of our own, numbered from 50 (below xvfb-run's 99 and away from
# :0, which JUCE opens when DISPLAY is unset: a plug-in loaded by another test
# running beside this one would otherwise join this server and be cut off,
# its process ended by Xlib, when the server goes). Xvfb writes the number to
# fd 3 once it is ready, and exits at once if the number is taken. It must not
# reset when one client has gone and the next has not yet connected: a client
# connecting during the reset is refused. Sets DISPLAY and xvfb_pid.
start_display() {
  local work=$1 number
  for number in $(seq 50 98); do
    : > "$work/display"
    Xvfb ":$number" -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; } && break
      sleep 0.1
    done
    [ -s "$work/display" ] && break
    kill "$xvfb_pid" 2>/dev/null || true   # gone (number taken) or not ready in ten seconds
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# A JACK server of our own (dummy driver, 48000 Hz, 512 frames), so that other
# servers on this machine are untouched. Sets JACK_DEFAULT_SERVER and jack_pid;
# the server's output goes to $work/jack.log.
start_jack() {
  local work=$1 name=$2
  export JACK_DEFAULT_SERVER="$name-$$-$RANDOM"
  jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
  jack_pid=$!
  jack_wait -w -t 10 >/dev/null 2>&1 || fail "jackd did not start: $(cat "$work/jack.log")"
}

# Ends each process named (by pid; empty ones are passed over) that still
# runs, and waits for it.
stop_processes() {
  local pid
  for pid in "$@"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}

# Waits up to $2 seconds for process $1 (a child of the caller's shell) to end
# by itself. Sets exit_status to its status, or to "running" if it has not
# ended.
wait_for_exit() {
  local pid=$1
  exit_status=running
  for _ in $(seq $(( $2 * 10 ))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      if wait "$pid"; then exit_status=0; else exit_status=$?; fi
      return
    fi
    sleep 0.1
  done
}

# The loudest sample of a 16-bit WAV file (as jack_rec writes), as a fraction
# of full scale.
peak_of() {
  python3 - "$1" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
data = w.readframes(w.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
print("%.4f" % (max(map(abs, samples), default=0) / 32768.0))
PY
}

# Whether a number (as peak_of prints it) is greater than another.
greater_than() {
  python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$1" "$2"
}
