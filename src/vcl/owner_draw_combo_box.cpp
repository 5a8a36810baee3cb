/*
 * Keeps the rows in an ItemsModel and has DrawItem paint them by two routes: the delegate calls it
 * for the list that drops down, paintEvent for the closed box, both after PrepareRowSurface. A row
 * the user picks arrives through Qt's activated signal and ends in Click.
 */
#include "vcl/owner_draw_combo_box.h"

#include <QAbstractItemView>
#include <QStylePainter>

#include "vcl/application.h"
#include "vcl/items_model.h"
#include "vcl/owner_draw_delegate.h"

namespace trimwell::vcl {

OwnerDrawComboBox::OwnerDrawComboBox(QWidget* parent)
    : OwnerDrawn<QComboBox>(parent), model_(new ItemsModel(this)) {
  setEditable(false);
  setModel(model_);
  setItemDelegate(
      new OwnerDrawDelegate([this](QPainter& painter, int index, const QRect& rect,
                                   bool selected) { DrawItem(painter, index, rect, selected); },
                            [this] { return itemHeight_; }, this));
  // Qt emits activated for the user's choices only, so SetItemIndex and Add do not end in Click.
  connect(this, &QComboBox::activated, this, [this] { Guarded([this] { Click(); }); });
}

int OwnerDrawComboBox::Count() const {
  return model_->Count();
}

const std::string& OwnerDrawComboBox::Item(int index) const {
  return model_->Text(index);
}

int OwnerDrawComboBox::Object(int index) const {
  return model_->Object(index);
}

void OwnerDrawComboBox::Add(const std::string& text, int object) {
  // The box would select the first row added to an empty box by itself.
  const int before = currentIndex();
  model_->Add(text, object);
  if (before < 0) setCurrentIndex(-1);
}

void OwnerDrawComboBox::SetSpokenText(int index, const QString& spoken) {
  model_->SetSpoken(index, spoken);
}

void OwnerDrawComboBox::Clear() {
  model_->Clear();
  setCurrentIndex(-1);
}

void OwnerDrawComboBox::SetItemIndex(int index) {
  // An index outside the rows clears the selection: with three rows, 3 and -1 both give -1.
  setCurrentIndex(index >= 0 && index < Count() ? index : -1);
}

void OwnerDrawComboBox::SetItemHeight(int height) {
  itemHeight_ = height;
  updateGeometry();
  update();
}

void OwnerDrawComboBox::RecreateWnd() {
  // HandleNeeded returns at once when the window was made before, so CreateWnd is called directly
  // then.
  if (HandleAllocated())
    CreateWnd();
  else
    HandleNeeded();
}

void OwnerDrawComboBox::Click() {
  if (OnClick) OnClick();
}

void OwnerDrawComboBox::Change() {
  if (OnChange) OnChange();
}

void OwnerDrawComboBox::paintEvent(QPaintEvent*) {
  // The frame and the arrow as the style draws them, the chosen row as its
  // owner does; highlighted while the box has the focus.
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const int index = currentIndex();
  // With no row chosen, the box stays as the style drew it, and DrawItem never sees -1.
  if (index < 0 || index >= Count()) return;
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const bool selected = hasFocus();
  PrepareRowSurface(painter, palette(), font(), selected);
  DrawItem(painter, index, field, selected);
}

void OwnerDrawComboBox::showPopup() {
  // Runs before the list opens, so rows the handler changes are in it when it shows.
  if (OnDropDown) Guarded([this] { OnDropDown(); });
  QComboBox::showPopup();
}

}  // namespace trimwell::vcl
