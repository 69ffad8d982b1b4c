#pragma once

// Plays a processor through the host tests' song: from beat 0, a full position
// every block, the song's MIDI at its samples; interleaved stereo out. A
// template, so that both the test host (its own JUCE) and host_reference (the
// plug-in's JUCE) play it the same way.

#include "Song.h"
#include "SongHead.h"

#include <vector>

template <typename Processor>
std::vector<float> renderSong (Processor& processor, double sampleRate, int blockSize, double bpm, juce::int64 total,
                               const std::vector<song::Event>& events)
{
    SongHead head (bpm, sampleRate);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.setPlayHead (&head);

    const int channels = std::max (processor.getTotalNumOutputChannels(), 2);
    size_t next = 0;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> interleaved;
    interleaved.reserve ((size_t) total * 2);
    for (juce::int64 done = 0; done < total;)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - done);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        midi.clear();
        for (; next < events.size() && events[next].sample < done + n; ++next)
            midi.addEvent (events[next].bytes, 3, (int) (events[next].sample - done));
        head.sample = done;
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                interleaved.push_back (buffer.getSample (c, i));
        done += n;
    }
    processor.setPlayHead (nullptr);
    return interleaved;
}
