// The program's texts in the user's language, as the windows show them (the
// translations are loaded at start-up: vcl/translations.h). A text with no
// translation stays exactly as written, byte for byte.
#pragma once

#include <string>

namespace trimwell {

// `text` looked up under `context`, as bytes in the locale's encoding.
std::string Translated(const char* context, const std::string& text);

// A text built with numbers in it (the core's report, the countdown),
// translated line by line (lines end at a CR): a line is looked up with its
// numbers written %1, %2, ..., which the translation then holds in their
// place. A line with no translation stays as it is.
std::string TranslatedLines(const char* context, const std::string& text);

}  // namespace trimwell
