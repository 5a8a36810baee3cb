/*
 * Keeps the errno that FailNext arms in a point's slot until Take hands it out once.
 */
#include "platform/faults.h"

namespace trimwell::platform::faults {
namespace {
int pending[3] = {0, 0, 0};
}

void FailNext(Point point, int error) { pending[static_cast<int>(point)] = error; }

void Clear() { pending[0] = pending[1] = pending[2] = 0; }

bool Take(Point point, int& error) {
  int& slot = pending[static_cast<int>(point)];
  // Zero means unarmed; `error` stays untouched.
  if (slot == 0) return false;
  error = slot;
  slot = 0;
  return true;
}

}  // namespace trimwell::platform::faults
