// The terminal the program was started from (/dev/tty), for a question whose
// standard input is taken by data (a list read from a pipe).
#pragma once

#include <string>

#include "platform/base/io_error.h"

namespace trimwell::platform {

// Writes `question` to the controlling terminal and reads one line of answer
// from it (without its line end). False with the reason when the process has
// no controlling terminal (ENXIO: started by cron, in a CI container) or it
// cannot be read; false with no error code when the terminal ends the input
// (Ctrl-D) before a line.
bool AskControllingTerminal(const std::string& question, std::string& answer, IoError& error);

}  // namespace trimwell::platform
