/*
 * Creates and steps the ring view's spark particles: emitSpark appends one randomly aimed spark,
 * and moveSparks ages, moves and culls them each tick.
 */
#include "Spark.h"

#include <algorithm>
#include <cmath>

void emitSpark (std::vector<Spark>& sparks, float x, float y, juce::Random& random)
{
    const float theta = random.nextFloat() * juce::MathConstants<float>::twoPi;
    const float speed = 40.0f + random.nextFloat() * 160.0f;
    const float life = 0.35f + random.nextFloat() * 0.5f;
    if (sparks.size() < maxSparks)
        sparks.push_back ({ x, y, std::cos (theta) * speed, std::sin (theta) * speed - 60.0f, life, 0.0f });
}

void moveSparks (std::vector<Spark>& sparks)
{
    constexpr float dt = 0.025f;
    for (auto& s : sparks)
    {
        s.age += dt;
        // 9.5 px/s added per 25 ms tick is 380 px/s² of gravity, pulling toward larger y.
        s.vy += 9.5f;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
    }
    sparks.erase (std::remove_if (sparks.begin(), sparks.end(), [] (const Spark& s) { return s.age >= s.life; }),
                  sparks.end());
}
