#include "Progress.h"

Progress::Progress (std::ostream& o, bool isTerminal, Clock c)
    : out (o), terminal (isTerminal), clock (std::move (c)), start (clock())
{
}

void Progress::operator() (double fraction, const juce::String& detail)
{
    const double now = clock();
    const int percent = (int) (fraction * 100.0);
    if (now - start < 1000.0 || percent == shown)
        return;
    const bool due = shown < 0 || percent == 100
                  || (terminal ? now - lastShown >= 100.0 : percent / 10 != shown / 10);
    if (! due)
        return;
    const auto line = "ferrik-render: rendering " + juce::String (percent) + " %" + detail;
    // On a terminal, "\r" returns to the line's start and ESC [K clears what a
    // longer line before left.
    out << (terminal ? "\r" : "") << line << (terminal ? "\033[K" : "\n") << std::flush;
    shown = percent;
    lastShown = now;
}

void Progress::finish()
{
    if (shown >= 0 && terminal)
        out << std::endl;
    shown = -1;
}
