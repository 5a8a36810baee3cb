// The system's default beep. Every beep is also counted, so tests can see
// that one was played.
#pragma once

namespace trimwell::vcl {

// Plays the default beep; `type` 0 is the plain one, the only kind in use.
void MessageBeep(unsigned type = 0);

// The number of beeps played since the program started.
int BeepCount();

}  // namespace trimwell::vcl
