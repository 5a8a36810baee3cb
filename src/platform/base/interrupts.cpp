#include "platform/base/interrupts.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace trimwell::platform {
namespace {

std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Waits on files that a stop may cut short, and a count that moves each time
// one begins, ends or gets on (a piece read): a wait is stuck only while the
// count stands still.
std::atomic<int> waiting{0};
std::atomic<uint64_t> waitProgress{0};
// How many things of ours are named on disk, and kEnding once the process
// is ending at once: from then on nothing new may be named.
constexpr uint32_t kEnding = 1u << 31;
std::atomic<uint32_t> mustFinish{0};
std::atomic<void (*)(int)> stopNotice{nullptr};

std::atomic<bool> installed{false};

// The stop signals, for a thread's signal mask.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Posted by the handler (sem_post is safe there) to wake the watcher.
sem_t stopped;

void Note(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
  sem_post(&stopped);
}

// Ends the process when nothing must be finished; false otherwise.
bool TryEnd(int signal) {
  uint32_t none = 0;
  if (!mustFinish.compare_exchange_strong(none, kEnding)) return false;
  if (auto notice = stopNotice.load()) notice(signal);
  _exit(InterruptExitStatus(signal));
}

// After a stop signal, waits that are pending and have not got on for a
// whole grace end the process as soon as nothing must be finished. A run that
// is not stuck (its reads go on, however slowly the machine runs them) ends
// on its own meanwhile, with its report.
void Watch() {
  sigset_t stop = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  for (;;) {
    while (sem_wait(&stopped) != 0 && errno == EINTR) {
    }
    uint64_t seen = waitProgress.load();
    for (int signal; (signal = noted.load()) != 0;) {
      std::this_thread::sleep_for(kStopGrace);
      uint64_t now = waitProgress.load();
      if (waiting.load() > 0 && now == seen) TryEnd(signal);
      seen = now;
    }
  }
}

}  // namespace

void InstallInterruptHandlers() {
  static std::once_flag watcher;
  std::call_once(watcher, [] {
    sem_init(&stopped, 0, 0);
    // Without a thread to be had (a limit on memory or processes) the
    // signals are still heard between files; only a read that never
    // returns is then waited for.
    try {
      std::thread(Watch).detach();
    } catch (const std::system_error&) {
    }
  });
  struct sigaction action {};
  action.sa_handler = Note;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  installed.store(true);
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

void SetStopNotice(void (*notice)(int signal)) {
  stopNotice.store(notice);
}

// A thread waiting in the kernel runs a signal's handler only once the wait
// returns: while it waits, the stop signals are blocked for it, so that the
// kernel hands them to a thread that runs the handler at once (the watcher).
AbandonableWait::AbandonableWait() {
  ++waiting;
  ++waitProgress;
  if (!installed.load()) return;
  sigset_t stop = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, &saved_);
  masked_ = true;
}

AbandonableWait::~AbandonableWait() {
  if (masked_) pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  --waiting;
  ++waitProgress;
}

void AbandonableWait::GotOn() {
  ++waitProgress;
}

bool MustFinish::Begin() {
  if (held_) return true;
  uint32_t now = mustFinish.load();
  do {
    if (now & kEnding) return false;
  } while (!mustFinish.compare_exchange_weak(now, now + 1));
  held_ = true;
  return true;
}

void MustFinish::End() {
  if (!held_) return;
  held_ = false;
  --mustFinish;
}

}  // namespace trimwell::platform
