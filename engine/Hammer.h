#pragma once

#include "Lanes.h"
#include "Materials.h"
#include "Xorshift.h"

// The hammer's blow: the short signal that excites a voice's modes. Four
// kinds: HÅRD, a raised-cosine knock with a little noise (0.4 to 1 ms);
// MJUK, a half sine (4 to 8 ms); GNISTA, a filtered noise burst with a click
// (20 to 50 ms); BÄLG, a breath of low noise held as long as the strike.
// Each is x = (shape + c noise env) velocity: a shape, and the hammer's
// noise (drawn from its voice's generator, one draw per sample except for
// MJUK) times a constant c and an envelope.

namespace sm
{

// The excitation over a stretch of samples: noise holds, for the first
// drawFrom samples, the hammer's noise; the excitation goes to x for those
// samples and, split in shape and noiseGain (the gain of the noise in units
// of 2^-23, see HammerNoise), for all of them when the path's mode loop
// draws the noise itself.
struct ExciteRun
{
    int n = 0;
    int pos = 0;   // the hammer's position at the first sample
    int drawFrom = 0;
    const float* noise = nullptr;
    float* x = nullptr;
    float* shape = nullptr;
    float* noiseGain = nullptr;
};

class Hammer
{
public:
    // kind: Ham::hard .. Ham::balg; amount the global hammer macro; hold the
    // strike's hold time in seconds (the bellows blow as long).
    void start (int kind, float amount, float hold, float velocity, float sampleRate);

    int kind() const { return type; }
    float holdTime() const { return hold; }
    float noiseFilter() const { return filter; }
    int length() const { return len; }
    int position() const { return pos; }
    bool sounding() const { return pos < len; }
    int left() const { return len - pos; }
    void advance (int samples) { pos += samples; }

    // The excitation of e.n samples from e.pos, given the noise.
    template <class L>
    void excite (const ExciteRun& e) const;

    // The hammer's noise, drawn from rng; filter is the low-pass state of the
    // spark and bellows noise. Scaled: in units of 2^-23 (see Xorshift).
    template <int kind, bool scaled>
    struct Noise
    {
        Xorshift rng;
        float filter;

        __attribute__ ((always_inline)) Noise (const Hammer& h, Xorshift r)
            : rng (r), filter (scaled ? h.filter * 0x1p23f : h.filter) {}

        __attribute__ ((always_inline)) float next()
        {
            if constexpr (kind == Ham::mjuk)
                return 0.0f;
            const float w = scaled ? rng.noise23() : rng.noise();
            if constexpr (kind == Ham::hard)
                return w;
            // A one-pole low-pass (no multiply-add: the baseline rounds so,
            // and a power-of-two scale rounds every step alike).
            float step = (w - filter) * (kind == Ham::gnista ? 0.15f : 0.2f);
            __asm__ ("" : "+x" (step));
            filter += step;
            return kind == Ham::gnista ? w - filter : filter;
        }

        __attribute__ ((always_inline)) void store (Hammer& h, Xorshift& r) const
        {
            r = rng;
            if constexpr (kind == Ham::gnista || kind == Ham::balg)
                h.filter = scaled ? filter * 0x1p-23f : filter;
        }
    };

    // Runs f (noise) with the noise of this hammer's kind.
    template <bool scaled, typename F>
    __attribute__ ((always_inline)) void withNoise (Xorshift rng, F&& f)
    {
        switch (type)
        {
            case Ham::hard: f (Noise<Ham::hard, scaled> (*this, rng)); break;
            case Ham::mjuk: f (Noise<Ham::mjuk, scaled> (*this, rng)); break;
            case Ham::gnista: f (Noise<Ham::gnista, scaled> (*this, rng)); break;
            default: f (Noise<Ham::balg, scaled> (*this, rng)); break;
        }
    }

private:
    int type = Ham::hard;
    int len = 1;
    int pos = 0;
    float velocity = 1.0f;
    float hold = 0.2f;
    float sampleRate = 48000.0f;
    float filter = 0.0f;
};

template <class L>
void Hammer::excite (const ExciteRun& e) const
{
    typedef typename L::V V;
    typedef typename L::I I;
    const float length = (float) len;
    for (int j = 0; j < e.n; j += L::width)
    {
        const I posI = L::splatInt (e.pos + j) + L::index();
        const V at = L::toFloat (posI);
        const V ph = at / length;
        V shape {}, env {};
        float c = 0.0f;
        I shaped = L::splatInt (0);
        switch (type)
        {
            case Ham::hard:
                shape = 40.0f * (1.0f - L::cos (twoPi * ph)) / length;
                env = 1.0f - ph;
                c = 0.25f;
                shaped = L::splatInt (-1);
                break;
            case Ham::mjuk:
                shape = 40.0f * 1.5708f * L::sin (pi * ph) / length;
                shaped = L::splatInt (-1);
                break;
            case Ham::gnista:
                shaped = posI <= 5;
                shape = L::select (shaped, L::splat (0.8f), V {});
                env = L::exp (-5.0f * ph);
                c = 0.9f;
                break;
            default:
            {
                // Rises over 40 ms, holds, then dies away over 50 ms.
                const V t = at / sampleRate;
                env = L::min (t / 0.04f, L::splat (1.0f));
                const I fading = t > hold;
                if (L::any (fading))
                    env = env * L::select (fading, L::exp (-(t - hold) / 0.05f), L::splat (1.0f));
                c = 0.06f;
                break;
            }
        }
        if constexpr (L::perSampleOrder)
        {
            const V part = c * L::load (e.noise + j) * env;
            const V x = type == Ham::mjuk ? shape : L::select (shaped, shape + part, part);
            L::store (e.x + j, x * velocity);
        }
        else
        {
            // The velocity in both parts, so that the mode loop adds the
            // noise with one multiply-add.
            const V s = shape * velocity;
            const V gain = c * env * velocity;
            L::store (e.shape + j, s);
            L::store (e.noiseGain + j, gain * 0x1p-23f);
            if (j < e.drawFrom)
                L::store (e.x + j, s + L::load (e.noise + j) * gain);
        }
    }
}

} // namespace sm
