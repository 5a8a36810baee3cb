// How a file's outcome in a run is worded to the user: the same words in the
// window's run details and in trimwell-cli's messages and --verbose lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/compress.h"

namespace trimwell {

// What an outcome worth telling says ("skipped: holds a NUL byte ..."); null
// for the others (rewritten, not shorter, empty).
const char* Describe(CompressOutcome outcome);
// What happened to a file: "rewritten", "not shorter; left as it was",
// "failed: could not read: ...", with the reason where there is one.
std::string Outcome(const CompressResult& result);
// One file's line of a report per file: "<shown>: <size> -> <after> bytes, <outcome>".
std::string FileOutcomeLine(const std::string& shown, int64_t size, int64_t after,
                            const std::string& outcome);

}  // namespace trimwell
