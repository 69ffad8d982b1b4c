#!/usr/bin/env python3
"""JUCE 7.0.5 writes the scale points of discrete parameters in normalised
units (0 .. 1) although their lv2:minimum/maximum and every patch:Set value
are plain, so a host's generic UI would offer "1/16" as 0.333 and set 1/8.
Rewrites each scale point's value to its plain value: minimum + index."""
import re
import sys

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    lines = f.read().split("\n")

minimum = 0.0
index = None
for i, line in enumerate(lines):
    m = re.search(r"lv2:minimum (\S+)", line)
    if m:
        minimum = float(m.group(1).rstrip(";"))
    if "lv2:scalePoint" in line:
        index = 0
    m = re.match(r"^(.*rdf:value )\S+( ;.*)$", line)
    if index is not None and m:
        plain = minimum + index
        text = str(int(plain)) if plain == int(plain) else repr(plain)
        lines[i] = m.group(1) + text + m.group(2)
        index += 1
    if line.rstrip().endswith("] ."):
        index = None

with open(path, "w", encoding="utf-8") as f:
    f.write("\n".join(lines))
