#include "core/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/c1_controls.h"

namespace trimwell {
namespace {

constexpr size_t kContext = 3;
// The most differences the diff with a cost limit looks for between two
// anchors; past it, the lines between them are all removed and all added.
// Its time grows with the square of this, once per such stretch.
constexpr int kMaxCost = 512;
// Anchoring repeats inside the stretches between anchors this deep at most.
constexpr int kMaxAnchorDepth = 32;

// The lines of `text`, each with its LF; the last one may have none.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

using Match = std::pair<size_t, size_t>;  // a line of the old text kept as a line of the new

// Finds the lines both sides keep, as numbers that stand for the lines' texts.
class Aligner {
 public:
  Aligner(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t distinct)
      : a_(a), b_(b), countA_(distinct), countB_(distinct), posB_(distinct) {}

  // The kept lines, in order of both sides.
  std::vector<Match> Run() {
    matches_.reserve(std::min(a_.size(), b_.size()));
    Align(0, a_.size(), 0, b_.size(), 0);
    return std::move(matches_);
  }

 private:
  void Align(size_t a0, size_t a1, size_t b0, size_t b1, int depth) {
    while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) matches_.emplace_back(a0++, b0++);
    size_t tail = 0;
    while (a0 + tail < a1 && b0 + tail < b1 && a_[a1 - 1 - tail] == b_[b1 - 1 - tail]) ++tail;
    a1 -= tail;
    b1 -= tail;
    if (a0 < a1 && b0 < b1 && (depth >= kMaxAnchorDepth || !AlignOnAnchors(a0, a1, b0, b1, depth)))
      AlignWithLimit(a0, a1, b0, b1);
    for (size_t k = 0; k < tail; ++k) matches_.emplace_back(a1 + k, b1 + k);
  }

  // Keeps the lines that occur once on each side, as many of them as keep
  // their order on both (the longest increasing run), and aligns the
  // stretches between them. False when there is no such line.
  bool AlignOnAnchors(size_t a0, size_t a1, size_t b0, size_t b1, int depth) {
    for (size_t i = a0; i < a1; ++i) ++countA_[a_[i]];
    for (size_t j = b0; j < b1; ++j) {
      ++countB_[b_[j]];
      posB_[b_[j]] = j;
    }
    std::vector<Match> unique;
    for (size_t i = a0; i < a1; ++i)
      if (countA_[a_[i]] == 1 && countB_[a_[i]] == 1) unique.emplace_back(i, posB_[a_[i]]);
    for (size_t i = a0; i < a1; ++i) countA_[a_[i]] = 0;
    for (size_t j = b0; j < b1; ++j) countB_[b_[j]] = 0;
    if (unique.empty()) return false;

    // Longest run increasing in the new side: tails[k] ends the best run of
    // length k + 1 found so far; previous[] links each pick to the one before.
    std::vector<size_t> tails, previous(unique.size());
    for (size_t u = 0; u < unique.size(); ++u) {
      auto at = std::lower_bound(tails.begin(), tails.end(), unique[u].second,
                                 [&](size_t t, size_t j) { return unique[t].second < j; });
      previous[u] = at == tails.begin() ? SIZE_MAX : *(at - 1);
      if (at == tails.end())
        tails.push_back(u);
      else
        *at = u;
    }
    std::vector<Match> anchors;
    for (size_t u = tails.back(); u != SIZE_MAX; u = previous[u]) anchors.push_back(unique[u]);
    std::reverse(anchors.begin(), anchors.end());

    for (const Match& anchor : anchors) {
      Align(a0, anchor.first, b0, anchor.second, depth + 1);
      matches_.push_back(anchor);
      a0 = anchor.first + 1;
      b0 = anchor.second + 1;
    }
    Align(a0, a1, b0, b1, depth + 1);
    return true;
  }

  // The shortest diff of the stretch (Myers' greedy walk) when it takes at
  // most kMaxCost differences; otherwise nothing of the stretch is kept.
  void AlignWithLimit(size_t a0, size_t a1, size_t b0, size_t b1) {
    // Most stretches of a compaction share no line at all: no walk needed.
    for (size_t i = a0; i < a1; ++i) countA_[a_[i]] = 1;
    bool shared = false;
    for (size_t j = b0; j < b1 && !shared; ++j) shared = countA_[b_[j]] != 0;
    for (size_t i = a0; i < a1; ++i) countA_[a_[i]] = 0;
    if (!shared) return;

    const long n = static_cast<long>(a1 - a0), m = static_cast<long>(b1 - b0);
    const long limit = std::min<long>(n + m, kMaxCost);
    // v[k + limit + 1]: the furthest x reached on diagonal k = x - y.
    std::vector<long>& v = furthest_;
    v.assign(static_cast<size_t>(2 * limit + 3), 0);
    auto at = [&](long k) -> long& { return v[static_cast<size_t>(k + limit + 1)]; };
    // trace holds v's diagonals -d..d after each step d, at offset d * d.
    std::vector<long>& trace = trace_;
    trace.clear();
    long cost = -1;
    for (long d = 0; d <= limit && cost < 0; ++d) {
      for (long k = -d; k <= d; k += 2) {
        long x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
        long y = x - k;
        while (x < n && y < m && a_[a0 + x] == b_[b0 + y]) ++x, ++y;
        at(k) = x;
        if (x >= n && y >= m) cost = d;
      }
      for (long k = -d; k <= d; ++k) trace.push_back(at(k));
    }
    if (cost < 0) return;

    std::vector<Match> found;
    long x = n, y = m;
    for (long d = cost; d > 0; --d) {
      auto before = [&](long k) {
        return trace[static_cast<size_t>((d - 1) * (d - 1) + k + d - 1)];
      };
      long k = x - y;
      long prevK = (k == -d || (k != d && before(k - 1) < before(k + 1))) ? k + 1 : k - 1;
      long prevX = before(prevK), prevY = prevX - prevK;
      while (x > prevX && y > prevY) {
        --x, --y;
        found.emplace_back(a0 + x, b0 + y);
      }
      x = prevX;
      y = prevY;
    }
    while (x > 0 && y > 0) {
      --x, --y;
      found.emplace_back(a0 + x, b0 + y);
    }
    matches_.insert(matches_.end(), found.rbegin(), found.rend());
  }

