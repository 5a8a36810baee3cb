// trimwell-cli run as a real process on real files.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct CliRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/trimwell-cli-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI with standard input from /dev/null (not a terminal).
  CliRun Cli(std::vector<std::string> args) {
    fs::path out = dir_ / ".out", err = dir_ / ".err";
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char*> argv{const_cast<char*>(TRIMWELL_CLI)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(TRIMWELL_CLI, argv.data());
      _exit(127);
    }
    CliRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  std::string File(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    Spit(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  // A small site: matches of the default masks at two levels, a file that
  // matches none, and a folder named like a match.
  std::string Site() {
    File("site/index.html", "  <p>\n");
    File("site/about.php", "  <?php ?>\n");
    File("site/style.css", "  p {}\n");
    File("site/blog/post.htm", "  <b>\n");
    File("site/blog/old.html/keep.txt", "  x\n");
    File("site/sub/x.cfm", "  <cf>\n");
    return (dir_ / "site").string();
  }

  fs::path dir_;
};

TEST_F(CliTest, CompactsHostAndWindowsStylePathsAndPrintsTheReport) {
  std::string a = File("a.html", "   <p>a</p>\n\n\t<p>b</p>\n");  // 23 -> 20
  std::string b = File("b.php", "  <?php echo 1; ?>\r\n");        // 20 -> 18
  std::string windowsB = "C:" + b;
  for (char& c : windowsB)
    if (c == '/') c = '\\';
  CliRun run = Cli({"--yes", a, windowsB});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Total old size: 43 bytes\nTotal new size: 38 bytes\nCompression percentage: 11%\n");
  EXPECT_EQ(Slurp(a), "<p>a</p>\r\n<p>b</p>\r\n");
  EXPECT_EQ(Slurp(b), "<?php echo 1; ?>\r\n");
}

TEST_F(CliTest, ReadsFilenameLists) {
  std::string a = File("a.htm", "  x\n");
  std::string list = File("files.list", a + "\n" + dir_.string() + "/missing.htm\n");
  CliRun run = Cli({"--yes", "--list", list});
  EXPECT_EQ(run.status, 1);  // the missing file could not be read
  EXPECT_NE(run.err.find("missing.htm: could not read"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(a), "x\r\n");
}

TEST_F(CliTest, DryRunReportsAndWritesNothing) {
  std::string a = File("a.html", "    <b>\n");
  CliRun run = Cli({"--dry-run", a});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Total old size: 8 bytes\nTotal new size: 5 bytes\nCompression percentage: 37%\n");
  EXPECT_EQ(Slurp(a), "    <b>\n");
}

TEST_F(CliTest, RefusesWithoutConfirmationWhenInputIsNoTerminal) {
  std::string a = File("a.html", "    <b>\n");
  CliRun run = Cli({a});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--yes"), std::string::npos);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Slurp(a), "    <b>\n");
}

TEST_F(CliTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},
      {{"--frobnicate", "x"}, 2},
      {{"--list"}, 2},
      {{"--yes", "--list", "/nonexistent/files.list"}, 2},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--mask"}, 2},
      {{"--jobs"}, 2},
      {{"--jobs", "0", "x"}, 2},
      {{"--jobs=many", "x"}, 2},
  };
  for (const Case& c : cases) {
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
  }
  EXPECT_EQ(Cli({"--version"}).out, "trimwell-cli 2.01\n");
}

TEST_F(CliTest, ReportsUnreadableAndBinaryFilesOnStandardError) {
  std::string binary = File("b.html", std::string("  a\0b\n", 6));
  std::string missing = (dir_ / "missing.html").string();
  CliRun run = Cli({"--yes", binary, missing});
  EXPECT_EQ(run.status, 1);  // the missing file could not be read
  EXPECT_NE(run.err.find("b.html: skipped: holds a NUL byte"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing.html: could not read"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(binary), std::string("  a\0b\n", 6));
}

// A host name holding "\" cannot be written as a Windows path; it must not be
// read as a separator, which would name weird/name.html instead.
TEST_F(CliTest, RefusesAHostPathWhoseNameHoldsABackslash) {
  fs::create_directory(dir_ / "weird");
  std::string other = File("weird/name.html", "    <b>\n");
  std::string odd = File("weird\\name.html", "    <i>\n");
  CliRun run = Cli({"--yes", odd});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot be named on any drive"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(other), "    <b>\n");
  EXPECT_EQ(Slurp(odd), "    <i>\n");
}

TEST_F(CliTest, CompactsTheMatchesOfAFolderAndSkipsMatchingFolders) {
  std::string site = Site();
  CliRun run = Cli({"--yes", site});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, site + "/blog/old.html: skipped: a folder\n");
  EXPECT_EQ(Slurp(dir_ / "site/index.html"), "<p>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/about.php"), "<?php ?>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/blog/post.htm"), "<b>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/sub/x.cfm"), "<cf>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/style.css"), "  p {}\n");
  EXPECT_EQ(Slurp(dir_ / "site/blog/old.html/keep.txt"), "  x\n");
}

