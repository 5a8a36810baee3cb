/*
 * Orders names and matches wildcard masks on bytes with ASCII case folded; the matcher needs no
 * recursion, as it goes back only to the latest star.
 */
#include "platform/search/name_mask.h"

#include <algorithm>

#include "platform/base/ascii.h"

namespace trimwell::platform {
namespace {

unsigned char Fold(char c) {
  return static_cast<unsigned char>(LowerAscii(c));
}

// The end of the character that begins at `p`: one byte, or a whole UTF-8
// sequence.
const char* NextChar(const char* p, const char* end) {
  if (static_cast<unsigned char>(*p++) >= 0xC0)
    while (p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
  return p;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case, such as "A" and "a", still get a fixed order.
  return a < b;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  const char *n = name.data(), *nEnd = n + name.size();
  const char *m = mask.data(), *mEnd = m + mask.size();
  const char *star = nullptr, *resume = nullptr;
  while (n < nEnd) {
    if (m < mEnd && *m == '*') {
      star = ++m;
      resume = n;
    } else if (m < mEnd && *m == '?') {
      ++m;
      n = NextChar(n, nEnd);
    } else if (m < mEnd && Fold(*m) == Fold(*n)) {
      ++m;
      ++n;
    } else if (star) {
      // The star takes one more character and matching restarts behind it: with "*ab" on "aab",
      // "b" fails at the second "a", so the star takes the first.
      m = star;
      n = resume = NextChar(resume, nEnd);
    } else {
      return false;
    }
  }
  while (m < mEnd && *m == '*') ++m;
  return m == mEnd;
}

}  // namespace trimwell::platform
