/*
 * Connects a QListView to an ItemsModel and a delegate that calls back into DrawItem and the
 * current row height. Keyboard input passes through keyPressEvent in a fixed order: OnKeyDown, the
 * list's own handling, then KeyPress with the character. Mouse events go to QListView first, so
 * handlers find the selection already updated.
 */
#include "vcl/owner_draw_list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "vcl/application.h"
#include "vcl/items_model.h"
#include "vcl/owner_draw_delegate.h"

namespace trimwell::vcl {
namespace {

// The character a key gives, as the list's key-press handling sees it:
// carriage return for Enter, the byte of a one-byte character, else 0.
char KeyChar(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) return '\r';
  // A character of several bytes in the local encoding gives 0, and so no KeyPress: in UTF-8 an
  // accented letter takes two.
  const QByteArray text = event.text().toLocal8Bit();
  return text.size() == 1 ? text[0] : '\0';
}

}  // namespace

OwnerDrawListBox::OwnerDrawListBox(QWidget* parent)
    : OwnerDrawn<QListView>(parent), model_(new ItemsModel(this)) {
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setItemDelegate(
      new OwnerDrawDelegate([this](QPainter& painter, int index, const QRect& rect,
                                   bool selected) { DrawItem(painter, index, rect, selected); },
                            [this] { return itemHeight_; }, this));
}

int OwnerDrawListBox::Count() const {
  return model_->Count();
}

const std::string& OwnerDrawListBox::Item(int index) const {
  return model_->Text(index);
}

int OwnerDrawListBox::Object(int index) const {
  return model_->Object(index);
}

void OwnerDrawListBox::Add(const std::string& text, int object) {
  model_->Add(text, object);
}

void OwnerDrawListBox::Clear() {
  model_->Clear();
}

void OwnerDrawListBox::BeginUpdate() {
  model_->BeginUpdate();
}

void OwnerDrawListBox::EndUpdate() {
  model_->EndUpdate();
}

int OwnerDrawListBox::ItemIndex() const {
  // Reads the selection, not the current index, because a row can be current without being
  // selected.
  const QModelIndexList rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void OwnerDrawListBox::SetItemIndex(int index) {
  const QModelIndex row = model_->index(index, 0);
  if (!row.isValid()) {
    // An index outside the rows, -1 included, drops both the selection and the current row.
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  scrollTo(row);
}

void OwnerDrawListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  // The view keeps the row positions it worked out, so a new height needs a new layout, not just a
  // redraw.
  doItemsLayout();
}

void OwnerDrawListBox::DblClick() {
  if (OnDblClick) OnDblClick();
}

void OwnerDrawListBox::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(key);
}

void OwnerDrawListBox::keyPressEvent(QKeyEvent* event) {
  // A copy for the handler to change; only a 0 has an effect, as the list goes on with the event
  // itself.
  int key = event->key();
  if (OnKeyDown) Guarded([&] { OnKeyDown(key, event->modifiers()); });
  if (key == 0) return event->accept();  // the handler took the key
  char ch = KeyChar(*event);
  // Enter is the list's own: passed on, it would also press a dialog's
  // default button. Other keys the list does not use (Escape) go on.
  if (ch == '\r')
    event->accept();
  else
    QListView::keyPressEvent(event);
  // Comes after the list's own handling, so a key that moves the selection has moved it by now.
  if (ch != '\0') Guarded([&] { KeyPress(ch); });
}

void OwnerDrawListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListView::mouseDoubleClickEvent(event);
  Guarded([this] { DblClick(); });
}

void OwnerDrawListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  // A release on the empty space below the last row hits no index and raises nothing.
  if (OnClick && indexAt(event->position().toPoint()).isValid()) Guarded([this] { OnClick(); });
}

}  // namespace trimwell::vcl
