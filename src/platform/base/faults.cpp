#include "platform/base/faults.h"

#include <mutex>
#include <utility>

namespace trimwell::platform::faults {
namespace {
struct Pending {
  int error = 0;
  int skip = 0;
};
Pending pending[static_cast<int>(Point::kCount)];
// Actions are reached by whichever thread gets there, the rebuilds of worker
// threads too: they are taken under a lock, and run outside it.
std::mutex actionsMutex;
std::function<void()> actions[static_cast<int>(Point::kCount)];
}  // namespace

void RunAtNext(Point point, std::function<void()> action) {
  std::lock_guard lock(actionsMutex);
  actions[static_cast<int>(point)] = std::move(action);
}

void Reached(Point point) {
  std::function<void()> action;
  {
    std::lock_guard lock(actionsMutex);
    action = std::exchange(actions[static_cast<int>(point)], nullptr);
  }
  if (action) action();
}

void FailNext(Point point, int error, int skip) {
  pending[static_cast<int>(point)] = Pending{error, skip};
}

void Clear() {
  for (Pending& p : pending) p = Pending{};
  std::lock_guard lock(actionsMutex);
  for (std::function<void()>& action : actions) action = nullptr;
}

bool Take(Point point, int& error) {
  Pending& slot = pending[static_cast<int>(point)];
  if (slot.error == 0) return false;
  if (slot.skip > 0) {
    --slot.skip;
    return false;
  }
  error = slot.error;
  slot = Pending{};
  return true;
}

}  // namespace trimwell::platform::faults
