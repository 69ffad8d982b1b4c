#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in, installs Ferrik.lv2
# into ~/.lv2 and shows what an LV2 host sees of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
bundle="$root/build/plugin/Ferrik_artefacts/Release/LV2/Ferrik.lv2"
mkdir -p "$HOME/.lv2"
rm -rf "$HOME/.lv2/Ferrik.lv2"
cp -r "$bundle" "$HOME/.lv2/"
echo "Installed $HOME/.lv2/Ferrik.lv2"
LV2_PATH="$HOME/.lv2" lv2info https://ostvind.se/plugins/ferrik
