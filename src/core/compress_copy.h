// Compacting a file into a copy in an output folder (trimwell-cli
// --output-dir): the rules of CompressAndSave decide what the copy holds,
// and the file read is never written.
#pragma once

#include <string>

#include "core/compress.h"
#include "platform/files/output_folder.h"

namespace trimwell {

// Reads the file at `path` and writes its copy as `relative` in `out`: the
// compacted text when it is shorter (Rewritten), else the bytes as they are,
// whatever the reason (NotShorter, NoLines, HoldsNul, HoldsShift, TooLarge).
// newSize is the size of the copy written. NotReadable when the file cannot
// be read, ReplaceFailed when its copy cannot be written, Interrupted when a
// signal asked to stop first. Never throws.
CompressResult CompressToCopy(const std::string& path, platform::OutputFolder& out,
                              const std::string& relative, const CompressOptions& options);

}  // namespace trimwell
