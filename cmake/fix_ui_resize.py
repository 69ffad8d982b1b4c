#!/usr/bin/env python3
"""JUCE 7.0.5 says in ui.ttl whether the editor may be resized (lv2:optionalFeature
ui:noUserResize for a fixed editor), but a host reads ui.ttl only if it loads
the UI's own data, and some (jalv 1.6) read only the manifest: they then let
the user drag the window to any size. Repeats the UI's noUserResize in the
manifest's description of the UI. Usage: fix_ui_resize.py BUNDLE_DIR"""
import os
import re
import sys

bundle = sys.argv[1]
with open(os.path.join(bundle, "ui.ttl"), encoding="utf-8") as f:
    ui = f.read()
optional = re.search(r"lv2:optionalFeature\s+([^;.]*)", ui)
if not optional or "ui:noUserResize" not in optional.group(1):
    sys.exit(0)  # a resizable editor: nothing to repeat

path = os.path.join(bundle, "manifest.ttl")
with open(path, encoding="utf-8") as f:
    manifest = f.read()
# The UI's block: its subject line up to its seeAlso.
block = re.search(r"(<[^>]*:UI>\s*\n\ta ui:\w+ ;\n(?:\t[^\n]*\n)*?)(\trdfs:seeAlso <ui\.ttl> \.)", manifest)
if not block:
    sys.exit("fix_ui_resize: no UI description in " + path)
if "ui:noUserResize" in block.group(1):
    sys.exit(0)
manifest = manifest[: block.end(1)] + "\tlv2:optionalFeature ui:noUserResize ;\n" + manifest[block.end(1) :]
with open(path, "w", encoding="utf-8") as f:
    f.write(manifest)
