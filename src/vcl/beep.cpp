/*
 * Plays the application's beep and keeps a running count of the calls.
 */
#include "vcl/beep.h"

#include <QApplication>

namespace trimwell::vcl {
namespace {
int beeps = 0;
}  // namespace

void MessageBeep(unsigned /*type*/) {
  ++beeps;
  QApplication::beep();
}

int BeepCount() {
  return beeps;
}

}  // namespace trimwell::vcl
