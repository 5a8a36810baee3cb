#include "platform/rewrite/lease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/base/faults.h"

namespace trimwell::platform {
namespace {

int BreakSignal() {
  return SIGRTMIN + 2;
}

// The highest descriptor a lease was taken on.
std::atomic<int> highestLeased{-1};

// Gives the broken lease up at once; fcntl is safe in a signal handler.
void OnBreak(int, siginfo_t* info, void*) {
  int saved = errno;
  fcntl(info->si_fd, F_SETLEASE, F_UNLCK);
  errno = saved;
}

// When the kernel cannot queue the break signal it sends a plain SIGIO, which
// names no descriptor and would otherwise end the program: every lease being
// broken (it reads as F_UNLCK already) is given up.
void OnPlainSigio(int, siginfo_t*, void*) {
  int saved = errno;
  for (int fd = 0, last = highestLeased.load(); fd <= last; ++fd)
    if (fcntl(fd, F_GETLEASE) == F_UNLCK) fcntl(fd, F_SETLEASE, F_UNLCK);
  errno = saved;
}

void InstallBreakHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(BreakSignal(), &action, nullptr);
    action.sa_sigaction = OnPlainSigio;
    sigaction(SIGIO, &action, nullptr);
  });
}

}  // namespace

LeaseState TakeReadLease(int fd) {
  int injected;
  if (faults::Take(faults::Point::Lease, injected)) return LeaseState::Unavailable;
  // The handler first: without it the break signal would end the process.
  InstallBreakHandler();
  if (fcntl(fd, F_SETSIG, BreakSignal()) != 0) return LeaseState::Unavailable;
  for (int last = highestLeased.load();
       fd > last && !highestLeased.compare_exchange_weak(last, fd);) {
  }
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return LeaseState::Held;
  return errno == EAGAIN ? LeaseState::InUse : LeaseState::Unavailable;
}

bool LeaseIntact(int fd) {
  // Taking the lease again is refused while anybody has the file open for
  // writing, also an open still on its way that the break has not reached.
  return fcntl(fd, F_GETLEASE) == F_RDLCK && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
}

bool LeasedByOthers(const struct stat& st) {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string table;
  char buffer[16384];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    table.append(buffer, static_cast<size_t>(n));
  close(fd);
  if (table.find(" LEASE ") == std::string::npos) return false;  // the usual case
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const std::string self = std::to_string(getpid());
  // "1: LEASE  ACTIVE    READ  1234 fe:00:5678 0 EOF"; a waiting one has "->"
  // before LEASE.
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, state, type, pid, file;
    while (words >> word && word != "LEASE") {
    }
    if (word == "LEASE" && words >> state >> type >> pid >> file && file == id && pid != self)
      return true;
  }
  return false;
}

}  // namespace trimwell::platform
