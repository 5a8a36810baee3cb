// A top-level window designed by its outer size, the window manager's frame
// included, as the form designer gives it. The frame is known only once the
// window is on screen, so the inner size is fitted then, and again whenever
// the frame changes.
#pragma once

#include <QSize>

#include <optional>

class QWidget;

namespace trimwell::vcl {

// The window's size with the window manager's frame around it.
QSize OuterSize(const QWidget& window);

class FrameFit {
 public:
  // `outer` is the outer size at start, and the smallest the window gets.
  explicit FrameFit(QSize outer) : outer_(outer) {}

  // Keeps the window's outer size at its start and minimum values once the
  // frame is known, measured in the normal state only (not maximised,
  // full-screen or minimised). Called as the window's frame may change.
  void Fit(QWidget& window);

 private:
  QSize outer_;
  QSize frameExtra_{0, 0};
  // A frame seen while maximised or minimised, not taken for the normal one.
  std::optional<QSize> otherStateExtra_;
};

}  // namespace trimwell::vcl
