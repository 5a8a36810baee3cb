/*
 * Turns errno values into words and filled error records.
 */
#include "platform/base/io_error.h"

#include <cstring>

namespace trimwell::platform {

std::string ErrorText(int code) {
  return std::strerror(code);
}

bool FailWith(IoError& error, int code, std::string message) {
  error.code = code;
  // An empty message counts as none given.
  error.message = message.empty() ? ErrorText(code) : std::move(message);
  return false;
}

}  // namespace trimwell::platform
