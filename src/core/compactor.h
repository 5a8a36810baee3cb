// Compacting a text in memory: every line loses its leading bytes of value 32
// or less, lines that become empty are dropped, and the kept lines are joined
// with a line end after each (CR LF unless another is asked for).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_ends.h"

namespace trimwell {

// Where a compaction shows its progress (the main window's progress bar).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
};

struct CompactionStats {
  int64_t lines = 0;         // lines of the text, the progress maximum
  int64_t keptLines = 0;     // lines left after trimming
  int64_t lastPosition = 0;  // kept lines before the text's last line
};

// Compacts `text`, which must hold no NUL byte (callers cut the text at the
// first NUL, where the line model ends it). A text with no lines touches no
// progress. Otherwise the maximum becomes the line count, and the position
// rises with the number of lines kept so far, ending at `lastPosition`.
// Positions are reported every 65536 kept lines and at the end, not per line.
// Every kept line ends with `end`.
CompactionStats CompactText(std::string_view text, std::string& out,
                            ProgressSink* progress = nullptr, LineEnd end = LineEnd::CrLf);

// CompactText for a text that holds nothing that may open a block kept by
// CompactTextKeepingBlocks (core/preformatted.h): "<pre", "<tex", "<scr"
// (letter case ignored), "<<<" or "<?". Gives false, with `out`, `stats` and the progress
// part-way, as soon as it meets one.
bool CompactTextWithoutBlocks(std::string_view text, std::string& out, CompactionStats& stats,
                              ProgressSink* progress = nullptr, LineEnd end = LineEnd::CrLf);

// Whether CompactText would strip an ESC, SO or SI byte: one among the bytes
// of 32 or less that open a line, or on a line of nothing else. ISO-2022
// texts switch character sets with them (ESC $ B opens Japanese text), so
// the text after one that is stripped turns into other characters.
bool StripsShiftBytes(std::string_view text);

}  // namespace trimwell
