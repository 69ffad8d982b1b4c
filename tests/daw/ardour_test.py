#!/usr/bin/env python3
"""Ferrik in a real DAW: Ardour 7 headless (ardour7-lua, dummy backend) makes
a session at 90 BPM with Ferrik on a MIDI track, saves it and exports four
bars of the master bus; loads it again and exports; loads it again, chooses
a factory preset by URI through Ardour's preset API and exports. Then:

- the first strike of the export sounds on sample 0 (within 1 ms);
- the export equals ferrik-render's file at the same tempo, sample for sample;
- the reloaded session's export equals the first;
- the preset's export equals ferrik-render's file of that preset;
- Ardour's preset menu lists the 36 factory presets and nothing else.

Ardour loads the bundle from the build tree (LV2_PATH) with a home of its
own in a fresh temporary folder. Ardour 7.3 sometimes crashes or hangs while
it closes a session after an export, so each stage runs under a time limit,
is judged by the files it wrote, and is tried again when those are missing.
Exits 77 (skipped) only when Ardour cannot start at all.

Usage: ardour_test.py <bundle directory> <ferrik-render> <ardour_session.lua>"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

BPM = 90
BARS = 4
RATE = 48000
FRAMES = round(BARS * 4 * 60 / BPM * RATE)
PLUGIN = "https://ostvind.se/plugins/ferrik"
PRESET_INDEX, PRESET_URI = 15, PLUGIN + "/preset/lag-a-mot-lag-b"
EXPORT_PRESET = "5b3e0f7c-8d61-4c2e-9a57-0f1e2d3c4b5a"
STAGE_SECONDS = 180   # a stage that has not exported by then hangs
CLOSE_SECONDS = 20    # for Ardour to close the session once its files are written
ATTEMPTS = 4
SKIP = 77

bundle, render, script = (os.path.abspath(a) for a in sys.argv[1:4])
ardour = shutil.which("ardour7-lua")
if ardour is None:
    print("SKIP: Ardour is not installed (ardour7-lua, Debian package ardour)")
    sys.exit(SKIP)

root = tempfile.mkdtemp(prefix="ferrik-daw-")
home = os.path.join(root, "home")
os.makedirs(os.path.join(home, ".config", "ardour7", "export"))
# Ardour's own float WAV format, without normalising, at the session's rate.
with open(os.path.join(home, ".config", "ardour7", "export", "ferrik-float.preset"), "w") as f:
    f.write("""<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="%s" name="Ferrik float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="1"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
""" % EXPORT_PRESET)

env = dict(os.environ)
for name in list(env):
    if name.startswith("XDG_") or name.startswith("ARDOUR_") or name == "LV2_PATH":
        del env[name]
env.update({
    "HOME": home,
    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
    "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
    "LV2_PATH": os.path.dirname(os.path.abspath(bundle)),
    "FERRIK_BPM": str(BPM),
    "FERRIK_BARS": str(BARS),
    "FERRIK_EXPORT_PRESET": EXPORT_PRESET,
    "FERRIK_PRESET_URI": PRESET_URI,
})
failures = []


def read_wav(path):
    """Interleaved float samples and channel count of a 32-bit float WAV."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file: " + path)
    pos, channels = 12, 0
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"fmt ":
            tag, channels = struct.unpack("<HH", data[pos + 8:pos + 12])
            bits = struct.unpack("<H", data[pos + 22:pos + 24])[0]
            if bits != 32 or tag not in (3, 0xFFFE):
                raise ValueError("not 32-bit float: " + path)
        if chunk == b"data":
            n = min(size, len(data) - pos - 8) // 4
            return list(struct.unpack("<%df" % n, data[pos + 8:pos + 8 + 4 * n])), channels
        pos += 8 + size + (size & 1)
    raise ValueError("no data in " + path)


def log_lines(log):
    return [l.split("\t") for l in open(log).read().splitlines()] if os.path.exists(log) else []


def run_stage(stage, session, out_dir, log):
    """One ardour7-lua run; returns its log lines and exit status. A run that
    hangs is ended: at once when its time is up, or CLOSE_SECONDS after it
    logged its export."""
    stage_env = dict(env, FERRIK_STAGE=stage, FERRIK_SESSION_DIR=session, FERRIK_EXPORT_DIR=out_dir,
                     FERRIK_LOG=log)
    with open(log + ".out", "w") as out:
        proc = subprocess.Popen([ardour, script], env=stage_env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True, cwd=root)
        start, done = time.monotonic(), None
        while proc.poll() is None:
            now = time.monotonic()
            if done is None and ["exported"] in log_lines(log):
                done = now
            if now - start > STAGE_SECONDS or (done is not None and now - done > CLOSE_SECONDS):
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                break
            time.sleep(0.5)
    return log_lines(log), proc.returncode


