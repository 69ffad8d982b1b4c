#include "FerrikProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

// The parameter table walked end to end: every parameter, set across its
// range, is offered by the layout as its row says, lands in the snapshot
// field its row names (and nowhere else), travels through the saved state
// and back, and, where presets have a column for it, comes from that column.

namespace
{
// The snapshot's fields in host order, as plain values.
sm::ParamValues fieldsOf (const sm::SeqPatch& patch)
{
    sm::ParamValues fields {};
    sm::forEachParam ([&] (int i, const auto& row, int smith) {
        fields[(size_t) i] = row.field.get (sm::recordFor (patch, row, smith));
    });
    return fields;
}

// The ends and some values between; every value where there are few.
std::vector<float> across (const sm::ParamType& type)
{
    const float lo = type.lo, hi = type.hi;
    if (type.kind == sm::ParamKind::real)
        return { lo, lo + (hi - lo) * 0.001f, lo + (hi - lo) * 0.25f, lo + (hi - lo) * 0.5f, lo + (hi - lo) * 0.7f, hi };
    if (hi - lo > 20.0f)
        return { lo, lo + 1.0f, std::round ((lo + hi) * 0.5f), hi - 1.0f, hi };
    std::vector<float> all;
    for (float v = lo; v <= hi; v += 1.0f)
        all.push_back (v);
    return all;
}

sm::ParamKind kindOf (juce::RangedAudioParameter& p)
{
    if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)
        return sm::ParamKind::flag;
    if (dynamic_cast<juce::AudioParameterInt*> (&p) != nullptr)
        return sm::ParamKind::whole;
    if (dynamic_cast<juce::AudioParameterChoice*> (&p) != nullptr)
        return sm::ParamKind::choice;
    return sm::ParamKind::real;
}

juce::String textOf (sm::ValueText text, float v)
{
    switch (text)
    {
        case sm::ValueText::percent: return sm::percentText (v);
        case sm::ValueText::bipolar: return sm::bipolarText (v);
        case sm::ValueText::pan: return sm::panText (v);
        case sm::ValueText::decibels: return sm::decibelText (v);
        case sm::ValueText::plain: break;
    }
    return {};
}

struct Span
{
    size_t offset, size, align;
};

// The spans, with no more than alignment padding between them, make up the
// whole record: no field of it is left without a row.
void expectTiles (std::vector<Span> spans, size_t recordSize, size_t recordAlign)
{
    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.offset < b.offset; });
    size_t end = 0;
    for (const auto& s : spans)
    {
        EXPECT_EQ (s.offset, (end + s.align - 1) / s.align * s.align) << "a field at byte " << end << " has no row";
        end = s.offset + s.size;
    }
    EXPECT_EQ ((end + recordAlign - 1) / recordAlign * recordAlign, recordSize) << "a field at the end has no row";
}

template <class Record, class Field>
Span spanOf (const Record& r, const Field& f)
{
    const auto at = [&r] (const auto* member) {
        return (size_t) (reinterpret_cast<const char*> (member) - reinterpret_cast<const char*> (&r));
    };
    if (f.flag != nullptr)
        return { at (&(r.*f.flag)), sizeof (bool), alignof (bool) };
    if (f.whole != nullptr)
        return { at (&(r.*f.whole)), sizeof (int), alignof (int) };
    return { at (&(r.*f.real)), sizeof (float), alignof (float) };
}
} // namespace

