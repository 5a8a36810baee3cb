// The words the program's file routines share: how a file is opened, what
// others may do meanwhile, and how a change between a read and a rewrite is
// noticed. No code: the rewrite implements them, the files API speaks them.
#pragma once

#include <cstdint>

namespace trimwell::platform {

// How a file is opened and what other openers may do meanwhile. Sharing is
// emulated with open-file-description locks, so it holds between processes.
enum class ShareMode {
  Measure,  // read and write access; others may read and write
  Load,     // read access; others may read but not write
};

// Why a rewrite gives up (ESTALE) when its file changed after it was read:
// a compaction, a filename list and the settings alike.
inline constexpr const char* kChangedMeanwhile = "file changed while it was being rewritten";

// Identity and last change of a file, to notice that it changed between the
// read and the rewrite.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

}  // namespace trimwell::platform
