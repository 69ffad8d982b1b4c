#!/usr/bin/env bash
# The editor in jalv.gtk3, clicked as a player clicks it: after a die, a
# preset step and a language switch, what the rows, the smith panel and the
# preset chooser show one 10 Hz refresh later (0.2 s: the refresh, jalv's idle
# call and the paint) must be what a freshly built editor shows for the same
# forge. The fresh picture comes from switching the language there and back,
# which builds the editor's content anew. The transport is stopped, so no
# strike moves a row's last note meanwhile; the dice (drawn at random) and the
# rings are left out of the comparison.
#
# Usage: jalv_editor_agrees.sh <bundle dir> [folder for the pictures]
#
# A virtual X display and a JACK server of its own (dummy driver), the bundle
# found through LV2_PATH, a home of its own. Exit status 77 (skipped) when a
# tool is missing.
set -euo pipefail

bundle="$(cd "$1" && pwd)"
keep="${2:-}"
uri="https://ostvind.se/plugins/ferrik"

source "$(dirname "$0")/../support/session.sh"
require_tools Xvfb jackd jalv.gtk3 jack_wait jack_transport xdotool xwininfo xwd convert compare

work="$(mktemp -d)"
xvfb_pid="" jack_pid="" jalv_pid=""
cleanup() {
  stop_processes "$jalv_pid" "$jack_pid" "$xvfb_pid"
  if [ -n "$keep" ]; then
    mkdir -p "$keep" && cp "$work"/*.png "$keep"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/jalv.err" ] && { echo "--- jalv.err" >&2; cat "$work/jalv.err" >&2; }
  exit 1
}

start_display "$work"
start_jack "$work" ferrik-agree
echo stop | jack_transport >/dev/null 2>&1 || fail "could not stop the JACK transport"

export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
export HOME="$work/home"
export NO_AT_BRIDGE=1
mkdir -p "$HOME/.config/Ostvind"
cat >"$HOME/.config/Ostvind/VERKSTAN.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="sprak" val="sv"/>
</PROPERTIES>
XML

# jalv drives the editor's message loop from its idle calls: 60 of them a second.
jalv.gtk3 -r 60 "$uri" >"$work/jalv.out" 2>"$work/jalv.err" &
jalv_pid=$!

editor=""
for _ in $(seq 200); do
  kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 ended before its window appeared"
  win="$(xdotool search --onlyvisible --name '^FERRIK$' 2>/dev/null | head -n1 || true)"
  if [ -n "$win" ]; then
    # The editor's window: inside jalv's, made by the plug-in's own X
    # connection (ids outside GTK's range).
    mask=$(( ~0x1fffff ))
    for id in $(xwininfo -tree -id "$win" 2>/dev/null | grep -oE '^ +0x[0-9a-f]+'); do
      if (( (id & mask) != (win & mask) )) && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        editor="$id"
      fi
    done
  fi
  [ -n "$editor" ] && break
  sleep 0.1
done
[ -n "$editor" ] || fail "no editor inside jalv's window within 20 s"
sleep 2

shot() { xwd -silent -id "$editor" | convert xwd:- "png:$work/$1.png" || fail "no picture of the editor"; }
click() { xdotool mousemove --window "$editor" "$1" "$2" click 1; }
language() { click 282 21; }   # the language toggle at (263, 14, 38, 14)

# How many pixels of the rows, the smith panel (its die blacked out) and the
# preset chooser differ by more than a few per cent between two pictures.
differing() {
  local a="$work/$1.png" b="$work/$2.png" out
  for part in "560x160+16+628" "574x262+590+60" "180x34+430+13"; do
    convert "$a" -crop "$part" +repage -fill black -draw "rectangle 538,10 562,34" "$work/a.png"
    convert "$b" -crop "$part" +repage -fill black -draw "rectangle 538,10 562,34" "$work/b.png"
    out=$(compare -metric AE -fuzz 8% "$work/a.png" "$work/b.png" null: 2>&1 || true)
    echo -n "${out%% *} "
  done
}

# A picture against the fresh one taken after it.
check() {
  local name=$1 counts
  counts="$(differing "$name" "$2")"
  echo "$name: pixels differing from a fresh editor (rows, smith panel, preset): $counts"
  [ "$counts" = "0 0 0 " ] || fail "$name: the editor shows something else than a fresh editor one refresh later"
}

# Builds the content anew, in the same language, and takes its picture.
fresh() {
  language; sleep 1
  language; sleep 1.5
  shot "$1-fresh"
}

shot start
# Whether a stale picture shows depends on how the host's paints fall
# between the refresh ticks: three rolls.
for roll in 1 2 3; do
  click 733 30; sleep 0.2; shot "die$roll"    # ALLT at (692, 13, 82, 34)
  fresh "die$roll"
  check "die$roll" "die$roll-fresh"
done

click 628 30; sleep 0.2; shot preset          # ">" at (614, 13, 28, 34)
fresh preset
check preset preset-fresh

# A switch builds the whole content anew: 0.2 s later the editor shows either
# the content before it or the new one, each all of a piece, never a mix; a
# second later the new one, in the other language.
language; sleep 0.2; shot language
sleep 0.8; shot language-later
fresh language
check language-later language-fresh
[ "$(differing language-later preset-fresh)" != "0 0 0 " ] || fail "the language switch left the editor as it was"
if [ "$(differing language language-fresh)" != "0 0 0 " ]; then
  echo "language: after 0.2 s still the content before the switch"
  check language preset-fresh
fi

kill -0 "$jalv_pid" 2>/dev/null || fail "jalv.gtk3 died"
if grep -Ev '^(UI: .*|Comm buffers: .*|Update rate: .*|)$' "$work/jalv.err" >"$work/unexpected"; then
  fail "unexpected output on stderr: $(cat "$work/unexpected")"
fi
echo "PASS: after a die, a preset step and a language switch the editor agreed with a fresh one within 0.2 s"
