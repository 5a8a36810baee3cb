// The line model, the in-memory compactor and the compaction of one file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/compactor.h"
#include "core/compress.h"
#include "core/text_lines.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

using test::TempDrive;

struct RecordingProgress : ProgressSink {
  std::vector<int> maxima, positions;
  void SetMaximum(int maximum) override { maxima.push_back(maximum); }
  void SetPosition(int position) override { positions.push_back(position); }
};

// ---- Text lines ----

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TextLinesTest, ReadSplitsAtEveryKindOfLineEnd) {
  const struct {
    std::string bytes;
    TextLines lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"abc", {"abc"}},
      {"a\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\n", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},    // LF CR: the CR closes an empty line
      {"a\r\r\nb", {"a", "", "b"}},  // CR CR LF: likewise
      {"a\n\n", {"a", ""}},
      {"\n\r\n", {"", ""}},
      {" \t x \r", {" \t x "}},
      // A CR LF pair that straddles a 16-byte block is still one line end.
      {std::string(15, 'x') + "\r\nb", {std::string(15, 'x'), "b"}},
      {std::string(31, 'x') + "\r\r\n", {std::string(31, 'x'), ""}},
      // Long runs of line ends, counted block by block.
      {std::string(5000, '\n'), TextLines(5000, "")},
      {std::string(5000, '\r'), TextLines(5000, "")},
      {Repeat("\r\n", 3000), TextLines(3000, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(ReadTextLines(c.bytes), c.lines);
    EXPECT_EQ(CountTextLines(c.bytes), static_cast<int64_t>(c.lines.size()));
  }
}

TEST(TextLinesTest, ReadStopsAtFirstNul) {
  using namespace std::string_literals;
  EXPECT_EQ(ReadTextLines("a\r\nb\0c\r\nd"s), (TextLines{"a", "b"}));
  EXPECT_EQ(ReadTextLines("\0abc"s), TextLines{});
}

TEST(TextLinesTest, WriteEndsEveryLineWithCrLf) {
  EXPECT_EQ(WriteTextLines({}), "");
  EXPECT_EQ(WriteTextLines({""}), "\r\n");
  EXPECT_EQ(WriteTextLines({"a", "", " b"}), "a\r\n\r\n b\r\n");
  TextLines lines{"<p>", "", "  x\t"};
  EXPECT_EQ(ReadTextLines(WriteTextLines(lines)), lines);
}

// ---- The compactor against a plain model ----

// Reads the lines, trims every byte <= 32 from their start, drops the empty
// ones and writes the rest, each followed by `end`. `stripsShift` tells
// whether an ESC, SO or SI was among the bytes trimmed.
std::string ModelCompaction(const std::string& text, CompactionStats& stats, LineEnd end,
                            bool* stripsShift = nullptr) {
  TextLines lines = ReadTextLines(text), kept;
  stats = {};
  stats.lines = static_cast<int64_t>(lines.size());
  if (stripsShift) *stripsShift = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t start = 0;
    for (; start < line.size() && static_cast<unsigned char>(line[start]) <= 32; ++start)
      if (stripsShift && (line[start] == '\x1b' || line[start] == '\x0e' || line[start] == '\x0f'))
        *stripsShift = true;
    if (start == line.size()) continue;
    kept.push_back(line.substr(start));
    if (i + 1 < lines.size()) ++stats.lastPosition;
  }
  stats.keptLines = static_cast<int64_t>(kept.size());
  std::string out;
  for (const std::string& line : kept) out += line + std::string(LineEndBytes(end));
  return out;
}

