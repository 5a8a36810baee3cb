// A trace of what the windows show, for checks from outside the program: with
// TRIMWELL_TRACE=1 in the environment each call prints one line on standard
// error; otherwise it does nothing. Nothing on screen changes either way.
#pragma once

#include <string>

namespace trimwell::vcl {

bool TraceEnabled();

// Prints "trimwell: <what> <text>", with line breaks in `text` written as \r
// and \n, so every event stays one line.
void Trace(const std::string& what, const std::string& text);

}  // namespace trimwell::vcl
