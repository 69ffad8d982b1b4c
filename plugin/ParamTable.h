#pragma once

#include "Patch.h"
#include "PresetTable.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>

// Every automatable parameter once, one row each: its ID, name, kind, range,
// default, value text, the snapshot field it fills and the preset column it
// comes from. The layout, the snapshot, the presets, the dice and both
// benches' scenes all read this table. Plain C++: the engine bench uses it
// without JUCE.

namespace sm
{

constexpr int numRingParams = 18;
constexpr int numGlobalParams = 21;
constexpr int numParams = 4 * numRingParams + numGlobalParams;

// The plain values of all parameters in host order: 18 for each smith, then the globals.
using ParamValues = std::array<float, numParams>;
// The same, where the parameters keep them, read one relaxed atomic load each.
using RawParamValues = std::array<std::atomic<float>*, numParams>;

enum class ParamKind { flag, whole, choice, real };

// How a host shows a real value; flags, integers and choices show themselves.
enum class ValueText { plain, percent, bipolar, pan, decibels };

struct ChoiceTexts
{
    const char* const* texts; // UTF-8
    int count;
};

// The values a parameter takes and how a host shows them.
struct ParamType
{
    ParamKind kind;
    float lo, hi;
    ValueText text;
    ChoiceTexts choices;
};

constexpr ParamType onOff() { return { ParamKind::flag, 0.0f, 1.0f, ValueText::plain, {} }; }
constexpr ParamType whole (int lo, int hi) { return { ParamKind::whole, (float) lo, (float) hi, ValueText::plain, {} }; }
template <size_t n>
constexpr ParamType choice (const char* const (&texts)[n])
{
    return { ParamKind::choice, 0.0f, (float) n - 1.0f, ValueText::plain, { texts, (int) n } };
}
constexpr ParamType percent (float lo, float hi) { return { ParamKind::real, lo, hi, ValueText::percent, {} }; }
constexpr ParamType bipolar (float lo, float hi) { return { ParamKind::real, lo, hi, ValueText::bipolar, {} }; }
constexpr ParamType panned (float lo, float hi) { return { ParamKind::real, lo, hi, ValueText::pan, {} }; }
constexpr ParamType decibels (float lo, float hi) { return { ParamKind::real, lo, hi, ValueText::decibels, {} }; }

// A parameter's default for each smith; a global's is the first.
struct Defaults
{
    float v[4];
    constexpr Defaults (float all) : v { all, all, all, all } {}
    constexpr Defaults (float a, float b, float c, float d) : v { a, b, c, d } {}
    constexpr float of (int smith) const { return v[smith > 0 ? smith : 0]; }
};

// One field of a record, of whichever type it holds; a plain value reads
// back as the host would set it (a flag as 0 or 1).
template <class Record>
struct FieldOf
{
    bool Record::*flag = nullptr;
    int Record::*whole = nullptr;
    float Record::*real = nullptr;

    constexpr FieldOf() = default;
    constexpr FieldOf (bool Record::*f) : flag (f) {}
    constexpr FieldOf (int Record::*f) : whole (f) {}
    constexpr FieldOf (float Record::*f) : real (f) {}

    constexpr bool exists() const { return flag != nullptr || whole != nullptr || real != nullptr; }

    float get (const Record& r) const
    {
        return flag != nullptr ? (r.*flag ? 1.0f : 0.0f) : whole != nullptr ? (float) (r.*whole) : r.*real;
    }
    void set (Record& r, float v) const
    {
        if (flag != nullptr)
            r.*flag = v > 0.5f;
        else if (whole != nullptr)
            r.*whole = (int) v;
        else
            r.*real = v;
    }
};

// What presets do to a parameter they hold no value for: leave it (the
// player's keyboard and level) or set its default (any preset releases the
// hardening).
enum class WithoutColumn { kept, reset };
constexpr auto keptByPresets = WithoutColumn::kept;
constexpr auto resetByPresets = WithoutColumn::reset;

template <class Stored>
struct PresetColumn : FieldOf<Stored>
{
    WithoutColumn without = WithoutColumn::kept;

    template <class T>
    constexpr PresetColumn (T Stored::*f) : FieldOf<Stored> (f) {}
    constexpr PresetColumn (WithoutColumn w) : without (w) {}

