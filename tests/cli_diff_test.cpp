// trimwell-cli --diff run as a real process, its diff applied by the real
// GNU patch and compared byte for byte with what a real run writes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/helpers.h"
#include "support/program_run.h"

namespace fs = std::filesystem;
using trimwell::test::Slurp;
using trimwell::test::Spit;

namespace {

using Result = trimwell::test::ProgramRun;

class CliDiffTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trimwell-diff-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `program` with `args` in the test's folder; standard input is
  // /dev/null, output and error are caught in files outside the folder.
  Result Exec(const char* program, std::vector<std::string> args) {
    trimwell::test::ProgramSetup setup;
    setup.out = dir_.string() + ".out";
    setup.err = dir_.string() + ".err";
    setup.folder = dir_.string();
    Result run = trimwell::test::RunProgram(program, std::move(args), setup);
    fs::remove(setup.out);
    fs::remove(setup.err);
    return run;
  }
  Result Cli(std::vector<std::string> args) { return Exec(TRIMWELL_CLI, std::move(args)); }

  // GNU patch -p0 in the test's folder, reading `diff`.
  Result Patch(const std::string& diff) {
    Spit(dir_.string() + ".patch", diff);
    return Exec("sh", {"-c", "patch -p0 -f -s < '" + dir_.string() + ".patch'"});
  }

  fs::path dir_;
};

// For each way a run can compact (line ends, --keep-pre), patch -p0 with
// the diff of a folder turns a copy of the folder into what a run writes,
// byte for byte; the diff itself writes nothing.
TEST_F(CliDiffTest, PatchWithTheDiffWritesWhatARunWrites) {
  const std::map<std::string, std::string> files = {
      {"lf.html", "<html>\n  <body>\n\n    <p>x</p>\n  </body>\n</html>\n"},  // LF in, CR LF out
      {"crlf.php", "<?php\r\n  echo 1;\r\n\r\n?>\r\n"},
      {"no-end.htm", "<p>\n    a</p>"},  // a last line without line end
      {"cr.asp", "<p>\r  <b>\r"},        // lone CRs: one line for patch
      {"short.html", "<p>a</p>\r\n"},    // not shorter but with --line-ends=lf
      {"blank.html", "  \n\t\n \n"},     // nothing left of it
      {"pre.html", "<pre>\r\n  keep\r\n\r\n</pre>\r\n      <p>\r\n"},
      {"script.php", "  #!/usr/bin/php\n  <?php\n\techo 1;\n"},  // LF for CR LF
      {"sub dir/a b.html", "  <p>\n  <b>\n"},                    // a space in the path
      {"same.html", "<p>"},                                      // longer with a line end: no hunk
  };
  const std::vector<std::string> optionSets[] = {
      {}, {"--line-ends=lf"}, {"--line-ends=keep"}, {"--keep-pre"}};
  for (const std::vector<std::string>& options : optionSets) {
    SCOPED_TRACE(testing::PrintToString(options));
    fs::remove_all(dir_ / "site");
    fs::remove_all(dir_ / "ran");
    for (const auto& [name, bytes] : files) {
      Spit(dir_ / "site" / name, bytes);
      Spit(dir_ / "ran" / name, bytes);
    }
    std::vector<std::string> args = options;
    args.push_back("--diff");
    args.push_back("site");
    Result diff = Cli(args);
    EXPECT_EQ(diff.status, 1) << diff.err;  // files would change
    EXPECT_EQ(diff.err, "");
    EXPECT_EQ(diff.out.find("--- site/same.html"), std::string::npos) << diff.out;
    // Nothing but the diff: every line is a header, a hunk's or a marker.
    for (size_t at = 0; at < diff.out.size(); at = diff.out.find('\n', at) + 1)
      EXPECT_NE(std::string("-+@ \\").find(diff.out[at]), std::string::npos)
          << diff.out.substr(at, 40);
    for (const auto& [name, bytes] : files) EXPECT_EQ(Slurp(dir_ / "site" / name), bytes) << name;

    args = options;
    args.insert(args.end(), {"--yes", "--quiet", "ran"});
    ASSERT_EQ(Cli(args).status, 0);
    Result patch = Patch(diff.out);
    ASSERT_EQ(patch.status, 0) << patch.out << patch.err << diff.out;
    for (const auto& [name, bytes] : files)
      EXPECT_EQ(Slurp(dir_ / "site" / name), Slurp(dir_ / "ran" / name)) << name;
    EXPECT_EQ(Cli(args).status, 0);

    // Once patched, nothing is left to change: no diff, exit 0.
    args = options;
    args.insert(args.end(), {"--diff", "site"});
    Result again = Cli(args);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "");
  }
}

