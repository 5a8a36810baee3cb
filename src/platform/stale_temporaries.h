// Temporary files that a run of the program left behind when it was killed
// or the machine lost power in the middle of a rewrite.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace trimwell::platform {

// A temporary file that was found and left where it is.
struct LeftTemporary {
  std::string name;  // in the folder swept
  std::string why;   // for people
};

// Sweeps each folder once. Only temporaries that provably hold nothing but
// bytes the program wrote (they carry its marker, made for that very file)
// and that no running instance works on are removed. A temporary that may
// hold a user's old text (taken off its name, then left by a crash), one
// without a marker, and every one on a file system without extended
// attributes stays, and is told.
class StaleTemporarySweep {
 public:
  // Sweeps the folder of `path`, a Windows-style file path, unless it was
  // swept before; gives the temporaries left there.
  std::vector<LeftTemporary> Sweep(const std::string& path);

 private:
  std::set<std::pair<uint64_t, uint64_t>> swept_;
};

}  // namespace trimwell::platform
