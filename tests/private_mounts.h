// Tests that mount and unmount for real. Such a test runs again in a child
// process of a mount namespace of its own (unshare -m --propagation private),
// so its mounts never reach the machine's; as root only, and skipped, saying
// why, where the namespace cannot be made.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace trimwell::test {

inline constexpr const char* kPrivateMountsVariable = "TRIMWELL_IN_PRIVATE_MOUNTS";

// True in the child: the test goes on there. In the parent, false once the
// child has run (its failure fails the test), or at once with `skip` set when
// the namespace cannot be made.
inline bool InPrivateMountNamespace(std::string& skip) {
  if (getenv(kPrivateMountsVariable)) return true;
  if (geteuid() != 0) {
    skip = "mounting needs root";
    return false;
  }
  if (system("unshare -m --propagation private true >/dev/null 2>&1") != 0) {
    skip = "no private mount namespace can be made here (unshare -m failed)";
    return false;
  }
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string filter =
      std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    skip = "the test program cannot find itself";
    return false;
  }
  self[n] = '\0';
  std::vector<std::string> env{std::string(kPrivateMountsVariable) + "=1"};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* argv[] = {"unshare", "-m", "--propagation", "private", self, filter.c_str(), nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    execvpe("unshare", const_cast<char**>(argv), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the test failed in its private mount namespace (status " << status << ")";
  return false;
}

// A tmpfs on /media for the test's own mount points, so nothing is made in
// the machine's /media. Only inside a private mount namespace.
class MediaScaffold {
 public:
  MediaScaffold() {
    made_ = mkdir("/media", 0755) == 0;
    ok_ = mount("scaffold", "/media", "tmpfs", 0, "size=1m,mode=755") == 0;
  }
  ~MediaScaffold() {
    umount2("/media", MNT_DETACH);
    if (made_) rmdir("/media");
  }
  MediaScaffold(const MediaScaffold&) = delete;
  MediaScaffold& operator=(const MediaScaffold&) = delete;

  bool ok() const { return ok_; }
  // Makes /media/<name> and gives its path.
  std::string Folder(const std::string& name) const {
    std::string path = "/media/" + name;
    mkdir(path.c_str(), 0755);
    return path;
  }

 private:
  bool made_ = false;
  bool ok_ = false;
};

// A network share that does not answer: a FUSE mount with nobody serving it
// (no FUSE library or daemon: the kernel's side alone), on which every look
// blocks as on a dead NFS server. Only inside a private mount namespace.
// Closing the device at the end ends the connection, and the waiting looks
// with it.
class DeadFuseMount {
 public:
  DeadFuseMount() {
    fuse_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse_ < 0) {
      skip_ = std::string("no /dev/fuse: ") + strerror(errno);
      return;
    }
    folder_ = "/tmp/trimwell-nas-XXXXXX";
    if (mkdtemp(folder_.data()) == nullptr) {
      skip_ = std::string("no folder for the mount: ") + strerror(errno);
      folder_.clear();
      return;
    }
    std::string options = "fd=" + std::to_string(fuse_) + ",rootmode=40000,user_id=0,group_id=0";
    if (mount("trimwell-dead", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      skip_ = std::string("cannot mount a FUSE file system: ") + strerror(errno);
  }
  ~DeadFuseMount() {
    if (!folder_.empty()) umount2(folder_.c_str(), MNT_DETACH);
    if (fuse_ >= 0) close(fuse_);
    if (!folder_.empty()) rmdir(folder_.c_str());
  }
  DeadFuseMount(const DeadFuseMount&) = delete;
  DeadFuseMount& operator=(const DeadFuseMount&) = delete;

  // Why there is no mount; empty when there is one.
  const std::string& skip() const { return skip_; }
  const std::string& folder() const { return folder_; }

 private:
  int fuse_ = -1;
  std::string folder_;
  std::string skip_;
};

}  // namespace trimwell::test

// Re-runs the calling test in a private mount namespace and returns, unless
// this is that run.
#define RUN_IN_PRIVATE_MOUNT_NAMESPACE()                     \
  do {                                                       \
    std::string skip_;                                       \
    if (!::trimwell::test::InPrivateMountNamespace(skip_)) { \
      if (!skip_.empty()) GTEST_SKIP() << skip_;             \
      return;                                                \
    }                                                        \
  } while (0)
