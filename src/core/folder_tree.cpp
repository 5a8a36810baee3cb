#include "core/folder_tree.h"

#include <algorithm>

#include "core/folder_paths.h"
#include "platform/drives/drives.h"
#include "platform/names/file_name_case.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::core {

NameCase NameCaseOfFlags(unsigned flags) {
  return {(flags & (platform::kCaseSensitiveSearch | platform::kCasePreservedNames)) != 0,
          (flags & platform::kCaseSensitiveSearch) != 0};
}

std::vector<FolderEntry> PathEntries(const std::string& directory) {
  std::vector<FolderEntry> entries;
  const std::string root = DrivePart(directory) + "\\";
  std::string rest = directory;
  bool firstPiece = true;
  if (root.size() >= 2 && root[1] == '\\') {
    rest = directory.size() > root.size() ? directory.substr(root.size()) : "";
    entries.push_back({root, rest.empty() ? FolderKind::Current : FolderKind::Open});
    firstPiece = false;
  }
  if (rest.empty()) return entries;
  if (!platform::EndsWithSeparator(rest)) {
    for (size_t cut = platform::FindSeparator(rest, 0); cut != std::string::npos;
         cut = platform::FindSeparator(rest, 0)) {
      std::string piece = rest.substr(0, cut);
      // A lettered path's first piece is its root, "c:\".
      if (firstPiece) piece += '\\';
      firstPiece = false;
      rest.erase(0, cut + 1);
      entries.push_back({piece, FolderKind::Open});
    }
  }
  entries.push_back({rest, FolderKind::Current});
  return entries;
}

std::string PathOfEntry(const std::string& directory, int index, const FolderEntry& entry) {
  const std::string drive = DrivePart(directory);
  if (index == 0) return drive + "\\";
  if (entry.kind == FolderKind::Closed) return JoinFolderName(directory, entry.name);
  if (entry.kind == FolderKind::Current) return directory;
  // An ancestor `index` levels below the root: the path up to the separator
  // that ends its name.
  const std::string rest = directory.substr(drive.size());
  int separators = 0;
  size_t stop = 0;
  for (; stop < rest.size(); stop = platform::NextCharIndex(rest, stop))
    if (rest[stop] == '\\' && ++separators == index + 1) break;
  return drive + rest.substr(0, stop);
}

int CompareDirectoryNames(const std::string& a, const std::string& b, bool caseSensitive) {
  return caseSensitive ? platform::CompareFileNames(a, b)
                       : platform::CompareFileNamesIgnoringCase(a, b);
}

std::vector<std::string> SortedSubfolders(std::vector<std::string> names, bool caseSensitive) {
  auto less = [](const std::string& a, const std::string& b) {
    return platform::CompareFileNames(a, b) < 0;
  };
  // A folder's listing mostly comes in this order already (the directory
  // search sorts ASCII letters without case); checking is cheaper than sorting.
  if (!std::is_sorted(names.begin(), names.end(), less))
    std::sort(names.begin(), names.end(), less);
  // Names equal under the volume's comparison stand side by side now.
  auto same = [caseSensitive](const std::string& a, const std::string& b) {
    return CompareDirectoryNames(a, b, caseSensitive) == 0;
  };
  names.erase(std::unique(names.begin(), names.end(), same), names.end());
  return names;
}

std::string ShownName(const std::string& text, NameCase nameCase) {
  if (text.empty()) return text;
  if (nameCase.keep) {
    // The last byte as it stands: a root keeps its case.
    if (text.back() == '\\') return text;
    if (platform::UpperFileName(text) != text) return text;
  }
  return nameCase.caseSensitive ? text : platform::LowerFileName(text);
}

}  // namespace trimwell::core
