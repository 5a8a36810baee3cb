// trimwell-cli run as a real process on real files.
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/fuse.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "private_mounts.h"
#include "search_tree.h"
#include "second_user.h"
#include "support/helpers.h"
#include "support/program_run.h"

namespace fs = std::filesystem;
using trimwell::test::Slurp;
using trimwell::test::Spit;

namespace {

using CliRun = trimwell::test::ProgramRun;

// A host path as a Windows-style one on drive C:, the host root.
std::string WindowsStyle(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "C:" + path;
}

// One --verbose line: the sizes before and after, and what happened.
struct VerboseLine {
  int64_t before = -1, after = -1;
  std::string what;
};

// The --verbose lines of a run's output by path; the report's lines are not.
std::map<std::string, VerboseLine> VerboseLines(const std::string& out) {
  std::map<std::string, VerboseLine> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    size_t colon = line.find(": ");
    size_t arrow = line.find(" -> ", colon);
    size_t bytes = line.find(" bytes, ", arrow);
    if (colon == std::string::npos || arrow == std::string::npos || bytes == std::string::npos)
      continue;
    lines[line.substr(0, colon)] = {std::stoll(line.substr(colon + 2, arrow - colon - 2)),
                                    std::stoll(line.substr(arrow + 4, bytes - arrow - 4)),
                                    line.substr(bytes + 8)};
  }
  return lines;
}

// An inode flag (FS_IMMUTABLE_FL, FS_APPEND_FL) set on a file for the life
// of the guard, as chattr sets it; set() is false where the file system has
// no such flags.
class InodeFlag {
 public:
  InodeFlag(const std::string& path, int flag) : fd_(open(path.c_str(), O_RDONLY)), flag_(flag) {
    int flags = 0;
    set_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags |= flag, ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
  }
  ~InodeFlag() {
    int flags = 0;
    if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~flag_;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool set() const { return set_; }

 private:
  int fd_, flag_;
  bool set_ = false;
};

// A FUSE file system served by the test itself over /dev/fuse, holding one
// file, page.html, whose server hangs once the file is opened for reading:
// what follows (its read) blocks as on a hard network mount whose server died. Only inside a
// private mount namespace. Unmounting and closing the device at the end
// ends the connection, and the waiting read with it.
class StuckFuseMount {
 public:
  StuckFuseMount() {
    fuse_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    folder_ = "/tmp/trimwell-stuck-XXXXXX";
    if (fuse_ < 0 || mkdtemp(folder_.data()) == nullptr) {
      skip_ = std::string("no /dev/fuse or folder: ") + strerror(errno);
      return;
    }
    std::string options = "fd=" + std::to_string(fuse_) + ",rootmode=40000,user_id=0,group_id=0";
    if (mount("trimwell-stuck", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str())) {
      skip_ = std::string("cannot mount a FUSE file system: ") + strerror(errno);
      return;
    }
    server_ = std::thread([this] { Serve(); });
    // Any client's first close teaches the kernel that this server keeps no
    // flush (ENOSYS). Without that, the process's very exit would send one
    // to the hung server and wait on it, which no program can avoid.
    int fd = open(file().c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
  ~StuckFuseMount() {
    Abort();
    rmdir(folder_.c_str());
  }
  // Ends the connection: a read waiting on it fails.
  void Abort() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    umount2(folder_.c_str(), MNT_DETACH);
    if (fuse_ >= 0) close(fuse_);
    fuse_ = -1;
  }
  StuckFuseMount(const StuckFuseMount&) = delete;
  StuckFuseMount& operator=(const StuckFuseMount&) = delete;

  const std::string& skip() const { return skip_; }
  std::string file() const { return folder_ + "/page.html"; }
  // True once the file was opened for reading, after which the server reads
  // no more requests: they wait in the kernel, killably.
  bool hung() const { return hung_; }
  // Serves again, until the next open for reading.
  void Resume() { hung_ = false; }

 private:
  static constexpr uint64_t kFile = 2;

  void Serve() {
    std::vector<char> buf(1 << 20);
    pollfd request{fuse_, POLLIN, 0};
    while (!stop_) {
      if (poll(&request, 1, 50) <= 0 || hung_) continue;
      ssize_t n = read(fuse_, buf.data(), buf.size());
      if (n < 0 && errno != EINTR && errno != EAGAIN) return;
      if (n <= 0) continue;
      auto* in = reinterpret_cast<fuse_in_header*>(buf.data());
      const char* arg = buf.data() + sizeof(fuse_in_header);
      switch (in->opcode) {
        case FUSE_INIT: {
          fuse_init_out out{};
          out.major = FUSE_KERNEL_VERSION;
          out.minor = std::min<uint32_t>(reinterpret_cast<const fuse_init_in*>(arg)->minor,
                                         FUSE_KERNEL_MINOR_VERSION);
          out.max_readahead = 65536;
          out.max_write = 4096;
          out.max_background = 16;
          out.congestion_threshold = 12;
          out.time_gran = 1;
          Reply(in->unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_LOOKUP: {
          if (std::string(arg) != "page.html") {
            Reply(in->unique, -ENOENT);
            break;
          }
          fuse_entry_out out{};
          out.nodeid = kFile;
          out.attr = Attributes(kFile);
          Reply(in->unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_GETATTR: {
          fuse_attr_out out{};
          out.attr = Attributes(in->nodeid);
          Reply(in->unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
          fuse_open_out out{};
          out.fh = 1;
          // Reads go to the server as a network file system's do, and wait
          // for it killably; a read ahead into the page cache would wait
          // uninterruptibly, which nothing but the end of the connection ends.
          if (in->opcode == FUSE_OPEN) out.open_flags = FOPEN_DIRECT_IO;
          Reply(in->unique, 0, &out, sizeof out);
          // Opened for reading, as for the compaction: the server hangs.
          auto* open = reinterpret_cast<const fuse_open_in*>(arg);
          if (in->opcode == FUSE_OPEN && (open->flags & O_ACCMODE) == O_RDONLY) hung_ = true;
          break;
        }
        case FUSE_STATFS: {
          fuse_statfs_out out{};
          out.st.bsize = 4096;
          out.st.namelen = 255;
          Reply(in->unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_READDIR:  // an empty folder
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
          Reply(in->unique, 0);
          break;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
          break;  // no answer expected
        default:
          Reply(in->unique, -ENOSYS);
      }
    }
  }

  fuse_attr Attributes(uint64_t node) const {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = node == kFile ? S_IFREG | 0644 : S_IFDIR | 0755;
    attr.nlink = node == kFile ? 1 : 2;
    attr.size = node == kFile ? 100 : 0;
    attr.blksize = 4096;
    return attr;
  }

  void Reply(uint64_t unique, int error, const void* body = nullptr, size_t size = 0) {
    std::vector<char> out(sizeof(fuse_out_header) + size);
    fuse_out_header header{static_cast<uint32_t>(out.size()), error, unique};
    std::memcpy(out.data(), &header, sizeof header);
    if (size) std::memcpy(out.data() + sizeof header, body, size);
    if (write(fuse_, out.data(), out.size()) < 0) return;  // the mount went away
  }

  int fuse_ = -1;
  std::string folder_, skip_;
  std::thread server_;
  std::atomic<bool> hung_{false}, stop_{false};
};

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/trimwell-cli-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the CLI on a terminal (standard input, output and error), and
  // returns what it printed there.
  CliRun OnTerminal(std::vector<std::string> args) {
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) Exec(args);
    CliRun run;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
      run.out.append(buf, static_cast<size_t>(n));
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  [[noreturn]] static void Exec(std::vector<std::string>& args) {
    trimwell::test::ExecProgram(TRIMWELL_CLI, args);
  }

  // Runs the CLI with standard input from /dev/null (not a terminal), or
  // from a file holding input_ when it is set, under
  // the resource `limit` given (RLIMIT_NOFILE, say) when it is not -1.
  CliRun Cli(std::vector<std::string> args, int limit = -1, rlim_t value = 0) {
    trimwell::test::ProgramSetup setup;
    setup.out = dir_ / ".out";
    setup.err = dir_ / ".err";
    if (input_) {
      setup.input = dir_ / ".in";
      Spit(setup.input, *input_);
    }
    setup.inChild = [&] {
      struct rlimit to {
        value, value
      };
      if (limit >= 0 && setrlimit(limit, &to) != 0) _exit(126);
      if (timeLimit_ > 0) alarm(timeLimit_);  // a runaway run ends by SIGALRM
    };
    return trimwell::test::RunProgram(TRIMWELL_CLI, std::move(args), setup);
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
  unsigned timeLimit_ = 0;            // seconds a Cli run may take; 0 for no limit
  std::optional<std::string> input_;  // a Cli run's standard input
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

// A line per file in list order after the run, then the report; one worker
// and several give the same lines.
TEST_F(CliTest, VerboseTellsWhatHappenedToEachFile) {
  for (std::string jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    std::string loose = File("loose.html", "   <p>a</p>\n");  // 12 -> 10
    std::string same = File("same.htm", "<b>\r\n");
    std::string empty = File("empty.php", "");
    std::string nul = File("nul.asp", std::string("  a\0b\n", 6));
    std::string missing = (dir_ / "missing.html").string();
    std::string pre = File("pre.html", "<pre>\n      x\n</pre>\n");  // 21 -> 18
    CliRun run = Cli({"--yes", "--verbose", jobs, loose, same, empty, nul, missing, pre});
    EXPECT_EQ(run.status, 1);  // the missing file
    EXPECT_EQ(run.out,
              loose + ": 12 -> 10 bytes, rewritten\n" + same +
                  ": 5 -> 5 bytes, not shorter; left as it was\n" + empty +
                  ": 0 -> 0 bytes, skipped: empty\n" + nul +
                  ": 6 -> 6 bytes, skipped: holds a NUL byte (binary or 16-bit text)\n" + missing +
                  ": 0 -> 0 bytes, failed: could not read: No such file or directory\n" + pre +
                  ": 21 -> 18 bytes, rewritten; indentation inside <pre> was lost\n"
                  "Total old size: 44 bytes\nTotal new size: 39 bytes\n"
                  "Compression percentage: 11%\n");
    EXPECT_EQ(Slurp(pre), "<pre>\r\nx\r\n</pre>\r\n");
  }
}

// Files left alone because they cannot be opened for writing (immutable,
// append-only, under another program's read lease), and one too large for
// the memory the run may take: --verbose shows the sizes they have.
TEST_F(CliTest, VerboseShowsTheSizesOfFilesLeftAlone) {
  std::string immutable = File("immutable.html", "   <p>immutable</p>\n\n\n\n\n");          // 24
  std::string appendOnly = File("append.html", "   <p>append only</p>\n\n\n\n\n\n\n\n\n");  // 30
  std::string leased = File("leased.html", "   <p>leased</p>\n\n");                         // 18
  InodeFlag immutableFlag(immutable, FS_IMMUTABLE_FL), appendFlag(appendOnly, FS_APPEND_FL);
  if (!immutableFlag.set() || !appendFlag.set()) GTEST_SKIP() << "no inode flags here";
  // A second process holds a read lease, and ignores the signal that asks it
  // to give the lease up.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    close(release[1]);
    signal(SIGIO, SIG_IGN);
    int fd = open(leased.c_str(), O_RDONLY);
    char ok = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
    char c;
    _exit(write(ready[1], &ok, 1) == 1 && read(release[0], &c, 1) >= 0 ? 0 : 1);
  }
  close(ready[1]);
  close(release[0]);
  char ok = 'n';
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  CliRun run = Cli({"--yes", "--verbose", immutable, appendOnly, leased});
  close(release[1]);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  EXPECT_EQ(run.status, 1);
  std::map<std::string, VerboseLine> lines = VerboseLines(run.out);
  for (auto [path, size] : {std::pair{immutable, 24}, {appendOnly, 30}, {leased, 18}}) {
    EXPECT_EQ(lines[path].before, size) << path << ": " << lines[path].what;
    EXPECT_EQ(lines[path].after, size) << path << ": " << lines[path].what;
    EXPECT_EQ(lines[path].what.rfind("failed: could not replace", 0), 0u) << lines[path].what;
  }

  // 256 MiB (a hole: no disk is used) that a run of 128 MiB cannot read.
  std::string large = File("large.html", "");
  fs::resize_file(large, 256 << 20);
  run = Cli({"--yes", "--verbose", large}, RLIMIT_AS, 128 << 20);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            large + ": 268435456 -> 268435456 bytes, failed: could not read: not enough memory");
  EXPECT_NE(run.out.find("Total old size: 268435456 bytes\nTotal new size: 268435456 bytes\n"),
            std::string::npos)
      << run.out;
}

// Short of memory (a small address space, as ulimit -v gives), at any
// point of a run: no abort and no bare system error, but a message naming
// what could not be done, while each file keeps its old or its new bytes.
// No thread to be had is no failure: the run goes on in fewer threads.
TEST_F(CliTest, ShortOfMemoryARunTellsWhatItCouldNotDoAndNeverAborts) {
  const std::string text = std::string(200000, ' ') + "<p>\n";
  for (int i = 0; i < 12; ++i) File("site/f" + std::to_string(i) + ".html", text);
  const std::string site = (dir_ / "site").string();
  for (rlim_t megabytes = 12; megabytes <= 64; megabytes += 4) {
    for (const char* mode : {"--dry-run", "--yes"}) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB " + mode);
      CliRun run = Cli({mode, site}, RLIMIT_AS, megabytes << 20);
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
      std::istringstream lines(run.err);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("trimwell-cli: ", 0), 0u) << line;
        EXPECT_EQ(line.find("Resource temporarily unavailable"), std::string::npos) << line;
        EXPECT_EQ(line.find("bad_alloc"), std::string::npos) << line;
      }
      for (int i = 0; i < 12; ++i) {
        std::string bytes = Slurp(dir_ / ("site/f" + std::to_string(i) + ".html"));
        EXPECT_TRUE(bytes == text || bytes == "<p>\r\n") << i;
      }
    }
  }
}

TEST_F(CliTest, KeepPreKeepsTheLinesOfBlocksAndADryRunWarnsWithoutIt) {
  const std::string page =
      "<body>\n        <pre>\n  int x;\n\n  }\n    </pre>\n        <p>end</p>\n</body>\n";
  std::string p = File("page.html", page);
  CliRun dry = Cli({"--dry-run", p});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, "trimwell-cli: " + p +
                         ": indentation inside <pre> will be lost (--keep-pre keeps it)\n"
                         "trimwell-cli: dry run: no file was changed.\n");
  dry = Cli({"--dry-run", "--keep-pre", p});
  EXPECT_EQ(dry.err, "trimwell-cli: dry run: no file was changed.\n");
  EXPECT_EQ(Slurp(p), page);

  CliRun run = Cli({"--yes", "--keep-pre", p});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(p),
            "<body>\r\n<pre>\r\n  int x;\r\n\r\n  }\r\n    </pre>\r\n<p>end</p>\r\n</body>\r\n");

  // A PHP string and a JavaScript file (by its name) keep their lines.
  std::string php = File("mail.php", "<?php\n    $m = 'Dear,\n\n    x';\n");
  EXPECT_EQ(Cli({"--dry-run", php}).err,
            "trimwell-cli: " + php +
                ": whitespace inside a multi-line PHP string will be lost (--keep-pre keeps it)\n"
                "trimwell-cli: dry run: no file was changed.\n");
  std::string js = File("t.js", "  const t = `a\n\n    b`;\n");
  EXPECT_EQ(Cli({"--yes", "--keep-meaning", "--any-name", php, js}).status, 0);
  EXPECT_EQ(Slurp(php), "<?php\r\n$m = 'Dear,\n\n    x';\r\n");
  EXPECT_EQ(Slurp(js), "const t = `a\n\n    b`;\r\n");
}

// A real run without --keep-pre counts, in one line after the report, the
// files rewritten that lost whitespace that is content (inside blocks, PHP
// strings, after ?>); a file with a block that loses nothing, or that is
// not rewritten, is not counted.
TEST_F(CliTest, ARealRunCountsTheFilesThatLostIndentationInsideBlocks) {
  const std::string lost =
      "trimwell-cli: 4 files lost whitespace that is content (inside <pre>, <textarea>, "
      "heredocs or multi-line PHP and JavaScript strings, or printed after ?>); --keep-pre "
      "keeps it\n";
  for (std::string jobs : {"--jobs=1", "--jobs=3"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> files = {
        File("pre.html", "  <pre>\n    x\n</pre>\n"),
        File("area.php", "<textarea>\n\n</textarea>\n    <p>\n"),
        File("mail.php", "<?php\n    $m = 'Dear,\n\n    x';\n"),
        File("menu.php", "<?php if ($a) { ?>\n    <a>x</a> |\n<?php } ?>\n"),
        File("intact.html", "    <pre>\nx\n</pre>\n"),
        File("not-shorter.html", "<pre>\n x\n</pre>\n"),
        File("plain.html", "    <p>\n"),
    };
    std::vector<std::string> args = {"--yes", jobs};
    args.insert(args.end(), files.begin(), files.end());
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, lost);
    EXPECT_EQ(Slurp(files[0]), "<pre>\r\nx\r\n</pre>\r\n");
  }
  std::string pre = File("again.html", "  <pre>\n    x\n</pre>\n");
  EXPECT_EQ(Cli({"--yes", "--quiet", pre}).err, "");
  pre = File("again.html", "      <pre>\n    x\n</pre>\n");
  EXPECT_EQ(Cli({"--yes", "--keep-pre", pre}).err, "");
  EXPECT_EQ(Slurp(pre), "<pre>\r\n    x\r\n</pre>\r\n");
}

TEST_F(CliTest, CheckListsWhatWouldBeRewrittenAndExitsAsDiffDoes) {
  std::string compact = File("compact.html", "<p>\r\n");
  std::string loose = File("loose.html", "    <p>\n");
  std::string pre = File("pre.html", "<pre>\r\n    x\r\n</pre>\r\n");
  std::string missing = (dir_ / "missing.html").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{compact}, 0, ""},
      {{loose, compact, pre}, 1, loose + "\n" + pre + "\n"},
      {{"--keep-pre", pre, compact}, 0, ""},
      {{"--quiet", loose}, 1, ""},
      {{loose, missing}, 2, loose + "\n"},
      {{"--no-recurse", "--mask", "*.html", dir_.string()}, 1, loose + "\n" + pre + "\n"},
  };
  for (Case& c : cases) {
    // No --yes and no terminal: --check writes nothing, so it asks nothing.
    c.args.insert(c.args.begin(), "--check");
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.out, c.out) << testing::PrintToString(c.args);
  }
  EXPECT_EQ(Slurp(loose), "    <p>\n");
  EXPECT_EQ(Slurp(pre), "<pre>\r\n    x\r\n</pre>\r\n");
}

