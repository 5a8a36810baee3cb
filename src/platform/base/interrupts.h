// Ctrl-C, SIGTERM and SIGHUP as a request to stop, not a sudden death: the
// handlers only note the signal, and the program finishes or undoes the file
// in hand, removes its temporary files and reports before it exits.
//
// A file that blocks (a read stuck on a dead network mount, a FUSE server
// that never answers) would keep that from ever happening. So the steps that
// may wait on a file being opened or read are marked (AbandonableWait), and so
// are the times when something of ours has a name on disk (MustFinish: a
// temporary file, a swap and its checks). A stop signal that finds marked
// waits pending, none of which got on for kStopGrace, ends the process at once, with
// status 128 + the signal, as soon as nothing must be finished: nothing is
// then named on disk, the files not yet swapped keep their old bytes, and the
// temporaries without a name vanish with the process.
#pragma once

#include <signal.h>

#include <chrono>

namespace trimwell::platform {

// How long the reads in hand may stand still after a stop signal before the
// process ends without them: a read from a working disk gets on long before,
// also on a busy machine.
inline constexpr auto kStopGrace = std::chrono::milliseconds(200);

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (with SA_RESTART), and
// the thread that ends the process when a stop waits on a blocked file.
void InstallInterruptHandlers();

// The first of those signals received since the handlers were installed, or 0.
int PendingInterrupt();

// The exit status of a program ended by `signal`: 128 + its number (130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP).
int InterruptExitStatus(int signal);

// Forgets a noted signal (for tests).
void ClearInterrupt();

// Called, on the watching thread, right before a stop ends the process at
// once, to tell the user so.
void SetStopNotice(void (*notice)(int signal));

// A wait on a file being opened or read, which a stop may cut short.
class AbandonableWait {
 public:
  AbandonableWait();
  ~AbandonableWait();
  AbandonableWait(const AbandonableWait&) = delete;
  AbandonableWait& operator=(const AbandonableWait&) = delete;
  // Tells that the wait got on (a piece was read): it is not stuck.
  void GotOn();

 private:
  sigset_t saved_;
  bool masked_ = false;
};

// Something of ours named on disk, to be finished or undone before the
// process may end.
class MustFinish {
 public:
  MustFinish() = default;
  ~MustFinish() { End(); }
  MustFinish(const MustFinish&) = delete;
  MustFinish& operator=(const MustFinish&) = delete;
  // False when the process is ending at once: nothing may be named then.
  bool Begin();
  void End();

 private:
  bool held_ = false;
};

}  // namespace trimwell::platform
