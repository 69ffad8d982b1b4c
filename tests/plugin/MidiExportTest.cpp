/*
 * Checks the MIDI clip that writeMidiFile produces. The fixture points TMPDIR at a fresh directory
 * and sets up one plain ring on smith 1. Each test exports, and parse() reads the file back
 * through juce::MidiFile into plain Note and Track records. Note ticks, lengths, channels and
 * velocities are compared with fixed numbers. Note numbers and velocities are also compared with
 * expectedNotes, which asks the ring functions directly which steps sound. Further tests cover
 * tempo and bar ends, which smiths get tracks, clamping of the bar count, team turns and chaos,
 * and how the file name is claimed inside TMPDIR.
 */
#include "FerrikProcessor.h"
#include "MidiExport.h"
#include "Rings.h"
#include "Tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unistd.h>

namespace
{
// One parsed note. length stays -1 when no note-off was paired with the note-on.
struct Note
{
    int tick, length, channel, note, velocity;
    bool trueNoteOff; // status 0x80, not a note-on with velocity 0
};

struct Track
{
    juce::String name;
    std::vector<Note> notes;
    int end = -1;                 // tick of the end-of-track event
    // Ticks stay -1 when the track has no tempo or time signature event. The tests use this to
    // check that only the first track carries the tempo map.
    int tempoTick = -1, microsecondsPerBeat = 0;
    int signatureTick = -1, numerator = 0, denominator = 0;
};

struct Parsed
{
    bool ok = false;
    int format = -1;
    int ticksPerQuarter = 0;
    std::vector<Track> tracks;
};

// Returns ok false if the file cannot be opened or read. Otherwise it gathers each track's name,
// end tick, tempo, time signature and notes, with timestamps left in ticks.
Parsed parse (const juce::File& file)
{
    Parsed result;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    // Passing true has JUCE pair each note-on with its note-off (adding any missing), which fills
    // noteOffObject so lengths can be measured.
    if (! in.openedOk() || ! midi.readFrom (in, true, &result.format))
        return result;
    result.ok = true;
    result.ticksPerQuarter = midi.getTimeFormat();
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        Track track;
        const auto& seq = *midi.getTrack (t);
        for (int i = 0; i < seq.getNumEvents(); ++i)
        {
            const auto* ev = seq.getEventPointer (i);
            const auto& m = ev->message;
            if (m.isTrackNameEvent())
                track.name = m.getTextFromTextMetaEvent();
            if (m.isEndOfTrackMetaEvent())
                track.end = (int) m.getTimeStamp();
            if (m.isTempoMetaEvent())
            {
                track.tempoTick = (int) m.getTimeStamp();
                const auto* d = m.getMetaEventData();
                // The tempo meta event holds microseconds per quarter note as three big-endian
                // bytes.
                track.microsecondsPerBeat = (d[0] << 16) | (d[1] << 8) | d[2];
            }
            if (m.isTimeSignatureMetaEvent())
            {
                track.signatureTick = (int) m.getTimeStamp();
                m.getTimeSignatureInfo (track.numerator, track.denominator);
            }
            // isNoteOn() is false for a note-on with velocity 0, so only real note starts become
            // notes. Those zero-velocity messages can still serve as note-offs, which trueNoteOff
            // distinguishes.
            if (! m.isNoteOn())
                continue;
            Note n { (int) m.getTimeStamp(), -1, m.getChannel(), m.getNoteNumber(), m.getVelocity(), false };
            if (ev->noteOffObject != nullptr)
            {
                n.length = (int) (ev->noteOffObject->message.getTimeStamp() - m.getTimeStamp());
                n.trueNoteOff = (ev->noteOffObject->message.getRawData()[0] & 0xf0) == 0x80;
            }
            track.notes.push_back (n);
        }
        result.tracks.push_back (track);
    }
    return result;
}

