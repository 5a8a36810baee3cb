#include "core/preformatted.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/byte_scan.h"
#include "core/code_literals.h"
#include "core/text_lines.h"
#include "platform/base/ascii.h"

namespace trimwell {
namespace {

using platform::StartsWithIgnoringAsciiCase;

// A tag name `name` ("<pre", "</pre") at `at`, followed by the end of the
// line, blank, ">" or "/": "<prefix>" and "<pre-x>" are other tags.
bool TagAt(std::string_view line, size_t at, std::string_view name) {
  if (!StartsWithIgnoringAsciiCase(line, at, name)) return false;
  size_t next = at + name.size();
  if (next == line.size()) return true;
  char c = line[next];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\f';
}

bool IdentifierStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool IdentifierByte(char c) {
  return IdentifierStart(c) || (c >= '0' && c <= '9');
}

// The identifier of a heredoc or nowdoc opener at `at` ("<<<ID", "<<< ID",
// "<<<\"ID\"", "<<<'ID'"), which PHP wants right before the line's end;
// empty when there is none.
std::string_view HeredocOpener(std::string_view line, size_t at) {
  size_t p = at + 3;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  char quote = p < line.size() && (line[p] == '"' || line[p] == '\'') ? line[p] : 0;
  if (quote) ++p;
  size_t start = p;
  if (p == line.size() || !IdentifierStart(line[p])) return {};
  while (p < line.size() && IdentifierByte(line[p])) ++p;
  size_t end = p;
  if (quote && (p == line.size() || line[p++] != quote)) return {};
  if (p != line.size()) return {};
  return line.substr(start, end - start);
}

// Where the closing identifier `id` of a heredoc ends in `line`, when the
// line is its closer: blanks, the identifier, and no identifier byte after
// it. npos otherwise.
size_t HeredocCloserEnd(std::string_view line, std::string_view id) {
  size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
  if (line.compare(p, id.size(), id) != 0) return std::string_view::npos;
  p += id.size();
  if (p < line.size() && IdentifierByte(line[p])) return std::string_view::npos;
  return p;
}

// Follows the blocks open from line to line.
class BlockTracker {
 public:
  // Whether `line` lies inside a block; then moves past it. The kind is the
  // innermost block's.
  BlockKind Line(std::string_view line) {
    BlockKind inside = open_.empty() ? BlockKind::None : open_.back().kind;
    size_t from = 0;
    if (inside == BlockKind::Heredoc) {
      from = HeredocCloserEnd(line, open_.back().id);
      if (from == std::string_view::npos) return inside;
      open_.pop_back();
    }
    Scan(line, from);
    return inside;
  }

 private:
  struct Open {
    BlockKind kind;
    std::string id;  // a heredoc's closing identifier
  };

  void Scan(std::string_view line, size_t from) {
    for (size_t at = from; at < line.size(); ++at) {
      const void* found = std::memchr(line.data() + at, '<', line.size() - at);
      if (!found) return;
      at = static_cast<size_t>(static_cast<const char*>(found) - line.data());
      // A heredoc opener counts inside any block: a "<textarea>" or "<pre>"
      // in a PHP string opens a block the PHP code runs on in, and the
      // heredoc's body must stay whole wherever it starts.
      if (line.compare(at, 3, "<<<") == 0) {
        std::string_view id = HeredocOpener(line, at);
        if (!id.empty()) {
          open_.push_back({BlockKind::Heredoc, std::string(id)});
          return;  // the opener ends the line
        }
        continue;
      }
      BlockKind top = open_.empty() ? BlockKind::None : open_.back().kind;
      if (top == BlockKind::Textarea) {
        if (TagAt(line, at, "</textarea")) open_.pop_back();
      } else if (TagAt(line, at, "<pre")) {
        open_.push_back({BlockKind::Pre, {}});
      } else if (TagAt(line, at, "<textarea")) {
        open_.push_back({BlockKind::Textarea, {}});
      } else if (top == BlockKind::Pre && TagAt(line, at, "</pre")) {
        open_.pop_back();
      }
    }
  }

  std::vector<Open> open_;
};

// Whether `text` holds anything that may open a block: without one, no
// block can open.
bool MayHoldBlocks(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (; end - p >= 64 + 3; p += 64)
    if (MayOpenBlockIn64(p)) return true;
  for (; end - p >= 4; ++p)
    if (MayOpenBlockAt(p)) return true;
  return end - p == 3 && p[0] == '<' && p[1] == '<' && p[2] == '<';
}

// Calls `each(line, lineEnd, isLast)` for the lines of a text without NUL
// bytes, as ReadTextLines splits them; `lineEnd` holds the bytes that end
// the line (none for a last line without one).
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lineEnd = FindLineEnd(p, end);
    std::string_view line(p, static_cast<size_t>(lineEnd - p));
    p = lineEnd;
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    each(line, std::string_view(lineEnd, static_cast<size_t>(p - lineEnd)), p == end);
  }
}

