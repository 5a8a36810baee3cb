#include "platform/base/time_limit.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace trimwell::platform {

bool FinishedWithin(std::chrono::milliseconds limit, std::function<void()> work) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  // Without a thread to be had (a limit on memory or processes) the work is
  // not started: it did not finish in time, as the caller can take.
  try {
    std::thread([state, work = std::move(work)] {
      work();
      std::lock_guard lock(state->mutex);
      state->finished = true;
      state->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock lock(state->mutex);
  return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

}  // namespace trimwell::platform
