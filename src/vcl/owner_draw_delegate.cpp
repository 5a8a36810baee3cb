/*
 * Paints each row in three steps, surface, owner's drawing and focus frame, with the drawing and
 * the row height supplied as callbacks by the control that creates the delegate.
 */
#include "vcl/owner_draw_delegate.h"

#include <QPainter>

namespace trimwell::vcl {

OwnerDrawDelegate::OwnerDrawDelegate(DrawRow draw, std::function<int()> rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), draw_(std::move(draw)), rowHeight_(std::move(rowHeight)) {}

void PrepareRowSurface(QPainter& painter, const QPalette& palette, const QFont& font,
                       bool selected) {
  painter.setBackground(selected ? palette.highlight() : palette.base());
  painter.setBrush(painter.background());
  painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
  painter.setFont(font);
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  // The view uses one painter for its rows, so what the owner changes on it must not reach the
  // next.
  painter->save();
  PrepareRowSurface(*painter, option.palette, option.font, selected);
  // Taken before the owner draws, since it may leave another pen behind.
  const QColor frame = painter->pen().color();
  draw_(*painter, index.row(), option.rect, selected);
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(frame, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1 on
    // both.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), rowHeight_()};
}

}  // namespace trimwell::vcl
