#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in, installs its three
# forms (Ferrik.lv2 into ~/.lv2, Ferrik.vst3 into ~/.vst3, the standalone
# ferrik into ~/.local/bin with a menu entry and an icon) and the renderer's
# manual page into ~/.local/share/man, shows what an LV2 host sees of it, and
# renders factory preset 0 for 8 bars to a WAV file with its MIDI pattern
# export.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
artefacts="$root/build/plugin/Ferrik_artefacts/Release"

# Replaces an installed bundle with the built one.
install_bundle() {
  mkdir -p "$2"
  rm -rf "$2/$(basename "$1")"
  cp -r "$1" "$2/"
}
install_bundle "$artefacts/LV2/Ferrik.lv2" "$HOME/.lv2"
install_bundle "$artefacts/VST3/Ferrik.vst3" "$HOME/.vst3"

# The standalone instrument, where the desktop's menu and a shell find it.
bin="$HOME/.local/bin"
apps="$HOME/.local/share/applications"
icons="$HOME/.local/share/icons/hicolor/scalable/apps"
mkdir -p "$bin" "$apps" "$icons"
install -m 755 "$artefacts/Standalone/ferrik" "$bin/ferrik"
install -m 644 "$root/plugin/standalone/ferrik.svg" "$icons/ferrik.svg"
# The menu entry runs the installed program by its path, written as the
# desktop entry specification asks: quoted, the reserved characters escaped,
# then the key's own escapes.
python3 - "$root/plugin/standalone/ferrik.desktop.in" "$apps/ferrik.desktop" "$bin/ferrik" <<'PY'
import sys
template, target, program = sys.argv[1:4]
quoted = '"' + "".join("\\" + c if c in '"`$\\' else c for c in program) + '"'
value = quoted.replace("\\", "\\\\").replace("%", "%%")
with open(template, encoding="utf-8") as f:
    entry = f.read()
with open(target, "w", encoding="utf-8") as f:
    f.write(entry.replace("@EXEC@", value))
PY
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true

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
echo "Installed $HOME/.vst3/Ferrik.vst3"
echo "Installed $bin/ferrik (the standalone instrument; in the desktop's menu as FERRIK)"
case ":$PATH:" in
  *":$bin:"*) ;;
  *) echo "  ($bin is not on PATH in this shell: run it as $bin/ferrik)" ;;
esac
echo "Rendered factory preset 0 for 8 bars:"
"$root/build/tools/ferrik-render" --preset 0 --bars 8 -o "$out/ferrik-preset0.wav" --midi "$out/ferrik-preset0.mid"
if man -w ferrik-render > /dev/null 2>&1; then
  echo "The renderer's manual: man ferrik-render"
else
  echo "The renderer's manual: man $HOME/.local/share/man/man1/ferrik-render.1 (or man ferrik-render with ~/.local/bin on PATH)"
fi
