#pragma once

// The plain records shared by the engine, the views and the export: one
// clamped snapshot of every parameter, and one incoming note message.
//
// The plug-in's defaults are the parameter table's, and its snapshot sets
// every field. The initialisers here only give code that uses the engine on
// its own (its tests, the fuzzer, the benchmarks) a patch that plays; the
// engine tests' scenes and recorded output are built on them, so they are
// not the table's defaults and must not be read as such.

namespace sm
{

struct RingPatch
{
    bool on = true;
    int steg = 16;   // 1..16 steps in the ring
    int slag = 4;    // 0..steg hits
    int vrid = 0;    // 0..15 rotation
    int takt = 1;    // 0..3 rate index
    int mat = 0;     // 0..5 material
    int ham = 0;     // 0..3 hammer
    int toner = 4;   // 1..16 note-loop length
    int omf = 5;     // 1..14 scale degrees in use
    int okt = 0;     // -2..2 octave
    int lag = 0;     // 0 alone, 1 team A, 2 team B
    float klang = 0.5f;
    float ljus = 0.5f;
    float studs = 0.0f;
    float kedja = 0.0f;
    float glid = 0.0f;
    float pan = 0.0f;
    float niva = 0.75f;
};

struct SeqPatch
{
    RingPatch rings[4];
    int skala = 0;
    int grund = 5;
    int ackord = 0;
    int ettan = 4;   // bars per period, 0 = never restart
    int keys = 0;    // 0 transpose, 1 play, 2 off
    int spel = 1;
    int seed = 2026;
    float dejavu = 0.8f;
    float kaos = 0.2f;
    bool harda = false;
    float sympati = 0.25f;
    float gnistor = 0.2f;
    float hardning = 0.0f;
    float rost = 0.0f;
    float sub = 0.0f;
    float hammare = 0.5f;
    float glod = 0.5f;
    float eko = 0.2f;
    float rum = 0.2f;
    int ekotid = 1;
    float gain = 0.7f;   // linear output gain
};

struct MidiEv
{
    int sample = 0;        // offset inside the block
    int note = 0;          // ignored outside 0..127
    float velocity = 0.0f; // 0..1
    bool on = false;
};

} // namespace sm
