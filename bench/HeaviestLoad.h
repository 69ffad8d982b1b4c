#pragma once

#include "ParamTable.h"

#include <cstddef>
#include <string_view>

// The heaviest load that engine_bench and bundle_bench both play, as the
// parameters' plain values: every smith strikes ACKORD on every 1/32 step
// with long rings, bounces and chains, every effect at full, at 0 dB. A
// five-key chord is held while the keyboard transposes (keys 0), then the
// keyboard plays its eight voices (keys 1). What is not named here keeps the
// table's default. engine_bench reads these values through the snapshot,
// bundle_bench sends them as patch:Set messages, so both play the same scene.

namespace sm::bench
{

// A parameter by its table ID (a smith's without "r1_".."r4_"), and its
// value for each smith; a global's is the first.
struct Setting
{
    const char* id;
    Defaults value;
};

inline constexpr Setting heaviestRings[] {
    { "on", 1 },     { "steg", 16 },   { "slag", 16 },  { "takt", 3 },  // 1/32
    { "mat", 5 },    // ACKORD
    { "ham", { 0, 1, 2, 3 } },         { "toner", 4 },  { "omf", 5 },   { "okt", { 1, 0, 0, 0 } },
    { "klang", 1 },  { "ljus", 1 },    { "studs", 1 },  { "kedja", 1 }, { "pan", 0 },
};

inline constexpr Setting heaviestGlobals[] {
    { "spel", 1 },    { "kaos", 0 },    { "rost", 0.3f }, { "hardning", 0 }, { "sympati", 1 }, { "gnistor", 1 },
    { "sub", 1 },     { "glod", 1 },    { "eko", 1 },     { "rum", 1 },      { "volym", 0 },
};

// Set by the caller: the chord first, then the keyboard playing.
inline constexpr const char* keysId = "keys";

template <class Row, std::size_t n>
constexpr int rowOf (const Row (&rows)[n], std::string_view id)
{
    for (std::size_t i = 0; i < n; ++i)
        if (id == rows[i].id)
            return (int) i;
    return -1;
}

// Every setting names a row of the table once, with values inside its range:
// a misspelt ID would otherwise leave that parameter at its default in the
// engine and be dropped unnoticed by the plug-in.
template <std::size_t n, class Row, std::size_t m>
constexpr bool knownAndInRange (const Setting (&settings)[n], const Row (&rows)[m])
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const int row = rowOf (rows, settings[i].id);
        if (row < 0 || std::string_view (settings[i].id) == keysId)
            return false;
        for (int s = 0; s < 4; ++s)
            if (settings[i].value.of (s) < rows[row].type.lo || settings[i].value.of (s) > rows[row].type.hi)
                return false;
        for (std::size_t j = 0; j < i; ++j)
            if (std::string_view (settings[i].id) == settings[j].id)
                return false;
    }
    return true;
}

static_assert (knownAndInRange (heaviestRings, ringParams), "a smith's setting of the heaviest load is not in the table");
static_assert (knownAndInRange (heaviestGlobals, globalParams), "a global setting of the heaviest load is not in the table");
static_assert (rowOf (globalParams, keysId) >= 0, "no keyboard mode in the table");

template <std::size_t n>
constexpr const Setting* find (const Setting (&settings)[n], std::string_view id)
{
    for (const auto& s : settings)
        if (id == s.id)
            return &s;
    return nullptr;
}

// The plain values of all parameters in host order; keys 0 transposes, 1 plays.
inline ParamValues heaviestLoad (int keys)
{
    auto values = defaultValues();
    forEachParam ([&] (int i, const auto& row, int smith) {
        if (smith < 0 && std::string_view (row.id) == keysId)
            values[(size_t) i] = (float) keys;
        else if (const Setting* s = smith < 0 ? find (heaviestGlobals, row.id) : find (heaviestRings, row.id))
            values[(size_t) i] = s->value.of (smith);
    });
    return values;
}

} // namespace sm::bench
