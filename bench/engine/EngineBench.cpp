// Engine figures at 48 kHz: ns per sample and the real-time factor for
// (a) preset 0 playing, (b) the heaviest load the engine allows and (c) a
// bare loop over as many modes with only the per-mode update.
//
//   engine_bench                  prints the figures
//   engine_bench --wav FILE [N]   renders N bars (default 8) of preset 0 at
//                                 128 BPM to a 16-bit stereo WAV

#include "Engine.h"
#include "Simd.h"
#include "WavWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <xmmintrin.h>

using namespace sm;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Factory preset 0, "Kolbädden", as the snapshot sees it (ettan 4 bars, -3 dB).
SeqPatch kolbadden()
{
    SeqPatch p;
    auto ring = [] (bool on, int steg, int slag, int vrid, int takt, int mat, int ham, int toner, int omf,
                    int okt, float klang, float ljus, float pan, float niva)
    {
        RingPatch r;
        r.on = on; r.steg = steg; r.slag = slag; r.vrid = vrid; r.takt = takt; r.mat = mat; r.ham = ham;
        r.toner = toner; r.omf = omf; r.okt = okt; r.lag = 0; r.klang = klang; r.ljus = ljus;
        r.studs = 0.0f; r.kedja = 0.0f; r.glid = 0.0f; r.pan = pan; r.niva = niva;
        return r;
    };
    p.rings[0] = ring (true, 16, 5, 0, 1, 3, 1, 3, 3, 0, 0.35f, 0.3f, 0.0f, 0.8f);
    p.rings[1] = ring (false, 16, 0, 0, 1, 0, 0, 4, 5, 0, 0.5f, 0.5f, 0.0f, 0.7f);
    p.rings[2] = ring (true, 16, 3, 2, 1, 5, 2, 2, 2, 0, 0.75f, 0.45f, 0.1f, 0.75f);
    p.rings[3] = ring (true, 7, 2, 1, 1, 2, 0, 4, 6, 1, 0.3f, 0.7f, 0.4f, 0.35f);
    p.skala = 0; p.grund = 5; p.ackord = 2; p.ettan = 4; p.keys = 0; p.spel = 1; p.seed = 101;
    p.dejavu = 0.9f; p.kaos = 0.15f; p.harda = false; p.sympati = 0.35f; p.gnistor = 0.1f;
    p.hardning = 0.0f; p.rost = 0.15f; p.sub = 0.3f; p.hammare = 0.45f; p.glod = 0.45f;
    p.eko = 0.55f; p.ekotid = 1; p.rum = 0.35f; p.gain = 0.70795f;
    return p;
}

// Every smith strikes ACKORD on every 1/32 step with long rings, bounces and
// chains; a five-key chord is held, then the keyboard plays its eight voices.
SeqPatch heaviest (int keys)
{
    SeqPatch p;
    for (int s = 0; s < 4; ++s)
    {
        auto& r = p.rings[s];
        r.on = true; r.steg = 16; r.slag = 16; r.takt = 3; r.mat = 5; r.ham = s % 4;
        r.klang = 1.0f; r.ljus = 1.0f; r.studs = 1.0f; r.kedja = 1.0f; r.okt = s == 0 ? 1 : 0;
    }
    p.keys = keys; p.spel = 1; p.kaos = 0.0f; p.rost = 0.3f; p.hardning = 0.0f;
    p.sympati = 1.0f; p.gnistor = 1.0f; p.sub = 1.0f; p.glod = 1.0f; p.eko = 1.0f; p.rum = 1.0f;
    p.gain = 1.0f;
    return p;
}

struct Load
{
    double voices = 0.0, modes = 0.0;
    int samples = 0;

    void sample (const Engine& e)
    {
        for (int v = 0; v < Engine::numVoices; ++v)
            if (e.voice (v).active)
            {
                voices += 1.0;
                modes += e.voice (v).modeCount;
            }
        ++samples;
    }
};

struct Figure
{
    double ns = 0.0;
    Load load;
};