    constexpr bool setByPresets() const { return this->exists() || without == WithoutColumn::reset; }
};

// What the snapshot makes of a value after its kind's conversion (a flag is
// on above 0.5, an integer rounded with halves away from zero, a choice
// truncated, a real as it is). The parameters never hold a value outside
// their range; the clamps guard the values that index tables or divide.
enum class Reading
{
    plain,
    clamped,      // into the range
    atMostSteps,  // hits: from the range's low end up to the ring's steps, read just before
    asBars,       // clamped, then the "ettan" index becomes bars per period
    asGain        // decibels become a linear gain, 0 below -100 dB
};

template <class Patch, class Stored>
struct ParamRow
{
    const char* id;    // a global's ID; for a smith's, what follows "r1_".."r4_"
    const char* name;  // a global's name; for a smith's, what follows "Smed 1 ".."Smed 4 "
    ParamType type;
    Defaults def;
    FieldOf<Patch> field;
    PresetColumn<Stored> column;
    Reading reading = Reading::plain;
};

using RingParam = ParamRow<RingPatch, PresetRing>;
using GlobalParam = ParamRow<SeqPatch, Preset>;

// The choice lists (UTF-8). Their order is the index the snapshot, the presets
// and the engine use.
inline constexpr const char* materialTexts[] { "STÅL", "GJUTJÄRN", "PLÅT", "RÖR", "KEDJA", "ACKORD" };
inline constexpr const char* hammerTexts[] { "HÅRD", "MJUK", "GNISTA", "BÄLG" };
inline constexpr const char* rateTexts[] { "1/8", "1/16", "1/16T", "1/32" };
inline constexpr const char* lagTexts[] { "ENSAM", "LAG A", "LAG B" };
inline constexpr const char* scaleTexts[] { "Moll", "Frygisk", "Dorisk", "Moll penta", "Harmonisk moll",
                                            "Kvinter", "Oktaver", "Dur", "Kromatisk" };
inline constexpr const char* noteTexts[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
inline constexpr const char* chordTexts[] { "Moll7", "Moll9", "Dubstab", "Kvart", "Sus", "Kvint", "Dur7", "Moll11" };
inline constexpr const char* ettanTexts[] { "ETTAN AV", "varje takt", "var 2:a takt", "var 4:e takt", "var 8:e takt" };
inline constexpr const char* keysTexts[] { "TRANSPONERA", "SPELA", "AV" };
inline constexpr const char* spelTexts[] { "Smed 1", "Smed 2", "Smed 3", "Smed 4" };
inline constexpr const char* ekoTexts[] { "1/8", "1/8 punkt", "1/4", "1/4 punkt", "3/16" };

// The 18 parameters of each smith, in host order.
inline constexpr RingParam ringParams[numRingParams] {
    // ID       name        type and range           default per smith              snapshot field     preset column      reading
    { "on",    "Pa",       onOff(),                 { 1, 1, 1, 0 },                 &RingPatch::on,    &PresetRing::on },
    { "steg",  "Steg",     whole (1, 16),           { 16, 7, 16, 5 },               &RingPatch::steg,  &PresetRing::steg, Reading::clamped },
    { "slag",  "Slag",     whole (0, 16),           { 5, 3, 3, 2 },                 &RingPatch::slag,  &PresetRing::slag, Reading::atMostSteps },
    { "vrid",  "Vrid",     whole (0, 15),           0,                              &RingPatch::vrid,  &PresetRing::vrid },
    { "takt",  "Takt",     choice (rateTexts),      1,                              &RingPatch::takt,  &PresetRing::takt },
    { "mat",   "Material", choice (materialTexts),  { 3, 0, 5, 2 },                 &RingPatch::mat,   &PresetRing::mat,  Reading::clamped },
    { "ham",   "Hammare",  choice (hammerTexts),    { 1, 0, 2, 0 },                 &RingPatch::ham,   &PresetRing::ham,  Reading::clamped },
    { "toner", "Toner",    whole (1, 16),           { 3, 5, 6, 7 },                 &RingPatch::toner, &PresetRing::toner },
    { "omf",   "Omfang",   whole (1, 14),           { 3, 6, 6, 6 },                 &RingPatch::omf,   &PresetRing::omf },
    { "okt",   "Oktav",    whole (-2, 2),           { 0, 0, 0, 1 },                 &RingPatch::okt,   &PresetRing::okt },
    { "klang", "Klang",    percent (0, 1),          { 0.35f, 0.55f, 0.55f, 0.55f }, &RingPatch::klang, &PresetRing::klang },
    { "ljus",  "Ljus",     percent (0, 1),          { 0.3f, 0.6f, 0.6f, 0.6f },     &RingPatch::ljus,  &PresetRing::ljus },
    { "studs", "Studs",    percent (0, 1),          0,                              &RingPatch::studs, &PresetRing::studs },
    { "kedja", "Kedja",    percent (0, 1),          0,                              &RingPatch::kedja, &PresetRing::kedja },
    { "lag",   "Lag",      choice (lagTexts),       0,                              &RingPatch::lag,   &PresetRing::lag },
    { "glid",  "Glid",     percent (0, 1),          0,                              &RingPatch::glid,  &PresetRing::glid },
    { "pan",   "Pan",      panned (-1, 1),          { 0, -0.3f, 0.15f, 0.35f },     &RingPatch::pan,   &PresetRing::pan },
    { "niva",  "Niva",     percent (0, 1),          0.75f,                          &RingPatch::niva,  &PresetRing::niva },
};

// The global parameters, in host order after the smiths'.
inline constexpr GlobalParam globalParams[numGlobalParams] {
    // ID          name         type and range         default  snapshot field         preset column    reading
    { "skala",    "Skala",     choice (scaleTexts),    0,      &SeqPatch::skala,     &Preset::skala },
    { "grund",    "Grundton",  choice (noteTexts),     5,      &SeqPatch::grund,     &Preset::grund },
    { "ackord",   "Ackord",    choice (chordTexts),    0,      &SeqPatch::ackord,    &Preset::ackord },
    { "ettan",    "Ettan",     choice (ettanTexts),    3,      &SeqPatch::ettan,     &Preset::ettan,  Reading::asBars },
    { "keys",     "Klaviatur", choice (keysTexts),     0,      &SeqPatch::keys,      keptByPresets },
    { "spel",     "Spela med", choice (spelTexts),     1,      &SeqPatch::spel,      keptByPresets },
    { "seed",     "Slinga",    whole (0, 9999),        2026,   &SeqPatch::seed,      &Preset::seed },
    { "dejavu",   "Deja vu",   percent (0, 1),         0.8f,   &SeqPatch::dejavu,    &Preset::dejavu },
    { "kaos",     "Kaos",      percent (0, 1),         0.2f,   &SeqPatch::kaos,      &Preset::kaos },
    { "harda",    "Harda",     onOff(),                0,      &SeqPatch::harda,     resetByPresets },
    { "sympati",  "Sympati",   percent (0, 1),         0.25f,  &SeqPatch::sympati,   &Preset::sympati },
    { "gnistor",  "Gnistor",   percent (0, 1),         0.2f,   &SeqPatch::gnistor,   &Preset::gnistor },
    { "hardning", "Hardning",  percent (0, 1),         0,      &SeqPatch::hardning,  &Preset::hardning },
    { "rost",     "Rost",      percent (0, 1),         0,      &SeqPatch::rost,      &Preset::rost },
    { "sub",      "Sub",       percent (0, 1),         0,      &SeqPatch::sub,       &Preset::sub },
    { "hammare",  "Hammare",   bipolar (0, 1),         0.5f,   &SeqPatch::hammare,   &Preset::hammare },
    { "glod",     "Glod",      percent (0, 1),         0.5f,   &SeqPatch::glod,      &Preset::glod },
    { "eko",      "Eko",       percent (0, 1),         0.2f,   &SeqPatch::eko,       &Preset::eko },
    { "ekotid",   "Ekotid",    choice (ekoTexts),      1,      &SeqPatch::ekotid,    &Preset::ekotid },
    { "rum",      "Rum",       percent (0, 1),         0.2f,   &SeqPatch::rum,       &Preset::rum },
    { "volym",    "Volym",     decibels (-30, 6),      -3,     &SeqPatch::gain,      keptByPresets,   Reading::asGain },
};

// Calls visit (index, row, smith) for every parameter in host order; smith
// is -1 for a global.
template <class Visit>
void forEachParam (Visit&& visit)
{
    int index = 0;
    for (int smith = 0; smith < 4; ++smith)
        for (const auto& row : ringParams)
            visit (index++, row, smith);
    for (const auto& row : globalParams)
        visit (index++, row, -1);
}

// The record a row's field or column lives in.
inline RingPatch& recordFor (SeqPatch& p, const RingParam&, int smith) { return p.rings[smith]; }
inline const RingPatch& recordFor (const SeqPatch& p, const RingParam&, int smith) { return p.rings[smith]; }
inline SeqPatch& recordFor (SeqPatch& p, const GlobalParam&, int) { return p; }
inline const SeqPatch& recordFor (const SeqPatch& p, const GlobalParam&, int) { return p; }
inline PresetRing& recordFor (Preset& p, const RingParam&, int smith) { return p.rings[smith]; }
inline const PresetRing& recordFor (const Preset& p, const RingParam&, int smith) { return p.rings[smith]; }
inline Preset& recordFor (Preset& p, const GlobalParam&, int) { return p; }
inline const Preset& recordFor (const Preset& p, const GlobalParam&, int) { return p; }

// A row by ID; asked only for IDs of the table, so in a constant expression
// a misspelt one does not compile.
constexpr const RingParam& ringParam (std::string_view id)
{
    for (const auto& row : ringParams)
        if (id == row.id)
            return row;
    std::abort();
}

constexpr const GlobalParam& globalParam (std::string_view id)
{
    for (const auto& row : globalParams)
        if (id == row.id)
            return row;
    std::abort();
}

ParamValues defaultValues();

// The values of a fresh instance after applying the preset: its columns,
// the defaults elsewhere.
ParamValues presetValues (const Preset& preset);

// The snapshot of these values, each read as its row says.
SeqPatch snapshot (const ParamValues& values);
SeqPatch snapshot (const RawParamValues& raw);

} // namespace sm
