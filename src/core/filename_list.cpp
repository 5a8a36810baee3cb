#include "core/filename_list.h"

#include <climits>

#include "core/text_lines.h"

namespace trimwell {

bool LoadFilenameList(const std::string& path, std::vector<std::string>& entries,
                      platform::IoError& error) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes, error, INT32_MAX)) return false;
  entries = ReadTextLines(bytes);
  return true;
}

bool SaveFilenameList(const std::string& path, const std::vector<std::string>& entries,
                      platform::IoError& error) {
  return platform::ReplaceFile(path, WriteTextLines(entries), error, nullptr, true);
}

}  // namespace trimwell
