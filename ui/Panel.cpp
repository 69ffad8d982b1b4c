#include "Panel.h"

#include "ArmColours.h"
#include "Sprak.h"

void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                const juce::String& subtitle)
{
    g.setColour (ArmColours::panel);
    g.fillRoundedRectangle (area.toFloat(), 6.0f);

    g.setColour (ArmColours::line);
    g.drawRoundedRectangle ({ (float) area.getX() + 0.5f, (float) area.getY() + 0.5f,
                              (float) juce::jmax (area.getWidth() - 1, 0),
                              (float) juce::jmax (area.getHeight() - 1, 0) },
                            6.0f, 1.0f);

    if (title.isEmpty())
        return;

    const juce::Rectangle<int> row (area.getX() + 12, area.getY() + 8, juce::jmax (area.getWidth() - 24, 0),
                                    juce::jmin (juce::jmax (area.getHeight() - 16, 0), 16));
    g.setColour (ArmColours::text);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (sprak::tr (title), row, juce::Justification::centredLeft, true);

    if (subtitle.isEmpty())
        return;

    g.setColour (ArmColours::muted);
    g.setFont (juce::Font (10.0f, juce::Font::plain));
    g.drawText (sprak::tr (subtitle), row, juce::Justification::centredRight, true);
}
