#pragma once

// The plug-in's LV2 wrapper stores the state blob as one string property: the
// blob's byte count in decimal, a dot, then the bytes in 6-bit groups, least
// significant bits first, each written as one character of the alphabet below.
// A host keeps that text in its projects, so damaged projects hand back
// damaged text of this form.

#include <optional>
#include <string>

namespace ferrik
{

inline const char* stateTextAlphabet()
{
    return ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
}

inline std::string encodeStateText (const std::string& blob)
{
    const size_t numChars = (blob.size() * 8 + 5) / 6;
    std::string text = std::to_string (blob.size()) + ".";
    for (size_t i = 0; i < numChars; ++i)
    {
        int group = 0;
        for (int b = 0; b < 6; ++b)
        {
            const size_t bit = i * 6 + (size_t) b;
            if (bit / 8 < blob.size() && ((unsigned char) blob[bit / 8] >> (bit % 8)) & 1)
                group |= 1 << b;
        }
        text += stateTextAlphabet()[group];
    }
    return text;
}

// The blob of a well-formed text; nothing when the text is not one.
inline std::optional<std::string> decodeStateText (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0 || dot > 9 || text.find_first_not_of ("0123456789") < dot)
        return std::nullopt;
    const size_t size = std::stoul (text.substr (0, dot));
    std::string chars = text.substr (dot + 1);
    while (! chars.empty() && chars.back() == '\0') // the property includes the string's terminator
        chars.pop_back();
    if (chars.size() != (size * 8 + 5) / 6)
        return std::nullopt;

    std::string blob (size, '\0');
    const std::string alphabet = stateTextAlphabet();
    for (size_t i = 0; i < chars.size(); ++i)
    {
        const auto group = alphabet.find (chars[i]);
        if (group == std::string::npos)
            return std::nullopt;
        for (int b = 0; b < 6; ++b)
        {
            const size_t bit = i * 6 + (size_t) b;
            if (bit / 8 < size && (group >> b) & 1)
                blob[bit / 8] = (char) (blob[bit / 8] | (1 << (bit % 8)));
        }
    }
    return blob;
}

} // namespace ferrik
