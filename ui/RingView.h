#pragma once

#include "Spark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FerrikProcessor;

// The radius of smith 0..3's ring as a share of the outermost ring's radius.
float ringRadius (int smith);

// The four concentric rings. The content's timer feeds its hit flashes and
// sparks; selecting a ring calls onSelect.
class RingView : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit RingView (FerrikProcessor&);

    std::function<void (int)> onSelect;
    int selected = 0;
    int lastHitCount[4] {};
    int paintedStep[4] {};
    float flash[4] {};
    std::vector<Spark> sparks;

private:
    FerrikProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingView)
};
