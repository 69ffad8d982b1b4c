#pragma once

// A clean sine sub bass that follows the first smith: each of its strikes
// retriggers it one or more octaves down into 35..70 Hz, gliding when the
// previous note still sounds.

namespace sm
{

class SubBass
{
public:
    double phase = 0.0;     // 0..1
    float env = 0.0f;
    float decay = 0.999f;   // per-sample envelope factor, kept by reset
    float freq = 55.0f;
    float target = 55.0f;

    void prepare (double newSampleRate) { sampleRate = newSampleRate; }

    void reset()
    {
        phase = 0.0;
        env = 0.0f;
        freq = target = 55.0f;
    }

    // klang is the first smith's own: it sets a 0.12 to 0.82 s decay.
    void retrigger (float note, float velocity, float klang);

    // Adds one sample at level amount (0..1) to both channels.
    void process (float& L, float& R, float amount);

    double sampleRate = 48000.0;
};

} // namespace sm
