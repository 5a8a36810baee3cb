// Letter case and comparison of file names.
#include "platform/file_name_case.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/lead_bytes.h"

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

TEST(FileNameCaseTest, DoubleByteCodePageChangesOnlyAsciiLetters) {
  SetLeadByteRanges(kShiftJisLeadBytes);
  // "\x82\x61" is one character whose second byte is "a".
  EXPECT_EQ(UpperFileName("\x82\x61x"), "\x82\x61X");
  EXPECT_EQ(LowerFileName("\x82\x41X"), "\x82\x41x");
  EXPECT_NE(CompareFileNamesIgnoringCase("\x82\x61", "\x82\x41"), 0);
  SetLeadByteRanges({});
}

}  // namespace
}  // namespace trimwell::platform
