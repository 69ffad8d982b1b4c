#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <ostream>

// The share of a render done, shown once the work has taken more than a
// second: on a terminal one line rewritten in place (at most ten times a
// second), in a log a line per tenth.
class Progress
{
public:
    using Clock = std::function<double()>; // milliseconds

    Progress (std::ostream& out, bool terminal, Clock clock = juce::Time::getMillisecondCounterHiRes);

    // `detail` follows the percentage ("ferrik-render: rendering 42 %<detail>").
    void operator() (double fraction, const juce::String& detail = {});

    // Ends the line on a terminal; the next report starts a new one.
    void finish();

private:
    std::ostream& out;
    const bool terminal;
    const Clock clock;
    const double start;
    double lastShown = 0.0;
    int shown = -1;
};
