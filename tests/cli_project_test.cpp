// trimwell-cli run as a real process on a project's files: what its options
// file and .editorconfig choose, --check on standard input, the question
// asked on the terminal when standard input holds the list, and read-only
// files in every mode.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/editorconfig.h"
#include "second_user.h"
#include "support/helpers.h"
#include "support/program_run.h"

namespace fs = std::filesystem;
using trimwell::test::Slurp;
using trimwell::test::Spit;

namespace {

using CliRun = trimwell::test::ProgramRun;

class ProjectTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/trimwell-project-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI in the test's folder with `input` on standard input (none:
  // /dev/null), in a session of its own: no controlling terminal.
  CliRun Cli(std::vector<std::string> args, const std::optional<std::string>& input = {}) {
    trimwell::test::ProgramSetup setup;
    setup.out = dir_ / ".out";
    setup.err = dir_ / ".err";
    setup.folder = dir_.string();
    if (input) {
      setup.input = dir_ / ".in";
      Spit(setup.input, *input);
    }
    setup.inChild = [] { setsid(); };
    return trimwell::test::RunProgram(TRIMWELL_CLI, std::move(args), setup);
  }

  std::string File(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    Spit(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  fs::path dir_;
};

// Section names as editors match them against a path below the folder of
// the .editorconfig.
TEST(EditorConfigGlobTest, MatchesAsEditorsDo) {
  const struct {
    const char* glob;
    const char* path;
    bool matches;
  } cases[] = {
      {"*", "a.html", true},
      {"*", "sub/deep/a.html", true},  // no "/": any folder below
      {"*.html", "sub/a.html", true},
      {"*.html", "a.htm", false},
      {"*.HTML", "a.html", false},  // case counts
      {"sub/*.html", "sub/a.html", true},
      {"sub/*.html", "sub/x/a.html", false},      // "*" stays within a name
      {"sub/*.html", "other/sub/a.html", false},  // with "/": from the folder of the file
      {"/sub/*.html", "sub/a.html", true},
      {"sub/**/a.html", "sub/a.html", true},  // "**/" also matches no folder
      {"sub/**/a.html", "sub/x/y/a.html", true},
      {"lib/**.js", "lib/a/b.js", true},
      {"?.html", "a.html", true},
      {"?.html", "ab.html", false},
      {"[ab].html", "b.html", true},
      {"[!ab].html", "b.html", false},
      {"[a-c]x.html", "cx.html", true},
      {"*.{html,php}", "a.php", true},
      {"*.{html,php}", "a.asp", false},
      {"{*.html,lib/**}", "lib/x/y.js", true},
      {"*.{html,{php,asp}}", "a.asp", true},
      {"a{1..3}.html", "a2.html", true},
      {"a{1..3}.html", "a12.html", false},
      {"a{-2..2}.html", "a-1.html", true},
      {"{single}.html", "{single}.html", true},  // a brace without a comma is itself
      {"{single}.html", "single.html", false},
      {"a\\*.html", "a*.html", true},
      {"a\\*.html", "ab.html", false},
      {"{a,b", "{a,b", true},  // never closed: itself
  };
  for (const auto& c : cases)
    EXPECT_EQ(trimwell::cli::EditorConfigSectionMatches(c.glob, c.path), c.matches)
        << c.glob << " against " << c.path;
  // Many stars against a long name that almost matches: worked out once per
  // place, not tried in every combination.
  EXPECT_FALSE(trimwell::cli::EditorConfigSectionMatches("*a*a*a*a*a*a*a*a*a*a*a*a*b",
                                                         std::string(2000, 'a')));
}

// Each file gets the line ends of its .editorconfig section, found as
// editors find it: the nearest file's section decides, "root = true" stops
// the walk upward, "unset" takes a choice back. The command line wins, and
// --no-config reads none.
TEST_F(ProjectTest, EditorConfigChoosesEachFilesLineEnds) {
  File(".editorconfig", "[*]\nend_of_line = cr\n");  // above the root: never read
  File("proj/.editorconfig",
       "root = true\n\n[*]\nend_of_line = crlf\n[*.php]\nend_of_line = lf\n"
       "[legacy/**]\nend_of_line = unset\n[*.asp]\nend_of_line = cr\n");
  File("proj/sub/.editorconfig", "; nearer\n[page.html]\nend_of_line = LF\n");
  const std::string loose = "  <p>\n  <b>\n";
  const std::string crlf = "<p>\r\n<b>\r\n", lf = "<p>\n<b>\n";
  const std::vector<std::string> files = {"proj/a.html",         "proj/b.php",
                                          "proj/sub/page.html",  "proj/sub/other.html",
                                          "proj/legacy/old.php", "proj/c.asp"};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> after;  // of each file
  } cases[] = {
      {{"--yes", "proj"}, {crlf, lf, lf, crlf, crlf, crlf}},
      {{"--yes", "--jobs=1", "proj"}, {crlf, lf, lf, crlf, crlf, crlf}},
      {{"--yes", "--line-ends=keep", "proj"}, {lf, lf, lf, lf, lf, lf}},
      {{"--yes", "--no-config", "proj"}, {crlf, crlf, crlf, crlf, crlf, crlf}},
      {{"--yes", "proj/b.php", "proj/sub/page.html"}, {loose, lf, lf, loose, loose, loose}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    for (const std::string& f : files) File(f, loose);
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    for (size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(Slurp(dir_ / files[i]), c.after[i]) << files[i];
  }
  // --check and --diff judge by the same choices; --verbose says which
  // line chose what.
  for (const std::string& f : files) File(f, lf);
  CliRun check = Cli({"--check", "proj"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;  // LF where LF is chosen, else longer
  File("proj/b.php", crlf);
  EXPECT_EQ(Cli({"--diff", "proj/b.php"}).status, 1);
  CliRun verbose = Cli({"--dry-run", "--verbose", "proj"});
  const std::string proj = (dir_ / "proj").string();
  for (const std::string& line :
       {proj + "/.editorconfig:4: end_of_line = crlf: --line-ends=crlf for 2 files\n",
        proj + "/.editorconfig:6: end_of_line = lf: --line-ends=lf for 1 file\n",
        proj + "/.editorconfig:10: end_of_line = cr: not a line end trimwell-cli writes; "
               "--line-ends=crlf for 1 file\n",
        proj + "/sub/.editorconfig:3: end_of_line = lf: --line-ends=lf for 1 file\n"})
    EXPECT_NE(verbose.err.find("trimwell-cli: " + line), std::string::npos) << line << verbose.err;
}

// A project options file sets what a team shares for every path below it;
// the command line wins, and its --exclude adds to the file's.
TEST_F(ProjectTest, AnOptionsFileSetsWhatATeamShares) {
  File(".editorconfig", "root = true\n[*]\nend_of_line = crlf\n");  // the options file wins
  const std::string options = File("site/.trimwell",
                                   "# shared by the team\n--line-ends=lf\n\n  --keep-pre\n"
                                   "--mask '*.html;*.tpl'\n--exclude=vendor\n");
  auto reset = [&] {
    File("site/page.html", "      <pre>\n    x\n  </pre>\n");
    File("site/view.tpl", "  <b>\n");
    File("site/x.php", "  <?php ?>\n");
    File("site/vendor/lib.html", "  <i>\n");
    File("site/sub/deep.html", "  <u>\n");
  };
  reset();
  CliRun run = Cli({"--yes", "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "site/page.html"), "<pre>\n    x\n  </pre>\n");
  EXPECT_EQ(Slurp(dir_ / "site/view.tpl"), "<b>\n");
  EXPECT_EQ(Slurp(dir_ / "site/x.php"), "  <?php ?>\n");       // not among its masks
  EXPECT_EQ(Slurp(dir_ / "site/vendor/lib.html"), "  <i>\n");  // excluded
  EXPECT_EQ(Slurp(dir_ / "site/sub/deep.html"), "<u>\n");

  // Found upward from a file named; --verbose names the lines.
  File("site/sub/deep.html", "  <u>\n");
  run = Cli({"--yes", "--verbose", "site/sub/deep.html"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "site/sub/deep.html"), "<u>\n");
  EXPECT_EQ(run.err, "trimwell-cli: " + options + ":2: --line-ends=lf\n" +
                         "trimwell-cli: " + options + ":4: --keep-pre\n" +
                         "trimwell-cli: " + options + ":5: --mask '*.html;*.tpl'\n" +
                         "trimwell-cli: " + options + ":6: --exclude=vendor\n");

  // The command line wins; its --exclude adds.
  reset();
  run = Cli({"--yes", "--verbose", "--line-ends=crlf", "--mask=*.php;*.html", "--exclude", "sub",
             "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "site/x.php"), "<?php ?>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/page.html"), "<pre>\r\n    x\r\n  </pre>\r\n");  // still kept
  EXPECT_EQ(Slurp(dir_ / "site/view.tpl"), "  <b>\n");
  EXPECT_EQ(Slurp(dir_ / "site/vendor/lib.html"), "  <i>\n");
  EXPECT_EQ(Slurp(dir_ / "site/sub/deep.html"), "  <u>\n");
  EXPECT_NE(run.err.find(options + ":2: --line-ends=lf: not used; the command line sets "
                                   "--line-ends\n"),
            std::string::npos)
      << run.err;

  // --no-config: the defaults alone.
  reset();
  run = Cli({"--yes", "--no-config", "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(dir_ / "site/page.html"), "<pre>\r\nx\r\n</pre>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/x.php"), "<?php ?>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/view.tpl"), "  <b>\n");
  EXPECT_EQ(Slurp(dir_ / "site/vendor/lib.html"), "<i>\r\n");
}

// A line the options file may not hold ends the run before anything is
// written, with the file and the line named.
TEST_F(ProjectTest, ABadOptionsFileLineIsAnErrorBeforeAnythingIsWritten) {
  const struct {
    std::string line;
    std::string says;
  } cases[] = {
      {"--keep-pr", "unknown option --keep-pr; did you mean --keep-pre?"},
      {"keep-pre", "\"keep-pre\" is not an option (one long option per line, as --keep-pre)"},
      {"--yes",
       "--yes cannot be set in a project options file; it sets --line-ends, --keep-pre, "
       "--exclude and --mask"},
      {"--output-dir=out",
       "--output-dir cannot be set in a project options file; it sets --line-ends, --keep-pre, "
       "--exclude and --mask"},
      {"--line-ends=cr", "--line-ends needs crlf, lf or keep, not \"cr\""},
      {"--keep-pre=yes", "--keep-pre takes no value"},
      {"--mask", "--mask needs a list of masks"},
      {"--exclude site/old", "--exclude takes the mask of one name, not \"site/old\""},
      {std::string("--keep-pre\0", 11), "a NUL byte"},
  };
  const std::string page = File("site/page.html", "  <p>\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string options = File("site/.trimwell", "--line-ends=lf\n" + c.line + "\n");
    for (const char* mode : {"--yes", "--check"}) {
      CliRun run = Cli({mode, "site"});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "trimwell-cli: " + options + ":2: " + c.says + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Slurp(page), "  <p>\n");
    }
  }
  fs::remove(dir_ / "site/.trimwell");
  fs::create_directory(dir_ / "site/.trimwell");
  CliRun run = Cli({"--yes", "site/page.html"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "trimwell-cli: " + (dir_ / "site/.trimwell").string() +
                         ": cannot read: a folder, not a "
                         "file\n");
  EXPECT_EQ(Slurp(page), "  <p>\n");
}

// An options file of another user (one in a shared folder above yours) is
// not used: its masks would choose which of your files are rewritten.
TEST_F(ProjectTest, AnotherUsersOptionsFileIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  std::string options = File(".trimwell", "--mask *.*\n--line-ends=lf\n");
  ASSERT_EQ(chown(options.c_str(), trimwell::test::kNobody, trimwell::test::kNobody), 0);
  File("site/notes.txt", "    keep this\n");
  File("site/page.html", "  <p>\n");
  CliRun run = Cli({"--yes", "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "trimwell-cli: " + options +
                         ": not used: it belongs to another user (uid 65534), and its options "
                         "would choose what your run does\n");
  EXPECT_EQ(Slurp(dir_ / "site/notes.txt"), "    keep this\n");
  EXPECT_EQ(Slurp(dir_ / "site/page.html"), "<p>\r\n");
}

// --check - checks standard input by the rules of its name's folder and says
// by how much it would shrink; it exits as --check does.
TEST_F(ProjectTest, CheckOfStandardInput) {
  File("lf/.trimwell", "--line-ends=lf\n");
  File("ec/.editorconfig", "root = true\n[*.html]\nend_of_line = lf\n");
  std::string loose;
  for (int i = 0; i < 602; ++i) loose += "   x\n";  // 3010 bytes, 1806 as compacted
  const std::string tight = "<p>\n  <b>\n";         // shorter only with LF line ends
  const struct {
    std::vector<std::string> args;
    std::string in;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--check", "-"}, loose, 1, "standard input: would be 1,204 bytes shorter\n", ""},
      {{"--check", "--stdin-name", "site/a.html", "-"},
       "   <p>\n",
       1,
       "site/a.html: would be 2 bytes shorter\n",
       ""},
      {{"--check", "--quiet", "-"}, loose, 1, "", ""},
      {{"--check", "-"}, "<p>\r\n", 0, "", ""},
      {{"--check", "-"},
       std::string("  a\0b\n", 6),
       0,
       "",
       "trimwell-cli: standard input: skipped: holds a NUL byte (binary or 16-bit text)\n"},
      {{"--check", "--stdin-name", "a.html", "-"}, tight, 0, "", ""},
      {{"--check", "--stdin-name", "lf/a.html", "-"},
       tight,
       1,
       "lf/a.html: would be 2 bytes shorter\n",
       ""},
      {{"--check", "--stdin-name", "ec/a.html", "-"},
       tight,
       1,
       "ec/a.html: would be 2 bytes shorter\n",
       ""},
      {{"--check", "--no-config", "--stdin-name", "lf/a.html", "-"}, tight, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CliRun run = Cli(c.args, c.in);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // Input that cannot be read is trouble.
  trimwell::test::ProgramSetup setup;
  setup.input = dir_;
  setup.err = dir_ / ".err";
  CliRun run = trimwell::test::RunProgram(TRIMWELL_CLI, {"--check", "-"}, setup);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "trimwell-cli: standard input: could not read: Is a directory\n");
}

// A list read from standard input leaves no input to answer on: the
// question is asked on the terminal the run was started from, or the run
// says why it cannot be.
TEST_F(ProjectTest, AListOnStandardInputAsksOnTheTerminal) {
  std::string page = File("page.html", "    <b>\n");
  std::string list = File("files.list", page + "\n");
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    int in = open(list.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0) _exit(126);
    trimwell::test::ExecProgram(TRIMWELL_CLI, {"--list", "-"});
  }
  std::string seen;
  char buf[256];
  while (seen.find("[y/N]") == std::string::npos) {
    ssize_t n = read(master, buf, sizeof buf);
    ASSERT_GT(n, 0) << seen;
    seen.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(seen.find("Compress 1 file(s)?"), std::string::npos) << seen;
  ASSERT_EQ(write(master, "y\n", 2), 2);
  while (read(master, buf, sizeof buf) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(page), "<b>\r\n");

  File("page.html", "    <b>\n");
  for (const char* option : {"--list", "--list0"}) {
    CliRun run = Cli({option, "-"}, page + (option[6] == '0' ? '\0' : '\n'));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "trimwell-cli: refusing to compress without confirmation: standard input held the "
              "list, and there is no terminal to ask on (No such device or address). Pass --yes "
              "to confirm that every file is HTML based.\n");
    EXPECT_EQ(Slurp(page), "    <b>\n");
  }
}

// A read-only file is left alone by rule, in every mode: named with the
// reason, and no failure.
TEST_F(ProjectTest, AReadOnlyFileIsASkipInEveryMode) {
  std::string readOnly = File("ro.html", "    <p>\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  std::string compact = File("ok.html", "<p>\r\n");
  const std::string says = "trimwell-cli: ro.html: skipped: file is read-only\n";
  const struct {
    std::vector<std::string> args;
    std::string err, out;
  } cases[] = {
      {{"--yes"}, says, ""},
      {{"--yes", "--jobs=1"}, says, ""},
      {{"--dry-run"}, says + "trimwell-cli: dry run: no file was changed.\n", ""},
      {{"--check"}, says, ""},
      {{"--yes", "--quiet"}, "", ""},
      {{"--yes", "--verbose"}, says, "ro.html: 8 -> 8 bytes, skipped: file is read-only\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"ro.html", "ok.html"});
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
  }
  EXPECT_EQ(Slurp(readOnly), "    <p>\n");
}

}  // namespace
