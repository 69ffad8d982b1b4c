/*
 * Clamped lookups into fixed tables of scales, chords, beat lengths, bar counts and base notes;
 * each public function returns a row picked by row, so an index out of range gives the first or
 * last entry.
 */
#include "Tables.h"

#include <algorithm>

namespace sm
{
namespace
{
// Works for any built-in array; std::size gives its length, and clamping to [0, last] turns index
// -2 into 0 and index 99 into the last row.
template <typename Table>
const auto& row (const Table& table, int index)
{
    const int last = static_cast<int> (std::size (table)) - 1;
    return table[std::clamp (index, 0, last)];
}
} // namespace

const std::vector<int>& scale (int index)
{
    // Function-local statics are built once, on the first call, and the returned reference stays
    // valid afterwards.
    static const std::vector<int> scales[] = {
        { 0, 2, 3, 5, 7, 8, 10 },                    // Moll
        { 0, 1, 3, 5, 7, 8, 10 },                    // Frygisk
        { 0, 2, 3, 5, 7, 9, 10 },                    // Dorisk
        { 0, 3, 5, 7, 10 },                          // Moll penta
        { 0, 2, 3, 5, 7, 8, 11 },                    // Harmonisk moll
        { 0, 7 },                                    // Kvinter
        { 0 },                                       // Oktaver
        { 0, 2, 4, 5, 7, 9, 11 },                    // Dur
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },    // Kromatisk
    };
    return row (scales, index);
}

const std::vector<int>& chord (int index)
{
    static const std::vector<int> chords[] = {
        { 0, 3, 7, 10 },       // Moll7
        { 0, 3, 7, 10, 14 },   // Moll9
        { 0, 7, 10, 15 },      // Dubstab
        { 0, 5, 10, 15 },      // Kvart
        { 0, 5, 7, 12 },       // Sus
        { 0, 7, 12, 19 },      // Kvint
        { 0, 4, 7, 11 },       // Dur7
        { 0, 3, 10, 14, 17 },  // Moll11
    };
    return row (chords, index);
}

double rateBeats (int index)
{
    static constexpr double beats[] = { 0.5, 0.25, 1.0 / 6.0, 0.125 };
    return row (beats, index);
}

// Storm halves the step: rate 1 gives 0.25 beats, or 0.125 with storm held.
double stepBeats (int rate, bool storm) { return storm ? rateBeats (rate) * 0.5 : rateBeats (rate); }

double ekoBeats (int index)
{
    static constexpr double beats[] = { 0.5, 0.75, 1.0, 1.5, 0.75 };
    return row (beats, index);
}

int ettanBars (int index)
{
    static constexpr int bars[] = { 0, 1, 2, 4, 8 };
    return row (bars, index);
}

namespace rings
{
int baseMidi (int smith)
{
    static constexpr int notes[] = { 36, 60, 48, 60 };
    return row (notes, smith);
}
} // namespace rings

} // namespace sm