// --line-ends decides how rewritten lines end, and so what the length test,
// --check, --dry-run and the report count.
TEST_F(CliTest, LineEndsChooseHowRewrittenLinesEnd) {
  const std::string crlfPage = "<ul>\r\n  <li>a</li>\r\n</ul>\r\n";  // 27 bytes
  const std::string lfPage = "  <p>\n<b>\n<i>\n";                    // 14: 15 in CR LF
  struct Case {
    std::vector<std::string> args;
    std::string crlfAfter, lfAfter;
    int newSize;  // the report's total of both
  } cases[] = {
      {{}, "<ul>\r\n<li>a</li>\r\n</ul>\r\n", lfPage, 25 + 14},
      {{"--line-ends=crlf"}, "<ul>\r\n<li>a</li>\r\n</ul>\r\n", lfPage, 25 + 14},
      {{"--line-ends=lf"}, "<ul>\n<li>a</li>\n</ul>\n", "<p>\n<b>\n<i>\n", 22 + 12},
      {{"--line-ends", "keep"}, "<ul>\r\n<li>a</li>\r\n</ul>\r\n", "<p>\n<b>\n<i>\n", 25 + 12},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string a = File("a.html", crlfPage), b = File("b.html", lfPage);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {a, b});
    std::string wouldRewrite = a + "\n" + (c.lfAfter != lfPage ? b + "\n" : "");

    args.insert(args.begin(), "--check");
    CliRun check = Cli(args);
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.out, wouldRewrite);
    args[0] = "--dry-run";
    CliRun dry = Cli(args);
    EXPECT_NE(dry.out.find("Total new size: " + std::to_string(c.newSize) + " bytes\n"),
              std::string::npos)
        << dry.out;
    EXPECT_EQ(Slurp(a), crlfPage);
    EXPECT_EQ(Slurp(b), lfPage);

    args[0] = "--yes";
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Total new size: " + std::to_string(c.newSize) + " bytes\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Slurp(a), c.crlfAfter);
    EXPECT_EQ(Slurp(b), c.lfAfter);
  }
}

