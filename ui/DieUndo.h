#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>
#include <vector>

class FerrikProcessor;

// One level of undo for the editor's dice: a roll remembers the values of
// the parameters it changed, and undoing sets them back through setParam, so
// that hosts record the undo as they recorded the roll. Lives with the
// processor, so it outlasts the editor's content and window.
class DieUndo
{
public:
    // Runs a roll, remembering what it changes in place of any earlier roll.
    void roll (FerrikProcessor&, const std::function<void()>& die);

    bool canUndo() const { return ! replaced.empty(); }

    // Sets back what the last roll changed, then forgets it.
    void undo (FerrikProcessor&);

    // Forgets the last roll (a preset replaces what it changed).
    void forget() { replaced.clear(); }

private:
    std::vector<std::pair<juce::String, float>> replaced; // parameter ID, value before the roll
};