// The headers name each file as given; a path that patch -p0 run here would
// not apply (absolute, climbing with "..", Windows-style, a link) gets a
// line on standard error, and its diff is printed all the same.
TEST_F(CliDiffTest, SaysWhichPathsPatchWillNotApply) {
  Spit(dir_ / "site/a.html", "  <p>\n");
  Spit(dir_ / "site/target.html", "  <b>\n");
  fs::create_symlink("target.html", dir_ / "site/link.html");
  const std::string absolute = (dir_ / "site/a.html").string();
  const struct {
    std::string arg, why;
  } cases[] = {
      {"site/a.html", ""},
      {"./site/a.html", ""},
      {absolute, "an absolute path"},
      {"site/../site/a.html", "a path with .."},
      {"site\\a.html", "a Windows-style path"},
      {"site/link.html", "a symbolic link"},
  };
  for (const auto& c : cases) {
    Result run = Cli({"--diff", c.arg});
    EXPECT_EQ(run.status, 1) << c.arg << run.err;
    EXPECT_EQ(run.out.rfind("--- " + c.arg + "\n+++ " + c.arg + "\n@@ -1 +1 @@\n", 0), 0u)
        << run.out;
    std::string line =
        "trimwell-cli: " + c.arg + ": patch -p0 will not apply this file's diff: " + c.why + "\n";
    EXPECT_EQ(run.err, c.why.empty() ? "" : line) << c.arg;
  }
  EXPECT_EQ(Slurp(dir_ / "site/a.html"), "  <p>\n");
  EXPECT_EQ(Slurp(dir_ / "site/target.html"), "  <b>\n");
}

// A file a run would leave loose (hard links) makes the diff's exit status
// 2, as --check's; the other files' diffs are printed. --diff goes with no
// other output mode, nor with standard input.
TEST_F(CliDiffTest, ExitsAsCheckAndRefusesOtherOutputs) {
  Spit(dir_ / "a.html", "  <p>\n");
  Spit(dir_ / "linked.html", "  <b>\n");
  fs::create_hard_link(dir_ / "linked.html", dir_ / "other-name.html");
  Result run = Cli({"--diff", "a.html", "linked.html"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "--- a.html\n+++ a.html\n@@ -1 +1 @@\n-  <p>\n+<p>\r\n");
  EXPECT_NE(run.err.find("linked.html: skipped"), std::string::npos) << run.err;

  const struct {
    std::vector<std::string> args;
    const char* said;
  } refusals[] = {
      {{"--diff", "--check", "a.html"}, "does not go with --check"},
      {{"--diff", "--dry-run", "a.html"}, "does not go with --dry-run"},
      {{"--diff", "--verbose", "a.html"}, "does not go with --verbose"},
      {{"--diff", "--list-only", "a.html"}, "does not go with --list-only"},
      {{"--diff", "-"}, "does not go with --diff"},
  };
  for (const auto& refusal : refusals) {
    Result refused = Cli(refusal.args);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(refusal.said), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  EXPECT_EQ(Slurp(dir_ / "a.html"), "  <p>\n");
}

}  // namespace
