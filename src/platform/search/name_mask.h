// Names as the directory search compares them: wildcard masks and the name
// order of its enumerations. Pure functions of the text, no system call.
#pragma once

#include <string_view>

namespace trimwell::platform {

// Whether `mask` matches `name`: "*" any run of characters, "?" any one
// character, ASCII letters without regard to case; "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

// Name order: ASCII letters without regard to case, then byte order.
bool NameLess(std::string_view a, std::string_view b);

}  // namespace trimwell::platform
