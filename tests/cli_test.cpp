// trimwell-cli run as a real process on real files.
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "private_mounts.h"
#include "search_tree.h"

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
    std::vector<char*> argv{const_cast<char*>(TRIMWELL_CLI)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TRIMWELL_CLI, argv.data());
    _exit(127);
  }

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
      // A run that blocks is ended, so the test fails rather than hangs.
      if (limitSeconds_) alarm(limitSeconds_);
      Exec(args);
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
  unsigned limitSeconds_ = 0;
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

TEST_F(CliTest, KeepPreKeepsTheLinesOfBlocksAndADryRunWarnsWithoutIt) {
  const std::string page =
      "<body>\n        <pre>\n  int x;\n\n  }\n    </pre>\n        <p>end</p>\n</body>\n";
  std::string p = File("page.html", page);
  CliRun dry = Cli({"--dry-run", p});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err, p + ": indentation inside <pre> will be lost (--keep-pre keeps it)\n"
                         "Dry run: no file was changed.\n");
  dry = Cli({"--dry-run", "--keep-pre", p});
  EXPECT_EQ(dry.err, "Dry run: no file was changed.\n");
  EXPECT_EQ(Slurp(p), page);

  CliRun run = Cli({"--yes", "--keep-pre", p});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Slurp(p),
            "<body>\r\n<pre>\r\n  int x;\r\n\r\n  }\r\n    </pre>\r\n<p>end</p>\r\n</body>\r\n");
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
      {{"-0", "x"}, 2},  // goes with --list-only
      {{"--drives", "x"}, 2},
      {{"--verbose", "--quiet", "x"}, 2},
      {{"--check", "--verbose", "x"}, 2},
      {{"--check", "--list-only", "x"}, 2},
  };
  for (const Case& c : cases) {
    CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args) << run.err;
  }
  EXPECT_EQ(Cli({"--version"}).out, "trimwell-cli 2.01\n");
  // The manual page is made from the help: its usage line and the new flags.
  std::string help = Cli({"--help"}).out;
  EXPECT_EQ(help.rfind("Usage: trimwell-cli [options] PATH...\n", 0), 0u) << help;
  for (const char* flag : {"  --check ", "  -v, --verbose ", "  --keep-pre "})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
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

// Files of the kernel's pseudo file systems are refused before the first
// read: /proc/kmsg would block the run and take the kernel's messages away.
TEST_F(CliTest, FilesOfPseudoFileSystemsAreNeverRead) {
  limitSeconds_ = 20;
  for (const char* path : {"/proc/kmsg", "/proc/self/status", "/sys/kernel/uevent_seqnum"}) {
    SCOPED_TRACE(path);
    if (access(path, F_OK) != 0) continue;
    CliRun run = Cli({"--yes", path});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, std::string(path) +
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
  EXPECT_EQ(run.err, tree.Host("site/a\\b.htm") +
                         ": could not read: the path cannot be named on any drive\n" +
                         tree.Host(longest + "/n.htm") +
                         ": could not read: the path is longer than the system takes\n" +
                         tree.Host("site/odd\\dir") +
                         ": could not search: the path cannot be named on any drive\n");
  EXPECT_EQ(tree.Read("site/ok.htm"), "<p>\r\n");
}

// A file name can hold any byte. On a terminal, control bytes in the names
// printed are shown as \xHH, so that a name holding ESC ] 0 ; ... BEL can
// neither retitle the window nor clear the screen; piped, paths stay raw.
TEST_F(CliTest, ControlBytesInNamesAreEscapedOnATerminal) {
  const std::string evil = "a\x1b]0;pwned\x07\x1b[2J.html", c1 = "b\xc2\x9b"
                                                                 "31m.htm";
  std::string raw = File("t/" + evil, "  <a>\n");
  File("t/" + c1, "  <b>\n");
  fs::permissions(raw, fs::perms::owner_read);  // read-only: a message even with --quiet
  std::string t = (dir_ / "t").string();
  const std::string shownEvil = t + "/a\\x1B]0;pwned\\x07\\x1B[2J.html";
  const std::string shownC1 = t + "/b\\xC2\\x9B31m.htm";

  CliRun run = OnTerminal({"--list-only", t});
  EXPECT_EQ(run.out, shownEvil + "\r\n" + shownC1 + "\r\n");  // the terminal ends lines CR LF
  run = OnTerminal({"--yes", "--quiet", t});
  EXPECT_EQ(run.out, shownEvil + ": could not replace: file is read-only\r\n");
  EXPECT_EQ(run.status, 1);

  EXPECT_EQ(Cli({"--list-only", t}).out, raw + "\n" + t + "/" + c1 + "\n");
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
// old or its compacted bytes, and at most one commit group of temporaries is
// left. A rerun removes those that hold only its own text, tells the others
// (the old text of a file caught in its swap) and finishes the job.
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
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<std::string> args{"--yes", "--quiet", site.string()};
      Exec(args);
    }
    return pid;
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
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Slurp(paths[i]), after[i]) << paths[i];
    // What stays is told, and holds no text of ours alone (no marker).
    std::printf("rerun: %zu temporaries told and left\n", temporaries().size());
    for (const fs::path& stays : temporaries()) {
      EXPECT_NE(rerun.err.find(stays.string() + ": left as it is"), std::string::npos)
          << stays << "\n"
          << rerun.err;
      EXPECT_LT(getxattr(stays.c_str(), "user.trimwell.temporary", nullptr, 0), 0) << stays;
    }
  }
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
    pid_t pid = fork();
    if (pid == 0) {
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(e, 2);
      Exec(args);
    }
    // The signal comes once the run waits on the stuck read, with the others
    // done, or staged.
    auto waitedFor = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto waitsOnFuse = [&] {
      for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        if (Slurp(task.path() / "wchan") == "request_wait_answer") return true;
      return false;
    };
    while (std::chrono::steady_clock::now() < waitedFor &&
           !(stuck.hung() && waitsOnFuse() && (oneByOne || temporaries() == kFiles)))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(stuck.hung() && waitsOnFuse());
    kill(pid, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the run did not end on SIGTERM";
        stuck.Abort();  // frees the read, so the run can be reaped
        waitpid(pid, &status, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

}  // namespace
