/*
 * Builds each trace line whole before writing it; the environment is read once, at the first call,
 * and later changes to it have no effect.
 */
#include "vcl/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trimwell::vcl {

bool TraceEnabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("TRIMWELL_TRACE");
    // Exactly "1" is needed: "0" or "true" leaves it off.
    return value && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

void Trace(const std::string& what, const std::string& text) {
  if (!TraceEnabled()) return;
  std::string line = "trimwell: " + what + " ";
  for (char c : text) {
    if (c == '\r')
      line += "\\r";
    else if (c == '\n')
      line += "\\n";
    else
      line += c;
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace trimwell::vcl
