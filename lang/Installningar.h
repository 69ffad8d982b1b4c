#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The stored choices of the editor: ~/.config/Ostvind/VERKSTAN.settings, key
// "sprak" ("en" or "sv", the system's language when nothing is stored) and key
// "storlek", the window's size in per cent.

namespace sprak
{

juce::PropertiesFile::Options installningar();

// The system's default: false (Swedish) when the locale's language code
// starts with "sv", or failing that when JUCE's display language does;
// true (English) otherwise. Both compared case-insensitively.
bool standardEngelska (const juce::String& localeKod, const juce::String& visningsSprak);

// The same for this process: the user's locale and JUCE's display language.
bool standardEngelska();

// The user's locale's two-letter language code, or empty. Leaves the
// process in the user's locale: callers put their own back.
juce::String localeSprakkod();

// Reads the stored choice and sets lage() and laddat(). A missing file or an
// empty value leaves the default language; any value but "en" means Swedish.
void laddaOm();

// Stores a choice and saves the file at once; a failed save is silent.
void sparaSprak (bool engelska);

// The sizes the editor offers, in per cent of its own.
constexpr int storlekar[] { 100, 125, 150, 200 };

// The stored size: one of storlekar, 100 when nothing or anything else is stored.
int laddaStorlek();

// Stores a size (one of storlekar; anything else is not stored) at once.
void sparaStorlek (int procent);

} // namespace sprak