def exported(out_dir):
    wavs = [f for f in os.listdir(out_dir) if f.endswith(".wav")] if os.path.isdir(out_dir) else []
    return os.path.join(out_dir, wavs[0]) if len(wavs) == 1 else None


def stage_with_retries(stage, make_session):
    """Runs a stage until it leaves a complete export; returns (samples, log lines)."""
    for attempt in range(1, ATTEMPTS + 1):
        session = make_session(attempt)
        out_dir = os.path.join(root, "%s-%d" % (stage, attempt))
        log = os.path.join(root, "%s-%d.log" % (stage, attempt))
        lines, rc = run_stage(stage, session, out_dir, log)
        words = [l[0] for l in lines]
        wav = exported(out_dir)
        if "exported" in words and wav is not None:
            samples, channels = read_wav(wav)
            if channels == 2 and len(samples) == 2 * FRAMES:
                if rc != 0:
                    print("%s: Ardour ended with %s after writing its files (attempt %d)" % (stage, rc, attempt))
                return samples, lines, session
        errors = [l[1] for l in lines if l[0] == "error"]
        print("%s, attempt %d: no complete export (Ardour's status %s%s); see %s" % (
            stage, attempt, rc, ", " + errors[0] if errors else "", log + ".out"))
        if errors:
            break  # the script itself failed: trying again would fail the same way
    failures.append("%s: no complete export from Ardour" % stage)
    return None, [], None


def with_tool(preset):
    path = os.path.join(root, "render-%d.wav" % preset)
    subprocess.run([render, "--preset", str(preset), "--bars", str(BARS), "--bpm", str(BPM), "--rate", str(RATE),
                    "--format", "float", "-o", path], check=True, stdout=subprocess.DEVNULL)
    return read_wav(path)[0]


def compare(what, got, want):
    if got is None:
        return
    differ = [i for i in range(len(want)) if got[i] != want[i]]
    if not differ:
        print("%s: sample-identical (%d frames)" % (what, FRAMES))
        return
    worst = max(abs(got[i] - want[i]) for i in differ)
    failures.append("%s: %d of %d samples differ, the first at frame %d, by at most %.3g" % (
        what, len(differ), len(want), differ[0] // 2, worst))


def first_sound(samples):
    return next((i // 2 for i, x in enumerate(samples) if x != 0.0), None)


# Can Ardour start at all?
probe_lines, probe_rc = run_stage("probe", os.path.join(root, "probe"), root, os.path.join(root, "probe.log"))
if ["ready"] not in probe_lines:
    tail = open(os.path.join(root, "probe.log.out")).read()[-2000:]
    shutil.rmtree(root, ignore_errors=True)
    print("SKIP: Ardour cannot start a session (status %s):\n%s" % (probe_rc, tail))
    sys.exit(SKIP)

take, _, session = stage_with_retries("create", lambda n: os.path.join(root, "session-%d" % n))
if take is not None:
    first = first_sound(take)
    print("first strike in Ardour's export: sample %s" % first)
    if first is None or first > RATE // 1000:
        failures.append("the first strike sounds at sample %s, not within 1 ms of sample 0" % first)
    compare("Ardour's export against ferrik-render at %d BPM" % BPM, take, with_tool(0))

    again, _, _ = stage_with_retries("reload", lambda n: session)
    compare("the reloaded session's export against the first", again, take)

    chosen, lines, _ = stage_with_retries("preset", lambda n: session)
    menu = [l[2] for l in lines if l[0] == "menu"]
    print("Ardour's preset menu (%d):" % len(menu))
    for label in menu:
        print("  " + label)
    if chosen is not None and len(menu) != 36:
        failures.append("Ardour's preset menu lists %d presets, not the 36 factory presets" % len(menu))
    compare("preset %d chosen by URI in Ardour against ferrik-render's" % PRESET_INDEX, chosen,
            with_tool(PRESET_INDEX))

if failures:
    print("FAILED (the files are kept in %s):" % root)
    for f in failures:
        print("  " + f)
    sys.exit(1)
shutil.rmtree(root, ignore_errors=True)
print("passed")