// A script gets LF line ends where CR LF would be written: with a CR after
// its interpreter's name it would no longer run.
TEST_F(CliTest, ACompactedScriptStillRuns) {
  const std::string script = "#!/bin/sh\n  echo ran\n\n  exit 3\n";
  for (const char* lineEnds : {"--line-ends=crlf", "--line-ends=keep", "--line-ends=lf"}) {
    SCOPED_TRACE(lineEnds);
    std::string tool = File("tool.php", script);
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    CliRun run = Cli({"--yes", lineEnds, tool});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(tool), "#!/bin/sh\necho ran\nexit 3\n");
    FILE* out = popen(tool.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char said[16] = {};
    size_t got = fread(said, 1, sizeof said - 1, out);
    EXPECT_EQ(std::string(said, got), "ran\n");
    int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  }
}

// A temporary that a killed run with --line-ends=lf left is known as the old
// text of the file beside it by any later run.
TEST_F(CliTest, ALeftoverOfAnotherLineEndChoiceIsRecognised) {
  std::string page = File("left/page.html", "<p>x</p>\n");
  std::string temp = File("left/.trimwell-new-text-0000000007.tmp", "  <p>x</p>\n\n");
  CliRun run = Cli({"--yes", page});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(temp)) << run.err;
  EXPECT_EQ(Slurp(page), "<p>x</p>\n");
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
      {{"--list0"}, 2},
      {{"--yes", "--list0", "/nonexistent/files.list"}, 2},
      {{"--yes", "--list", "/nonexistent/files.list"}, 2},
      {{"--help"}, 0},
      {{"--version"}, 0},
      {{"--mask"}, 2},
      {{"--jobs"}, 2},
      {{"--jobs", "0", "x"}, 2},
      {{"--jobs=many", "x"}, 2},
      {{"-0", "x"}, 2},  // goes with --list-only
      {{"--drives", "x"}, 2},
      {{"--verbose", "--quiet", "x"}, 2},
      {{"--check", "--verbose", "x"}, 2},
      {{"--check", "--list-only", "x"}, 2},
      {{"--line-ends"}, 2},
      {{"--line-ends=cr", "x"}, 2},
      {{"--line-ends", "LF", "x"}, 2},
      {{"-", "x"}, 2},  // standard input is the only path
      {{"--list", "x", "-"}, 2},
      {{"--list", "-", "--list0", "-", "x"}, 2},  // read once
      {{"--diff", "-"}, 2},
      {{"--list-only", "-"}, 2},
      {{"--dry-run", "-"}, 2},
      {{"--stdin-name", "a.php", "x"}, 2},  // goes with -
      {{"--stdin-name"}, 2},
      {{"--exclude"}, 2},
      {{"--exclude", "", "x"}, 2},
      {{"--exclude", "site/old", "x"}, 2},  // one name, not a path
  };
  for (const Case& c : cases) {
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
  }
  EXPECT_EQ(Cli({"--version"}).out, "trimwell-cli 2.01\n");
  // The manual page is made from the help: its usage line and the new flags.
  std::string help = Cli({"--help"}).out;
  EXPECT_EQ(help.rfind("Usage: trimwell-cli [options] PATH...\n", 0), 0u) << help;
  for (const char* flag : {"  --check ", "  -v, --verbose ", "  --keep-pre, --keep-meaning\n",
                           "  --line-ends=", "  --exclude MASK", "  --stdin-name NAME"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

TEST_F(CliTest, ReportsUnreadableAndBinaryFilesOnStandardError) {
  std::string binary = File("b.html", std::string("  a\0b\n", 6));
  std::string missing = (dir_ / "missing.html").string();
  const std::string japanese = "  <p>\n\x1b$B$3$s\x1b(B\n";
  std::string iso2022 = File("j.html", japanese);
  CliRun run = Cli({"--yes", binary, missing, iso2022});
  EXPECT_EQ(run.status, 1);  // the missing file could not be read
  EXPECT_NE(run.err.find("b.html: skipped: holds a NUL byte"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("missing.html: could not read"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("j.html: skipped: holds ISO-2022 escape or shift bytes\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Slurp(binary), std::string("  a\0b\n", 6));
  EXPECT_EQ(Slurp(iso2022), japanese);
}

// Files of the kernel's pseudo file systems are refused before the first
// read: /proc/kmsg would block the run and take the kernel's messages away.
// Also when any name is taken.
TEST_F(CliTest, FilesOfPseudoFileSystemsAreNeverRead) {
  timeLimit_ = 20;
  for (const char* path : {"/proc/kmsg", "/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
    SCOPED_TRACE(path);
    if (access(path, F_OK) != 0) continue;
    CliRun run = Cli({"--yes", "--any-name", path});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "trimwell-cli: " + std::string(path) +
                           ": could not read: a file of a kernel pseudo file system (proc, "
                           "sysfs and the like): not read\n");
  }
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
  EXPECT_EQ(run.err, "trimwell-cli: " + site + "/blog/old.html: skipped: a folder\n");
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
  EXPECT_EQ(run.err, "trimwell-cli: " + site + "/blog/old.html: skipped: a folder\n");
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
    EXPECT_EQ(one.run.status, 1);  // the missing file; the read-only one is skipped
    std::string b = batch.string();
    const std::string says = "trimwell-cli: " + b;
    EXPECT_EQ(one.run.err,
              says + "/hard.php: skipped: has 2 hard links\n" + says +
                  "/missing.html: could not read: No such file or directory\n" + says +
                  "/nul.asp: skipped: holds a NUL byte (binary or 16-bit text)\n" + says +
                  "/readonly.htm: skipped: file is read-only\n" + says +
                  "/hard-link.php: skipped: has 2 hard links\n" + says +
                  "/missing.html: could not read: No such file or directory\n" +
                  (mode == "--dry-run" ? "trimwell-cli: dry run: no file was changed.\n" : ""));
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
  // The answer is typed here, not clicked.
  EXPECT_NE(seen.find("Type y and Enter if you are sure"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("click"), std::string::npos) << seen;
  ASSERT_EQ(write(master, "y\n", 2), 2);
  while (read(master, buf, sizeof buf) > 0) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Slurp(a), "<b>\r\n");
}

// A link planted in a searched folder, to a file or a folder elsewhere
// (another folder here, standing for /etc), is passed over: what it points
// to is left alone, and the count of links says so. The folder named on the
// command line may itself be a link. --follow-links follows them.
TEST_F(CliTest, LinksInASearchedFolderAreNotFollowed) {
  std::string secret = File("etc/secret.html", "  root:x:0:0\n");
  std::string elsewhere = File("elsewhere/page.htm", "  <p>\n");
  std::string a = File("web/a.htm", "  <a>\n");
  fs::create_symlink(secret, dir_ / "web/about.html");
  fs::create_symlink(dir_ / "elsewhere", dir_ / "web/linked");
  fs::create_symlink(dir_ / "web", dir_ / "weblink");
  std::string web = (dir_ / "web").string(), weblink = (dir_ / "weblink").string();
  const std::string count =
      "trimwell-cli: passed over 2 symbolic links; --follow-links follows them\n";

  CliRun run = Cli({"--yes", web});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, count);
  EXPECT_EQ(Slurp(a), "<a>\r\n");
  EXPECT_EQ(Slurp(secret), "  root:x:0:0\n");
  EXPECT_EQ(Slurp(elsewhere), "  <p>\n");

  run = Cli({"--list-only", weblink});
  EXPECT_EQ(run.out, weblink + "/a.htm\n");
  EXPECT_EQ(run.err, count);
  run = Cli({"--list-only", "--follow-links", web});
  EXPECT_EQ(run.out, web + "/a.htm\n" + web + "/about.html\n" + web + "/linked/page.htm\n");
  EXPECT_EQ(run.err, "");
}

// --follow-links through a link to /proc does not walk /proc/<pid>/cwd and
// root into the whole machine: the run finishes, lists nothing from /proc
// and says why the link was skipped, without failing.
TEST_F(CliTest, FollowedLinksNeverLeadIntoKernelFileSystems) {
  std::string a = File("site/a.htm", "  <a>\n");
  fs::create_symlink("/proc", dir_ / "site/proc");
  std::string site = (dir_ / "site").string();
  timeLimit_ = 300;
  CliRun run = Cli({"--list-only", "--follow-links", site});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, a + "\n");
  EXPECT_EQ(run.err, "trimwell-cli: " + site +
                         "/proc: skipped: a kernel interface file system, never searched\n");
}

// A link through one of /proc's magic links (here our own process's root)
// leads anywhere on the machine: it is never followed, also when it is ours,
// and is named; a followed link to a kernel file is not listed. A path named
// through such a link is refused, naming both links. Only --list-only: a
// test never writes where such a link could lead.
TEST_F(CliTest, MagicLinksOfProcAreNeverFollowed) {
  std::string a = File("site/a.htm", "  <a>\n");
  fs::create_symlink("/proc/self/root/etc", dir_ / "site/etc");
  fs::create_symlink("/proc/self/status", dir_ / "site/status.htm");
  const std::string site = (dir_ / "site").string();
  const std::string kMagic =
      "a link of the kernel's /proc into a process (its root, cwd or open files)";
  CliRun run = Cli({"--list-only", "--follow-links", site});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, a + "\n");
  EXPECT_EQ(run.err, "trimwell-cli: " + site +
                         "/status.htm: skipped: a file of a kernel interface file system, never "
                         "read\ntrimwell-cli: " +
                         site + "/etc: could not search: the symbolic link leads through " +
                         kMagic + ", never followed\n");

  for (const std::vector<std::string>& named :
       {std::vector<std::string>{"--list-only", "--any-name", site + "/etc/hostname"},
        std::vector<std::string>{"--yes", "--any-name", site + "/etc/hostname"},
        std::vector<std::string>{"--list-only", site + "/etc/"}}) {
    SCOPED_TRACE(named.back());
    run = Cli(named);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "trimwell-cli: " + named.back() + ": could not read: the symbolic link \"" +
                           site + "/etc\" leads through \"/proc/self/root\", " + kMagic +
                           ": not followed\n");
  }
  run = Cli({"--list-only", site + "/status.htm"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "trimwell-cli: " + site +
                         "/status.htm: could not read: a file of a kernel pseudo file system "
                         "(proc, sysfs and the like): not read\n");
}

// The inotify events IN_CLOSE_WRITE that `run` causes on the files of
// `folder` (named files only: the metadata probe's unnamed file is not one).
std::vector<std::string> ClosedAfterWriting(const fs::path& folder,
                                            const std::function<void()>& run) {
  int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  std::vector<std::string> names;
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE) < 0) {
    ADD_FAILURE() << "no inotify watch: " << strerror(errno);
    return names;
  }
  run();
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
    for (char* at = events; at < events + n;) {
      auto* e = reinterpret_cast<inotify_event*>(at);
      at += sizeof(inotify_event) + e->len;
      if (e->len > 0 && e->name[0] != '#') names.push_back(e->name);
    }
  close(watch);
  return names;
}

// Measuring opens no file for writing: the modes that write nothing open
// nothing for writing (another program's read lease beside them is never
// broken), and a run opens no file it does not rewrite, nor a pipe or a
// read-only file. A run's new text goes to its temporary, never into the
// file.
TEST_F(CliTest, NothingIsOpenedForWritingThatIsNotWritten) {
  std::vector<std::string> files = {File("site/a.html", "  <a>\n"), File("site/b.html", "<b>\r\n"),
                                    File("site/ro.html", "  <ro>\n")};
  fs::permissions(dir_ / "site/ro.html", fs::perms::owner_read);
  ASSERT_EQ(mkfifo((dir_ / "site/pipe.html").c_str(), 0644), 0);
  const std::string site = (dir_ / "site").string();
  for (const char* mode : {"--check", "--dry-run", "--diff", "--list-only", "--yes"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> written = ClosedAfterWriting(dir_ / "site", [&] {
      Cli({mode, "--jobs", "2", site});
    });
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [](const std::string& name) {
                                   return name.rfind(".trimwell-new-text-", 0) == 0;
                                 }),
                  written.end());
    EXPECT_EQ(written, std::vector<std::string>{});
  }
  EXPECT_EQ(Slurp(dir_ / "site/a.html"), "<a>\r\n");
  EXPECT_EQ(Slurp(dir_ / "site/ro.html"), "  <ro>\n");
}

