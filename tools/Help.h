#pragma once

#include <string>

// The two readings of the option table (Options.h): the --help text and the
// manual page ferrik-render(1). Both are UTF-8.

std::string usageText();

// roff source for man(1); every character outside ASCII is written as a
// groff escape, so the page reads right whatever encoding man assumes.
std::string manPage();
