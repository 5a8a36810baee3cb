/*
 * A signal handler stores the signal's number in one lock-free atomic, which the program polls
 * through PendingInterrupt.
 */
#include "platform/interrupts.h"

#include <signal.h>

#include <atomic>

namespace trimwell::platform {
namespace {

std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

void Note(int signal) {
  int none = 0;
  // Swaps only while the value is 0: after SIGINT (2), a later SIGTERM (15) leaves 2 in place.
  noted.compare_exchange_strong(none, signal);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = Note;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int PendingInterrupt() {
  return noted.load();
}

int InterruptExitStatus(int signal) {
  return 128 + signal;
}

void ClearInterrupt() {
  noted.store(0);
}

}  // namespace trimwell::platform