// A link that the rewrite refuses (another user's, to a file she does not
// own) is neither measured nor compacted: its target's size stays out of the
// totals, which count the other file alone.
TEST_F(CliTest, ARefusedLinkAddsNothingToTheTotals) {
  std::string a = File("site/a.html", "  <a>\n");
  File("private/secret.html", std::string(1000, ' ') + "<s>\n");
  fs::create_symlink(dir_ / "private/secret.html", dir_ / "site/theirs.html");
  ASSERT_EQ(
      lchown((dir_ / "site/theirs.html").c_str(), trimwell::test::kNobody, trimwell::test::kNobody),
      0);
  for (const char* mode : {"--yes", "--dry-run"}) {
    SCOPED_TRACE(mode);
    CliRun run = Cli({mode, a, (dir_ / "site/theirs.html").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Total old size: 6 bytes\nTotal new size: 5 bytes\n"), std::string::npos)
        << run.out;
    File("site/a.html", "  <a>\n");
  }
  EXPECT_EQ(Slurp(dir_ / "private/secret.html"), std::string(1000, ' ') + "<s>\n");
}

// A folder is searched as named: ";" does not split it into a folder and
// further masks, "*" and "?" are no wildcards in it, and its length is not
// limited with the masks'. Each decoy is what the old reading searched.
TEST_F(CliTest, AFolderIsSearchedAsNamed) {
  const std::string longName(100, 'l');
  struct Case {
    std::string folder, decoy;
  } cases[] = {
      {"site;old", "old"},
      {"we*rd", "we!rd"},
      {"q?", "qq"},
      {longName + "/" + longName + "/" + longName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string match = File(c.folder + "/a.htm", "  <a>\n");
    std::string decoy = c.decoy.empty() ? "" : File(c.decoy + "/b.htm", "  <b>\n");
    CliRun run = Cli({"--yes", (dir_ / c.folder).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(match), "<a>\r\n");
    if (!decoy.empty()) {
      EXPECT_EQ(Slurp(decoy), "  <b>\n");
    }
  }
}

// With web/link pointing to ../real/sub, web/link/../page.html is
// real/page.html, as cat shows it: on the command line and in a list.
TEST_F(CliTest, HostPathsMeanWhatTheKernelMeans) {
  fs::create_directories(dir_ / "real/sub");
  std::string real = File("real/page.html", "  real\n");
  std::string web = File("web/page.html", "  web\n");
  fs::create_symlink("../real/sub", dir_ / "web/link");
  std::string path = (dir_ / "web/link/../page.html").string();
  std::string list = File("files.list", path + "\n");
  for (std::vector<std::string> args : {std::vector<std::string>{path}, {"--list", list}}) {
    SCOPED_TRACE(args[0]);
    Spit(real, "  real\n");
    args.insert(args.begin(), "--yes");
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(real), "real\r\n");
    EXPECT_EQ(Slurp(web), "  web\n");
  }
}

// As root, in a shared folder (mode 1777): another user's link to root's
// folder refuses a path that goes through it, on the command line and in a
// list, and the message names the link; root's file is left alone. Root's
// own link to the same folder is followed.
TEST_F(CliTest, AnotherUsersLinkInANamedPathIsRefused) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  fs::create_directories(dir_ / "shared");
  fs::permissions(dir_ / "shared", fs::perms::all | fs::perms::sticky_bit);
  std::string secret = File("private/s.html", "  secret\n");
  ASSERT_EQ(chmod((dir_ / "private").c_str(), 0700), 0);
  ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
  std::string link = (dir_ / "shared/dirlink").string();
  ASSERT_EQ(trimwell::test::AsNobody(
                [&] { return symlink((dir_ / "private").c_str(), link.c_str()) == 0 ? 0 : 1; }),
            0);
  std::string list = File("files.list", link + "/s.html\n");
  const std::string refused = "the symbolic link \"" + link + "\"";

  for (std::vector<std::string> args :
       {std::vector<std::string>{link + "/s.html"}, {link + "/."}, {"--list", list}}) {
    SCOPED_TRACE(args.back());
    args.insert(args.begin(), "--yes");
    CliRun run = Cli(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(refused), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(secret), "  secret\n");
  }

  fs::create_symlink(dir_ / "private", dir_ / "shared/rootlink");
  CliRun run = Cli({"--yes", (dir_ / "shared/rootlink/s.html").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(secret), "secret\r\n");
}

// Names that no path of the engine can hold, and paths longer than the
// system takes, are not passed over without a word: each is reported once
// (not once per mask), and the exit status says that not all was done.
TEST_F(CliTest, NamesThatCannotBeSearchedAreReported) {
  trimwell::test::SearchTree tree;
  tree.File("site/ok.htm");
  tree.File("site/a\\b.htm");
  tree.File("site/odd\\dir/x.htm");
  std::string rel = "site";
  while (4094 - tree.Host(rel).size() > 255) rel += "/" + std::string(200, 'd');
  std::string longest = rel + "/" + std::string(4094 - tree.Host(rel).size(), 'f');
  tree.Folder(longest);
  tree.MakeAt(longest, "n.htm", false);

  CliRun run = Cli({"--yes", tree.Host("site")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "trimwell-cli: " + tree.Host("site/a\\b.htm") +
                         ": could not read: the path cannot be named on any drive\n" +
                         "trimwell-cli: " + tree.Host(longest + "/n.htm") +
                         ": could not read: the path is longer than the system takes\n" +
                         "trimwell-cli: " + tree.Host("site/odd\\dir") +
                         ": could not search: the path cannot be named on any drive\n");
  EXPECT_EQ(tree.Read("site/ok.htm"), "<p>\r\n");
}

// A file name can hold any byte. On a terminal, control bytes in the names
// printed are shown as \xHH, so that a name holding ESC ] 0 ; ... BEL can
// neither retitle the window nor clear the screen; piped, paths stay raw.
// C1 controls too, in UTF-8 or as a lone byte (a terminal in an 8-bit mode
// takes 0x9B for ESC [); a UTF-8 character that holds such a byte is none.
TEST_F(CliTest, ControlBytesInNamesAreEscapedOnATerminal) {
  const std::string evil = "a\x1b]0;pwned\x07\x1b[2J.html", c1 = "b\xc2\x9b"
                                                                 "31m.htm";
  const std::string lone =
                        "c\x9b"
                        "32m.htm",
                    utf8 = "d\xc4\x9b.htm";
  std::string raw = File("t/" + evil, "  <a>\n");
  File("t/" + c1, "  <b>\n");
  File("t/" + lone, "<c>\r\n");
  File("t/" + utf8, "<d>\r\n");
  fs::create_hard_link(raw, dir_ / "second-name");  // a check's trouble: told even with --quiet
  std::string t = (dir_ / "t").string();
  const std::string shownEvil = t + "/a\\x1B]0;pwned\\x07\\x1B[2J.html";
  const std::string shownC1 = t + "/b\\xC2\\x9B31m.htm";

  CliRun run = OnTerminal({"--list-only", t});
  EXPECT_EQ(run.out, shownEvil + "\r\n" + shownC1 + "\r\n" + t + "/c\\x9B32m.htm\r\n" + t + "/" +
                         utf8 + "\r\n");  // the terminal ends lines CR LF
  // The headers of a diff: C-quoted, as patch reads them.
  run = OnTerminal({"--diff", t + "/" + c1});
  EXPECT_EQ(run.out.substr(0, run.out.find('\r')), "--- \"" + t + "/b\\302\\23331m.htm\"");
  File("t/" + c1, "<b>\r\n");
  run = OnTerminal({"--check", "--quiet", t});
  EXPECT_EQ(run.out, "trimwell-cli: " + shownEvil + ": skipped: has 2 hard links\r\n");
  EXPECT_EQ(run.status, 2);

  EXPECT_EQ(Cli({"--list-only", t}).out,
            raw + "\n" + t + "/" + c1 + "\n" + t + "/" + lone + "\n" + t + "/" + utf8 + "\n");
}

// -0 ends each path of --list-only with a NUL, so that a name holding a
// line break stays one name.
TEST_F(CliTest, ListOnlyWithNullEndsEachPathWithANul) {
  File("n/a.html", "  x\n");
  File("n/two\nlines.html", "  y\n");
  std::string n = (dir_ / "n").string();
  CliRun run = Cli({"--list-only", "-0", n});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, n + "/a.html" + '\0' + n + "/two\nlines.html" + '\0');
  EXPECT_EQ(Cli({"--list-only", "--null", n}).out, run.out);
}

// A NUL in a --list is reported with its line number and fails the run; the
// line it cuts ("notes" of "notes\0.html") and the lines after it are not
// used, the lines before it are.
TEST_F(CliTest, ANulInAListCutsItAndFailsTheRun) {
  const std::string old = "  x\n";
  std::string list = File("files.list", dir_.string() + "/a.htm\n" + dir_.string() + "/notes" +
                                            '\0' + ".html\n" + dir_.string() + "/b.htm\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // besides the report
  } cases[] = {
      {{"--yes", "--list", list}, 1, ""},
      {{"--check", "--list", list}, 2, dir_.string() + "/a.htm\n"},
      {{"--list-only", "--list", list}, 1, dir_.string() + "/a.htm\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string a = File("a.htm", old), notes = File("notes", old), b = File("b.htm", old);
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(list + ":2: a NUL byte"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(Slurp(a), c.args[0] == "--yes" ? "x\r\n" : old);
    EXPECT_EQ(Slurp(notes), old);
    EXPECT_EQ(Slurp(b), old);
  }
}

// --list0 reads what --list-only -0 writes, names with line breaks too;
// given to --list, the same output fails at its first line and changes nothing.
TEST_F(CliTest, List0ReadsNulSeparatedLists) {
  std::string a = File("n/a.html", "  x\n"), two = File("n/two\nlines.html", "  y\n");
  CliRun listed = Cli({"--list-only", "-0", (dir_ / "n").string()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::string list = File("files.list0", listed.out);

  CliRun run = Cli({"--yes", "--list", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(list + ":1: a NUL byte"), std::string::npos) << run.err;
  EXPECT_EQ(Slurp(a), "  x\n");
  EXPECT_EQ(Slurp(two), "  y\n");

  for (std::vector<std::string> args : {std::vector<std::string>{"--list-only", "--list0", list},
                                        {"--list-only", "--list0=" + list}})
    EXPECT_EQ(Cli(args).out, a + "\n" + two + "\n");
  run = Cli({"--yes", "--list0", list});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(a), "x\r\n");
  EXPECT_EQ(Slurp(two), "y\r\n");
}

// "-" as the only path: standard input compacted to standard output, the
// input as it came when compaction would not shorten it or is refused, a
// refusal failing the run; messages and the report on standard error, no
// question asked, no file touched.
TEST_F(CliTest, StandardInputIsCompactedToStandardOutput) {
  const std::string japanese = "  <p>\n\x1b$B$3$s\x1b(B\n";
  const std::string binary("  a\0b\n", 6);
  const struct {
    std::vector<std::string> args;
    std::string in, out;
    int status;
    std::string err;  // the start of standard error
  } cases[] = {
      // Quiet on every call unless asked: an editor runs it on each save.
      {{"-"}, "   <p>a</p>\n\n\t<p>b</p>\n", "<p>a</p>\r\n<p>b</p>\r\n", 0, ""},
      {{"--quiet", "-"}, "  <p>\n", "<p>\r\n", 0, ""},
      {{"--quiet", "-"}, "<p>\n", "<p>\n", 0, ""},  // CR LF would make it longer
      {{"--quiet", "-"}, "", "", 0, ""},
      {{"--quiet", "--line-ends=lf", "-"}, "  <p>\r\n  <b>\n", "<p>\n<b>\n", 0, ""},
      {{"--quiet", "--line-ends=keep", "-"}, "  <p>\r\n  <b>\n", "<p>\r\n<b>\r\n", 0, ""},
      {{"--keep-pre", "--quiet", "-"},
       "      <pre>\n  a\n\n</pre>\n",
       "<pre>\r\n  a\r\n\r\n</pre>\r\n",
       0,
       ""},
      {{"--quiet", "-"},
       binary,
       binary,
       1,
       "trimwell-cli: standard input: skipped: holds a NUL byte (binary or 16-bit text); passed "
       "through "
       "unchanged\n"},
      {{"--stdin-name", "page.php", "--quiet", "--", "-"},
       japanese,
       japanese,
       1,
       "trimwell-cli: page.php: skipped: holds ISO-2022 escape or shift bytes; passed through "
       "unchanged\n"},
      // The tree's own .editorconfig lies above the test's folder, where a.htm is.
      {{"--verbose", "--no-config", "--stdin-name=a.htm", "-"},
       "  <b>\n",
       "<b>\r\n",
       0,
       "a.htm: 6 -> 5 bytes, rewritten\nTotal old size: 6 bytes\nTotal new size: 5 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    input_ = c.in;
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    }
  }
  EXPECT_EQ(Slurp(dir_ / ".in"), cases[std::size(cases) - 1].in);
}

// "--list -" and "--list0 -" read the list from standard input.
TEST_F(CliTest, ListsAreReadFromStandardInput) {
  for (bool nul : {false, true}) {
    SCOPED_TRACE(nul ? "--list0" : "--list");
    std::string a = File("a.htm", "  x\n"), two = File("two\nlines.html", "  y\n");
    input_ = nul ? a + '\0' + two + '\0' : a + "\n";
    CliRun run = Cli({"--yes", "--quiet", nul ? "--list0" : "--list", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(a), "x\r\n");
    EXPECT_EQ(Slurp(two), nul ? "y\r\n" : "  y\n");
  }
  input_ = File("a.htm", "  x\n") + "\n" + dir_.string() + "/notes" + '\0' + ".html\n";
  CliRun run = Cli({"--list-only", "--list", "-"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, dir_.string() + "/a.htm\n");
  EXPECT_NE(run.err.find("-:2: a NUL byte"), std::string::npos) << run.err;
}

// --exclude passes over files and folders by name in folder searches, not
// the folders and files named on the command line.
TEST_F(CliTest, ExcludedNamesAreLeftOutOfFolderSearches) {
  std::string site = Site();
  File("site/node_modules/lib/x.html", "  x\n");
  File("site/.git/y.htm", "  y\n");
  CliRun run = Cli({"--list-only", site});
  EXPECT_NE(run.out.find("node_modules"), std::string::npos) << run.out;  // none by default
  EXPECT_NE(run.out.find(".git"), std::string::npos) << run.out;
  run = Cli({"--list-only", "--exclude", "node_modules", "--exclude=.GIT", "--exclude", "BLOG",
             "--exclude", "*.php", site, site + "/blog/post.htm"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, site + "/index.html\n" + site + "/sub/x.cfm\n" + site + "/blog/post.htm\n");
}

TEST_F(CliTest, BlankLinesInAListAreSkipped) {
  std::string a = File("a.htm", "  x\n"), b = File("b.htm", "  y\n");
  std::string list = File("files.list", "\n" + a + "\r\n\r\n  \t\n" + b + "\n\n");
  CliRun run = Cli({"--yes", "--list", list});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Slurp(a), "x\r\n");
  EXPECT_EQ(Slurp(b), "y\r\n");
}

// Ctrl-C, SIGTERM and SIGHUP stop the run after the file in hand: no
// temporary file is left, every file holds its old bytes or its compacted
// bytes, what was done is reported, and the exit status is 128 + the
// signal. The signal is sent once the run is under way: its messages fill
// a small pipe that the test reads only so far, so it cannot be finished.
TEST_F(CliTest, ASignalStopsTheRunAfterTheFileInHand) {
  const int kFiles = 300;
  struct Case {
    int signal, status;
    std::string name;
    std::vector<std::string> flags;
  } cases[] = {
      {SIGINT, 130, "SIGINT", {"--jobs", "1"}},
      {SIGTERM, 143, "SIGTERM", {"--jobs", "1"}},
      // Eight workers do not wait for the messages; they may be done with all.
      {SIGHUP, 129, "SIGHUP", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir_ / "run";
    fs::remove_all(folder);
    // Every other file holds a NUL: it is skipped with a message on stderr.
    std::vector<std::string> paths, before, compacted;
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d-", i);
      std::string text =
          i % 2 ? "   <p>" + std::to_string(i) + "</p>\n\n" : std::string("  a\0b\n", 6);
      paths.push_back(File("run/" + std::string(name) + std::string(150, 'x') + ".html", text));
      before.push_back(text);
      compacted.push_back(i % 2 ? "<p>" + std::to_string(i) + "</p>\r\n" : text);
    }

    int err[2];
    ASSERT_EQ(pipe(err), 0);
    ASSERT_EQ(fcntl(err[0], F_SETPIPE_SZ, 4096), 4096) << "the run's messages must overflow it";
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int out = open((dir_ / ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err[1], 2);
      close(err[0]);
      std::vector<std::string> args = c.flags;
      args.insert(args.begin(), "--yes");
      args.push_back(folder.string());
      Exec(args);
    }
    close(err[1]);
    std::string messages;
    char buf[256];
    for (ssize_t n; messages.size() < 2048 && (n = read(err[0], buf, sizeof buf)) > 0;)
      messages.append(buf, static_cast<size_t>(n));
    kill(pid, c.signal);
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
      messages.append(buf, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);

    std::string said = "trimwell-cli: interrupted by " + c.name + " after ";
    size_t at = messages.find(said);
    ASSERT_NE(at, std::string::npos) << messages;
    int done = std::stoi(messages.substr(at + said.size()));
    EXPECT_EQ(messages.substr(at + said.size() + std::to_string(done).size()),
              " of " + std::to_string(kFiles) + " files\n");
    EXPECT_GE(done, 8);  // the messages read came from files done
    int64_t oldTotal = 0, newTotal = 0, changed = 0;
    for (int i = 0; i < kFiles; ++i) {
      std::string now = Slurp(paths[static_cast<size_t>(i)]);
      EXPECT_TRUE(now == before[static_cast<size_t>(i)] || now == compacted[static_cast<size_t>(i)])
          << i;
      changed += now != before[static_cast<size_t>(i)];
      if (i < done) {
        oldTotal += static_cast<int64_t>(before[static_cast<size_t>(i)].size());
        newTotal += static_cast<int64_t>(now.size());
      }
    }
    EXPECT_LE(changed, done);
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find("trimwell"), std::string::npos);
    if (c.flags.empty()) continue;
    // One file after another: the files done are the first ones (the one in
    // hand when the signal came may have been left as it was), and the report
    // adds up exactly those.
    EXPECT_LT(done, kFiles);
    for (int i = 0; i < kFiles; ++i) {
      if (i == done - 1) continue;
      EXPECT_EQ(Slurp(paths[static_cast<size_t>(i)]),
                (i < done ? compacted : before)[static_cast<size_t>(i)])
          << i;
    }
    std::string report = Slurp(dir_ / ".out");
    EXPECT_EQ(report.substr(0, report.find("Compression")),
              "Total old size: " + std::to_string(oldTotal) +
                  " bytes\nTotal new size: " + std::to_string(newTotal) + " bytes\n");
  }
}

// A signal that comes while a commit group is being staged: the files staged
// are left as they were. The run counts as done only the files it did, and
// its report adds up exactly those.
TEST_F(CliTest, AnInterruptedRunCountsTheFilesItDid) {
  constexpr int kFiles = 300;
  const fs::path folder = dir_ / "run";
  std::vector<std::string> paths, before, compacted;
  for (int i = 0; i < kFiles; ++i) {
    std::string text, compact;
    for (int line = 0; line < 1000; ++line) {
      text += "    <p>" + std::to_string(i) + "</p>\n\n";
      compact += "<p>" + std::to_string(i) + "</p>\r\n";
    }
    paths.push_back(File("run/f" + std::to_string(i) + ".html", text));
    before.push_back(text);
    compacted.push_back(compact);
  }
  trimwell::test::ProgramSetup setup;
  setup.out = dir_ / ".out";
  setup.err = dir_ / ".err";
  pid_t pid =
      trimwell::test::StartProgram(TRIMWELL_CLI, {"--yes", "--verbose", folder.string()}, setup);
  // The signal comes once a group was committed (a file is rewritten) and the
  // next one is being staged (a temporary file has a name).
  auto staging = [&] {
    std::error_code error;
    bool rewritten = false;
    for (size_t i = 0; i < paths.size() && !rewritten; ++i)
      rewritten = fs::file_size(paths[i], error) < before[i].size();
    if (!rewritten) return false;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind(".trimwell-new-text-", 0) == 0) return true;
    return false;
  };
  // Looked for without a pause, as the moment is short.
  auto deadline = std::chrono::steady_clock::now() + trimwell::test::kGenerousDeadline;
  while (!staging() && std::chrono::steady_clock::now() < deadline) {
  }
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 130) << "the run ended before the signal";

  std::string err = Slurp(dir_ / ".err"), out = Slurp(dir_ / ".out");
  const std::string said = "trimwell-cli: interrupted by SIGINT after ";
  size_t at = err.find(said);
  ASSERT_NE(at, std::string::npos) << err;
  int counted = std::stoi(err.substr(at + said.size()));
  std::map<std::string, VerboseLine> lines = VerboseLines(out);
  int done = 0, leftAlone = 0;
  int64_t oldTotal = 0, newTotal = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string& path = paths[static_cast<size_t>(i)];
    auto line = lines.find(path);
    bool rewritten = line != lines.end() && line->second.what == "rewritten";
    EXPECT_EQ(Slurp(path), (rewritten ? compacted : before)[static_cast<size_t>(i)]) << path;
    if (line == lines.end()) continue;
    if (line->second.what == "interrupted; left as it was") {
      ++leftAlone;
      continue;
    }
    ++done;
    oldTotal += line->second.before;
    newTotal += line->second.after;
  }
  std::printf("interrupted: %d files done, %d staged and left as they were, %zu not started\n",
              done, leftAlone, kFiles - lines.size());
  EXPECT_EQ(counted, done) << err;
  EXPECT_NE(out.find("Total old size: " + std::to_string(oldTotal) +
                     " bytes\nTotal new size: " + std::to_string(newTotal) + " bytes\n"),
            std::string::npos)
      << out;
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("trimwell"), std::string::npos);
}

// With few descriptors (ulimit -n 10) many files of a run fail, at every
// step of their rewrite. Each is reported as it is: "rewritten" when it holds
// its compacted text, failed when it holds its old text, with its sizes.
TEST_F(CliTest, WithFewDescriptorsEachFileIsReportedAsItIs) {
  constexpr int kFolders = 3, kFiles = 120, kRounds = 4;
  int rewritten = 0, failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove_all(dir_ / "site");
    std::map<std::string, std::pair<std::string, std::string>> texts;  // old, compacted
    for (int i = 0; i < kFolders * kFiles; ++i) {
      std::string n = std::to_string(i);
      texts[File("site/d" + std::to_string(i % kFolders) + "/f" + n + ".html",
                 "   <p>" + n + "</p>\n\n  x\n")] = {"   <p>" + n + "</p>\n\n  x\n",
                                                     "<p>" + n + "</p>\r\nx\r\n"};
    }
    CliRun run = Cli({"--yes", "--verbose", (dir_ / "site").string()}, RLIMIT_NOFILE, 10);
    std::map<std::string, VerboseLine> lines = VerboseLines(run.out);
    EXPECT_EQ(lines.size(), texts.size()) << run.err;
    int failedNow = 0;
    for (const auto& [path, text] : texts) {
      const VerboseLine& line = lines[path];
      std::string now = Slurp(path);
      bool replaced = line.what == "rewritten";
      EXPECT_EQ(now, replaced ? text.second : text.first) << path << ": " << line.what;
      EXPECT_EQ(line.before, static_cast<int64_t>(text.first.size())) << path << ": " << line.what;
      EXPECT_EQ(line.after, static_cast<int64_t>(now.size())) << path << ": " << line.what;
      ++(replaced ? rewritten : failedNow);
    }
    failed += failedNow;
    EXPECT_EQ(run.status, failedNow ? 1 : 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "site"))
      EXPECT_EQ(entry.path().filename().string().find("trimwell"), std::string::npos);
  }
  std::printf("%d runs under ulimit -n 10: %d files rewritten, %d failed and kept\n", kRounds,
              rewritten, failed);
}

// A second process gives a file a second name (a hard link) while the run
// has its new text staged, between the read and the swap: the file must not
// be swapped under one name only. The linker watches the folder for the
// run's temporary files and links the file whose new text it holds.
TEST_F(CliTest, AHardLinkMadeDuringTheRunLeavesBothNamesOnOneVersion) {
  constexpr int kFiles = 200;
  const fs::path run = dir_ / "run", links = dir_ / "links";
  fs::create_directories(links);
  auto name = [](int k) { return "f" + std::to_string(k) + ".html"; };
  for (int k = 0; k < kFiles; ++k) File("run/" + name(k), "   <p>" + std::to_string(k) + "</p>\n");
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, run.c_str(), IN_CREATE), 0);
  int linked[2];
  ASSERT_EQ(pipe(linked), 0);
  pid_t linker = fork();
  if (linker == 0) {
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + n;) {
        auto* e = reinterpret_cast<inotify_event*>(at);
        at += sizeof(inotify_event) + e->len;
        if (e->len == 0 || std::string(e->name).rfind(".trimwell-new-text-", 0) != 0) continue;
        std::string text = Slurp(run / e->name);  // "<p>K</p>\r\n"
        if (text.rfind("<p>", 0) != 0) continue;
        std::string file = name(std::atoi(text.c_str() + 3));
        if (link((run / file).c_str(), (links / file).c_str()) == 0 &&
            write(linked[1], "+", 1) != 1)
          _exit(1);
      }
    }
    _exit(0);
  }
  close(watch);
  close(linked[1]);
  CliRun result = Cli({"--yes", "--jobs", "1", run.string()});
  kill(linker, SIGKILL);
  waitpid(linker, nullptr, 0);
  char buf[kFiles];
  ssize_t made = read(linked[0], buf, sizeof buf);
  close(linked[0]);

  int apart = 0;
  for (int k = 0; k < kFiles; ++k)
    if (fs::exists(links / name(k))) apart += !fs::equivalent(run / name(k), links / name(k));
  std::printf("hard links: %d files, %zd linked while staged, %d left apart\n", kFiles, made,
              apart);
  EXPECT_GT(made, 0) << "no link was made while a file was staged";
  EXPECT_EQ(apart, 0) << result.err;
  for (const auto& entry : fs::directory_iterator(run))
    EXPECT_EQ(entry.path().filename().string().find("trimwell"), std::string::npos);
}

