#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in, installs Ferrik.lv2
# into ~/.lv2 and the renderer's manual page into ~/.local/share/man, shows
# what an LV2 host sees of the plug-in, and renders factory preset 0 for 8
# bars to a WAV file with its MIDI pattern export.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
bundle="$root/build/plugin/Ferrik_artefacts/Release/LV2/Ferrik.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/Ferrik.lv2"
cp -r "$bundle" "$HOME/.lv2/"
LV2_PATH="$HOME/.lv2:/usr/lib/lv2" lv2info https://ostvind.se/plugins/ferrik
# lv2info lists ports only; the automatable parameters are lv2:Parameter entries.
echo "Parameters the bundle declares (ID: name):"
serdi -i turtle -o ntriples "$HOME/.lv2/Ferrik.lv2/dsp.ttl" \
  | awk -v plug="<https://ostvind.se/plugins/ferrik:" '
      index($1, plug) == 1 && $2 == "<http://www.w3.org/2000/01/rdf-schema#label>" {
        id = substr($1, length(plug) + 1); sub(/>$/, "", id)
        label = $0; sub(/^[^"]*"/, "", label); sub(/"[^"]*$/, "", label)
        printf "  %3d %-12s %s\n", ++n, id, label }
      END { printf "%d parameters\n", n }'

# man looks in ~/.local/share/man for a user whose PATH holds ~/.local/bin.
install -D -m 644 "$root/build/tools/ferrik-render.1" "$HOME/.local/share/man/man1/ferrik-render.1"

out="$root/build/demo"
mkdir -p "$out"
echo
echo "Installed $HOME/.lv2/Ferrik.lv2"
echo "Rendered factory preset 0 for 8 bars:"
"$root/build/tools/ferrik-render" --preset 0 --bars 8 -o "$out/ferrik-preset0.wav" --midi "$out/ferrik-preset0.mid"
if man -w ferrik-render > /dev/null 2>&1; then
  echo "The renderer's manual: man ferrik-render"
else
  echo "The renderer's manual: man $HOME/.local/share/man/man1/ferrik-render.1 (or man ferrik-render with ~/.local/bin on PATH)"
fi
