#include "platform/rewrite/lease.h"

#include <fcntl.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>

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

}  // namespace trimwell::platform
