// Work that may hang on a dead network share (entering a folder, listing it,
// reading its label) runs on a thread of its own, and the caller stops waiting
// after a time limit: a window never freezes on a share that does not answer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace trimwell::platform {

inline constexpr std::chrono::milliseconds kRemoteTimeLimit{3000};

// Runs `work` and waits for it at most `limit`. True when it finished in
// time. Otherwise it goes on alone and its result is dropped, so `work` must
// own everything it touches (capture by value or shared pointer).
bool FinishedWithin(std::chrono::milliseconds limit, std::function<void()> work);

// The result of `work` when it finished within `limit`; empty otherwise.
template <class Result, class Work>
std::optional<Result> ResultWithin(std::chrono::milliseconds limit, Work work) {
  auto result = std::make_shared<std::optional<Result>>();
  if (!FinishedWithin(limit, [result, work] { *result = work(); })) return std::nullopt;
  return *result;
}

}  // namespace trimwell::platform
