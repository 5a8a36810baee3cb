// Waiting on a condition in the window tests: the event loop runs meanwhile,
// so that the windows paint, timers fire and notices arrive.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <functional>

#include "helpers.h"

namespace trimwell::test {

// Runs the event loop until `done` holds (true) or `limit` has passed (false).
inline bool RunUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = kGenerousDeadline) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

}  // namespace trimwell::test