TEST_F(CliTest, ListOnlyPrintsTheBatchInSearchOrderAndChangesNothing) {
  std::string site = Site();
  std::string extra = File("extra.htm", "  <i>\n");
  // Standard input is no terminal and there is no --yes: nothing is asked.
  CliRun run = Cli({"--list-only", site + "/", extra});
  EXPECT_EQ(run.status, 0) << run.err;
  // A folder's own matches first, then its sub-folders'; all matches of one
  // mask, through the whole tree, before those of the next mask.
  EXPECT_EQ(run.out, site + "/index.html\n" + site + "/blog/post.htm\n" + site + "/about.php\n" +
                         site + "/sub/x.cfm\n" + extra + "\n");
  EXPECT_EQ(run.err, site + "/blog/old.html: skipped: a folder\n");
  EXPECT_EQ(Slurp(dir_ / "site/index.html"), "  <p>\n");

  std::string relative = fs::relative(site).string();
  EXPECT_EQ(Cli({"--list-only", "--no-recurse", "--mask", "*.htm*", relative}).out,
            relative + "/index.html\n");

  // A Windows-style folder gives Windows-style paths.
  std::string windowsSite = "C:" + site;
  for (char& c : windowsSite)
    if (c == '/') c = '\\';
  EXPECT_EQ(Cli({"--list-only", "--no-recurse", windowsSite}).out,
            windowsSite + "\\index.html\n" + windowsSite + "\\about.php\n");
}

TEST_F(CliTest, MaskAndNoRecurse) {
  std::string site = Site();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--mask", "*.CSS"}, site + "/style.css\n"},
      {{"--mask=*.htm;sub\\*.cfm"}, site + "/blog/post.htm\n" + site + "/sub/x.cfm\n"},
      {{"--no-recurse"}, site + "/index.html\n" + site + "/about.php\n"},
      {{"--no-recurse", "--mask", "*.htm"}, ""},
      {{"--mask", "*.txt"}, site + "/blog/old.html/keep.txt\n"},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.begin(), "--list-only");
    c.args.push_back(site);
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.args);
  }
}