// trimwell-cli killed (SIGKILL, no chance to clean up) at random moments of a
// run over a few hundred files in a handful of folders: every file is its
// old or its compacted bytes, and at most two commit groups of temporaries
// are left. A rerun finishes the job and removes every one of them: its own
// new texts, and the old texts of files caught in their swap, now compacted.
TEST_F(CliTest, KilledAtAnyMomentEveryFileIsOldOrNewAndARerunFinishes) {
  constexpr int kFiles = 300, kRounds = 6;
  const fs::path site = dir_ / "killed";
  std::vector<std::string> paths, before, after;
  auto makeSite = [&] {
    fs::remove_all(site);
    paths.clear();
    before.clear();
    after.clear();
    for (int i = 0; i < kFiles; ++i) {
      std::string text, compacted;
      for (int line = 0; line < 50 + i % 7 * 100; ++line) {
        text += "    <p>" + std::to_string(i) + " " + std::to_string(line) + "</p>\n\n";
        compacted += "<p>" + std::to_string(i) + " " + std::to_string(line) + "</p>\r\n";
      }
      paths.push_back(
          File("killed/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".html", text));
      before.push_back(text);
      after.push_back(compacted);
    }
  };
  auto temporaries = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(site))
      if (entry.path().filename().string().rfind(".trimwell-new-text-", 0) == 0)
        found.push_back(entry.path());
    return found;
  };
  auto start = [&] {
    return trimwell::test::StartProgram(TRIMWELL_CLI, {"--yes", "--quiet", site.string()});
  };

  // How long a whole run takes here: the kills fall within it.
  makeSite();
  auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(start(), &status, 0);
  auto whole =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_EQ(status, 0);

  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < kRounds; ++round) {
    makeSite();
    auto at = std::chrono::microseconds(random() % (whole.count() * 4 / 5 + 1));
    SCOPED_TRACE("killed after " + std::to_string(at.count()) + " of " +
                 std::to_string(whole.count()) + " microseconds");
    pid_t pid = start();
    std::this_thread::sleep_for(at);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    int changed = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
      std::string now = Slurp(paths[i]);
      EXPECT_TRUE(now == before[i] || now == after[i]) << paths[i];
      changed += now == after[i];
    }
    std::vector<fs::path> left = temporaries();
    EXPECT_LE(left.size(), 256u);  // the group committed and the one staged
    std::printf("kill after %lld of %lld us: %d files done, %zu temporaries left\n",
                static_cast<long long>(at.count()), static_cast<long long>(whole.count()), changed,
                left.size());

    CliRun rerun = Cli({"--yes", "--quiet", site.string()});
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_EQ(rerun.err, "");
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Slurp(paths[i]), after[i]) << paths[i];
    EXPECT_EQ(temporaries().size(), 0u);
  }
}

