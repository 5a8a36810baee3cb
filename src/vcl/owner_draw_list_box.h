// A single-selection list box whose rows its subclass draws, each row a byte
// string with a number stored beside it. Before a row is drawn the surface is
// prepared (the control's colour and font colour, or the highlight colours
// for the selected row); after it, a focus frame is drawn around the row
// that has the focus. The rows live in a model of their own, so a rebuild
// between BeginUpdate and EndUpdate costs one reset and one redraw, however
// many rows it adds.
#pragma once

#include <QListView>

#include <functional>
#include <string>

#include "vcl/owner_drawn.h"

class QPainter;

namespace trimwell::vcl {

class ItemsModel;

class OwnerDrawListBox : public OwnerDrawn<QListView> {
  Q_OBJECT

 public:
  explicit OwnerDrawListBox(QWidget* parent = nullptr);

  int Count() const;
  const std::string& Item(int index) const;
  int Object(int index) const;
  void Add(const std::string& text, int object);
  void Clear();
  // Between the two, changes to the rows are shown once, at the end.
  void BeginUpdate();
  void EndUpdate();

  // The selected row, -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int index);

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  // Before the list's own handling of a key; a key set to 0 is not handled.
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  // For a key that gives a character; the handler may change it, or swallow
  // it by setting it to 0.
  std::function<void(char& key)> OnKeyPress;

  // Draws row `index` into `rect` on the prepared surface.
  virtual void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) = 0;

 protected:
  // A double click on a row; raises OnDblClick.
  virtual void DblClick();
  // A character key after OnKeyPress; `key` is what the handler left.
  virtual void KeyPress(char& key);

  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ItemsModel* model_;  // owned by the list
  int itemHeight_ = 16;
};

}  // namespace trimwell::vcl
