/*
 * Reads a file whole into memory, runs the in-memory compaction over it and writes a copy to the
 * output folder whatever that compaction decided. The same source object serves the read and the
 * write, and ECANCELED from either step becomes Interrupted.
 */
#include "core/compress_copy.h"

#include <cerrno>
#include <new>

#include "core/code_literals.h"

namespace trimwell {

CompressResult CompressToCopy(const std::string& path, platform::OutputFolder& out,
                              const std::string& relative, const CompressOptions& options) {
  CompressResult result;
  try {
    platform::CopySource source;
    platform::IoError error;
    std::string bytes, compacted;
    if (!source.Read(path, bytes, error)) {
      result.outcome =
          error.code == ECANCELED ? CompressOutcome::Interrupted : CompressOutcome::NotReadable;
      result.error = error.message;
      return result;
    }
    result = CompressText(bytes, compacted, options, SourceKindOf(path));
    // The outcomes that leave a text alone also leave `compacted` empty, so they must copy `bytes`
    // or the copy would be empty.
    const std::string& copy = result.outcome == CompressOutcome::Rewritten ? compacted : bytes;
    result.newSize = static_cast<int64_t>(copy.size());
    if (!out.Write(relative, copy, source, error)) {
      result.outcome =
          error.code == ECANCELED ? CompressOutcome::Interrupted : CompressOutcome::ReplaceFailed;
      result.error = error.message;
    }
  } catch (const std::bad_alloc&) {
    result.outcome = CompressOutcome::NotReadable;
    result.error = "out of memory";
  }
  return result;
}

}  // namespace trimwell
