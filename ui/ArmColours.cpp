/*
 * Maps a smith index to its lane colour, clamping indices outside 0..3.
 */
#include "ArmColours.h"

#include <array>

namespace ArmColours
{

juce::Colour lane (int smith)
{
    static const std::array<juce::Colour, 4> lanes { sodium, cold, concrete, steel };
    return lanes[(size_t) juce::jlimit (0, 3, smith)];
}

} // namespace ArmColours