// --list-only tells the leftovers in the folders it searched, also in those
// that list no link: a folder of several files, one of a single file, and
// the folder given.
TEST_F(CliTest, ListOnlyTellsTheLeftoversOfEverySearchedFolder) {
  std::string site = Site();
  const char* const folders[] = {"site", "site/blog", "site/sub"};
  for (const char* folder : folders)
    File(std::string(folder) + "/.trimwell-new-text-0000000007.tmp", "another program's\n");
  CliRun run = Cli({"--list-only", site});
  EXPECT_EQ(run.status, 1) << run.err;
  for (const char* folder : folders) {
    std::string line = (dir_ / folder).string() +
                       "/.trimwell-new-text-0000000007.tmp: left as it is: a temporary file of "
                       "Trimwell";
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
}

// What killed runs left beside the files of a run: old texts swapped out
// (no marker) whose compaction under some option set is what a file beside
// them holds now go with a run that writes; one that another program wrote
// to, a link and a socket under such names stay and are told, and the run
// exits 1 (2 with --check). A run that writes nothing removes nothing and
// tells also what a run that writes would remove.
TEST_F(CliTest, ARunRemovesOnlyRedundantLeftoversAndTellsTheRest) {
  // a.html's old text, and its compaction; b.html's, and its compaction by
  // --keep-pre.
  const std::string oldA = "<body>\n  <pre>\n    x;\n\n  </pre>\n    <p>end</p>\n</body>\n";
  const std::string nowA = "<body>\r\n<pre>\r\nx;\r\n</pre>\r\n<p>end</p>\r\n</body>\r\n";
  const std::string oldB = "<body>\n  <pre>\n    y;\n\n  </pre>\n</body>\n";
  const std::string nowB = "<body>\r\n<pre>\r\n    y;\r\n\r\n  </pre>\r\n</body>\r\n";
  auto temp = [](int n) {
    char name[40];
    std::snprintf(name, sizeof name, "left/.trimwell-new-text-%010d.tmp", n);
    return std::string(name);
  };
  // A killed run without --keep-pre left a.html compacted, one with it
  // b.html; their old texts wait under temporary names. c.html's old text
  // got a line from another program after the swap.
  std::string a = File("left/a.html", nowA), b = File("left/b.html", nowB);
  std::string c = File("left/c.html", "<p>c</p>\r\n");
  File(temp(1), oldA);
  File(temp(2), oldB);
  File(temp(3), "  <p>c</p>\n  <p>written meanwhile</p>\n");
  ASSERT_EQ(symlink("a.html", (dir_ / temp(4)).c_str()), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (dir_ / temp(5)).string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);
  const std::string folder = (dir_ / "left").string() + "/";
  auto told = [&](const CliRun& run, int n, const std::string& why) {
    std::string line = (dir_ / temp(n)).string() + ": " + why;
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  };
  auto tellsWhatStays = [&](const CliRun& run) {
    told(run, 3, "left as it is: a temporary file of Trimwell that may hold a file's old text");
    told(run, 4, "left as it is: a symbolic link under the name of a temporary file of Trimwell");
    told(run, 5, "left as it is: a socket under the name of a temporary file of Trimwell");
  };

  struct Case {
    std::vector<std::string> args;
    int status;
  } looks[] = {{{"--dry-run"}, 1}, {{"--check"}, 2}, {{"--list-only"}, 1}};
  for (Case& look : looks) {
    SCOPED_TRACE(look.args.front());
    look.args.insert(look.args.end(), {"--keep-pre", folder});
    CliRun run = Cli(look.args);
    EXPECT_EQ(run.status, look.status) << run.err;
    told(run, 1,
         "would be removed by a run that writes: it holds the old text of a file, and "
         "a.html holds that text compacted");
    told(run, 2,
         "would be removed by a run that writes: it holds the old text of a file, and "
         "b.html holds that text compacted");
    tellsWhatStays(run);
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / temp(n)))) << n;
  }

  CliRun run = Cli({"--yes", "--quiet", "--keep-pre", folder});
  EXPECT_EQ(run.status, 1) << run.err;
  tellsWhatStays(run);
  EXPECT_EQ(run.err.find(temp(1)), std::string::npos) << run.err;
  for (int n : {1, 2}) EXPECT_FALSE(fs::exists(dir_ / temp(n))) << n;
  for (int n : {3, 4, 5}) EXPECT_TRUE(fs::exists(fs::symlink_status(dir_ / temp(n)))) << n;
  EXPECT_EQ(Slurp(dir_ / temp(3)), "  <p>c</p>\n  <p>written meanwhile</p>\n");
  EXPECT_EQ(Slurp(a), nowA);
  EXPECT_EQ(Slurp(b), nowB);
  EXPECT_EQ(Slurp(c), "<p>c</p>\r\n");

  // Once the user removed them, the run is clean.
  for (int n : {3, 4, 5}) fs::remove(dir_ / temp(n));
  run = Cli({"--yes", folder});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The lines of --drives by host folder: letter, type, name, folder.
