#pragma once

// Sympathetic strings: four resonators per smith, tuned at each of its
// strikes to the struck note and its 2nd, 3rd and 6th harmonics, that hear
// the whole dry mix and answer in mono, like the drone strings of a sitar.

namespace sm
{

class Sympathy
{
public:
    static constexpr int groups = 4;

    // Stored group by group: resonator k of smith s sits at index 4 s + k.
    alignas (16) float cosR[16] {};
    alignas (16) float sinR[16] {};
    alignas (16) float re[16] {};
    alignas (16) float im[16] {};
    alignas (16) float inGain[16] {};

    void prepare (float newSampleRate) { sampleRate = newSampleRate; }

    // Silent and untuned.
    void reset();

    // Tunes smith group's strings to MIDI note; klang sets how long they ring.
    // The states are kept, so ringing strings go on ringing.
    void retune (int group, float note, float klang);

    // One sample: in is the excitation; returns what all 16 strings answer.
    float process (float in);

private:
    float sampleRate = 48000.0f;
};

} // namespace sm
