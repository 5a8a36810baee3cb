// The lead-byte table of the system code page: the bytes that begin a
// two-byte character. UTF-8, the code page here, has none. A double-byte
// table (such as Shift-JIS's) can be set, and then every scan of a path for
// "\" steps over the second byte of a pair, which may itself be 0x5C.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace trimwell::platform {

struct LeadByteRange {
  unsigned char first, last;
};
inline constexpr LeadByteRange kShiftJisLeadBytes[] = {{0x81, 0x9F}, {0xE0, 0xFC}};

// Replaces the table; an empty list means no lead bytes (UTF-8).
void SetLeadByteRanges(std::span<const LeadByteRange> ranges);
bool IsLeadByte(char c);
// Whether the table holds any lead byte (a double-byte code page).
bool HasLeadBytes();

// The index just past the character that begins at `i`: two bytes for a lead
// byte with a byte after it, else one.
size_t NextCharIndex(std::string_view s, size_t i);
// The first "\" at or after `from` (where a character begins) that is a
// character of its own; npos if none.
size_t FindSeparator(std::string_view s, size_t from = 0);
// The last "\" that is a character of its own; npos if none.
size_t FindLastSeparator(std::string_view s);
// The index where the last character of `s` begins; npos for an empty text.
size_t LastCharIndex(std::string_view s);
// Whether the last character of `s` is a "\" of its own.
bool EndsWithSeparator(std::string_view s);

}  // namespace trimwell::platform