std::map<std::string, std::vector<std::string>> DrivesByFolder(const std::string& out) {
  std::map<std::string, std::vector<std::string>> drives;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    if (line.back() == '\t') fields.push_back("");
    EXPECT_EQ(fields.size(), 4u) << line;
    if (fields.size() == 4) drives[fields[3]] = fields;
  }
  return drives;
}

// A stop signal does not wait for a read that does not return (a file on a
// FUSE mount whose server never answers reads): the run ends at once, the
// files not yet swapped keep their old bytes, no temporary stays, and the
// exit status is 128 + the signal. One file after another, the files before
// the stuck one are done; with the workers, the others wait staged for the
// group that the stuck one holds open, and are undone.
TEST_F(CliTest, ASignalEndsARunWhoseReadDoesNotReturn) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  StuckFuseMount stuck;
  if (!stuck.skip().empty()) GTEST_SKIP() << stuck.skip();
  constexpr int kFiles = 20;
  const std::string before = "   <p>old</p>\n", compacted = "<p>old</p>\r\n";
  for (bool oneByOne : {true, false}) {
    SCOPED_TRACE(oneByOne ? "--jobs 1" : "workers");
    stuck.Resume();
    std::vector<std::string> args{"--yes"};
    if (oneByOne) args.insert(args.end(), {"--jobs", "1"});
    std::vector<std::string> paths;
    for (int k = 0; k < kFiles; ++k) {
      paths.push_back(File("site/f" + std::to_string(k) + ".html", before));
      args.push_back(paths.back());
    }
    args.push_back(stuck.file());
    auto temporaries = [&] {
      int n = 0;
      for (const auto& entry : fs::directory_iterator(dir_ / "site"))
        n += entry.path().filename().string().find("trimwell") != std::string::npos;
      return n;
    };

    fs::path err = dir_ / ".err";
    trimwell::test::ProgramSetup setup;
    setup.err = err;
    pid_t pid = trimwell::test::StartProgram(TRIMWELL_CLI, args, setup);
    // The signal comes once the run waits on the stuck read, with the others
    // done, or staged.
    auto waitsOnFuse = [&] {
      for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        if (Slurp(task.path() / "wchan") == "request_wait_answer") return true;
      return false;
    };
    trimwell::test::WaitUntil(
        [&] { return stuck.hung() && waitsOnFuse() && (oneByOne || temporaries() == kFiles); });
    ASSERT_TRUE(stuck.hung() && waitsOnFuse());
    kill(pid, SIGTERM);
    int status = 0;
    if (!trimwell::test::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; })) {
      ADD_FAILURE() << "the run did not end on SIGTERM";
      stuck.Abort();  // frees the read, so the run can be reaped
      waitpid(pid, &status, 0);
      return;
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 143);
    EXPECT_NE(Slurp(err).find("trimwell-cli: interrupted by SIGTERM while a file was being read; "
                              "stopped at once"),
              std::string::npos)
        << Slurp(err);
    for (const std::string& path : paths) EXPECT_EQ(Slurp(path), oneByOne ? compacted : before);
    EXPECT_EQ(temporaries(), 0);
  }
}

TEST_F(CliTest, DrivesListsCOnTheHostRoot) {
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  CliRun run = Cli({"--drives"});
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 9), "C:\tfixed\t") << run.out;
  EXPECT_EQ(DrivesByFolder(run.out)["/"][0], "C:");
}

