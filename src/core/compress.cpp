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

bool IsFailure(CompressOutcome outcome) {
  return outcome == CompressOutcome::NotReadable || outcome == CompressOutcome::NotWritable ||
         outcome == CompressOutcome::ReplaceFailed;
}

CompressResult CompressAndSave(const std::string& path, ProgressSink& progress,
                               const CompressOptions& options) {
  CompressResult result;
  try {
    platform::IoError measureError;
    int64_t measured = platform::FileSize(path, platform::ShareMode::Measure, &measureError);
    int64_t oldSize = measured < 0 ? 0 : measured;

    std::string bytes;
    platform::IoError error;
    platform::FileRewrite file;
    if (!file.Read(path, bytes, kLargestRewritable, error)) {
      result.outcome =
          error.code == EFBIG ? CompressOutcome::TooLarge : CompressOutcome::NotReadable;
      result.size = oldSize;
      result.error = error.message;
      return result;
    }
    result.size = static_cast<int64_t>(bytes.size());
    // The line model would end the text at the first NUL and lose the rest.
    if (std::memchr(bytes.data(), 0, bytes.size())) {
      result.outcome = CompressOutcome::HoldsNul;
      return result;
    }

    std::string compacted;
    CompactionStats stats = CompactText(bytes, compacted, &progress);
    result.newSize = static_cast<int64_t>(compacted.size());
    if (stats.lines == 0) {
      result.outcome = CompressOutcome::NoLines;
      return result;
    }
    if (result.newSize >= result.size) {
      result.outcome = CompressOutcome::NotShorter;
      return result;
    }
    if (measured < 0 || result.newSize >= oldSize) {
      result.outcome = CompressOutcome::NotWritable;
      result.error =
          measured < 0 ? measureError.message : "file changed while it was being compacted";
      return result;
    }
    if (!file.CheckReplaceable(error)) {
      result.outcome =
          error.code == EMLINK ? CompressOutcome::HardLinked : CompressOutcome::NotWritable;
      result.error = error.message;
      return result;
    }
    bytes = std::string();  // free the old text before the rewrite
    if (options.dryRun) {
      result.outcome = CompressOutcome::WouldRewrite;
      return result;
    }
    if (!file.Replace(compacted, error)) {
      result.outcome =
          error.code == ECANCELED ? CompressOutcome::Interrupted : CompressOutcome::ReplaceFailed;
      // The outcome says it all when a signal asked to stop.
      if (result.outcome == CompressOutcome::ReplaceFailed) result.error = error.message;
      return result;
    }
    result.outcome = CompressOutcome::Rewritten;
    result.withoutLease = !file.Leased();
  } catch (const std::bad_alloc&) {
    result.outcome = CompressOutcome::NotReadable;
    result.error = "not enough memory";
  }
  return result;
}

}  // namespace trimwell
