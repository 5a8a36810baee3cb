// Filename-list files: one path per line in the Text lines format, no header;
// and lists of NUL-separated paths, which can name any file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/files.h"

namespace trimwell {

// Reads the entries of a list file (opened for reading, other writers denied).
// As the line model says, reading stops at the first NUL byte; `nulLine`,
// when given, gets the number (from 1) of the line that NUL is on, so that a
// caller can tell that the list was cut, and where; 0 when there is none.
bool LoadFilenameList(const std::string& path, std::vector<std::string>& entries,
                      platform::IoError& error, int64_t* nulLine = nullptr);

// Reads a list of paths that each end with a NUL byte (find -print0,
// trimwell-cli --list-only -0); the last one may end with the file instead.
// Line breaks belong to the names; empty entries are skipped.
bool LoadNulSeparatedList(const std::string& path, std::vector<std::string>& entries,
                          platform::IoError& error);

// The same two formats read from bytes already in memory (a list given on
// standard input).
void ParseFilenameList(std::string_view bytes, std::vector<std::string>& entries,
                       int64_t* nulLine = nullptr);
void ParseNulSeparatedList(std::string_view bytes, std::vector<std::string>& entries);

// Writes the entries, each followed by CR LF, replacing the file safely.
bool SaveFilenameList(const std::string& path, const std::vector<std::string>& entries,
                      platform::IoError& error);

}  // namespace trimwell
