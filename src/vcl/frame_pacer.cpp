#include "vcl/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace trimwell::vcl {

FramePacer::FramePacer(QWidget* window) : QObject(window), window_(window) {
  frameEnd_.setSingleShot(true);
  frameEnd_.setTimerType(Qt::PreciseTimer);
  connect(&frameEnd_, &QTimer::timeout, this, &FramePacer::PaintWaiting);
  // A window's paints all start as one request to the window itself: the
  // widgets in it mark what changed, and the request paints the marked parts.
  window->installEventFilter(this);
}

std::chrono::steady_clock::duration FramePacer::FrameInterval() const {
  qreal rate = window_->screen() ? window_->screen()->refreshRate() : 60;
  if (rate < 1 || rate > 1000) rate = 60;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1 / rate));
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
  auto now = std::chrono::steady_clock::now();
  if (painting_ || !pacing_ || now - lastPaint_ >= FrameInterval()) {
    frameEnd_.stop();  // this paint shows what waited
    lastPaint_ = now;
    if (BeforePaint) BeforePaint();
    return false;
  }
  // Too soon after the last paint: what changed stays marked, and the
  // frame's end paints it.
  if (!frameEnd_.isActive()) {
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(lastPaint_ + FrameInterval() - now);
    frameEnd_.start(std::max(wait, std::chrono::milliseconds(0)));
  }
  return true;
}

void FramePacer::PaintWaiting() {
  painting_ = true;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_, &request);
  painting_ = false;
}

}  // namespace trimwell::vcl
