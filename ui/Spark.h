#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One spark particle of the ring view, in ring-view pixels and seconds.
struct Spark
{
    float x, y;   // position
    float vx, vy; // velocity, pixels per second
    float life;   // seconds it lives
    float age;    // seconds lived
};

constexpr std::size_t maxSparks = 400;

// Throws one spark from (x, y) in a random direction. Takes its three random
// draws even when the list is full and the spark is dropped.
void emitSpark (std::vector<Spark>& sparks, float x, float y, juce::Random& random);

// Advances every spark by one 25 ms tick under gravity and removes the
// sparks whose age has reached their life, keeping the others' order.
void moveSparks (std::vector<Spark>& sparks);
