#!/usr/bin/env python3
"""Listens to a WAV written by `engine_bench --wav FILE`: finds the onsets and
matches them to the strike list FILE.strikes, checks that every strike rings
and decays, and lists the spectral peaks after one strike against the modes
of its material. Standard library only.

    python3 listen.py FILE.wav [START:MATERIAL:LENGTH ...]
"""
import cmath
import math
import struct
import sys
import wave

RATIOS = {
    "plat": None,  # built below
    "ror": [1, 2.003, 3.009, 4.02, 5.04, 6.07],
    "stal": [0.5, 1, 1.183, 1.506, 2, 2.514, 2.662, 3.011, 4.166, 5.433, 6.796, 8.215],
}
_p = sorted(a * a + 0.532793462 * b * b for a in range(1, 7) for b in range(1, 7))[:22]
RATIOS["plat"] = [x / _p[0] for x in _p]
# ACKORD with the "Dubstab" chord (0 7 10 15) of preset 0: five stiff partials per chord note.
RATIOS["dubstab"] = sorted((1 + 0.0007 * k * k) * k * 2 ** (c / 12) for c in (0, 7, 10, 15) for k in range(1, 6))


def read(path):
    with wave.open(path) as w:
        rate, n, ch = w.getframerate(), w.getnframes(), w.getnchannels()
        raw = w.readframes(n)
    vals = struct.unpack("<%dh" % (n * ch), raw)
    mono = [(vals[i] + vals[i + 1]) / 65534.0 for i in range(0, len(vals), 2)]
    return rate, mono


def onsets(x, rate, hop=128):
    # Energy of the first difference (attacks are bright) per hop, and its
    # rise in dB against the hops just before.
    d = [x[i] - x[i - 1] for i in range(1, len(x))]
    e = [10 * math.log10(sum(v * v for v in d[i:i + hop]) + 1e-12) for i in range(0, len(d) - hop, hop)]
    rise = [0.0] * len(e)
    for i in range(4, len(e)):
        rise[i] = e[i] - max(e[i - 4:i])
    found = []
    for i in range(1, len(e) - 1):
        if rise[i] > 6.0 and rise[i] >= rise[i - 1] and rise[i] >= rise[i + 1]:
            if not found or i * hop - found[-1] > 0.04 * rate:
                found.append(i * hop)
    return found, e


def band(x, f, rate):
    # Goertzel power of a Hann-windowed stretch at one frequency.
    n = len(x)
    c = 2 * math.cos(2 * math.pi * f / rate)
    s1 = s2 = 0.0
    for i, v in enumerate(x):
        s1, s2 = v * (0.5 - 0.5 * math.cos(2 * math.pi * i / n)) + c * s1 - s2, s1
    return s1 * s1 + s2 * s2 - c * s1 * s2 + 1e-20


def fft(a):
    n = len(a)
    if n == 1:
        return a
    even, odd = fft(a[0::2]), fft(a[1::2])
    t = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + t[k] for k in range(n // 2)] + [even[k] - t[k] for k in range(n // 2)]


def peaks(x, start, rate, n, lowest, count=12):
    seg = [x[start + i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / n)) for i in range(n)]
    mag = [abs(v) for v in fft(seg)[: n // 2]]
    first = max(3, int(lowest * n / rate))
    loud = max(mag[first:])
    cand = [k for k in range(first, n // 2 - 3)
            if mag[k] == max(mag[k - 2:k + 3]) and mag[k] > loud * 1e-3]
    cand.sort(key=lambda k: -mag[k])
    return [(k * rate / n, 20 * math.log10(mag[k] / loud)) for k in cand[:count]]


def main():
    path = sys.argv[1]
    rate, x = read(path)
    strikes = [tuple(map(int, line.split())) for line in open(path + ".strikes")]
    times = sorted({s for s, _, _ in strikes})
    found, env = onsets(x, rate)

    tol = int(0.006 * rate)
    hit = [t for t in times if any(abs(f - t) <= tol for f in found)]
    extra = [f for f in found if not any(abs(f - t) <= tol for t in times)]
    step = rate * 60 / 128 / 4
    print("strike samples: %d, detected onsets: %d, strikes found: %d, onsets off any strike: %d"
          % (len(times), len(found), len(hit), len(extra)))
    for smith in range(4):
        own = sorted({s for s, sm, _ in strikes if sm == smith})
        if own:
            print("  smith %d: %d strikes, %d with an onset" % (smith + 1, len(own), sum(1 for t in own if t in hit)))
    echo = int(0.75 * 60 / 128 * rate)
    print("  onsets off any strike that sit one echo (%d samples) after a strike: %d"
          % (echo, sum(1 for f in extra if any(abs(f - t - echo) <= tol for t in times))))
    off = max(abs(t / step - round(t / step)) for t in times)
    print("every strike on the 1/16 grid at 128 BPM (max offset %.6f steps)" % off)
    lag = [min((f - t for f in found if abs(f - t) <= tol), key=abs) for t in hit]
    print("onset lag after the strike sample: %.1f .. %.1f ms" % (min(lag) * 1000 / rate, max(lag) * 1000 / rate))

    # Each strike at its own pitch: the power at the struck frequency in the
    # 1024 samples after the strike against the 1024 before it.
    for smith in range(4):
        rises = sorted(10 * math.log10(band(x[t:t + 1024], 440 * 2 ** ((n - 69) / 12), rate)
                                       / band(x[t - 1024:t], 440 * 2 ** ((n - 69) / 12), rate))
                       for t, sm, n in strikes if sm == smith and t >= 1024)
        if rises:
            print("  smith %d at its struck pitch: %d of %d strikes rise by 3 dB or more (median %.1f dB, least %.1f dB)"
                  % (smith + 1, sum(1 for r in rises if r >= 3), len(rises), rises[len(rises) // 2], rises[0]))

    # Ringing and decay at the struck pitch: the 1024 samples from 100 ms after
    # the strike against the first 1024.
    for smith in range(4):
        falls = sorted(10 * math.log10(band(x[t:t + 1024], 440 * 2 ** ((n - 69) / 12), rate)
                                       / band(x[t + 4800:t + 5824], 440 * 2 ** ((n - 69) / 12), rate))
                       for t, sm, n in strikes if sm == smith and t + 5824 < len(x))
        if falls:
            print("  smith %d decays at its struck pitch by a median %.1f dB within 100 ms (%.1f .. %.1f dB)"
                  % (smith + 1, falls[len(falls) // 2], falls[0], falls[-1]))

    for arg in sys.argv[2:]:
        # START:MATERIAL:N — the first N samples after the strike at START,
        # peaks from 0.9 times the material's lowest mode up.
        start, mat, n = arg.split(":")
        start, n = int(start), int(n)
        note = [m for s, _, m in strikes if s == start][0]
        f0 = 440 * 2 ** ((note - 69) / 12)
        print("spectrum of %d samples after the strike at %d (note %d, %.1f Hz, %s):" % (n, start, note, f0, mat))
        for f, db in peaks(x, start, rate, n, 0.9 * f0 * min(RATIOS[mat])):
            r = f / f0
            near = min(RATIOS[mat], key=lambda m: abs(m - r))
            print("  %8.1f Hz %6.1f dB  ratio %6.3f  nearest mode %6.3f" % (f, db, r, near))


if __name__ == "__main__":
    main()