TEST(CompactTextTest, MatchesPlainModelOnRandomTexts) {
  const char alphabet[] = {' ', '\t', '\r', '\n',   '\f',   '\v',   '\x01', '\x1f',
                           '!', 'a',  '<',  '\x7f', '\x80', '\xa0', '\xff'};
  // ESC, SO and SI are rare, so that texts with and without a stripped one
  // both come up.
  const char shifts[] = {'\x1b', '\x0e', '\x0f'};
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1), pickShift(0, 2),
      length(0, 300);
  std::bernoulli_distribution shift(0.01);
  for (int round = 0; round < 3000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = shift(random) ? shifts[pickShift(random)] : alphabet[pick(random)];
    SCOPED_TRACE(testing::PrintToString(text));
    for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) {
      SCOPED_TRACE(testing::PrintToString(LineEndBytes(end)));
      CompactionStats expected;
      bool stripsShift = false;
      std::string want = ModelCompaction(text, expected, end, &stripsShift);
      ASSERT_EQ(StripsShiftBytes(text), stripsShift);
      std::string got;
      CompactionStats stats = CompactText(text, got, nullptr, end);
      ASSERT_EQ(got, want);
      ASSERT_EQ(stats.lines, expected.lines);
      ASSERT_EQ(stats.keptLines, expected.keptLines);
      ASSERT_EQ(stats.lastPosition, expected.lastPosition);
    }
  }
}

// ---- One file ----

class CompressFileTest : public testing::Test {
 protected:
  TempDrive drive_;
  RecordingProgress progress_;
};

TEST_F(CompressFileTest, RewritesOnlyWhenStrictlyShorter) {
  const struct {
    const char* name;
    std::string before, after;
    CompressOutcome outcome;
    int lines;  // progress maximum; -1 when progress must stay untouched
  } cases[] = {
      {"empty", "", "", CompressOutcome::NoLines, -1},
      {"blank lines only", " \t\r\n  \r\n", "", CompressOutcome::Rewritten, 2},
      {"same length", "  abc", "  abc", CompressOutcome::NotShorter, 1},
      {"one byte shorter", "   abc", "abc\r\n", CompressOutcome::Rewritten, 1},
      {"would grow", "a\nb\n", "a\nb\n", CompressOutcome::NotShorter, 2},
      {"already compact", "a\r\nb\r\n", "a\r\nb\r\n", CompressOutcome::NotShorter, 2},
      {"lf cr", "  a\n\r  b", "a\r\nb\r\n", CompressOutcome::Rewritten, 3},
      {"cr cr lf", "  a\r\r\n  b", "a\r\nb\r\n", CompressOutcome::Rewritten, 3},
      {"control bytes", "\f\v\x01 abc\r\n\f\v\r\n", "abc\r\n", CompressOutcome::Rewritten, 2},
      {"high byte stops trimming", "\t\t\t\xa0  x\t\n\n\n", "\xa0  x\t\r\n",
       CompressOutcome::Rewritten, 3},
      {"high byte first", "\xa0   x\n\n\n\n", "\xa0   x\r\n", CompressOutcome::Rewritten, 4},
      {"web page", "<ul>\n    <li>a</li>\n\n    <li>b</li>\n</ul>\n",
       "<ul>\r\n<li>a</li>\r\n<li>b</li>\r\n</ul>\r\n", CompressOutcome::Rewritten, 5},
      // ISO-2022 texts switch character sets with ESC, SO and SI: stripping
      // one would turn the text after it into other characters.
      {"ESC opens a line", "  <p>\n\x1b$B$3$s$K$A$O\x1b(B\n", "  <p>\n\x1b$B$3$s$K$A$O\x1b(B\n",
       CompressOutcome::HoldsShift, -1},
      {"ESC after indentation", "  <p>\n  \t\x1b$B$3$s\x1b(B</p>\n",
       "  <p>\n  \t\x1b$B$3$s\x1b(B</p>\n", CompressOutcome::HoldsShift, -1},
      {"SO opens the last line", "  <p>\r\n\x0e!!\x0f", "  <p>\r\n\x0e!!\x0f",
       CompressOutcome::HoldsShift, -1},
      {"SI alone on a line", "  <p>\n \x0f \n  a\n", "  <p>\n \x0f \n  a\n",
       CompressOutcome::HoldsShift, -1},
      {"ESC inside a line stays", "   <p>\x1b$B$3$s\x1b(B\n\n\n", "<p>\x1b$B$3$s\x1b(B\r\n",
       CompressOutcome::Rewritten, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.Write("page.htm", c.before);
    RecordingProgress progress;
    CompressResult result = CompressAndSave(drive_.Win("page.htm"), progress);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.size, static_cast<int64_t>(c.before.size()));
    EXPECT_EQ(drive_.Read("page.htm"), c.after);
    if (c.outcome == CompressOutcome::Rewritten) {
      EXPECT_EQ(result.newSize, static_cast<int64_t>(c.after.size()));
    }
    if (c.lines < 0) {
      EXPECT_TRUE(progress.maxima.empty());
      EXPECT_TRUE(progress.positions.empty());
    } else {
      EXPECT_EQ(progress.maxima, std::vector<int>{c.lines});
    }

    // A compacted file is compacted already.
    EXPECT_NE(CompressAndSave(drive_.Win("page.htm"), progress).outcome,
              CompressOutcome::Rewritten);
    EXPECT_EQ(drive_.Read("page.htm"), c.after);
    EXPECT_EQ(drive_.List(), std::vector<std::string>{"page.htm"});
  }
}

