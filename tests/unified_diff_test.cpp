// The unified diff: its exact form for a table of small texts, and texts
// that the real GNU patch turns back into the new text byte for byte.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/unified_diff.h"
#include "support/helpers.h"

namespace trimwell {
namespace {

namespace fs = std::filesystem;

// Both ends are included: Lines(6, 8) is "l6\nl7\nl8\n". When `from` is above `to`, the result is
// empty.
std::string Lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "l" + std::to_string(i) + "\n";
  return out;
}

TEST(UnifiedDiffTest, WritesHunksAsDiffDoes) {
  const struct {
    const char* what;
    std::string before, after, name, diff;
  } cases[] = {
      {"equal texts give no diff", "a\n", "a\n", "a.html", ""},
      {"three lines of context; one line has no count", Lines(1, 9),
       Lines(1, 4) + "L5\n" + Lines(6, 9), "a.html",
       "--- a.html\n+++ a.html\n@@ -2,7 +2,7 @@\n l2\n l3\n l4\n-l5\n+L5\n l6\n l7\n l8\n"},
      {"changes seven lines apart are two hunks", Lines(1, 9), "L1\n" + Lines(2, 8) + "L9\n", "a",
       "--- a\n+++ a\n@@ -1,4 +1,4 @@\n-l1\n+L1\n l2\n l3\n l4\n"
       "@@ -6,4 +6,4 @@\n l6\n l7\n l8\n-l9\n+L9\n"},
      {"changes six lines apart share one hunk", Lines(1, 8), "L1\n" + Lines(2, 7) + "L8\n", "a",
       "--- a\n+++ a\n@@ -1,8 +1,8 @@\n-l1\n+L1\n l2\n l3\n l4\n l5\n l6\n l7\n-l8\n+L8\n"},
      {"CR bytes belong to the line", "a\nb\n", "a\r\nb\n", "a",
       "--- a\n+++ a\n@@ -1,2 +1,2 @@\n-a\n+a\r\n b\n"},
      {"a last line without line end is marked, on both sides", "a\n  b", "a\nb", "a",
       "--- a\n+++ a\n@@ -1,2 +1,2 @@\n a\n-  b\n\\ No newline at end of file\n+b\n"
       "\\ No newline at end of file\n"},
      {"and in the context", "  a\nb", "a\nb", "a",
       "--- a\n+++ a\n@@ -1,2 +1,2 @@\n-  a\n+a\n b\n\\ No newline at end of file\n"},
      {"a line end added at the end", "a\nb", "a\nb\r\n", "a",
       "--- a\n+++ a\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\r\n"},
      {"every line removed: the new range is empty", " \n  \n", "", "a",
       "--- a\n+++ a\n@@ -1,2 +0,0 @@\n- \n-  \n"},
      {"lines added to an empty text", "", "x\n", "a", "--- a\n+++ a\n@@ -0,0 +1 @@\n+x\n"},
      {"lone CRs do not split lines", "a\r  b\r", "a\rb\r", "a",
       "--- a\n+++ a\n@@ -1 +1 @@\n-a\r  b\r\n\\ No newline at end of file\n+a\rb\r\n"
       "\\ No newline at end of file\n"},
      {"a name with a space is followed by a tab", "  a\n", "a\n", "my site/a b.html",
       "--- my site/a b.html\t\n+++ my site/a b.html\t\n@@ -1 +1 @@\n-  a\n+a\n"},
      {"a name with control bytes is C-quoted", "  a\n", "a\n", "a\tb\n\x1b\"\\.html",
       "--- \"a\\tb\\n\\033\\\"\\\\.html\"\n+++ \"a\\tb\\n\\033\\\"\\\\.html\"\n"
       "@@ -1 +1 @@\n-  a\n+a\n"},
      {"C1 controls too, in UTF-8 or alone; UTF-8 characters stay", "  a\n", "a\n",
       "\xc2\x9b"
       "1m\x9b\xc4\x9b.html",
       "--- \"\\302\\2331m\\233\xc4\x9b.html\"\n+++ \"\\302\\2331m\\233\xc4\x9b.html\"\n"
       "@@ -1 +1 @@\n-  a\n+a\n"},
      {"repeated lines align on the unique ones", "x\n  y\nx\n  z\nx\n", "x\ny\nx\nz\nx\n", "a",
       "--- a\n+++ a\n@@ -1,5 +1,5 @@\n x\n-  y\n+y\n x\n-  z\n+z\n x\n"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row, told
  // apart by its `what`.
  for (const auto& c : cases) EXPECT_EQ(UnifiedDiff(c.before, c.after, c.name), c.diff) << c.what;
}

// Texts of a few kinds of line, some indented, with LF, CR LF, lone CR and
// no last line end mixed; the new text drops or re-indents some lines and
// changes the line ends of others, as compactions and edits do.
std::pair<std::string, std::string> RandomPair(std::mt19937& random, int lines) {
  // The empty word makes blank lines or lines of spaces only. The count is repeated as `% 7`
  // below, so a word added here must change that too.
  const char* words[] = {"<p>", "</div>", "<?php", "x", "", "<td>a</td>", "}"};
  const char* ends[] = {"\n", "\r\n", "\r"};
  std::string before, after;
  for (int i = 0; i < lines; ++i) {
    std::string word = words[random() % 7];
    if (random() % 5 == 0) word += std::to_string(i);  // a line found once
    std::string indent(random() % 3, ' ');
    const char* end = ends[random() % 3];
    before += indent + word + end;
    // One line in four is dropped, one in four loses its indent and ends in CR LF, and the other
    // half is copied as it was. Case 1 changes nothing when the line had no indent and already
    // ended in CR LF.
    switch (random() % 4) {
      case 0:
        break;  // dropped
      case 1:
        after += word + "\r\n";
        break;
      default:
        after += indent + word + end;
    }
  }
  // Only one byte goes, so a last "\r\n" leaves a lone CR, which is not a line end. Each side is
  // cut independently, so the mark for a missing line end can be needed on either, both or
  // neither.
  if (random() % 2 && !before.empty()) before.pop_back();
  if (random() % 2 && !after.empty()) after.pop_back();
  return {before, after};
}

TEST(UnifiedDiffTest, GnuPatchMakesTheNewTextOfTheOld) {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("trimwell-diff-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The fixed seed gives the same pairs on every run, so a failure can be repeated.
  std::mt19937 random(20261215);
  std::vector<std::string> expected;
  std::string patch;
  for (int i = 0; i < 300; ++i) {
    // Mostly small texts; a few long ones, where the anchors and the
    // limited diff between them do the work.
    auto [before, after] =
        RandomPair(random, i % 50 == 0 ? 20000 : static_cast<int>(random() % 40));
    // Every seventh name has a space, to try the tab after the name in the header. The checking
    // loop below builds the names again by the same rule, so both must change together.
    std::string name = "f" + std::to_string(i) + (i % 7 == 0 ? " with space.html" : ".html");
    std::ofstream(dir / name, std::ios::binary) << before;
    // Equal texts add nothing here, and their file must then come through unchanged.
    patch += UnifiedDiff(before, after, name);
    expected.push_back(after);
  }
  std::ofstream(dir / "all.patch", std::ios::binary) << patch;
  // The names in the patch are relative, hence the cd, and -p0 keeps them whole. -f stops patch
  // from asking questions, which would hang the test.
  std::string command = "cd '" + dir.string() + "' && patch -p0 -s -f < all.patch";
  // A failure here leaves the test at once, before remove_all, so the old files and all.patch stay
  // in the folder for a look.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (int i = 0; i < 300; ++i) {
    std::string name = "f" + std::to_string(i) + (i % 7 == 0 ? " with space.html" : ".html");
    EXPECT_EQ(test::Slurp(dir / name), expected[static_cast<size_t>(i)]) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace trimwell
