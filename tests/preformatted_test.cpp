// The compaction that keeps <pre>, <textarea> and heredoc blocks as they are.
#include <string>

#include <gtest/gtest.h>

#include "core/compactor.h"
#include "core/preformatted.h"
#include "core/text_lines.h"

namespace trimwell {
namespace {

TEST(KeepBlocksTest, LinesInsideBlocksKeepTheirLeadingBytesAndEmptyLines) {
  const struct {
    const char* name;
    std::string in, kept;
    BlockKind losing;  // what a plain compaction would damage first
  } cases[] = {
      {"pre", "<div>\n  <pre>\n    a\n\n      b\n  </pre>\n  <p>x</p>\n",
       "<div>\r\n<pre>\r\n    a\r\n\r\n      b\r\n  </pre>\r\n<p>x</p>\r\n", BlockKind::Pre},
      {"letter case and attributes", "  <PRE class=\"code\">\n  x\n</Pre >\n  y\n",
       "<PRE class=\"code\">\r\n  x\r\n</Pre >\r\ny\r\n", BlockKind::Pre},
      {"opened and closed on one line", "  <pre>x</pre>\n  y\n", "<pre>x</pre>\r\ny\r\n",
       BlockKind::None},
      {"other tags that start with pre", "<prefix>\n  a\n<pre-x>\n  b\n<preview/>\n  c\n",
       "<prefix>\r\na\r\n<pre-x>\r\nb\r\n<preview/>\r\nc\r\n", BlockKind::None},
      {"nested pre ends with the outer one", "<pre>\n <pre>\n  a\n </pre>\n  b\n</pre>\n  c\n",
       "<pre>\r\n <pre>\r\n  a\r\n </pre>\r\n  b\r\n</pre>\r\nc\r\n", BlockKind::Pre},
      {"unclosed runs to the end", "<pre>\n  a\n\n  b\n", "<pre>\r\n  a\r\n\r\n  b\r\n",
       BlockKind::Pre},
      {"closing tag outside a block", "</pre>\n  a\n", "</pre>\r\na\r\n", BlockKind::None},
      {"blank line inside", "<pre>\n \t \n</pre>\n", "<pre>\r\n \t \r\n</pre>\r\n", BlockKind::Pre},
      {"only line ends change", "<pre>\na\n</pre>\n  b\n", "<pre>\r\na\r\n</pre>\r\nb\r\n",
       BlockKind::None},
      {"cr and cr lf line ends", "<pre>\r  a\r\n\r\n</pre>\r  b",
       "<pre>\r\n  a\r\n\r\n</pre>\r\nb\r\n", BlockKind::Pre},
      // A textarea's text is no markup: a <pre> in it opens nothing, and
      // only </textarea> ends it.
      {"textarea holds no tags", "<textarea name=t>\n  <pre>\n  </textarea>\n  d\n",
       "<textarea name=t>\r\n  <pre>\r\n  </textarea>\r\nd\r\n", BlockKind::Textarea},
      {"textarea inside pre", "<pre>\n<textarea>\n </pre>\n </textarea>\n  e\n</pre>\n  f\n",
       "<pre>\r\n<textarea>\r\n </pre>\r\n </textarea>\r\n  e\r\n</pre>\r\nf\r\n",
       BlockKind::Textarea},
      {"tag across lines", "<TEXTAREA\n  rows=3>\n  x\n</TEXTAREA>",
       "<TEXTAREA\r\n  rows=3>\r\n  x\r\n</TEXTAREA>\r\n", BlockKind::Textarea},
      {"heredoc with an indented closer", "<?php\n  $a = <<<EOT\n    x\n\n  EOT;\n  echo $a;\n",
       // In PHP the body's line ends are part of its value.
       "<?php\r\n$a = <<<EOT\r\n    x\n\n  EOT;\r\necho $a;\r\n", BlockKind::Heredoc},
      {"quoted heredoc", "  f(<<<\"END\"\n  x\nEND);\n  y\n",
       "f(<<<\"END\"\r\n  x\r\nEND);\r\ny\r\n", BlockKind::Heredoc},
      {"nowdoc", "  $n = <<<'X_1'\n  $x\n X_1\n  y\n", "$n = <<<'X_1'\r\n  $x\r\n X_1\r\ny\r\n",
       BlockKind::Heredoc},
      {"blank after the arrows", "$a = <<< \tEOT\n  x\nEOT;\n  y\n",
       "$a = <<< \tEOT\r\n  x\r\nEOT;\r\ny\r\n", BlockKind::Heredoc},
      {"closer is the whole identifier", "$a = <<<EOT\n  EOTX\n  EOT\n  b\n",
       "$a = <<<EOT\r\n  EOTX\r\n  EOT\r\nb\r\n", BlockKind::Heredoc},
      {"heredoc body holds no tags", "<<<EOT\n <pre>\nEOT\n  c\n",
       "<<<EOT\r\n <pre>\r\nEOT\r\nc\r\n", BlockKind::Heredoc},
      {"heredoc inside pre", "<pre>\n<<<A\n  </pre>\nA\n  x\n</pre>\n  y\n",
       "<pre>\r\n<<<A\r\n  </pre>\r\nA\r\n  x\r\n</pre>\r\ny\r\n", BlockKind::Heredoc},
      // A PHP string can open a textarea the code then runs on in; a
      // heredoc in it is still kept whole, or PHP finds its closer indented
      // deeper than its body.
      {"heredoc inside textarea",
       "$t = '<textarea>';\n$p = <<<H\n    </textarea>\n    <pre>\n      x\n    H;\n  y\n",
       "$t = '<textarea>';\r\n$p = <<<H\r\n    </textarea>\r\n    <pre>\r\n      x\r\n    "
       "H;\r\n  y\r\n",
       BlockKind::Heredoc},
      {"not openers", "<<<EOT x\n  a\n<<<'EOT\n  b\n<<<1A\n  c\n echo 1 <<< 2;\n  d\n",
       "<<<EOT x\r\na\r\n<<<'EOT\r\nb\r\n<<<1A\r\nc\r\necho 1 <<< 2;\r\nd\r\n", BlockKind::None},
      {"unclosed heredoc", "<<<EOT\n  a\n  EOTb\n", "<<<EOT\r\n  a\r\n  EOTb\r\n",
       BlockKind::Heredoc},
  };
  // A first line of each length shifts the block across the scan's 64-byte
  // steps and its end.
  for (size_t pad : {0, 13, 14, 15, 16, 17, 61, 62, 63, 64, 130}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", first line of " + std::to_string(pad));
      std::string first = pad ? std::string(pad, 'x') + "\n" : "";
      std::string in = first + c.in;
      std::string want = (pad ? std::string(pad, 'x') + "\r\n" : "") + c.kept;
      std::string out;
      CompactionStats stats = CompactTextKeepingBlocks(in, out);
      EXPECT_EQ(out, want);
      EXPECT_EQ(stats.lines, CountTextLines(in));
      EXPECT_EQ(stats.keptLines, static_cast<int64_t>(ReadTextLines(out).size()));
      EXPECT_EQ(stats.lastPosition, stats.keptLines - 1);  // every last line here is kept

      EXPECT_EQ(FirstBlockLosingIndentation(in), c.losing);
      // Nothing to lose exactly when the plain compaction gives the same.
      std::string plain;
      CompactText(in, plain);
      EXPECT_EQ(plain == out, c.losing == BlockKind::None);
    }
  }
}

