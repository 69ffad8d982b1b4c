/*
 * Records what a dice roll changed by reading every parameter before running the die callback,
 * then keeping only the IDs whose values differ afterwards. undo replays those earlier values
 * through setParam.
 */
#include "DieUndo.h"

#include "FerrikProcessor.h"

void DieUndo::roll (FerrikProcessor& processor, const std::function<void()>& die)
{
    const auto& ids = sm::paramIds();
    std::vector<float> before;
    before.reserve ((size_t) ids.size());
    for (const auto& id : ids)
        before.push_back (pv (processor.apvts, id));

    die();

    replaced.clear();
    for (int i = 0; i < ids.size(); ++i)
        if (pv (processor.apvts, ids[i]) != before[(size_t) i])
            replaced.emplace_back (ids[i], before[(size_t) i]);
}

void DieUndo::undo (FerrikProcessor& processor)
{
    // The list is moved into a local and then cleared, so the record is surely empty and canUndo
    // is false however setParam reacts.
    const auto values = std::move (replaced);
    replaced.clear();
    for (const auto& [id, value] : values)
        processor.setParam (id, value);
}