// The notes the rings should play, asked of the ring functions directly:
// one entry per sounding hit of smith s in the first 16 beats, keyed by tick.
std::map<int, Note> expectedNotes (int s, const sm::SeqPatch& patch)
{
    std::map<int, Note> notes;
    const double stepBeats = sm::rateBeats (patch.rings[s].takt);
    // Walks every step that starts before beat 16, which is 4 bars of 4/4, so this matches only
    // 4-bar exports. The 1e-9 keeps a step that rounds to exactly beat 16 out of the loop.
    for (long i = 0; i * stepBeats < 16.0 - 1e-9; ++i)
    {
        const double t = i * stepBeats;
        // Queries the clock a hair after the step's start rather than exactly on it.
        const auto [step, period] = sm::rings::stepClock (t + 1e-7, stepBeats, patch.ettan);
        const auto r = sm::rings::info (s, step, period, patch);
        if (r.hit && r.plays)
            notes[(int) std::lround (960 * t)] = { 0, 0, s + 1, sm::rings::hitNote (s, r, patch),
                                                   (int) std::nearbyint (r.velocity * 127.0f), true };
    }
    return notes;
}

// Each test gets its own processor and temporary directory. TMPDIR is redirected for the test and
// restored afterwards, so exports never touch the real temp directory.
class MidiExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("TMPDIR"))
            oldTmp = old, hadTmp = true;
        char pattern[] = "/tmp/ferrik-midi-XXXXXX";
        // mkdtemp replaces the XXXXXX in place and creates the directory. pattern then holds the
        // path used for dir and for TMPDIR.
        ASSERT_NE (mkdtemp (pattern), nullptr);
        dir = juce::File (pattern);
        setenv ("TMPDIR", pattern, 1);

        // One plain ring on smith 1, the others off; no chaos, no teams.
        for (int s = 0; s < 4; ++s)
        {
            // Smith 1 has 16 steps and 4 hits at rate index 1, and the others are off. With ettan
            // 0, kaos 0 and harda 0, the notes depend only on the ring.
            ring (s, "on", s == 0 ? 1.0f : 0.0f);
            ring (s, "steg", 16);
            ring (s, "slag", 4);
            ring (s, "vrid", 0);
            ring (s, "takt", 1);
            ring (s, "lag", 0);
        }
        proc.setParam ("hammare", 0.5f);
        proc.setParam ("kaos", 0.0f);
        proc.setParam ("harda", 0.0f);
        proc.setParam ("ettan", 0.0f);
    }

    // The saved TMPDIR is restored, or removed if it was not set, so later tests in the same
    // process see the original environment.
    void TearDown() override
    {
        if (hadTmp)
            setenv ("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv ("TMPDIR");
        dir.deleteRecursively();
    }

    void ring (int s, const char* name, float v) { proc.setParam (sm::rid (s, name), v); }

    Parsed exportNow (int bars = 4)
    {
        // The export must land at a fixed name inside the redirected TMPDIR.
        const auto file = proc.writeMidiFile (bars);
        EXPECT_EQ (file, dir.getChildFile ("FERRIK-ringar.mid"));
        return parse (file);
    }

    FerrikProcessor proc;
    juce::File dir;
    std::string oldTmp;
    bool hadTmp = false;
};
} // namespace

TEST_F (MidiExport, OneRingAtASixteenthIsSixteenBeatsOfAccentedNotes)
{
    const auto file = exportNow();
    ASSERT_TRUE (file.ok);
    EXPECT_EQ (file.format, 1);
    EXPECT_EQ (file.ticksPerQuarter, 960);
    ASSERT_EQ (file.tracks.size(), 1u);
    EXPECT_EQ (file.tracks[0].name, "SMED 1");

    const auto& notes = file.tracks[0].notes;
    // 16 steps at a sixteenth fill 4 beats, and 4 hits in 16 steps give one note per beat. Over 4
    // bars that is 16 notes, 960 ticks apart.
    ASSERT_EQ (notes.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (notes[(size_t) i].tick, 960 * i);
        // A sixteenth step is 240 ticks, and each note lasts 216 of them, nine tenths of the step.
        EXPECT_EQ (notes[(size_t) i].length, 216);
        EXPECT_EQ (notes[(size_t) i].channel, 1);
        EXPECT_TRUE (notes[(size_t) i].trueNoteOff);
        // Step 0 of each 16-step cycle is the ring's accent (base 1.0, spread
        // 0.12 without chaos); the other hits sit around 0.82.
        const int v = notes[(size_t) i].velocity;
        // The accent falls on every fourth note, because each 16-step cycle spans four beats and
        // starts a new cycle on note 0, 4, 8 and 12.
        if (i % 4 == 0)
            EXPECT_GE (v, 119);
        else
            EXPECT_TRUE (v >= 96 && v <= 112) << v;
    }

    // The file must agree note for note with what the ring functions compute from the same patch.
    const auto expected = expectedNotes (0, proc.readPatch());
    for (const auto& n : notes)
    {
        ASSERT_EQ (expected.count (n.tick), 1u);
        EXPECT_EQ (n.note, expected.at (n.tick).note);
        EXPECT_EQ (n.velocity, expected.at (n.tick).velocity);
    }
}

