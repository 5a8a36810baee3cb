// A drop-down list (no edit field) whose rows its subclass draws, in the list
// that drops down and in the closed box alike, each row a byte string with a
// number stored beside it. Rows added or removed never select one by
// themselves: the selection is what the program or the user chose.
#pragma once

#include <QComboBox>

#include <functional>
#include <string>

#include "vcl/owner_drawn.h"

class QPainter;

namespace trimwell::vcl {

class ItemsModel;

class OwnerDrawComboBox : public OwnerDrawn<QComboBox> {
  Q_OBJECT

 public:
  explicit OwnerDrawComboBox(QWidget* parent = nullptr);

  int Count() const;
  const std::string& Item(int index) const;
  int Object(int index) const;
  void Add(const std::string& text, int object);
  // What assistive tools are told of a row, and of the box while the row is
  // chosen, in place of the row's text; it begins with that text, which the
  // keyboard search reads.
  void SetSpokenText(int index, const QString& spoken);
  void Clear();

  // The selected row, -1 for none.
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int index);

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  // Makes the window anew, as a font change does.
  void RecreateWnd();

  std::function<void()> OnChange;
  std::function<void()> OnClick;
  std::function<void()> OnDropDown;

  virtual void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) = 0;

 protected:
  // The user picked a row; raises OnClick.
  virtual void Click();
  // Raises OnChange.
  void Change();

  void paintEvent(QPaintEvent* event) override;
  void showPopup() override;

 private:
  ItemsModel* model_;  // owned by the box
  int itemHeight_ = 16;
};

}  // namespace trimwell::vcl
