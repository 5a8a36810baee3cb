// How the platform layer tells a failure: a routine gives false and fills an
// IoError with the errno value and words for people.
#pragma once

#include <string>

namespace trimwell::platform {

struct IoError {
  int code = 0;         // errno
  std::string message;  // what went wrong, for people
};

// A readable message for an errno value.
std::string ErrorText(int code);

// Sets `error` (the message defaults to ErrorText(code)) and gives false, so a
// routine of the layer can end with "return FailWith(...)".
bool FailWith(IoError& error, int code, std::string message = {});

}  // namespace trimwell::platform
