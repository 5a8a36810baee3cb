// What the directory list shows of a folder: its path as entries, the folder
// an entry stands for, the order of subfolders and the case names show in.
#include "core/folder_tree.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/drives/mount_table.h"
#include "platform/names/lead_bytes.h"

namespace trimwell::core {
namespace {

constexpr FolderKind kOpen = FolderKind::Open;
constexpr FolderKind kCurrent = FolderKind::Current;

TEST(FolderTreeTest, PathEntriesAndTheFolderEachStandsFor) {
  const struct {
    std::string directory;
    std::vector<FolderEntry> entries;
    std::vector<std::string> paths;  // PathOfEntry of each entry
  } cases[] = {
      {"c:\\", {{"c:\\", kCurrent}}, {"c:\\"}},
      {"c:\\windows\\system",
       {{"c:\\", kOpen}, {"windows", kOpen}, {"system", kCurrent}},
       {"c:\\", "c:\\windows", "c:\\windows\\system"}},
      {"\\\\srv\\share\\", {{"\\\\srv\\share\\", kCurrent}}, {"\\\\srv\\share\\"}},
      // A share named without its closing "\" is its root all the same.
      {"\\\\srv\\share", {{"\\\\srv\\share\\", kCurrent}}, {"\\\\srv\\share\\"}},
      {"\\\\srv\\share\\a\\b",
       {{"\\\\srv\\share\\", kOpen}, {"a", kOpen}, {"b", kCurrent}},
       {"\\\\srv\\share\\", "\\\\srv\\share\\a", "\\\\srv\\share\\a\\b"}},
  };
  for (const auto& c : cases) {
    std::vector<FolderEntry> entries = PathEntries(c.directory);
    EXPECT_EQ(entries, c.entries) << c.directory;
    for (size_t i = 0; i < entries.size() && i < c.paths.size(); ++i)
      EXPECT_EQ(PathOfEntry(c.directory, static_cast<int>(i), entries[i]), c.paths[i])
          << c.directory << " entry " << i;
  }
  EXPECT_EQ(PathOfEntry("c:\\web", 2, {"site", FolderKind::Closed}), "c:\\web\\site");
  EXPECT_EQ(PathOfEntry("c:\\", 1, {"site", FolderKind::Closed}), "c:\\site");
}

TEST(FolderTreeTest, DoubleByteNamesAreNotSplitAtTheirSecondByte) {
  platform::SetLeadByteRanges(platform::kShiftJisLeadBytes);
  const std::string table = "\x95\x5C";  // "表", whose second byte is "\"
  const std::string dir = "c:\\" + table + "\\sub";
  std::vector<FolderEntry> entries = PathEntries(dir);
  EXPECT_EQ(entries,
            (std::vector<FolderEntry>{{"c:\\", kOpen}, {table, kOpen}, {"sub", kCurrent}}));
  EXPECT_EQ(PathOfEntry(dir, 1, entries[1]), "c:\\" + table);
  platform::SetLeadByteRanges({});
}

TEST(FolderTreeTest, SubfoldersSortIgnoringCaseAndDropOnlyWhatTheVolumeCallsTheSame) {
  const std::vector<std::string> found = {"web", "Docs", "apps", "docs", "Zeta", "DOCS"};
  // A case-sensitive volume has three folders of that name, each reachable.
  EXPECT_EQ(SortedSubfolders(found, true),
            (std::vector<std::string>{"apps", "DOCS", "Docs", "docs", "web", "Zeta"}));
  EXPECT_EQ(SortedSubfolders(found, false),
            (std::vector<std::string>{"apps", "DOCS", "web", "Zeta"}));
}

TEST(FolderTreeTest, ShownNameFollowsTheVolumesCaseRules) {
  const NameCase noCase = NameCaseOfFlags(0);
  const NameCase preserving = NameCaseOfFlags(platform::kCasePreservedNames);
  const NameCase sensitive =
      NameCaseOfFlags(platform::kCaseSensitiveSearch | platform::kCasePreservedNames);
  const struct {
    std::string name;
    NameCase nameCase;
    std::string shown;
  } cases[] = {
      {"Program Files", noCase, "program files"},
      {"C:\\", noCase, "c:\\"},  // on such a volume the root is lower case too
      {"Program Files", preserving, "Program Files"},
      {"WINDOWS", preserving, "windows"},
      {"C:\\", preserving, "C:\\"},
      {"WINDOWS", sensitive, "WINDOWS"},
      {"ÉTÉ", preserving, "été"},
      {"", preserving, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name, c.nameCase), c.shown) << c.name;
}

}  // namespace
}  // namespace trimwell::core
