#include "core/compress.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "core/byte_scan.h"
#include "core/code_literals.h"
#include "platform/files/files.h"

namespace trimwell {

int64_t MeasureFileSize(const std::string& path) {
  platform::IoError ignored;  // a file that cannot be measured counts 0
  int64_t size = platform::FileSize(path, platform::ShareMode::Measure, ignored);
  return size < 0 ? 0 : size;
}

const std::vector<CompressOptions>& CompactingOptionSets() {
  static const std::vector<CompressOptions> sets = [] {
    std::vector<CompressOptions> all;
    for (LineEndChoice lineEnds : {LineEndChoice::CrLf, LineEndChoice::Lf, LineEndChoice::Keep})
      for (bool keepBlocks : {false, true}) {
        CompressOptions options;
        options.keepBlocks = keepBlocks;
        options.lineEnds = lineEnds;
        all.push_back(options);
      }
    return all;
  }();
  return sets;
}

CompactionStats CompactUnder(std::string_view text, std::string& out,
                             const CompressOptions& options, ProgressSink* progress,
                             SourceKind source) {
  LineEnd end = LineEndFor(text, options.lineEnds);
  return options.keepBlocks ? CompactTextKeepingBlocks(text, out, progress, end, source)
                            : CompactText(text, out, progress, end);
}

std::vector<std::string> PossibleCompactions(std::string_view text) {
  std::vector<std::string> texts;
  if (static_cast<int64_t>(text.size()) > kLargestRewritable ||
      (!text.empty() && std::memchr(text.data(), 0, text.size())))
    return texts;
  for (const CompressOptions& options : CompactingOptionSets())
    for (SourceKind source : {SourceKind::Page, SourceKind::Script}) {
      if (source == SourceKind::Script && !options.keepBlocks) continue;  // read alike
      std::string out;
      CompactUnder(text, out, options, nullptr, source);
      if (std::find(texts.begin(), texts.end(), out) == texts.end())
        texts.push_back(std::move(out));
    }
  return texts;
}

int64_t FileSizeOnDisk(const std::string& path) {
  return std::max<int64_t>(platform::SizeOnDisk(path), 0);
}

bool IsFailure(CompressOutcome outcome) {
  return outcome == CompressOutcome::NotReadable || outcome == CompressOutcome::NotWritable ||
         outcome == CompressOutcome::ReplaceFailed;
}

bool IsCheckTrouble(const CompressResult& result) {
  if (result.outcome == CompressOutcome::HardLinked) return true;
  return IsFailure(result.outcome) && !result.readOnly;
}

namespace {

// The rules for a text read whole, whose bytes the scan gave as `held`:
// true, with the shorter text in `compacted`, when it is to be rewritten.
bool CompactWhole(std::string_view bytes, unsigned held, const CompressOptions& options,
                  SourceKind source, ProgressSink* progress, std::string& compacted,
                  CompressResult& result) {
  result.size = static_cast<int64_t>(bytes.size());
  // Stripping an escape or shift byte would turn the text after it into
  // other characters.
  if ((held & kHoldsShift) && (options.keepBlocks ? StripsShiftBytesKeepingBlocks(bytes, source)
                                                  : StripsShiftBytes(bytes))) {
    result.outcome = CompressOutcome::HoldsShift;
    return false;
  }

  CompactionStats stats = CompactUnder(bytes, compacted, options, progress, source);
  result.newSize = static_cast<int64_t>(compacted.size());
  if (stats.lines == 0) {
    result.outcome = CompressOutcome::NoLines;
    return false;
  }
  if (result.newSize >= result.size) {
    result.outcome = CompressOutcome::NotShorter;
    return false;
  }
  // Asked of the texts that would be rewritten only: the others lose nothing.
  if (options.noticeBlocks && !options.keepBlocks)
    result.losesBlock =
        FirstBlockLosingIndentation(bytes, LineEndFor(bytes, options.lineEnds), source);
  return true;
}

// Everything of CompressAndSave up to the rewrite. Gives true, with `result`
// still to be completed, when the file is to be rewritten with `compacted`.
bool CompactForRewrite(const std::string& path, ProgressSink& progress,
                       const CompressOptions& options, platform::FileRewrite& file,
                       std::string& compacted, CompressResult& result) {
  // Each piece is looked at as it is read. The line model would end the text
  // at the first NUL and lose the rest, so a NUL stops the read at once: a
  // large binary file is neither read nor held whole.
  unsigned held = 0;
  auto watch = [&held](std::string_view piece) {
    held |= ScanHeldBytes(piece.data(), piece.data() + piece.size());
    return (held & kHoldsNul) == 0;
  };
  std::string bytes;
  platform::IoError error;
  // A file that cannot be held is measured all the same, then told so.
  bool read = false, heldWhole = true;
  try {
    read = file.Read(path, bytes, kLargestRewritable, error, watch);
  } catch (const std::bad_alloc&) {
    heldWhole = false;
  }
  // Measured on the file the read opened, as MeasureFileSize measures it.
  // The measure fails for a file that cannot be opened for writing
  // (read-only, immutable, append-only, under another program's lease); its
  // size is shown all the same.
  platform::IoError measureError;
  int64_t measured = file.WritableSize(measureError);
  int64_t oldSize = measured < 0 ? 0 : measured;
  result.measured = oldSize;
  int64_t opened = file.OpenedSize();
  result.size = measured >= 0 ? measured : opened >= 0 ? opened : FileSizeOnDisk(path);
  if (!heldWhole) throw std::bad_alloc();
  if (!read) {
    result.outcome = (held & kHoldsNul)    ? CompressOutcome::HoldsNul
                     : error.code == EFBIG ? CompressOutcome::TooLarge
                                           : CompressOutcome::NotReadable;
    if (result.outcome != CompressOutcome::HoldsNul) result.error = error.message;
    return false;
  }
  if (!CompactWhole(bytes, held, options, SourceKindOf(path), &progress, compacted, result))
    return false;
  if (measured < 0 || result.newSize >= oldSize) {
    result.outcome = CompressOutcome::NotWritable;
    result.error = measured < 0 ? measureError.message : platform::kChangedMeanwhile;
    result.readOnly = measured < 0 && measureError.code == EACCES;
    return false;
  }
  if (!file.CheckReplaceable(error)) {
    result.outcome =
        error.code == EMLINK ? CompressOutcome::HardLinked : CompressOutcome::NotWritable;
    result.error = error.message;
    result.readOnly = error.code == EACCES;
    return false;
  }
  if (options.dryRun) {
    // A rewrite that could not keep the file's metadata would leave it
    // alone: the dry run says so in the rewrite's words.
    bool kept = file.CheckMetadataKept(error);
    result.outcome = kept ? CompressOutcome::WouldRewrite : CompressOutcome::NotWritable;
    if (!kept) result.error = error.message;
    return false;
  }
  return true;
}

void SetReplaceOutcome(CompressResult& result, const platform::FileRewrite& file, bool replaced,
                       const platform::IoError& error) {
  if (replaced) {
    result.outcome = CompressOutcome::Rewritten;
    result.withoutLease = !file.Leased();
    result.folderError = file.FolderFlushError().message;
    return;
  }
  result.outcome =
      error.code == ECANCELED ? CompressOutcome::Interrupted : CompressOutcome::ReplaceFailed;
  // The outcome says it all when a signal asked to stop.
  if (result.outcome == CompressOutcome::ReplaceFailed) result.error = error.message;
}

// The file could not be held in memory: it is left as it was, and the sizes
// found before stay in the result.
void OutOfMemory(CompressResult& result) {
  result.outcome = CompressOutcome::NotReadable;
  result.newSize = 0;
  result.error = "not enough memory";
}

}  // namespace

CompressResult CompressAndSave(const std::string& path, ProgressSink& progress,
                               const CompressOptions& options) {
  CompressResult result;
  try {
    platform::FileRewrite file;
    std::string compacted;
    if (CompactForRewrite(path, progress, options, file, compacted, result)) {
      platform::IoError error;
      bool replaced = file.Replace(compacted, error);
      SetReplaceOutcome(result, file, replaced, error);
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory(result);
  }
  return result;
}

CompressResult CompressAndStage(const std::string& path, ProgressSink& progress,
                                const CompressOptions& options, platform::FileRewrite& file,
                                bool& staged) {
  staged = false;
  CompressResult result;
  try {
    std::string compacted;
    if (CompactForRewrite(path, progress, options, file, compacted, result)) {
      platform::IoError error;
      staged = file.Stage(compacted, error);
      if (!staged) SetReplaceOutcome(result, file, false, error);
    }
  } catch (const std::bad_alloc&) {
    staged = false;
    OutOfMemory(result);
  }
  return result;
}

CompressResult CompressText(std::string_view text, std::string& out, const CompressOptions& options,
                            SourceKind source) {
  CompressResult result;
  out.clear();
  result.size = static_cast<int64_t>(text.size());
  result.measured = result.size;
  try {
    unsigned held = ScanHeldBytes(text.data(), text.data() + text.size());
    if (held & kHoldsNul) {
      result.outcome = CompressOutcome::HoldsNul;
    } else if (result.size > kLargestRewritable) {
      result.outcome = CompressOutcome::TooLarge;
    } else if (CompactWhole(text, held, options, source, nullptr, out, result)) {
      result.outcome = options.dryRun ? CompressOutcome::WouldRewrite : CompressOutcome::Rewritten;
      return result;
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory(result);
  }
  out.clear();
  return result;
}

void FinishStaged(CompressResult& result, const platform::FileRewrite& file,
                  const platform::IoError& error) {
  SetReplaceOutcome(result, file, error.code == 0, error);
}

}  // namespace trimwell
