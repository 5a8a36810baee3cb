#include "cli/leftover_report.h"

#include <iostream>
#include <string>
#include <string_view>

#include "cli/terminal_text.h"
#include "core/compress.h"

namespace trimwell::cli {

int SweepAndTell(const std::vector<BatchEntry>& entries, bool remove, bool quiet, bool clearLine,
                 const platform::FoldersReadPlain* readPlain) {
  // The paths, laid end to end in one text, as the sweep takes views.
  auto length = [](const BatchEntry& entry) {
    return (entry.folder ? entry.folder->path.size() : 0) + entry.name.size();
  };
  size_t total = 0;
  for (const BatchEntry& entry : entries) total += length(entry);
  std::string text;
  text.reserve(total);  // grown once: a growing text faults its pages in twice
  for (const BatchEntry& entry : entries) {
    if (entry.folder) text += entry.folder->path;
    text += entry.name;
  }
  std::vector<std::string_view> paths;
  paths.reserve(entries.size());
  for (size_t start = 0; const BatchEntry& entry : entries) {
    paths.push_back(std::string_view(text).substr(start, length(entry)));
    start += length(entry);
  }
  int stay = 0;
  for (const platform::LeftTemporary& left :
       platform::SweepStaleTemporaries(paths, PossibleCompactions, remove, readPlain)) {
    stay += left.stays;
    if (quiet && !left.stays) continue;
    // Shown in the folder of the first file given there, as that was written.
    const std::string shown = entries[left.beside].display();
    size_t cut = shown.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "" : shown.substr(0, cut + 1);
    if (clearLine) std::cerr << "\r\033[K";
    std::cerr << "trimwell-cli: " << ForStderr(folder + left.name + ": " + left.why) << "\n";
  }
  return stay;
}

}  // namespace trimwell::cli