// Every track ends at the last bar's end, so a host imports a clip of whole
// bars, and the first carries 4/4 and the tempo the forge last played at.
TEST_F (MidiExport, WholeBarsAtTheTempoLastPlayed)
{
    struct HostPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> info;
        juce::Optional<PositionInfo> getPosition() const override { return info; }
    } head;
    proc.prepareToPlay (48000.0, 512);
    proc.setPlayHead (&head);
    ring (2, "on", 1.0f);

    struct Case { double hostBpm; int bars, end, microsecondsPerBeat; };
    // Microseconds per beat are 60,000,000 divided by the tempo: 128 BPM gives 468750, 90 gives
    // 666667 and 400 gives 150000. A host tempo of 500 is written as 400. The end tick is bars × 4
    // × 960, so 4 bars end at 15360.
    const Case cases[] = {
        { 0.0, 4, 15360, 468750 },    // no block yet: the free-running 128 BPM
        { 90.0, 4, 15360, 666667 },
        { 500.0, 2, 7680, 150000 },   // played at 400
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostBpm);
        if (c.hostBpm > 0.0)
        {
            juce::AudioPlayHead::PositionInfo info;
            info.setBpm (c.hostBpm);
            info.setIsPlaying (true);
            head.info = info;
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            proc.processBlock (buffer, midi);
        }
        const auto file = exportNow (c.bars);
        ASSERT_EQ (file.tracks.size(), 2u);
        for (const auto& track : file.tracks)
        {
            // Every track ends on the bar line, and the last note's off comes before it.
            EXPECT_EQ (track.end, c.end) << track.name;
            EXPECT_LT (track.notes.back().tick + track.notes.back().length, c.end) << track.name;
        }
        const auto& first = file.tracks[0];
        EXPECT_EQ (first.tempoTick, 0);
        EXPECT_EQ (first.microsecondsPerBeat, c.microsecondsPerBeat);
        EXPECT_EQ (first.signatureTick, 0);
        EXPECT_EQ (first.numerator, 4);
        EXPECT_EQ (first.denominator, 4);
        EXPECT_EQ (file.tracks[1].tempoTick, -1) << "the tempo map is the first track's";
    }
}

TEST_F (MidiExport, TracksFollowTheSmithsThatAreOn)
{
    ring (0, "on", 0.0f);
    ring (2, "on", 1.0f);
    auto file = exportNow();
    ASSERT_TRUE (file.ok);
    ASSERT_EQ (file.tracks.size(), 1u);
    EXPECT_EQ (file.tracks[0].name, "SMED 3");
    ASSERT_FALSE (file.tracks[0].notes.empty());
    for (const auto& n : file.tracks[0].notes)
        EXPECT_EQ (n.channel, 3);

    ring (2, "on", 0.0f);
    file = exportNow();
    ASSERT_TRUE (file.ok);
    EXPECT_EQ (file.format, 1);
    EXPECT_TRUE (file.tracks.empty());
}

