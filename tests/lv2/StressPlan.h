#pragma once

// Random host behaviour for the stress tests, drawn block by block from a
// seeded generator so that a failure can be replayed: parameter automation of
// every parameter (values inside and a little outside their ranges) at random
// frames, notes, floods of more than 1024 notes in one block, tempo jumps
// (inside and outside 20..400 BPM), stops, starts and locates. A plan is plain
// data, so identical plans can be fed to several instances.

#include "BundleParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ferrik
{

struct PlannedEvent
{
    enum class Kind { midi, position, patchSet } kind = Kind::midi;
    uint32_t frame = 0;
    std::array<uint8_t, 3> bytes {};
    lv2host::TimePosition position;
    std::string property;
    float value = 0.0f;
};

struct PlannedBlock
{
    uint32_t length = 0;
    std::vector<PlannedEvent> events; // in frame order
    int notes = 0;                    // note messages among the events
};

inline void feed (lv2host::Instance& inst, const PlannedBlock& block)
{
    for (const auto& ev : block.events)
    {
        switch (ev.kind)
        {
            case PlannedEvent::Kind::midi: inst.midi (ev.frame, { ev.bytes[0], ev.bytes[1], ev.bytes[2] }); break;
            case PlannedEvent::Kind::position: inst.position (ev.frame, ev.position); break;
            case PlannedEvent::Kind::patchSet: inst.patchSet (ev.frame, ev.property, ev.value); break;
        }
    }
    inst.run (block.length);
}

class StressPlan
{
public:
    StressPlan (double sampleRate, uint32_t seed) : rate (sampleRate), rng (seed), params (bundleParameters()) {}

    // floodNotes > 0 puts that many notes into the block besides the rest.
    PlannedBlock next (uint32_t length, int floodNotes = 0)
    {
        PlannedBlock b;
        b.length = length;
        if (length == 0)
            return b;

        // Automation: the next parameter in turn (so every one is moved
        // often), a few at random, now and then all of them at once.
        if (chance (0.6))
            patchSet (b, params[nextParam++ % params.size()]);
        if (chance (0.3))
            for (int k = uniformInt (1, 6); k > 0; --k)
                patchSet (b, params[(size_t) uniformInt (0, (int) params.size() - 1)]);
        if (chance (0.01))
            for (const auto& p : params)
                patchSet (b, p);

        if (chance (0.3))
            for (int k = uniformInt (1, 6); k > 0; --k)
                note (b);
        for (int k = 0; k < floodNotes; ++k)
            note (b);

        if (chance (0.06))
            transport (b);
        advanceClock (length);

        std::stable_sort (b.events.begin(), b.events.end(), [] (const auto& x, const auto& y) { return x.frame < y.frame; });
        return b;
    }

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (rng) < p; }
    int uniformInt (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    double uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); }
    uint32_t frameIn (const PlannedBlock& b) { return (uint32_t) uniformInt (0, (int) b.length - 1); }

    void patchSet (PlannedBlock& b, const BundleParameter& p)
    {
        const double span = p.maximum - p.minimum;
        PlannedEvent ev;
        ev.kind = PlannedEvent::Kind::patchSet;
        ev.frame = frameIn (b);
        ev.property = p.uri;
        ev.value = (float) uniform (p.minimum - 0.1 * span, p.maximum + 0.1 * span);
        if (chance (0.3)) // whole numbers, as flags, choices and integers take them
            ev.value = std::round (ev.value);
        b.events.push_back (ev);
    }

    void note (PlannedBlock& b)
    {
        // Gestures, the keyboard and the rest of the note range, on any channel.
        const int which = uniformInt (0, 9);
        const int n = which < 3 ? uniformInt (24, 27) : which < 8 ? uniformInt (36, 96) : uniformInt (0, 127);
        const bool on = chance (0.6);
        PlannedEvent ev;
        ev.kind = PlannedEvent::Kind::midi;
        ev.frame = frameIn (b);
        ev.bytes = { (uint8_t) ((on ? 0x90 : 0x80) | uniformInt (0, 15)), (uint8_t) n, (uint8_t) uniformInt (0, 127) };
        b.events.push_back (ev);
        ++b.notes;
    }

    // The host's transport changes: a tempo jump, a stop, a start or a locate,
    // reported with every field, jalv's fields (no beat) or the tempo alone.
    void transport (PlannedBlock& b)
    {
        switch (uniformInt (0, 3))
        {
            case 0:
            {
                static constexpr double outside[] { 0.0, 1.0, 10.0, 19.9, 400.1, 500.0, 1000.0, 1.0e6, -120.0 };
                bpm = chance (0.7) ? uniform (20.0, 400.0) : outside[uniformInt (0, 8)];
                break;
            }
            case 1: rolling = false; break;
            case 2: rolling = true; break;
            default: beat = chance (0.8) ? uniform (0.0, 5000.0) : chance (0.5) ? -uniform (0.0, 8.0) : uniform (1.0e6, 1.0e9); break;
        }

        PlannedEvent ev;
        ev.kind = PlannedEvent::Kind::position;
        ev.frame = frameIn (b);
        auto& pos = ev.position;
        pos.beatsPerMinute = (float) bpm;
        const int style = uniformInt (0, 2);
        if (style < 2)
        {
            const auto bar = (int64_t) std::floor (beat / 4.0);
            pos.frame = (int64_t) (beat * 60.0 * rate / std::max (bpm, 1.0));
            pos.speed = rolling ? 1.0f : 0.0f;
            pos.bar = bar;
            pos.barBeat = (float) (beat - 4.0 * (double) bar);
            pos.beatUnit = 4;
            pos.beatsPerBar = 4.0f;
            if (style == 0)
                pos.beat = beat;
        }
        b.events.push_back (ev);
    }

    void advanceClock (uint32_t length)
    {
        if (rolling)
            beat += length * std::clamp (bpm, 0.0, 1.0e6) / (60.0 * rate);
    }

    const double rate;
    std::mt19937 rng;
    const std::vector<BundleParameter> params;
    size_t nextParam = 0;
    double bpm = 120.0, beat = 0.0;
    bool rolling = true;
};

} // namespace ferrik
