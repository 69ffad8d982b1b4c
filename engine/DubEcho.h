#pragma once

// The ping-pong dub echo: two lines that feed each other crosswise through
// a soft-clipping band-pass, so a sound on the left answers on the right,
// then on the left, darker and thinner each time. Tempo-synced by the caller.

namespace sm
{

class DubEcho
{
public:
    // Line length in samples for a sample rate: just over two seconds.
    static int lineLength (double sampleRate);

    // Delay in samples for an echo time index at a tempo, clamped to the line.
    static int delaySamples (int ekotid, double bpm, double sampleRate, int lineLength);

    // Two lines of length samples each, owned by the caller.
    void prepare (float* left, float* right, int length);

    // Zeroes the lines, the write index and the filters.
    void reset();

    // One sample: adds the taps of a delay of d samples to L and R.
    // Below eko 0.001 it only clears the cell it passes.
    void process (float& L, float& R, float eko, int d);

    int length() const { return n; }
    int writeIndex() const { return write; }

    // State, also run by the engine's run kernels.
    float* lineL = nullptr;
    float* lineR = nullptr;
    int n = 0;
    int write = 0;
    float lowL = 0.0f, lowR = 0.0f, slowL = 0.0f, slowR = 0.0f;
};

} // namespace sm
