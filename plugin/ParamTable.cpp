#include "ParamTable.h"

#include "Tables.h"

#include <algorithm>
#include <cmath>

namespace sm
{
namespace
{
// A field holds what its kind reads into: a flag a bool, integers and choices
// an int, reals a float.
template <class Patch, class Stored>
constexpr bool fits (const ParamRow<Patch, Stored>& row)
{
    const auto& f = row.field;
    const auto& c = row.column;
    switch (row.kind.kind)
    {
        case ParamKind::flag: return f.flag != nullptr && (! c.exists() || c.flag != nullptr);
        case ParamKind::whole:
        case ParamKind::choice: return f.whole != nullptr && (! c.exists() || c.whole != nullptr);
        case ParamKind::real: return f.real != nullptr && (! c.exists() || c.real != nullptr);
    }
    return false;
}

template <class Row, int n>
constexpr bool wellFormed (const Row (&rows)[n])
{
    for (int i = 0; i < n; ++i)
    {
        if (! fits (rows[i]) || rows[i].kind.lo >= rows[i].kind.hi)
            return false;
        for (int s = 0; s < 4; ++s)
            if (rows[i].def.of (s) < rows[i].kind.lo || rows[i].def.of (s) > rows[i].kind.hi)
                return false;
        for (int j = 0; j < i; ++j)
            if (std::string_view (rows[i].id) == rows[j].id)
                return false;
    }
    return true;
}

static_assert (wellFormed (ringParams), "a smith's row is malformed");
static_assert (wellFormed (globalParams), "a global row is malformed");

int rounded (float v) { return static_cast<int> (std::lround (v)); }
int truncated (float v) { return static_cast<int> (v); }

template <class Patch, class Stored>
void readKind (Patch& into, const ParamRow<Patch, Stored>& row, float v)
{
    const auto& f = row.field;
    const int lo = (int) row.kind.lo, hi = (int) row.kind.hi;
    switch (row.kind.kind)
    {
        case ParamKind::flag: into.*f.flag = v > 0.5f; break;
        case ParamKind::whole: into.*f.whole = std::clamp (rounded (v), lo, hi); break;
        case ParamKind::choice: into.*f.whole = std::clamp (truncated (v), lo, hi); break;
        case ParamKind::real: into.*f.real = v; break;
    }
}

void read (RingPatch& into, const RingParam& row, float v)
{
    readKind (into, row, v);
    if (row.reading == Reading::atMostSteps)
        into.*row.field.whole = std::min (into.*row.field.whole, into.steg);
}

void read (SeqPatch& into, const GlobalParam& row, float v)
{
    readKind (into, row, v);
    if (row.reading == Reading::ettanBars)
        into.*row.field.whole = ettanBars (into.*row.field.whole);
    else if (row.reading == Reading::decibelGain)
        into.*row.field.real = v > -100.0f ? std::pow (10.0f, v * 0.05f) : 0.0f;
}
} // namespace

ParamValues defaultValues()
{
    ParamValues values {};
    forEachParam ([&values] (int i, const auto& row, int smith) { values[(size_t) i] = row.def.of (smith); });
    return values;
}

ParamValues presetValues (const Preset& preset)
{
    ParamValues values {};
    forEachParam ([&] (int i, const auto& row, int smith) {
        values[(size_t) i] = row.column.exists() ? row.column.get (recordFor (preset, row, smith)) : row.def.of (smith);
    });
    return values;
}

SeqPatch snapshot (const ParamValues& values)
{
    SeqPatch patch;
    forEachParam ([&] (int i, const auto& row, int smith) { read (recordFor (patch, row, smith), row, values[(size_t) i]); });
    return patch;
}

} // namespace sm
