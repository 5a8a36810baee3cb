// A check (--check, --dry-run) gives the verdict of a real run for a file
// whose metadata a rewrite could not keep: another user's file, a set-group-ID
// bit for a group the user is not in, an attribute only root may set, an
// inode flag the file system refuses, a folder the user may not write. It
// finds that out writing nothing: the folder keeps its names and its times.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/compress.h"
#include "platform/base/faults.h"
#include "private_mounts.h"
#include "second_user.h"
#include "support/helpers.h"
#include "support/program_run.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

namespace fs = std::filesystem;
using test::kNobody;

constexpr const char* kLoose = "    <p>\n";
constexpr const char* kOwner = "cannot keep the file's owner: Operation not permitted";

using CliResult = test::ProgramRun;

class CheckMetadataTest : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the second user's files need root";
    // The second user reaches the folder, and keeps its settings in a folder of its own.
    chmod(drive_.root().c_str(), 0755);
    Folder("config", kNobody, kNobody, 0755);
  }
  void TearDown() override { platform::faults::Clear(); }

  std::string Folder(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    std::string host = drive_.Host(name);
    fs::create_directories(host);
    EXPECT_EQ(chown(host.c_str(), uid, gid), 0);
    EXPECT_EQ(chmod(host.c_str(), mode), 0);
    return host;
  }
  std::string File(const std::string& name, uid_t uid, gid_t gid, mode_t mode) {
    drive_.Write(name, kLoose);
    std::string host = drive_.Host(name);
    EXPECT_EQ(chown(host.c_str(), uid, gid), 0);
    EXPECT_EQ(chmod(host.c_str(), mode), 0);
    return host;
  }

  // trimwell-cli with `args`, as nobody or as root; standard error kept.
  CliResult Cli(bool asNobody, std::vector<std::string> args) {
    test::ProgramSetup setup;
    setup.err = drive_.Host("config/err");
    std::string config = drive_.Host("config");
    setup.inChild = [&] {
      if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(126);
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    };
    return test::RunProgram(TRIMWELL_CLI, std::move(args), setup);
  }

  test::TempDrive drive_;
};

struct stat StatOf(const std::string& host) {
  struct stat st {};
  stat(host.c_str(), &st);
  return st;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  return names;
}

