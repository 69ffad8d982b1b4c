/*
 * Reads and writes the editor's stored language and window size through one JUCE properties file,
 * and works out the system's default language from the C locale and JUCE's display language when
 * nothing is stored.
 */
#include "Installningar.h"

#include "Sprak.h"

#include <algorithm>
#include <clocale>
#include <iterator>
#include <langinfo.h>
#include <string>

namespace sprak
{

juce::PropertiesFile::Options installningar()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "VERKSTAN";
    o.filenameSuffix = ".settings";
    o.folderName = ".config/Ostvind";
    o.osxLibrarySubFolder = "Application Support";
    return o;
}

bool standardEngelska (const juce::String& localeKod, const juce::String& visningsSprak)
{
    if (localeKod.startsWithIgnoreCase ("sv"))
        return false;
    if (visningsSprak.startsWithIgnoreCase ("sv"))
        return false;
    return true;
}

juce::String localeSprakkod()
{
    // Adopts the environment's locale for every category, which nl_langinfo needs before it can
    // report the user's language.
    std::setlocale (LC_ALL, "");
    // A glibc extension that gives the address locale's two-letter language code.
    const char* code = nl_langinfo (_NL_ADDRESS_LANG_AB);
    return code != nullptr ? juce::String::fromUTF8 (code) : juce::String();
}

bool standardEngelska()
{
    // Asking adopts the user's locale (JUCE's display language does the
    // same); the host's own locale is put back afterwards, so a plug-in never
    // changes how its host formats numbers.
    const char* current = std::setlocale (LC_ALL, nullptr);
    // Copied because the pointer setlocale returns may be overwritten by the next setlocale call.
    const std::string before = current != nullptr ? current : "";

    const auto kod = localeSprakkod();
    const bool engelska = kod.startsWithIgnoreCase ("sv")
                              ? false
                              : standardEngelska (kod, juce::SystemStats::getDisplayLanguage());

    // With no previous locale name there is nothing to restore, so the process stays in the user's
    // locale.
    if (! before.empty())
        std::setlocale (LC_ALL, before.c_str());
    return engelska;
}

void laddaOm()
{
    juce::PropertiesFile file (installningar());
    const auto value = file.getValue ("sprak");
    // An empty or missing value falls back to the system default; any other value but "en" selects
    // Swedish.
    const bool engelska = value.isNotEmpty() ? value == "en" : standardEngelska();
    lage();
    laddat() = true;
    lage() = engelska;
}

void sparaSprak (bool engelska)
{
    juce::PropertiesFile file (installningar());
    file.setValue ("sprak", engelska ? "en" : "sv");
    file.saveIfNeeded();
}

namespace
{
    bool erStorlek (int procent)
    {
        return std::find (std::begin (storlekar), std::end (storlekar), procent) != std::end (storlekar);
    }
}

int laddaStorlek()
{
    juce::PropertiesFile file (installningar());
    const auto value = file.getValue ("storlek");
    const int procent = value.getIntValue();
    // The round trip rejects text that only begins with a number: "150x" parses as 150, but "150"
    // differs from "150x", so 100 is returned; an empty value parses as 0 and fails too.
    return value == juce::String (procent) && erStorlek (procent) ? procent : 100;
}

void sparaStorlek (int procent)
{
    // Checked before the file is opened, so only a listed size is ever written.
    if (! erStorlek (procent))
        return;
    juce::PropertiesFile file (installningar());
    file.setValue ("storlek", procent);
    file.saveIfNeeded();
}

} // namespace sprak
