// Helpers that many test files need: reading and writing whole files, counting
// open descriptors, a progress sink that shows nothing, and waiting on a
// condition. A busy machine (a parallel build beside the tests) can make any
// step take seconds, so a wait has a generous deadline and ends as soon as
// what it waits for holds; it never stands for a fixed pause.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

#include "core/compactor.h"

namespace trimwell::test {

// How long a test waits for something that comes in milliseconds on a quiet
// machine before it gives up and fails.
inline constexpr std::chrono::seconds kGenerousDeadline{60};

// The whole content of a file; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole content of a file, making its folders.
inline void Spit(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream(path, std::ios::binary) << bytes;
}

// How many descriptors this process has open.
inline int OpenFds() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A compaction's progress, shown nowhere.
struct NoProgress : ProgressSink {
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
};

// Looks at `done` every few milliseconds until it holds (true) or `deadline`
// has passed (false).
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds deadline = kGenerousDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace trimwell::test