TEST_F (MidiExport, StepsAndNoteLengthFollowTheRate)
{
    struct Case { int takt; size_t notes; int length; };
    // The rate sets the step. Index 0 is half a beat, giving 32 notes in 16 beats at 432 ticks
    // each. Index 1 is a quarter beat, giving 64 notes at 216. Index 2 is a sixth of a beat,
    // giving 96 notes at 144. Index 3 is an eighth of a beat, giving 128 notes at 108. Each length
    // is nine tenths of its step.
    for (const auto& c : { Case { 0, 32, 432 }, Case { 1, 64, 216 }, Case { 2, 96, 144 }, Case { 3, 128, 108 } })
    {
        SCOPED_TRACE (c.takt);
        ring (0, "steg", 16);
        ring (0, "slag", 16);
        ring (0, "takt", (float) c.takt);
        const auto file = exportNow();
        ASSERT_EQ (file.tracks.size(), 1u);
        ASSERT_EQ (file.tracks[0].notes.size(), c.notes);
        for (const auto& n : file.tracks[0].notes)
            EXPECT_EQ (n.length, c.length);
        EXPECT_LT (file.tracks[0].notes.back().tick, 16 * 960);
    }
}

TEST_F (MidiExport, BarsOutsideTheUsualFourAreClamped)
{
    ring (0, "slag", 16);
    struct Case { int bars; size_t notes; };
    // With every step a hit, one bar holds 16 notes. Bar counts of -3 and 0 give one bar, and 1000
    // gives 64 bars (1024 notes).
    for (const auto& c : { Case { -3, 16 }, Case { 0, 16 }, Case { 1, 16 }, Case { 2, 32 }, Case { 1000, 64 * 16 } })
    {
        SCOPED_TRACE (c.bars);
        const auto file = exportNow (c.bars);
        ASSERT_EQ (file.tracks.size(), 1u);
        EXPECT_EQ (file.tracks[0].notes.size(), c.notes);
    }
}

TEST_F (MidiExport, EttanRestartsTheRingEveryBar)
{
    // A 7-step ring does not fit a 16-step bar: only the restart makes every
    // bar begin on step 0 again. Déjà vu 0 renews the notes each period.
    ring (0, "steg", 7);
    ring (0, "slag", 3);
    ring (0, "toner", 5);
    ring (0, "omf", 7);
    proc.setParam ("dejavu", 0.0f);
    proc.setParam ("ettan", 1.0f); // every bar
    const auto patch = proc.readPatch();
    ASSERT_EQ (patch.ettan, 1);

    const auto file = exportNow();
    ASSERT_EQ (file.tracks.size(), 1u);
    std::vector<int> bar[4];
    for (const auto& n : file.tracks[0].notes)
        bar[n.tick / 3840].push_back (n.tick % 3840);
    // A bar is 3840 ticks, or 16 steps of 240. The 7-step ring's hits on steps 0, 3 and 5 repeat
    // from step 7 (7, 10, 12) and again at step 14. The restart brings each bar back to step 0.
    const std::vector<int> firstCycle { 0, 3 * 240, 5 * 240, 7 * 240, 10 * 240, 12 * 240, 14 * 240 };
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (bar[b], firstCycle) << "bar " << b;

    const auto expected = expectedNotes (0, patch);
    ASSERT_EQ (expected.size(), file.tracks[0].notes.size());
    for (const auto& n : file.tracks[0].notes)
        EXPECT_EQ (n.note, expected.at (n.tick).note) << n.tick;

    // Without the restart the ring runs on across the bar line.
    proc.setParam ("ettan", 0.0f);
    const auto free = exportNow();
    std::vector<int> secondBar;
    for (const auto& n : free.tracks[0].notes)
        if (n.tick / 3840 == 1)
            secondBar.push_back (n.tick % 3840);
    // Without the restart, bar 2 begins at absolute step 16, which is step 2 of the 7-step cycle,
    // so its pattern differs.
    EXPECT_NE (secondBar, firstCycle);
}

