// The rewrite's promises, tried with real processes, signals, links and
// metadata: another program's work comes first, links lead nowhere they should
// not, and nothing of a file but its text changes. Each holds for a file
// rewritten on its own and for one rewritten in a group commit; a group's
// failed flush replaces nothing, and temporary files left by a killed run are
// removed only when they provably hold nothing a user needs.
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/compress.h"
#include "platform/base/faults.h"
#include "platform/base/interrupts.h"
#include "platform/files/files.h"
#include "platform/files/rewrite_group.h"
#include "platform/files/stale_temporaries.h"
#include "private_mounts.h"
#include "second_user.h"
#include "support/helpers.h"
#include "temp_dir.h"

namespace trimwell {
namespace {

using platform::IoError;
using test::NoProgress;
using test::TempDrive;
namespace faults = platform::faults;
using Names = std::vector<std::string>;

const std::string kOld = "   <p>old</p>\n      <p>text</p>\n";
const std::string kNew = "<p>old</p>\r\n<p>text</p>\r\n";

// Runs `step` in a second process that keeps its state (open files, locks)
// until Release(), then runs `last` there and ends.
class SecondProcess {
 public:
  explicit SecondProcess(
      const std::function<bool()>& step, const std::function<void()>& last = [] {}) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_[0]);
      close(release_[1]);
      char ok = step() ? 'y' : 'n';
      if (write(ready_[1], &ok, 1) != 1) _exit(2);
      char c;
      if (read(release_[0], &c, 1) < 0) _exit(2);
      last();
      _exit(0);
    }
    close(ready_[1]);
    close(release_[0]);
    char ok = 'n';
    done_ = read(ready_[0], &ok, 1) == 1 && ok == 'y';
  }
  ~SecondProcess() { Release(); }
  bool ready() const { return done_; }
  void Release() {
    if (pid_ <= 0) return;
    close(release_[1]);
    close(ready_[0]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool done_ = false;
};

// Runs `body` in a child process and gives its exit status.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The output of a shell command, for the tools that show access lists.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// The parameter: true for the group commit, false for the single rewrite.
class RewriteSafetyTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { chmod(drive_.root().c_str(), 0755); }
  void TearDown() override { faults::Clear(); }
  bool Grouped() const { return GetParam(); }

  CompressResult Compress(const std::string& name) {
    if (!Grouped()) return CompressAndSave(drive_.Win(name), progress_);
    platform::FileRewrite file;
    bool staged = false;
    CompressResult result = CompressAndStage(drive_.Win(name), progress_, {}, file, staged);
    if (staged) FinishStaged(result, file, CommitAlone(file));
    return result;
  }
  // FileRewrite::Replace, or its stage and a group commit.
  bool Replace(platform::FileRewrite& file, const std::string& bytes, IoError& error) {
    if (!Grouped()) return file.Replace(bytes, error);
    if (!file.Stage(bytes, error)) return false;
    error = CommitAlone(file);
    return error.code == 0;
  }
  static IoError CommitAlone(platform::FileRewrite& file) {
    platform::RewriteGroup group;
    group.Add(file);
    return group.Commit().front();
  }

  TempDrive drive_;
  NoProgress progress_;
};

INSTANTIATE_TEST_SUITE_P(SingleAndGrouped, RewriteSafetyTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& grouped) {
                           return grouped.param ? "Grouped" : "Single";
                         });

// ---- Other programs ----

