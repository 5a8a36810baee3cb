// The line model of text files: bytes split at CR LF, a lone CR or a lone LF,
// reading stops at the first NUL; writing ends every line with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trimwell {

using TextLines = std::vector<std::string>;

TextLines ReadTextLines(std::string_view bytes);
std::string WriteTextLines(const TextLines& lines);

// The number of lines ReadTextLines would give for a text without NUL bytes.
int64_t CountTextLines(std::string_view text);

}  // namespace trimwell
