// The C1 control characters in text of unknown encoding: U+0080..U+009F
// written in UTF-8 (0xC2 0x80..0x9F), and the bytes 0x80..0x9F that are part
// of no UTF-8 character, which a terminal in an 8-bit mode reads as the
// same controls (0x9B starts a control sequence as ESC [ does).
#pragma once

#include <cstddef>
#include <string_view>

namespace trimwell {

// The length of the UTF-8 character that starts at text[i], a byte of 0x80
// or above; 0 when no valid one does.
inline size_t Utf8CharLength(std::string_view text, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = at(i);
  size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  // No overlong form, no surrogate, nothing past U+10FFFF.
  unsigned char second = at(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
    return 0;
  return length;
}

// At text[i], a byte of 0x80 or above: the length of the C1 control that
// starts there (2 or 1, see above), or 0 when none does; `skip` is then the
// length of what starts there (a UTF-8 character, or 1 byte of another
// encoding).
inline size_t C1ControlLength(std::string_view text, size_t i, size_t& skip) {
  size_t length = Utf8CharLength(text, i);
  skip = length ? length : 1;
  if (length == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
      static_cast<unsigned char>(text[i + 1]) <= 0x9F)
    return 2;
  if (length == 0 && static_cast<unsigned char>(text[i]) <= 0x9F) return 1;
  return 0;
}

}  // namespace trimwell