TEST_F(CliTest, DrivesShowsVolumesWithLettersKeptFromRunToRun) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  trimwell::test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  std::string first = media.Folder("first"), site = media.Folder("web\tsite");
  ASSERT_EQ(mount("first", first.c_str(), "tmpfs", 0, "size=1m"), 0);
  ASSERT_EQ(mount("site", site.c_str(), "tmpfs", 0, "size=1m"), 0);
  std::string shown = "/media/web\\011site";  // a tab would split the line

  // --drives writes nothing: a run that writes, naming a drive, remembers
  // the letters given.
  ASSERT_EQ(Cli({"--yes", WindowsStyle(File("a.html", "  <p>\n"))}).status, 0);
  CliRun before = Cli({"--drives"});
  ASSERT_EQ(before.status, 0) << before.err;
  auto drives = DrivesByFolder(before.out);
  ASSERT_TRUE(drives.count(shown)) << before.out;
  EXPECT_EQ(drives[shown][1], "ram disk");
  EXPECT_EQ(drives[shown][2], "");
  // The first volume leaves; the next run still gives the site its letter.
  ASSERT_EQ(umount(first.c_str()), 0);
  CliRun after = Cli({"--drives"});
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(DrivesByFolder(after.out).count(first)) << after.out;
  EXPECT_EQ(DrivesByFolder(after.out)[shown], drives[shown]) << before.out << after.out;
}

// Every path under `root`, folders too.
std::set<std::string> TreeOf(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    paths.insert(entry.path().string());
  return paths;
}

// With a volume whose letter is not yet remembered, the modes that promise
// to write nothing create no file anywhere, not the drive letter memory
// either; nor does a run that writes on host paths alone (a CI job that
// never names a drive). A run that writes and names a drive creates it.
TEST_F(CliTest, ModesThatWriteNothingCreateNoFile) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  trimwell::test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  std::string stick = media.Folder("stick");
  ASSERT_EQ(mount("stick", stick.c_str(), "tmpfs", 0, "size=1m"), 0);
  fs::create_directories(dir_ / "config");
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  std::string loose = File("loose.html", "  <p>\n");
  Spit(stick + "/page.html", "  <p>\n");
  std::set<std::string> before = TreeOf(dir_), stickBefore = TreeOf(stick);
  const std::vector<std::string> modes[] = {{"--check", loose, stick},
                                            {"--diff", loose, stick},
                                            {"--dry-run", loose},
                                            {"--list-only", loose},
                                            {"--drives"}};
  for (const std::vector<std::string>& args : modes) {
    CliRun run = Cli(args);
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    EXPECT_EQ(TreeOf(dir_), before) << testing::PrintToString(args) << run.err;
    EXPECT_EQ(TreeOf(stick), stickBefore) << testing::PrintToString(args);
  }
  EXPECT_EQ(Slurp(loose), "  <p>\n");
  CliRun run = Cli({"--yes", loose, stick});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(loose), "<p>\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "config/trimwell/drive-letters"));
  run = Cli({"--yes", WindowsStyle(File("again.html", "  <p>\n"))});
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "config/trimwell/drive-letters"));
}

// A volume's remembered letter is looked up while the drive table is worked
// out: that lookup must never wait on the table itself. The first run gives
// and remembers the letter, the second finds it; each ends in time.
TEST_F(CliTest, ListOnlyOnANewVolumeEndsWithItsLetterRemembered) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  trimwell::test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  std::string stick = media.Folder("stick");
  ASSERT_EQ(mount("stick", stick.c_str(), "tmpfs", 0, "size=1m"), 0);
  setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  std::string page = stick + "/page.html";
  Spit(page, "  <p>\n");
  timeLimit_ = 30;
  CliRun fresh = Cli({"--list-only", stick});
  CliRun written = Cli({"--yes", WindowsStyle(File("a.html", "  <p>\n"))});
  CliRun remembered = Cli({"--list-only", stick});
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_EQ(fresh.out, page + "\n");
  EXPECT_EQ(written.status, 0) << written.err;
  std::string memory = Slurp(dir_ / "config/trimwell/drive-letters");
  EXPECT_NE(memory.find(" path:/media/stick\n"), std::string::npos) << memory;
  EXPECT_EQ(remembered.status, 0) << remembered.err;
  EXPECT_EQ(remembered.out, page + "\n");
}

TEST_F(CliTest, ListOnlySaysWhenANamedPathIsMissing) {
  std::string here = File("here.html", "  <p>\n");
  std::string missing = (dir_ / "gone.html").string(), missingToo = (dir_ / "gone.php").string();
  std::string list = File("files.list", missingToo + "\n" + here + "\n");
  CliRun run = Cli({"--list-only", missing, here, "--list", list});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, here + "\n" + here + "\n");
  EXPECT_EQ(run.err, "trimwell-cli: " + missing + ": No such file or directory\ntrimwell-cli: " +
                         missingToo + ": No such file or directory\n");
}

// A file named directly or in a list is compacted only when its name is one
// the masks match; --any-name takes any. Folders are searched as before.
TEST_F(CliTest, FilesNamedDirectlyMustHaveAWebSourceName) {
  const std::string makefile = "all:\n\t\t\t\tcc -o x x.c\n", script = "def f():\n    return 1\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    bool compacted;  // Makefile and x.py lose their indentation
    std::string err;
  } cases[] = {
      {{"--yes", "Makefile", "x.py"},
       0,
       false,
       "trimwell-cli: Makefile: skipped: not a web source name; --any-name compacts it\n"
       "trimwell-cli: x.py: skipped: not a web source name; --any-name compacts it\n"},
      {{"--yes", "--list", "names.list"},
       0,
       false,
       "trimwell-cli: Makefile: skipped: not a web source name; --any-name compacts it\n"
       "trimwell-cli: x.py: skipped: not a web source name; --any-name compacts it\n"},
      {{"--yes", "--quiet", "Makefile", "x.py"}, 0, false, ""},
      {{"--check", "Makefile", "x.py"},
       0,
       false,
       "trimwell-cli: Makefile: skipped: not a web source name; --any-name compacts it\n"
       "trimwell-cli: x.py: skipped: not a web source name; --any-name compacts it\n"},
      {{"--yes", "--any-name", "Makefile", "x.py"}, 0, true, ""},
      {{"--yes", "--mask", "*.py;Makefile", "Makefile", "x.py"}, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    fs::path work = dir_ / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    Spit(work / "Makefile", makefile);
    Spit(work / "x.py", script);
    Spit(work / "names.list", (work / "Makefile\n").string() + (work / "x.py\n").string());
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "Makefile" || a == "x.py" || a == "names.list") a = (work / a).string();
    CliRun run = Cli(args);
    std::string err = c.err;
    for (const char* name : {"Makefile", "x.py"}) {
      size_t at = 0;
      while ((at = err.find(std::string(name) + ":", at)) != std::string::npos) {
        err.insert(at, (work / "").string());
        at += (work / "").string().size() + 1;
      }
    }
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(Slurp(work / "Makefile") == makefile, !c.compacted);
    EXPECT_EQ(Slurp(work / "x.py") == script, !c.compacted);
  }
  // --list-only lists only what would be compacted.
  std::string page = File("page.HTML", "  <p>\n");
  CliRun run = Cli({"--list-only", (dir_ / "work/Makefile").string(), page});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, page + "\n");
}

// A check fails (2) on a file that is not compact but that a run would leave
// so for a reason of its own; the rules on what is never rewritten are no
// trouble.
TEST_F(CliTest, CheckFailsOnLooseFilesThatARunWouldSkip) {
  std::string linked = File("linked.html", "    <p>\n");
  fs::create_hard_link(linked, dir_ / "other-name.html");
  std::string compactLinked = File("compact-linked.html", "<p>\r\n");
  fs::create_hard_link(compactLinked, dir_ / "other-compact.html");
  std::string readOnly = File("readonly.html", "    <p>\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  std::string nul = File("nul.html", std::string("  a\0b\n", 6));
  std::string loose = File("loose.html", "    <p>\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{linked}, 2, "trimwell-cli: " + linked + ": skipped: has 2 hard links\n"},
      {{"--quiet", linked, loose}, 2, "trimwell-cli: " + linked + ": skipped: has 2 hard links\n"},
      {{compactLinked}, 0, ""},
      {{readOnly, nul},
       0,
       "trimwell-cli: " + readOnly + ": skipped: file is read-only\n" + "trimwell-cli: " + nul +
           ": skipped: holds a NUL byte (binary or 16-bit text)\n"},
      {{readOnly, loose}, 1, "trimwell-cli: " + readOnly + ": skipped: file is read-only\n"},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.begin(), "--check");
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.args);
  }
  EXPECT_EQ(Slurp(linked), "    <p>\n");
}

TEST_F(CliTest, ShortOptionsTogetherTyposAndDumbTerminals) {
  std::string a = File("a.html", "  <p>\n"), b = File("b.php", "  <?php ?>\n");
  CliRun run = Cli({"--list-only", "-0v", a, b});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, a + std::string(1, '\0') + b + std::string(1, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--chek", a}, "trimwell-cli: unknown option --chek; did you mean --check?\n"},
      {{"--dryrun", a}, "trimwell-cli: unknown option --dryrun; did you mean --dry-run?\n"},
      {{"--mask-all", a}, "trimwell-cli: unknown option --mask-all\n"},
      {{"-0x", "--list-only", a}, "trimwell-cli: unknown option -x in -0x\n"},
  };
  for (const Case& c : cases) {
    run = Cli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err + "Try 'trimwell-cli --help'.\n");
  }
  // On a terminal the progress bar is redrawn in place; on a dumb one no
  // cursor code is written.
  const char* given = getenv("TERM");
  std::string before = given ? given : "";
  for (const char* term : {"xterm", "dumb"}) {
    setenv("TERM", term, 1);
    run = OnTerminal({"--yes", a, b});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find('\033') != std::string::npos, std::string(term) != "dumb") << run.out;
    File("a.html", "  <p>\n");
    File("b.php", "  <?php ?>\n");
  }
  if (given)
    setenv("TERM", before.c_str(), 1);
  else
    unsetenv("TERM");
}

}  // namespace