// Each holder is a second process; the file stays as it was and is reported.
// A writer's later write lands in the file, not in a replaced copy.
TEST_P(RewriteSafetyTest, FileThatAnotherProgramWritesOrLocksIsLeftAlone) {
  const std::string host = drive_.Host("page.htm");
  const std::string after = "<p>AFTER</p>\n";
  const struct {
    const char* name;
    std::function<bool()> hold;
    bool inUse;
  } cases[] = {
      {"open for writing", [&] { return open(host.c_str(), O_WRONLY | O_APPEND) >= 0; }, true},
      {"flock", [&] { return flock(open(host.c_str(), O_RDONLY), LOCK_EX) == 0; }, true},
      {"byte-range lock",
       [&] {
         struct flock fl {};
         fl.l_type = F_WRLCK;
         fl.l_start = 3;
         fl.l_len = 4;
         return fcntl(open(host.c_str(), O_RDWR), F_SETLK, &fl) == 0;
       },
       true},
      // A reader (a web server serving the page) keeps the old file.
      {"open for reading", [&] { return open(host.c_str(), O_RDONLY) >= 0; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.Write("page.htm", kOld);
    SecondProcess holder(c.hold, [&] {
      int fd = open(host.c_str(), O_WRONLY | O_APPEND);
      if (c.inUse && write(fd, after.data(), after.size()) < 0) _exit(2);
    });
    ASSERT_TRUE(holder.ready());
    CompressResult result = Compress("page.htm");
    holder.Release();
    if (c.inUse) {
      EXPECT_EQ(result.outcome, CompressOutcome::NotWritable);
      EXPECT_EQ(result.error, "file is in use by another program");
      EXPECT_EQ(drive_.Read("page.htm"), kOld + after);
    } else {
      EXPECT_EQ(result.outcome, CompressOutcome::Rewritten);
      EXPECT_EQ(drive_.Read("page.htm"), kNew);
    }
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }
}

// A program that opens the file for writing after it was read breaks the
// lease; the file is not replaced and its write is kept.
TEST_P(RewriteSafetyTest, WriterArrivingAfterTheReadKeepsItsWrite) {
  drive_.Write("page.htm", kOld);
  platform::FileRewrite file;
  std::string bytes;
  IoError error;
  ASSERT_TRUE(file.Read(drive_.Win("page.htm"), bytes, INT64_MAX, error));
  ASSERT_TRUE(file.Leased());
  EXPECT_EQ(InChild([&] {
              int fd = open(drive_.Host("page.htm").c_str(), O_WRONLY | O_APPEND);
              return write(fd, "<p>late</p>\n", 12) == 12 ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(Replace(file, kNew, error));
  EXPECT_EQ(error.code, ESTALE);
  EXPECT_EQ(drive_.Read("page.htm"), kOld + "<p>late</p>\n");
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// A program that opens the file for writing while it is read and writes only
// once the rewrite is over changes neither its size nor its time before the
// replace: only the broken lease tells of it. The file is not replaced, and
// the line written late lands in it.
TEST_P(RewriteSafetyTest, WriterOpeningDuringTheReadAndWritingAfterTheReplaceKeepsItsLine) {
  drive_.Write("page.htm", kOld);
  platform::FileRewrite file;
  std::string bytes;
  IoError error;
  ASSERT_TRUE(file.Read(drive_.Win("page.htm"), bytes, INT64_MAX, error));
  ASSERT_TRUE(file.Leased());
  const std::string host = drive_.Host("page.htm"), late = "<p>late</p>\n";
  int fd = -1;  // the writer's, in the second process
  SecondProcess writer([&] { return (fd = open(host.c_str(), O_WRONLY | O_APPEND)) >= 0; },
                       [&] {
                         if (write(fd, late.data(), late.size()) != ssize_t(late.size())) _exit(2);
                       });
  ASSERT_TRUE(writer.ready());
  bool replaced = Replace(file, kNew, error);
  writer.Release();
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error.code, ESTALE);
  EXPECT_EQ(drive_.Read("page.htm"), kOld + late);
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// Without a lease (a network file system, or a file of another owner) a
// change of the file before the swap is still seen, on file systems with
// and without the exchange of two names.
TEST_P(RewriteSafetyTest, WithoutALeaseTheLastCheckStillSeesAChange) {
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchange" : "plain rename");
    drive_.Write("page.htm", kOld);
    faults::FailNext(faults::Point::Lease, 1);
    if (!exchange) faults::FailNext(faults::Point::Exchange, EINVAL);
    CompressResult result = Compress("page.htm");
    EXPECT_EQ(result.outcome, CompressOutcome::Rewritten);
    EXPECT_TRUE(result.withoutLease);
    EXPECT_EQ(drive_.Read("page.htm"), kNew);

    drive_.Write("page.htm", kOld);
    faults::FailNext(faults::Point::Lease, 1);
    if (!exchange) faults::FailNext(faults::Point::Exchange, EINVAL);
    platform::FileRewrite file;
    std::string bytes;
    IoError error;
    ASSERT_TRUE(file.Read(drive_.Win("page.htm"), bytes, INT64_MAX, error));
    EXPECT_FALSE(file.Leased());
    EXPECT_EQ(InChild([&] {
                int fd = open(drive_.Host("page.htm").c_str(), O_WRONLY | O_APPEND);
                return write(fd, "x\n", 2) == 2 ? 0 : 1;
              }),
              0);
    EXPECT_FALSE(Replace(file, kNew, error));
    EXPECT_EQ(error.code, ESTALE);
    EXPECT_EQ(drive_.Read("page.htm"), kOld + "x\n");
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }
}

// Rewrites run over and over while a second process appends a numbered line
// every half millisecond, opening and closing the file each time: every line
// must be in the file at the end, or in a file the rewrite reported keeping
// (an append that reached the old file late, while others already went to
// the new one, leaves the two parts apart).
TEST_P(RewriteSafetyTest, AppenderRacingTheRewritesLosesNoLine) {
  constexpr int kLines = 1500;
  const std::string host = drive_.Host("log.html");
  // A busy machine can let the appender break every lease of a round, so
  // that nothing was swapped while it wrote: such a round proves too little,
  // and another one runs (each must lose no line), for a generous while.
  int rewritten = 0;
  const auto deadline = std::chrono::steady_clock::now() + test::kGenerousDeadline;
  for (int round = 0; rewritten == 0 && (round < 3 || std::chrono::steady_clock::now() < deadline);
       ++round) {
    for (const std::string& name : drive_.List()) unlink(drive_.Host(name).c_str());
    drive_.Write("log.html", std::string(2000, ' ') + "<p>start</p>\n");
    pid_t appender = fork();
    if (appender == 0) {
      for (int k = 0; k < kLines; ++k) {
        std::string line = "   <p>line " + std::to_string(k) + "</p>\n";
        int fd = open(host.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || write(fd, line.data(), line.size()) < 0) _exit(1);
        close(fd);
        usleep(500);
      }
      _exit(0);
    }
    int runs = 0;
    Names files{"log.html"};
    for (; waitpid(appender, nullptr, WNOHANG) == 0; ++runs) {
      CompressResult result = Compress("log.html");
      if (result.outcome == CompressOutcome::Rewritten) ++rewritten;
      size_t kept = result.error.find(".trimwell-");
      if (kept != std::string::npos)
        files.push_back(result.error.substr(kept, result.error.find(':', kept) - kept));
    }
    std::string text;
    for (const std::string& name : files) text += drive_.Read(name);
    int lost = 0;
    for (int k = 0; k < kLines; ++k)
      if (text.find("<p>line " + std::to_string(k) + "</p>") == std::string::npos) ++lost;
    std::printf("appender: %d lines, %d runs, %d rewrites, %zu kept apart, %d lines lost\n", kLines,
                runs, rewritten, files.size() - 1, lost);
    EXPECT_EQ(lost, 0);
    // A file swapped back has its mode back.
    struct stat st {};
    ASSERT_EQ(stat(host.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(drive_.List(), files);
  }
  EXPECT_GT(rewritten, 0);
}

// An editor saves a new version every 2 ms by writing a temporary file and
// renaming it over the page, and checks before each save that its last one
// is still there: no compacted older version may ever replace a newer save.
TEST_P(RewriteSafetyTest, EditorSavingByRenameIsNeverRolledBack) {
  constexpr int kSaves = 600;
  const std::string host = drive_.Host("page.html"), tmp = drive_.Host("page.html.new");
  auto version = [](int k) { return "      <p>version " + std::to_string(k) + "</p>\n\n"; };
  drive_.Write("page.html", version(0));
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t editor = fork();
  if (editor == 0) {
    int rolledBack = 0;
    for (int k = 1; k <= kSaves; ++k) {
      int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      std::string text = version(k);
      if (fd < 0 || write(fd, text.data(), text.size()) < 0) _exit(1);
      close(fd);
      if (rename(tmp.c_str(), host.c_str()) != 0) _exit(1);
      usleep(2000);
      fd = open(host.c_str(), O_RDONLY);
      char buf[128] = {};
      if (read(fd, buf, sizeof buf - 1) < 0) _exit(1);
      close(fd);
      if (std::string(buf).find("version " + std::to_string(k) + "<") == std::string::npos)
        ++rolledBack;
    }
    _exit(write(report[1], &rolledBack, sizeof rolledBack) == sizeof rolledBack ? 0 : 1);
  }
  close(report[1]);
  int runs = 0, rewritten = 0;
  for (; waitpid(editor, nullptr, WNOHANG) == 0; ++runs)
    if (Compress("page.html").outcome == CompressOutcome::Rewritten) ++rewritten;
  int rolledBack = -1;
  ASSERT_EQ(read(report[0], &rolledBack, sizeof rolledBack), sizeof rolledBack);
  close(report[0]);
  std::printf("editor: %d saves, %d runs, %d rewrites, %d saves rolled back\n", kSaves, runs,
              rewritten, rolledBack);
  EXPECT_EQ(rolledBack, 0);
  EXPECT_GT(rewritten, 0);
  EXPECT_EQ(drive_.List(), Names{"page.html"});
}

// Between the exchange and the clean-up the old text waits under the
// temporary's name, readable by its owner only: a reader that had it open
// (a web server serving the page) sees its mode lowered.
TEST_P(RewriteSafetyTest, TheOldTextSwappedOutIsItsOwnersAlone) {
  drive_.Write("page.htm", kOld, 0644);
  int reader = open(drive_.Host("page.htm").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Compress("page.htm").outcome, CompressOutcome::Rewritten);
  struct stat old {
  }, now{};
  ASSERT_EQ(fstat(reader, &old), 0);
  close(reader);
  EXPECT_EQ(old.st_nlink, 0u);
  EXPECT_EQ(old.st_mode & 07777, 0600u);
  ASSERT_EQ(stat(drive_.Host("page.htm").c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0644u);
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// A program that had the file open for writing before the exchange (where
// the file system gives no lease) and writes the moment the names are
// exchanged: the names are exchanged back, and the file has its write and
// its mode as they were.
TEST_P(RewriteSafetyTest, AFileSwappedBackHasItsModeBack) {
  const std::string host = drive_.Host("page.htm");
  bool swappedBack = false;
  // The write must land between the exchange and the last check, which the
  // folder's flush and a short wait leave time for; a busy machine may miss it.
  for (int attempt = 0; attempt < 5 && !swappedBack; ++attempt) {
    drive_.Write("page.htm", kOld, 02644);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    if (writer == 0) {
      int fd = open(host.c_str(), O_WRONLY | O_APPEND);
      int events = inotify_init1(0);
      if (fd < 0 || inotify_add_watch(events, drive_.root().c_str(), IN_MOVED_TO) < 0 ||
          write(ready[1], "y", 1) != 1)
        _exit(1);
      char buf[4096];
      if (read(events, buf, sizeof buf) <= 0) _exit(1);
      _exit(write(fd, "<p>late</p>\n", 12) == 12 ? 0 : 1);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    faults::FailNext(faults::Point::Lease, 1);
    CompressResult result = Compress("page.htm");
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    swappedBack = result.outcome == CompressOutcome::ReplaceFailed;
  }
  ASSERT_TRUE(swappedBack);
  EXPECT_EQ(drive_.Read("page.htm"), kOld + "<p>late</p>\n");
  struct stat st {};
  ASSERT_EQ(stat(host.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02644u);
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// A hard link made in the instant between the last check and the exchange
// would keep the old bytes under its name while the file's name got the new
// ones: the check after the exchange sees it, the names are exchanged back,
// and both names keep the one old version.
TEST_P(RewriteSafetyTest, AHardLinkMadeRightBeforeTheExchangeGetsTheFileSwappedBack) {
  drive_.Write("page.htm", kOld);
  faults::RunAtNext(faults::Point::Exchange, [&] {
    ASSERT_EQ(link(drive_.Host("page.htm").c_str(), drive_.Host("other.htm").c_str()), 0);
  });
  CompressResult result = Compress("page.htm");
  EXPECT_EQ(result.outcome, CompressOutcome::ReplaceFailed);
  EXPECT_EQ(result.error, platform::kChangedMeanwhile);
  EXPECT_EQ(drive_.Read("page.htm"), kOld);
  EXPECT_EQ(drive_.Read("other.htm"), kOld);
  struct stat page {
  }, other{};
  ASSERT_EQ(stat(drive_.Host("page.htm").c_str(), &page), 0);
  ASSERT_EQ(stat(drive_.Host("other.htm").c_str(), &other), 0);
  EXPECT_EQ(page.st_ino, other.st_ino);
  EXPECT_EQ(drive_.List(), (Names{"other.htm", "page.htm"}));
}

// ---- Folder flush ----

// The folder cannot be flushed after the swap (a device error): the file
// holds its new bytes and is reported as rewritten, with the folder's error
// beside it; no temporary stays. A filename list or the settings, written
// at the user's word, still fail on it.
TEST_P(RewriteSafetyTest, AFolderFlushFailingAfterTheSwapLeavesTheFileRewritten) {
  drive_.Write("page.htm", kOld);
  faults::FailNext(faults::Point::FolderFlush, EIO);
  CompressResult result = Compress("page.htm");
  EXPECT_EQ(result.outcome, CompressOutcome::Rewritten) << result.error;
  EXPECT_EQ(result.folderError, "cannot flush the folder to disk: Input/output error");
  EXPECT_EQ(drive_.Read("page.htm"), kNew);
  EXPECT_EQ(drive_.List(), Names{"page.htm"});

  if (Grouped()) return;
  faults::FailNext(faults::Point::FolderFlush, EIO);
  IoError error;
  EXPECT_FALSE(platform::ReplaceFile(drive_.Win("page.htm"), kOld, error));
  EXPECT_EQ(error.message, "cannot flush the folder to disk: Input/output error");
}

// ---- Signals ----

// A signal before the file is read, and (for a group) one that comes while
// the file's new text waits for the group's flush.
TEST_P(RewriteSafetyTest, SignalToStopLeavesTheFileAndNoTemporary) {
  platform::InstallInterruptHandlers();
  for (bool inFlight : {false, true}) {
    if (inFlight && !Grouped()) continue;
    SCOPED_TRACE(inFlight ? "staged" : "before the read");
    drive_.Write("page.htm", kOld);
    CompressResult result;
    if (inFlight) {
      platform::FileRewrite file;
      bool staged = false;
      result = CompressAndStage(drive_.Win("page.htm"), progress_, {}, file, staged);
      ASSERT_TRUE(staged);
      EXPECT_EQ(drive_.List().size(), 2u);  // the file and its temporary
      raise(SIGTERM);
      FinishStaged(result, file, CommitAlone(file));
    } else {
      raise(SIGTERM);
      result = Compress("page.htm");
    }
    EXPECT_EQ(platform::PendingInterrupt(), SIGTERM);
    platform::ClearInterrupt();
    EXPECT_EQ(result.outcome, CompressOutcome::Interrupted);
    EXPECT_EQ(drive_.Read("page.htm"), kOld);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }
  for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
}

// ---- Links ----

// Links that another user planted lead nowhere: not to a file, not through a
// folder swapped for a link after the search. A link is followed when its
// owner also owns what it points to.
TEST_P(RewriteSafetyTest, LinksOfOtherUsersAreNotFollowed) {
  constexpr uid_t kOther = 1234;
  ASSERT_EQ(mkdir(drive_.Host("outside").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(drive_.Host("web").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(drive_.Host("web/sub").c_str(), 0755), 0);
  drive_.Write("outside/secret.txt", kOld, 0600);
  drive_.Write("outside/page.htm", kOld);
  drive_.Write("outside/theirs.htm", kOld);
  ASSERT_EQ(chown(drive_.Host("outside/theirs.htm").c_str(), kOther, kOther), 0);
  drive_.Write("web/sub/page.htm", kOld);
  auto plant = [&](const std::string& target, const std::string& link) {
    ASSERT_EQ(symlink(drive_.Host(target).c_str(), drive_.Host(link).c_str()), 0);
    ASSERT_EQ(lchown(drive_.Host(link).c_str(), kOther, kOther), 0);
  };
  plant("outside/secret.txt", "web/about.html");
  plant("outside/theirs.htm", "web/theirs.htm");
  // The search saw web/sub as a folder; then it became a link.
  ASSERT_EQ(rename(drive_.Host("web/sub").c_str(), drive_.Host("web/old").c_str()), 0);
  plant("outside", "web/sub");

  const struct {
    const char* link;
    const char* target;
    CompressOutcome outcome;
  } cases[] = {
      {"web/about.html", "outside/secret.txt", CompressOutcome::NotReadable},
      {"web/sub/page.htm", "outside/page.htm", CompressOutcome::NotReadable},
      {"web/theirs.htm", "outside/theirs.htm", CompressOutcome::Rewritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    CompressResult result = Compress(c.link);
    EXPECT_EQ(result.outcome, c.outcome) << result.error;
    EXPECT_EQ(drive_.Read(c.target), c.outcome == CompressOutcome::Rewritten ? kNew : kOld);
    if (c.outcome != CompressOutcome::Rewritten) {
      EXPECT_NE(result.error.find("symbolic link"), std::string::npos) << result.error;
    }
  }
}

// Another user swaps her folder shared/d, again and again, between a link to
// root's folder and a link to her own while root compacts shared/d/page.htm:
// the link that is followed is the link that was judged, so root's file
// outside is never touched, however the swaps fall.
TEST_P(RewriteSafetyTest, ALinkSwappedDuringTheWalkNeverLeadsOutside) {
  constexpr int kRounds = 1500;
  ASSERT_EQ(mkdir(drive_.Host("shared").c_str(), 01777), 0);
  ASSERT_EQ(chmod(drive_.Host("shared").c_str(), 01777), 0);
  ASSERT_EQ(mkdir(drive_.Host("private").c_str(), 0700), 0);
  drive_.Write("private/page.htm", kOld, 0600);
  const std::string shared = drive_.Host("shared/"), outside = drive_.Host("private");
  ASSERT_EQ(test::AsNobody([&] {
              return mkdir((shared + "mine").c_str(), 0777) == 0 &&
                             symlink("mine", (shared + "d").c_str()) == 0
                         ? 0
                         : 1;
            }),
            0);
  drive_.Write("shared/mine/page.htm", kOld, 0666);
  pid_t swapper = test::StartAsNobody([&] {
    const std::string staged = shared + "staged", d = shared + "d";
    for (;;)
      for (const std::string& target : {outside, std::string("mine")}) {
        if (symlink(target.c_str(), staged.c_str()) != 0 || rename(staged.c_str(), d.c_str()) != 0)
          return 1;
      }
  });
  int rewritten = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (Compress("shared/d/page.htm").outcome == CompressOutcome::Rewritten) {
      ++rewritten;
      drive_.Write("shared/mine/page.htm", kOld, 0666);
    }
    if (drive_.Read("private/page.htm") != kOld) break;
  }
  kill(swapper, SIGKILL);
  test::WaitFor(swapper);
  EXPECT_EQ(drive_.Read("private/page.htm"), kOld);
  EXPECT_GT(rewritten, 0);  // her own file was compacted all along
}

// ---- Metadata ----

TEST_P(RewriteSafetyTest, ModeOwnerAccessListAndAttributesAreKept) {
  for (mode_t mode : {04755, 02755, 06755, 02775, 01644}) {
    SCOPED_TRACE(mode);
    drive_.Write("page.htm", kOld);
    ASSERT_EQ(chown(drive_.Host("page.htm").c_str(), 1234, 2345), 0);
    ASSERT_EQ(chmod(drive_.Host("page.htm").c_str(), mode), 0);
    EXPECT_EQ(Compress("page.htm").outcome, CompressOutcome::Rewritten);
    struct stat st {};
    ASSERT_EQ(stat(drive_.Host("page.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }

  // A user denied, a narrower group, and an attribute of the user's own.
  const std::string host = drive_.Host("acl.htm");
  drive_.Write("acl.htm", kOld, 0664);
  ASSERT_EQ(Shell("setfacl -m u:1234:---,g::r-- '" + host +
                  "' && setfattr -n user.origin -v upload '" + host + "' && echo ok"),
            "ok\n");
  const std::string acl = Shell("getfacl -cp '" + host + "'");
  ASSERT_NE(acl.find("user:1234:---"), std::string::npos);
  EXPECT_EQ(Compress("acl.htm").outcome, CompressOutcome::Rewritten);
  EXPECT_EQ(drive_.Read("acl.htm"), kNew);
  EXPECT_EQ(Shell("getfacl -cp '" + host + "'"), acl);
  char value[16] = {};
  EXPECT_EQ(getxattr(host.c_str(), "user.origin", value, sizeof value), 6);
  EXPECT_STREQ(value, "upload");
  // The temporary's own marker does not come along.
  EXPECT_LT(getxattr(host.c_str(), "user.trimwell.temporary", nullptr, 0), 0);
}

// The file's chattr flags, or -1 where its file system has none.
int InodeFlagsOf(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC), flags = 0;
  bool got = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) close(fd);
  return got ? flags : -1;
}

// Flags a user sets with chattr stay on the new file. An immutable or
// append-only file is refused before anything is written, and a flag the
// new file does not take (a file system that drops it) stops the rewrite.
TEST_P(RewriteSafetyTest, InodeFlagsAreKeptOrTheFileIsLeftAlone) {
  const std::string host = drive_.Host("page.htm");
  drive_.Write("page.htm", kOld);
  if (InodeFlagsOf(host) < 0) GTEST_SKIP() << "the test folder's file system has no inode flags";
  const struct {
    char letter;
    int flag;
  } kept[] = {{'A', FS_NOATIME_FL}, {'c', FS_COMPR_FL}, {'C', FS_NOCOW_FL},  {'d', FS_NODUMP_FL},
              {'s', FS_SECRM_FL},   {'S', FS_SYNC_FL},  {'t', FS_NOTAIL_FL}, {'u', FS_UNRM_FL}};
  int tried = 0;
  for (const auto& c : kept) {
    SCOPED_TRACE(c.letter);
    drive_.Write("page.htm", kOld);
    if (Shell("chattr +" + std::string(1, c.letter) + " '" + host + "' 2>&1 && echo ok") != "ok\n")
      continue;  // this file system does not have it
    ++tried;
    EXPECT_EQ(Compress("page.htm").outcome, CompressOutcome::Rewritten);
    EXPECT_EQ(drive_.Read("page.htm"), kNew);
    EXPECT_EQ(InodeFlagsOf(host) & c.flag, c.flag);
    Shell("chattr -" + std::string(1, c.letter) + " '" + host + "'");
  }
  EXPECT_GT(tried, 0);

  const struct {
    const char* letter;
    const char* error;
  } refused[] = {{"i", "file is immutable (chattr +i)"}, {"a", "file is append-only (chattr +a)"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.letter);
    drive_.Write("page.htm", kOld);
    ASSERT_EQ(Shell(std::string("chattr +") + c.letter + " '" + host + "' && echo ok"), "ok\n");
    CompressResult result = Compress("page.htm");
    Shell(std::string("chattr -") + c.letter + " '" + host + "'");
    EXPECT_EQ(result.outcome, CompressOutcome::NotWritable);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(drive_.Read("page.htm"), kOld);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }

  drive_.Write("page.htm", kOld);
  ASSERT_EQ(Shell("chattr +dA '" + host + "' && echo ok"), "ok\n");
  faults::FailNext(faults::Point::Flags, EOPNOTSUPP);
  CompressResult result = Compress("page.htm");
  EXPECT_EQ(result.outcome, CompressOutcome::ReplaceFailed);
  EXPECT_EQ(result.error, "cannot keep the file's flags (chattr +Ad)");
  EXPECT_EQ(drive_.Read("page.htm"), kOld);
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
  Shell("chattr -dA '" + host + "'");

  // Each kept flag alone, dropped by the file system: each is missed.
  for (const auto& c : kept) {
    SCOPED_TRACE(c.letter);
    drive_.Write("page.htm", kOld);
    if (Shell("chattr +" + std::string(1, c.letter) + " '" + host + "' 2>&1 && echo ok") != "ok\n")
      continue;
    faults::FailNext(faults::Point::Flags, EOPNOTSUPP);
    result = Compress("page.htm");
    Shell("chattr -" + std::string(1, c.letter) + " '" + host + "'");
    EXPECT_EQ(result.outcome, CompressOutcome::ReplaceFailed);
    EXPECT_EQ(result.error,
              "cannot keep the file's flags (chattr +" + std::string(1, c.letter) + ")");
    EXPECT_EQ(drive_.Read("page.htm"), kOld);
    EXPECT_EQ(drive_.List(), Names{"page.htm"});
  }
}

// A user outside the file's group can create a file in that group (the
// folder's set-group-ID bit) but not give it the set-group-ID bit: the
// kernel drops it without a word. The file is then left as it was.
TEST_P(RewriteSafetyTest, MetadataThatCannotBeKeptStopsTheRewrite) {
  constexpr uid_t kUser = 1234;
  constexpr gid_t kGroup = 2345;
  ASSERT_EQ(mkdir(drive_.Host("site").c_str(), 0775), 0);
  ASSERT_EQ(chown(drive_.Host("site").c_str(), kUser, kGroup), 0);
  ASSERT_EQ(chmod(drive_.Host("site").c_str(), 02775), 0);
  drive_.Write("site/page.htm", kOld);
  ASSERT_EQ(chown(drive_.Host("site/page.htm").c_str(), kUser, kGroup), 0);
  ASSERT_EQ(chmod(drive_.Host("site/page.htm").c_str(), 02775), 0);

  int status = InChild([&] {
    if (setgroups(0, nullptr) != 0 || setresgid(kUser, kUser, kUser) != 0 ||
        setresuid(kUser, kUser, kUser) != 0)
      return 10;
    CompressResult result = Compress("site/page.htm");
    if (result.outcome != CompressOutcome::ReplaceFailed) return 11;
    return result.error.find("set-group-ID") == std::string::npos ? 12 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(drive_.Read("site/page.htm"), kOld);
  struct stat st {};
  ASSERT_EQ(stat(drive_.Host("site/page.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 02775u);
  EXPECT_EQ(drive_.List(), Names{"site"});
  EXPECT_EQ(Shell("ls -A '" + drive_.Host("site") + "'"), "page.htm\n");
}

// ---- Groups ----

class RewriteGroupTest : public testing::Test {
 protected:
  void TearDown() override { faults::Clear(); }

  // Reads and stages each named file with its compacted text.
  void Stage(const Names& names) {
    for (const std::string& name : names) {
      drive_.Write(name, kOld);
      files_.emplace_back();
      std::string bytes;
      IoError error;
      ASSERT_TRUE(files_.back().Read(drive_.Win(name), bytes, INT64_MAX, error));
      ASSERT_TRUE(files_.back().Stage(kNew, error)) << error.message;
    }
  }
  std::vector<IoError> Commit() {
    platform::RewriteGroup group;
    for (platform::FileRewrite& file : files_) group.Add(file);
    return group.Commit();
  }

  TempDrive drive_;
  std::vector<platform::FileRewrite> files_;
};

// The group's flush fails (a device error): nothing of the group is
// swapped in, each file keeps its old bytes and reports the error, and no
// temporary stays.
TEST_F(RewriteGroupTest, AFailedFlushReplacesNothingOfTheGroup) {
  Stage({"a.htm", "b.htm", "c.htm"});
  faults::FailNext(faults::Point::Flush, EIO);
  for (const IoError& error : Commit()) {
    EXPECT_EQ(error.code, EIO);
    EXPECT_EQ(error.message, "cannot flush to disk: Input/output error");
  }
  for (const char* name : {"a.htm", "b.htm", "c.htm"}) EXPECT_EQ(drive_.Read(name), kOld);
  EXPECT_EQ(drive_.List(), (Names{"a.htm", "b.htm", "c.htm"}));
}

// A program that opens one file of a group for writing while the group is
// in flight keeps that file and its write; the others are replaced.
TEST_F(RewriteGroupTest, AFileWrittenWhileItsGroupIsInFlightIsLeftAlone) {
  Stage({"a.htm", "b.htm", "c.htm"});
  EXPECT_EQ(InChild([&] {
              int fd = open(drive_.Host("b.htm").c_str(), O_WRONLY | O_APPEND);
              return write(fd, "<p>late</p>\n", 12) == 12 ? 0 : 1;
            }),
            0);
  std::vector<IoError> errors = Commit();
  EXPECT_EQ(errors[0].code, 0);
  EXPECT_EQ(errors[1].code, ESTALE);
  EXPECT_EQ(errors[2].code, 0);
  EXPECT_EQ(drive_.Read("a.htm"), kNew);
  EXPECT_EQ(drive_.Read("b.htm"), kOld + "<p>late</p>\n");
  EXPECT_EQ(drive_.Read("c.htm"), kNew);
  EXPECT_EQ(drive_.List(), (Names{"a.htm", "b.htm", "c.htm"}));
}

// ---- Temporaries left by a killed run ----

// The temporary files in the drive's folder.
Names Temporaries(const TempDrive& drive) {
  Names found;
  for (const std::string& name : drive.List())
    if (name.rfind(".trimwell-new-text-", 0) == 0) found.push_back(name);
  return found;
}

// Sweeps the folder of the named files of the drive, as a run over them does.
std::vector<platform::LeftTemporary> Sweep(const TempDrive& drive, const Names& names,
                                           bool remove = true) {
  Names paths;
  for (const std::string& name : names) paths.push_back(drive.Win(name));
  return platform::SweepStaleTemporaries(paths, PossibleCompactions, remove);
}

// Stages `page.htm` and keeps the process (with its temporary) alive until
// released; the process then ends without a word, as a killed run would.
std::function<bool()> StageAndHold(const TempDrive& drive) {
  return [&drive] {
    static platform::FileRewrite file;
    std::string bytes;
    IoError error;
    return file.Read(drive.Win("page.htm"), bytes, INT64_MAX, error) && file.Stage(kNew, error);
  };
}

TEST_F(RewriteGroupTest, OnlyOurOwnUnheldTemporariesAreRemoved) {
  drive_.Write("page.htm", kOld);
  Names kept;
  {
    // A run in flight holds its temporary: it stays, and is not told.
    SecondProcess run(StageAndHold(drive_), [] { _exit(0); });
    ASSERT_TRUE(run.ready());
    kept = Temporaries(drive_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(Sweep(drive_, {"page.htm"}).empty());
    EXPECT_EQ(Temporaries(drive_), kept);
  }
  // That run ended without cleaning up. Beside it: a copy of its temporary,
  // marker and all (not provably ours: the marker names another file), and a
  // file under such a name that we never marked (the old text of a file
  // taken off its name when a run was killed looks like this).
  const std::string copy = ".trimwell-new-text-0000000001.tmp";
  const std::string unmarked = ".trimwell-new-text-0000000002.tmp";
  ASSERT_EQ(Shell("cp --preserve=xattr '" + drive_.Host(kept[0]) + "' '" + drive_.Host(copy) +
                  "' && echo ok"),
            "ok\n");
  drive_.Write(unmarked, kOld);
  // Each folder is swept once, however many files of the run it holds.
  drive_.Write("other.htm", kOld);
  std::vector<platform::LeftTemporary> left = Sweep(drive_, {"page.htm", "other.htm"});
  EXPECT_EQ(Temporaries(drive_), (Names{copy, unmarked}));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].name, copy);
  EXPECT_EQ(left[1].name, unmarked);
  EXPECT_NE(left[1].why.find("may hold a file's old text"), std::string::npos) << left[1].why;
  EXPECT_TRUE(left[1].stays);
  EXPECT_EQ(drive_.Read(unmarked), kOld);
  EXPECT_EQ(drive_.Read("page.htm"), kOld);
}

// A temporary of ours that has got a second name (a hard link made to it)
// holds what that name holds: both names stay, and it is told.
TEST_F(RewriteGroupTest, AMarkedTemporaryWithASecondNameStays) {
  drive_.Write("page.htm", kOld);
  {
    SecondProcess run(StageAndHold(drive_), [] { _exit(0); });
    ASSERT_TRUE(run.ready());
  }
  Names left = Temporaries(drive_);
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(link(drive_.Host(left[0]).c_str(), drive_.Host("kept.htm").c_str()), 0);
  std::vector<platform::LeftTemporary> told = Sweep(drive_, {"page.htm"});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].name, left[0]);
  EXPECT_NE(told[0].why.find("it has another name too"), std::string::npos) << told[0].why;
  EXPECT_TRUE(told[0].stays);
  EXPECT_EQ(drive_.List(), (Names{left[0], "kept.htm", "page.htm"}));
  EXPECT_EQ(drive_.Read("kept.htm"), kNew);
}

// A name like a temporary's that is no regular file is never followed nor
// removed, and is told with what it is.
TEST_F(RewriteGroupTest, NamesThatAreNoRegularFilesAreToldWhatTheyAre) {
  drive_.Write("page.htm", kNew);
  const std::string link = ".trimwell-new-text-0000000001.tmp",
                    pipe = ".trimwell-new-text-0000000002.tmp",
                    folder = ".trimwell-new-text-0000000003.tmp";
  ASSERT_EQ(symlink("page.htm", drive_.Host(link).c_str()), 0);
  ASSERT_EQ(mkfifo(drive_.Host(pipe).c_str(), 0644), 0);
  ASSERT_EQ(mkdir(drive_.Host(folder).c_str(), 0755), 0);
  std::vector<platform::LeftTemporary> left = Sweep(drive_, {"page.htm"});
  ASSERT_EQ(left.size(), 3u);
  const char* kinds[] = {"a symbolic link", "a named pipe", "a folder"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(left[i].why, std::string("left as it is: ") + kinds[i] +
                               " under the name of a temporary file of Trimwell; look at it "
                               "and remove it yourself");
    EXPECT_TRUE(left[i].stays);
  }
  EXPECT_EQ(Temporaries(drive_), (Names{link, pipe, folder}));
}

// A file's old text, swapped out and left, goes once a file beside it holds
// its compaction; another program's open for writing keeps it.
TEST_F(RewriteGroupTest, AnOldTextGoesWhenItsCompactionIsBesideIt) {
  const std::string old = ".trimwell-new-text-0000000001.tmp";
  drive_.Write("page.htm", kNew);
  drive_.Write(old, kOld);
  {
    SecondProcess writer([&] { return open(drive_.Host(old).c_str(), O_WRONLY) >= 0; });
    ASSERT_TRUE(writer.ready());
    std::vector<platform::LeftTemporary> left = Sweep(drive_, {"page.htm"});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].why.find("another program has open for writing"), std::string::npos)
        << left[0].why;
  }
  // A file beside it whose bytes are as many as the compaction's, but
  // other ones, holds no compaction of it: it stays.
  const std::string sameSize = "<p>new</p>\r\n<p>text</p>\r\n";
  ASSERT_EQ(sameSize.size(), kNew.size());
  drive_.Write("page.htm", sameSize);
  ASSERT_EQ(Sweep(drive_, {"page.htm"}).size(), 1u);
  EXPECT_EQ(drive_.Read(old), kOld);
  drive_.Write("page.htm", kNew);
  // Told, not removed, by a sweep that only looks; then removed.
  std::vector<platform::LeftTemporary> left = Sweep(drive_, {"page.htm"}, false);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].stays);
  EXPECT_EQ(left[0].why,
            "would be removed by a run that writes: it holds the old text of a file, and "
            "page.htm holds that text compacted");
  EXPECT_TRUE(Sweep(drive_, {"page.htm"}).empty());
  EXPECT_EQ(drive_.List(), Names{"page.htm"});
}

// A file of the run named through a link stands where the link leads: the
// folder of its target is swept, also when the link's own folder holds
// other files of the run, which that folder's one walk places.
TEST_F(RewriteGroupTest, AFileNamedThroughALinkIsSweptWhereTheLinkLeads) {
  const std::string old = ".trimwell-new-text-0000000001.tmp";
  ASSERT_EQ(mkdir(drive_.Host("b").c_str(), 0755), 0);
  drive_.Write("b/page.htm", kNew);
  drive_.Write("b/" + old, kOld);
  drive_.Write("a.htm", kNew);
  drive_.Write("c.htm", kNew);
  ASSERT_EQ(symlink("b/page.htm", drive_.Host("linked.htm").c_str()), 0);
  EXPECT_TRUE(Sweep(drive_, {"a.htm", "linked.htm", "c.htm"}).empty());
  EXPECT_FALSE(std::filesystem::exists(drive_.Host("b/" + old)));
}

// Files named through a link on their way stand where the link rule lets the
// link lead: through root's link, in its target; through another user's link
// to root's folder, nowhere. Either way the folder, which holds another file
// of the run, is swept, and its old text goes.
TEST_F(RewriteGroupTest, FilesNamedThroughALinkOnTheirWayStandWhereTheLinkRuleLetsThemBe) {
  const std::string old = ".trimwell-new-text-0000000001.tmp";
  for (uid_t linkOwner : {uid_t{0}, test::kNobody}) {
    SCOPED_TRACE(linkOwner);
    ASSERT_EQ(mkdir(drive_.Host("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(drive_.Host("real/sub").c_str(), 0755), 0);
    for (const char* name : {"real/sub/a.htm", "real/sub/b.htm", "real/sub/c.htm"})
      drive_.Write(name, kNew);
    drive_.Write("real/sub/" + old, kOld);
    ASSERT_EQ(symlink("real", drive_.Host("linked").c_str()), 0);
    ASSERT_EQ(lchown(drive_.Host("linked").c_str(), linkOwner, linkOwner), 0);
    EXPECT_TRUE(Sweep(drive_, {"linked/sub/a.htm", "linked/sub/b.htm", "real/sub/c.htm"}).empty());
    EXPECT_FALSE(std::filesystem::exists(drive_.Host("real/sub/" + old)));
    std::filesystem::remove_all(drive_.Host("real"));
    std::filesystem::remove(drive_.Host("linked"));
  }
}

// A file system that keeps no extended attributes (ramfs) cannot mark a
// temporary as ours: a rewrite still works, but a temporary that a killed
// run left stays, and is told.
TEST_F(RewriteGroupTest, WithoutExtendedAttributesNoTemporaryIsRemoved) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  ASSERT_EQ(mount("ramfs", drive_.root().c_str(), "ramfs", 0, nullptr), 0);
  Stage({"a.htm"});
  EXPECT_EQ(Commit().front().code, 0);
  EXPECT_EQ(drive_.Read("a.htm"), kNew);

  drive_.Write("page.htm", kOld);
  {
    SecondProcess run(StageAndHold(drive_), [] { _exit(0); });
    ASSERT_TRUE(run.ready());
  }
  Names left = Temporaries(drive_);
  ASSERT_EQ(left.size(), 1u);
  std::vector<platform::LeftTemporary> told = Sweep(drive_, {"page.htm"});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].why.find("keeps no marks"), std::string::npos) << told[0].why;
  EXPECT_EQ(Temporaries(drive_), left);
}

}  // namespace
}  // namespace trimwell
