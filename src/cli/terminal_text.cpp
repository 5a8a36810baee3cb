#include "cli/terminal_text.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace trimwell::cli {
namespace {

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
    if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      AppendHex(out, byte);
      AppendHex(out, static_cast<unsigned char>(text[++i]));
    } else {
      out += text[i];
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
