#pragma once

// The room: a four-line feedback delay network mixed by a scaled Hadamard
// matrix, with a low-pass in every feedback path.

namespace sm
{

class Room
{
public:
    static constexpr int lines = 4;

    // Length of room line k at a sample rate (the lengths are set for 48 kHz).
    static int lineLength (int k, double sampleRate);

    // The four lines, one after the other in memory owned by the caller,
    // with the lengths of lineLength.
    void prepare (float* memory, const int* lengths);

    void reset();

    // One sample; below rum 0.001 the room stands still and adds nothing.
    void process (float& L, float& R, float rum);

    int length (int k) const { return len[k]; }

    // State, also run by the engine's run kernels.
    float* line[lines] {};
    int len[lines] {};
    int pos[lines] {};
    float damp[lines] {};
};

} // namespace sm