// The length test compares the text as it is written: with its chosen line
// ends. A script keeps LF line ends where CR LF would be written, under the
// options of both programs (the desktop program's are the defaults).
TEST_F(CompressFileTest, LineEndsFollowTheChoice) {
  using Choice = LineEndChoice;
  const struct {
    const char* name;
    Choice choice;
    std::string before, after;
    CompressOutcome outcome;
  } cases[] = {
      {"crlf", Choice::CrLf, "  a\n  b\n", "a\r\nb\r\n", CompressOutcome::Rewritten},
      {"lf", Choice::Lf, "  a\n  b\n", "a\nb\n", CompressOutcome::Rewritten},
      {"lf, same length", Choice::Lf, "a\nb", "a\nb", CompressOutcome::NotShorter},
      {"lf, shorter by its line ends alone", Choice::Lf, "a\r\nb\r\n", "a\nb\n",
       CompressOutcome::Rewritten},
      {"lf, every kind of line end", Choice::Lf, " a\rb\r\n\n\rc", "a\nb\nc\n",
       CompressOutcome::Rewritten},
      {"keep crlf", Choice::Keep, "  a\r\n b\n c\r", "a\r\nb\r\nc\r\n", CompressOutcome::Rewritten},
      {"keep lf", Choice::Keep, "  a\n b\r\n", "a\nb\n", CompressOutcome::Rewritten},
      {"keep cr", Choice::Keep, " a\rb\r\n", "a\rb\r", CompressOutcome::Rewritten},
      // The file's first line decides, also when it is blank and dropped.
      {"keep, blank first line", Choice::Keep, "\r\n  a\n", "a\r\n", CompressOutcome::Rewritten},
      {"keep, no line end", Choice::Keep, "   abc", "abc\n", CompressOutcome::Rewritten},
      {"keep, cr lf after a lone cr", Choice::Keep, "  a\r\r\n", "a\r", CompressOutcome::Rewritten},
      {"script", Choice::CrLf, "#!/usr/bin/env php\n  <?php echo 1;\n",
       "#!/usr/bin/env php\n<?php echo 1;\n", CompressOutcome::Rewritten},
      {"script in cr lf", Choice::CrLf, "#!/bin/sh\r\n  x\r\n", "#!/bin/sh\nx\n",
       CompressOutcome::Rewritten},
      // Compaction would make it start with "#!".
      {"script once compacted", Choice::CrLf, "\n  #!/bin/sh\n  x\n", "#!/bin/sh\nx\n",
       CompressOutcome::Rewritten},
      {"script, keep cr lf", Choice::Keep, "#!/bin/sh\r\n  x\r\n", "#!/bin/sh\r\nx\r\n",
       CompressOutcome::Rewritten},
      {"not a script", Choice::CrLf, "# !/bin/sh\n    x\n", "# !/bin/sh\r\nx\r\n",
       CompressOutcome::Rewritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompressOptions options;
    options.lineEnds = c.choice;
    drive_.Write("page.php", c.before);
    CompressResult result = CompressAndSave(drive_.Win("page.php"), progress_, options);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(drive_.Read("page.php"), c.after);
    if (c.outcome != CompressOutcome::Rewritten) continue;
    EXPECT_EQ(result.newSize, static_cast<int64_t>(c.after.size()));
    // --keep-pre ends its lines, those inside a block too, the same way.
    options.keepBlocks = true;
    std::string out;
    CompactUnder(c.before + "\n<pre>\n  x\n\n</pre>\n", out, options);
    std::string end(LineEndBytes(LineEndFor(c.before, c.choice)));
    EXPECT_EQ(out, c.after + "<pre>" + end + "  x" + end + end + "</pre>" + end);
  }
}

TEST_F(CompressFileTest, ProgressEndsAtKeptLinesBeforeTheLastLine) {
  const struct {
    const char* name;
    std::vector<int> blank;  // indexes of the blank lines among ten
    int lastPosition;
  } cases[] = {
      {"last line kept", {1, 3, 5, 7}, 5},
      {"last line blank", {1, 3, 5, 9}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < 10; ++i) {
      bool blank = std::find(c.blank.begin(), c.blank.end(), i) != c.blank.end();
      text += blank ? " \t" : "  line";
      if (i < 9) text += "\n";
    }
    drive_.Write("page.htm", text);
    RecordingProgress progress;
    EXPECT_EQ(CompressAndSave(drive_.Win("page.htm"), progress).outcome,
              CompressOutcome::Rewritten);
    EXPECT_EQ(progress.maxima, std::vector<int>{10});
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.back(), c.lastPosition);
  }
}

