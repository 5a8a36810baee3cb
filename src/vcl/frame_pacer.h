// Paints a window no more often than its screen shows frames, for as long as
// it is switched on. A loop that changes a window many times a frame and lets
// events through after each step (a caret moved, a status text and a bar set
// per file) would otherwise paint the window once per step, and a progress
// bar paints at once each time its value moves. While pacing, a paint asked
// for (by an update or by a widget's immediate repaint) goes ahead only when
// a frame has passed since the last one; otherwise it waits for the frame's
// end, when one paint shows everything that changed meanwhile. Nothing is
// lost: what is left to paint when pacing stops is painted at the frame's
// end all the same.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QWidget;

namespace trimwell::vcl {

class FramePacer : public QObject {
  Q_OBJECT

 public:
  explicit FramePacer(QWidget* window);

  void SetPacing(bool on) { pacing_ = on; }

  // Runs just before each paint of the window, paced or not: the place for
  // work that only shows (a scroll that follows a moving caret) to be done
  // once a frame.
  std::function<void()> BeforePaint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Paints what the window has waiting to be painted.
  void PaintWaiting();
  std::chrono::steady_clock::duration FrameInterval() const;

  QWidget* window_;
  QTimer frameEnd_;  // runs while a paint waits
  bool pacing_ = false;
  bool painting_ = false;  // a paint of our own goes through
  std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace trimwell::vcl
