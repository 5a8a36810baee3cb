/*
 * Names each file's copy below the output folder and makes sure that no two different files get
 * the same name. PlanCopies compares the copyName already stored in each entry, so the names must
 * be filled in before it runs.
 */
#include "cli/copy_names.h"

#include <map>
#include <optional>
#include <utility>

#include "platform/files/files.h"

namespace trimwell::cli {
namespace {

// The device and inode a path reaches, links followed; none when it cannot
// be looked up.
std::optional<std::pair<uint64_t, uint64_t>> Identity(const std::string& path) {
  platform::FileStamp stamp;
  if (!platform::LookUpFile(path, stamp)) return std::nullopt;
  return std::pair(stamp.device, stamp.inode);
}

}  // namespace

std::string ShownCopy(std::string folder, const std::string& copyName) {
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + copyName;
}

std::string CopyName(const std::string& path, const std::string& prefix) {
  std::string name;
  if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0) {
    name = path.substr(prefix.size());
  } else {
    size_t cut = path.find_last_of('\\');
    // Without a "\" a drive prefix is still cut off: "C:a.htm" gives "a.htm".
    size_t start = cut != std::string::npos ? cut + 1 : path.size() >= 2 && path[1] == ':' ? 2 : 0;
    name = path.substr(start);
  }
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool PlanCopies(std::vector<BatchEntry>& entries, const std::string& shownFolder,
                std::string& error) {
  std::map<std::string, size_t> byName;  // copy name -> the entry kept for it
  std::vector<BatchEntry> kept;
  for (BatchEntry& entry : entries) {
    // kept.size() is the index this entry will have if it is added below.
    auto [found, added] = byName.try_emplace(entry.copyName, kept.size());
    if (!added) {
      const BatchEntry& first = kept[found->second];
      auto identity = Identity(entry.path());
      // A failed lookup proves nothing, so the two entries then count as different files and are
      // refused.
      if (identity && identity == Identity(first.path())) continue;  // one file, met twice
      error = "--output-dir: " + first.display() + " and " + entry.display() +
              " would both be copied to " + ShownCopy(shownFolder, entry.copyName);
      // Earlier entries have been moved out by now, so the caller must not use the list after a
      // failure.
      return false;
    }
    kept.push_back(std::move(entry));
  }
  entries = std::move(kept);
  return true;
}

}  // namespace trimwell::cli
