// Throughput of the compaction engine on generated, indented web sources held
// in memory: HTML and PHP, each with LF and with CR LF line ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_scan.h"
#include "core/compactor.h"
#include "core/preformatted.h"
#include "core/text_lines.h"
#include "core/unified_diff.h"

namespace {

constexpr size_t kTextSize = 4 << 20;  // bytes per generated text

// A fixed-seed generator, so every run measures the same bytes.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  template <size_t N>
  const char* Pick(const char* const (&words)[N]) {
    return words[Below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

const char* const kWords[] = {"lorem", "ipsum", "dolor",    "sit",   "amet",  "consectetur",
                              "elit",  "sed",   "eiusmod",  "magna", "order", "customer",
                              "price", "total", "shipping", "cart",  "page",  "archive"};

std::string Sentence(Random& random, int words) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += random.Pick(kWords);
  }
  return s;
}

// Indentation as editors leave it: spaces of 2 or 4 per level, or tabs, and
// now and then a mix of both.
std::string Indent(Random& random, int depth, int style) {
  switch (style) {
    case 0:
      return std::string(static_cast<size_t>(depth) * 2, ' ');
    case 1:
      return std::string(static_cast<size_t>(depth) * 4, ' ');
    case 2:
      return std::string(static_cast<size_t>(depth), '\t');
    default:
      return std::string(static_cast<size_t>(depth), '\t') + std::string(random.Below(3), ' ');
  }
}

void AddLine(std::string& text, const std::string& line, const char* eol) {
  text += line;
  text += eol;
}

// Blank lines between blocks, sometimes holding stray spaces or tabs.
void MaybeBlank(Random& random, std::string& text, const char* eol) {
  int roll = random.Below(10);
  if (roll == 0) AddLine(text, "", eol);
  if (roll == 1) AddLine(text, "    \t", eol);
}

std::string MakeHtml(const char* eol) {
  Random random(1);
  std::string text;
  AddLine(text, "<!DOCTYPE html>", eol);
  AddLine(text, "<html>", eol);
  const char* const tags[] = {"div", "section", "ul", "table", "form", "span"};
  while (text.size() < kTextSize) {
    int style = random.Below(4);
    int depth = 1;
    std::vector<const char*> open;
    for (int n = 0; n < 40; ++n) {
      int action = random.Below(5);
      if ((action <= 1 && depth < 10) || open.empty()) {
        const char* tag = random.Pick(tags);
        AddLine(text,
                Indent(random, depth, style) + "<" + tag + " class=\"" + random.Pick(kWords) + "-" +
                    std::to_string(random.Below(100)) + "\">",
                eol);
        open.push_back(tag);
        ++depth;
      } else if (action == 2) {
        --depth;
        AddLine(text, Indent(random, depth, style) + "</" + open.back() + ">", eol);
        open.pop_back();
      } else {
        AddLine(
            text,
            Indent(random, depth, style) + "<p>" + Sentence(random, 3 + random.Below(12)) + "</p>",
            eol);
      }
      MaybeBlank(random, text, eol);
    }
    while (!open.empty()) {
      --depth;
      AddLine(text, Indent(random, depth, style) + "</" + open.back() + ">", eol);
      open.pop_back();
    }
  }
  AddLine(text, "</html>", eol);
  return text;
}

std::string MakePhp(const char* eol) {
  Random random(2);
  std::string text;
  AddLine(text, "<?php", eol);
  while (text.size() < kTextSize) {
    int style = random.Below(4);
    std::string name = std::string(random.Pick(kWords)) + std::to_string(random.Below(1000));
    AddLine(text, "/**", eol);
    AddLine(text, " * " + Sentence(random, 4 + random.Below(8)), eol);
    AddLine(text, " */", eol);
    AddLine(text, "function " + name + "($items, $rate = 0.2)", eol);
    AddLine(text, "{", eol);
    AddLine(text, Indent(random, 1, style) + "$total = 0;", eol);
    AddLine(text, Indent(random, 1, style) + "foreach ($items as $key => $item) {", eol);
    for (int n = 2 + random.Below(6); n > 0; --n) {
      std::string word = random.Pick(kWords);
      AddLine(text, Indent(random, 2, style) + "if ($item['" + word + "'] > 0) {", eol);
      AddLine(text,
              Indent(random, 3, style) + "$total += $item['" + word + "'] * $rate; // " +
                  Sentence(random, 2 + random.Below(4)),
              eol);
      AddLine(text, Indent(random, 2, style) + "}", eol);
      MaybeBlank(random, text, eol);
    }
    AddLine(text, Indent(random, 1, style) + "}", eol);
    AddLine(text,
            Indent(random, 1, style) + "echo \"<td>\" . htmlspecialchars($total) . \"</td>\";",
            eol);
    AddLine(text, Indent(random, 1, style) + "return $total;", eol);
    AddLine(text, "}", eol);
    AddLine(text, "", eol);
  }
  AddLine(text, "?>", eol);
  return text;
}

void CompactReusingOutput(benchmark::State& state, const std::string* text) {
  std::string out;
  for (auto _ : state) {
    trimwell::CompactText(*text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
  state.counters["out/in"] = static_cast<double>(out.size()) / static_cast<double>(text->size());
}

// As trimwell-cli --line-ends=lf compacts: one byte after each kept line.
void CompactToLfEnds(benchmark::State& state, const std::string* text) {
  std::string out;
  for (auto _ : state) {
    trimwell::CompactText(*text, out, nullptr, trimwell::LineEnd::Lf);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
  state.counters["out/in"] = static_cast<double>(out.size()) / static_cast<double>(text->size());
}

// As a file rewrite uses it: a new output string for every text.
void CompactFreshOutput(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    std::string out;
    trimwell::CompactText(*text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

// As trimwell-cli --keep-pre compacts: the texts hold no block to keep, so
// this is CompactText after a scan that finds nothing to open one.
void CompactKeepingBlocks(benchmark::State& state, const std::string* text) {
  std::string out;
  for (auto _ : state) {
    trimwell::CompactTextKeepingBlocks(*text, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

// The check that --dry-run and --verbose make of every file without
// --keep-pre: whether a block would lose its indentation.
void FindBlockLosingIndentation(benchmark::State& state, const std::string* text) {
  for (auto _ : state) benchmark::DoNotOptimize(trimwell::FirstBlockLosingIndentation(*text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

// The look at every piece of a file as it is read for a compaction: for
// NUL bytes, and for escape and shift bytes.
void ScanHeld(benchmark::State& state, const std::string* text) {
  for (auto _ : state)
    benchmark::DoNotOptimize(trimwell::ScanHeldBytes(text->data(), text->data() + text->size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

void CountLines(benchmark::State& state, const std::string* text) {
  for (auto _ : state) benchmark::DoNotOptimize(trimwell::CountTextLines(*text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
}

// trimwell-cli --diff on a 10 MB file: the diff from a text to its
// compaction, in which most lines change.
void DiffToCompaction(benchmark::State& state, const std::string* text) {
  std::string compacted, diff;
  trimwell::CompactText(*text, compacted);
  for (auto _ : state) {
    diff = trimwell::UnifiedDiff(*text, compacted, "site/index.html");
    benchmark::DoNotOptimize(diff.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text->size()));
  state.counters["diff/in"] = static_cast<double>(diff.size()) / static_cast<double>(text->size());
}

// 10 MB of generated HTML and PHP, cut at a line end.
std::string TenMegabytes(const char* eol) {
  std::string text = MakeHtml(eol) + MakePhp(eol) + MakeHtml(eol);
  text.resize(text.rfind('\n', 10'000'000) + 1);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  struct Input {
    const char* name;
    std::string text;
  };
  static const Input inputs[] = {
      {"html_lf", MakeHtml("\n")},
      {"html_crlf", MakeHtml("\r\n")},
      {"php_lf", MakePhp("\n")},
      {"php_crlf", MakePhp("\r\n")},
  };
  for (const Input& input : inputs) {
    std::string suffix = std::string("/") + input.name;
    benchmark::RegisterBenchmark(("CompactText" + suffix).c_str(), CompactReusingOutput,
                                 &input.text);
    benchmark::RegisterBenchmark(("CompactText_lf_ends" + suffix).c_str(), CompactToLfEnds,
                                 &input.text);
    benchmark::RegisterBenchmark(("CompactText_fresh_output" + suffix).c_str(), CompactFreshOutput,
                                 &input.text);
    benchmark::RegisterBenchmark(("CompactTextKeepingBlocks" + suffix).c_str(),
                                 CompactKeepingBlocks, &input.text);
    benchmark::RegisterBenchmark(("FirstBlockLosingIndentation" + suffix).c_str(),
                                 FindBlockLosingIndentation, &input.text);
    benchmark::RegisterBenchmark(("CountTextLines" + suffix).c_str(), CountLines, &input.text);
    benchmark::RegisterBenchmark(("ScanHeldBytes" + suffix).c_str(), ScanHeld, &input.text);
  }
  // CR LF in: lines at the left margin stay as they are, the others change.
  // LF in: every line changes, as each gets CR LF.
  static const Input tenMegabytes[] = {
      {"10MB_crlf", TenMegabytes("\r\n")},
      {"10MB_lf", TenMegabytes("\n")},
  };
  for (const Input& input : tenMegabytes)
    benchmark::RegisterBenchmark((std::string("UnifiedDiff/") + input.name).c_str(),
                                 DiffToCompaction, &input.text)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
