// What the directory list shows of a folder, worked out without a window: the
// path from the root down to the folder as entries of three kinds, the
// subfolders in order, the folder an entry stands for, and the case a name is
// shown in.
#pragma once

#include <string>
#include <vector>

namespace trimwell::core {

// Values as stored with the list's entries.
enum class FolderKind { Closed = 0, Open = 1, Current = 2 };

struct FolderEntry {
  std::string name;
  FolderKind kind;
  bool operator==(const FolderEntry&) const = default;
};

// The case rules of a volume, from its file-system flags.
struct NameCase {
  bool keep = false;           // names keep their case (case-sensitive or case-preserved)
  bool caseSensitive = false;  // names differing in case are different names
};
NameCase NameCaseOfFlags(unsigned flags);

// The root ("c:\" or "\\srv\share\") as Open, each folder below it down to
// `directory` as Open, `directory` itself as Current (the root when it is
// one). `directory` is a full path; only roots end with "\".
std::vector<FolderEntry> PathEntries(const std::string& directory);

// The full path that `entry`, at `index` of the entries of `directory`,
// stands for: the root for index 0, `directory` for the current entry, an
// ancestor for an open one, a subfolder for a closed one.
std::string PathOfEntry(const std::string& directory, int index, const FolderEntry& entry);

// Compares two folder names the volume's way: byte for byte on a
// case-sensitive volume, ignoring case otherwise.
int CompareDirectoryNames(const std::string& a, const std::string& b, bool caseSensitive);

// The names sorted ignoring case (names equal but for case in a fixed order),
// each name that equals an earlier one under the volume's comparison left out.
std::vector<std::string> SortedSubfolders(std::vector<std::string> names, bool caseSensitive);

// A name in the case it is shown in: unchanged on a volume that keeps case,
// except an all-capital name on a case-insensitive volume, which is shown in
// lower case, as is every name of a volume that does not keep case. A root
// keeps its case on a case-keeping volume.
std::string ShownName(const std::string& text, NameCase nameCase);

}  // namespace trimwell::core
