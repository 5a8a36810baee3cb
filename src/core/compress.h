// Compacting one file in place, and measuring a file's size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/compactor.h"
#include "core/preformatted.h"
#include "platform/files/files.h"

namespace trimwell {

// The largest text that is ever rewritten: sizes must fit a signed 32-bit count.
inline constexpr int64_t kLargestRewritable = INT32_MAX;

// A file's size, when it could be opened for reading and writing while
// others may read and write it; 0 otherwise (missing, a folder, read-only,
// in use, refused by the rewrite's link rule). Judged without opening it
// for writing.
int64_t MeasureFileSize(const std::string& path);
// The size of the file that `path` reaches, links followed as a rewrite
// follows them, whether or not it can be opened; 0 when it cannot be looked
// up. What a report per file shows.
int64_t FileSizeOnDisk(const std::string& path);

enum class CompressOutcome {
  Rewritten,      // the file now holds the shorter text
  WouldRewrite,   // dry run: the file would have been rewritten
  NotShorter,     // the compacted text is not shorter; untouched
  NoLines,        // empty file; untouched
  NotReadable,    // could not be opened or read
  HoldsNul,       // binary or 16-bit text: never rewritten
  HoldsShift,     // compaction would strip ESC, SO or SI (ISO-2022 text): never rewritten
  TooLarge,       // 2 GiB or more: never rewritten
  NotWritable,    // would shrink, but is read-only or in use, or (a dry run) its metadata
                  // could not be kept; untouched
  HardLinked,     // would shrink, but has several names: never rewritten
  ReplaceFailed,  // the rewrite failed; the old contents are in place
  Interrupted,    // a signal asked to stop before the file was replaced; untouched
};

struct CompressResult {
  CompressOutcome outcome = CompressOutcome::NotReadable;
  int64_t size = 0;     // bytes read, or the file's size on disk when not read
  int64_t newSize = 0;  // bytes of the compacted text
  std::string error;    // why the file could not be read or replaced, or was skipped
  // Rewritten, but its folder could not be flushed to disk afterwards: the
  // new name may not survive a power cut. Why, in a few words.
  std::string folderError;
  // Rewritten without a lease (the file system or the owner gives none):
  // another program's write is then seen only by the last check before the swap.
  bool withoutLease = false;
  // NotWritable because nobody may write the file (no write permission bit,
  // or none for this user): a rule, not trouble, for a check.
  bool readOnly = false;
  // What MeasureFileSize gave for the file as the compaction began.
  int64_t measured = 0;
  // With noticeBlocks, for a file that would be shorter: the first block
  // (core/preformatted.h) whose leading whitespace or empty lines this
  // compaction removes.
  BlockKind losesBlock = BlockKind::None;
};

struct CompressOptions {
  bool dryRun = false;  // compute everything, write nothing
  // What the program means stays: lines inside <pre>, <textarea>, heredocs
  // and multi-line PHP and JavaScript strings, and the line after a PHP
  // closing tag, stay as they are (core/code_literals.h).
  bool keepBlocks = false;
  bool noticeBlocks = false;  // tell in losesBlock whether the compaction changes such lines
  // How the kept lines end (core/line_ends.h); a script gets LF for CR LF.
  LineEndChoice lineEnds = LineEndChoice::CrLf;
};

// Every set of options under which trimwell-cli compacts, one for each way
// the compacted bytes can differ (--keep-pre or not, each --line-ends
// choice). Only the options that change the bytes are set. A new option that
// changes them joins this list.
const std::vector<CompressOptions>& CompactingOptionSets();

// The compaction of `text` under `options`, as CompressAndSave makes it of
// a file whose name gives `source` (SourceKindOf); `text` must hold no NUL
// byte.
CompactionStats CompactUnder(std::string_view text, std::string& out,
                             const CompressOptions& options, ProgressSink* progress = nullptr,
                             SourceKind source = SourceKind::Page);

// Every text that a rewrite could have made of `text`: its compaction under
// each of CompactingOptionSets(), read as a page and as a JavaScript file,
// each text once. None for a text that is
// never rewritten (one holding a NUL byte, one of 2 GiB or more).
std::vector<std::string> PossibleCompactions(std::string_view text);

// Compacts one file in place: rewrites it only when the compacted text is
// strictly shorter than the size MeasureFileSize gave. Never throws.
CompressResult CompressAndSave(const std::string& path, ProgressSink& progress,
                               const CompressOptions& options = {});

// Compacts a text held in memory (trimwell-cli's standard input) by the
// rules of CompressAndSave: HoldsNul, HoldsShift, TooLarge, NoLines or
// NotShorter leave `out` empty; Rewritten (WouldRewrite in a dry run) puts
// the shorter text in `out`. `source` is what the text's name gives
// (SourceKindOf). Never throws.
CompressResult CompressText(std::string_view text, std::string& out,
                            const CompressOptions& options = {},
                            SourceKind source = SourceKind::Page);

// CompressAndSave up to the rewrite, for a group commit: a file to rewrite
// is left staged in `file` (platform::RewriteGroup), and the result then
// waits for FinishStaged; `staged` tells which. Never throws.
CompressResult CompressAndStage(const std::string& path, ProgressSink& progress,
                                const CompressOptions& options, platform::FileRewrite& file,
                                bool& staged);
// The result of a staged file once its group was committed with `error`.
void FinishStaged(CompressResult& result, const platform::FileRewrite& file,
                  const platform::IoError& error);

// True for outcomes that the user should hear about as a failure.
bool IsFailure(CompressOutcome outcome);

// True when a check (a dry run that must not pass a file a run would leave
// loose) cannot vouch for the file: it could not be read, or a run would
// leave it alone although it is not compact for a reason other than the
// rules on what is never rewritten (a NUL byte, 2 GiB or more, escape-coded
// text, read-only): hard links, in use, immutable, metadata that a rewrite
// could not keep, a failed rewrite.
bool IsCheckTrouble(const CompressResult& result);

}  // namespace trimwell