void print (const char* name, const Figure& f)
{
    const double n = f.load.samples > 0 ? f.load.samples : 1;
    std::printf ("%-44s %8.1f ns/sample   real-time factor %7.1f", name, f.ns, 1e9 / rate / f.ns);
    if (f.load.samples > 0)
        std::printf ("   (%.1f voices, %.0f modes ringing on average)", f.load.voices / n, f.load.modes / n);
    std::printf ("\n");
}

double seconds (std::chrono::steady_clock::duration d) { return std::chrono::duration<double> (d).count(); }

// Renders `blocks` blocks per run; the best of three runs counts.
template <typename Setup, typename Step>
Figure measure (int blocks, Setup setup, Step step)
{
    Figure best;
    best.ns = 1e30;
    std::vector<float> l (block), r (block);
    for (int run = 0; run < 3; ++run)
    {
        auto engine = std::make_unique<Engine>();
        engine->prepare (rate, block);
        double beat = 0.0;
        setup (*engine, beat, l, r);
        Load load;
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            step (*engine, b, beat, l, r);
            beat += block * 128.0 / 60.0 / rate;
            if (b % 64 == 0)
                load.sample (*engine);
        }
        const double ns = seconds (std::chrono::steady_clock::now() - start) * 1e9 / ((double) blocks * block);
        if (ns < best.ns)
            best = { ns, load };
    }
    return best;
}

Figure presetZero()
{
    const SeqPatch p = kolbadden();
    return measure (30 * (int) rate / block,
        [&] (Engine& e, double& beat, auto& l, auto& r)
        {
            for (int b = 0; b < 2 * (int) rate / block; ++b, beat += block * 128.0 / 60.0 / rate)
                e.process (p, 128.0, beat, true, l.data(), r.data(), block, nullptr, 0);
        },
        [&] (Engine& e, int, double beat, auto& l, auto& r)
        { e.process (p, 128.0, beat, true, l.data(), r.data(), block, nullptr, 0); });
}

Figure heaviestLoad()
{
    const SeqPatch chordPatch = heaviest (0), playPatch = heaviest (1);
    std::vector<MidiEv> keys;
    for (int k : { 48, 51, 55, 58, 62 })   // [0, 3, 7, 10, 14]
        keys.push_back ({ 0, k, 1.0f, true });
    std::vector<MidiEv> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ i * 8, 43 + 2 * i, 1.0f, true });

    auto play = [&] (Engine& e, int b, double beat, std::vector<float>& l, std::vector<float>& r)
    {
        const bool strike = b % 32 == 0;   // re-strike the eight keyboard voices every 0.34 s
        e.process (playPatch, 128.0, beat, true, l.data(), r.data(), block,
                   strike ? notes.data() : nullptr, strike ? (int) notes.size() : 0);
    };
    return measure (15 * (int) rate / block,
        [&] (Engine& e, double& beat, auto& l, auto& r)
        {
            e.process (chordPatch, 128.0, beat, true, l.data(), r.data(), block, keys.data(), (int) keys.size());
            beat += block * 128.0 / 60.0 / rate;
            for (int b = 1; b < 2 * (int) rate / block; ++b, beat += block * 128.0 / 60.0 / rate)
                play (e, b, beat, l, r);
        },
        play);
}

