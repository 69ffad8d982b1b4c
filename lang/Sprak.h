#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's language: every text is written in Swedish and shown either as
// it stands or, in English mode, through the word list.

namespace sprak
{

// true = English. Starts as the system's language (see standardEngelska).
bool& lage();

// Whether the language has been loaded from the settings file or chosen by
// the user. Translation is active only when this and lage() are both true.
bool& laddat();

// The text to show for a Swedish text in the current language.
juce::String tr (const juce::String& text);

// tr of a UTF-8 text; a null pointer counts as the empty text.
juce::String trU (const char* utf8);

// Translates a finished component tree in place: button texts, label texts,
// combo box items and texts, tooltips.
void oversattAllt (juce::Component& component);

} // namespace sprak
