// Ctrl-C, SIGTERM and SIGHUP as a request to stop, not a sudden death: the
// handlers only note the signal, and the program finishes or undoes the file
// in hand, removes its temporary files and reports before it exits.
#pragma once

namespace trimwell::platform {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (with SA_RESTART).
void InstallInterruptHandlers();

// The first of those signals received since the handlers were installed, or 0.
int PendingInterrupt();

// The exit status of a program ended by `signal`: 128 + its number (130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP).
int InterruptExitStatus(int signal);

// Forgets a noted signal (for tests).
void ClearInterrupt();

}  // namespace trimwell::platform
