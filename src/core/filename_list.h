// Filename-list files: one path per line in the Text lines format, no header.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

namespace trimwell {

// Reads the entries of a list file (opened for reading, other writers denied).
bool LoadFilenameList(const std::string& path, std::vector<std::string>& entries,
                      platform::IoError& error);

// Writes the entries, each followed by CR LF, replacing the file safely.
bool SaveFilenameList(const std::string& path, const std::vector<std::string>& entries,
                      platform::IoError& error);

}  // namespace trimwell
