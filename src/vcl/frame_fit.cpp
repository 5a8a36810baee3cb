#include "vcl/frame_fit.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace trimwell::vcl {

QSize OuterSize(const QWidget& window) {
  // The frame margins of the window itself: the widget's cached frame
  // geometry can miss a frame the window manager set while it was mapped.
  QWindow* handle = window.windowHandle();
  return window.size().grownBy(handle ? handle->frameMargins() : QMargins());
}

void FrameFit::Fit(QWidget& window) {
  // Only the normal state's frame counts: a maximised (or full-screen) window
  // has a frame of its own, often without borders, and a minimum taken from
  // it would outlast the restore and leave the window larger than it was. A
  // resize here would also undo the maximise.
  QWindow* handle = window.windowHandle();
  if (!handle) return;
  QSize extra = OuterSize(window) - window.size();
  if (handle->windowStates() != Qt::WindowNoState) {
    // (The normal frame can still show just after the state changed.)
    if (extra != frameExtra_) otherStateExtra_ = extra;
    return;
  }
  // The normal state is reported before the window manager gives the frame
  // back, so just after a restore the other state's frame can still show.
  if (otherStateExtra_) {
    if (extra == *otherStateExtra_) return;
    otherStateExtra_.reset();
  }
  if (extra == frameExtra_) return;
  bool atStartSize = window.size() == outer_ - frameExtra_;
  frameExtra_ = extra;
  window.setMinimumSize(outer_ - extra);
  if (atStartSize) {
    window.resize(outer_ - extra);
    if (QScreen* s = window.screen())
      window.move(s->availableGeometry().center() -
                  QPoint(outer_.width() / 2, outer_.height() / 2));
  }
}

}  // namespace trimwell::vcl
