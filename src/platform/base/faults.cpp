#include "platform/base/faults.h"

namespace trimwell::platform::faults {
namespace {
struct Pending {
  int error = 0;
  int skip = 0;
};
Pending pending[static_cast<int>(Point::kCount)];
}  // namespace

void FailNext(Point point, int error, int skip) {
  pending[static_cast<int>(point)] = Pending{error, skip};
}

void Clear() {
  for (Pending& p : pending) p = Pending{};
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
