#include "core/text_lines.h"

#include <cstring>

#include "core/byte_scan.h"

namespace trimwell {

TextLines ReadTextLines(std::string_view bytes) {
  if (const void* nul = std::memchr(bytes.data(), 0, bytes.size()))
    bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()));
  TextLines lines;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* lineEnd = FindLineEnd(p, end);
    lines.emplace_back(p, lineEnd);
    p = lineEnd;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
  }
  return lines;
}

std::string WriteTextLines(const TextLines& lines) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

int64_t CountTextLines(std::string_view text) {
  if (text.empty()) return 0;
  // Every CR and every LF ends a line, except an LF right after a CR: a CR LF
  // pair is always read as one line end. A last line without an end counts too.
  int64_t ends = CountLineEnds(text.data(), text.data() + text.size());
  char last = text.back();
  return ends + (last != '\r' && last != '\n' ? 1 : 0);
}

}  // namespace trimwell
