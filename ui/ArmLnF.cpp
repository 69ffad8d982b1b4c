/*
 * A look-and-feel that gives JUCE's stock widgets the editor's palette and shapes. The constructor
 * maps standard colour IDs onto the ArmColours values. The drawing overrides render buttons, combo
 * boxes and rotary sliders as rounded shapes with 1 px outlines. Fills and accents are read back
 * through each component's findColour, so a component that sets its own colour overrides the
 * scheme.
 */
#include "ArmLnF.h"

#include "ArmColours.h"

using namespace ArmColours;

ArmLnF::ArmLnF()
{
    // These are look-and-feel defaults only. A component or parent that sets the same ID wins,
    // which the per-smith arrow and knob colours below depend on.
    const std::pair<int, juce::Colour> scheme[] = {
        { juce::ResizableWindow::backgroundColourId, ground },
        { juce::TextButton::buttonColourId, raised },
        { juce::TextButton::buttonOnColourId, sodium },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, ground },
        { juce::ComboBox::backgroundColourId, raised },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, line2 },
        { juce::ComboBox::arrowColourId, sodium },
        { juce::PopupMenu::backgroundColourId, panel },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, sodium },
        { juce::PopupMenu::highlightedTextColourId, ground },
        { juce::PopupMenu::headerTextColourId, muted },
        { juce::Slider::rotarySliderFillColourId, sodium },
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxBackgroundColourId, raised },
        { juce::Slider::textBoxOutlineColourId, line2 },
        { juce::Label::textColourId, text },
        { juce::ListBox::backgroundColourId, panel },
        { juce::ScrollBar::thumbColourId, line2 },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, sodium },
    };
    for (const auto& [id, colour] : scheme)
        setColour (id, colour);
}

ArmLnF::~ArmLnF() = default;

namespace
{
    juce::Rectangle<float> halfPixelInset (int width, int height)
    {
        // A half-pixel inset puts a 1 px stroke on whole pixels. The size is clamped at zero for
        // empty components.
        return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };
    }
}

void ArmLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                   bool highlighted, bool down)
{
    const auto r = halfPixelInset (button.getWidth(), button.getHeight());
    const bool on = button.getToggleState();
    const auto base = on ? button.findColour (juce::TextButton::buttonOnColourId) : background;
    // A toggled-on button takes buttonOnColourId as its base. Pressing brightens it by 15 % and
    // hovering by 6 %.
    const auto fill = down ? base.brighter (0.15f) : highlighted ? base.brighter (0.06f) : base;

    g.setColour (fill);
    g.fillRoundedRectangle (r, 4.0f);
    // A toggled-on button's outline matches its fill and so disappears. A hovered one gets the
    // accent at 60 % and any other gets line2.
    g.setColour (on ? fill : highlighted ? sodium.withAlpha (0.6f) : line2);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

juce::Font ArmLnF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, capped at 13: a 20 px button gets 10, a 40 px button gets 13.
    return juce::Font (juce::jmin ((float) buttonHeight * 0.5f, 13.0f), juce::Font::bold);
}

juce::Font ArmLnF::getPopupMenuFont()
{
    return juce::Font (14.0f, juce::Font::plain);
}

void ArmLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                           juce::ComboBox& box)
{
    const auto r = halfPixelInset (width, height);
    g.setColour (raised);
    g.fillRoundedRectangle (r, 4.0f);

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus may sit on a child of the box, such as its label while editing, hence the isParentOf
    // check.
    const bool hasFocus = focused != nullptr && (focused == &box || box.isParentOf (focused));
    g.setColour (hasFocus ? sodium : line2);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    const float cx = (float) width - 14.0f;
    const float cy = (float) height * 0.5f;
    // The box's own arrow colour: the accent unless the box belongs to a
    // smith, whose lane colour it then carries.
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 2.0f, cx + 4.0f, cy - 2.0f, cx, cy + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font ArmLnF::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (13.0f, juce::Font::bold);
}

void ArmLnF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves 24 px on the right for the arrow. The font is only reset when it differs,
    // so a layout does not trigger a repaint every time.
    label.setBounds (6, 1, box.getWidth() - 24, box.getHeight() - 2);
    const auto font = getComboBoxFont (box);
    if (label.getFont() != font)
    {
        label.setFont (font);
        label.repaint();
    }
}

void ArmLnF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                               float startAngle, float endAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    const float size = juce::jmin (bounds.getWidth(), bounds.getHeight());
    const auto square = bounds.withSizeKeepingCentre (size, size);

    // The track is 9 % of the knob's size, at least 2.5 px; a 60 px knob gets 5.4 px. The radius
    // (size - t) / 2 keeps the whole stroke inside the square.
    const float t = juce::jmax (size * 0.09f, 2.5f);
    const auto arcArea = square.reduced (t * 0.5f);
    const float r = juce::jmax ((size - t) * 0.5f, 0.0f);
    const float cx = arcArea.getCentreX();
    const float cy = arcArea.getCentreY();
    const float angle = startAngle + pos * (endAngle - startAngle);
    const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    // Very small knobs whose radius would not be positive skip both arcs.
    if (r > 0.0f)
    {
        juce::Path background;
        background.addCentredArc (cx, cy, r, r, 0.0f, startAngle, endAngle, true);
        g.setColour (line);
        g.strokePath (background, stroke);

        // A bipolar range grows its arc from twelve o'clock.
        const bool bipolar = slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0;
        // The origin is the middle angle for a range such as -1..1. Taking the min and max of the
        // two angles draws the arc whichever side of the origin the value lies.
        const float origin = bipolar ? (startAngle + endAngle) * 0.5f : startAngle;
        juce::Path value;
        value.addCentredArc (cx, cy, r, r, 0.0f, juce::jmin (angle, origin), juce::jmax (angle, origin), true);
        g.setColour (slider.isEnabled() ? slider.findColour (juce::Slider::rotarySliderFillColourId) : muted);
        g.strokePath (value, stroke);
    }

    // The body is inset by 1.7 track thicknesses, leaving a gap inside the arc. d is the body's
    // diameter.
    const float u = t * 1.7f;
    const auto body = square.reduced (u);
    const float d = juce::jmax (size - 2.0f * u, 0.0f);
    g.setColour (raised);
    g.fillEllipse (body);
    g.setColour (line2);
    g.drawEllipse (body, 1.0f);

    juce::Path pointer;
    // The pointer is built at the origin pointing up, starting 3 px inside the body's edge and 32
    // % of the diameter long. It is rotated before being translated to the body's centre, so it
    // turns about that centre.
    pointer.addRoundedRectangle (-1.5f, -d * 0.5f + 3.0f, 3.0f, d * 0.32f, 1.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (body.getCentreX(), body.getCentreY()));
    g.setColour (juce::Colour (0xfff2efe8));
    g.fillPath (pointer);
}
