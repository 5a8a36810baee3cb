/*
 * Picks the line end for a compacted text from the user's choice and the text's first bytes. Only
 * the CrLf choice reaches the script test, so Keep leaves a script its own first line end.
 */
#include "core/line_ends.h"

#include "core/byte_scan.h"

namespace trimwell {

LineEnd FirstLineEnd(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* p = FindLineEnd(text.data(), end);
  if (p == end || *p == '\n') return LineEnd::Lf;
  // `p` is at a CR here; one that is the text's last byte has no successor to read and counts as
  // Cr.
  return p + 1 < end && p[1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
}

bool IsScript(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* first = SkipBlank(text.data(), end);
  return end - first >= 2 && first[0] == '#' && first[1] == '!';
}

LineEnd LineEndFor(std::string_view text, LineEndChoice choice) {
  switch (choice) {
    case LineEndChoice::Lf:
      return LineEnd::Lf;
    case LineEndChoice::Keep:
      return FirstLineEnd(text);
    case LineEndChoice::CrLf:
      break;
  }
  return IsScript(text) ? LineEnd::Lf : LineEnd::CrLf;
}

}  // namespace trimwell
