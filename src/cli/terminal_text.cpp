/*
 * Spells control bytes out in hex and copies the rest unchanged; whether a stream is a terminal is
 * asked once, on first use, and that answer holds for the rest of the process.
 */
#include "cli/terminal_text.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/c1_controls.h"

namespace trimwell::cli {
namespace {

// Taking the byte unsigned keeps both digit indexes within 0 to 15: 0x1B splits into 1 and 11 and
// gives \x1B.
void AppendHex(std::string& out, unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace

std::string EscapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t skip = 1;
    if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte < 0x80) {
      out += text[i];
    } else if (size_t control = C1ControlLength(text, i, skip)) {
      for (size_t k = 0; k < control; ++k) AppendHex(out, static_cast<unsigned char>(text[i + k]));
      // The loop's own ++i adds the last step, so a control of two bytes moves i by one here and
      // none is read twice.
      i += control - 1;
    } else {
      out.append(text, i, skip);
      i += skip - 1;
    }
  }
  return out;
}

std::string ForStdout(std::string_view text) {
  static const bool terminal = isatty(STDOUT_FILENO);
  return terminal ? EscapeControlBytes(text) : std::string(text);
}

std::string ForStderr(std::string_view text) {
  static const bool terminal = isatty(STDERR_FILENO);
  return terminal ? EscapeControlBytes(text) : std::string(text);
}

bool StderrTakesCursorCodes() {
  static const bool takes = [] {
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) && !(term && std::strcmp(term, "dumb") == 0);
  }();
  return takes;
}

}  // namespace trimwell::cli
