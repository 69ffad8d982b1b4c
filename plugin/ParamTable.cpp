/*
 * Checks both parameter tables at compile time, builds host-ordered value arrays and reads them
 * into a SeqPatch. defaultValues and presetValues walk the rows in host order. snapshot expands
 * each row into its own instantiation of readRow, so field pointers, ranges and readings are
 * constants, and one body serves both plain values and the parameters' atomics.
 */
#include "ParamTable.h"

#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    switch (row.type.kind)
    {
        // A column may be absent (kept or reset by presets), but one that exists must hold the
        // same type as the field.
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
    // Each row needs lo below hi, all four defaults inside the range, and an ID that no earlier
    // row has.
    for (int i = 0; i < n; ++i)
    {
        if (! fits (rows[i]) || rows[i].type.lo >= rows[i].type.hi)
            return false;
        for (int s = 0; s < 4; ++s)
            if (rows[i].def.of (s) < rows[i].type.lo || rows[i].def.of (s) > rows[i].type.hi)
                return false;
        for (int j = 0; j < i; ++j)
            if (std::string_view (rows[i].id) == rows[j].id)
                return false;
    }
    return true;
}

static_assert (wellFormed (ringParams), "a smith's row is malformed");
static_assert (wellFormed (globalParams), "a global row is malformed");

// lround takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3; the cast truncates toward
// zero, so 2.9 gives 2.
int rounded (float v) { return static_cast<int> (std::lround (v)); }
int truncated (float v) { return static_cast<int> (v); }

// The snapshot reads every block on the audio thread, so each row's reading
// is made at compile time from the row itself: straight code with the field
// offsets and ranges as constants (a walk over the rows at run time costs twice
// as much).
template <const auto& rows, size_t i, class Patch>
void readRow (Patch& into, float v)
{
    constexpr const auto& row = rows[i];
    constexpr int lo = (int) row.type.lo, hi = (int) row.type.hi;
    if constexpr (row.type.kind == ParamKind::flag)
        into.*row.field.flag = v > 0.5f;
    else if constexpr (row.type.kind == ParamKind::whole)
        into.*row.field.whole = rounded (v);
    else if constexpr (row.type.kind == ParamKind::choice)
        into.*row.field.whole = truncated (v);
    else
        into.*row.field.real = v;

    // Readings follow the kind's conversion. clamped turns steg 20 into 16. atMostSteps reads
    // steg, already set by the earlier row, so steg 7 with a value of 9 gives 7. asGain turns -6
    // dB into 10^(-0.3), about 0.5.
    if constexpr (row.reading == Reading::clamped)
        into.*row.field.whole = std::clamp (into.*row.field.whole, lo, hi);
    else if constexpr (row.reading == Reading::atMostSteps)
        into.*row.field.whole = std::max (std::min (into.*row.field.whole, into.steg), lo);
    else if constexpr (row.reading == Reading::asBars)
        into.*row.field.whole = ettanBars (std::clamp (into.*row.field.whole, lo, hi));
    else if constexpr (row.reading == Reading::asGain)
        into.*row.field.real = v > -100.0f ? std::pow (10.0f, v * 0.05f) : 0.0f;
}

float valueAt (const ParamValues& values, size_t i) { return values[i]; }
// Relaxed: each value is read on its own, with no ordering against the others.
float valueAt (const RawParamValues& raw, size_t i) { return raw[i]->load (std::memory_order_relaxed); }

// The fold calls readRow once per index, in order, each call a separate instantiation.
template <const auto& rows, class Patch, class Values, size_t... i>
void readRows (Patch& into, const Values& values, size_t first, std::index_sequence<i...>)
{
    (readRow<rows, i> (into, valueAt (values, first + i)), ...);
}

template <class Values>
SeqPatch snapshotOf (const Values& values)
{
    SeqPatch patch;
    // Smith s's block starts at s × 18, so smith 2 reads from index 36; the globals start at 72.
    for (size_t smith = 0; smith < 4; ++smith)
        readRows<ringParams> (patch.rings[smith], values, smith * numRingParams, std::make_index_sequence<numRingParams>());
    readRows<globalParams> (patch, values, 4 * numRingParams, std::make_index_sequence<numGlobalParams>());
    return patch;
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
    // A row with a column takes the preset's value; kept and reset rows both take the default, as
    // a fresh instance holds it.
    forEachParam ([&] (int i, const auto& row, int smith) {
        values[(size_t) i] = row.column.exists() ? row.column.get (recordFor (preset, row, smith)) : row.def.of (smith);
    });
    return values;
}

SeqPatch snapshot (const ParamValues& values) { return snapshotOf (values); }
SeqPatch snapshot (const RawParamValues& raw) { return snapshotOf (raw); }

} // namespace sm
