#include "RingView.h"

#include "FerrikProcessor.h"

float ringRadius (int smith)
{
    static const float radii[4] { 1.0f, 0.79f, 0.58f, 0.37f };
    return radii[juce::jlimit (0, 3, smith)];
}

RingView::RingView (FerrikProcessor& p) : processor (p)
{
    sparks.reserve (maxSparks);
}
