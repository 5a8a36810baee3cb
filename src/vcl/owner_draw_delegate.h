// Draws the rows of an owner-drawn list or combo box: prepares the surface
// (the control's colour and font colour, or the highlight colours for a
// selected row), lets the owner draw the row, then draws a dotted focus frame
// around the row that has the focus. Every row is as high as the owner says.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace trimwell::vcl {

class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  using DrawRow =
      std::function<void(QPainter& painter, int index, const QRect& rect, bool selected)>;

  OwnerDrawDelegate(DrawRow draw, std::function<int()> rowHeight, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  DrawRow draw_;
  std::function<int()> rowHeight_;
};

// Sets the painter up for a row: fills nothing, but chooses the brush, pen
// and font that the row's owner draws with.
void PrepareRowSurface(QPainter& painter, const QPalette& palette, const QFont& font,
                       bool selected);

}  // namespace trimwell::vcl
