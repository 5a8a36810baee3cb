/*
 * Converts between list files and entries in two formats, one path per line or paths separated by
 * NUL bytes. Each loader reads the whole file, up to INT32_MAX bytes, before handing it to the
 * parser that also serves lists already in memory. A failed read returns before parsing, so
 * `entries` stays as the caller had it.
 */
#include "core/filename_list.h"

#include <climits>
#include <string_view>

#include "core/text_lines.h"

namespace trimwell {
namespace {

// The number of the line that the byte after `before` is on.
int64_t LineAfter(std::string_view before) {
  // The count already includes an unfinished last line: "a\nb" gives 2 as it stands, while "a\n"
  // counts 1 and needs one more.
  int64_t lines = CountTextLines(before);
  // A byte right after a line end, or at the start, opens a line of its own.
  return before.empty() || before.back() == '\r' || before.back() == '\n' ? lines + 1 : lines;
}

}  // namespace

void ParseFilenameList(std::string_view bytes, std::vector<std::string>& entries,
                       int64_t* nulLine) {
  entries = ReadTextLines(bytes);
  if (nulLine) {
    size_t nul = bytes.find('\0');
    *nulLine = nul == std::string_view::npos ? 0 : LineAfter(bytes.substr(0, nul));
  }
}

bool LoadFilenameList(const std::string& path, std::vector<std::string>& entries,
                      platform::IoError& error, int64_t* nulLine) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes, error, INT32_MAX)) return false;
  ParseFilenameList(bytes, entries, nulLine);
  return true;
}

bool LoadNulSeparatedList(const std::string& path, std::vector<std::string>& entries,
                          platform::IoError& error) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes, error, INT32_MAX)) return false;
  ParseNulSeparatedList(bytes, entries);
  return true;
}

void ParseNulSeparatedList(std::string_view bytes, std::vector<std::string>& entries) {
  entries.clear();
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    // For "a\0\0b" the second NUL is found at `start` itself, so nothing is added there and the
    // entries are "a" and "b".
    if (end > start) entries.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
}

bool SaveFilenameList(const std::string& path, const std::vector<std::string>& entries,
                      platform::IoError& error) {
  return platform::ReplaceFile(path, WriteTextLines(entries), error, nullptr, true);
}

}  // namespace trimwell
