#include "vcl/list_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "vcl/application.h"
#include "vcl/owner_draw_delegate.h"

namespace trimwell::vcl {
namespace {

constexpr int kEntryRole = Qt::UserRole;
constexpr int kTextMargin = 2;  // between a row's edges and its text

}  // namespace

QString ScreenName(const std::string& bytes) {
  QString text = QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
  return text;
}

ListBox::ListBox(QWidget* parent, int itemHeight) : QListWidget(parent), itemHeight_(itemHeight) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSortingEnabled(false);
  setUniformItemSizes(true);
  // Rows are as wide as the list; long entries are cut, not scrolled to.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A row: its text as one line 2 pixels in from the leading edge, vertically
  // centred (an ampersand is just a character).
  setItemDelegate(new OwnerDrawDelegate(
      [this](QPainter& painter, int index, const QRect& rect, bool) {
        painter.fillRect(rect, painter.background());
        const Qt::Alignment align =
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter;
        painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0),
                         static_cast<int>(align | Qt::TextSingleLine), item(index)->text());
      },
      [this] { return itemHeight_; }, this));
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
    rowsAdded_ = true;
    if (currentRow() < 0) SetItemIndex(0);
  });
}

std::string ListBox::Item(int index) const {
  const QListWidgetItem* it = item(index);
  return it ? it->data(kEntryRole).toByteArray().toStdString() : std::string();
}

std::vector<std::string> ListBox::Items() const {
  std::vector<std::string> entries;
  entries.reserve(static_cast<size_t>(count()));
  for (int i = 0; i < count(); ++i) entries.push_back(Item(i));
  return entries;
}

void ListBox::Add(const std::string& entry) {
  Add(entry, ScreenName(entry));
}

void ListBox::Add(const std::string& entry, const QString& shown) {
  auto* it = new QListWidgetItem(shown);
  // The bytes are kept as they came: a name need not be valid in the locale.
  it->setData(kEntryRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
  addItem(it);
}

bool ListBox::EntryCut(int index) const {
  const QListWidgetItem* it = item(index);
  if (!it) return false;
  // Rows span the list's view (it never scrolls sideways).
  const int room = viewport()->width() - 2 * kTextMargin;
  return fontMetrics().horizontalAdvance(it->text()) > room;
}

void ListBox::Delete(int index) {
  delete takeItem(index);
}

bool ListBox::Selected(int index) const {
  const QListWidgetItem* it = item(index);
  return it && it->isSelected();
}

void ListBox::SetItemIndex(int index) {
  MoveCaret(index);
  ScrollToCaret();
}

void ListBox::MoveCaret(int index) {
  // The view would scroll to a new current row by itself.
  const bool autoScroll = hasAutoScroll();
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(model()->index(index, 0), QItemSelectionModel::NoUpdate);
  setAutoScroll(autoScroll);
  caretScrollPending_ = true;
}

void ListBox::ScrollToCaret() {
  if (!caretScrollPending_) return;
  caretScrollPending_ = false;
  QModelIndex row = currentIndex();
  if (!row.isValid()) return;
  if (!rowsAdded_) {
    scrollTo(row);
    return;
  }
  // Scrolling now would lay out every row at once, for each row appended;
  // the scroll follows the layout that the added rows have pending.
  scrollTarget_ = row;
  scheduleDelayedItemsLayout();
}

void ListBox::doItemsLayout() {
  QListWidget::doItemsLayout();
  rowsAdded_ = false;
  if (!scrollTarget_.isValid()) return;
  QModelIndex row = scrollTarget_;
  scrollTarget_ = QPersistentModelIndex();
  scrollTo(row);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (OnKeyDown) Guarded([&] { OnKeyDown(key, event->modifiers()); });
  if (key == 0) return;  // the handler consumed the key
  QListWidget::keyPressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) {
    QPoint at = event->position().toPoint();
    Guarded([&] { OnMouseMove(event->modifiers(), at.x(), at.y()); });
  }
  QListWidget::mouseMoveEvent(event);
}

}  // namespace trimwell::vcl
