// How the kept lines of a compacted text end. The program's rule is CR LF
// after every line; trimwell-cli may choose LF, or keep the ending of the
// file's first line. A script (a text whose compaction starts with "#!")
// gets LF where CR LF was chosen: the kernel would read its interpreter's
// name with a CR on the end ("php\r") and refuse to run it.
#pragma once

#include <string_view>

namespace trimwell {

// The bytes written after each kept line.
enum class LineEnd { CrLf, Lf, Cr };

// What the user chose (trimwell-cli --line-ends=crlf|lf|keep).
enum class LineEndChoice { CrLf, Lf, Keep };

inline std::string_view LineEndBytes(LineEnd end) {
  return end == LineEnd::CrLf ? "\r\n" : end == LineEnd::Lf ? "\n" : "\r";
}

// Whether the compaction of `text` starts with "#!": the text's first byte
// above 32 opens a "#!". It is the compaction's first byte, as every byte
// before it is stripped or ends a line that is dropped.
bool IsScript(std::string_view text);

// The end of the text's first line: CR LF, a lone CR or LF; LF for a text
// with no line end at all.
LineEnd FirstLineEnd(std::string_view text);

// The line end a compaction of `text` writes under `choice`: CrLf and Lf as
// chosen, Keep the first line's. A script gets LF where CR LF was chosen.
LineEnd LineEndFor(std::string_view text, LineEndChoice choice);

}  // namespace trimwell