// The per-mode update alone over the same number of voices and modes, laid
// out like the voices (28 slots, modes 4 at a time).
Figure bareModes (int voices, int modesPerVoice)
{
    struct Bank
    {
        alignas (32) float cosR[maxModes], sinR[maxModes], inGain[maxModes], re[maxModes], im[maxModes],
                           gainL[maxModes], gainR[maxModes];
    };
    std::vector<Bank> banks ((size_t) voices);
    std::mt19937 g (1);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    for (auto& b : banks)
    {
        std::memset (&b, 0, sizeof b);
        for (int m = 0; m < modesPerVoice; ++m)
        {
            const float w = 0.01f + 2.0f * u (g), radius = 0.9999f;
            b.cosR[m] = radius * std::cos (w);
            b.sinR[m] = radius * std::sin (w);
            b.inGain[m] = u (g);
            b.gainL[m] = b.gainR[m] = 0.7f;
        }
    }
    const int samples = 15 * (int) rate;
    Figure best;
    best.ns = 1e30;
    float sink = 0.0f;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < samples; ++i)
        {
            const f4 x = splat4 ((i & 4095) == 0 ? 1.0f : 0.0f), damp = splat4 (1.0f);
            float L = 0.0f, R = 0.0f;
            for (auto& b : banks)
            {
                f4 sumL {}, sumR {}, sumE {};
                for (int m = 0; m < modesPerVoice; m += 4)
                {
                    const f4 c = load4 (b.cosR + m), s = load4 (b.sinR + m);
                    const f4 re = load4 (b.re + m), im = load4 (b.im + m);
                    const f4 y = c * im + s * re;
                    store4 (b.re + m, (c * re - s * im + load4 (b.inGain + m) * x) * damp);
                    store4 (b.im + m, y * damp);
                    sumL += load4 (b.gainL + m) * y;
                    sumR += load4 (b.gainR + m) * y;
                    sumE += abs4 (y);
                }
                L += hsum4 (sumL);
                R += hsum4 (sumR);
                sink += hsum4 (sumE) * 1e-30f;
            }
            sink += L + R;
        }
        const double ns = seconds (std::chrono::steady_clock::now() - start) * 1e9 / samples;
        best.ns = std::min (best.ns, ns);
    }
    best.load.voices = voices;
    best.load.modes = voices * modesPerVoice;
    best.load.samples = 1;
    if (sink == 12345.0f)
        std::printf ("%f\n", sink);
    return best;
}

// Renders sample by sample, so that each strike's sample can be listed next
// to the WAV (FILE.strikes: sample, smith, MIDI note) for checking onsets.
int renderWav (const char* path, int bars)
{
    const SeqPatch p = kolbadden();
    auto engine = std::make_unique<Engine>();
    engine->prepare (rate, block);
    const int total = (int) (bars * 4 * 60.0 / 128.0 * rate);
    std::vector<float> left ((size_t) total), right ((size_t) total);
    std::FILE* log = std::fopen ((std::string (path) + ".strikes").c_str(), "w");
    for (int pos = 0; pos < total; ++pos)
    {
        int before[4];
        for (int s = 0; s < 4; ++s)
            before[s] = engine->hitCount[s].load();
        engine->process (p, 128.0, pos * 128.0 / 60.0 / rate, true, left.data() + pos, right.data() + pos, 1, nullptr, 0);
        for (int s = 0; s < 4; ++s)
            if (log != nullptr && engine->hitCount[s].load() != before[s])
                std::fprintf (log, "%d %d %d\n", pos, s, engine->lastNote[s].load());
    }
    if (log != nullptr)
        std::fclose (log);
    std::printf ("%d bars, %d samples, strikes per smith: %d %d %d %d\n", bars, total,
                 engine->hitCount[0].load(), engine->hitCount[1].load(), engine->hitCount[2].load(), engine->hitCount[3].load());
    return bench::writeWav16 (path, left, right, (int) rate) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor runs its blocks with denormals flushed; so does the bench.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    if (argc >= 3 && std::strcmp (argv[1], "--wav") == 0)
        return renderWav (argv[2], argc >= 4 ? std::atoi (argv[3]) : 8);

    std::printf ("Ferrik engine at 48 kHz, blocks of %d, best of three runs\n", block);
    print ("(a) preset 0 \"Kolbädden\" playing, 128 BPM", presetZero());
    const Figure heavy = heaviestLoad();
    print ("(b) heaviest: 32 ACKORD voices, all effects", heavy);
    const int modes = (int) (heavy.load.modes / std::max (1, heavy.load.samples) + 0.5);
    const int perVoice = std::max (1, (modes + Engine::numVoices - 1) / Engine::numVoices);
    print ("(c) bare per-mode update, same modes", bareModes (Engine::numVoices, perVoice));
    return 0;
}