TEST (ParamTable, EveryParameterWalksFromLayoutThroughSnapshotAndStateToPreset)
{
    FerrikProcessor p, restored;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), sm::numParams);
    const auto fromPreset0 = sm::presetValues (sm::presets()[0]);

    sm::forEachParam ([&] (int index, const auto& row, int smith) {
        auto& prm = *dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        const auto id = prm.getParameterID();
        SCOPED_TRACE (id.toStdString());

        EXPECT_EQ (id, sm::paramIds()[index]);
        EXPECT_EQ (kindOf (prm), row.type.kind);
        EXPECT_EQ (prm.getNormalisableRange().start, row.type.lo);
        EXPECT_EQ (prm.getNormalisableRange().end, row.type.hi);
        EXPECT_NEAR (prm.convertFrom0to1 (prm.getDefaultValue()), row.def.of (smith), 1e-6f);

        for (const float wanted : across (row.type))
        {
            SCOPED_TRACE (wanted);
            const auto before = p.readPatch();
            p.setParam (id, wanted);
            const float v = pv (p.apvts, id); // a real may come back an ulp away
            ASSERT_NEAR (v, wanted, (row.type.hi - row.type.lo) * 1e-6f);
            if (row.type.kind == sm::ParamKind::real)
            {
                EXPECT_EQ (prm.getText (prm.getValue(), 100), textOf (row.type.text, v));
            }
            if (row.type.kind == sm::ParamKind::choice)
            {
                EXPECT_EQ (prm.getText (prm.getValue(), 100), juce::String::fromUTF8 (row.type.choices.texts[(int) v]));
            }

            // The snapshot: this field takes the value as its reading says, every other stays.
            const auto got = fieldsOf (p.readPatch());
            auto want = fieldsOf (before);
            want[(size_t) index] = v;
            if constexpr (std::is_same_v<std::decay_t<decltype (row)>, sm::RingParam>)
            {
                if (id.endsWith ("_slag"))
                    want[(size_t) index] = std::min (v, (float) before.rings[smith].steg);
                if (id.endsWith ("_steg")) // the hits that follow are never more than the steps
                    want[(size_t) index + 1] = std::min (pv (p.apvts, sm::rid (smith, "slag")), v);
            }
            if (id == "ettan")
                want[(size_t) index] = (float) (v == 0.0f ? 0 : 1 << ((int) v - 1));
            if (id == "volym")
            {
                EXPECT_NEAR (got[(size_t) index], std::pow (10.0, v / 20.0), 1e-6);
                want[(size_t) index] = got[(size_t) index];
            }
            EXPECT_EQ (got, want);

            // The state: saved and restored elsewhere, the same value and snapshot.
            juce::MemoryBlock blob;
            p.getStateInformation (blob);
            restored.setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (pv (restored.apvts, id), v);
            EXPECT_EQ (fieldsOf (restored.readPatch()), got);

            // A preset holding the value in this column gives the parameter that value.
            if (row.column.exists())
            {
                auto preset = sm::presets()[0];
                row.column.set (sm::recordFor (preset, row, smith), v);
                auto expected = fromPreset0;
                expected[(size_t) index] = v;
                EXPECT_EQ (sm::presetValues (preset), expected);
            }
        }
    });
}

TEST (ParamTable, EveryPresetLandsInEveryColumn)
{
    FerrikProcessor p;
    const auto& library = sm::presets();
    for (int k = 0; k < (int) library.size(); ++k)
    {
        p.applyPreset (k);
        sm::forEachParam ([&] (int index, const auto& row, int smith) {
            if (row.column.exists())
            {
                EXPECT_NEAR (pv (p.apvts, sm::paramIds()[index]), row.column.get (sm::recordFor (library[(size_t) k], row, smith)),
                             (row.type.hi - row.type.lo) * 1e-6f) << k << " " << sm::paramIds()[index];
            }
        });
    }
}

// The engine bench plays the snapshot of the table's preset 0: the one a fresh
// instance plays, but for the last bit a real value can lose on its way
// through the parameter's 0..1 range.
TEST (ParamTable, AFreshInstancePlaysTheTablesPresetZero)
{
    FerrikProcessor fresh;
    const auto played = fieldsOf (fresh.readPatch());
    const auto bench = fieldsOf (sm::snapshot (sm::presetValues (sm::presets()[0])));
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_NEAR (played[i], bench[i], 1e-6f) << sm::paramIds()[(int) i];
    EXPECT_EQ (sm::snapshot (sm::presetValues (sm::presets()[0])).ettan, 4);
}

TEST (ParamTable, EveryFieldOfTheRecordsHasARow)
{
    sm::SeqPatch patch;
    sm::Preset preset {};
    std::vector<Span> ring, presetRing;
    std::vector<Span> presetGlobal { { offsetof (sm::Preset, cat), sizeof (const char*), alignof (const char*) },
                                     { offsetof (sm::Preset, name), sizeof (const char*), alignof (const char*) },
                                     { offsetof (sm::Preset, rings), sizeof (preset.rings), alignof (sm::PresetRing) } };
    std::vector<Span> global { { offsetof (sm::SeqPatch, rings), sizeof (patch.rings), alignof (sm::RingPatch) } };
    for (const auto& row : sm::ringParams)
    {
        ring.push_back (spanOf (patch.rings[0], row.field));
        presetRing.push_back (spanOf (preset.rings[0], row.column));
    }
    for (const auto& row : sm::globalParams)
    {
        global.push_back (spanOf (patch, row.field));
        if (row.column.exists())
            presetGlobal.push_back (spanOf (preset, row.column));
    }
    expectTiles (ring, sizeof (sm::RingPatch), alignof (sm::RingPatch));
    expectTiles (global, sizeof (sm::SeqPatch), alignof (sm::SeqPatch));
    expectTiles (presetRing, sizeof (sm::PresetRing), alignof (sm::PresetRing));
    expectTiles (presetGlobal, sizeof (sm::Preset), alignof (sm::Preset));
}
