// Letter case of the ASCII letters only, as file names, masks and INI names
// are compared on the platform whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace trimwell::platform {

inline bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = LowerAscii(c);
  return s;
}

inline bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// Whether `text` at `at` starts with `lower` (given in lower case), letter
// case ignored.
inline bool StartsWithIgnoringAsciiCase(std::string_view text, size_t at, std::string_view lower) {
  if (at > text.size() || text.size() - at < lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i)
    if (LowerAscii(text[at + i]) != lower[i]) return false;
  return true;
}

}  // namespace trimwell::platform
