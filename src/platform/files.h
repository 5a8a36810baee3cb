// File access with Windows-like sharing, whole-file reads and a rewrite that
// never loses data. Every path is Windows-style (see paths.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trimwell::platform {

// How a file is opened and what other openers may do meanwhile. Sharing is
// emulated with open-file-description locks, so it holds between processes.
enum class ShareMode {
  Measure,    // read and write access; others may read and write
  Load,       // read access; others may read but not write
  Exclusive,  // read and write access; nobody else may have it open
};

struct IoError {
  int code = 0;         // errno
  std::string message;  // what went wrong, for people
};

// Identity and last change of a file, to notice that it changed between the
// read and the rewrite.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The identity and size of the file a path reaches, links followed; false
// when it cannot be looked up. Two paths of one file give equal identities.
bool LookUpFile(const std::string& path, FileStamp& stamp);

// Size of an existing regular file opened in `mode`; -1 on failure.
int64_t FileSize(const std::string& path, ShareMode mode, IoError* error = nullptr);

// Reads a whole regular file, opened for reading with other writers denied.
// Files larger than `maxSize` are refused (EFBIG) without being read.
bool ReadWholeFile(const std::string& path, std::string& bytes, IoError& error,
                   int64_t maxSize = INT64_MAX, FileStamp* stamp = nullptr);

// Replaces the contents of a file so that a failure at any step leaves the old
// contents in place and no temporary file behind: the new bytes go to a
// temporary file in the same folder, are flushed, and are renamed over the
// file. Permissions and owner are kept; a symbolic link stays a link and its
// target is rewritten; a file with several hard links is rewritten in place
// from a flushed backup copy, so that every link sees the new text. Fails
// with EBUSY when another opener holds the file, and with ESTALE when
// `expected` is given and the file changed since it was read. When
// `createIfMissing` is set, a missing file is created (mode 0666 less umask).
bool ReplaceFile(const std::string& path, std::string_view bytes, IoError& error,
                 const FileStamp* expected = nullptr, bool createIfMissing = false);

// A readable message for an errno value, with the sharing and read-only cases
// that the platform layer reports in its own words.
std::string ErrorText(int code);

}  // namespace trimwell::platform
