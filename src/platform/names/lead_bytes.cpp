/*
 * Keeps a table of lead bytes and walks text with it, character by character. The scans step
 * through NextCharIndex from a character's start, and even those for the last character run
 * forwards, since a byte alone does not tell whether it is the second of a pair.
 */
#include "platform/names/lead_bytes.h"

#include <array>
#include <atomic>

namespace trimwell::platform {
namespace {

// Read by every path scan, from any thread; written by the setting.
std::array<std::atomic<bool>, 256> leadBytes{};
std::atomic<bool> anyLeadBytes{false};

}  // namespace

void SetLeadByteRanges(std::span<const LeadByteRange> ranges) {
  for (auto& b : leadBytes) b.store(false, std::memory_order_relaxed);
  // The counter is wider than a byte, so a range that ends at 0xFF still ends.
  for (const LeadByteRange& r : ranges)
    for (unsigned b = r.first; b <= r.last; ++b)
      leadBytes[b].store(true, std::memory_order_relaxed);
  anyLeadBytes.store(!ranges.empty(), std::memory_order_relaxed);
}

bool HasLeadBytes() {
  return anyLeadBytes.load(std::memory_order_relaxed);
}

bool IsLeadByte(char c) {
  return leadBytes[static_cast<unsigned char>(c)].load(std::memory_order_relaxed);
}

size_t NextCharIndex(std::string_view s, size_t i) {
  // With 0x83 as a lead byte, 0x83 0x5C advances by 2 and hides the 0x5C; a final 0x83 advances by
  // 1, to the text's end.
  return IsLeadByte(s[i]) && i + 1 < s.size() ? i + 2 : i + 1;
}

size_t FindSeparator(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); i = NextCharIndex(s, i))
    if (s[i] == '\\') return i;
  return std::string_view::npos;
}

size_t FindLastSeparator(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i = NextCharIndex(s, i))
    if (s[i] == '\\') last = i;
  return last;
}

size_t LastCharIndex(std::string_view s) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < s.size(); i = NextCharIndex(s, i)) last = i;
  return last;
}

bool EndsWithSeparator(std::string_view s) {
  size_t last = LastCharIndex(s);
  return last != std::string_view::npos && s[last] == '\\';
}

}  // namespace trimwell::platform