  const std::vector<uint32_t>& a_;
  const std::vector<uint32_t>& b_;
  std::vector<uint32_t> countA_, countB_;  // zero between uses
  std::vector<size_t> posB_;
  std::vector<Match> matches_;
  // The walk's work space, kept from stretch to stretch: memory taken anew
  // for each would cost a page fault per page every time.
  std::vector<long> furthest_, trace_;
};

// One line of the diff: kept (' '), removed ('-') or added ('+'), with the
// number of old and new lines before it.
struct Step {
  char kind;
  size_t oldLine, newLine;
};

std::vector<Step> Steps(const std::vector<Match>& matches, size_t oldCount, size_t newCount) {
  std::vector<Step> steps;
  steps.reserve(oldCount + newCount);
  size_t i = 0, j = 0;
  auto changesUpTo = [&](size_t oldEnd, size_t newEnd) {
    for (; i < oldEnd; ++i) steps.push_back({'-', i, j});
    for (; j < newEnd; ++j) steps.push_back({'+', i, j});
  };
  for (const Match& match : matches) {
    changesUpTo(match.first, match.second);
    steps.push_back({' ', i++, j++});
  }
  changesUpTo(oldCount, newCount);
  return steps;
}

// A hunk header's range: "start,count", "start" for one line, and for none
// the number of the line before it.
std::string Range(size_t before, size_t count) {
  if (count == 0) return std::to_string(before) + ",0";
  if (count == 1) return std::to_string(before + 1);
  return std::to_string(before + 1) + "," + std::to_string(count);
}

// The bytes of `name` that are control characters, C1 ones included
// (c1_controls.h): true at each.
std::vector<bool> ControlBytes(std::string_view name) {
  std::vector<bool> control(name.size(), false);
  for (size_t i = 0, skip = 1; i < name.size(); i += skip) {
    auto u = static_cast<unsigned char>(name[i]);
    skip = 1;
    if (u < 0x20 || u == 0x7F)
      control[i] = true;
    else if (u >= 0x80)
      for (size_t k = 0, n = C1ControlLength(name, i, skip); k < n; ++k) control[i + k] = true;
  }
  return control;
}

std::string HeaderName(std::string_view name) {
  std::vector<bool> control = ControlBytes(name);
  bool quote = (!name.empty() && name.front() == '"') ||
               std::find(control.begin(), control.end(), true) != control.end();
  if (!quote) return std::string(name) + (name.find(' ') != std::string_view::npos ? "\t" : "");
  std::string out = "\"";
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (control[i]) {
      out += '\\';
      out += static_cast<char>('0' + (u >> 6));
      out += static_cast<char>('0' + ((u >> 3) & 7));
      out += static_cast<char>('0' + (u & 7));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, std::string_view name) {
  if (before == after) return {};
  std::vector<std::string_view> oldLines = SplitLines(before), newLines = SplitLines(after);
  std::unordered_map<std::string_view, uint32_t> ids;
  auto idsOf = [&ids](const std::vector<std::string_view>& lines) {
    std::vector<uint32_t> out;
    out.reserve(lines.size());
    for (std::string_view line : lines)
      out.push_back(ids.try_emplace(line, static_cast<uint32_t>(ids.size())).first->second);
    return out;
  };
  std::vector<uint32_t> a = idsOf(oldLines), b = idsOf(newLines);
  std::vector<Step> steps =
      Steps(Aligner(a, b, ids.size()).Run(), oldLines.size(), newLines.size());

  std::string out = "--- " + HeaderName(name) + "\n+++ " + HeaderName(name) + "\n";
  // Most lines of a compaction change: the diff holds about both texts.
  out.reserve(out.size() + before.size() + after.size() + steps.size() * 2);
  auto isChange = [&](size_t s) { return steps[s].kind != ' '; };
  for (size_t s = 0; s < steps.size();) {
    size_t change = s;
    while (change < steps.size() && !isChange(change)) ++change;
    if (change == steps.size()) break;
    // The hunk runs from its first change to its last, taking in the next
    // change while at most twice the context lies between them.
    size_t end = change + 1;
    for (;;) {
      size_t next = end;
      while (next < steps.size() && !isChange(next)) ++next;
      if (next == steps.size() || next - end > 2 * kContext) break;
      end = next + 1;
    }
    size_t first = std::max(s, change >= kContext ? change - kContext : 0);
    size_t last = std::min(steps.size(), end + kContext);
    size_t oldCount = 0, newCount = 0;
    for (size_t k = first; k < last; ++k) {
      oldCount += steps[k].kind != '+';
      newCount += steps[k].kind != '-';
    }
    out += "@@ -" + Range(steps[first].oldLine, oldCount) + " +" +
           Range(steps[first].newLine, newCount) + " @@\n";
    for (size_t k = first; k < last; ++k) {
      std::string_view line =
          steps[k].kind == '+' ? newLines[steps[k].newLine] : oldLines[steps[k].oldLine];
      out += steps[k].kind;
      out += line;
      if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
    }
    s = last;
  }
  return out;
}

}  // namespace trimwell
