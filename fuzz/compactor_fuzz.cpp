// Fuzz target: the compaction engine and the text line functions against a
// plain model that handles one byte at a time.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/compactor.h"
#include "core/line_ends.h"
#include "core/text_lines.h"

namespace {

using Lines = std::vector<std::string>;

void Fail(const char* what) {
  std::fprintf(stderr, "compactor_fuzz: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Splits at CR LF, a lone CR or a lone LF; stops at the first NUL. A final
// line end does not start another line, so only a non-empty rest is a line.
Lines ModelRead(std::string_view bytes) {
  Lines lines;
  std::string line;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string ModelWrite(const Lines& lines, std::string_view end = "\r\n") {
  std::string out;
  for (const std::string& line : lines) out += line + std::string(end);
  return out;
}

// How the first line of `text` ends, byte by byte: "\r\n", "\r" or "\n";
// "\n" when no line ends.
std::string_view ModelFirstLineEnd(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return "\n";
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
  }
  return "\n";
}

// The line without its leading bytes of 32 or less; `strippedShift` is set
// when ESC, SO or SI is among them.
std::string TrimLeading(const std::string& line, bool& strippedShift) {
  size_t i = 0;
  for (; i < line.size() && static_cast<unsigned char>(line[i]) <= 32; ++i)
    if (line[i] == 0x1B || line[i] == 0x0E || line[i] == 0x0F) strippedShift = true;
  return line.substr(i);
}

struct ModelResult {
  std::string out;
  int64_t lines = 0;
  int64_t kept = 0;
  int64_t lastPosition = 0;
  bool stripsShift = false;  // the file is left alone: it holds ISO-2022 escape or shift bytes
};

// The compaction with every kept line ended by `end`.
ModelResult ModelCompact(std::string_view text, std::string_view end) {
  ModelResult r;
  Lines lines = ModelRead(text);
  Lines kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string trimmed = TrimLeading(lines[i], r.stripsShift);
    if (trimmed.empty()) continue;
    if (i + 1 < lines.size()) ++r.lastPosition;  // kept before the last line
    kept.push_back(trimmed);
  }
  r.out = ModelWrite(kept, end);
  r.lines = static_cast<int64_t>(lines.size());
  r.kept = static_cast<int64_t>(kept.size());
  return r;
}

// The line end that `choice` makes: LF, the first line's, or CR LF; LF for
// CR LF when the compaction is a script (starts with "#!").
std::string_view ModelLineEnd(std::string_view text, trimwell::LineEndChoice choice) {
  using trimwell::LineEndChoice;
  if (choice == LineEndChoice::Lf) return "\n";
  if (choice == LineEndChoice::Keep) return ModelFirstLineEnd(text);
  std::string crlf = ModelCompact(text, "\r\n").out;
  return crlf.compare(0, 2, "#!") == 0 ? "\n" : "\r\n";
}

class RecordingSink : public trimwell::ProgressSink {
 public:
  void SetMaximum(int maximum) override {
    Check(calls == 0, "the maximum is set after a position or twice");
    max = maximum;
    ++calls;
  }
  void SetPosition(int position) override {
    Check(calls > 0, "a position comes before the maximum");
    positions.push_back(position);
    ++calls;
  }
  int calls = 0;
  int max = -1;
  std::vector<int> positions;
};

void CheckCompaction(std::string_view text, trimwell::LineEnd end) {
  ModelResult want = ModelCompact(text, trimwell::LineEndBytes(end));

  // A reused output string that holds stale bytes must end up the same.
  static std::string out;
  out.assign(text.size() % 7, 'x');
  RecordingSink sink;
  trimwell::CompactionStats stats = trimwell::CompactText(text, out, &sink, end);
  Check(out == want.out, "compacted text differs from the model");
  Check(stats.lines == want.lines, "line count differs");
  Check(stats.keptLines == want.kept, "kept line count differs");
  Check(stats.lastPosition == want.lastPosition, "last position differs");
  Check(trimwell::StripsShiftBytes(text) == want.stripsShift,
        "whether an escape or shift byte is stripped differs from the model");

  if (want.lines == 0) {
    Check(sink.calls == 0, "a text with no lines touched the progress");
  } else {
    Check(sink.max == want.lines, "progress maximum is not the line count");
    Check(!sink.positions.empty(), "no progress position");
    int previous = 0;
    for (int position : sink.positions) {
      Check(position >= previous, "progress went back");
      Check(position <= want.lastPosition, "progress passed the last position");
      previous = position;
    }
    Check(sink.positions.back() == want.lastPosition, "progress did not end at the last position");
  }

  std::string quiet;
  trimwell::CompactText(text, quiet, nullptr, end);
  Check(quiet == want.out, "compaction without progress differs");
}

// The compaction under every line end, and the line end each choice makes.
void CheckCompaction(std::string_view text) {
  using trimwell::LineEnd;
  using trimwell::LineEndChoice;
  for (LineEnd end : {LineEnd::CrLf, LineEnd::Lf, LineEnd::Cr}) CheckCompaction(text, end);
  for (LineEndChoice choice : {LineEndChoice::CrLf, LineEndChoice::Lf, LineEndChoice::Keep})
    Check(trimwell::LineEndBytes(trimwell::LineEndFor(text, choice)) == ModelLineEnd(text, choice),
          "the line end of a choice differs from the model");
}

void CheckTextLines(std::string_view bytes, std::string_view text) {
  Lines want = ModelRead(bytes);
  Lines got = trimwell::ReadTextLines(bytes);
  Check(got == want, "ReadTextLines differs from the model");
  Check(trimwell::CountTextLines(text) == static_cast<int64_t>(want.size()),
        "CountTextLines differs from the model");
  std::string written = trimwell::WriteTextLines(got);
  Check(written == ModelWrite(want), "WriteTextLines differs from the model");
  Check(trimwell::ReadTextLines(written) == got, "written lines do not read back the same");
}

// Inputs from the fuzzer stay small; this one is long enough for the
// progress reports made every 65536 kept lines.
std::string LongText() {
  std::string text;
  uint32_t state = 12345;
  const char* const ends[] = {"\n", "\r\n", "\r", "\n\r"};
  for (int i = 0; i < 300000; ++i) {
    state = state * 1103515245u + 12345u;
    unsigned roll = state >> 16;
    text.append(roll % 5, roll % 3 ? ' ' : '\t');
    if (roll % 4 != 0) text += "<td>row " + std::to_string(i) + "</td>";
    text += ends[(roll >> 4) % 4];
  }
  return text;
}

// Texts that end at every offset of the engine's 64-byte blocks, and lines
// longer than its 16 KiB output chunks, which small inputs never reach.
std::vector<std::string> BoundaryTexts() {
  std::vector<std::string> texts;
  const std::string pattern = "  <b>x</b>\r\n\t\tyz\n\r \n\xa0w\r\r\n";
  std::string repeated;
  while (repeated.size() < 400) repeated += pattern;
  for (size_t n = 0; n <= 400; ++n) {
    texts.push_back(repeated.substr(0, n));
    texts.push_back(std::string(n, 'v'));
    texts.push_back("\n" + std::string(n, ' ') + "w");
  }
  for (size_t n : {16383, 16384, 16385, 40000, 70001}) {
    for (size_t indent : {0, 1, 63, 64, 65}) {
      std::string line = std::string(indent, ' ') + std::string(n, 'q');
      texts.push_back(line);
      texts.push_back("a\r\n" + line + "\r\n" + line + "\n  b");
      texts.push_back(std::string(n, ' ') + "\n" + line);
    }
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::vector<std::string> texts = BoundaryTexts();
  texts.push_back(LongText());
  for (const std::string& text : texts) {
    CheckCompaction(text);
    CheckTextLines(text, text);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The compactor's callers cut the text at the first NUL.
  std::string_view text = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
  CheckCompaction(text);
  CheckTextLines(bytes, text);
  return 0;
}
