#include "FerrikProcessor.h"

#include "FerrikEditor.h"
#include "Presets.h"

#include <algorithm>
#include <cmath>

FerrikProcessor::FerrikProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "FERRIK", sm::createLayout())
{
    const auto& ids = sm::paramIds();
    for (int i = 0; i < sm::numParams; ++i)
        raw[(size_t) i] = apvts.getRawParameterValue (ids[i]);
    midiEvents.reserve (1024);
    applyPreset (0);
}

FerrikProcessor::~FerrikProcessor()
{
    // The parameter state's timer is called on JUCE's message thread, which an
    // LV2 host on Linux leaves running on a thread of its own while it frees
    // the instance on another: a timer freed between the message thread's
    // taking it and calling it is called freed. Hold that thread still until
    // the last member is gone, as JUCE's own VST3 wrapper does around its
    // component. On the message thread, or with none, there is nothing to hold.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && ! messages->currentThreadHasLockedMessageManager())
        teardown.emplace();
}

const juce::String FerrikProcessor::getName() const { return "FERRIK"; }

void FerrikProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
}

void FerrikProcessor::releaseResources() {}

double FerrikProcessor::getTailLengthSeconds() const { return 6.0; }
bool FerrikProcessor::acceptsMidi() const { return true; }
bool FerrikProcessor::producesMidi() const { return false; }
bool FerrikProcessor::isMidiEffect() const { return false; }
juce::AudioProcessorEditor* FerrikProcessor::createEditor() { return new FerrikEditor (*this); }
bool FerrikProcessor::hasEditor() const { return true; }
// VST3 hosts show a plug-in's presets as its program list, so there the
// factory library is the list ("CATEGORY / Name", as the LV2 presets are
// labelled) and choosing a program applies that preset. Every
// other form keeps one unnamed program: LV2 hosts find the library in the
// bundle's presets, and the standalone and the tools have the editor's chooser.
bool FerrikProcessor::presetsAsPrograms() const { return wrapperType == wrapperType_VST3; }

int FerrikProcessor::getNumPrograms() { return presetsAsPrograms() ? (int) sm::presets().size() : 1; }
int FerrikProcessor::getCurrentProgram() { return presetsAsPrograms() ? std::max (currentPreset.load(), 0) : 0; }

void FerrikProcessor::setCurrentProgram (int index)
{
    if (presetsAsPrograms())
        applyPreset (index);
}

const juce::String FerrikProcessor::getProgramName (int index)
{
    const auto& library = sm::presets();
    if (! presetsAsPrograms() || index < 0 || index >= (int) library.size())
        return {};
    return juce::String::fromUTF8 (library[(size_t) index].cat) + " / " + juce::String::fromUTF8 (library[(size_t) index].name);
}

void FerrikProcessor::changeProgramName (int, const juce::String&) {}