// The lines of a text with what keeps each: calls `each(line, lineEnd,
// isLast, keptBy, after)`, where `keptBy` is the block that keeps the line
// as it is (None: it is compacted) and `after` the kept break at its end, if
// any.
template <typename Each>
void ForEachKeptLine(std::string_view text, SourceKind source, Each each) {
  std::vector<KeptBreak> breaks = FindKeptBreaks(text, source);
  size_t next = 0;
  BlockKind keepNext = BlockKind::None;
  BlockTracker tracker;
  ForEachLine(text, [&](std::string_view line, std::string_view lineEnd, bool last) {
    BlockKind keptBy = tracker.Line(line);
    if (keptBy == BlockKind::None) keptBy = keepNext;
    const KeptBreak* after = nullptr;
    auto at = static_cast<size_t>(lineEnd.data() - text.data());
    while (next < breaks.size() && breaks[next].at < at) ++next;
    if (next < breaks.size() && breaks[next].at == at && !lineEnd.empty()) after = &breaks[next];
    keepNext = after ? after->kind : BlockKind::None;
    each(line, lineEnd, last, keptBy, after);
  });
}

bool LeadingBlank(std::string_view line) {
  return line.empty() || static_cast<unsigned char>(line[0]) <= 32;
}

}  // namespace

const char* BlockKindName(BlockKind kind) {
  switch (kind) {
    case BlockKind::Pre:
      return "<pre>";
    case BlockKind::Textarea:
      return "<textarea>";
    case BlockKind::Heredoc:
      return "heredoc";
    case BlockKind::PhpString:
      return "PHP string";
    case BlockKind::PhpOutput:
      return "PHP output after ?>";
    case BlockKind::JsString:
      return "JavaScript string";
    case BlockKind::None:
      break;
  }
  return "";
}

std::string LostLayoutName(BlockKind kind) {
  switch (kind) {
    case BlockKind::PhpString:
      return "whitespace inside a multi-line PHP string";
    case BlockKind::PhpOutput:
      return "whitespace PHP prints after ?>";
    case BlockKind::JsString:
      return "whitespace inside a multi-line JavaScript string";
    default:
      return std::string("indentation inside ") + BlockKindName(kind);
  }
}

CompactionStats CompactTextKeepingBlocks(std::string_view text, std::string& out,
                                         ProgressSink* progress, LineEnd end, SourceKind source) {
  // Most pages hold no block: they are compacted in one pass, and only a
  // text that may hold one is compacted again, line by line, from its start.
  CompactionStats stats;
  if (source == SourceKind::Page && CompactTextWithoutBlocks(text, out, stats, progress, end))
    return stats;
  stats = {};
  out.clear();
  stats.lines = CountTextLines(text);
  if (stats.lines == 0) return stats;
  if (progress) {
    progress->SetMaximum(static_cast<int>(stats.lines));
    progress->SetPosition(0);
  }
  // A kept line grows by at most one byte, the last one by two.
  out.reserve(text.size() + static_cast<size_t>(stats.lines) + 2);
  const std::string_view endBytes = LineEndBytes(end);
  int64_t kept = 0;
  ForEachKeptLine(text, source,
                  [&](std::string_view line, std::string_view lineEnd, bool last, BlockKind keptBy,
                      const KeptBreak* after) {
                    if (last) stats.lastPosition = kept;
                    if (keptBy == BlockKind::None) {
                      const char* start = SkipBlank(line.data(), line.data() + line.size());
                      line.remove_prefix(static_cast<size_t>(start - line.data()));
                      if (line.empty()) return;
                    }
                    if (progress && kept != 0 && (kept & 0xFFFF) == 0)
                      progress->SetPosition(static_cast<int>(kept));
                    out.append(line);
                    out.append(after && after->keepsBytes ? lineEnd : endBytes);
                    ++kept;
                  });
  stats.keptLines = kept;
  if (progress) progress->SetPosition(static_cast<int>(stats.lastPosition));
  return stats;
}

bool StripsShiftBytesKeepingBlocks(std::string_view text, SourceKind source) {
  if (!StripsShiftBytes(text)) return false;
  if (source == SourceKind::Page && !MayHoldBlocks(text)) return true;
  bool strips = false;
  ForEachKeptLine(
      text, source,
      [&](std::string_view line, std::string_view, bool, BlockKind keptBy, const KeptBreak*) {
        if (!strips && keptBy == BlockKind::None) strips = StripsShiftBytes(line);
      });
  return strips;
}

BlockKind FirstBlockLosingIndentation(std::string_view text, LineEnd end, SourceKind source) {
  if (source == SourceKind::Page && !MayHoldBlocks(text)) return BlockKind::None;
  const std::string_view endBytes = LineEndBytes(end);
  BlockKind losing = BlockKind::None;
  ForEachKeptLine(
      text, source,
      [&](std::string_view line, std::string_view lineEnd, bool, BlockKind keptBy,
          const KeptBreak* after) {
        if (losing != BlockKind::None) return;
        if (keptBy != BlockKind::None && LeadingBlank(line)) {
          losing = keptBy;
          return;
        }
        // A PHP value holds its line ends byte for byte; JavaScript
        // reads every line end in a template alike, and drops a
        // continued string's.
        if (after && after->keepsBytes && after->kind != BlockKind::JsString && lineEnd != endBytes)
          losing = after->kind;
      });
  return losing;
}

}  // namespace trimwell
