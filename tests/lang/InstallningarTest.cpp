/*
 * These tests check how the language choice and the size are kept in the settings file under HOME,
 * and how the sprak functions read them back or fall back to a default. SprakTest deletes the
 * settings file and clears laddat() and lage() before and after each test. store() and stored()
 * open their own PropertiesFile on the same sprak::installningar() options, so they see the same
 * file as the code under test.
 */
#include "SprakFixture.h"

#include <clocale>
#include <string>

namespace
{
void store (const juce::String& value)
{
    juce::PropertiesFile file (sprak::installningar());
    file.setValue ("sprak", value);
    // ASSERT_TRUE inside a void helper returns only from store(), so a failed save shows up as a
    // failure here and the caller keeps running.
    ASSERT_TRUE (file.save());
}

juce::String stored()
{
    juce::PropertiesFile file (sprak::installningar());
    return file.getValue ("sprak");
}
}

TEST_F (SprakTest, SettingsFileIsTheOneUnderHome)
{
    const auto home = juce::File (juce::String (getenv ("HOME")));
    EXPECT_EQ (settingsFile(), home.getChildFile (".config/Ostvind/VERKSTAN.settings"));
}

TEST_F (SprakTest, StoredValueDecidesTheLanguage)
{
    // Only the exact value "en" selects English. Upper case, other codes and whole words all give
    // false rather than the system's default.
    const std::pair<const char*, bool> cases[] = {
        { "en", true }, { "sv", false }, { "EN", false }, { "de", false }, { "english", false },
    };
    for (const auto& [value, en] : cases)
    {
        // lage() starts as the opposite of the expected answer, so a laddaOm() that left it alone
        // would fail.
        sprak::lage() = ! en;
        sprak::laddat() = false;
        store (value);
        sprak::laddaOm();
        EXPECT_TRUE (sprak::laddat()) << value;
        EXPECT_EQ (sprak::lage(), en) << value;
    }
}

TEST_F (SprakTest, MissingFileOrEmptyValueFollowsTheSystem)
{
    // With no file, standardEngelska() decides. Presetting the opposite value proves laddaOm()
    // wrote the result.
    const bool system = sprak::standardEngelska();
    sprak::lage() = ! system;
    sprak::laddaOm();
    EXPECT_TRUE (sprak::laddat());
    EXPECT_EQ (sprak::lage(), system);

    // An empty stored value must behave exactly like a missing file.
    store ("");
    sprak::lage() = ! system;
    sprak::laddaOm();
    EXPECT_EQ (sprak::lage(), system);
}

TEST_F (SprakTest, StoringWritesTheChoiceAtOnce)
{
    sprak::sparaSprak (true);
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (stored(), "en");
    sprak::sparaSprak (false);
    EXPECT_EQ (stored(), "sv");
}

TEST_F (SprakTest, DefaultLanguageFromLocaleThenDisplayLanguage)
{
    struct Case { const char* locale; const char* display; bool english; };
    // Read together, the cases give English unless either code is Swedish: "sv" in any case, or
    // "sve". Neither "nb" nor "se-FI" counts as Swedish.
    const Case cases[] = {
        { "sv", "en-US", false },  // the locale wins over the display language
        { "SV", "", false },
        { "sve", "de-DE", false },
        { "", "sv-SE", false },    // no locale code: the display language decides
        { "en", "SV", false },
        { "en", "sv", false },
        { "nb", "en-GB", true },
        { "", "", true },
        { "en", "se-FI", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sprak::standardEngelska (c.locale, c.display), c.english) << c.locale << " / " << c.display;
}

TEST_F (SprakTest, AskingTheSystemLeavesTheProcessLocaleAlone)
{
    // The environment names a locale while the process runs in "C"; asking the system must leave
    // "C" in place afterwards.
    setenv ("LC_ALL", "C.UTF-8", 1);
    std::setlocale (LC_ALL, "C");
    sprak::standardEngelska();
    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), "C");
    unsetenv ("LC_ALL");
}

TEST_F (SprakTest, SizeIsStoredBesideTheLanguage)
{
    EXPECT_EQ (sprak::laddaStorlek(), 100); // nothing stored
    sprak::sparaSprak (true);
    // Each offered size round-trips, and writing "storlek" must not drop the "sprak" key beside
    // it.
    for (const int size : { 125, 200, 150, 100 })
    {
        sprak::sparaStorlek (size);
        EXPECT_EQ (sprak::laddaStorlek(), size);
        EXPECT_EQ (stored(), "en") << "the language stays beside it";
    }
    sprak::sparaStorlek (175);
    EXPECT_EQ (sprak::laddaStorlek(), 100) << "a size not offered is not stored";

    // A file edited by hand: anything but an offered size reads as 100.
    for (const char* value : { "300", "abc", "150%", "", "-125" })
    {
        // Writing the key directly skips sparaStorlek's check, so laddaStorlek() itself must turn
        // each of these into 100.
        juce::PropertiesFile file (sprak::installningar());
        file.setValue ("storlek", value);
        ASSERT_TRUE (file.save());
        EXPECT_EQ (sprak::laddaStorlek(), 100) << value;
    }
}
