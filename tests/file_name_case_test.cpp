// Letter case and comparison of file names.
#include "platform/names/file_name_case.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/names/lead_bytes.h"

namespace trimwell::platform {
namespace {

TEST(FileNameCaseTest, UpperAndLower) {
  const struct {
    std::string name, upper, lower;
  } cases[] = {
      {"Program Files", "PROGRAM FILES", "program files"},
      {"Été.html", "ÉTÉ.HTML", "été.html"},
      {"straße", "STRAßE", "straße"},                 // "ß" has no one-letter capital
      {"caf\xE9.htm", "CAF\xE9.HTM", "caf\xE9.htm"},  // Latin-1 byte: kept
      {"\xC3", "\xC3", "\xC3"},                       // a cut UTF-8 sequence: kept
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperFileName(c.name), c.upper) << c.name;
    EXPECT_EQ(LowerFileName(c.name), c.lower) << c.name;
  }
}

TEST(FileNameCaseTest, Comparison) {
  EXPECT_EQ(CompareFileNamesIgnoringCase("WINDOWS", "windows"), 0);
  EXPECT_EQ(CompareFileNamesIgnoringCase("ÉTÉ", "été"), 0);
  EXPECT_LT(CompareFileNamesIgnoringCase("a", "B"), 0);
  EXPECT_GT(CompareFileNamesIgnoringCase("c", "B"), 0);
  EXPECT_NE(CompareFileNamesIgnoringCase("caf\xE9", "CAF\xC9"), 0);  // bytes, no letters
  // With case: still in letter order, and zero only for the same name.
  EXPECT_LT(CompareFileNames("a", "B"), 0);
  EXPECT_LT(CompareFileNames("B", "b"), 0);
  EXPECT_LT(CompareFileNames("b", "c"), 0);
  EXPECT_NE(CompareFileNames("Site", "site"), 0);
  EXPECT_EQ(CompareFileNames("site", "site"), 0);
}

int Sign(int n) {
  return (n > 0) - (n < 0);
}

// The order of names without case, character by character: a letter that
// folds to an ASCII one ("ſ" to "s", the Kelvin sign to "k") sorts as that
// letter wherever it stands, and the first character that differs decides.
TEST(FileNameCaseTest, OrderWithoutCase) {
  const struct {
    std::string a, b;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"", "a", -1},
      {"site", "SITE", 0},
      {"site", "SITE-2", -1},  // a name before its longer sibling
      {"Site-10", "site-9", -1},
      {"a_b", "A-B", 1},           // "_" after "-"
      {"[x]", "Zx", -1},           // "Z" compared as "z", after "["
      {"\xC5\xBFite", "SITE", 0},  // "ſ"
      {"z", "\xC5\xBF", 1},        // "ſ" is "s", not a byte above "z"
      {"\xE2\x84\xAA", "k", 0},    // Kelvin sign
      {"s\xC5\xBF", "Ss", 0},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0},  // "Été", "éTÉ"
      {"\xC3\xA9t\xC3\xA9", "ete", 1},
      {"\xC3\x9F", "ss", 1},  // "ß" stays one letter
      {"img-1", "\xC3\x89t\xC3\xA9", -1},
      {"caf\xE9", "caf\xC3\xA9", 1},  // a byte that is no UTF-8 after every character
      {"caf\xE9", "CAF\xC9", 1},
      {"\xC3", "\xC3\xA9", 1},  // a cut sequence is a byte
      {"a\xC3", "A\xC3", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareFileNamesIgnoringCase(c.a, c.b)), c.sign) << c.a << " " << c.b;
    EXPECT_EQ(Sign(CompareFileNamesIgnoringCase(c.b, c.a)), -c.sign) << c.b << " " << c.a;
  }
}

TEST(FileNameCaseTest, DoubleByteCodePageChangesOnlyAsciiLetters) {
  SetLeadByteRanges(kShiftJisLeadBytes);
  // "\x82\x61" is one character whose second byte is "a".
  EXPECT_EQ(UpperFileName("\x82\x61x"), "\x82\x61X");
  EXPECT_EQ(LowerFileName("\x82\x41X"), "\x82\x41x");
  EXPECT_NE(CompareFileNamesIgnoringCase("\x82\x61", "\x82\x41"), 0);
  EXPECT_EQ(CompareFileNamesIgnoringCase("A\x82\x61x", "a\x82\x61X"), 0);
  EXPECT_GT(CompareFileNamesIgnoringCase("\x82\x41", "z"), 0);       // a pair after every letter
  EXPECT_GT(CompareFileNamesIgnoringCase("\x82\x41", "\xA1"), 0);    // and after single bytes
  EXPECT_EQ(CompareFileNamesIgnoringCase("\x95\\a", "\x95\\A"), 0);  // "表" then a letter
  SetLeadByteRanges({});
}

}  // namespace
}  // namespace trimwell::platform
