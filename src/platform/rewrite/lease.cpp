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

namespace {

// What the system's lock table holds on the file with this status: a lease
// of another process, and a byte-range lock of any process on `offset`.
void ReadLockTable(const struct stat& st, int64_t offset, bool& leased, bool& locked) {
  leased = locked = false;
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::string table;
  char buffer[16384];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    table.append(buffer, static_cast<size_t>(n));
  close(fd);
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  if (table.find(id) == std::string::npos) return;  // the usual case
  const std::string self = std::to_string(getpid());
  // "1: LEASE  ACTIVE    READ  1234 fe:00:5678 0 EOF" and
  // "2: OFDLCK ADVISORY  READ  -1 fe:00:5678 100 200"; a waiting one has
  // "->" before its kind.
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word, state, type, pid, file, from, to;
    words >> word;  // its number
    if (!(words >> word)) continue;
    if (word == "->" && !(words >> word)) continue;
    if (!(words >> state >> type >> pid >> file >> from >> to) || file != id) continue;
    if (word == "LEASE") {
      leased = leased || pid != self;
    } else if (word == "POSIX" || word == "OFDLCK") {
      int64_t first = std::stoll(from);
      locked = locked || (first <= offset && (to == "EOF" || std::stoll(to) >= offset));
    }
  }
}

}  // namespace

bool LeasedByOthers(const struct stat& st) {
  bool leased, locked;
  ReadLockTable(st, 0, leased, locked);
  return leased;
}

bool LockTableHolds(const struct stat& st, int64_t offset, bool& leasedByOthers) {
  bool locked;
  ReadLockTable(st, offset, leasedByOthers, locked);
  return locked;
}

}  // namespace trimwell::platform