bool SameTimes(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Each file, checked as nobody and then compacted by nobody's real run: the
// check exits 2 with the words of the run, which leaves the file alone.
TEST_F(CheckMetadataTest, CheckGivesTheVerdictOfTheRewrite) {
  Folder("shared", kNobody, kNobody, 0755);
  // A new file in a set-group-ID folder gets the folder's group (root's,
  // which nobody is not in): the owner stays, the set-group-ID bit does not.
  Folder("grouped", kNobody, 0, 02777);
  Folder("locked", 0, 0, 0755);
  std::string security = File("shared/security.html", kNobody, kNobody, 0644);
  ASSERT_EQ(setxattr(security.c_str(), "security.trimwell-test", "x", 1, 0), 0);
  struct Case {
    std::string file;
    std::string words;  // empty: the file is rewritten
  } cases[] = {
      {File("shared/own.html", kNobody, kNobody, 0644), ""},
      {File("shared/roots.html", 0, 0, 0666), kOwner},
      {File("grouped/setgid.html", kNobody, 0, 02666),
       "cannot keep the file's set-user-ID or set-group-ID bit: Operation not permitted"},
      {security,
       "cannot keep the file's extended attribute security.trimwell-test: Operation not "
       "permitted"},
      {File("locked/unwritable-folder.html", kNobody, kNobody, 0666),
       "cannot create a temporary file: Permission denied"},
  };
  for (const Case& c : cases) {
    std::string folder = fs::path(c.file).parent_path().string();
    std::vector<std::string> before = Names(folder);
    struct stat folderBefore = StatOf(folder);

    CliResult check = Cli(true, {"--check", c.file});
    std::string line = c.file + ": could not replace: " + c.words + "\n";
    if (c.words.empty()) {
      EXPECT_EQ(check.status, 1) << c.file << check.err;
    } else {
      EXPECT_EQ(check.status, 2) << c.file << check.err;
      EXPECT_NE(check.err.find(line), std::string::npos) << check.err;
    }
    CliResult dry = Cli(true, {"--dry-run", c.file});
    EXPECT_EQ(dry.status, c.words.empty() ? 0 : 1) << c.file << dry.err;
    EXPECT_EQ(dry.err.find(line) != std::string::npos, !c.words.empty()) << dry.err;
    EXPECT_TRUE(SameTimes(StatOf(folder), folderBefore)) << c.file;
    EXPECT_EQ(Names(folder), before) << c.file;

    CliResult real = Cli(true, {"--yes", c.file});
    EXPECT_EQ(real.status, c.words.empty() ? 0 : 1) << c.file << real.err;
    EXPECT_EQ(real.err.find(line) != std::string::npos, !c.words.empty()) << real.err;
    EXPECT_EQ(drive_.Read(fs::relative(c.file, drive_.root()).string()) == kLoose, !c.words.empty())
        << c.file;
  }
}

// Where the file system makes no file without a name, the status tells of
// the owner, the group and the set-group-ID bit; the rest passes unknown.
TEST_F(CheckMetadataTest, WithoutUnnamedFilesTheStatusTellsOwnerAndGroup) {
  Folder("shared", kNobody, kNobody, 0755);
  Folder("grouped", kNobody, 0, 02777);
  File("shared/security.html", kNobody, kNobody, 0644);
  ASSERT_EQ(
      setxattr(drive_.Host("shared/security.html").c_str(), "security.trimwell-test", "x", 1, 0),
      0);
  const struct {
    std::string name;
    std::string words;  // empty: it would be rewritten
  } cases[] = {
      {"shared/own.html", ""},
      {"shared/roots.html", kOwner},
      {"grouped/group.html", ""},
      {"grouped/setgid.html",
       "cannot keep the file's set-user-ID or set-group-ID bit: Operation not permitted"},
      {"shared/security.html", ""},  // unknown without the unnamed file
  };
  File("shared/own.html", kNobody, kNobody, 0644);
  File("shared/roots.html", 0, 0, 0666);
  File("grouped/group.html", kNobody, 0, 0666);
  File("grouped/setgid.html", kNobody, 0, 02666);
  for (const auto& c : cases) {
    int status = test::AsNobody([&] {
      test::NoProgress progress;
      CompressOptions dryRun;
      dryRun.dryRun = true;
      platform::faults::FailNext(platform::faults::Point::UnnamedFile, EOPNOTSUPP);
      CompressResult result = CompressAndSave(drive_.Win(c.name), progress, dryRun);
      if (c.words.empty()) return result.outcome == CompressOutcome::WouldRewrite ? 0 : 1;
      return result.outcome == CompressOutcome::NotWritable && result.error == c.words ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << c.name;
  }
}

// A regular file that carries the D flag (a folder's flag, set here on an
// unmounted ext4 image) cannot give it to a new file: ext4 drops it.
TEST_F(CheckMetadataTest, InodeFlagTheFileSystemRefuses) {
  std::string skip;
  if (!test::InPrivateMountNamespace(skip)) {
    if (!skip.empty()) GTEST_SKIP() << skip;
    return;
  }
  if (system("command -v mkfs.ext4 debugfs >/dev/null") != 0)
    GTEST_SKIP() << "mkfs.ext4 and debugfs are not installed";
  std::string image = drive_.Host("ext4.img"), mount = Folder("mnt", 0, 0, 0755);
  Folder("content", 0, 0, 0755);
  drive_.Write("content/flagged.html", kLoose);
  std::string make = "truncate -s 4M '" + image + "' && mkfs.ext4 -q -d '" +
                     drive_.Host("content") + "' '" + image +
                     "' && debugfs -w -R 'set_inode_field flagged.html flags 0x90000' '" + image +
                     "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + mount + "'";
  ASSERT_EQ(system(make.c_str()), 0) << make;
  std::string file = mount + "/flagged.html";
  std::string line = file + ": could not replace: cannot keep the file's flags (chattr +D)\n";
  CliResult check = Cli(false, {"--check", file});
  EXPECT_EQ(check.status, 2) << check.err;
  EXPECT_NE(check.err.find(line), std::string::npos) << check.err;
  CliResult real = Cli(false, {"--yes", file});
  EXPECT_EQ(real.status, 1) << real.err;
  EXPECT_NE(real.err.find(line), std::string::npos) << real.err;
  EXPECT_EQ(drive_.Read("mnt/flagged.html"), kLoose);
  EXPECT_EQ(system(("umount '" + mount + "'").c_str()), 0);
}

}  // namespace
}  // namespace trimwell
