/*
 * Holds the six materials' mode tables, ring-time ranges and level trims, each looked up by a
 * material index clamped to 0..5. The tables are built together in a function-local static on the
 * first lookup. The plate's rows come from sorted sums p^2 + k q^2, and the chain's from a
 * stiffness stretch of the harmonics. levelTrim interpolates between five trims spaced an octave
 * apart.
 */
#include "Materials.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sm
{
namespace
{
// Out-of-range materials take the nearest end, so every six-entry table and array below is indexed
// within bounds.
int clampMaterial (int material) { return std::clamp (material, 0, 5); }

// A rectangular plate: the 22 lowest of p^2 + 0.532793462 q^2, p, q = 1..6.
std::vector<Mode> plateRows()
{
    std::vector<double> p;
    for (int a = 1; a <= 6; ++a)
        for (int b = 1; b <= 6; ++b)
            p.push_back (a * a + 0.532793462 * b * b);
    // Sorted ascending, so the first 22 of the 36 sums are the lowest. p[0], about 1.533 from p =
    // q = 1, is the fundamental that every ratio divides by.
    std::sort (p.begin(), p.end());

    std::vector<Mode> rows;
    for (int j = 0; j < 22; ++j)
    {
        float weight = 0.85f / (1.0f + 0.12f * (float) j);
        // Rows 1, 4, 7 and so on are weakened; row 1 gets 0.85 / 1.12 × 0.6, about 0.455.
        if (j % 3 == 1)
            weight *= 0.6f;
        rows.push_back ({ (float) (p[(size_t) j] / p[0]), weight, 1.0f / (1.0f + 0.07f * (float) j) });
    }
    return rows;
}

// A stiff string: partial n sits slightly above n times the fundamental.
std::vector<Mode> chainRows()
{
    std::vector<Mode> rows;
    for (int n = 1; n <= 16; ++n)
    {
        const double nn = n;
        // Partial 16, for example, sits at 16 sqrt (1.3072), about 18.29. Weights fall as n^-0.9,
        // and the relative decay as 1 / (1 + 0.13 (n - 1)).
        rows.push_back ({ (float) (nn * std::sqrt (1.0 + 0.0012 * nn * nn)),
                          (float) (1.0 / std::pow (nn, 0.9)),
                          (float) (1.0 / (1.0 + 0.13 * (nn - 1.0))) });
    }
    return rows;
}

const std::array<std::vector<Mode>, 6>& tables()
{
    // Built on the first call only. The entries follow the Mat indices, and the empty sixth one is
    // what materialModes returns for ACKORD.
    static const std::array<std::vector<Mode>, 6> t = {
        std::vector<Mode> {   // STÅL
            { 0.5f, 0.24f, 1.3f }, { 1.0f, 1.0f, 1.0f }, { 1.183f, 0.8f, 0.8f },
            { 1.506f, 0.55f, 0.7f }, { 2.0f, 0.7f, 0.6f }, { 2.514f, 0.45f, 0.45f },
            { 2.662f, 0.38f, 0.42f }, { 3.011f, 0.33f, 0.36f }, { 4.166f, 0.24f, 0.3f },
            { 5.433f, 0.17f, 0.24f }, { 6.796f, 0.11f, 0.2f }, { 8.215f, 0.08f, 0.16f } },
        std::vector<Mode> {   // GJUTJÄRN
            { 1.0f, 1.0f, 1.0f }, { 1.012f, 0.4f, 0.9f }, { 2.756f, 0.6f, 0.55f },
            { 2.79f, 0.25f, 0.5f }, { 5.404f, 0.35f, 0.32f }, { 8.933f, 0.2f, 0.2f },
            { 13.344f, 0.11f, 0.13f }, { 18.64f, 0.06f, 0.09f } },
        plateRows(),
        std::vector<Mode> {   // RÖR
            { 1.0f, 1.0f, 1.0f }, { 2.003f, 0.42f, 0.7f }, { 3.009f, 0.24f, 0.5f },
            { 4.02f, 0.15f, 0.4f }, { 5.04f, 0.09f, 0.3f }, { 6.07f, 0.06f, 0.24f } },
        chainRows(),
        std::vector<Mode> {},  // ACKORD
    };
    return t;
}
} // namespace

const std::vector<Mode>& materialModes (int material)
{
    return tables()[(size_t) clampMaterial (material)];
}

float baseT60 (int material, float tone)
{
    static constexpr float lo[] = { 0.25f, 0.08f, 0.15f, 0.06f, 0.12f, 0.2f };
    static constexpr float hi[] = { 7.0f, 2.2f, 4.5f, 1.6f, 4.0f, 5.0f };
    const int m = clampMaterial (material);
    // Geometric between lo at tone 0 and hi at tone 1; tone 0.5 on material 0 gives sqrt (0.25 ×
    // 7), about 1.32 s.
    return lo[m] * std::pow (hi[m] / lo[m], tone);
}

float levelTrim (int material, int hammer, float note)
{
    // [material][hammer HÅRD, MJUK, GNISTA, BÄLG][notes 33, 45, 57, 69, 81]
    static constexpr float t[6][4][5] = {
        { { 0.0283f, 0.0289f, 0.0295f, 0.0315f, 0.0396f }, { 0.0299f, 0.041f, 0.0996f, 0.3872f, 0.937f },
          { 0.2167f, 0.2204f, 0.2144f, 0.2152f, 0.1618f }, { 0.4402f, 0.3945f, 0.3749f, 0.349f, 0.43f } },
        { { 0.0372f, 0.0376f, 0.0394f, 0.0447f, 0.0593f }, { 0.038f, 0.0525f, 0.2426f, 0.6771f, 1.4333f },
          { 0.2793f, 0.2785f, 0.2785f, 0.3225f, 0.2212f }, { 0.4987f, 0.4279f, 0.4856f, 0.4428f, 0.5919f } },
        { { 0.0465f, 0.0481f, 0.0516f, 0.0597f, 0.0782f }, { 0.0478f, 0.0674f, 0.3323f, 0.9582f, 2.024f },
          { 0.3465f, 0.3445f, 0.3327f, 0.3075f, 0.2472f }, { 0.6804f, 0.567f, 0.6575f, 0.5201f, 0.711f } },
        { { 0.0514f, 0.0518f, 0.0527f, 0.0556f, 0.068f }, { 0.0532f, 0.0729f, 0.2974f, 0.7982f, 1.6689f },
          { 0.3898f, 0.3869f, 0.3816f, 0.3884f, 0.2638f }, { 0.6637f, 0.5834f, 0.6485f, 0.556f, 0.6845f } },
        { { 0.0397f, 0.04f, 0.0409f, 0.0441f, 0.0553f }, { 0.0393f, 0.055f, 0.2743f, 0.8046f, 1.707f },
          { 0.2912f, 0.2881f, 0.283f, 0.2768f, 0.2002f }, { 0.5774f, 0.4628f, 0.51f, 0.4138f, 0.5458f } },
        { { 0.033f, 0.0339f, 0.0352f, 0.0388f, 0.0527f }, { 0.0375f, 0.0576f, 0.2471f, 0.6242f, 1.313f },
          { 0.2548f, 0.2603f, 0.268f, 0.2711f, 0.1959f }, { 0.4864f, 0.4364f, 0.4308f, 0.4297f, 0.5522f } },
    };
    const float* p = t[clampMaterial (material)][std::clamp (hammer, 0, 3)];
    const float x = (note - 33.0f) / 12.0f;
    // Written as a negated test so that a NaN note also falls to the lowest trim.
    if (! (x >= 0.0f))
        return p[0];
    if (x > 4.0f)
        return p[4];
    const int i = (int) std::floor (x);
    // Only x of exactly 4 reaches here with i = 4, where p[i + 1] would be past the row.
    if (i >= 4)
        return p[4];
    // Note 63: x = 2.5 and i = 2, so the result lies halfway between the trims at notes 57 and 69.
    return p[i] + (p[i + 1] - p[i]) * (x - (float) i);
}

} // namespace sm