bool FerrikProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void FerrikProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    const int n = buffer.getNumSamples();
    if (n == 0)
    {
        midi.clear();
        return;
    }

    // Transport. Hosts report a position only now and then (some once, then on
    // changes; some without a quarter-note position): between reports the
    // last reported tempo and playing state hold and our own running
    // position carries the beat on.
    const double sampleRate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
    double ppq = freePpq;
    double bpm = 128.0;
    bool playing = true;
    if (auto* head = getPlayHead())
    {
        if (hostReported)
        {
            bpm = hostBpm;
            playing = hostPlaying;
        }
        if (const auto pos = head->getPosition())
        {
            // The host's first report starts the song from a clean engine:
            // what was played on the free-running defaults before it (a
            // latency probe's block, or longer) must leave nothing behind,
            // so that the host's timeline alone decides what sounds.
            if (! hostReported)
                engine.reset();

            // A value that is not a finite number (or a position beyond any song)
            // counts as missing: one bad report must not poison the running clock.
            const auto usable = [] (double v, double limit) { return std::isfinite (v) && std::abs (v) < limit; };
            const auto hostTempo = pos->getBpm();
            bpm = hostTempo && std::isfinite (*hostTempo) ? *hostTempo : 128.0;
            playing = pos->getIsPlaying();
            if (playing)
            {
                const auto beat = pos->getPpqPosition();
                const auto frame = pos->getTimeInSamples();
                if (beat && usable (*beat, maxBeat))
                    ppq = *beat;
                else if (! beat && frame && usable ((double) *frame * bpm / (60.0 * sampleRate), maxBeat))
                    ppq = (double) *frame * bpm / (60.0 * sampleRate);
            }
            hostReported = true;
            hostBpm = bpm;
            hostPlaying = playing;
        }
    }
    bpm = std::clamp (bpm, 20.0, 400.0);
    tempo.store (bpm, std::memory_order_relaxed);

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : left;
    const Block block { left, right, ppq, bpm, playing, sampleRate,
                        left != right ? blockPatch() : sm::SeqPatch {}, left != right };

    // MIDI notes become engine records, read in place: turning a long sysex into
    // a juce::MidiMessage would allocate on the audio thread. When a flood fills
    // the reserved room, the block is rendered up to the note that does not fit
    // and collecting goes on from there, so no note is lost and nothing is
    // allocated; a record's sample counts from the start of its part. The notes
    // already collected on the sample where the part ends belong to the next
    // part (a part plays only the notes before its end).
    midiEvents.clear();
    int partStart = 0;
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const int type = bytes[0] & 0xf0;
        if (type != 0x90 && type != 0x80)
            continue;
        while (midiEvents.size() == midiEvents.capacity() && partStart < n)
        {
            // At least one sample per part, so a flood on a single sample still moves on.
            const int partEnd = std::clamp (metadata.samplePosition, partStart + 1, n);
            const int length = partEnd - partStart;
            const auto later = std::find_if (midiEvents.begin(), midiEvents.end(),
                                             [length] (const sm::MidiEv& e) { return e.sample >= length; });
            renderPart (block, partStart, partEnd, (int) (later - midiEvents.begin()));
            midiEvents.erase (midiEvents.begin(), later);
            for (auto& e : midiEvents)
                e.sample -= length;
            partStart = partEnd;
        }
        if (partStart >= n)
            break; // notes beyond the block's end are never played anyway
        const int velocity = std::min ((int) bytes[2], 127);
        const bool on = type == 0x90 && velocity > 0; // a note-on of velocity 0 is a release
        midiEvents.push_back ({ std::max (metadata.samplePosition - partStart, 0), (int) bytes[1],
                                (float) velocity * (1.0f / 127.0f), on });
    }
    if (partStart < n)
        renderPart (block, partStart, n, (int) midiEvents.size());

    // An instrument hands no MIDI back. The LV2 wrapper would copy whatever is
    // left onto the atom output, whose buffer is sized for parameter messages:
    // a few hundred notes in one block would overrun it.
    midi.clear();

    freePpq = ppq + n * bpm / (60.0 * sampleRate);
}

void FerrikProcessor::renderPart (const Block& block, int from, int to, int numEvents)
{
    const auto beatAt = [&block] (int sample) { return block.ppq + sample * block.bpm / (60.0 * block.sampleRate); };
    auto* events = midiEvents.data();

    if (block.stereo)
    {
        renderEngine (block.patch, block.bpm, beatAt (from), block.playing, block.left + from, block.right + from,
                      to - from, events, numEvents);
        return;
    }

    // One channel, or both channels on the same memory: render through the scratch
    // buffer in chunks, each with a fresh snapshot and the notes that fall inside
    // it, and keep the average of left and right.
    const int chunk = (int) scratch.size();
    int first = 0;
    for (int o = from; o < to; o += chunk)
    {
        const int m = std::min (chunk, to - o);
        int last = first;
        while (last < numEvents && events[last].sample < o - from + m)
            events[last++].sample -= o - from; // each record goes to one chunk, counted from its start
        std::fill (scratch.begin(), scratch.begin() + m, 0.0f);
        renderEngine (blockPatch(), block.bpm, beatAt (o), block.playing, block.left + o, scratch.data(), m,
                      events + first, last - first);
        for (int i = 0; i < m; ++i)
            block.left[o + i] = (block.left[o + i] + scratch[(size_t) i]) * 0.5f;
        first = last;
    }
}

void FerrikProcessor::renderEngine (const sm::SeqPatch& patch, double bpm, double ppq, bool playing,
                                    float* left, float* right, int n, const sm::MidiEv* events, int numEvents)
{
    if (tap != nullptr)
        tap->engineCalled (patch, bpm, ppq, playing, n, events, numEvents);
    engine.process (patch, bpm, ppq, playing, left, right, n, events, numEvents);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FerrikProcessor();
}
