#include "core/compactor.h"

#include <cstring>

#include "core/byte_scan.h"
#include "core/text_lines.h"

namespace trimwell {
namespace {

bool HasVisibleByte(const char* p, const char* end) { return SkipBlank(p, end) != end; }

// Whether the last line of a non-empty text holds a byte above 32.
bool LastLineKept(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Drop the final line end (a CR LF pair is one end), then look back to the
  // previous one.
  if (end - begin >= 2 && end[-2] == '\r' && end[-1] == '\n')
    end -= 2;
  else if (end[-1] == '\r' || end[-1] == '\n')
    end -= 1;
  const char* start = end;
  while (start > begin && start[-1] != '\r' && start[-1] != '\n') --start;
  return HasVisibleByte(start, end);
}

}  // namespace

CompactionStats CompactText(std::string_view text, std::string& out, ProgressSink* progress) {
  CompactionStats stats;
  out.clear();
  stats.lines = CountTextLines(text);
  if (stats.lines == 0) return stats;
  if (progress) {
    progress->SetMaximum(static_cast<int>(stats.lines));
    progress->SetPosition(0);
  }

  // Each kept line grows by at most one byte (a lone line end becomes CR LF),
  // the last one by two.
  out.resize(text.size() + static_cast<size_t>(stats.lines) + 2);
  char* o = out.data();
  const char* p = text.data();
  const char* end = p + text.size();
  int64_t kept = 0;
  for (;;) {
    // Leading blanks and whole blank lines vanish alike: skip every byte of
    // value 32 or less, line ends included, up to the next visible byte.
    p = SkipBlank(p, end);
    if (p == end) break;
    if (progress && kept != 0 && (kept & 0xFFFF) == 0) progress->SetPosition(static_cast<int>(kept));
    const char* lineEnd = FindLineEnd(p, end);
    size_t n = static_cast<size_t>(lineEnd - p);
    std::memcpy(o, p, n);
    o += n;
    *o++ = '\r';
    *o++ = '\n';
    ++kept;
    p = lineEnd;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  stats.keptLines = kept;
  stats.lastPosition = kept - (LastLineKept(text) ? 1 : 0);
  if (progress) progress->SetPosition(static_cast<int>(stats.lastPosition));
  return stats;
}

}  // namespace trimwell