TEST_F(CompressFileTest, FileHoldingNulIsNeverRewritten) {
  using namespace std::string_literals;
  for (const std::string& bytes : {"   a\0   b\n"s, "   abc\r\n   def\r\n\0"s, "\0      "s}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    drive_.Write("page.htm", bytes);
    CompressResult result = CompressAndSave(drive_.Win("page.htm"), progress_);
    EXPECT_EQ(result.outcome, CompressOutcome::HoldsNul);
    EXPECT_EQ(result.size, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(MeasureFileSize(drive_.Win("page.htm")), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(drive_.Read("page.htm"), bytes);
  }
}

// Bytes this process has read through system calls, from any file.
int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  ADD_FAILURE() << "no read count in /proc/self/io";
  return 0;
}

TEST_F(CompressFileTest, FileOfTwoGibibytesIsNeitherReadNorRewritten) {
  constexpr int64_t kSize = int64_t{1} << 31;
  drive_.Write("big.htm", "");
  ASSERT_EQ(truncate(drive_.Host("big.htm").c_str(), kSize), 0);  // sparse: no real blocks

  int64_t readBefore = BytesReadSoFar();
  CompressResult result = CompressAndSave(drive_.Win("big.htm"), progress_);
  EXPECT_LT(BytesReadSoFar() - readBefore, 1 << 20);
  EXPECT_EQ(result.outcome, CompressOutcome::TooLarge);
  EXPECT_EQ(result.size, kSize);
  EXPECT_TRUE(progress_.maxima.empty());
  EXPECT_EQ(MeasureFileSize(drive_.Win("big.htm")), kSize);
  struct stat st {};
  ASSERT_EQ(stat(drive_.Host("big.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
}

// A NUL stops the read where it is found: a file of 2 GiB - 1 bytes, the
// largest that may be rewritten, that holds one near its start is left alone
// without being read, or held, whole.
TEST_F(CompressFileTest, FileHoldingNulIsLeftAloneWhereTheNulIsFound) {
  constexpr int64_t kSize = INT32_MAX;
  drive_.Write("big.htm", "   <p>text</p>\n");
  ASSERT_EQ(truncate(drive_.Host("big.htm").c_str(), kSize), 0);  // the rest: a hole of NULs

  int64_t readBefore = BytesReadSoFar();
  CompressResult result = CompressAndSave(drive_.Win("big.htm"), progress_);
  EXPECT_LT(BytesReadSoFar() - readBefore, 1 << 20);
  EXPECT_EQ(result.outcome, CompressOutcome::HoldsNul);
  EXPECT_EQ(result.size, kSize);
  EXPECT_TRUE(progress_.maxima.empty());
  struct stat st {};
  ASSERT_EQ(stat(drive_.Host("big.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, kSize);
}

}  // namespace
}  // namespace trimwell
