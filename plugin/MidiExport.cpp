#include "MidiExport.h"

#include "FerrikProcessor.h"
#include "ReplacingFile.h"
#include "Rings.h"
#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace sm
{

juce::MidiFile ringPatternMidi (const SeqPatch& patch, int bars, double bpm)
{
    const double beats = 4.0 * std::clamp (bars, 1, maxExportBars);
    const int microsecondsPerBeat = (int) std::lround (60.0e6 / std::clamp (bpm, 20.0, 400.0));
    bool first = true;

    juce::MidiFile file;
    file.setTicksPerQuarterNote (midiTicksPerQuarter);

    for (int s = 0; s < 4; ++s)
    {
        if (! patch.rings[s].on)
            continue;

        const int channel = s + 1;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, "SMED " + juce::String (channel)));
        if (std::exchange (first, false))
        {
            track.addEvent (juce::MidiMessage::tempoMetaEvent (microsecondsPerBeat));
            track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4));
        }

        // The same step clock and ring functions as the engine, from beat 0.
        // The tiny offset keeps exact grid positions inside their own step.
        const double stepBeats = rateBeats (patch.rings[s].takt);
        for (double t = 0.0; t < beats - 1e-9; t += stepBeats)
        {
            const auto [step, period] = rings::stepClock (t + 1e-7, stepBeats, patch.ettan);
            const auto r = rings::info (s, step, period, patch);
            if (! (r.hit && r.plays))
                continue;

            const int note = std::clamp (rings::hitNote (s, r, patch), 0, 127);
            const int velocity = std::clamp ((int) std::nearbyint (r.velocity * 127.0f), 0, 127);
            track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity),
                            midiTicksPerQuarter * t);
            track.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0),
                            midiTicksPerQuarter * (t + 0.9 * stepBeats));
        }
        track.updateMatchedPairs();
        track.addEvent (juce::MidiMessage::endOfTrack(), midiTicksPerQuarter * beats);
        file.addTrack (track);
    }
    return file;
}

juce::File midiExportFile()
{
    const char* tmp = std::getenv ("TMPDIR");
    const auto dir = (tmp != nullptr && *tmp != 0)
                         ? juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (tmp))
                         : juce::File ("/tmp");
    return dir.getChildFile ("FERRIK-ringar.mid");
}

} // namespace sm

juce::File FerrikProcessor::writeMidiFile (int bars) const
{
    const auto target = sm::midiExportFile();
    const auto midi = sm::ringPatternMidi (readPatch(), bars, tempo.load());

    // Written beside the fixed name and renamed over it, so a link another
    // user planted under that name in the shared directory is replaced, never
    // written through.
    ReplacingFile out (target);
    auto stream = out.createStream();
    if (stream == nullptr)
        return target;
    const bool written = midi.writeTo (*stream, 1);
    stream.reset();
    if (written && ! out.commit (false))
        return out.keepSibling(); // the name is held by something we may not replace: offer this export under its own name
    return target;
}