TEST_F (MidiExport, TeamTurnsAndChaosDropsGiveNoNote)
{
    for (int s = 0; s < 2; ++s)
    {
        ring (s, "on", 1.0f);
        ring (s, "slag", 16);
        ring (s, "lag", 1); // team A
    }

    // Without chaos the team mates alternate hit by hit.
    auto file = exportNow();
    ASSERT_EQ (file.tracks.size(), 2u);
    for (int s = 0; s < 2; ++s)
    {
        // Two team mates with all 16 steps as hits share the 64 steps of 4 bars: smith 1 takes the
        // even steps and smith 2 the odd ones, 32 each.
        ASSERT_EQ (file.tracks[(size_t) s].notes.size(), 32u);
        for (const auto& n : file.tracks[(size_t) s].notes)
            EXPECT_EQ ((n.tick / 240) % 2, s) << "smith " << s + 1 << " tick " << n.tick;
    }

    // Full chaos drops some of the remaining hits; the file holds exactly the
    // hits the ring functions say sound.
    proc.setParam ("kaos", 1.0f);
    const auto patch = proc.readPatch();
    file = exportNow();
    ASSERT_EQ (file.tracks.size(), 2u);
    size_t total = 0;
    for (int s = 0; s < 2; ++s)
    {
        const auto expected = expectedNotes (s, patch);
        const auto& notes = file.tracks[(size_t) s].notes;
        ASSERT_EQ (notes.size(), expected.size());
        for (const auto& n : notes)
        {
            ASSERT_EQ (expected.count (n.tick), 1u) << n.tick;
            EXPECT_EQ (n.note, expected.at (n.tick).note);
            EXPECT_EQ (n.velocity, expected.at (n.tick).velocity);
        }
        total += notes.size();
    }
    // Chaos must drop some hits, so the total is under 64, but leave more than 16.
    EXPECT_LT (total, 64u);
    EXPECT_GT (total, 16u);
}

TEST_F (MidiExport, HonoursTmpdirAndLeavesNothingElseBehind)
{
    const auto file = exportNow();
    ASSERT_TRUE (file.ok);
    const auto children = dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ (children.size(), 1);
    EXPECT_EQ (children.getFirst().getFileName(), "FERRIK-ringar.mid");

    unsetenv ("TMPDIR");
    // With TMPDIR unset or empty, the export path falls back to /tmp.
    EXPECT_EQ (sm::midiExportFile().getFullPathName(), "/tmp/FERRIK-ringar.mid");
    setenv ("TMPDIR", "", 1);
    EXPECT_EQ (sm::midiExportFile().getFullPathName(), "/tmp/FERRIK-ringar.mid");
}

TEST_F (MidiExport, ALinkPlantedAtTheNameIsReplacedNotWrittenThrough)
{
    const auto target = dir.getChildFile ("FERRIK-ringar.mid");
    const auto victim = dir.getChildFile ("victim.txt");
    for (const bool symbolic : { true, false })
    {
        SCOPED_TRACE (symbolic ? "symlink" : "hard link");
        ASSERT_TRUE (victim.replaceWithText ("precious"));
        target.deleteFile();
        // A symbolic link and a hard link are each tried at the export name. Afterwards the linked
        // file's text must be unchanged and the name must hold a regular file with the export.
        const int linked = symbolic ? symlink (victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8())
                                    : link (victim.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
        ASSERT_EQ (linked, 0);

        const auto file = exportNow();
        EXPECT_EQ (victim.loadFileAsString(), "precious");
        EXPECT_FALSE (target.isSymbolicLink());
        ASSERT_TRUE (file.ok);
        EXPECT_EQ (file.tracks.size(), 1u);
    }
}

TEST_F (MidiExport, ANameThatCannotBeReplacedStillYieldsTheExport)
{
    // A directory holds the name: the rename is refused, and the export is
    // offered under its own unique name beside it instead.
    const auto target = dir.getChildFile ("FERRIK-ringar.mid");
    ASSERT_TRUE (target.getChildFile ("inside").create());
    // A directory occupies the name, so the export must come back under another name in the same
    // directory and still parse.
    const auto file = proc.writeMidiFile (4);
    EXPECT_NE (file, target);
    EXPECT_EQ (file.getParentDirectory(), dir);
    const auto parsed = parse (file);
    ASSERT_TRUE (parsed.ok);
    EXPECT_EQ (parsed.tracks.size(), 1u);
    EXPECT_TRUE (target.isDirectory());
}
