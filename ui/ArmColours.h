#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's palette: near-black warm surfaces, a sodium-orange accent,
// amber, pale yellow and steel for the other smiths.
namespace ArmColours
{

const juce::Colour ground { 0xff120f0f };
const juce::Colour panel { 0xff1b1716 };
const juce::Colour raised { 0xff26201e };
const juce::Colour line { 0xff302825 };
const juce::Colour line2 { 0xff3b312d };
const juce::Colour text { 0xffe2d9d2 };
const juce::Colour muted { 0xff978b84 };
const juce::Colour sodium { 0xffe5482d };
const juce::Colour sodiumDk { 0xffa8301d };
const juce::Colour cold { 0xffffa53d };
const juce::Colour concrete { 0xffffe2a8 };
const juce::Colour steel { 0xff8fa3ad };

// The colour of smith 0..3; other indices are clamped into that range.
juce::Colour lane (int smith);

} // namespace ArmColours
