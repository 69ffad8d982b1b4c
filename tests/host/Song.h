#pragma once

// The MIDI a player sends over the host tests' 8 bars, the same for every form
// and for the reference: each bar one of the four gestures (notes 24..27) held
// for a beat and a half, and keyboard notes from note 36 (single notes, a
// two-note chord, one released by a note-on of velocity 0), on changing
// channels and velocities.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace song
{

struct Event
{
    int64_t sample;
    uint8_t bytes[3];
};

inline std::vector<Event> midi (double bpm, double sampleRate, int bars)
{
    const auto at = [=] (double beat) { return (int64_t) std::llround (beat * 60.0 / bpm * sampleRate); };
    std::vector<Event> events;
    const auto note = [&] (double beat, double length, int channel, int number, int velocity, bool zeroVelocityOff) {
        events.push_back ({ at (beat), { (uint8_t) (0x90 | channel), (uint8_t) number, (uint8_t) velocity } });
        events.push_back ({ at (beat + length),
                            { (uint8_t) ((zeroVelocityOff ? 0x90 : 0x80) | channel), (uint8_t) number,
                              (uint8_t) (zeroVelocityOff ? 0 : 64) } });
    };
    for (int bar = 1; bar < bars; ++bar)
    {
        const double one = 4.0 * bar;
        note (one + 0.5, 1.5, bar % 3, 24 + bar % 4, 100, false);
        note (one + 1.25, 0.75, 0, 36 + (bar * 5) % 24, 40 + 11 * bar, false);
        note (one + 2.5, 1.0, 9, 43 + bar % 5, 127, bar % 2 == 0);
        note (one + 2.5, 1.0, 9, 50 + bar % 3, 90, false);
    }
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
    return events;
}

} // namespace song