// The literals and output of PHP and JavaScript whose line breaks and
// indentation the program reads: their lines stay, and the line ends inside
// a literal keep their bytes (a PHP value holds them; CR LF would add a CR).
// Comments and code around them are compacted as usual.
TEST(KeepBlocksTest, ProgramLiteralsAndOutputKeepTheirLines) {
  const struct {
    const char* name;
    SourceKind source;
    std::string in, kept;
    BlockKind losing;  // what a plain compaction would change first
  } cases[] = {
      {"php single-quoted string", SourceKind::Page, "<?php\n  $m = 'Dear,\n\n    x';\n  f();\n",
       "<?php\r\n$m = 'Dear,\n\n    x';\r\nf();\r\n", BlockKind::PhpString},
      {"php escapes and interpolation", SourceKind::Page,
       "<?php\n  $s = \"a {$x[\"k\"]} \\\" ${y}\n  b\" . 'it\\'s\n  c';\n  g();\n",
       "<?php\r\n$s = \"a {$x[\"k\"]} \\\" ${y}\n  b\" . 'it\\'s\n  c';\r\ng();\r\n",
       BlockKind::PhpString},
      {"php comments hide quotes", SourceKind::Page,
       "<?php\n// don't\n  $a = 1; # it's\n  #[Attr('x')]\n  /* 'x\n  */ $b = \"\";\n",
       "<?php\r\n// don't\r\n$a = 1; # it's\r\n#[Attr('x')]\r\n/* 'x\r\n*/ $b = \"\";\r\n",
       BlockKind::None},
      {"php output after a closing tag", SourceKind::Page,
       "<ul>\n  <?php if ($a) { ?>\n    <a>x</a> |\n  <?php } ?>\n\n  <p>\n",
       "<ul>\r\n<?php if ($a) { ?>\r\n    <a>x</a> |\r\n<?php } ?>\r\n\r\n<p>\r\n",
       BlockKind::PhpOutput},
      {"a line comment ends at ?>", SourceKind::Page, "<?php // note ?>\n  <b>\n",
       "<?php // note ?>\r\n  <b>\r\n", BlockKind::PhpOutput},
      {"?> in a string or not at the line's end", SourceKind::Page,
       "<?php $a = '?>';\n  ?> <b>\n  <i>\n", "<?php $a = '?>';\r\n?> <b>\r\n<i>\r\n",
       BlockKind::None},
      // Only the opener's line end is not part of the value.
      {"heredoc line ends", SourceKind::Page, "<?php\n$h = <<<'EOT'\na\r\nb\nEOT;\n",
       "<?php\r\n$h = <<<'EOT'\r\na\r\nb\nEOT;\r\n", BlockKind::Heredoc},
      {"rest after __halt_compiler", SourceKind::Page, "<?php __halt_compiler();\n  d\n\n  e",
       "<?php __halt_compiler();\n  d\n\n  e\r\n", BlockKind::PhpString},
      {"template literal in a script", SourceKind::Page,
       "<script>\n  const t = `a\n    b`;\n  f();\n</script>\n",
       "<script>\r\nconst t = `a\n    b`;\r\nf();\r\n</script>\r\n", BlockKind::JsString},
      {"continued string", SourceKind::Page,
       "<SCRIPT type=module>\n  s = 'a\\\n    b';\n</SCRIPT>\n",
       "<SCRIPT type=module>\r\ns = 'a\\\n    b';\r\n</SCRIPT>\r\n", BlockKind::JsString},
      {"template holding code", SourceKind::Page,
       "<script>\nx = `a ${ {k: '}'}.k } b\n  c`;\n  y();\n</script>\n",
       "<script>\r\nx = `a ${ {k: '}'}.k } b\n  c`;\r\ny();\r\n</script>\r\n", BlockKind::JsString},
      {"regular expressions and division", SourceKind::Page,
       "<script>\n  r = /`[/]/g; n = a / b / c;\n  `x\n  y`;\n</script>\n",
       "<script>\r\nr = /`[/]/g; n = a / b / c;\r\n`x\n  y`;\r\n</script>\r\n",
       BlockKind::JsString},
      {"script comments and text outside scripts", SourceKind::Page,
       "<p>it`s\n  a</p>\n<script>\n  // it`s\n  /* ` */\n  f('`');\n</script>\n  <p>`\n",
       "<p>it`s\r\na</p>\r\n<script>\r\n// it`s\r\n/* ` */\r\nf('`');\r\n</script>\r\n<p>`\r\n",
       BlockKind::None},
      {"php inside a script's string", SourceKind::Page,
       "<script>\n  u = '<?php echo \"'\" ?>';\n  f(`a\n  b`);\n</script>\n",
       "<script>\r\nu = '<?php echo \"'\" ?>';\r\nf(`a\n  b`);\r\n</script>\r\n",
       BlockKind::JsString},
      {"javascript file", SourceKind::Script, "const t = `a\n  b`;\n  f(\"`\");\n",
       "const t = `a\n  b`;\r\nf(\"`\");\r\n", BlockKind::JsString},
      {"the same text as a page", SourceKind::Page, "const t = `a\n  b`;\n  f(\"`\");\n",
       "const t = `a\r\nb`;\r\nf(\"`\");\r\n", BlockKind::None},
  };
  for (size_t pad : {0, 14, 62, 63, 130}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", first line of " + std::to_string(pad));
      std::string first = pad ? std::string(pad, 'x') + "\n" : "";
      std::string out;
      CompactionStats stats =
          CompactTextKeepingBlocks(first + c.in, out, nullptr, LineEnd::CrLf, c.source);
      EXPECT_EQ(out, (pad ? std::string(pad, 'x') + "\r\n" : "") + c.kept);
      EXPECT_EQ(stats.keptLines, static_cast<int64_t>(ReadTextLines(out).size()));
      EXPECT_EQ(FirstBlockLosingIndentation(first + c.in, LineEnd::CrLf, c.source), c.losing);
    }
  }
}

