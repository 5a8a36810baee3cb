// Text bound for a terminal. A file name may hold any byte but "/" and NUL,
// and control bytes printed raw would move the cursor, retitle the window or
// clear the screen; on a terminal they are shown as \xHH instead. Output to
// a pipe or a file stays raw, so the paths in it stay usable.
#pragma once

#include <string>
#include <string_view>

namespace trimwell::cli {

// `text` with every control byte (0x00-0x1F and 0x7F, and the C1 controls
// U+0080-U+009F as UTF-8 encodes them) written as \xHH.
std::string EscapeControlBytes(std::string_view text);

// `text` as it may be written to standard output or standard error:
// escaped when that stream is a terminal, raw otherwise.
std::string ForStdout(std::string_view text);
std::string ForStderr(std::string_view text);

// Whether standard error is a terminal that takes cursor codes (a progress
// bar redrawn in place): not a pipe or file, and not TERM=dumb, which shows
// such codes as text.
bool StderrTakesCursorCodes();

}  // namespace trimwell::cli
