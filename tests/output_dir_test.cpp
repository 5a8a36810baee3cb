// trimwell-cli --output-dir: where each copy goes, the checks before anything
// is written, and real runs of the program on real files and links.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/copy_names.h"
#include "platform/drives/paths.h"
#include "platform/files/files.h"
#include "second_user.h"
#include "support/helpers.h"
#include "support/program_run.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using trimwell::cli::BatchEntry;
using trimwell::cli::CopyName;
using trimwell::cli::PlanCopies;
using trimwell::test::Slurp;
using trimwell::test::TempDrive;

namespace {

TEST(OutputDirNames, CopyGoesBelowTheFolderSearchedOrUnderItsOwnName) {
  struct Case {
    const char* path;
    const char* prefix;
    const char* copy;
  } cases[] = {
      {"C:\\site\\index.html", "C:\\site\\", "index.html"},
      {"C:\\site\\blog\\2024\\post.htm", "C:\\site\\", "blog/2024/post.htm"},
      {"T:\\a.php", "T:\\", "a.php"},                 // a drive's root searched
      {"C:\\site\\blog\\post.htm", "", "post.htm"},   // named directly: its own name
      {"T:a.html", "", "a.html"},                     // drive-relative, no separator
      {"C:\\other\\a.html", "C:\\site\\", "a.html"},  // not below the prefix: its name
  };
  for (const Case& c : cases) EXPECT_EQ(CopyName(c.path, c.prefix), c.copy) << c.path;
}

TEST(OutputDirNames, TwoFilesForOneCopyAreRefusedNamingBoth) {
  TempDrive drive;
  fs::create_directories(drive.Host("site/x"));
  fs::create_directories(drive.Host("other"));
  drive.Write("site/a.html", "a");
  drive.Write("site/x/a.html", "b");
  drive.Write("other/a.html", "c");
  fs::create_hard_link(drive.Host("site/a.html"), drive.Host("other/same.html"));
  auto entry = [&](const char* name, const char* copy) {
    return BatchEntry{nullptr, drive.Win(name), name, copy};
  };
  struct Case {
    std::vector<BatchEntry> entries;
    size_t kept;          // 0: refused
    std::string message;  // part of the refusal
  } cases[] = {
      // A folder's match and a file named directly both named a.html.
      {{entry("site/a.html", "a.html"), entry("other/a.html", "a.html")},
       0,
       "site/a.html and other/a.html would both be copied to out/a.html"},
      // Different paths below the folder never meet.
      {{entry("site/a.html", "a.html"), entry("site/x/a.html", "x/a.html")}, 2, ""},
      // One file met twice (folder and list, or a hard link) is copied once.
      {{entry("site/a.html", "a.html"), entry("site/a.html", "a.html")}, 1, ""},
      {{entry("site/a.html", "a.html"), entry("other/same.html", "a.html")}, 1, ""},
  };
  for (Case& c : cases) {
    std::string error;
    bool planned = PlanCopies(c.entries, "out", error);
    EXPECT_EQ(planned, c.kept > 0) << error;
    if (planned) {
      EXPECT_EQ(c.entries.size(), c.kept);
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
}

using CliRun = trimwell::test::ProgramRun;

class OutputDirRun : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/trimwell-outdir-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs trimwell-cli in the test's folder, standard input from /dev/null,
  // as root or as the second user.
  CliRun Cli(std::vector<std::string> args, bool asNobody = false) {
    return Finish(Start(std::move(args), asNobody));
  }
  pid_t Start(std::vector<std::string> args, bool asNobody = false) {
    trimwell::test::ProgramSetup setup = Outputs();
    if (asNobody)
      setup.inChild = [] {
        if (setgroups(0, nullptr) != 0 || setgid(trimwell::test::kNobody) != 0 ||
            setuid(trimwell::test::kNobody) != 0)
          _exit(126);
      };
    return trimwell::test::StartProgram(TRIMWELL_CLI, std::move(args), setup);
  }
  CliRun Finish(pid_t pid) { return trimwell::test::FinishProgram(pid, Outputs()); }
  trimwell::test::ProgramSetup Outputs() {
    trimwell::test::ProgramSetup setup;
    setup.out = dir_ / ".out";
    setup.err = dir_ / ".err";
    setup.folder = dir_.string();
    return setup;
  }

  fs::path File(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    chmod((dir_ / name).c_str(), mode);
    return dir_ / name;
  }
  std::string Read(const std::string& name) { return Slurp(dir_ / name); }

  static struct stat Stat(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
  }
  // Sets the file's access and modification times to fixed, distinct ones.
  static void OldTimes(const fs::path& p) {
    const struct timespec times[2] = {{1000000000, 111}, {1200000000, 222}};
    utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

  fs::path dir_;
};

TEST_F(OutputDirRun, CopiesEveryMatchAndLeavesTheSourcesAsTheyAre) {
  fs::path index = File("site/index.html", "  <p>\n\n   hi\n", 0640);
  File("site/blog/post.htm", "<b>\r\n");              // compact already: copied as it is
  File("site/bin.html", std::string("  a\0b\n", 6));  // never compacted: copied as it is
  File("site/style.css", "  p {}\n");                 // no match: not copied
  File("lone.php", "   <?php ?>\n");                  // named directly
  File("listed/page.cfm", "\t\t<cf>\n");              // in a list
  File("files.lst", "listed/page.cfm\n");
  OldTimes(index);
  ASSERT_EQ(chown(index.c_str(), 65534, 65534), 0);
  struct stat before = Stat(index);

  CliRun run = Cli({"--output-dir", "out/deploy", "site", "lone.php", "--list", "files.lst", "-v"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Before the copy is read, which sets its access time.
  struct stat copy = Stat(dir_ / "out/deploy/index.html");
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("site/index.html: 13 -> 9 bytes, copied, compacted"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("site/bin.html: 6 -> 6 bytes, copied as it is: holds a NUL byte"),
            std::string::npos)
      << run.out;

  EXPECT_EQ(Read("out/deploy/index.html"), "<p>\r\nhi\r\n");
  EXPECT_EQ(Read("out/deploy/blog/post.htm"), "<b>\r\n");
  EXPECT_EQ(Read("out/deploy/bin.html"), std::string("  a\0b\n", 6));
  EXPECT_EQ(Read("out/deploy/lone.php"), "<?php ?>\r\n");
  EXPECT_EQ(Read("out/deploy/page.cfm"), "<cf>\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "out/deploy/style.css"));

  // The source: its bytes, times and inode as they were.
  struct stat after = Stat(index);
  EXPECT_EQ(Read("site/index.html"), "  <p>\n\n   hi\n");
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  // The copy: mode, times and (run as root) owner of the source.
  EXPECT_EQ(copy.st_mode & 07777, 0640u);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(copy.st_mtim.tv_nsec, 222);
  EXPECT_EQ(copy.st_atim.tv_sec, 1000000000);
  EXPECT_EQ(copy.st_uid, 65534u);
  EXPECT_EQ(copy.st_gid, 65534u);
  // No temporary stays beside the copies.
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "out"))
    EXPECT_EQ(e.path().filename().string().find(".trimwell-new-text-"), std::string::npos);
}

// Each refusal comes before anything is written: the output folder is not
// even made, and exit status 2.
TEST_F(OutputDirRun, RefusalsWriteNothing) {
  File("site/a.html", "  a\n");
  File("site/sub/b.html", "  b\n");
  File("other/a.html", "  c\n");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--output-dir", "out", "site", "other/a.html"},
       "site/a.html and other/a.html would both be copied to out/a.html"},
      {{"--output-dir", "site/sub/out", "site"}, "lies inside a folder searched"},
      {{"--output-dir", "site/out", "site/sub"}, ""},  // beside the folder searched: fine
      {{"--output-dir", "site", "site/a.html"}, "would replace a file read (site/a.html)"},
      {{"--output-dir", "out", "--check", "site"}, "does not go with --check"},
      {{"--output-dir", "out", "--dry-run", "site"}, "does not go with --dry-run"},
      {{"--output-dir", "out", "--list-only", "site"}, "does not go with --list-only"},
      {{"--output-dir", "out", "--diff", "site"}, "does not go with --diff"},
      {{"--output-dir", "out", "-"}, "does not go with - (standard input)"},
      {{"--output-dir", "", "site"}, "--output-dir needs a folder"},
  };
  for (Case& c : cases) {
    CliRun run = Cli(c.args);
    if (*c.says == '\0') {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(Read("site/out/b.html"), "b\r\n");
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("trimwell-cli: ", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.says;
    EXPECT_EQ(Read("site/a.html"), "  a\n");
    EXPECT_EQ(Read("other/a.html"), "  c\n");
  }
}

// Links planted in the output folder never lead a copy elsewhere: a link at
// a copy's name and a link in place of a folder are replaced, and what they
// point to keeps its bytes.
TEST_F(OutputDirRun, LinksInTheOutputFolderAreReplacedNeverFollowed) {
  File("site/index.html", "  <p>\n");
  File("site/blog/post.htm", "  <b>\n");
  File("elsewhere/index.html", "precious\n");
  File("elsewhere/blog/post.htm", "precious too\n");
  fs::create_directories(dir_ / "out");
  fs::create_symlink(dir_ / "elsewhere/index.html", dir_ / "out/index.html");
  fs::create_symlink(dir_ / "elsewhere/blog", dir_ / "out/blog");

  CliRun run = Cli({"--output-dir", "out", "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read("elsewhere/index.html"), "precious\n");
  EXPECT_EQ(Read("elsewhere/blog/post.htm"), "precious too\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "out/index.html"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "out/blog"));
  EXPECT_EQ(Read("out/index.html"), "<p>\r\n");
  EXPECT_EQ(Read("out/blog/post.htm"), "<b>\r\n");
}

// A user other than root gets copies of their own: the owner and group stay
// the caller's, and all else is kept.
TEST_F(OutputDirRun, ACopyMadeByAnotherUserIsTheirsWithTheSourcesMode) {
  fs::path source = File("site/a.html", "  a\n", 0604);
  OldTimes(source);
  fs::create_directories(dir_ / "out");
  ASSERT_EQ(chown((dir_ / "out").c_str(), trimwell::test::kNobody, trimwell::test::kNobody), 0);
  fs::permissions(dir_, fs::perms(0755));
  fs::permissions(dir_ / "site", fs::perms(0755));

  CliRun run = Cli({"--output-dir", "out", "site"}, true);
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat copy = Stat(dir_ / "out/a.html");
  EXPECT_EQ(copy.st_uid, trimwell::test::kNobody);
  EXPECT_EQ(copy.st_mode & 07777, 0604u);
  EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(Read("out/a.html"), "a\r\n");
}

// A stop by SIGTERM ends the run after the copies in hand: every copy made
// is whole, no temporary file stays, and the status tells the signal.
TEST_F(OutputDirRun, ASignalStopsBetweenWholeCopies) {
  const std::string text(1 << 20, ' ');  // compacts to nothing but its last line
  for (int i = 0; i < 200; ++i) File("site/f" + std::to_string(i) + ".html", text + "<p>\n");
  pid_t pid = Start({"--jobs", "2", "--output-dir", "out", "site"});
  // Once the first copies are there.
  auto copies = [&] {
    size_t n = 0;
    if (fs::exists(dir_ / "out"))
      for (const auto& e : fs::directory_iterator(dir_ / "out"))
        n += e.path().extension() == ".html";
    return n;
  };
  trimwell::test::WaitUntil([&] { return copies() >= 3; });
  kill(pid, SIGTERM);
  CliRun run = Finish(pid);
  EXPECT_EQ(run.status, 143) << run.err;
  EXPECT_NE(run.err.find("interrupted by SIGTERM"), std::string::npos) << run.err;
  size_t made = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) {
    EXPECT_EQ(e.path().extension(), ".html") << e.path();  // no temporary stays
    EXPECT_EQ(Slurp(e.path()), "<p>\r\n") << e.path();
    ++made;
  }
  EXPECT_GE(made, 3u);
  EXPECT_LT(made, 200u);
  EXPECT_EQ(Read("site/f0.html"), text + "<p>\n");
}

// A run killed while it writes its copies leaves its marked temporaries in
// the output folder: the next run removes them, as a run that rewrites
// removes those beside its files, and tells (and fails on) one that may
// hold somebody's data.
TEST_F(OutputDirRun, TemporariesOfAKilledRunAreSweptFromTheOutputFolder) {
  File("site/a.html", "  a\n");
  File("site/sub/b.html", "  b\n");
  ASSERT_EQ(Cli({"--output-dir", "out", "site"}).status, 0);
  // What a run killed between the write and the rename of a copy leaves.
  pid_t killed = fork();
  if (killed == 0) {
    trimwell::platform::FileRewrite copy;
    trimwell::platform::IoError error;
    std::string bytes;
    std::optional<std::string> path = trimwell::platform::ToWindowsPath(dir_ / "out/sub/b.html");
    _exit(path && copy.Read(*path, bytes, INT64_MAX, error) && copy.Stage("b\r\n", error) ? 0 : 1);
  }
  ASSERT_EQ(trimwell::test::WaitFor(killed), 0);
  auto temporaries = [&] {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "out"))
      if (e.path().filename().string().rfind(".trimwell-new-text-", 0) == 0)
        found.push_back(fs::relative(e.path(), dir_).string());
    return found;
  };
  ASSERT_EQ(temporaries().size(), 1u);
  const std::string other = "out/.trimwell-new-text-0000000001.tmp";
  File(other, "somebody's notes\n");

  CliRun run = Cli({"--output-dir", "out", "site"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "trimwell-cli: " + other +
                         ": left as it is: a temporary file of Trimwell that may hold a file's old "
                         "text or another program's data (a run was stopped in the middle of a "
                         "swap), and no file beside it holds that text compacted; look at it and "
                         "remove it yourself\n");
  EXPECT_EQ(temporaries(), std::vector<std::string>{other});
  EXPECT_EQ(Read(other), "somebody's notes\n");
  fs::remove(dir_ / other);
  run = Cli({"--output-dir", "out", "site"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// A file that cannot be read is told and fails the run; the others are
// copied all the same. A file in the way of a folder is not removed.
TEST_F(OutputDirRun, FilesThatCannotBeReadOrWrittenFailTheRunAlone) {
  File("site/a.html", "  a\n");
  File("site/sub/b.html", "  b\n");
  File("out/sub", "a user's file\n");
  CliRun run = Cli({"--output-dir", "out", "site", "gone.html"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("gone.html: could not read"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("site/sub/b.html: could not write its copy: sub is in the way"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Read("out/a.html"), "a\r\n");
  EXPECT_EQ(Read("out/sub"), "a user's file\n");
}

}  // namespace
