#include "platform/base/time_limit.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace trimwell::platform {

bool FinishedWithin(std::chrono::milliseconds limit, std::function<void()> work) {
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  auto state = std::make_shared<State>();
  std::thread([state, work = std::move(work)] {
    work();
    std::lock_guard lock(state->mutex);
    state->finished = true;
    state->done.notify_all();
  }).detach();
  std::unique_lock lock(state->mutex);
  return state->done.wait_for(lock, limit, [&] { return state->finished; });
}

}  // namespace trimwell::platform
