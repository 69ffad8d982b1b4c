#include "FerrikProcessor.h"

#include "FerrikEditor.h"

#include <algorithm>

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

FerrikProcessor::~FerrikProcessor() = default;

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
int FerrikProcessor::getNumPrograms() { return 1; }
int FerrikProcessor::getCurrentProgram() { return 0; }
void FerrikProcessor::setCurrentProgram (int) {}
const juce::String FerrikProcessor::getProgramName (int) { return {}; }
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
    if (auto* playHead = getPlayHead())
    {
        if (hostReported)
        {
            bpm = hostBpm;
            playing = hostPlaying;
        }
        if (const auto pos = playHead->getPosition())
        {
            bpm = pos->getBpm().orFallback (128.0);
            playing = pos->getIsPlaying();
            if (playing)
            {
                if (const auto beat = pos->getPpqPosition())
                    ppq = *beat;
                else if (const auto frame = pos->getTimeInSamples())
                    ppq = (double) *frame * bpm / (60.0 * sampleRate);
            }
            hostReported = true;
            hostBpm = bpm;
            hostPlaying = playing;
        }
    }
    bpm = std::clamp (bpm, 20.0, 400.0);

    // The messages are read in place: turning a long sysex into a juce::MidiMessage
    // would allocate on the audio thread.
    midiEvents.clear();
    for (const auto metadata : midi)
    {
        if (midiEvents.size() == midiEvents.capacity())
            break; // a flood beyond the reserved room is dropped rather than allocated for
        if (metadata.numBytes < 3)
            continue;
        const auto* bytes = metadata.data;
        const int type = bytes[0] & 0xf0;
        if (type != 0x90 && type != 0x80)
            continue;
        const int velocity = std::min ((int) bytes[2], 127);
        const bool on = type == 0x90 && velocity > 0; // a note-on of velocity 0 is a release
        midiEvents.push_back ({ metadata.samplePosition, (int) bytes[1], (float) velocity * (1.0f / 127.0f), on });
    }
    const int numEvents = (int) midiEvents.size();
    // An instrument hands no MIDI back. The LV2 wrapper would copy whatever is
    // left onto the atom output, whose buffer is sized for parameter messages:
    // a few hundred notes in one block would overrun it.
    midi.clear();

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : left;
    if (left != right)
    {
        renderEngine (readPatch(), bpm, ppq, playing, left, right, n, midiEvents.data(), numEvents);
    }
    else
    {
        const int chunk = (int) scratch.size();
        for (int o = 0; o < n; o += chunk)
        {
            const int m = std::min (chunk, n - o);
            std::fill (scratch.begin(), scratch.begin() + m, 0.0f);
            const double beat = ppq + o * bpm / (60.0 * sampleRate);
            renderEngine (readPatch(), bpm, beat, playing, left + o, scratch.data(), m,
                          midiEvents.data(), o == 0 ? numEvents : 0);
            for (int i = 0; i < m; ++i)
                left[o + i] = (left[o + i] + scratch[(size_t) i]) * 0.5f;
        }
    }

    freePpq = ppq + n * bpm / (60.0 * sampleRate);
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
