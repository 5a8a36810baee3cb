// What the owner-drawn list and combo boxes share: the control's colours, a
// window that is made the first time the control is shown (or asked for),
// and the notices that the font or the colours changed. Colours change too
// when the control is enabled or disabled, as it then draws with the other
// colour group's colours, on which its pictures must be built as well.
#pragma once

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPalette>

#include <type_traits>

#include "vcl/application.h"

namespace trimwell::vcl {

template <class Widget>
class OwnerDrawn : public Widget {
 public:
  using Widget::Widget;

  // The control's colour: the background of the rows that are not selected.
  QColor Color() const { return this->palette().color(QPalette::Base); }
  void SetColor(const QColor& colour) {
    QPalette p = this->palette();
    p.setColor(QPalette::Base, colour);
    this->setPalette(p);
  }
  // The colour behind the selected row.
  QColor HighlightColor() const { return this->palette().color(QPalette::Highlight); }

  // Whether the control's window was made: the first time it is shown, or
  // when asked for with HandleNeeded.
  bool HandleAllocated() const { return handleAllocated_; }
  void HandleNeeded() {
    if (handleAllocated_) return;
    handleAllocated_ = true;
    CreateWnd();
  }

 protected:
  // Makes the window; a subclass fills its rows here.
  virtual void CreateWnd() {}
  // The control's font, or its colours, changed.
  virtual void FontChanged() {}
  virtual void ColorChanged() {}

  void showEvent(QShowEvent* event) override {
    Guarded([this] { HandleNeeded(); });
    Widget::showEvent(event);
  }

  void changeEvent(QEvent* event) override {
    Widget::changeEvent(event);
    switch (event->type()) {
      case QEvent::FontChange:
        Guarded([this] { FontChanged(); });
        break;
      case QEvent::EnabledChange:
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
        Guarded([this] { ColorChanged(); });
        this->update();
        if constexpr (std::is_base_of_v<QAbstractScrollArea, Widget>) this->viewport()->update();
        break;
      default:
        break;
    }
  }

 private:
  bool handleAllocated_ = false;
};

}  // namespace trimwell::vcl
