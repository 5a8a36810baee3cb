#include "core/compactor.h"

#include <cstring>

#include "core/byte_scan.h"
#include "core/text_lines.h"

namespace trimwell {
namespace {

bool HasVisibleByte(const char* p, const char* end) {
  return SkipBlank(p, end) != end;
}

// Whether the last line of a non-empty text holds a byte above 32.
bool LastLineKept(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Drop the final line end (a CR LF pair is one end), then look back to the
  // previous one.
  if (end - begin >= 2 && end[-2] == '\r' && end[-1] == '\n')
    end -= 2;
  else if (end[-1] == '\r' || end[-1] == '\n')
    end -= 1;
  const char* start = end;
  while (start > begin && start[-1] != '\r' && start[-1] != '\n') --start;
  return HasVisibleByte(start, end);
}

// Writes the kept lines of a text, 64-byte block by block, through a small
// buffer that is appended to the output whenever it fills: cheaper than
// filling the output with zeros first to write into it.
//
// For each block two bit masks (line ends, visible bytes) are computed up
// front; walking the lines of a block is then bit arithmetic. A line's bytes
// are copied 64 at a time and the output pointer moves only by the line's
// length, so a copy may read up to 127 bytes past a block's start: callers
// keep that much readable.
//
// With kStopAtBlock, a block that may open a kept block (MayOpenBlockIn64)
// stops the walk: the text is then compacted line by line instead.
template <bool kStopAtBlock>
class BlockCompactor {
 public:
  BlockCompactor(std::string& out, ProgressSink* progress, LineEnd end)
      : out_(out),
        progress_(progress),
        end0_(LineEndBytes(end)[0]),
        endLength_(static_cast<unsigned>(LineEndBytes(end).size())) {}

  // Compacts the 64-byte blocks in [p, blocksEnd).
  void Blocks(const char* p, const char* blocksEnd) {
    // Locals, not members, in the loop: stores through a char pointer could
    // change any member, which would have to be reloaded after each one.
    char* o = o_;
    int64_t kept = kept_;
    bool inLine = inLine_;  // inside a kept line's bytes
    // A line end is written as two bytes, of which the first `endLength`
    // count: the second is LF for CR LF and is overwritten otherwise. No
    // branch on the kind of line end in the loop.
    const char end0 = end0_;
    const unsigned endLength = endLength_;
    for (; p < blocksEnd; p += 64) {
      if (o >= buffer_ + kChunk) o = Flush(o);
      if constexpr (kStopAtBlock) {
        if (MayOpenBlockIn64(p)) {
          stopped_ = true;
          return;
        }
      }
      Window w = ScanWindow(p);
      uint64_t unseen = ~uint64_t{0};  // bits of this block not yet walked
      unsigned lineStart = 0;          // where the current line's bytes start here
      for (;;) {
        if (!inLine) {
          uint64_t starts = w.visible & unseen;
          if (starts == 0) break;  // the rest of the block is blank
          lineStart = LowestBit(starts);
          if (progress_ && kept != 0 && (kept & 0xFFFF) == 0)
            progress_->SetPosition(static_cast<int>(kept));
          inLine = true;
          unseen = ~uint64_t{0} << lineStart;
        }
        uint64_t ends = w.lineEnds & unseen;
        Copy64(o, p + lineStart);
        if (ends == 0) {  // the line goes on in the next block
          o += 64 - lineStart;
          break;
        }
        unsigned lineEnd = LowestBit(ends);
        o += lineEnd - lineStart;
        o[0] = end0;
        o[1] = '\n';
        o += endLength;
        ++kept;
        inLine = false;
        // Bits above the line end; none when it is the block's last byte.
        unseen = ~((uint64_t{2} << lineEnd) - 1);
      }
    }
    o_ = o;
    kept_ = kept;
    inLine_ = inLine;
  }

  bool stopped() const { return stopped_; }

  int64_t Finish() {
    o_ = Flush(o_);
    return kept_;
  }

 private:
  // One block's output: at most 64 bytes and a CR LF per line end, plus the
  // overhang of a 64-byte copy.
  static constexpr size_t kChunk = 16 * 1024;
  static constexpr size_t kRoom = 64 + 2 * 64 + 64;

  // Appends the buffered bytes up to `o`; returns where writing resumes.
  char* Flush(char* o) {
    out_.append(buffer_, static_cast<size_t>(o - buffer_));
    return buffer_;
  }

  std::string& out_;
  ProgressSink* progress_;
  char end0_;           // the line end's first byte
  unsigned endLength_;  // 1 or 2 (CR LF)
  int64_t kept_ = 0;
  bool inLine_ = false;
  bool stopped_ = false;
  char buffer_[kChunk + kRoom];
  char* o_ = buffer_;
};

// CompactText; with kStopAtBlock, false as soon as the text may hold a kept
// block, with `out` and the progress part-way.
template <bool kStopAtBlock>
bool Compact(std::string_view text, std::string& out, ProgressSink* progress, LineEnd end,
             CompactionStats& stats) {
  out.clear();
  stats.lines = CountTextLines(text);
  if (stats.lines == 0) return true;
  if (progress) {
    progress->SetMaximum(static_cast<int>(stats.lines));
    progress->SetPosition(0);
  }

  // Each kept line grows by at most one byte (a lone line end becomes CR LF),
  // the last one by two. Reserving that much keeps the appends from
  // reallocating, and leaves the memory untouched until it is written.
  out.reserve(text.size() + static_cast<size_t>(stats.lines) + 2);
  BlockCompactor<kStopAtBlock> compactor(out, progress, end);
  // Blocks read up to 127 bytes past their start. The blocks that have that
  // much text after them are read in place; the last 64 to 127 bytes (or the
  // whole of a shorter text) are copied to a tail padded with LF bytes. The
  // padding only adds blank lines, which vanish, and ends a final line that
  // has no line end just as the end of the text does: the blocks walked
  // include at least one padding byte for that.
  size_t inPlace = text.size() >= 128 ? (text.size() / 64 - 1) * 64 : 0;
  compactor.Blocks(text.data(), text.data() + inPlace);
  if (compactor.stopped()) return false;
  size_t rest = text.size() - inPlace;
  char tail[128 + 64];
  std::memset(tail, '\n', sizeof tail);
  std::memcpy(tail, text.data() + inPlace, rest);
  compactor.Blocks(tail, tail + rest + 1);
  if (compactor.stopped()) return false;
  stats.keptLines = compactor.Finish();
  stats.lastPosition = stats.keptLines - (LastLineKept(text) ? 1 : 0);
  if (progress) progress->SetPosition(static_cast<int>(stats.lastPosition));
  return true;
}

}  // namespace

CompactionStats CompactText(std::string_view text, std::string& out, ProgressSink* progress,
                            LineEnd end) {
  CompactionStats stats;
  Compact<false>(text, out, progress, end, stats);
  return stats;
}

bool StripsShiftBytes(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // At a line's start: its bytes of 32 or less up to the first visible one
    // are stripped; the rest of the line is kept as it is.
    for (; p < end && static_cast<unsigned char>(*p) <= 32 && *p != '\r' && *p != '\n'; ++p)
      if (IsShiftByte(*p)) return true;
    p = FindLineEnd(p, end);
    if (p < end) ++p;
  }
  return false;
}

bool CompactTextWithoutBlocks(std::string_view text, std::string& out, CompactionStats& stats,
                              ProgressSink* progress, LineEnd end) {
  stats = {};
  return Compact<true>(text, out, progress, end, stats);
}

}  // namespace trimwell
