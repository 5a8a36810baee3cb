// The platform file layer: the safe rewrite and its protections, measuring
// sizes, and filename-list files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/compress.h"
#include "core/filename_list.h"
#include "platform/base/faults.h"
#include "platform/base/unique_dir.h"
#include "platform/files/files.h"
#include "platform/rewrite/lease.h"
#include "support/helpers.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

using platform::IoError;
using test::TempDrive;
namespace faults = platform::faults;

using Names = std::vector<std::string>;

// A write lock over the whole file, taken through its own open file
// description as another program holding the file would.
class WholeFileLock {
 public:
  explicit WholeFileLock(const std::string& host) : fd_(open(host.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    locked_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }
  ~WholeFileLock() {
    if (fd_ >= 0) close(fd_);
  }
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

struct stat StatOf(const std::string& host) {
  struct stat st {};
  EXPECT_EQ(lstat(host.c_str(), &st), 0) << host;
  return st;
}

class FilesTest : public testing::Test {
 protected:
  void TearDown() override { faults::Clear(); }

  TempDrive drive_;
  test::NoProgress progress_;
};

const std::string kOld = "   <p>old</p>\n      <p>text</p>\n";
const std::string kNew = "<p>old</p>\r\n<p>text</p>\r\n";

TEST_F(FilesTest, FailedStepKeepsOriginalAndLeavesNoTemporaryFile) {
  const struct {
    const char* name;
    faults::Point point;
    int error;
  } cases[] = {
      {"write", faults::Point::Write, ENOSPC},
      {"flush", faults::Point::Flush, EIO},
      {"rename", faults::Point::Rename, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.Write("page.htm", kOld);
    faults::FailNext(c.point, c.error);
    CompressResult result = CompressAndSave(drive_.Win("page.htm"), progress_);
    EXPECT_EQ(result.outcome, CompressOutcome::ReplaceFailed);
    EXPECT_EQ(result.error, platform::ErrorText(c.error));
    EXPECT_EQ(drive_.Read("page.htm"), kOld);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});

    // The failure was the injected one: the next attempt succeeds.
    EXPECT_EQ(CompressAndSave(drive_.Win("page.htm"), progress_).outcome,
              CompressOutcome::Rewritten);
    EXPECT_EQ(drive_.Read("page.htm"), kNew);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }
}

// No rename keeps a second name, and no rewrite in place is all old or all
// new bytes at every moment: a file with several names is left alone.
// A lease's break signal that the kernel cannot queue comes as a plain SIGIO,
// which names no file: the program lives on and gives the broken lease up, so
// the other program's open goes ahead at once instead of after 45 seconds.
TEST_F(FilesTest, PlainSigioGivesTheBrokenLeaseUp) {
  drive_.Write("page.htm", kOld);
  const std::string host = drive_.Host("page.htm");
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(platform::TakeReadLease(fd), platform::LeaseState::Held);
  // Every signal but SIGIO held back, the lease's own break signal too.
  sigset_t all, saved;
  sigfillset(&all);
  sigdelset(&all, SIGIO);
  sigprocmask(SIG_BLOCK, &all, &saved);
  pid_t writer = fork();
  if (writer == 0) _exit(open(host.c_str(), O_WRONLY | O_APPEND) >= 0 ? 0 : 1);
  // The break is under way.
  EXPECT_TRUE(test::WaitUntil([&] { return fcntl(fd, F_GETLEASE) != F_RDLCK; }));
  kill(getpid(), SIGIO);
  int status = -1;
  // Well within the kernel's 45 seconds after which a lease not given up is
  // broken by force.
  test::WaitUntil([&] { return waitpid(writer, &status, WNOHANG) != 0; }, std::chrono::seconds(20));
  if (status == -1) kill(writer, SIGKILL), waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer still waits";
  EXPECT_FALSE(platform::LeaseIntact(fd));
  close(fd);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

TEST_F(FilesTest, HardLinkedFileIsSkipped) {
  drive_.Write("a.htm", kOld);
  ASSERT_EQ(link(drive_.Host("a.htm").c_str(), drive_.Host("b.htm").c_str()), 0);
  ino_t inode = StatOf(drive_.Host("a.htm")).st_ino;

  CompressResult result = CompressAndSave(drive_.Win("a.htm"), progress_);
  EXPECT_EQ(result.outcome, CompressOutcome::HardLinked);
  EXPECT_EQ(result.error, "has 2 hard links");
  EXPECT_FALSE(IsFailure(result.outcome));
  for (const char* name : {"a.htm", "b.htm"}) {
    EXPECT_EQ(drive_.Read(name), kOld);
    EXPECT_EQ(StatOf(drive_.Host(name)).st_ino, inode);
  }
  EXPECT_EQ(drive_.List(), (Names{"a.htm", "b.htm"}));
}

TEST_F(FilesTest, FileWithTheLongestNameIsRewritten) {
  const std::string name = std::string(NAME_MAX - 4, 'n') + ".htm";
  drive_.Write(name, kOld);
  EXPECT_EQ(CompressAndSave(drive_.Win(name), progress_).outcome, CompressOutcome::Rewritten);
  EXPECT_EQ(drive_.Read(name), kNew);
  EXPECT_EQ(drive_.List().size(), 1u);
}

TEST_F(FilesTest, ReadOnlyOrLockedFileIsUntouched) {
  const struct {
    const char* name;
    mode_t mode;
    bool lock;
    CompressOutcome outcome;
    int replaceError;
  } cases[] = {
      // No write permission bit: read-only for root too.
      {"read-only", 0444, false, CompressOutcome::NotWritable, EACCES},
      {"locked by another opener", 0644, true, CompressOutcome::NotReadable, EBUSY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.Write("page.htm", kOld, c.mode);
    std::unique_ptr<WholeFileLock> lock;
    if (c.lock) {
      lock = std::make_unique<WholeFileLock>(drive_.Host("page.htm"));
      ASSERT_TRUE(lock->locked());
    }
    EXPECT_EQ(CompressAndSave(drive_.Win("page.htm"), progress_).outcome, c.outcome);
    IoError error;
    EXPECT_FALSE(platform::ReplaceFile(drive_.Win("page.htm"), "x", error));
    EXPECT_EQ(error.code, c.replaceError);
    EXPECT_EQ(drive_.Read("page.htm"), kOld);
    EXPECT_EQ(StatOf(drive_.Host("page.htm")).st_mode & 07777, c.mode);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
    unlink(drive_.Host("page.htm").c_str());
  }
}

TEST_F(FilesTest, SymbolicLinkStaysALinkAndItsTargetIsCompacted) {
  drive_.Write("target.htm", kOld);
  ASSERT_EQ(symlink("target.htm", drive_.Host("link.htm").c_str()), 0);

  EXPECT_EQ(CompressAndSave(drive_.Win("link.htm"), progress_).outcome, CompressOutcome::Rewritten);
  EXPECT_TRUE(S_ISLNK(StatOf(drive_.Host("link.htm")).st_mode));
  char buf[64] = {};
  ASSERT_GT(readlink(drive_.Host("link.htm").c_str(), buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "target.htm");
  EXPECT_EQ(drive_.Read("target.htm"), kNew);
  EXPECT_EQ(drive_.List(), (Names{"link.htm", "target.htm"}));
}

TEST_F(FilesTest, PermissionsAndOwnerAreKept) {
  drive_.Write("page.htm", kOld, 0640);
  ASSERT_EQ(chown(drive_.Host("page.htm").c_str(), 1234, 2345), 0);

  EXPECT_EQ(CompressAndSave(drive_.Win("page.htm"), progress_).outcome, CompressOutcome::Rewritten);
  struct stat st = StatOf(drive_.Host("page.htm"));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 2345u);
  EXPECT_EQ(drive_.Read("page.htm"), kNew);
}

TEST_F(FilesTest, FileChangedSinceReadIsNotOverwritten) {
  drive_.Write("page.htm", kOld);
  std::string bytes;
  IoError error;
  platform::FileStamp stamp;
  ASSERT_TRUE(platform::ReadWholeFile(drive_.Win("page.htm"), bytes, error, INT64_MAX, &stamp));
  drive_.Write("page.htm", "changed meanwhile\n");

  EXPECT_FALSE(platform::ReplaceFile(drive_.Win("page.htm"), "new", error, &stamp));
  EXPECT_EQ(error.code, ESTALE);
  EXPECT_EQ(drive_.Read("page.htm"), "changed meanwhile\n");

  // A stamp of the current file lets the rewrite through.
  ASSERT_TRUE(platform::ReadWholeFile(drive_.Win("page.htm"), bytes, error, INT64_MAX, &stamp));
  EXPECT_TRUE(platform::ReplaceFile(drive_.Win("page.htm"), "new", error, &stamp));
  EXPECT_EQ(drive_.Read("page.htm"), "new");
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// A new list or settings file gets mode 0666 less the umask. Finding the
// umask must not change it, not even for a moment: the CLI's workers and the
// folder watch create files meanwhile, and one made in that moment would be
// open to everybody.
TEST_F(FilesTest, NewFileLeavesTheUmaskOfOtherThreadsAlone) {
  const mode_t mask = umask(027);
  umask(mask);
  constexpr int kNewFiles = 200;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    IoError error;
    for (int i = 0; i < kNewFiles; ++i)
      platform::ReplaceFile(drive_.Win("new" + std::to_string(i)), "x", error, nullptr, true);
    done = true;
  });
  int probes = 0, wrongModes = 0;
  while (!done) {
    // A file without a name, so that there is nothing to remove afterwards.
    int fd = open(drive_.root().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct stat st;
    fstat(fd, &st);
    close(fd);
    ++probes;
    if ((st.st_mode & 0777) != (0666 & ~mask)) ++wrongModes;
  }
  writer.join();
  EXPECT_EQ(wrongModes, 0) << "of " << probes << " files made meanwhile";
  for (int i = 0; i < kNewFiles; ++i)
    EXPECT_EQ(StatOf(drive_.Host("new" + std::to_string(i))).st_mode & 0777, 0666 & ~mask);
}

// A folder's stream owns the descriptor it is made from: closing the stream
// closes it, and a descriptor no stream can be made of is closed all the same.
TEST_F(FilesTest, FolderStreamLeavesNoDescriptorOpen) {
  auto openDescriptors = [] {
    auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  drive_.Write("page.htm", kOld);
  const auto before = openDescriptors();
  {
    platform::UniqueDir folder = platform::OpenDirStream(
        platform::UniqueFd(open(drive_.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    ASSERT_TRUE(folder);
    EXPECT_EQ(openDescriptors(), before + 1);
  }
  EXPECT_EQ(openDescriptors(), before);
  platform::UniqueDir notAFolder = platform::OpenDirStream(
      platform::UniqueFd(open(drive_.Host("page.htm").c_str(), O_RDONLY | O_CLOEXEC)));
  EXPECT_FALSE(notAFolder);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(FilesTest, MeasureGivesZeroWhenTheFileCannotBeOpenedForWriting) {
  drive_.Write("page.htm", "hello");
  drive_.Write("empty.htm", "");
  drive_.Write("readonly.htm", "hello", 0444);
  drive_.Write("locked.htm", "hello");
  ASSERT_EQ(mkdir(drive_.Host("folder").c_str(), 0755), 0);
  WholeFileLock lock(drive_.Host("locked.htm"));
  ASSERT_TRUE(lock.locked());

  const struct {
    std::string path;
    int64_t size;
  } cases[] = {
      {drive_.Win("page.htm"), 5}, {drive_.Win("empty.htm"), 0},    {drive_.Win("missing.htm"), 0},
      {drive_.Win("folder"), 0},   {drive_.Win("readonly.htm"), 0}, {drive_.Win("locked.htm"), 0},
      {"Q:\\unmapped.htm", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureFileSize(c.path), c.size) << c.path;
}

// ---- Filename lists ----

TEST_F(FilesTest, SavedListEndsEveryEntryWithCrLf) {
  drive_.Write("list.txt", "a much longer list that was there before\r\n");
  IoError error;
  ASSERT_TRUE(
      SaveFilenameList(drive_.Win("list.txt"), {"C:\\web\\index.htm", "T:\\a b\\x.php"}, error));
  EXPECT_EQ(drive_.Read("list.txt"), "C:\\web\\index.htm\r\nT:\\a b\\x.php\r\n");

  ASSERT_TRUE(SaveFilenameList(drive_.Win("new.txt"), {}, error)) << error.message;
  EXPECT_EQ(drive_.Read("new.txt"), "");
  EXPECT_EQ(drive_.List(), (Names{"list.txt", "new.txt"}));
}

TEST_F(FilesTest, LoadedListAcceptsEveryLineEndAndStopsAtNul) {
  using namespace std::string_literals;
  for (const std::string& bytes :
       {"a\nb c\n"s, "a\rb c\r"s, "a\r\nb c\r\n"s, "a\r\nb c"s, "a\nb c\0d\r\n"s}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    drive_.Write("list.txt", bytes);
    std::vector<std::string> entries{"stale"};
    IoError error;
    ASSERT_TRUE(LoadFilenameList(drive_.Win("list.txt"), entries, error));
    EXPECT_EQ(entries, (Names{"a", "b c"}));
  }
  // Where the NUL that ends the list is: the number of the line it is on.
  const struct {
    std::string bytes;
    int64_t nulLine;
  } cuts[] = {
      {"a\nb\n"s, 0},   {"\0a\n"s, 1},      {"a\0.html\nb\n"s, 1},   {"a\r\n\0b\n"s, 2},
      {"a\r\0\nb"s, 2}, {"a\n\rb\n\0"s, 4}, {"a\nnotes\0.html"s, 2}, {"a\r\r\nb\0"s, 3},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    drive_.Write("list.txt", c.bytes);
    std::vector<std::string> entries;
    int64_t nulLine = -1;
    IoError error;
    ASSERT_TRUE(LoadFilenameList(drive_.Win("list.txt"), entries, error, &nulLine));
    EXPECT_EQ(nulLine, c.nulLine);
  }
  std::vector<std::string> entries;
  IoError error;
  EXPECT_FALSE(LoadFilenameList(drive_.Win("missing.txt"), entries, error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FilesTest, NulSeparatedListKeepsLineBreaksInNames) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    Names entries;
  } cases[] = {
      {"", {}},
      {"a.html\0b c.htm\0"s, {"a.html", "b c.htm"}},
      {"a\nb.html\0c\r\n\0"s, {"a\nb.html", "c\r\n"}},
      {"\0\0a\0\0b"s, {"a", "b"}},  // empty entries skipped; the last needs no NUL
      {" \0"s, {" "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    drive_.Write("list0", c.bytes);
    std::vector<std::string> entries{"stale"};
    IoError error;
    ASSERT_TRUE(LoadNulSeparatedList(drive_.Win("list0"), entries, error));
    EXPECT_EQ(entries, c.entries);
  }
  std::vector<std::string> entries;
  IoError error;
  EXPECT_FALSE(LoadNulSeparatedList(drive_.Win("missing"), entries, error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FilesTest, ListRoundTrips) {
  const Names entries{"C:\\web\\index.htm", "\\\\server\\share\\a.php", "T:\\x y\\\xe9t\xe9.htm"};
  IoError error;
  ASSERT_TRUE(SaveFilenameList(drive_.Win("list.txt"), entries, error));
  Names loaded;
  ASSERT_TRUE(LoadFilenameList(drive_.Win("list.txt"), loaded, error));
  EXPECT_EQ(loaded, entries);
}

}  // namespace
}  // namespace trimwell
