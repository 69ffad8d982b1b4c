#include "FerrikProcessor.h"

#include "Tables.h"

#include <cmath>

float pv (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

namespace
{
int rounded (float v) { return static_cast<int> (std::lround (v)); }
int truncated (float v) { return static_cast<int> (v); }
} // namespace

sm::SeqPatch FerrikProcessor::readPatch() const
{
    // The raw values are cached in host order, so reading needs no string lookups
    // (and the audio thread allocates nothing).
    size_t i = 0;
    auto next = [this, &i] { return raw[i++]->load (std::memory_order_relaxed); };

    sm::SeqPatch p;
    for (auto& r : p.rings)
    {
        r.on = next() > 0.5f;
        r.steg = std::clamp (rounded (next()), 1, 16);
        r.slag = std::max (std::min (rounded (next()), r.steg), 0);
        r.vrid = rounded (next());
        r.takt = truncated (next());
        r.mat = std::clamp (truncated (next()), 0, 5);
        r.ham = std::clamp (truncated (next()), 0, 3);
        r.toner = rounded (next());
        r.omf = rounded (next());
        r.okt = rounded (next());
        r.klang = next();
        r.ljus = next();
        r.studs = next();
        r.kedja = next();
        r.lag = truncated (next());
        r.glid = next();
        r.pan = next();
        r.niva = next();
    }
    p.skala = truncated (next());
    p.grund = truncated (next());
    p.ackord = truncated (next());
    p.ettan = sm::ettanBars (std::clamp (truncated (next()), 0, 4));
    p.keys = truncated (next());
    p.spel = truncated (next());
    p.seed = rounded (next());
    p.dejavu = next();
    p.kaos = next();
    p.harda = next() > 0.5f;
    p.sympati = next();
    p.gnistor = next();
    p.hardning = next();
    p.rost = next();
    p.sub = next();
    p.hammare = next();
    p.glod = next();
    p.eko = next();
    p.ekotid = truncated (next());
    p.rum = next();
    const float volym = next();
    p.gain = volym > -100.0f ? std::pow (10.0f, volym * 0.05f) : 0.0f;
    return p;
}
