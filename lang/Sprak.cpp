/*
 * Keeps the editor's language in two function-local flags and shows Swedish texts through the word
 * list: tr tries the exact text, then the text without surrounding blanks, and oversattAllt
 * applies tr to every text of a component tree.
 */
#include "Sprak.h"

#include "Installningar.h"
#include "Ordlista.h"

namespace sprak
{

bool& lage()
{
    // Initialised from the system's language on first call; it has no effect on texts until
    // laddat() becomes true.
    static bool en = standardEngelska();
    return en;
}

bool& laddat()
{
    static bool l = false;
    return l;
}

namespace
{
    bool engelskaAktiv() { return laddat() && lage(); }

    const char* slaUpp (const juce::String& text)
    {
        const auto& k = karta();
        const auto it = k.find (text.toStdString());
        return it == k.end() ? nullptr : it->second;
    }
}

juce::String tr (const juce::String& text)
{
    if (! engelskaAktiv() || text.isEmpty())
        return text;

    if (const auto* en = slaUpp (text))
        return juce::String::fromUTF8 (en);

    // A key with blanks around it keeps its blanks: the about card's closing
    // sentence is passed with one leading blank.
    const auto t = text.trim();
    if (t.isNotEmpty() && t != text)
    {
        if (const auto* en = slaUpp (t))
        {
            // trim strips only the ends, so the trimmed text's first occurrence starts right after
            // the leading blanks: for one leading blank, fore is 1 and that blank is kept before
            // the English text.
            const auto fore = text.indexOf (t);
            return text.substring (0, fore) + juce::String::fromUTF8 (en)
                   + text.substring (fore + t.length());
        }
    }
    return text;
}

juce::String trU (const char* utf8)
{
    return tr (utf8 == nullptr ? juce::String() : juce::String::fromUTF8 (utf8));
}

void oversattAllt (juce::Component& c)
{
    // In Swedish mode every text is shown as written, so the tree is left untouched.
    if (! engelskaAktiv())
        return;

    if (auto* button = dynamic_cast<juce::Button*> (&c))
        button->setButtonText (tr (button->getButtonText()));

    if (auto* label = dynamic_cast<juce::Label*> (&c))
        label->setText (tr (label->getText()), juce::dontSendNotification);

    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
    {
        // Items are renamed by their ids, so ids and order are kept.
        for (int j = 0; j < box->getNumItems(); ++j)
            box->changeItemText (box->getItemId (j), tr (box->getItemText (j)));
        box->setTextWhenNothingSelected (tr (box->getTextWhenNothingSelected()));
        box->setTextWhenNoChoicesAvailable (tr (box->getTextWhenNoChoicesAvailable()));
        // The shown text now matches its translated item again, which keeps
        // the selection.
        box->setText (tr (box->getText()), juce::dontSendNotification);
    }

    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
        tip->setTooltip (tr (tip->getTooltip()));

    // Children are visited after their parent, so the whole subtree is translated.
    for (auto* child : c.getChildren())
        oversattAllt (*child);
}

} // namespace sprak
