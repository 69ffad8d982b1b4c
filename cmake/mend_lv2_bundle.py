#!/usr/bin/env python3
"""Mends the Turtle files JUCE 7.0.5 writes into the LV2 bundle, after
fix_scale_points.py, so that lv2_validate finds nothing wrong but what hosts
need (see tests/lv2/Validate.cmake) and hosts see the project's metadata and
factory presets:

- manifest.ttl: JUCE's presets (one per program of the processor, each only
  a program number) are dropped, whatever their count; every preset of
  presets.ttl (written by ferrik-lv2-presets) is listed instead, and the
  plug-in points to project.ttl (licence, description, maintainer).
- ui.ttl: ui:noUserResize is a feature, not extension data, and
  opts:interface is extension data, not a feature.

Usage: mend_lv2_bundle.py <bundle directory> <plug-in URI>"""
import os
import re
import sys

bundle, plugin = sys.argv[1], sys.argv[2]


def read(name):
    with open(os.path.join(bundle, name), encoding="utf-8") as f:
        return f.read()


def write(name, text):
    with open(os.path.join(bundle, name), "w", encoding="utf-8") as f:
        f.write(text)


def blocks(text):
    """The statements of a file as JUCE writes them: separated by blank lines."""
    return re.split(r"\n[ \t]*\n", text.strip("\n"))


def drop_object(block, predicate, obj):
    """Removes one object from a predicate's list written one object a line."""
    lines = block.split("\n")
    current = None
    for i, line in enumerate(lines):
        m = re.match(r"^\t(\S+)\s*$", line)
        if m:
            current = m.group(1)
            continue
        m = re.match(r"^\t\t(\S+) ([,;.])$", line)
        if m and current == predicate and m.group(1) == obj:
            end = m.group(2)
            del lines[i]
            if end != ",":
                # It closed the list: the object before it closes it now.
                lines[i - 1] = lines[i - 1][:-1] + end
            return "\n".join(lines)
    raise SystemExit("%s has no %s %s in:\n%s" % (bundle, predicate, obj, block))


# manifest.ttl
presets = re.findall(r"^<([^>]+)>\n\ta pset:Preset ;", read("presets.ttl"), re.M)
if not presets:
    raise SystemExit("no presets in presets.ttl")
kept = [b for b in blocks(read("manifest.ttl")) if "a pset:Preset" not in b]
kept.append("<%s>\n\trdfs:seeAlso <project.ttl> ." % plugin)
for uri in presets:
    kept.append("<%s>\n\ta pset:Preset ;\n\tlv2:appliesTo <%s> ;\n\trdfs:seeAlso <presets.ttl> ." % (uri, plugin))
write("manifest.ttl", "\n\n".join(kept) + "\n")

# ui.ttl
ui = read("ui.ttl")
ui = drop_object(ui, "lv2:extensionData", "ui:noUserResize")
ui = drop_object(ui, "lv2:optionalFeature", "opts:interface")
write("ui.ttl", ui)
