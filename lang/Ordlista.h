#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

// The fixed Swedish-to-English word list of the editor's texts.

namespace sprak
{

constexpr std::size_t kOrdlistaLangd = 158;

// {Swedish key, English text}, UTF-8, in stored order; no key occurs twice and
// no English text is also a Swedish key, so translating twice changes nothing.
extern const std::pair<const char*, const char*> kOrdlista[kOrdlistaLangd];

// Swedish key -> English text, built from kOrdlista on first use.
const std::unordered_map<std::string, const char*>& karta();

} // namespace sprak
