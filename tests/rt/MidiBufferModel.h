#pragma once

// How the MidiBuffer a JUCE plug-in wrapper copies each block's MIDI into
// grows, as the probe journals it ("realloc <bytes>"): it holds what the
// wrapper reserved at prepare (a JUCE array grows any request by half again
// plus 8 bytes, rounded down to 8), a three-byte message takes nine bytes
// there (sample position, size, data), and a message that does not fit grows
// it to (needed + needed / 2 + 8) rounded down to 8, which it keeps.

#include <cstddef>
#include <string>
#include <vector>

namespace rt
{

struct MidiBufferModel
{
    static constexpr size_t bytesPerMessage = 4 + 2 + 3;
    static constexpr size_t grown (size_t needed) { return (needed + needed / 2 + 8) & ~(size_t) 7; }

    explicit MidiBufferModel (size_t reserved) : capacity (grown (reserved)) {}

    // The reallocations copying a block of `messages` three-byte messages makes.
    std::vector<std::string> expect (int messages)
    {
        std::vector<std::string> calls;
        for (size_t used = bytesPerMessage; used <= (size_t) messages * bytesPerMessage; used += bytesPerMessage)
            if (used > capacity)
                calls.push_back ("realloc " + std::to_string (capacity = grown (used)));
        return calls;
    }

    size_t capacity;
};

} // namespace rt