// A PHP literal's line ends count as lost only where the chosen line end
// differs from the one written; a template's never do (JavaScript reads
// CR LF in it as LF).
TEST(KeepBlocksTest, LineEndsInsideLiteralsCountAsLostOnlyInPhp) {
  const std::string heredoc = "<?php\n$h = <<<EOT\na\nEOT;\n";
  EXPECT_EQ(FirstBlockLosingIndentation(heredoc, LineEnd::CrLf), BlockKind::Heredoc);
  EXPECT_EQ(FirstBlockLosingIndentation(heredoc, LineEnd::Lf), BlockKind::None);
  const std::string crlfString = "<?php\n$s = 'a\r\nb';\n";
  EXPECT_EQ(FirstBlockLosingIndentation(crlfString, LineEnd::Lf), BlockKind::PhpString);
  EXPECT_EQ(FirstBlockLosingIndentation("t = `a\nb`;\n", LineEnd::CrLf, SourceKind::Script),
            BlockKind::None);
}

// An ESC, SO or SI that a line inside a block keeps is not stripped; one
// that opens a line outside blocks is, as in a plain compaction.
TEST(KeepBlocksTest, StripsShiftBytesOnlyOutsideBlocks) {
  const struct {
    const char* name;
    std::string text;
    bool plain, keeping;  // StripsShiftBytes, StripsShiftBytesKeepingBlocks
  } cases[] = {
      {"inside pre", "<pre>\n\x1b$B$3$s\x1b(B\n</pre>\n", true, false},
      {"indented inside textarea", "<textarea>\n  \x0e!!\x0f\n</textarea>\n", true, false},
      {"after the block", "<pre>\n \x1b$B\n</pre>\n\x1b(B\n", true, true},
      {"no block at all", "  a\n\t\x0f\n", true, true},
      {"the opener's line is compacted", "\x1b$B<pre>\n x\n</pre>\n", true, true},
      {"inside lines only", "  <p>\x1b$B$3\x1b(B</p>\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StripsShiftBytes(c.text), c.plain);
    EXPECT_EQ(StripsShiftBytesKeepingBlocks(c.text), c.keeping);
  }
}

}  // namespace
}  // namespace trimwell
