#include "core/compress.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/files.h"

namespace trimwell {
namespace {
// The largest file that is ever rewritten: sizes must fit a signed 32-bit count.
constexpr int64_t kLargestRewritable = INT32_MAX;
}  // namespace

int64_t MeasureFileSize(const std::string& path) {
  int64_t size = platform::FileSize(path, platform::ShareMode::Measure);
  return size < 0 ? 0 : size;
}

int64_t FileSizeOnDisk(const std::string& path) {
  platform::FileStamp stamp;
  return platform::LookUpFile(path, stamp) ? stamp.size : 0;
}

bool IsFailure(CompressOutcome outcome) {
  return outcome == CompressOutcome::NotReadable || outcome == CompressOutcome::NotWritable ||
         outcome == CompressOutcome::ReplaceFailed;
}

namespace {

// Everything of CompressAndSave up to the rewrite. Gives true, with `result`
// still to be completed, when the file is to be rewritten with `compacted`.
bool CompactForRewrite(const std::string& path, ProgressSink& progress,
                       const CompressOptions& options, platform::FileRewrite& file,
                       std::string& compacted, CompressResult& result) {
  platform::IoError measureError;
  int64_t measured = platform::FileSize(path, platform::ShareMode::Measure, &measureError);
  int64_t oldSize = measured < 0 ? 0 : measured;
  result.measured = oldSize;
  // The measure fails for a file that cannot be opened for writing (read-only,
  // immutable, append-only, under another program's lease); its size is shown
  // all the same.
  result.size = measured < 0 ? FileSizeOnDisk(path) : measured;

  std::string bytes;
  platform::IoError error;
  if (!file.Read(path, bytes, kLargestRewritable, error)) {
    result.outcome = error.code == EFBIG ? CompressOutcome::TooLarge : CompressOutcome::NotReadable;
    result.error = error.message;
    return false;
  }
  result.size = static_cast<int64_t>(bytes.size());
  // The line model would end the text at the first NUL and lose the rest.
  if (std::memchr(bytes.data(), 0, bytes.size())) {
    result.outcome = CompressOutcome::HoldsNul;
    return false;
  }

  CompactionStats stats = options.keepBlocks ? CompactTextKeepingBlocks(bytes, compacted, &progress)
                                             : CompactText(bytes, compacted, &progress);
  if (options.noticeBlocks && !options.keepBlocks)
    result.losesBlock = FirstBlockLosingIndentation(bytes);
  result.newSize = static_cast<int64_t>(compacted.size());
  if (stats.lines == 0) {
    result.outcome = CompressOutcome::NoLines;
    return false;
  }
  if (result.newSize >= result.size) {
    result.outcome = CompressOutcome::NotShorter;
    return false;
  }
  if (measured < 0 || result.newSize >= oldSize) {
    result.outcome = CompressOutcome::NotWritable;
    result.error =
        measured < 0 ? measureError.message : "file changed while it was being compacted";
    return false;
  }
  if (!file.CheckReplaceable(error)) {
    result.outcome =
        error.code == EMLINK ? CompressOutcome::HardLinked : CompressOutcome::NotWritable;
    result.error = error.message;
    return false;
  }
  if (options.dryRun) {
    result.outcome = CompressOutcome::WouldRewrite;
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

void FinishStaged(CompressResult& result, const platform::FileRewrite& file,
                  const platform::IoError& error) {
  SetReplaceOutcome(result, file, error.code == 0, error);
}

}  // namespace trimwell