TEST_F(CliTest, AFolderWithoutMatchesIsNothingToDo) {
  File("empty/readme.txt", "  x\n");
  CliRun run = Cli({"--yes", (dir_ / "empty").string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("no matching files"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Cli({"--yes", "--mask", std::string(300, '*'), dir_.string()}).status, 2);
}

// One batch run with a single worker and with four, each on a fresh copy of
// the same files at the same place: one file named three times (twice by its
// path, once through a symbolic link), a file and its hard link, a missing
// file named twice, a file holding a NUL, a read-only file, and enough other
// files of different sizes that the workers overlap.
TEST_F(CliTest, JobsGiveTheSameResultsAsOneFileAfterAnother) {
  struct Result {
    CliRun run;
    std::map<std::string, std::string> files;  // every name in the folder, with its bytes
  };
  const fs::path batch = dir_ / "batch";
  auto runBatch = [&](std::vector<std::string> flags) {
    fs::remove_all(batch);
    std::vector<std::string> paths;
    for (int k = 0; k < 24; ++k) {
      std::string text;
      for (int line = 0; line < 1 + k * k * 40; ++line)
        text += "    <p>" + std::to_string(k) + "</p>\n\n";
      paths.push_back(File("batch/f" + std::to_string(k) + ".html", text));
    }
    std::string dup = File("batch/dup.html", "   <a>\n\n\t<b>\n");
    fs::create_symlink(dup, batch / "dup-link.html");
    std::string hard = File("batch/hard.php", std::string(200000, ' ') + "<?php ?>\n\n");
    fs::create_hard_link(hard, batch / "hard-link.php");
    std::string nul = File("batch/nul.asp", std::string("  a\0b\n", 6));
    std::string readOnly = File("batch/readonly.htm", "   <i>\n");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    std::string missing = (batch / "missing.html").string();
    auto at = [&](size_t index, const std::string& path) {
      paths.insert(paths.begin() + static_cast<long>(index), path);
    };
    at(1, dup);
    at(3, hard);
    at(5, missing);
    at(7, nul);
    at(9, readOnly);
    at(12, (batch / "hard-link.php").string());
    at(15, dup);
    at(18, missing);
    at(20, (batch / "dup-link.html").string());
    flags.insert(flags.end(), paths.begin(), paths.end());
    Result result{Cli(flags), {}};
    for (const auto& entry : fs::directory_iterator(batch))
      result.files[entry.path().filename().string()] = Slurp(entry.path());
    return result;
  };

  for (std::string mode : {"--yes", "--dry-run"}) {
    SCOPED_TRACE(mode);
    Result one = runBatch({mode, "--jobs", "1"});
    Result four = runBatch({mode, "--jobs=4"});
    EXPECT_EQ(one.run.status, 1);  // the missing and the read-only file
    std::string b = batch.string();
    EXPECT_EQ(one.run.err, b + "/hard.php: skipped: has 2 hard links\n" + b +
                               "/missing.html: could not read: No such file or directory\n" + b +
                               "/nul.asp: skipped: holds a NUL byte (binary or 16-bit text)\n" + b +
                               "/readonly.htm: could not replace: file is read-only\n" + b +
                               "/hard-link.php: skipped: has 2 hard links\n" + b +
                               "/missing.html: could not read: No such file or directory\n" +
                               (mode == "--dry-run" ? "Dry run: no file was changed.\n" : ""));
    EXPECT_EQ(four.run.status, one.run.status);
    EXPECT_EQ(four.run.out, one.run.out);
    EXPECT_EQ(four.run.err, one.run.err);
    EXPECT_EQ(four.files, one.files);
  }
  // The last run was dry; a real one leaves the file named three times
  // compacted once, and both names of the hard-linked file untouched.
  Result four = runBatch({"--yes"});
  EXPECT_EQ(four.files["dup.html"], "<a>\r\n<b>\r\n");
  EXPECT_EQ(four.files["dup-link.html"], "<a>\r\n<b>\r\n");
  EXPECT_EQ(four.files["hard-link.php"], std::string(200000, ' ') + "<?php ?>\n\n");
  EXPECT_EQ(four.files.size(), 30u);  // no temporary file left behind
}

TEST_F(CliTest, AsksOnATerminal) {
  std::string a = File("a.html", "    <b>\n");
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execl(TRIMWELL_CLI, TRIMWELL_CLI, a.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  char buf[256];
  while (seen.find("[y/N]") == std::string::npos) {
    ssize_t n = read(master, buf, sizeof buf);
    ASSERT_GT(n, 0) << seen;
    seen.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(seen.find("A non-HTML file (Image Files, Word Documents, etc.) will be damaged."),
            std::string::npos);
  ASSERT_EQ(write(master, "y\n", 2), 2);
  while (read(master, buf, sizeof buf) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(a), "<b>\r\n");
}

}  // namespace
